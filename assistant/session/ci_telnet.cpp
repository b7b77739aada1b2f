/*
 * Runs one telnet session over a SocketPort and a TerminalPort: connecting, choosing service and
 * emulation, sending keys, answering option negotiation and decoding received bytes. Create must
 * bind both ports before Connect can start an attempt, whose outcome comes back through
 * OnConnected or OnError. OnDataArrival first answers the cursor query, even one split across
 * chunks through cursorCarry_, with the fixed kCursorReply. It then shows text runs through Show,
 * which places a waiting lineNote_ after the first line end, and passes the joined runs to
 * displayTextReady. rxState_ persists between calls, so a command cut at a chunk end resumes in
 * the next chunk; OnClosed resets it and all negotiation flags.
 */
#include "ci_telnet.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace morva {

namespace {

// Succeeds only when the whole text is one decimal int: "23" gives 23, while "23a", "" or an
// out-of-range value fail; from_chars also accepts a leading '-', so "-5" gives -5.
bool ParsePositiveNumber(const std::string& text, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

// Whether ESC [ 6 n is in the text. Game text is full of colour sequences, so a search from ESC
// to ESC would stop at most of them: 16 places a step are tested for ESC and the "n" three on.
bool HasCursorQuery(std::string_view d) {
    constexpr std::string_view q = CITelnet::kCursorQuery;
    static_assert(q.size() == 4);
    std::size_t s = 0;
#if defined(__SSE2__)
    const __m128i esc = _mm_set1_epi8(q[0]), n = _mm_set1_epi8(q[3]);
    // Stopping at s + 19 keeps the second load, bytes s+3 to s+18, inside the view: for 40 bytes
    // the blocks start at 0 and 16, and find scans from 32.
    for (; s + 19 <= d.size(); s += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d.data() + s));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d.data() + s + 3));
        // Bit k is set when d[s+k] is ESC and d[s+k+3] is 'n'; compare confirms the middle bytes,
        // and bits &= bits - 1 drops the lowest candidate.
        for (unsigned bits = static_cast<unsigned>(
                 _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(x, esc), _mm_cmpeq_epi8(y, n))));
             bits != 0; bits &= bits - 1)
            if (d.compare(s + static_cast<std::size_t>(__builtin_ctz(bits)), q.size(), q) == 0) return true;
    }
#endif
    // Without SSE2, s is 0 and this scans everything; otherwise it scans only the tail after the
    // last full block.
    return d.find(q, s) != std::string_view::npos;
}

}  // namespace

CITelnet::~CITelnet() {
    if (connected_ && socket_) socket_->CloseSocket();
}

void CITelnet::Create(SocketPort* socket, TerminalPort* terminal) {
    socket_ = socket;
    terminal_ = terminal;
    port_ = 23;
    if (terminal_) {
        terminal_->SetEmulation(kEmulationVt100);
        terminal_->SetNumbered(70, 2);
    }
}

// The address is preferred over the name. The result tells only whether the attempt started.
bool CITelnet::Connect() {
    if (!socket_ || !terminal_) return false;
    if (hostName_.empty() && hostAddress_.empty()) return false;
    // The caller waits for Connected or a non-zero code: an old failure must not end that wait.
    errorCode_ = 0;
    const std::string& host = hostAddress_.empty() ? hostName_ : hostAddress_;
    return socket_->ConnectToHost(host, port_) > 0;
}

bool CITelnet::Disconnect() {
    if (!connected_) return false;
    if (socket_) socket_->CloseSocket();
    return true;
}

// Matching ignores case. A known name sets port and echo, and only TELNET keeps character mode. A
// positive number sets that port with echo on. Anything else changes nothing: "http" gives port
// 80, echo off and line-buffered keys, while "abc" leaves the previous settings.
void CITelnet::SetService(const std::string& service) {
    std::string upper = service;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    static const struct {
        const char* name;
        int port;
        bool echo;
    } kServices[] = {{"TELNET", 23, true}, {"SMTP", 25, false}, {"POP3", 110, false},
                     {"NNTP", 119, false}, {"HTTP", 80, false},  {"FTP", 21, false}};
    for (const auto& s : kServices) {
        if (upper == s.name) {
            service_ = upper;
            port_ = s.port;
            echo_ = s.echo;
            return;
        }
    }
    int number = 0;
    if (ParsePositiveNumber(upper, number) && number > 0) {
        service_ = upper;
        port_ = number;
        echo_ = true;
    }
}

