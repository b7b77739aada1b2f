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

}  // namespace morva
