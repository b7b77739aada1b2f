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
    received_.clear();
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.abort();
    socket_.connectToHost(QString::fromStdString(host), static_cast<quint16>(port));
    return 1;
}

void QtSocketPort::Send(const std::string& bytes) {
    if (socket_.state() != QAbstractSocket::ConnectedState) return;
    socket_.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

void QtSocketPort::CloseSocket() {
    received_.clear();  // what the game sent after our own close is not shown, as before it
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
    Deliver();  // the game's last words before its close
    open_ = false;
    if (telnet_) telnet_->OnClosed();
}

void QtSocketPort::OnError(QAbstractSocket::SocketError error) {
    Deliver();
    if (telnet_) telnet_->OnError(MapError(error));
}

void QtSocketPort::OnReadyRead() {
    const QByteArray data = socket_.readAll();
    if (data.isEmpty()) return;
    received_.emplace_back(data.constData(), static_cast<size_t>(data.size()));
    // Handed on after this slot returns: Qt tells nothing more to a readyRead slot still running,
    // and a chunk's steps may open a box with an event loop of its own while the game goes on.
    if (deliveryPosted_) return;
    deliveryPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            deliveryPosted_ = false;
            Deliver();
        },
        Qt::QueuedConnection);
}

void QtSocketPort::Deliver() {
    // A box opened by one chunk's steps lets the next delivery run inside this one.
    while (!received_.empty()) {
        const std::string bytes = std::move(received_.front());
        received_.pop_front();
        if (onData)
            onData(bytes);
        else if (telnet_)
            telnet_->OnDataArrival(bytes);
    }
}

}  // namespace morva
