/*
 * Tests CITelnet, which takes telnet commands out of incoming chunks, answers option negotiation,
 * sub-negotiation and cursor queries through its SocketPort, and passes the remaining text to its
 * TerminalPort and its displayTextReady callback. The Negotiation cases run a real localhost
 * server that sends scripted chunks. Session reads each chunk back by its exact length, so chunk
 * boundaries stay as scripted, and closing the client is what lets the server return every byte it
 * received. The other tests use a PosixSocket that is never connected, so their sends are only
 * recorded. Create must come before Connect, and in every Negotiation case the server sees
 * kConnectAnswers first.
 */
#include <gtest/gtest.h>

#include "loopback.h"
#include "session/ci_telnet.h"

namespace morva {
namespace {

using test::LoopbackServer;
using test::PosixSocket;
using test::SizedTerminal;

// Each int is cast to char, so 255 becomes the byte 0xFF. For example, B({IAC, DO, 1}) is the
// three bytes FF FD 01; plain string literals cannot hold these bytes next to text as readably.
std::string B(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Telnet command codes. Option numbers in the tables stay plain ints, and the case names say which
// option each one is.
constexpr int IAC = 255, SB = 250, SE = 240, WILL = 251, WONT = 252, DO = 253, DONT = 254;
// The two requests the client sends right after connecting, before it answers any server chunk.
// Every Negotiation expectation is this prefix plus the case's own answer.
const std::string kConnectAnswers = B({IAC, DO, 1}) + B({IAC, DO, 3});

// The socket and terminal are declared before telnet, so they are built before it and destroyed
// after it; CITelnet holds pointers to both from Create on.
struct Session {
    PosixSocket socket;
    SizedTerminal terminal;
    CITelnet telnet;
    std::vector<std::string> displayTexts;
    int chunkStarts = 0;

    // A numeric service string sets the port as well as the service (see
    // ServiceAndEmulationTables), so Connect reaches the loopback server's random port.
    explicit Session(int port) {
        telnet.Create(&socket, &terminal);
        telnet.SetHostAddress("127.0.0.1");
        telnet.SetService(std::to_string(port));
        telnet.chunkStarted = [this] { ++chunkStarts; };
        telnet.displayTextReady = [this](const std::string& t) { displayTexts.push_back(t); };
    }
    // Blocks until n bytes arrive or the peer closes, so one scripted chunk becomes one
    // OnDataArrival call even if TCP merges or splits the chunks.
    void Arrive(size_t n) { telnet.OnDataArrival(socket.ReadExactly(n)); }
};

struct NegotiationCase {
    const char* name;
    std::vector<std::string> chunks;  // one arrival each
    std::string answer;               // bytes the server gets after the connect answers
};

class Negotiation : public ::testing::TestWithParam<NegotiationCase> {};

// What the server receives back is the whole contract of the negotiation table.
TEST_P(Negotiation, ServerReceivesExactAnswers) {
    const auto& c = GetParam();
    LoopbackServer server;
    // The server thread accepts, sends all chunks at once, then reads until the client closes; the
    // future is ready only after that close.
    auto received = server.Serve(c.chunks);
    Session s(server.Port());
    // ASSERT stops the test here, so a failed connect never reaches the blocking reads in Arrive.
    ASSERT_TRUE(s.telnet.Connect());
    s.telnet.OnConnected("127.0.0.1");
    for (const auto& chunk : c.chunks) s.Arrive(chunk.size());
    // Without this close, the server's recv loop never ends and received.get() waits for ever.
    s.socket.CloseSocket();
    EXPECT_EQ(received.get(), kConnectAnswers + c.answer);
}

// A repeated WILL for an option already on gets no second DO, but every DO 31 is answered in full:
// WILL, then width and height as high and low bytes, so 80 by 24 gives 0 80 0 24. A command or
// sub-negotiation cut at a chunk end is finished from the next chunk. A cursor query ESC[6n, even
// when split as ESC[ and 6n, is answered ESC[1;1R, while ESC[6m and ESC[5n get no answer.
INSTANTIATE_TEST_SUITE_P(
    Table, Negotiation,
    ::testing::Values(
        NegotiationCase{"WillEchoOnceAfterConnect", {B({IAC, WILL, 1}), B({IAC, WILL, 1})}, B({IAC, DO, 1})},
        NegotiationCase{"WontEchoThenWillAgain",
                        {B({IAC, WILL, 1, IAC, WONT, 1, IAC, WILL, 1})},
                        B({IAC, DO, 1, IAC, DONT, 1, IAC, DO, 1})},
        NegotiationCase{"WillSgaAnsweredOnce", {B({IAC, WILL, 3, IAC, WILL, 3})}, B({IAC, DO, 3})},
        NegotiationCase{"WillBinaryAndUnknown", {B({IAC, WILL, 0, IAC, WILL, 0, IAC, WILL, 42})},
                        B({IAC, DO, 0, IAC, DONT, 42})},
        NegotiationCase{"WontBinaryAndSgaWhenOff", {B({IAC, WONT, 0, IAC, WONT, 3})}, B({IAC, DONT, 0})},
        NegotiationCase{"DoOptions",
                        {B({IAC, DO, 0, IAC, DO, 0, IAC, DO, 3, IAC, DO, 24, IAC, DO, 24, IAC, DO, 5, IAC, DONT, 7})},
                        B({IAC, WILL, 0, IAC, WILL, 3, IAC, WILL, 24, IAC, WONT, 5})},
        NegotiationCase{"NawsEveryTime", {B({IAC, DO, 31}), B({IAC, DO, 31})},
                        B({IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE}) +
                            B({IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE})},
        NegotiationCase{"TerminalType", {B({IAC, DO, 24, IAC, SB, 24, 1, IAC, SE})},
                        B({IAC, WILL, 24, IAC, SB, 24, 0}) + "vt100" + B({IAC, SE})},
        NegotiationCase{"SubnegotiationOfOtherOption", {B({IAC, SB, 31, 1, IAC, SE})}, ""},
        NegotiationCase{"IacAsLastByte", {std::string("Hi") + B({IAC}), B({WILL, 1})}, B({IAC, DO, 1})},
        NegotiationCase{"OptionByteInNextChunk", {B({IAC, DO}), B({31})},
                        B({IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE})},
        NegotiationCase{"SubnegotiationCut", {B({IAC, SB, 24}), B({1, IAC, SE})},
                        B({IAC, SB, 24, 0}) + "vt100" + B({IAC, SE})},
        // The payload of another option is skipped, so its bytes are never read as commands.
        NegotiationCase{"PayloadHoldsNoCommands", {B({IAC, SB, 39, IAC, IAC, 251, 1, IAC, SE, IAC, WILL, 1})},
                        B({IAC, DO, 1})},
        NegotiationCase{"CursorQueryBetweenText", {"abc\x1b[6ndef"}, "\x1b[1;1R"},
        NegotiationCase{"CursorQueryCut", {"abc\x1b[", "6ndef"}, "\x1b[1;1R"},
        // Among colour sequences: early in a long chunk, and in its last bytes.
        NegotiationCase{"CursorQueryInColouredText",
                        {"\x1b[1;33mSector\x1b[6n\x1b[0;32m  : \x1b[1;36m6", "\x1b[0;36m616n\x1b[6m\x1b[0;32m  Warps to\x1b[6n"},
                        "\x1b[1;1R\x1b[1;1R"},
        NegotiationCase{"ColouredTextWithoutQuery", {"\x1b[1;33mSector\x1b[0;32m  : \x1b[1;36m6\x1b[6m\x1b[5n\x1b[0;36m6n"}, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The window size is read from the terminal each time DO 31 is answered, not kept from the first
// answer.
TEST(CITelnet, NawsAfterResizeUsesCurrentSize) {
    LoopbackServer server;
    auto received = server.Serve({B({IAC, DO, 31}), B({IAC, DO, 31})});
    Session s(server.Port());
    ASSERT_TRUE(s.telnet.Connect());
    s.telnet.OnConnected("127.0.0.1");
    // Reads only the first three-byte DO 31, so the size can change before the second one is read.
    s.Arrive(3);
    s.terminal.columns = 132;
    s.terminal.rows = 50;
    s.Arrive(3);
    s.socket.CloseSocket();
    // The second report carries 132 and 50 as 0 132 0 50. Six sends in all: the two connect
    // requests, then WILL and the SB block for each DO.
    EXPECT_EQ(received.get(), kConnectAnswers + B({IAC, WILL, 31, IAC, SB, 31, 0, 80, 0, 24, IAC, SE}) +
                                  B({IAC, WILL, 31, IAC, SB, 31, 0, 132, 0, 50, IAC, SE}));
    // Each answer is one socket send.
    EXPECT_EQ(s.socket.sends.size(), 2u + 4u);
}

// texts holds one entry per chunk, empty when a chunk has no text at all, because the callback
// fires once per arrival.
struct FramingCase {
    const char* name;
    std::vector<std::string> chunks;  // one arrival each
    std::vector<std::string> texts;   // display text of each chunk
    std::string shown;                // what the terminal shows
};

class Framing : public ::testing::TestWithParam<FramingCase> {};

// Every text run of a chunk reaches the capture in order; sub-negotiation payloads never do.
TEST_P(Framing, DisplayTextIsEveryTextRun) {
    const auto& c = GetParam();
    test::SizedTerminal terminal;
    test::PosixSocket socket;  // never connected: sends go nowhere
    CITelnet telnet;
    telnet.Create(&socket, &terminal);
    std::vector<std::string> texts;
    telnet.displayTextReady = [&](const std::string& t) { texts.push_back(t); };
    // Chunks go straight to OnDataArrival; nothing is read from the unconnected socket, and any
    // negotiation answers are recorded but not checked here.
    for (const auto& chunk : c.chunks) telnet.OnDataArrival(chunk);
    EXPECT_EQ(texts, c.texts);
    EXPECT_EQ(terminal.shown, c.shown);
}

// Go-ahead and no-operation commands sit inside game text, and both are removed from the display
// text.
const int GA = 249, NOP = 241;

// IAC IAC yields one 0xFF text byte. A chunk made only of commands still reports "".
// Sub-negotiation payload bytes, including a doubled IAC, never reach the screen, even when spread
// over four chunks. A payload with no IAC SE ends at the next IAC command, so "hidden" is dropped
// and "shown" appears.
INSTANTIATE_TEST_SUITE_P(
    Table, Framing,
    ::testing::Values(
        FramingCase{"TextAroundOption", {"before" + B({IAC, WILL, 1}) + "after"}, {"beforeafter"}, "beforeafter"},
        FramingCase{"OnlyCommands", {B({IAC, DO, 3})}, {""}, ""},
        FramingCase{"GoAheadAfterEachPrompt",
                    {"Sector  : 12 in uncharted space.\r\nCommand [TL=00:00:00]:[12] (?=Help)? " + B({IAC, GA}) +
                     "\r\nSector  : 13" + B({IAC, NOP}) + "\r\n"},
                    {"Sector  : 12 in uncharted space.\r\nCommand [TL=00:00:00]:[12] (?=Help)? \r\nSector  : 13\r\n"},
                    "Sector  : 12 in uncharted space.\r\nCommand [TL=00:00:00]:[12] (?=Help)? \r\nSector  : 13\r\n"},
        FramingCase{"DoubledIac", {"a" + B({IAC, IAC}) + "b"}, {"a\xff" "b"}, "a\xff" "b"},
        FramingCase{"CommandCutAtChunkEnd", {"cut" + B({IAC}), B({WILL, 3}) + "next"}, {"cut", "next"}, "cutnext"},
        FramingCase{"SubnegotiationPayloadSkipped",
                    {"x" + B({IAC, SB, 39}) + "Sector  : 666" + B({IAC, SE}) + "y"}, {"xy"}, "xy"},
        FramingCase{"SubnegotiationAcrossChunks",
                    {"x" + B({IAC, SB}), B({39}) + "Sector  :", " 666" + B({IAC}), B({SE}) + "y"},
                    {"x", "", "", "y"}, "xy"},
        FramingCase{"DoubledIacInsidePayload", {B({IAC, SB, 39, 1, IAC, IAC, 2, IAC, SE}) + "z"}, {"z"}, "z"},
        FramingCase{"TerminalTypeOtherThanSend", {B({IAC, SB, 24, 0}) + "vt100" + B({IAC, SE}) + "t"}, {"t"}, "t"},
        FramingCase{"UnterminatedPayloadEndsAtCommand", {B({IAC, SB, 39}) + "hidden" + B({IAC, GA}) + "shown"},
                    {"shown"}, "shown"}),
    [](const auto& info) { return std::string(info.param.name); });

// Connect fails both before Create and when no host is set. OnConnected alone marks the session
// connected, and OnClosed resets Echo to true and turns SGA and binary off.
TEST(CITelnet, ConnectAndCloseState) {
    test::SizedTerminal terminal;
    test::PosixSocket socket;
    CITelnet telnet;
    EXPECT_FALSE(telnet.Connect());  // no socket, no terminal
    telnet.Create(&socket, &terminal);
    // Create pushes its emulation and a numbered setting to the terminal, and the port defaults to
    // 23 before any service is set.
    EXPECT_EQ(terminal.emulation, 4);
    EXPECT_EQ(terminal.numbered[70], 2);
    EXPECT_EQ(telnet.Port(), 23);
    EXPECT_FALSE(telnet.Connect());  // no host
    EXPECT_FALSE(telnet.Disconnect());

    telnet.OnConnected("127.0.0.1");
    EXPECT_TRUE(telnet.Connected());
    EXPECT_FALSE(telnet.Echo());
    EXPECT_EQ(telnet.HostName(), "127.0.0.1");
    // WILL 3 turns SgaOn on. The check after OnClosed shows that the close turns it off again.
    telnet.OnDataArrival(B({IAC, WILL, 3, IAC, WILL, 0}));
    EXPECT_TRUE(telnet.SgaOn());
    telnet.OnClosed();
    EXPECT_FALSE(telnet.Connected());
    EXPECT_TRUE(telnet.Echo());
    EXPECT_FALSE(telnet.SgaOn());
    EXPECT_FALSE(telnet.BinaryOn());
}

TEST(CITelnet, ServiceAndEmulationTables) {
    struct Row { const char* set; const char* service; int port; bool echo; };
    // The rows run in order on one object: after ftp, the inputs abc, 0 and -5 leave FTP and port
    // 21. Names match without case (Smtp gives SMTP), and a positive number becomes both the
    // service text and the port. Echo is true only for telnet and 2002 in this table.
    const Row rows[] = {{"ftp", "FTP", 21, false}, {"abc", "FTP", 21, false}, {"0", "FTP", 21, false},
                        {"-5", "FTP", 21, false},  {"Smtp", "SMTP", 25, false}, {"2002", "2002", 2002, true},
                        {"telnet", "TELNET", 23, true}, {"http", "HTTP", 80, false}};
    CITelnet telnet;
    for (const auto& r : rows) {
        telnet.SetService(r.set);
        EXPECT_EQ(telnet.Service(), r.service) << r.set;
        EXPECT_EQ(telnet.Port(), r.port) << r.set;
        EXPECT_EQ(telnet.Echo(), r.echo) << r.set;
    }
    test::SizedTerminal terminal;
    test::PosixSocket socket;
    telnet.Create(&socket, &terminal);
    telnet.SetEmulation("ANSI");
    EXPECT_EQ(terminal.emulation, 2);
    // An unknown name leaves the emulation as it was: after ANSI (terminal value 2), xterm still
    // reports ANSI.
    telnet.SetEmulation("xterm");
    EXPECT_EQ(telnet.Emulation(), "ANSI");
    telnet.SetEmulation("DEC-VT100");
    EXPECT_EQ(terminal.emulation, 4);
    EXPECT_EQ(telnet.Emulation(), "DEC-VT100");
}

TEST(CITelnet, KeyPressModes) {
    test::SizedTerminal terminal;
    test::PosixSocket socket;
    CITelnet telnet;
    telnet.Create(&socket, &terminal);
    // In the default service each key goes out at once, and a text argument is sent in place of
    // the key. Nothing is displayed locally.
    telnet.KeyPress('x');
    telnet.KeyPress('y', "12\r");
    EXPECT_EQ(socket.sends, (std::vector<std::string>{"x", "12\r"}));
    EXPECT_TRUE(terminal.shown.empty());  // the server echoes

    // Line mode: keys are held and their text argument is dropped, until Enter (13) sends the held
    // line with CR LF and shows it locally.
    telnet.SetService("ftp");  // line mode
    socket.sends.clear();
    telnet.KeyPress('l');
    telnet.KeyPress('s', "ignored");
    EXPECT_TRUE(socket.sends.empty());
    telnet.KeyPress(13);
    EXPECT_EQ(socket.sends, (std::vector<std::string>{"ls\r\n"}));
    EXPECT_EQ(terminal.shown, "ls\r\n");
}

TEST(CITelnet, ErrorCodes) {
    test::SizedTerminal terminal;
    test::PosixSocket socket;
    CITelnet telnet;
    telnet.Create(&socket, &terminal);
    // The code is stored both before and after OnConnected.
    telnet.OnError(10060);
    EXPECT_EQ(telnet.ErrorCode(), 10060);
    telnet.OnConnected("127.0.0.1");
    telnet.OnError(54);
    EXPECT_EQ(telnet.ErrorCode(), 54);
}

TEST(CITelnet, NewAttemptForgetsTheLastError) {
    LoopbackServer server;
    auto received = server.Serve({});
    Session s(server.Port());
    // Set before Connect, so the check below shows that a new attempt resets the code to 0.
    s.telnet.OnError(61);
    ASSERT_TRUE(s.telnet.Connect());
    EXPECT_EQ(s.telnet.ErrorCode(), 0);
    s.socket.CloseSocket();
    received.get();
}

// A note goes out at once at a line start; otherwise it waits for the next line end, even across
// chunks with no line end. The bytes FF F9 in the fourth case are a command and never appear. If
// the game closes mid-line, OnClosed shows the pending note after the partial line.
TEST(CITelnet, ANoteStartsAtTheStartOfALineAndCutsNoGameLine) {
    const struct {
        const char* name;
        std::vector<std::string> before, after;  // the game's chunks before and after the note
        const char* shown;
    } cases[] = {
        {"at a line start: at once", {"Line one\r\n"}, {"Line two\r\n"}, "Line one\r\n[N]Line two\r\n"},
        {"mid-line: after the line's end", {"You have 434,0"}, {"07 credits\r\nCommand? "},
         "You have 434,007 credits\r\n[N]Command? "},
        {"a chunk without a line end waits", {"Command? "}, {"x", "y\r\n", "z"}, "Command? xy\r\n[N]z"},
        {"telnet commands around the text", {"Sector 1"}, {"4\xff\xf9\r\nnext"}, "Sector 14\r\n[N]next"},
        {"the game closes first", {"Half a li"}, {}, "Half a li[N]"},
    };
    for (const auto& c : cases) {
        RecordingTerminal terminal;
        test::PosixSocket socket;
        CITelnet telnet;
        telnet.Create(&socket, &terminal);
        for (const std::string& chunk : c.before) telnet.OnDataArrival(chunk);
        telnet.ShowAtLineStart("[N]");
        for (const std::string& chunk : c.after) telnet.OnDataArrival(chunk);
        telnet.OnClosed();
        EXPECT_EQ(terminal.shown, c.shown) << c.name;
    }
}

}  // namespace
}  // namespace morva