// Only these four spellings are accepted. emulation_ keeps the spelling as given, and a TTYPE IS
// answer sends it.
void CITelnet::SetEmulation(const std::string& emulation) {
    int code = 0;
    if (emulation == "ansi" || emulation == "ANSI") code = kEmulationAnsi;
    else if (emulation == "DEC-VT100" || emulation == "vt100") code = kEmulationVt100;
    else return;
    emulation_ = emulation;
    if (terminal_) terminal_->SetEmulation(code);
}

bool CITelnet::SpeaksTelnet() const {
    int number = 0;
    return service_ == "TELNET" || ParsePositiveNumber(service_, number);
}

void CITelnet::SendBytes(std::initializer_list<unsigned char> bytes) {
    if (!socket_) return;
    std::string out;
    for (unsigned char b : bytes) out.push_back(static_cast<char>(b));
    socket_->Send(out);
}

// Only the low byte of code is used. In line mode text is ignored, each character is echoed
// locally, and Enter (13) sends the buffer with LF appended: typing h, i, Enter sends "hi\r\n" in
// one Send.
void CITelnet::KeyPress(uint16_t code, const std::string& text) {
    if (!socket_) return;
    if (echo_) {
        socket_->Send(text.empty() ? std::string(1, static_cast<char>(code & 0xFF)) : text);
        return;
    }
    const char c = static_cast<char>(code & 0xFF);
    lineBuffer_.push_back(c);
    if (terminal_) terminal_->Disp(std::string(1, c));
    if (code == 13) {
        if (terminal_) terminal_->Disp("\n");
        lineBuffer_.push_back('\n');
        socket_->Send(lineBuffer_);
        lineBuffer_.clear();
    }
}

// echo_ is cleared before DO ECHO is sent, so keys stay line-buffered until the server's WILL ECHO
// sets it again in HandleOption.
void CITelnet::OnConnected(const std::string& peerAddress) {
    hostAddress_ = peerAddress;
    if (hostName_.empty() && socket_) hostName_ = socket_->HostNameForAddress(peerAddress);
    connected_ = true;
    if (!SpeaksTelnet()) return;
    if (echo_) {
        echo_ = false;
        SendBytes({IAC, DO, OPT_ECHO});
    }
    if (!sgaOn_) SendBytes({IAC, DO, OPT_SGA});
    if (binaryOn_) {
        binaryOn_ = false;
        SendBytes({IAC, DO, OPT_BINARY});
    }
}

// Clearing cursorCarry_ stops a tail of the old connection from completing a query with the new
// one's first bytes.
void CITelnet::ResetNegotiation() {
    echo_ = true;
    sgaOn_ = binaryOn_ = false;
    willSgaSent_ = willTtypeSent_ = willBinarySent_ = false;
    rxState_ = RxState::Data;
    cursorCarry_.clear();
}

void CITelnet::OnClosed() {
    // No line end is coming any more.
    if (!lineNote_.empty() && terminal_) terminal_->Disp(lineNote_);
    lineNote_.clear();
    ResetNegotiation();
    connected_ = false;
}

// errorCode_ is stored before either branch, so a caller waiting after Connect sees the failure.
void CITelnet::OnError(int code) {
    errorCode_ = static_cast<int16_t>(code);
    if (code == 54 && connected_) Disconnect();
    else if (code == 61 && !connected_ && socket_) socket_->CloseSocket();
}

