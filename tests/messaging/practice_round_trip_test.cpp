// On 127.0.0.1 through the practice server: Alice sends an enciphered FedComm message and an
// enciphered sub-space message; Bob, with the team's keys, reads them in plain text, Carl, with
// other keys, sees them as received; Alice sees her own echo. The server cuts its replies at
// random places, as a real one does, and the three sessions share one program.
#include <chrono>
#include <regex>

#include "background_server.h"
#include "loopback_client.h"
#include "messaging_support.h"
#include "stream_harness.h"
#include "text_util.h"

namespace morva::test {
namespace {

constexpr const char* kTeamKey = "00112233445566778899AABBCCDDEEFF";
constexpr const char* kOtherKey = "FFEEDDCCBBAA99887766554433221100";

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
    TcpSocket socket;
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
    ASSERT_TRUE(heard(carl, 2));
    EXPECT_EQ(bob.center.posted[1], (Posted{2, "Channel [1] [Alice] Team only\r\n"}));
    EXPECT_EQ(carl.center.posted[1].text.rfind("Channel [1] [Alice] [MORVA-SECURE] ", 0), 0u);
}

}  // namespace
}  // namespace morva::test
