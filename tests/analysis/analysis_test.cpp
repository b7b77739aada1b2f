// Distances, pairs, dead ends, bubbles and lists on small universes worked out by hand.
#include <gtest/gtest.h>

#include <fstream>

#include "analysis_fixture.h"
#include "bubbles.h"
#include "dead_ends.h"
#include "lists.h"
#include "pairs.h"
#include "path_search.h"
#include "sector_graph.h"
#include "shortest_path.h"

namespace morva::test {
namespace {

using namespace morva::analysis;
using Lines = std::vector<std::string>;

// Each sector has six warp slots at index (sector - 1) * 6, and 0 means no warp. So warps[0] is
// sector 1's first warp, warps[12] and warps[13] belong to sector 3, and warps[18] belongs to
// sector 4.
TEST(ShortestPath, FollowsOneWayWarpsAndMarksTheUnreachable) {
    // 1 -> 2 -> 3, 3 -> 1, 4 -> 1 (4 cannot be reached), 5 out of the universe is ignored.
    std::vector<std::int16_t> warps(6 * 4, 0), dist(4), work(24);
    warps[0] = 2;
    warps[6] = 3;
    warps[12] = 1;
    warps[13] = 5;
    warps[18] = 1;
    ShortestPathToAll(4, warps.data(), 1, dist.data(), work.data());
    // From sector 1, 2 is one hop and 3 is two. Sector 4 has no warp into it, so it gets 30000.
    EXPECT_EQ(dist, (std::vector<std::int16_t>{0, 1, 2, 30000}));
    ShortestPathToAll(4, warps.data(), 4, dist.data(), work.data());
    // From sector 4 the path runs 4 -> 1 -> 2 -> 3, giving distances 1, 2, 3 and 0 for the start
    // itself.
    EXPECT_EQ(dist, (std::vector<std::int16_t>{1, 2, 3, 0}));
    // The route lists every sector from start to target, both ends included, and is empty when the
    // target cannot be reached.
    EXPECT_EQ(ShortestRoute(warps, 4, 4, 3), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_TRUE(ShortestRoute(warps, 4, 1, 4).empty());
}

TEST(PathArrays, ViewStartFollowsTheCurrentSectorRules) {
    GameFolder g;
    g.Warps(1, {2});
    g.Warps(2, {3});
    g.Warps(3, {1});
    g.Warps(4, {1}, "ZTM");  // zero-turn warps never feed the array
    g.Warps(1, {4}, "ZTM");
    PathArrays a;
    // Only WarpUniverse feeds the distances. Sector 1 is the start here, and both it and sector 4,
    // which only a ZTM warp reaches, read "N/A".
    a.PrepareForView(g.Db(), 5, "");  // never set: sector 1
    EXPECT_EQ(a.DistanceText(1), "N/A");
    EXPECT_EQ(a.DistanceText(3), "2");
    EXPECT_EQ(a.DistanceText(4), "N/A");
    // From sector 2 the path runs 2 -> 3 -> 1, so sector 1 is two hops away.
    a.PrepareForView(g.Db(), 5, "2");
    EXPECT_EQ(a.Distance(1), 2);
    a.PrepareForView(g.Db(), 5, "");  // empty text keeps the previous distances
    EXPECT_EQ(a.Distance(1), 2);
    a.PrepareForView(g.Db(), 5, "900");  // beyond the universe: sector 1
    EXPECT_EQ(a.Distance(1), 0);
    // Empty clears the array and marks it stale, so the next PrepareForView reads the warps again.
    a.Empty();  // a game was opened
    EXPECT_TRUE(a.warpArrayStale);
    EXPECT_TRUE(a.warpArray.empty());
    a.PrepareForView(g.Db(), 5, "3");
    // From sector 3 the path runs 3 -> 1 -> 2, so sector 2 is two hops away.
    EXPECT_EQ(a.Distance(2), 2);
}

// Pairs: port 1 is the higher sector and must warp to the lower one.
struct PairUniverse : GameFolder {
    // Each group of rows is one case for the pair files below. 10 -> 5 and the two-way 50 <-> 45
    // are expected as Equipment-Organic pairs. 20 -> 30 goes upward, 60 is type 12 and 65 has
    // unknown Organics, and none of these three is expected. 80 <-> 85 is the one expected evil
    // pair, while 75, with unknown Equipment, is not.
    PairUniverse() {
        Port(10, 1, {2000, 1500, 3000}, {100, 95, 100});  // BBS
        Port(5, 2, {900, 2500, 1200}, {90, 100, 80});     // BSB
        Warps(10, {5});                                   // one way down: a pair
        Warps(5, {7});
        Port(20, 2, {100, 100, 100});
        Port(30, 1, {100, 100, 100});
        Warps(20, {30});  // one way up: no pair
        Warps(30, {31});
        Port(50, 5, {100, 200, 300});  // SBS
        Port(45, 4, {400, 500, 600});  // SSB
        Warps(50, {45});
        Warps(45, {50});  // two-way: once
        Port(60, 12, {1, 1, 1});  // destroyed
        Port(55, 2, {1, 1, 1});
        Warps(60, {55});
        Warps(55, {60});
        Port(70, 1, {100, 100, 100});
        Port(65, 2, {100, -1, 100});  // Organics unknown
        Warps(70, {65});
        Port(80, 8, {10, 20, 30}, {1, 2, 3});  // BBB
        Port(75, 3, {40, 50, -1}, {4, 5, 6});  // SBB, Equipment unknown
        Port(85, 3, {40, 50, 60}, {4, 5, 7});  // SBB
        Warps(80, {75, 85});
        Warps(85, {80});
    }
};

TEST(Pairs, FilesHoldEachPairOnceFromItsHigherSector) {
    PairUniverse g;
    PathArrays a;
    std::string current;
    // With current left empty, the call sets it to "1".
    ASSERT_TRUE(PopulatePairedPorts(g.Db(), g.Folder(), 100, current, a));
    ASSERT_TRUE(PopulateEvilPairs(g.Db(), g.Folder()));
    EXPECT_EQ(current, "1");
    // Each line holds the two sectors with their types, then the Organics amounts and percents of
    // both, then the Equipment amounts and percents.
    EXPECT_EQ(ReadPairFile(g.Folder(), PairKind::EquipmentOrganic),
              (Lines{"10 (BBS),5 (BSB),1500,2500,95%,100%,3000,1200,100%,80%",
                     "50 (SBS),45 (SSB),200,500,100%,100%,300,600,100%,100%"}));
    EXPECT_TRUE(ReadPairFile(g.Folder(), PairKind::FuelEquipment).empty());
    EXPECT_TRUE(ReadPairFile(g.Folder(), PairKind::FuelOrganic).empty());
    EXPECT_EQ(ReadPairFile(g.Folder(), PairKind::Evil), (Lines{"85 (SBB),80 (BBB),60,30,7%,3%"}));
    std::ifstream raw(g.path / "EvilPairs.txt", std::ios::binary);
    // The raw bytes show that each line ends in CR LF.
    std::string bytes((std::istreambuf_iterator<char>(raw)), {});
    EXPECT_EQ(bytes, "85 (SBB),80 (BBB),60,30,7%,3%\r\n");
}

TEST(Pairs, GridRowsFilterAndNeverLetAnUnknownAmountPassAMinimum) {
    const Lines lines{"10 (BBS),5 (BSB),1500,2500,95%,100%,3000,1200,100%,80%",
                      "50 (SBS),45 (SSB),200,500,100%,100%,,600,100%,100%"};
    // The distance text is looked up by the first sector of a pair: 10 reads "N/A" and 50 reads
    // "50".
    auto distance = [](int s) { return s == 10 ? std::string("N/A") : std::to_string(s); };
    auto basic = PairRows(lines, false, false, {}, distance);
    ASSERT_EQ(basic.size(), 2u);
    // A basic row keeps the two sectors, the smallest of the four amounts, the smallest percent
    // and the distance. For example, min(1500, 2500, 3000, 1200) = 1200 and min(95, 100, 100, 80)
    // = 80.
    EXPECT_EQ(basic[0], (Lines{"10 (BBS)", "5 (BSB)", "1200", "80%", "N/A"}));
    // The second line has an empty amount, so its smallest amount shows empty and its percents are
    // all 100%.
    EXPECT_EQ(basic[1], (Lines{"50 (SBS)", "45 (SSB)", "", "100%", "50"}));
    // The filter is {minimum amount, minimum percent}. An amount floor of 1000 drops the row with
    // an unknown amount, and a percent floor of 90 drops the row whose lowest percent is 80.
    EXPECT_EQ(PairRows(lines, false, false, {1000, std::nullopt}, distance).size(), 1u);
    EXPECT_EQ(PairRows(lines, false, false, {std::nullopt, 90}, distance).size(), 1u);
    EXPECT_EQ(PairRows(lines, false, true, {}, distance).size(), 2u);
    // The third argument selects advanced rows of ten columns. An amount floor still removes the
    // row with the unknown amount.
    auto advanced = PairRows(lines, false, true, {100, std::nullopt}, distance);
    ASSERT_EQ(advanced.size(), 1u);
    EXPECT_EQ(advanced[0][9], "80%");
    // For evil pairs the row takes min(60, 30) = 30 and min(7, 3) = 3%.
    EXPECT_EQ(PairRows({"85 (SBB),80 (BBB),60,30,7%,3%"}, true, false, {}, distance)[0],
              (Lines{"85 (SBB)", "80 (BBB)", "30", "3%", "85"}));
    // The sector is the number before a parenthesised type, with leading spaces skipped. Text with
    // no type gives an empty string, and text with no leading digits reads as 0.
    EXPECT_EQ(PortSectorOf(" 1234 (SBB)"), "1234");
    EXPECT_EQ(PortSectorOf("1234"), "");
    EXPECT_EQ(LeadingNumber("87%"), 87);
    EXPECT_EQ(LeadingNumber("N/A"), 0);
}

TEST(DeadEnds, TunnelsInTheirLongestLengthAndNineSectorsAmongTheSevens) {
    GameFolder g;
    // 101 .. 109 is a tunnel of nine sectors: the seven-sector list shows it up to 107, then 108.
    g.Warps(101, {102});
    // 102 to 109 each warp back and forth along the chain, and 110 branches three ways, which ends
    // the tunnel.
    for (int s = 102; s <= 109; ++s) g.Warps(s, {s - 1, s + 1});
    g.Warps(110, {109, 111, 112});
    g.Warps(201, {202});
    g.Warps(202, {203, 201});
    g.Warps(203, {202, 204, 205});
    g.Warps(301, {303});
    g.Warps(303, {301, 304, 305});
    g.Warps(401, {303, 0});  // a stored 0 is no warp
    const DeadEndLists d = ShowAllDeadEnds(g.Db(), false);
    ASSERT_FALSE(d.noData);
    // As with 201 ---> 202 ---> 203, a line names the tunnel's sectors and then the sector it
    // opens into.
    EXPECT_EQ(d.lists[7], (Lines{"101 ---> 102 ---> 103 ---> 104 ---> 105 ---> 106 ---> 107 ---> 108"}));
    EXPECT_EQ(d.lists[2], (Lines{"201 ---> 202 ---> 203"}));
    // 301 and 401 each have one real warp. The 0 stored for 401 does not count.
    EXPECT_EQ(d.lists[1], (Lines{"301", "401"}));
    for (int l = 3; l <= 6; ++l) EXPECT_EQ(d.lists[l], (Lines{kNoDeadEndsOfThisLength})) << l;
    // The scan is expected to leave no DeadEnds row with a nonzero Tunnel1.
    sql::Statement st = g.database.Prepare("SELECT COUNT(*) FROM DeadEnds WHERE Tunnel1 <> 0");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnInt(0), 0);
    // Asking for CIM data finds none in this database, so the result reports noData.
    EXPECT_TRUE(ShowAllDeadEnds(g.Db(), true).noData);
}

// 1000 is the single door of 1001 .. 1007; 900 and 901 lead on into sectors nobody has seen.
struct BubbleUniverse : GameFolder {
    BubbleUniverse() {
        Warps(1000, {900, 901, 1001, 1002});
        // 9999 and 9998 have no rows, so the region beyond 900 and 901 stays open and only 1000
        // closes 1001 to 1007.
        Warps(900, {901, 1000, 9999});
        Warps(901, {900, 1000, 9998});
        Warps(1001, {1000, 1003});
        Warps(1002, {1000, 1003});
        Warps(1003, {1001, 1002, 1004});
        Warps(1004, {1003, 1005});
        Warps(1005, {1004, 1006, 1007});
        Warps(1006, {1005, 1007});
        Warps(1007, {1005, 1006});
    }
};

TEST(Bubbles, LimitsMergingAndNesting) {
    BubbleUniverse g;
    const std::vector<int> whole{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007};
    // Each case gives the three limits and the entrances expected; a bubble has to hold more
    // sectors than min.
    struct Case {
        int min, maxSectors, maxLevels;
        std::vector<int> entrances;
    } cases[] = {
        {6, 20, 8, {1000}},  // two warps into one region: one bubble
        {7, 20, 8, {1000}},  // eight sectors with the entrance: more than 7
        {8, 20, 8, {}},      // exactly Min Sectors: not listed
        {2, 20, 8, {1000}},  // 1003, 1004, 1005 are entrances inside it
        {6, 9, 8, {1000}},
        {6, 8, 8, {}},  // the queue holds Max Sectors before the region closes
        {6, 20, 5, {}},
    };
    for (const Case& c : cases) {
        BubbleOptions o;
        o.minSectors = c.min;
        o.maxSectors = c.maxSectors;
        o.maxLevels = c.maxLevels;
        const BubbleScan scan = FindBubbles(g.Db(), 20000, o);
        std::vector<int> entrances;
        for (const Bubble& b : scan.bubbles) entrances.push_back(b.entrance);
        EXPECT_EQ(entrances, c.entrances) << c.min << " " << c.maxSectors << " " << c.maxLevels;
        if (!scan.bubbles.empty()) {
            // When a bubble is found, it lists all eight sectors, its entrance first, in ascending
            // order.
            EXPECT_EQ(scan.bubbles[0].sectors, whole);
        }
    }
}

// Adding with 0 puts a at the front while Size still reads 0 until Reset_Front. b was never added
// but was given the same InitSector value, and Check_Item still reports it.
TEST(SectorQueue, CheckItemKnowsTakenItems) {
    clsSector a, b;
    a.InitSector(5);
    b.InitSector(5);
    clsSectorQueue q;
    q.Add(&a, 0);
    EXPECT_EQ(q.Front(), &a);
    EXPECT_EQ(q.Size(), 0);
    EXPECT_TRUE(q.Check_Item(&b));
    q.Reset_Front();
    EXPECT_EQ(q.Size(), 1);
}

TEST(Lists, PortAndSectorListsFromADatabaseWithUnknownAmounts) {
    GameFolder g;
    g.Port(1234, 1, {2000, 1500, 3000}, {100, 95, 100});
    g.Port(7, 1, {20, -1, 30});  // Organics unknown
    g.Port(8, 2, {10001, 10000, 0}, {1, 2, 3});
    g.Port(9, 1, {1, 2, 3});  // learned after 1234, listed before it
    const std::string sp6(6, ' '), sp14(14, ' '), sp18(18, ' ');
    // Lines come in ascending sector order, so 9 precedes 1234. Sector 7 has unknown Organics and
    // is left out.
    EXPECT_EQ(PortClassLines(g.Db(), 1),
              (Lines{"       9" + sp6 + "       1" + sp14 + "   100%" + sp18 + "       2" + sp14 + "   100%" + sp18 +
                         "       3" + sp18 + "   100%",
                     " 1234" + sp6 + " 2000" + sp14 + "   100%" + sp18 + " 1500" + sp14 + "     95%" + sp18 + " 3000" +
                         sp18 + "   100%"}));
    // The second argument chooses the product, 1 for Organics and 0 for Fuel. Sector 1234 holds
    // 1500 Organics, below 1501, so only sector 8 is listed.
    EXPECT_EQ(*MaxedOutLines(g.Db(), 1, "1501"),
              (Lines{"8 (BSB)   (Fuel: 10001 @ 1%;   Org: 10000 @ 2%;   Equip: 0 @ 3%)"}));
    // A minimum includes its value.
    EXPECT_EQ(*MaxedOutLines(g.Db(), 1, "10000"),
              (Lines{"8 (BSB)   (Fuel: 10001 @ 1%;   Org: 10000 @ 2%;   Equip: 0 @ 3%)"}));
    // Sector 8's 10000 Organics falls below 10001, while its 10001 Fuel still passes when product
    // 0 is chosen.
    EXPECT_TRUE(MaxedOutLines(g.Db(), 1, "10001")->empty());
    EXPECT_EQ(MaxedOutLines(g.Db(), 0, "10001")->size(), 1u);
    // Empty text and text that is not a plain number give no value at all, not an empty list.
    EXPECT_FALSE(MaxedOutLines(g.Db(), 1, "").has_value());
    EXPECT_FALSE(MaxedOutLines(g.Db(), 1, "1 OR 1=1").has_value());
    EXPECT_EQ(Class0Lines(g.Db()), (Lines{"Location of Stardock is unknown", "Location of Sol is unknown",
                                          "Location of Alpha Centauri is unknown", "Location of Rylos is unknown"}));
    g.Port(99, 30, {-1, -1, -1});
    g.Port(13, 9, {-1, -1, -1});
    // Once ports of type 9 and 30 exist, the four "unknown" lines give way to one line for each
    // such port.
    EXPECT_EQ(Class0Lines(g.Db()), (Lines{"13 - (Stardock)", "99 - (Class 0 Port)"}));

    g.Exec("INSERT INTO SectorInfo (Sector, planet1, planet2, planet3) VALUES (3, 'Alpha', 'Beta', ' ')");
    g.Exec("INSERT INTO SectorInfo (Sector, planet1, fighternumber, fightertype) VALUES (4, 'Gamma', 40, 2)");
    g.Exec("INSERT INTO SectorInfo (Sector, planet1, FighterText) VALUES (5, ' ', '100 (yours) Defensive')");
    const SideBySide planets = KnownPlanets(g.Db());
    // Each sector's non-blank planets take one row apiece, with the sector number on the first row
    // only, and a "   " row follows. Sector 5, whose only planet is blank, is left out.
    EXPECT_EQ(planets.sectors, (Lines{"3", "   ", "   ", "4", "   "}));
    EXPECT_EQ(planets.items, (Lines{"Alpha", "Beta", "   ", "Gamma", "   "}));
    const SideBySide fighters = KnownFighters(g.Db());
    EXPECT_EQ(fighters.sectors, (Lines{"4", "5"}));
    // A count and type build the text for sector 4, and sector 5's stored FighterText is shown as
    // it is.
    EXPECT_EQ(fighters.items, (Lines{"40 (Unknown) Offensive", "100 (yours) Defensive"}));

    const auto none = GetSectorData(g.Db(), "3");
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->hasPort);
    EXPECT_EQ(none->port, "None");
    EXPECT_EQ(none->planets[1], "Beta");
    const auto port = GetSectorData(g.Db(), "8");
    EXPECT_EQ(port->port, "BSB");
    EXPECT_EQ(port->type, (std::array<std::string, 3>{"Buying", "Selling", "Buying"}));
    EXPECT_EQ(port->percent[0], "1%");
    // A sector text that is not a number gives an empty result.
    EXPECT_FALSE(GetSectorData(g.Db(), "x"));

    g.Warps(40, {41}, "ZTM", 3);
    g.Warps(42, {41}, "ZTM", 2);
    g.Warps(44, {41}, "ZTM", 3);
    // Only ZTM sectors whose hops equal 3 are listed; 42 has 2.
    EXPECT_EQ(EnemyLocations(g.Db(), 3), (Lines{"40", "44"}));
    g.Warps(45, {41}, "ZTM");  // a warp learned without its hops
    // Sector 45's row has no hops set, so three sectors count as known.
    EXPECT_EQ(ZtmHopsKnown(g.Db()), 3);
    EXPECT_EQ(FirstWord("  1234 (BBS)   (Fuel"), "1234");
}

}  // namespace
}  // namespace morva::test
