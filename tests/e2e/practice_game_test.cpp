// End to end: the assistant's core (telnet session, stream engine, game database) playing on the
// practice game server over real sockets on 127.0.0.1. What the database and the status panel end
// up with is checked against the server's own universe for the seed, and against the trades the
// test made.
#include <algorithm>
#include <chrono>
#include <functional>
#include <regex>
#include <set>

#include "background_server.h"
#include "cli.h"
#include "loopback_client.h"
#include "stream_harness.h"
#include "text_util.h"

namespace morva::test {
namespace {

constexpr int kSectors = 1000;
constexpr std::uint64_t kSeed = 11;

// The server as a real one behaves: replies cut at random places, with short pauses.
practice::GameOptions Options(std::vector<std::string> traders, std::uint64_t splitSeed) {
    practice::GameOptions options;
    options.sectors = kSectors;
    options.seed = kSeed;
    options.split = true;
    options.splitSeed = splitSeed;
    options.traders = std::move(traders);
    return options;
}

// One morva: its own game folder and database, socket, telnet session and stream engine.
class Player {
public:
    Player(int port, const fs::path& folder) : socket(port), engine(state, user) {
        state.game.universeSize = kSectors;
        state.game.gameFolder = folder.string();
        state.game.gameDatabasePath = NewGameDatabase(folder);
        connected = socket.connected;
        telnet.Create(&socket, &terminal);
        telnet.SetService(std::to_string(port));
        engine.Attach(telnet, socket, terminal);
        telnet.OnConnected("127.0.0.1");
    }
    // Keys as typed in the terminal.
    void Type(const std::string& keys) {
        for (char c : keys) telnet.KeyPress(static_cast<unsigned char>(c));
    }
    // Hands what arrives to the engine until `done` holds; false on timeout or a closed line.
    bool Pump(const std::function<bool()>& done, int timeoutMs = 10000) {
        return socket.Pump(engine, done, timeoutMs);
    }
    // Types the keys and returns the plain text received until the phrase (case-insensitive)
    // shows in it; fails the test when it does not.
    std::string Until(const std::string& keys, const std::string& phrase) {
        const std::size_t from = received.size();
        Type(keys);
        auto text = [&] { return Plain(received.substr(from)); };
        const bool seen = Pump([&] { return text::IFind(text(), phrase) != text::npos; });
        EXPECT_TRUE(seen) << "after '" << keys << "' no '" << phrase << "' in:\n" << text();
        return text();
    }
    // Types the keys and returns the plain text received until the game waits at a prompt
    // ("...? " or "...? : "). A read may end at such text in mid-screen, so the game must also
    // stay quiet for a moment before it counts as waiting.
    std::string Prompt(const std::string& keys) {
        const std::size_t from = received.size();
        Type(keys);
        auto text = [&] { return Plain(received.substr(from)); };
        auto waiting = [&] {
            const std::string t = text();
            return t.size() >= 2 && (t.compare(t.size() - 2, 2, "? ") == 0 || t.compare(t.size() - 2, 2, ": ") == 0);
        };
        for (;;) {
            EXPECT_TRUE(Pump(waiting)) << "after '" << keys << "' no prompt in:\n" << text();
            const std::size_t seen = received.size();
            Pump([&] { return received.size() != seen; }, 100);
            if (received.size() == seen) break;
        }
        return text();
    }
    // A trader the game knows: the title's [Pause], "T", no log, the [Pause]s after the welcome
    // and Who's Playing.
    void Login(const std::string& name) {
        ASSERT_TRUE(Pump([&] { return text::IFind(received, "enter your name") != text::npos; }));
        Until(name + "\r", "Select a game :");
        Until("a", "[Pause]");
        Until(" ", "Enter your choice:");
        Enter();
    }
    // From the game's menu into the game; with a password the game asks for it after the welcome.
    void Enter(const std::string& password = "") {
        Until("t", "Show today's log?");
        Until("n", "[Pause]");
        if (!password.empty()) {
            Until(" ", "Password? ");
            Until(password + "\r", "[Pause]");
        } else {
            Until(" ", "[Pause]");
        }
        Type(" ");
        // From "You have been on today." the login answers are the engine's own.
        ASSERT_TRUE(Pump([&] { return state.inGame == 1 && state.loginState == 0 && CommandPromptLast(); }))
            << Plain(received.substr(received.size() > 3000 ? received.size() - 3000 : 0));
    }
    bool CommandPromptLast() const {
        const std::string tail = Plain(received.substr(received.size() > 200 ? received.size() - 200 : 0));
        return text::IFind(tail, "(?=Help)? : ") != text::npos && tail.rfind("? : ") == tail.size() - 4;
    }
    std::string Panel(PanelLabel label) const {
        auto it = user.panel.find(label);
        return it == user.panel.end() ? PanelValue{}.text : it->second.text;  // the label's "0" until told
    }
    static std::string Plain(const std::string& s) {
        static const std::regex kSequence("\x1b\\[[0-9;]*[A-Za-z]");
        return std::regex_replace(s, kSequence, "");
    }

