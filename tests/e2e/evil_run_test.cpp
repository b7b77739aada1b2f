// End to end: morva-cli session --run ssm / sst on the practice server, replies cut at random
// with other players' traffic between the lines. What counts is the server's record.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "background_server.h"
#include "cli.h"
#include "practice_run.h"
#include "game_registry.h"
#include "json.h"
#include "scenario.h"
#include "sqlite_db.h"

namespace morva::test {
namespace {

namespace fs = std::filesystem;
using practice::json::Value;

// Every test in this file serves this universe, and the port searches below depend on both values.
constexpr int kSectors = 120;
constexpr std::uint64_t kSeed = 21;

// Split replies and chatter over the shared universe.
practice::GameOptions Options() { return e2e::SplitChatter(kSectors, kSeed, 7, 3); }

// A quiet port that buys Equipment and has room for several loads.
bool BuysEquipment(const practice::Universe& world, int s) {
    // A port qualifies only if it is present, has portClass 2, 3, 4 or 8 and amount[2] of at least
    // 900, and its sector holds no fighters.
    const practice::Port& p = world.At(s).port;
    const int c = p.portClass;
    return p.present && (c == 2 || c == 3 || c == 4 || c == 8) && p.amount[2] >= 900 && world.At(s).fighters.count == 0;
}

// Returns the first pair in scan order, both ports from sector 11 up, with a warp each way so a
// round trip is possible. ADD_FAILURE is not fatal, so the caller continues with {0, 0}.
std::pair<int, int> AdjacentPair(const practice::Universe& world) {
    for (int a = 11; a <= world.Size(); ++a)
        for (int b = 11; b <= world.Size(); ++b)
            if (a != b && BuysEquipment(world, a) && BuysEquipment(world, b) && world.Adjacent(a, b) &&
                world.Adjacent(b, a))
                return {a, b};
    ADD_FAILURE() << "no pair of Equipment ports";
    return {0, 0};
}

class EvilRun : public e2e::PracticeRun {
protected:
    EvilRun() : PracticeRun("evil") {}
    void Serve(const std::string& scenario) { PracticeRun::Serve(Options(), scenario); }
    // Trader 'ann' holds 50 holds full of equipment, with 100000 credits and experience and
    // alignment -500. Ships, when given, are added as a ships array. Trader(20) yields {"ann":
    // {"sector": 20, ...}}.
    static std::string Trader(int sector, const std::string& ships = "") {
        std::ostringstream s;
        s << R"({"ann": {"sector": )" << sector
          << R"(, "credits": 100000, "holds": 50, "cargo": {"equipment": 50}, "experience": 100000, "alignment": -500)"
          << (ships.empty() ? "" : ", \"ships\": [" + ships + "]") << "}}";
        return s.str();
    }
};

TEST_F(EvilRun, SsmFiveRoundTripsSellAndStealAtEachPortInTurn) {
    const practice::Universe world(kSectors, kSeed);
    const auto [a, b] = AdjacentPair(world);
    Serve(R"({"traders": )" + Trader(a) + "}");
    const int status = Session("ssm", {"port1=" + std::to_string(a), "port2=" + std::to_string(b), "divisor=2000",
                                       "times=5"});
    EXPECT_EQ(status, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("Steal Sell Complete"), std::string::npos) << out.str();
    // Every cycle: sell and steal at port 1, move, sell and steal at port 2, move back.
    std::vector<std::string> seen;
    // Only the trade, steal and move events are kept, each turned into one comparable line.
    for (const Value& e : Events({"trade", "steal", "move"})) {
        const std::string kind = e.Find("event")->text;
        if (kind == "move") seen.push_back("move " + std::to_string(e.Find("to")->number));
        else if (kind == "trade") seen.push_back("sell " + std::to_string(e.Find("sector")->number) + " " +
                                                 e.Find("side")->text + " " + e.Find("product")->text);
        else seen.push_back("steal " + std::to_string(e.Find("sector")->number) + " " + e.Find("result")->text + " " +
                            std::to_string(e.Find("qty")->number));
    }
    std::vector<std::string> expected;
    // Five trips at two ports each, three entries per port, give 30 lines. At a the sell comes
    // first, then a 50-unit steal, then a move to b, and the same from b back to a.
    for (int trip = 0; trip < 5; ++trip) {
        for (int port : {a, b}) {
            expected.push_back("sell " + std::to_string(port) + " sell equipment");
            expected.push_back("steal " + std::to_string(port) + " success 50");
            expected.push_back("move " + std::to_string(port == a ? b : a));
        }
    }
    EXPECT_EQ(seen, expected) << out.str();
}

TEST_F(EvilRun, SsmIntoABustingPortStopsAndListsTheBust) {
    const practice::Universe world(kSectors, kSeed);
    const auto [a, b] = AdjacentPair(world);
    // The scenario makes port a bust the thief, so the first steal at a fails.
    Serve(R"({"traders": )" + Trader(a) + R"(, "busts": [)" + std::to_string(a) + "]}");
    const int status = Session("ssm", {"port1=" + std::to_string(a), "port2=" + std::to_string(b), "divisor=2000"});
    EXPECT_EQ(status, 1) << out.str() << err.str();
    EXPECT_NE(out.str().find("Steal Sell Error: You are busted. Shutting Down Steal Sell. Adding info to bust list"),
              std::string::npos)
        << out.str();
    const auto events = Events({"trade", "steal", "move", "rob", "transport"});
    ASSERT_FALSE(events.empty());
    // The bust must be the very last recorded event.
    EXPECT_EQ(events.back().Find("event")->text, "steal");
    EXPECT_EQ(events.back().Find("result")->text, "bust") << "nothing after the bust";
    const auto db = sql::Database::Open(db::GameDatabasePath(folder.string(), "Practice"), sql::OpenMode::ReadOnly);
    // db is const, so Prepare is reached through const_cast. Exactly one sector, a, must carry a
    // robbed date.
    auto st = const_cast<sql::Database&>(db).Prepare("SELECT Sector FROM SectorInfo WHERE lastrobbeddate IS NOT NULL");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnInt(0), a);
    EXPECT_FALSE(st.Step());
}

// Every file under the folder, read whole.
std::string AllFiles(const fs::path& folder) {
    std::string all;
    for (const auto& f : fs::recursive_directory_iterator(folder)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        all += s.str();
    }
    return all;
}

TEST_F(EvilRun, SstOverThreeShipsTwoWithPasswordsKeepsThePasswordsSecret) {
    const practice::Universe world(kSectors, kSeed);
    std::vector<int> ports;
    // Picks ports greedily from sector 11. A new port must have paths of at most 10 entries each
    // way to every port already picked.
    for (int s = 11; s <= world.Size() && ports.size() < 3; ++s) {
        if (!BuysEquipment(world, s)) continue;
        bool near = true;
        for (int p : ports) {
            const auto there = world.ShortestPath(p, s), back = world.ShortestPath(s, p);
            near = near && !there.empty() && !back.empty() && there.size() <= 10 && back.size() <= 10;
        }
        if (near) ports.push_back(s);
    }
    ASSERT_EQ(ports.size(), 3u);
    const std::string pw2 = "Zq7-secret-two", pw3 = "Xk9-secret-three";
    std::ostringstream ships;
    ships << R"({"number": 2, "sector": )" << ports[1] << R"(, "holds": 50, "cargo": {"equipment": 50}, "password": ")"
          << pw2 << R"("}, {"number": 3, "sector": )" << ports[2]
          << R"(, "holds": 50, "cargo": {"equipment": 50}, "password": ")" << pw3 << R"("})";
    Serve(R"({"traders": )" + Trader(ports[0], ships.str()) + "}");
    const std::string file = (folder / "passwords.txt").string();
    // An empty first field for ship 1, which has no password, then one field per later ship.
    std::ofstream(file) << "," << pw2 << "," << pw3 << "\n";
    // The "@" form passes only the file's path, so the passwords themselves are not among the
    // arguments.
    const int status = Session("sst", {"ships=1,2,3", "passwords=@" + file, "times=3", "divisor=2000"});
    // The file is removed at once so it is not among the files searched below.
    fs::remove(file);
    EXPECT_EQ(status, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("SST Complete"), std::string::npos) << out.str();
    std::vector<std::string> seen;
    for (const Value& e : Events({"trade", "steal", "transport"})) {
        const std::string kind = e.Find("event")->text;
        if (kind == "transport")
            seen.push_back("transport " + std::to_string(e.Find("from_ship")->number) + ">" +
                           std::to_string(e.Find("to_ship")->number));
        else
            seen.push_back(kind + " " + std::to_string(e.Find("sector")->number));
    }
    // Ship 1 trades and steals at the first port and transports to 2, then 2 to 3, and 3 back to 1
    // closes the ring.
    const std::vector<std::string> expected = {
        "trade " + std::to_string(ports[0]), "steal " + std::to_string(ports[0]), "transport 1>2",
        "trade " + std::to_string(ports[1]), "steal " + std::to_string(ports[1]), "transport 2>3",
        "trade " + std::to_string(ports[2]), "steal " + std::to_string(ports[2]), "transport 3>1"};
    EXPECT_EQ(seen, expected) << out.str();
    // The server is stopped before the files are read, so the search covers them as the server
    // leaves them.
    server.reset();
    const std::string everything = AllFiles(folder) + out.str() + err.str();
    EXPECT_EQ(everything.find(pw2), std::string::npos);
    EXPECT_EQ(everything.find(pw3), std::string::npos);
}

