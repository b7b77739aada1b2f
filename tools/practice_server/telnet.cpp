/*
 * Handles the server side of telnet. Greeting() builds the bytes sent on connect.
 * TelnetReader::Feed walks each received byte through a state machine held in the object. It
 * returns ordinary bytes as data, passes each three-byte option command to Negotiate, and gathers
 * subnegotiation bytes in sub_ until IAC SE, when Subnegotiation reads the window size or terminal
 * type from them. Both helpers append any answers to the caller's replies string, which Feed fills
 * across the whole buffer.
 */
#include "telnet.h"

namespace practice {

namespace telnet {
std::string Greeting() {
    // The array holds 22 bytes: the leading NUL followed by seven three-byte commands, all sent
    // verbatim.
    const unsigned char bytes[] = {0,    kIac, kDo,   246,  kIac, kWill, kBinary, kIac, kDo,   kBinary, kIac, kWill,
                                   kEcho, kIac, kWill, kSga, kIac, kDo,   kNaws,   kIac, kDo,   kTtype};
    // The length-taking constructor keeps the embedded zero bytes (the NUL and kBinary), which a
    // C-string constructor would cut off.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}
}  // namespace telnet

using namespace telnet;

std::string TelnetReader::Feed(const std::string& bytes, std::string& replies) {
    std::string data;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // state_ persists between calls, so an IAC at the end of one buffer is finished by the
        // first byte of the next.
        switch (state_) {
            case State::kData:
                if (b == kIac) {
                    state_ = State::kIac;
                } else {
                    data += ch;
                }
                break;
            case State::kIac:
                if (b == kIac) {
                    data += ch;  // an escaped 255 is a data byte
                    state_ = State::kData;
                } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
                    // The verb is held until the option byte arrives in the next state.
                    command_ = b;
                    state_ = State::kOption;
                } else if (b == kSb) {
                    // Each IAC SB starts a fresh buffer, so leftovers from an unfinished earlier
                    // subnegotiation are dropped.
                    sub_.clear();
                    state_ = State::kSub;
                } else {
                    state_ = State::kData;  // NOP, GA, SE out of place and friends
                }
                break;
            case State::kOption:
                // The option byte completes the command; nothing from the command reaches the
                // returned data.
                Negotiate(command_, b, replies);
                state_ = State::kData;
                break;
            case State::kSub:
                if (b == kIac) {
                    state_ = State::kSubIac;
                } else {
                    sub_ += ch;
                }
                break;
            case State::kSubIac:
                if (b == kSe) {
                    Subnegotiation(replies);
                    state_ = State::kData;
                } else {
                    // IAC IAC inside a subnegotiation stands for one 255 byte; IAC followed by
                    // anything but SE or IAC is dropped and collection goes on.
                    if (b == kIac) sub_ += ch;
                    state_ = State::kSub;
                }
                break;
        }
    }
    return data;
}

// The server offered BINARY, ECHO and SGA and asked for BINARY, NAWS and TTYPE;
// agreements to those need no answer, anything else is refused once.
void TelnetReader::Negotiate(unsigned char command, unsigned char option, std::string& replies) {
    auto send = [&](unsigned char verb) {
        replies += static_cast<char>(kIac);
        replies += static_cast<char>(verb);
        replies += static_cast<char>(option);
    };
    if (command == kWill) {
        if (option == kTtype) {
            // The terminal type is requested only once, so a client that repeats WILL TTYPE does
            // not cause a loop of SEND requests.
            if (!ttypeAsked_) {
                ttypeAsked_ = true;
                const unsigned char ask[] = {kIac, kSb, kTtype, kTtypeSend, kIac, kSe};
                replies.append(reinterpret_cast<const char*>(ask), sizeof ask);
            }
        } else if (option != kNaws && option != kBinary) {
            send(kDont);
        }
    } else if (command == kDo) {
        // DO for anything other than ECHO, SGA or BINARY gets WONT.
        if (option != kEcho && option != kSga && option != kBinary) send(kWont);
    }
    // WONT and DONT need no answer: the option simply stays off.
}

void TelnetReader::Subnegotiation(std::string& /*replies*/) {
    if (sub_.empty()) return;
    const auto option = static_cast<unsigned char>(sub_[0]);
    // NAWS carries width then height as 16-bit big-endian values after the option byte; for
    // example, {31, 0, 80, 0, 24} gives 80 columns and 24 rows, and {31, 1, 0, 0, 40} gives 256
    // columns. Shorter payloads keep the previous size.
    if (option == kNaws && sub_.size() >= 5) {
        columns_ = static_cast<unsigned char>(sub_[1]) * 256 + static_cast<unsigned char>(sub_[2]);
        rows_ = static_cast<unsigned char>(sub_[3]) * 256 + static_cast<unsigned char>(sub_[4]);
    } else if (option == kTtype && sub_.size() >= 2 && static_cast<unsigned char>(sub_[1]) == kTtypeIs) {
        // After TTYPE IS, every remaining byte is the name, as the client sent it.
        terminalType_ = sub_.substr(2);
    }
}

}  // namespace practice
