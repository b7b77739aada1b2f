#include "qt_socket_port.h"

#include <QHostAddress>
#include <QHostInfo>

namespace morva {

QtSocketPort::QtSocketPort(QObject* parent) : QObject(parent) {
    connect(&socket_, &QTcpSocket::connected, this, &QtSocketPort::OnConnected);
    connect(&socket_, &QTcpSocket::disconnected, this, &QtSocketPort::OnDisconnected);
    connect(&socket_, &QTcpSocket::errorOccurred, this, &QtSocketPort::OnError);
    connect(&socket_, &QTcpSocket::readyRead, this, &QtSocketPort::OnReadyRead);
}

QtSocketPort::~QtSocketPort() {
    telnet_ = nullptr;
    socket_.disconnect(this);
    socket_.abort();
}

int QtSocketPort::MapError(QAbstractSocket::SocketError error) {
    switch (error) {
    case QAbstractSocket::RemoteHostClosedError: return kConnectionReset;
    case QAbstractSocket::ConnectionRefusedError: return kConnectionRefused;
    default: return static_cast<int>(error);
    }
}

int QtSocketPort::ConnectToHost(const std::string& host, int port) {
    if (host.empty() || port <= 0 || port > 65535) return 0;
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
    socket_.connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
    return 1;
}

void QtSocketPort::Send(const std::string& bytes) {
    if (socket_.state() != QAbstractSocket::ConnectedState) return;
    socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void QtSocketPort::CloseSocket() {
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
    // Qt reports the close only for a socket that was connected; the session must hear it
    // in every case so its flags are reset.
    if (open_) OnDisconnected();
}

std::string QtSocketPort::HostNameForAddress(const std::string& address) {
    QHostAddress numeric;
    if (!numeric.setAddress(QString::fromStdString(address))) return address;
    const QHostInfo info = QHostInfo::fromName(QString::fromStdString(address));
    if (info.error() != QHostInfo::NoError || info.hostName().isEmpty()) return address;
    return info.hostName().toStdString();
}

void QtSocketPort::OnConnected() {
    open_ = true;
    if (telnet_) telnet_->OnConnected(socket_.peerAddress().toString().toStdString());
}

void QtSocketPort::OnDisconnected() {
    if (!open_) return;
    open_ = false;
    if (telnet_) telnet_->OnClosed();
}

void QtSocketPort::OnError(QAbstractSocket::SocketError error) {
    if (telnet_) telnet_->OnError(MapError(error));
}

void QtSocketPort::OnReadyRead() {
    const QByteArray data = socket_.readAll();
    if (data.isEmpty()) return;
    std::string bytes(data.constData(), static_cast<size_t>(data.size()));
    if (onData)
        onData(bytes);
    else if (telnet_)
        telnet_->OnDataArrival(bytes);
}

}  // namespace morva
