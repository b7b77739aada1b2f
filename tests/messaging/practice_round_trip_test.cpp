// On 127.0.0.1 through the practice server: Alice sends an enciphered FedComm message and an
// enciphered sub-space message; Bob, with the team's keys, reads them in plain text, Carl, with
// other keys, sees them as received; Alice sees her own echo. The server cuts its replies at
// random places, as a real one does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <regex>

#include "background_server.h"
#include "messaging_support.h"
#include "stream_harness.h"
#include "text_util.h"

namespace morva::test {
namespace {

constexpr const char* kTeamKey = "00112233445566778899AABBCCDDEEFF";
constexpr const char* kOtherKey = "FFEEDDCCBBAA99887766554433221100";

// Where an unfinished control sequence at the end of `bytes` begins (the size when there is none).
std::size_t UnfinishedSequence(const std::string& bytes) {
    const std::size_t esc = bytes.rfind('\x1b');
    if (esc == std::string::npos || (esc + 1 < bytes.size() && bytes[esc + 1] != '[')) return bytes.size();
    for (std::size_t i = esc + 2; i < bytes.size(); ++i)
        if (bytes[i] >= 0x40 && bytes[i] <= 0x7E) return bytes.size();
    return esc;
}

// A socket to the practice server, as TcpSocket, with one difference. The support library
// translates received text with one parser for the whole process (the program runs one
// session); the three players here share it, so a read handed on cut inside a colour sequence
// would leave the parser in that sequence for the next player's chunk, which then loses its
// leading "\r". Each read is handed on up to its last whole sequence, the rest with the next
// read: the text is still cut wherever the server cut it.
class PlayerSocket : public SocketPort {
public:
    explicit PlayerSocket(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~PlayerSocket() override { ::close(fd_); }
    int ConnectToHost(const std::string&, int) override { return 1; }
    void Send(const std::string& bytes) override {
        sent += bytes;
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }
    void CloseSocket() override {}
    bool Pump(StreamEngine& engine, const std::function<bool()>& done, int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            held_.append(buffer, static_cast<std::size_t>(n));
            const std::size_t whole = UnfinishedSequence(held_);
            if (whole == 0) continue;
            const std::string chunk = held_.substr(0, whole);
            held_.erase(0, whole);
            received += chunk;
            engine.DataArrival(chunk);
        }
        return true;
    }
    bool connected = false;
    std::string sent, received;

private:
    int fd_ = -1;
    std::string held_;
};

class Player {
public:
    Player(int port, const fs::path& folder, const char* key)
        : socket(port), engine(state, user), messaging(state, Twofish()) {
        state.game.universeSize = 1000;
        state.game.gameFolder = folder.string();
        state.game.gameDatabasePath = NewGameDatabase(folder);
        state.game.fedCommKey = key;
        state.game.privateKey = key;
        telnet.Create(&socket, &terminal);
        telnet.SetService(std::to_string(port));
        engine.Attach(telnet, socket, terminal);
        telnet.OnConnected("127.0.0.1");
        messaging.SetView(&center);
        messaging.Attach(engine.Hooks(), [this](const std::string& text) { engine.Send(text); });
    }
    void Type(const std::string& keys) {
        for (char c : keys) telnet.KeyPress(static_cast<unsigned char>(c));
    }
    bool Pump(const std::function<bool()>& done, int timeoutMs = 10000) { return socket.Pump(engine, done, timeoutMs); }
    std::string Plain(std::size_t from) const {
        static const std::regex kSequence("\x1b\\[[0-9;]*[A-Za-z]");
        return std::regex_replace(socket.received.substr(from), kSequence, "");
    }
    void Until(const std::string& keys, const std::string& phrase) {
        const std::size_t from = socket.received.size();
        Type(keys);
        ASSERT_TRUE(Pump([&] { return text::IFind(Plain(from), phrase) != text::npos; }))
            << "after '" << keys << "' no '" << phrase << "' in:\n" << Plain(from);
    }
    void Login(const std::string& name) {
        ASSERT_TRUE(Pump([&] { return text::IFind(socket.received, "enter your name") != text::npos; }));
        // The game's title [Pause], "T", no log, then the [Pause]s after the welcome and after
        // Who's Playing; the last one is answered here.
        Until(name + "\r", "Select a game :");
        Until("a", "[Pause]");
        Until(" ", "Enter your choice:");
        Until("t", "Show today's log?");
        Until("n", "[Pause]");
        Until(" ", "[Pause]");
        Type(" ");
        ASSERT_TRUE(Pump([&] { return state.inGame == 1 && state.commandPromptActive; }));
        // Let the command prompt finish arriving.
        Pump([] { return false; }, 200);
    }
    // The window's "OK" with encryption checked; Starter types the radio key.
    void SendEnciphered(Radio radio, const std::string& text) {
        messaging.starter = [this, radio] { Type(radio == Radio::FedComm ? "`" : "'"); };
        const std::size_t from = socket.received.size();
        messaging.Load(radio);
        SendWindowState& w = messaging.Window(radio);
        w.messageBox = text;
        w.encrypt = true;
        ASSERT_TRUE(messaging.Ok(radio));
        ASSERT_TRUE(Pump([&] { return !w.pending; }));
        ASSERT_TRUE(Pump([&] { return text::IFind(Plain(from), "Message sent on") != text::npos; }));
    }

