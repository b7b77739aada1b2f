// End to end: a CIM download from the practice game server over a real socket on 127.0.0.1,
// through the session, the stream engine and the load into the game database.

#include "background_server.h"
#include "loopback_client.h"
#include "stream_harness.h"
#include "text_util.h"

namespace morva::test {
namespace {

TEST(CimPracticeServer, DownloadLoadsTheWholeKnownUniverse) {
    practice::GameOptions options;
    options.sectors = 1000;
    options.seed = 5;
    options.knowAll = true;
    options.traders = {"tester"};
    // Split: the download starts on the chunk with the "^" echo and the interrogation prompt
    // comes in a later piece.
    options.split = true;
    options.splitSeed = 4;
    practice::BackgroundServer server(options);
    const practice::Universe& world = server.World();

    TempDir dir;
    ProgramState state;
    state.game.universeSize = 1000;
    state.game.gameFolder = dir.Path().string();
    state.game.gameDatabasePath = NewGameDatabase(dir.Path());
    // The main window's terminal appends what it shows to the capture file while one is set.
    struct CapturingTerminal : RecordingTerminal {
        void Disp(const std::string& bytes) override {
            if (file) file->write(bytes.data(), static_cast<std::streamsize>(bytes.size())).flush();
        }
        std::unique_ptr<std::ofstream> file;
    } terminal;
    struct User : RecordingUser {
        CapturingTerminal* terminal = nullptr;
        void SetCaptureFile(const std::string& path) override {
            RecordingUser::SetCaptureFile(path);
            terminal->file.reset();
            if (!path.empty()) terminal->file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::app);
        }
    } user;
    user.terminal = &terminal;
    TcpSocket socket(server.Port());
    ASSERT_TRUE(socket.connected);
    CITelnet telnet;
    telnet.Create(&socket, &terminal);
    StreamEngine engine(state, user);
    engine.Attach(telnet, socket, terminal);
    auto seen = [&](const std::string& phrase) {
        return [&, phrase] { return text::IFind(socket.received, phrase) != text::npos; };
    };

    ASSERT_TRUE(socket.Pump(engine, seen("name")));
    // Each key once its prompt has arrived; the last [Pause] before the game is the engine's.
    const std::pair<const char*, const char*> steps[] = {{"tester\r", "Select a game :"}, {"a", "[Pause]"},
                                                         {" ", "Enter your choice:"},  {"t", "Show today's log?"},
                                                         {"n", "[Pause]"},          {" ", "Who's Playing"}};
    for (const auto& [keys, phrase] : steps) {
        const std::size_t from = socket.received.size();
        socket.Send(keys);
        ASSERT_TRUE(socket.Pump(engine, [&, phrase = phrase] {
            return text::IFind(socket.received.substr(from), phrase) != text::npos;
        })) << phrase;
    }
    ASSERT_TRUE(socket.Pump(engine, [&] { return socket.received.find("[Pause]", socket.received.rfind("Who's Playing")) != std::string::npos; }));
    socket.Send(" ");
    // The login answers are the engine's own; the game ends at the command prompt.
    ASSERT_TRUE(socket.Pump(engine, [&] { return state.inGame == 1 && state.loginState == 0 && state.promptContext == 1; }))
        << socket.received.substr(socket.received.size() > 2000 ? socket.received.size() - 2000 : 0);

    ASSERT_TRUE(engine.StartCim());
    socket.Send("c");
    socket.Send("^");  // what Starter sends
    ASSERT_TRUE(socket.Pump(engine, [&] { return user.analyzeShown == 1; }))
        << "sent: " << socket.sent;
    EXPECT_EQ(socket.sent.substr(socket.sent.size() - 8), "c^irqq\rd");
    EXPECT_TRUE(engine.AnalyzeCimNow());
    engine.Store().Close();

    const std::string db = state.game.gameDatabasePath;
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM WarpUniverse"), std::to_string(world.Size()));
    int ports = 0;
    for (int s = 1; s <= world.Size(); ++s) {
        const practice::Sector& sector = world.At(s);
        std::string warps = std::to_string(s);
        for (int i = 0; i < 6; ++i) {
            warps.push_back('|');
            warps.append(i < static_cast<int>(sector.warps.size()) ? std::to_string(sector.warps[i]) : std::string("NULL"));
        }
        ASSERT_EQ(One(db, "SELECT * FROM WarpUniverse WHERE Sector=" + std::to_string(s)), warps);
        if (sector.port.present && sector.port.portClass >= 1 && sector.port.portClass <= 8) {
            ++ports;
            ASSERT_EQ(One(db, "SELECT Type, FuelAmount, OrgAmount, EquipAmount FROM Port WHERE Sector=" + std::to_string(s)),
                      std::to_string(sector.port.portClass) + "|" + std::to_string(sector.port.amount[0]) + "|" +
                          std::to_string(sector.port.amount[1]) + "|" + std::to_string(sector.port.amount[2]));
        }
    }
    EXPECT_GT(ports, 100);
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM Port WHERE Type BETWEEN 1 AND 8"), std::to_string(ports));
}

}  // namespace
}  // namespace morva::test
