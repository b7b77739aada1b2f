// Server side of the telnet protocol. The reader is a byte-at-a-time state
// machine kept in the object, so a command split across two reads simply
// continues in the next call.
#pragma once

#include <cstdint>
#include <string>

namespace practice {

namespace telnet {
constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr unsigned char kBinary = 0, kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;
constexpr unsigned char kTtypeIs = 0, kTtypeSend = 1;

// What the server sends on connect: a NUL and the BINARY negotiation first, as
// the game server does, then it echoes, suppresses go-ahead and asks for the
// window size and the terminal type.
std::string Greeting();
}  // namespace telnet

class TelnetReader {
public:
    // Feeds received bytes; returns the plain data bytes (keys) and puts the
    // answers the server owes into `replies`.
    std::string Feed(const std::string& bytes, std::string& replies);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    const std::string& TerminalType() const { return terminalType_; }

private:
    enum class State { kData, kIac, kOption, kSub, kSubIac };
    void Negotiate(unsigned char command, unsigned char option, std::string& replies);
    void Subnegotiation(std::string& replies);

    State state_ = State::kData;
    unsigned char command_ = 0;
    std::string sub_;
    bool ttypeAsked_ = false;
    int columns_ = 80;
    int rows_ = 24;
    std::string terminalType_;
};

}  // namespace practice