    ProgramState state;
    RecordingUser user;
    RecordingTerminal terminal;
    TcpSocket socket;
    CITelnet telnet;
    StreamEngine engine;
    bool connected = false;
    const std::string& received = socket.received;
};

std::string WarpRow(const practice::Universe& world, int s) {
    std::string row = std::to_string(s);
    const auto& warps = world.At(s).warps;
    for (std::size_t i = 0; i < 6; ++i) {
        row.push_back('|');
        row.append(i < warps.size() ? std::to_string(warps[i]) : std::string("NULL"));
    }
    return row;
}

long long Number(const std::string& s) { return std::stoll(std::regex_replace(s, std::regex(","), "")); }

// Two trading ports near sector 1: `from` sells `product`, `to` buys it; the route flies to the
// one, then the other.
struct TradeRoute {
    int product = -1;
    int from = 0, to = 0;
    std::vector<int> path;  // sectors to type, in order, starting after sector 1
};

TradeRoute FindRoute(const practice::Universe& world) {
    auto trading = [&](int s) { const auto& p = world.At(s).port; return p.present && p.portClass >= 1 && p.portClass <= 8; };
    // No fighters or mines on the way: they stop the ship with questions of their own.
    auto clear = [&](const std::vector<int>& path) {
        return std::all_of(path.begin(), path.end(), [&](int s) {
            const auto& sector = world.At(s);
            return sector.fighters.count == 0 && sector.armidMines == 0 && sector.limpetMines == 0;
        });
    };
    TradeRoute best;
    std::size_t bestLength = 1000;
    for (int a = 2; a <= world.Size(); ++a) {
        if (!trading(a)) continue;
        const auto toA = world.ShortestPath(1, a);
        if (toA.empty() || toA.size() > 6 || !clear(toA)) continue;
        for (int b = 2; b <= world.Size(); ++b) {
            if (b == a || !trading(b)) continue;
            for (int product = 0; product < 3; ++product) {
                if (world.At(a).port.Buys(product) || !world.At(b).port.Buys(product)) continue;
                const auto aToB = world.ShortestPath(a, b);
                if (aToB.empty() || toA.size() + aToB.size() >= bestLength || !clear(aToB)) continue;
                bestLength = toA.size() + aToB.size();
                best = {product, a, b, {toA.begin() + 1, toA.end()}};
                best.path.insert(best.path.end(), aToB.begin() + 1, aToB.end());
            }
        }
    }
    return best;
}

// A session that flies, looks around and trades: the universe it was shown lands in the game
// database as the server has it, and the status panel follows credits and holds.
TEST(PracticeGame, FlyingScanningAndTradingFillTheDatabaseAndThePanel) {
    practice::BackgroundServer server(Options({"ellis"}, 1));
    const practice::Universe world = server.World();  // a copy: the server thread owns its own
    const TradeRoute route = FindRoute(world);
    ASSERT_GE(route.product, 0);

    TempDir dir;
    Player me(server.Port(), dir.Path());
    ASSERT_TRUE(me.connected);
    me.Login("ellis");
    const std::string db = me.state.game.gameDatabasePath;
    // The engine's login answers showed the ship.
    EXPECT_EQ(me.Panel(PanelLabel::mcCredits), "50,000");
    EXPECT_EQ(me.Panel(PanelLabel::mcTotalHolds), "50");
    EXPECT_EQ(me.Panel(PanelLabel::mcEmpty), "50");

    std::set<int> visited = {1}, holo;  // sectors whose display the session saw
    me.Until("d", "(?=Help)? :");
    me.Until("sd", "(?=Help)? :");  // density scan around sector 1
    for (int w : world.At(1).warps) {
        const auto& s = world.At(w);
        EXPECT_EQ(One(db, "SELECT density, navhaz, Anomoly FROM SectorInfo WHERE Sector=" + std::to_string(w)),
                  std::to_string(world.Density(w)) + "|" + std::to_string(s.navHaz) + "|" + (s.anomaly ? "1" : "0"))
            << "sector " << w;
    }

    static const PanelLabel kHoldLabel[] = {PanelLabel::mcFuel, PanelLabel::mcOrganics, PanelLabel::mcEquipment};
    const PanelLabel holdLabel = kHoldLabel[route.product];
    const std::string productName = practice::kProductNames[route.product];
    long long credits = 50000;
    int cargo = 0;
    // Trades at the port: 10 units of the product bought or all of it sold, the first offer a
    // fraction of the quote; a counter-offer follows and is taken, or the port refuses. Other
    // products are skipped.
    auto trade = [&](bool buy, double firstOffer) {
        me.Prompt("p");  // one key at a time: each answers a prompt of its own
        std::string text = me.Prompt("t");
        for (;;) {
            std::smatch m;
            const std::string tail = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n'));
            if (std::regex_search(tail, m, std::regex(R"(How many holds of (.+) do you want to (buy|sell) \[(\d+)\]\? $)"))) {
                const bool wanted = m[1] == productName && (m[2] == "buy") == buy;
                text = me.Prompt(wanted ? (buy ? "10\r" : "\r") : "0\r");
                if (!wanted) continue;
                ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Agreed, (\d+) units\.)"))) << text;
                const int quantity = std::stoi(m[1]);  // what the port can trade may be less
                ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Your offer \[([\d,]+)\] \? $)"))) << text;
                const long long quote = Number(m[1]);
                text = me.Prompt(std::to_string(static_cast<long long>(quote * firstOffer)) + "\r");
                if (text.find("We're not interested.") != std::string::npos) continue;
                ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(Your offer \[([\d,]+)\] \? $)"))) << "no counter-offer:\n" << text;
                const long long counter = Number(m[1]);
                text = me.Prompt("\r");
                EXPECT_NE(text.find("P-Probe estimates"), std::string::npos) << text;
                credits += buy ? -counter : counter;
                cargo += buy ? quantity : -quantity;
                continue;
            }
            ASSERT_NE(text::IFind(tail, "(?=Help)? :"), text::npos) << "unexpected prompt:\n" << text;
            break;
        }
    };

