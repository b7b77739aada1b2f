// The session's view of the outside: a socket and a terminal. The program implements these with
// Qt (QTcpSocket, the terminal widget); tests and morva-cli implement them with recorders.
#pragma once

#include <string>

namespace morva {

class SocketPort {
public:
    virtual ~SocketPort() = default;
    // Starts connecting; the result of the attempt arrives later through CITelnet::OnConnected or
    // CITelnet::OnError. Returns > 0 when the attempt was started.
    virtual int ConnectToHost(const std::string& host, int port) = 0;
    // One string, one byte per character on the wire.
    virtual void Send(const std::string& bytes) = 0;
    virtual void CloseSocket() = 0;
    // Reverse lookup of a numeric address; empty when unknown.
    virtual std::string HostNameForAddress(const std::string& address) { return address; }
};

// Terminal emulation values of the session's Emulation table.
enum TerminalEmulation { kEmulationAnsi = 2, kEmulationVt100 = 4 };

class TerminalPort {
public:
    virtual ~TerminalPort() = default;
    // Shows text, interpreting ANSI/VT100 sequences; bytes are code page 437.
    virtual void Disp(const std::string& bytes) = 0;
    virtual int Columns() const = 0;
    virtual int Rows() const = 0;
    virtual void SetEmulation(int emulation) = 0;
    // Numbered settings the session and main window write (36, 38, 43, 70 ...).
    virtual void SetNumbered(int /*number*/, int /*value*/) {}
};

// Ports with no peer and no screen, for running the core without windows (morva-cli replay,
// benchmarks, tests): the socket keeps what would have been sent, the terminal what it showed.
class RecordingSocket : public SocketPort {
public:
    int ConnectToHost(const std::string&, int) override { return 1; }
    void Send(const std::string& bytes) override {
        if (record) sent += bytes;
    }
    void CloseSocket() override {}
    bool record = true;
    std::string sent;
};

class RecordingTerminal : public TerminalPort {
public:
    void Disp(const std::string& bytes) override {
        if (record) shown += bytes;
    }
    int Columns() const override { return 80; }
    int Rows() const override { return 24; }
    void SetEmulation(int) override {}
    bool record = true;
    std::string shown;
};

}  // namespace morva
