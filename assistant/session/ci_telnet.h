// CITelnet: the one telnet session of the assistant. It owns the protocol state, answers the
// server's option negotiation, shows text runs on the terminal and hands each chunk's display text
// to the stream engine.
//
// Received bytes go through a byte-at-a-time state machine kept in the object, so a command cut at
// the end of a chunk (IAC as the last byte, an option byte or sub-negotiation arriving with the
// next chunk) is completed by the next chunk and answered once, correctly.
//
//   Data --IAC--> Command --WILL/WONT/DO/DONT--> Option --byte--> Data   (HandleOption)
//                   |--IAC--> Data (a literal 255 in the text run)
//                   |--SB--> SubOption --TTYPE--> SubTtype --SEND (answer IS)--> SubSkip
//                   |                   \--other--> SubSkip --IAC--> SubIac --SE--> Data
//                   |                                  ^---------IAC----------/ \--other: Command
//                   \--other command (GA, NOP, SE ...)--> Data
//
// The display text of a chunk is every text run of it in order (what the terminal shows, a
// doubled 255 included), never a sub-negotiation's payload.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "session_ports.h"

namespace morva {

class CITelnet {
public:
    // Telnet bytes.
    static constexpr unsigned char IAC = 255, SB = 250, SE = 240, WILL = 251, WONT = 252, DO = 253,
                                   DONT = 254;
    static constexpr unsigned char OPT_BINARY = 0, OPT_ECHO = 1, OPT_SGA = 3, OPT_TTYPE = 24,
                                   OPT_NAWS = 31;
    static constexpr unsigned char TTYPE_IS = 0, TTYPE_SEND = 1;

    CITelnet() = default;
    CITelnet(const CITelnet&) = delete;
    CITelnet& operator=(const CITelnet&) = delete;
    ~CITelnet();

    // Binds the socket and the terminal; port 23, VT100 emulation.
    void Create(SocketPort* socket, TerminalPort* terminal);

    bool Connect();
    bool Disconnect();
    // Character mode: sends text when given, else the character `code`. Line mode: local echo and
    // a line buffer sent on Enter.
    void KeyPress(uint16_t code, const std::string& text = {});

    // Socket events.
    void OnConnected(const std::string& peerAddress);
    void OnClosed();
    void OnError(int code);
    void OnDataArrival(const std::string& data);

    const std::string& HostName() const { return hostName_; }
    void SetHostName(const std::string& name) { hostName_ = name; }
    const std::string& HostAddress() const { return hostAddress_; }
    // The peer by name when known, else by address.
    const std::string& PeerName() const { return hostName_.empty() ? hostAddress_ : hostName_; }
    void SetHostAddress(const std::string& address) { hostAddress_ = address; }
    const std::string& Service() const { return service_; }
    void SetService(const std::string& service);
    const std::string& Emulation() const { return emulation_; }
    void SetEmulation(const std::string& emulation);
    int Port() const { return port_; }

    bool Echo() const { return echo_; }
    bool Connected() const { return connected_; }
    int16_t ErrorCode() const { return errorCode_; }
    bool SgaOn() const { return sgaOn_; }
    bool BinaryOn() const { return binaryOn_; }

    // A note of the program (a red banner) shown where a line starts: at once when the game's
    // text ends a line, else right after the game's next line end, so no game line is cut in two.
    void ShowAtLineStart(const std::string& note);

    // Stream engine hooks: the start-of-chunk step, then the chunk's display text (all its text
    // runs joined; empty when the chunk held only telnet commands).
    std::function<void()> chunkStarted;
    std::function<void(const std::string& displayText)> displayTextReady;

    static constexpr const char* kCursorQuery = "\x1b[6n";
    static constexpr const char* kCursorReply = "\x1b[1;1R";

private:
    enum class RxState { Data, Command, Option, SubOption, SubTtype, SubSkip, SubIac };

    bool SpeaksTelnet() const;
    void SendBytes(std::initializer_list<unsigned char> bytes);
    void HandleOption(unsigned char command, unsigned char option);
    void ResetNegotiation();
    // A text run of the game on the terminal, with a waiting note at its first line start.
    void Show(const std::string& run);

    SocketPort* socket_ = nullptr;
    TerminalPort* terminal_ = nullptr;
    std::string hostName_;
    std::string hostAddress_;
    std::string service_ = "TELNET";
    std::string emulation_ = "vt100";
    int port_ = 23;
    bool connected_ = false;
    bool echo_ = true;
    int16_t errorCode_ = 0;
    bool sgaOn_ = false;
    bool binaryOn_ = false;
    bool willSgaSent_ = false;
    bool willTtypeSent_ = false;
    bool willBinarySent_ = false;
    std::string lineBuffer_;

    RxState rxState_ = RxState::Data;
    unsigned char pendingCommand_ = 0;
    // Tail of the previous chunk that may be the start of the cursor query.
    std::string cursorCarry_;
    std::string lineNote_;
    bool atLineStart_ = true;  // the last text shown ended a line
};

}  // namespace morva