    for (int sector : route.path) {
        me.Until(std::to_string(sector) + "\r", "(?=Help)? :");
        visited.insert(sector);
        EXPECT_EQ(me.Panel(PanelLabel::mcSector), std::to_string(sector));
        if (sector == route.from && cargo == 0) {
            trade(true, 0.5);  // far too low: refused, nothing changes hands
            EXPECT_EQ(cargo, 0);
            EXPECT_EQ(me.Panel(holdLabel), "0");
            EXPECT_EQ(me.Panel(PanelLabel::mcEmpty), "50");
            trade(true, 0.88);
            EXPECT_GT(cargo, 0);
            EXPECT_EQ(me.Panel(PanelLabel::mcCredits), FormatPanelNumber(std::to_string(credits)));
            EXPECT_EQ(me.Panel(holdLabel), std::to_string(cargo));
            EXPECT_EQ(me.Panel(PanelLabel::mcEmpty), std::to_string(50 - cargo));
            me.Until("sh", "(?=Help)? :");  // holo scan: the neighbours' displays
            for (int w : world.At(sector).warps) holo.insert(w);
        } else if (sector == route.to && cargo > 0) {
            trade(false, 1.10);
            EXPECT_EQ(cargo, 0);
        }
    }
    ASSERT_EQ(cargo, 0) << "the route never sold";
    EXPECT_EQ(me.Panel(PanelLabel::mcCredits), FormatPanelNumber(std::to_string(credits)));
    EXPECT_EQ(me.state.Panel(PanelLabel::mcCredits).text, FormatPanelNumber(std::to_string(credits)));
    EXPECT_EQ(me.Panel(holdLabel), "0");
    EXPECT_EQ(me.Panel(PanelLabel::mcEmpty), "50");