// A request is answered only when it changes state, so repeated WILL or DO bring no repeated
// answers. Unknown options are refused: DONT for WILL or WONT, WONT for DO. NAWS is answered every
// time with the current size.
void CITelnet::HandleOption(unsigned char command, unsigned char option) {
    switch (command) {
    case WILL:
        if (option == OPT_BINARY) {
            if (!binaryOn_) { SendBytes({IAC, DO, OPT_BINARY}); binaryOn_ = true; }
        } else if (option == OPT_ECHO) {
            if (!echo_) { SendBytes({IAC, DO, OPT_ECHO}); echo_ = true; }
        } else if (option == OPT_SGA) {
            if (!sgaOn_) { SendBytes({IAC, DO, OPT_SGA}); sgaOn_ = true; }
        } else {
            SendBytes({IAC, DONT, option});
        }
        break;
    case WONT:
        if (option == OPT_ECHO) {
            if (echo_) { SendBytes({IAC, DONT, OPT_ECHO}); echo_ = false; }
        } else if (option == OPT_SGA) {
            if (sgaOn_) { SendBytes({IAC, DONT, OPT_SGA}); sgaOn_ = false; }
        } else {
            SendBytes({IAC, DONT, option});
        }
        break;
    case DO:
        if (option == OPT_BINARY) {
            if (!willBinarySent_) { SendBytes({IAC, WILL, OPT_BINARY}); willBinarySent_ = true; }
        } else if (option == OPT_SGA) {
            if (!willSgaSent_) { SendBytes({IAC, WILL, OPT_SGA}); willSgaSent_ = true; }
        } else if (option == OPT_TTYPE) {
            if (!willTtypeSent_) { SendBytes({IAC, WILL, OPT_TTYPE}); willTtypeSent_ = true; }
        } else if (option == OPT_NAWS) {
            SendBytes({IAC, WILL, OPT_NAWS});
            // Each size is one byte after a zero high byte, so it is clamped to 0..255: 300
            // columns goes out as 0, 255, 255.
            const int cols = terminal_ ? std::clamp(terminal_->Columns(), 0, 255) : 80;
            const int rows = terminal_ ? std::clamp(terminal_->Rows(), 0, 255) : 24;
            std::string sb = {static_cast<char>(IAC), static_cast<char>(SB), static_cast<char>(OPT_NAWS)};
            // A size byte of 255 must be doubled inside a sub-negotiation.
            for (int v : {0, cols, 0, rows}) {
                sb.push_back(static_cast<char>(v));
                if (v == 255) sb.push_back(static_cast<char>(v));
            }
            sb.push_back(static_cast<char>(IAC));
            sb.push_back(static_cast<char>(SE));
            if (socket_) socket_->Send(sb);
        } else {
            SendBytes({IAC, WONT, option});
        }
        break;
    default:  // DONT: nothing to answer
        break;
    }
}

// A note waiting for a line end replaces any earlier note not yet shown.
void CITelnet::ShowAtLineStart(const std::string& note) {
    if (!terminal_) return;
    if (atLineStart_) terminal_->Disp(note);
    else lineNote_ = note;
}

// The run is split only when a note waits. For note N and run "ab\ncd", the terminal gets "ab\n",
// N, "cd", and atLineStart_ becomes false.
void CITelnet::Show(const std::string& run) {
    if (!terminal_ || run.empty()) return;
    const std::size_t lineEnd = lineNote_.empty() ? std::string::npos : run.find('\n');
    if (lineEnd == std::string::npos) {
        terminal_->Disp(run);
    } else {
        terminal_->Disp(run.substr(0, lineEnd + 1));
        terminal_->Disp(lineNote_);
        lineNote_.clear();
        if (lineEnd + 1 < run.size()) terminal_->Disp(run.substr(lineEnd + 1));
    }
    atLineStart_ = run.back() == '\n';
}

