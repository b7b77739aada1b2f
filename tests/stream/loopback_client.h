// A client socket to a game server on 127.0.0.1 for end-to-end tests: what the session sends
// goes out on it, and Pump hands what arrives to the stream engine as the program's socket does.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "session/session_ports.h"
#include "stream_engine.h"

namespace morva::test {

class TcpSocket : public SocketPort {
public:
    explicit TcpSocket(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~TcpSocket() override { ::close(fd_); }
    int ConnectToHost(const std::string&, int) override { return 1; }
    void Send(const std::string& bytes) override {
        sent += bytes;
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    void CloseSocket() override {}
    // Reads what arrives until `done` holds and hands it to the engine, chunk by chunk; false
    // on timeout or a closed line.
    bool Pump(StreamEngine& engine, const std::function<bool()>& done, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            const std::string chunk(buffer, static_cast<std::size_t>(n));
            received += chunk;
            engine.DataArrival(chunk);
        }
        return true;
    }
    bool connected = false;
    std::string sent, received;

private:
    int fd_ = -1;
};

}  // namespace morva::test