    me.engine.Finish();
    me.engine.CloseDatabase();
    // Visited sectors show their warps; a holo scan shows the neighbours without them.
    for (int s : visited) {
        EXPECT_EQ(One(db, "SELECT * FROM WarpUniverse WHERE Sector=" + std::to_string(s)), WarpRow(world, s)) << "sector " << s;
    }
    std::set<int> shown = visited;
    shown.insert(holo.begin(), holo.end());
    for (int s : shown) {
        // The class of a trading port is read from its "Ports" line, behind a beacon line too.
        const practice::Sector& sector = world.At(s);
        const std::string type = One(db, "SELECT Type FROM Port WHERE Sector=" + std::to_string(s));
        if (sector.port.present && sector.port.portClass >= 1 && sector.port.portClass <= 8) {
            EXPECT_EQ(type, std::to_string(sector.port.portClass)) << "sector " << s;
        } else if (!sector.port.present) {
            EXPECT_EQ(type, "<none>") << "sector " << s;
        }
        // Only a sector the ship was in has a visit; one a holo scan showed has none.
        const std::string visit = One(db, "SELECT lastvisitdate, navhaz FROM SectorInfo WHERE Sector=" + std::to_string(s));
        const std::string date = visited.count(s) ? R"(\d{4}-\d\d-\d\d)" : "NULL";
        EXPECT_TRUE(std::regex_match(visit, std::regex(date + "\\|" + std::to_string(sector.navHaz))))
            << "sector " << s << ": " << visit;
    }
    EXPECT_EQ(One(db, "SELECT Type FROM Port WHERE Sector=1"), "13");  // Sol
    // Only what was shown: a sector never displayed has no warps stored.
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM WarpUniverse"), std::to_string(visited.size()));
    EXPECT_GE(holo.size(), 2u);

    // The session log replayed with morva-cli gives the same database.
    const fs::path log = dir.Path() / "session.log";
    std::ofstream(log, std::ios::binary) << me.received;
    const std::string replayed = (dir.Path() / "replayed.mdb").string();
    std::ostringstream out, err;
    ASSERT_EQ(cli::Run({"replay", "--universe", std::to_string(kSectors), replayed, log.string()}, out, err,
                       MORVA_PROGRAM_DIR),
              0)
        << err.str();
    for (const char* query : {"SELECT * FROM WarpUniverse ORDER BY Sector",
                              "SELECT Sector, Type FROM Port ORDER BY Sector",
                              "SELECT Sector, density, navhaz, Anomoly, fighternumber, fightertype, FighterText, "
                              "armids, limpits, planet1 FROM SectorInfo ORDER BY Sector"}) {
        EXPECT_EQ(Rows(replayed, query), Rows(db, query)) << query;
    }
    // Its summary counts what was shown: the warps of the visited sectors, one port row for each
    // port shown.
    std::size_t warps = 0;
    for (int v : visited) warps += world.At(v).warps.size();
    EXPECT_EQ(out.str().rfind("sectors " + One(db, "SELECT COUNT(*) FROM SectorInfo") + ", warps " + std::to_string(warps) +
                                  ", ports " + One(db, "SELECT COUNT(*) FROM Port") + ", ",
                              0),
              0u)
        << out.str();
}