void CITelnet::OnDataArrival(const std::string& data) {
    if (chunkStarted) chunkStarted();

    // The query may straddle two chunks; the carried tail is at most three bytes long.
    const std::string_view query = kCursorQuery;
    // The carried tail of at most three bytes is joined with this chunk's first three: a chunk
    // ending in ESC [ followed by one starting "6n" sends the reply once.
    if (HasCursorQuery(data) ||
        (!cursorCarry_.empty() && (cursorCarry_ + data.substr(0, query.size() - 1)).find(query) !=
                                      std::string::npos)) {
        if (socket_) socket_->Send(kCursorReply);
    }
    cursorCarry_.clear();
    // Keeps the longest suffix of the chunk, at most three bytes, that begins the query; a chunk
    // ending in ESC [ keeps two bytes.
    for (size_t keep = std::min(data.size(), query.size() - 1); keep > 0; --keep) {
        if (std::equal(query.begin(), query.begin() + keep, data.end() - keep)) {
            cursorCarry_.assign(data, data.size() - keep);
            break;
        }
    }

    // Most chunks are one text run: shown and handed on as they came, without a copy.
    if (rxState_ == RxState::Data && data.find(static_cast<char>(IAC)) == std::string::npos) {
        Show(data);
        if (displayTextReady) displayTextReady(data);
        return;
    }

    // Every text run of the chunk, in order, is its display text: a server that sends IAC GA or
    // IAC NOP after each prompt, or a literal 255 as IAC IAC, must not hide the text before it.
    std::string displayText;
    std::string run;  // text run being collected, shown on the terminal at the next command
    auto flushRun = [&] {
        if (run.empty()) return;
        Show(run);
        displayText += run;
        run.clear();
    };
    // IAC IAC adds a literal 255 to the run. An option verb waits for its option byte, and any
    // other command (GA, NOP, SE) is dropped.
    auto command = [&](unsigned char b) {
        if (b == IAC) {
            run.push_back(static_cast<char>(IAC));
            rxState_ = RxState::Data;
        } else if (b == WILL || b == WONT || b == DO || b == DONT) {
            pendingCommand_ = b;
            rxState_ = RxState::Option;
        } else if (b == SB) {
            rxState_ = RxState::SubOption;
        } else {
            rxState_ = RxState::Data;
        }
    };

    for (std::size_t i = 0; i < data.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        switch (rxState_) {
        case RxState::Data:
            if (b == IAC) {
                flushRun();
                rxState_ = RxState::Command;
            } else {  // the text up to the next command in one piece
                // find gives npos when no IAC follows, and min clamps it to the size. Setting i to
                // end - 1 lets ++i land on the IAC or the end.
                const std::size_t end = std::min(data.find(static_cast<char>(IAC), i), data.size());
                run.append(data, i, end - i);
                i = end - 1;
            }
            break;
        case RxState::Command:
            command(b);
            break;
        case RxState::Option:
            HandleOption(pendingCommand_, b);
            rxState_ = RxState::Data;
            break;
        // A sub-negotiation's payload is never text, whatever its option: skipped to IAC SE.
        case RxState::SubOption:
            // The first byte after SB names the option; only TTYPE has a payload that is read.
            rxState_ = b == OPT_TTYPE ? RxState::SubTtype : b == IAC ? RxState::SubIac : RxState::SubSkip;
            break;
        case RxState::SubTtype:
            // A TTYPE SEND is answered with IS followed by the emulation name.
            if (b == TTYPE_SEND && socket_) {
                std::string is = {static_cast<char>(IAC), static_cast<char>(SB),
                                  static_cast<char>(OPT_TTYPE), static_cast<char>(TTYPE_IS)};
                is += emulation_;
                is.push_back(static_cast<char>(IAC));
                is.push_back(static_cast<char>(SE));
                socket_->Send(is);
            }
            rxState_ = b == IAC ? RxState::SubIac : RxState::SubSkip;
            break;
        case RxState::SubSkip:
            if (b == IAC) rxState_ = RxState::SubIac;
            break;
        case RxState::SubIac:
            if (b == SE) rxState_ = RxState::Data;
            else if (b == IAC) rxState_ = RxState::SubSkip;  // a doubled 255 inside the payload
            else command(b);  // an unterminated sub-negotiation: the command ends it
            break;
        }
    }
    // Text after the last command is flushed here. displayTextReady is called even when
    // displayText is empty, as for a chunk of commands only.
    flushRun();
    if (displayTextReady) displayTextReady(displayText);
}

}  // namespace morva
