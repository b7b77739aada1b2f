// Real captures replayed through the session's receive path and the whole pipeline, whole and
// in chunks of many sizes: the database must hold what the game showed, whatever the split.
#include <algorithm>
#include <cstdlib>

#include "stream_harness.h"

namespace morva::test {
namespace {

const char* kFullLog = "mrdon_twdata-objects_src__test__resources__full.log";

// What a database holds, without the visit times.
std::vector<std::string> Snapshot(const std::string& db) {
    std::vector<std::string> all = Rows(db, "SELECT * FROM WarpUniverse ORDER BY Sector");
    for (auto& r : Rows(db, "SELECT Sector, Type, FuelAmount, FuelPercent, OrgAmount, EquipAmount FROM Port "
                            "ORDER BY Sector"))
        all.push_back("P" + r);
    for (auto& r : Rows(db,
                        "SELECT Sector, navhaz, density, Anomoly, fighternumber, fightertype, FighterText, "
                        "armids, limpits, planet1, planet2 FROM SectorInfo ORDER BY Sector"))
        all.push_back("S" + r);
    return all;
}

// The rows only one side has, for a readable failure.
std::string Difference(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    std::string out;
    for (const auto& r : got)
        if (std::find(want.begin(), want.end(), r) == want.end()) out += "  extra   " + r + "\n";
    for (const auto& r : want)
        if (std::find(got.begin(), got.end(), r) == got.end()) out += "  missing " + r + "\n";
    return out;
}

// What the database holds after the replay, and, as its last row, every key sent back. A last
// chunk of its own follows the capture, as the game's next line would: some answers go out
// with the chunk after the one that asked for them.
std::vector<std::string> ReplayInto(const TempDir& dir, const std::string& bytes, std::vector<std::size_t> sizes) {
    Harness h;
    h.UseDatabase(dir.Path());
    std::size_t i = 0;
    for (std::size_t p = 0; p < bytes.size(); p += sizes[i++ % sizes.size()])
        h.Feed(bytes.substr(p, sizes[i % sizes.size()]));
    h.Feed("\r\n");
    h.engine.Finish();
    h.engine.Store().Close();
    std::vector<std::string> all = Snapshot(h.state.game.gameDatabasePath);
    all.push_back("sent " + h.TakeSent());
    return all;
}

TEST(StreamReplay, FullSessionStoresWhatTheGameShowed) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    h.FeedChunks(ReadBytes(Capture(kFullLog)), {1024});
    h.engine.Store().Close();
    const std::string db = h.state.game.gameDatabasePath;

    // 189 sectors displayed, 22 of them with their warp list, 130 ports with class letters
    // (two of them behind a beacon line), plus Sol and the StarDock.
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM SectorInfo"), "189");
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM WarpUniverse"), "22");
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM Port WHERE Type BETWEEN 1 AND 8"), "130");
    // Sector  : 1 in The Federation ... Warps to Sector(s) :  (2) - (3) - (4) - (5) - (6) - (7)
    EXPECT_EQ(One(db, "SELECT * FROM WarpUniverse WHERE Sector=1"), "1|2|3|4|5|6|7");
    // Warps to Sector(s) :  (1598) - (2977) - 5921
    EXPECT_EQ(One(db, "SELECT * FROM WarpUniverse WHERE Sector=9273"), "9273|1598|2977|5921|NULL|NULL|NULL");
    EXPECT_EQ(One(db, "SELECT * FROM WarpUniverse WHERE Sector=822"), "822|820|823|993|2914|4240|8303");
    // Ports   : Canis Major, Class 3 (SBB); Sol, Class 0; Stargate Alpha I, Class 9
    EXPECT_EQ(One(db, "SELECT Type FROM Port WHERE Sector=822"), "3");
    EXPECT_EQ(One(db, "SELECT Type FROM Port WHERE Sector=1"), "13");
    EXPECT_EQ(One(db, "SELECT Type FROM Port WHERE Sector=993"), "9");
    // Beacon line between the sector line and the port line.
    EXPECT_EQ(One(db, "SELECT Type FROM Port WHERE Sector=2"), "1");
    // Planets : (H) Terra ; no fighter line
    EXPECT_EQ(One(db, "SELECT planet1, planet2, fightertype, fighternumber, FighterText FROM SectorInfo WHERE Sector=1"),
              "(H) Terra| |0|0| ");
    // Sector    822  ==>            100  Warps : 6    NavHaz :     0%    Anom : No
    EXPECT_EQ(One(db, "SELECT density, navhaz, Anomoly FROM SectorInfo WHERE Sector=822"), "100|0|0");
    // The last command prompt of the session.
    EXPECT_FALSE(h.state.currentSector.empty());
}

TEST(StreamReplay, ChunkSizeDoesNotChangeWhatIsStoredOrSent) {
    // Every real capture (the raw server bytes), whole and in pieces.
    for (const auto& entry : fs::directory_iterator(MORVA_CAPTURES_DIR)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".bin") && !name.ends_with(".log") && !name.starts_with("Nebuspace")) continue;
        const std::string bytes = ReadBytes(entry.path());
        TempDir whole;
        const auto expected = ReplayInto(whole, bytes, {bytes.size()});
        for (std::size_t size : {1, 2, 3, 7, 64, 333, 1024, 4096}) {
            TempDir dir;
            EXPECT_EQ(Difference(ReplayInto(dir, bytes, {size}), expected), "") << name << " in chunks of " << size;
        }
    }
    const std::string bytes = ReadBytes(Capture(kFullLog));
    TempDir whole;
    const auto expected = ReplayInto(whole, bytes, {bytes.size()});
    ASSERT_GT(expected.size(), 300u);
    const char* fixed = std::getenv("MORVA_TEST_SEED");
    const unsigned seed = fixed ? static_cast<unsigned>(std::stoul(fixed)) : std::random_device{}();
    std::mt19937 rng(seed);
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 500; ++i) sizes.push_back(1 + rng() % 3000);
    TempDir dir;
    EXPECT_EQ(Difference(ReplayInto(dir, bytes, sizes), expected), "") << "random chunk sizes, seed " << seed;
}