    ProgramState state;
    RecordingUser user;
    RecordingTerminal terminal;
    PlayerSocket socket;
    CITelnet telnet;
    StreamEngine engine;
    RecordingCenter center;
    Messaging messaging;
};

TEST(PracticeRoundTrip, TeamReadsEncipheredRadioInPlainTextOthersSeeItAsSent) {
    ASSERT_TRUE(Twofish());
    practice::GameOptions options;
    options.seed = 5;
    options.traders = {"Alice", "Bob", "Carl"};
    options.split = true;  // replies cut at random places, as a real server's
    options.splitSeed = 5;
    practice::BackgroundServer server(options);
    TempDir a, b, c;
    Player alice(server.Port(), a.Path(), kTeamKey), bob(server.Port(), b.Path(), kTeamKey),
        carl(server.Port(), c.Path(), kOtherKey);
    alice.Login("Alice");
    bob.Login("Bob");
    carl.Login("Carl");

    alice.SendEnciphered(Radio::FedComm, "Meet at sector 12");
    auto heard = [](Player& p, std::size_t n) { return p.Pump([&] { return p.center.posted.size() >= n; }); };
    ASSERT_TRUE(heard(bob, 1));
    ASSERT_TRUE(heard(carl, 1));
    EXPECT_EQ(bob.center.posted[0], (Posted{2, "Fedcomm [Alice] Meet at sector 12\r\n"}));
    const std::string wire = alice.socket.sent.substr(alice.socket.sent.rfind("[MORVA-SECURE] "));
    ASSERT_EQ(wire.back(), '\r');
    EXPECT_EQ(wire.find("Meet"), std::string::npos);
    EXPECT_EQ(carl.center.posted[0], (Posted{2, "FedComm [Alice] " + wire + "\r\n"}));
    ASSERT_EQ(alice.center.posted.size(), 1u);
    EXPECT_EQ(alice.center.posted[0], (Posted{1, "[ME] [MORVA-SECURE] Meet at sector 12\r\n"}));

    alice.SendEnciphered(Radio::Secure, "Team only");
    ASSERT_TRUE(heard(bob, 2));
    ASSERT_TRUE(heard(carl, 2)) << carl.Plain(carl.socket.received.size() > 1500 ? carl.socket.received.size() - 1500 : 0);
    EXPECT_EQ(bob.center.posted[1], (Posted{2, "Channel [1] [Alice] Team only\r\n"}));
    EXPECT_EQ(carl.center.posted[1].text.rfind("Channel [1] [Alice] [MORVA-SECURE] ", 0), 0u);
}

}  // namespace
}  // namespace morva::test