// FedComm: a message typed in one morva reaches the other's terminal through the server.
TEST(PracticeGame, FedCommReachesTheOtherTrader) {
    practice::BackgroundServer server(Options({"alice", "bob"}, 2));
    TempDir one, two;
    Player alice(server.Port(), one.Path()), bob(server.Port(), two.Path());
    ASSERT_TRUE(alice.connected && bob.connected);
    alice.Login("alice");
    bob.Login("bob");

    alice.Until("`", "Federation comm-link:");
    alice.Until("Meet at the dock \xab" "42\xbb\r", "Message sent on Federation comm-link.");
    ASSERT_TRUE(bob.Pump([&] { return text::IFind(bob.terminal.shown, "Meet at the dock") != text::npos; }));
    const std::string heard = Player::Plain(bob.terminal.shown);
    EXPECT_NE(heard.find("Incoming transmission from alice on Federation comm-link:\r\nMeet at the dock \xab" "42\xbb\r\n"),
              std::string::npos)
        << heard.substr(heard.size() > 500 ? heard.size() - 500 : 0);
    // Bob is back at his command prompt and still played by his own engine.
    ASSERT_TRUE(bob.Pump([&] { return bob.CommandPromptLast(); }));
    EXPECT_EQ(bob.state.inGame, 1);
    EXPECT_EQ(text::IFind(alice.received, "Incoming transmission"), text::npos);
}

// The whole login layer of the game server: a game password, the new-character dialog, the
// pauses; quitting ends at the game's menu with the line open, and the next entry ends with the
// engine's own login answers. The captured 3.14 server's dialog: "You were not found in the
// player database." ... "Use (N)ew Name or (B)BS Name [B] ? B" ... "What do you want to name your
// ship? (30 letters)" ... "asd is what you want? Yes", then the sector display.
TEST(PracticeGame, ANewCharacterThroughTheWholeLoginLayerEndsWithTheEnginesLogin) {
    practice::GameOptions options = Options({}, 3);
    options.gamePassword = "orbit";
    practice::BackgroundServer server(options);
    TempDir dir;
    Player me(server.Port(), dir.Path());
    ASSERT_TRUE(me.connected);
    ASSERT_TRUE(me.Pump([&] { return text::IFind(me.received, "enter your name") != text::npos; }));
    me.Until("newcomer\r", "Select a game :");
    me.Until("a", "[Pause]");
    me.Until(" ", "Enter your choice:");
    me.Until("t", "Show today's log?");
    me.Until("n", "[Pause]");
    me.Until(" ", "Password? ");
    EXPECT_NE(me.Until("wrong\r", "Password? ").find("Invalid password."), std::string::npos);
    EXPECT_NE(me.Until("orbit\r", "[Pause]").find("Who's Playing"), std::string::npos);
    me.Until(" ", "Would you like to start a new character in this game?  (Type Y or N) ");
    me.Until("y", "(B)BS Name [B] ? ");
    me.Until("b", "What do you want to name your ship? (30 letters)");
    me.Until("Dawn\r", "Dawn is what you want? ");
    const std::string first = me.Until("y", "(?=Help)? :");
    EXPECT_NE(first.find("Sector  : 1 in The Federation"), std::string::npos) << first;
    EXPECT_EQ(me.state.inGame, 0);  // a new character is never greeted with "You have been on today."
    me.Until("q", "Confirmed? (Y/N)? ");
    me.Until("y", "Enter your choice:");
    me.Enter("orbit");
    EXPECT_EQ(me.state.inGame, 1);
    EXPECT_NE(me.Until("i", "Credits        :").find("Ship Name      : Dawn"), std::string::npos);
    EXPECT_EQ(me.Panel(PanelLabel::mcCredits), "50,000");
}

}  // namespace
}  // namespace morva::test