// A server that ends each prompt with IAC GA, sends IAC NOP between lines and option payloads
// that look like game text must give the same database as the plain capture, at any chunk size.
TEST(StreamReplay, TelnetCommandsBetweenTextChangeNothing) {
    const std::string bytes = ReadBytes(Capture(kFullLog));
    std::string framed;
    const std::string ga = "\xff\xf9", nop = "\xff\xf1";
    // The payload reads as a sector display with a warp list the game never showed.
    const std::string sb = "\xff\xfa\x27Sector  : 7777 in x.\r\nWarps to Sector(s) :  1 - 2\r\n\xff\xf0";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        framed.push_back(bytes[i]);
        if (bytes[i] == '?' && i + 1 < bytes.size() && bytes[i + 1] == ' ') framed += " " + ga, ++i;
        else if (bytes[i] == '\n') framed += (i % 7 == 0) ? sb : nop;
    }
    // The database and, as its last row, the keys sent back.
    TempDir whole;
    const auto expected = ReplayInto(whole, bytes, {bytes.size()});
    ASSERT_NE(expected.back(), "sent ");
    for (std::size_t size : {framed.size(), std::size_t{1}, std::size_t{7}, std::size_t{1024}}) {
        TempDir dir;
        EXPECT_EQ(Difference(ReplayInto(dir, framed, {size}), expected), "") << "chunks of " << size;
    }
}

TEST(StreamReplay, DockingStoresThePortsCommerceReport) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    h.state.game.universeSize = 1000;
    const std::string db = h.state.game.gameDatabasePath;
    // Fuel Ore   Buying    2030    100%  / Organics   Buying    2970    100% /
    // Equipment  Selling   2800    100%
    const std::string report = ReadBytes(Capture("Nebuspace_tw2002-aiclient_tests__fixtures__port_commerce_report_tradeable.txt"));
    for (std::size_t size : {1, 5, 4096}) {
        h.FeedChunks("Command [TL=00:00:00]:[77] (?=Help)? : P\r\n<Port>\r\n\r\nDocking...\r\n\r\n" + report, {size});
        h.engine.Store().Commit();
        EXPECT_EQ(One(db, "SELECT Type, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent "
                          "FROM Port WHERE Sector=77"),
                  "1|2030|100|2970|100|2800|100")
            << "chunks of " << size;
    }
    // Other players' radio messages cannot pose as a report, one line each.
    h.Feed("Command [TL=00:00:00]:[88] (?=Help)? : ");
    for (const char* body : {"Commerce report for Fake: x", "Fuel Ore   Buying    1    1%       0",
                             "Organics   Buying    1    1%       0", "Equipment  Selling   1    1%       0"})
        h.Feed(std::string("\r\nIncoming transmission from Eve on channel 1:\r\n") + body + "\r\n");
    h.Feed("\r\n");
    h.engine.Store().Commit();
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM Port WHERE Sector=88"), "0");
    // A StarDock trades too; it stays the StarDock.
    h.Feed("Command [TL=00:00:00]:[993] (?=Help)? : P\r\nThe StarDock is located in sector 993.\r\n");
    h.FeedChunks("Command [TL=00:00:00]:[993] (?=Help)? : P\r\nDocking...\r\n" + report, {64});
    h.engine.Store().Commit();
    EXPECT_EQ(One(db, "SELECT Type, FuelAmount FROM Port WHERE Sector=993"), "9|2030");
}

TEST(StreamReplay, ProbeReportAndStarDockDisplay) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    h.FeedChunks(ReadBytes(Capture("mrdon_twist_integration__parsing__probe_test.script.server-cp437.bin")), {97});
    h.FeedChunks(ReadBytes(Capture("mrdon_twist_integration__parsing__info_test.script.server-cp437.bin")), {50});
    h.engine.Store().Close();
    const std::string db = h.state.game.gameDatabasePath;
    // Nine probe reports: sector displays without warp lists.
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM SectorInfo WHERE Sector IN (274,174,66,177,946,403,328,510,493)"), "9");
    EXPECT_EQ(Rows(db, "SELECT Sector, Type FROM Port WHERE Sector IN (274,174,177,510) ORDER BY Sector"),
              (std::vector<std::string>{"174|6", "177|1", "274|7", "510|2"}));
    EXPECT_EQ(One(db, "SELECT * FROM WarpUniverse WHERE Sector=190"), "190|39|79|199|274|776|815");
    EXPECT_EQ(One(db, "SELECT Type FROM Port WHERE Sector=190"), "9");
    EXPECT_EQ(h.state.currentSector, "190");
}

}  // namespace
}  // namespace morva::test
