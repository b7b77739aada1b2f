// The session's socket on a QTcpSocket: socket signals become CITelnet's events.
#pragma once

#include <QObject>
#include <QTcpSocket>
#include <deque>
#include <functional>
#include <string>

#include "session/ci_telnet.h"
#include "session/session_ports.h"

namespace morva {

class QtSocketPort : public QObject, public SocketPort {
    Q_OBJECT
public:
    explicit QtSocketPort(QObject* parent = nullptr);
    ~QtSocketPort() override;

    // The session that receives the socket's events.
    void Bind(CITelnet* telnet) { telnet_ = telnet; }
    // Received bytes go here when set (the stream engine queues them), else to the session.
    std::function<void(const std::string&)> onData;

    int ConnectToHost(const std::string& host, int port) override;
    void Send(const std::string& bytes) override;
    void CloseSocket() override;
    std::string HostNameForAddress(const std::string& address) override;

    // Error codes the session knows: connection reset and connection refused.
    static constexpr int kConnectionReset = 54;
    static constexpr int kConnectionRefused = 61;
    static int MapError(QAbstractSocket::SocketError error);

    QTcpSocket* Socket() { return &socket_; }

private:
    void OnConnected();
    void OnDisconnected();
    void OnError(QAbstractSocket::SocketError error);
    void OnReadyRead();
    // Hands the received data on, oldest first.
    void Deliver();

    QTcpSocket socket_;
    std::deque<std::string> received_;
    bool deliveryPosted_ = false;
    CITelnet* telnet_ = nullptr;
    bool open_ = false;  // connected event delivered, closed event not yet
};

}  // namespace morva