TEST_F(EvilRun, SstWithAWrongPasswordStopsAtTheTransporter) {
    const practice::Universe world(kSectors, kSeed);
    const auto [a, b] = AdjacentPair(world);
    Serve(R"({"traders": )" +
          Trader(a, R"({"number": 2, "sector": )" + std::to_string(b) +
                        R"(, "holds": 50, "cargo": {"equipment": 50}, "password": "right-one"})") +
          "}");
    const std::string file = (folder / "pw").string();
    // Ship 2's entry does not match the scenario's "right-one".
    std::ofstream(file) << ",wrong-one\n";
    EXPECT_EQ(Session("sst", {"ships=1,2", "passwords=@" + file, "divisor=2000"}), 1) << out.str() << err.str();
    EXPECT_NE(out.str().find("SST Error: Wrong Password"), std::string::npos) << out.str();
    EXPECT_TRUE(Events({"transport"}).empty());
    // Even the wrong password must not appear in the output.
    EXPECT_EQ(out.str().find("wrong-one"), std::string::npos);
}

TEST_F(EvilRun, BadValuesAreRefusedWithTheFormsMessages) {
    Serve(R"({"traders": )" + Trader(20) + "}");
    // Each bad value must be refused with status 2 and the form's own wording in err.
    EXPECT_EQ(Session("ssm", {"port1=20"}), 2);
    EXPECT_NE(err.str().find("Please enter 2nd Sector to steal sell at"), std::string::npos) << err.str();
    EXPECT_EQ(Session("sst", {"ships=1,x"}), 2);
    EXPECT_NE(err.str().find("Ship #2 must the Ship Number"), std::string::npos) << err.str();
    EXPECT_EQ(Session("sst", {"ships=1,2", "divisor=0"}), 2);
    EXPECT_NE(err.str().find("You may not divide by zero"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace morva::test
