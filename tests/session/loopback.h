// A one-connection telnet peer on 127.0.0.1 for tests: sends scripted chunks, records what the
// client sends back, and a blocking POSIX SocketPort for the client side.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "session/session_ports.h"

namespace morva::test {

class LoopbackServer {
public:
    LoopbackServer() {
        listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(listenFd_, 1) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t len = sizeof addr;
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
    }
    ~LoopbackServer() {
        if (worker_.joinable()) worker_.join();
        ::close(listenFd_);
    }
    int Port() const { return port_; }

    // Accepts one client and sends the chunks; the client splits its reads by chunk length.
    // Returns everything the client sent, once it closes.
    std::future<std::string> Serve(std::vector<std::string> chunks) {
        auto promise = std::make_shared<std::promise<std::string>>();
        auto result = promise->get_future();
        worker_ = std::thread([this, chunks = std::move(chunks), promise] {
            int fd = ::accept(listenFd_, nullptr, nullptr);
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            for (const auto& c : chunks) ::send(fd, c.data(), c.size(), 0);
            std::string received;
            char buf[4096];
            for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) received.append(buf, n);
            ::close(fd);
            promise->set_value(received);
        });
        return result;
    }

private:
    int listenFd_ = -1;
    int port_ = 0;
    std::thread worker_;
};

class PosixSocket : public SocketPort {
public:
    ~PosixSocket() override { CloseSocket(); }
    int ConnectToHost(const std::string& host, int port) override {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, host.c_str(), &addr.sin_addr);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 0;
        int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return 1;
    }
    void Send(const std::string& bytes) override {
        sends.push_back(bytes);
        if (fd_ >= 0) ::send(fd_, bytes.data(), bytes.size(), 0);
    }
    void CloseSocket() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Reads exactly n bytes: one server chunk is one arrival, whatever TCP does.
    std::string ReadExactly(size_t n) {
        std::string out;
        char buf[4096];
        while (out.size() < n) {
            ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) break;
            out.append(buf, got);
        }
        return out;
    }
    std::vector<std::string> sends;

private:
    int fd_ = -1;
};

// Unlike the shared RecordingTerminal, its size can change (NAWS) and it keeps each run and setting.
class SizedTerminal : public TerminalPort {
public:
    void Disp(const std::string& bytes) override { shown += bytes; runs.push_back(bytes); }
    int Columns() const override { return columns; }
    int Rows() const override { return rows; }
    void SetEmulation(int e) override { emulation = e; }
    void SetNumbered(int n, int v) override { numbered[n] = v; }
    std::string shown;
    std::vector<std::string> runs;
    int columns = 80, rows = 24, emulation = 0;
    std::map<int, int> numbered;
};

}  // namespace morva::test
