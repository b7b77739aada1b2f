// The auto explorer: the density scan scored and the sector chosen (a table), the fixed haggle,
// the attack amount, a refused toll, the scan retried twice, and one sector's keys at every chunk cut.
#include <gtest/gtest.h>

#include "auto_explore.h"
#include "shown_boxes.h"

namespace morva::exploration {
namespace {

// Sectors 10 (unexplored, density 0, 3 warps), 11 (explored, 100, 3) and 12 (unexplored, 100, 1).
const std::string kScan =
    "                          Relative Density Scan\r\n"
    "-----------------------------------------------------------------------------\r\n"
    "Sector (   10) ==>              0  Warps : 3    NavHaz :     0%    Anom : No\r\n"
    "Sector     11  ==>            100  Warps : 3    NavHaz :     0%    Anom : No\r\n"
    "Sector (   12) ==>            100  Warps : 1    NavHaz :     0%    Anom : No\r\n";

// Each row gives the options, the recently visited sectors, the expected scores for 10, 11 and 12
// in scan order, and the sector chosen; -10000 marks an excluded sector.
TEST(AutoExplore, ScoresAndChoosesFromTheDensityScan) {
    const struct {
        const char* name;
        ExploreOptions options;
        std::vector<std::string> recent;
        std::vector<int> scores;
        int chosen;  // sector, 0 none
    } cases[] = {
        {"defaults", {}, {}, {1250, 1234, 1344}, 12},
        {"1 Port avoided", [] { ExploreOptions o; o.avoidPort = true; return o; }(), {}, {1250, -10000, -10000}, 10},
        {"recently there", {}, {"12", "12"}, {1250, 1234, 1344 - 128}, 10},
        {"only empty", [] { ExploreOptions o; o.onlyEmpty = true; return o; }(), {}, {1250, 1234, 1344}, 10},
        {"only ports, beacons or nothing: the last that qualifies",
         [] { ExploreOptions o; o.onlyPortsBeacons = true; o.avoidPort = true; return o; }(), {}, {1250, -10000, -10000}, 12},
    };
    // Each case parses afresh because ScoreEntries writes its scores into the entries.
    for (const auto& c : cases) {
        std::vector<ScanEntry> entries = ParseDensityScan(kScan);
        ASSERT_EQ(entries.size(), 3u) << c.name;
        ScoreEntries(entries, c.recent, c.options);
        std::vector<int> scores;
        for (const auto& e : entries) scores.push_back(e.score);
        EXPECT_EQ(scores, c.scores) << c.name;
        // ChooseEntry returns an index, or -1 when nothing qualifies, which the check maps to
        // sector 0. With the defaults, 12's 1344 beats 10's 1250. Two recent visits take 128 off
        // 12, leaving 1216, so 10 wins. With only empty ticked, 10 wins as the one sector of
        // density 0.
        const int i = ChooseEntry(entries, c.options);
        EXPECT_EQ(i < 0 ? 0 : std::stoi(entries[i].sector), c.chosen) << c.name;
    }
}

TEST(AutoExplore, ReadsHazardsAndCommasAndAvoidsEachDanger) {
    const std::string scan =
        "Relative Density Scan\r\n"
        "Sector  ( 2142) ==>          1,500  Warps : 6    NavHaz :     5%    Anom : No\r\n"
        "Sector     20  ==>              5  Warps : 2    NavHaz :     0%    Anom : Yes\r\n"
        "Sector     21  ==>              2  Warps : 2    NavHaz :     0%    Anom : No\r\n";
    // The parenthesised sector is read as unexplored, the density loses its comma and the NavHaz
    // percentage keeps only its digits.
    std::vector<ScanEntry> entries = ParseDensityScan(scan);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].sector, "2142");
    EXPECT_TRUE(entries[0].unexplored);
    EXPECT_EQ(entries[0].density, "1500");
    EXPECT_EQ(entries[0].warps, 6);
    EXPECT_EQ(entries[0].navHaz, "5");
    ScoreEntries(entries, {}, ExploreOptions{});  // NavHaz, 1 Fighter and 1 Limpit Mine avoided
    for (const auto& e : entries) EXPECT_EQ(e.score, -10000) << e.sector;
    // With every score at -10000 there is nothing to choose, so the index is -1.
    EXPECT_EQ(ChooseEntry(entries, ExploreOptions{}), -1);
}

TEST(AutoExplore, HagglesFourRoundsThenOffersNothingMore) {
    std::vector<long long> sale, purchase;
    // Five rounds are asked for, but only four give an offer, so the fifth ends the haggle.
    for (int round = 1; round <= 5; ++round) {
        if (auto o = ExploreOffer("1,000", round, true)) sale.push_back(*o);
        if (auto o = ExploreOffer("1,000", round, false)) purchase.push_back(*o);
    }
    EXPECT_EQ(sale, (std::vector<long long>{1060, 1055, 1020, 1000}));
    // Purchases start below the price, at 940, and climb to the price itself by round 4.
    EXPECT_EQ(purchase, (std::vector<long long>{940, 955, 980, 1000}));
    // Unlike SaleAnswer, an empty price gives no offer at all.
    EXPECT_FALSE(ExploreOffer("", 1, true));
}

// Fixture that runs the explorer on text cut into two chunks; each key is followed by a bar so
// separate sends can be told apart.
struct Run : ::testing::Test {
    Run() : x(state, box, [this](const std::string& k) { keys += k + "|"; }) {}
    void Feed(const std::string& text, std::size_t cut = std::string::npos) {
        // The cut is clamped because substr throws when its start is past the end; with the
        // default npos, the whole text is one chunk followed by an empty one.
        cut = std::min(cut, text.size());
        for (const std::string& piece : {text.substr(0, cut), text.substr(cut)}) {
            state.gameChunk = piece;
            x.Pass();
        }
    }
    ProgramState state;
    ShownBoxes box;
    std::string keys;
    // Declared last so that state, box and keys are already constructed when the explorer receives
    // them in the constructor's initialiser list.
    AutoExplorer x;
};

const std::string kPrompt = "Command [TL=00:00:00]:[5] (?=Help)? : ";

TEST_F(Run, OneSectorGivesTheSameKeysAtEveryCut) {
    // Scan, holo scan, no port, the move to 12 and its arrival among fighters that take a toll.
    const std::string text = kPrompt + "S\r\nLong Range Scan\r\nSelect (H)olo Scan or (D)ensity Scan or (Q)uit? [D] D\r\n" +
                             kScan + "\r\n" + kPrompt + "S\r\nSelect (H)olo Scan or (D)ensity Scan or (Q)uit? [D] H\r\n" +
                             "Sector  : 12 in uncharted space.\r\n\r\n" + kPrompt + "M\r\nWarp to which Sector? 12\r\n" +
                             "You have encountered 3 fighters!\r\nYour fighters: 2,500 vs. theirs: 3\r\n" +
                             "Option? (A,D,I,R,P,?):?P\r\n" + "Sector  : 12 in uncharted space.\r\n" + kPrompt;
    // Every cut, both ends included, must give the same keys; Go restarts the explorer each time,
    // and keys are cleared before it so its first key counts.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        keys.clear();
        x.Go();
        Feed(text, cut);
        // i from Go, s and d for the density scan, s and h for the holo scan, m and 12 for the
        // move, p and y for the toll, then s at the arrival prompt.
        ASSERT_EQ(keys, "i|s|d|s|h|m|12\r|p|y|s|") << "cut at " << cut;
        EXPECT_EQ(x.Moves(), 1);
    }
}

TEST_F(Run, AttackSendsTheSmallerOfOurFightersAndTheAllowedMaximum) {
    x.options.fighters = FighterHandling::AttackAll;
    x.Go();
    // Keys from Go are dropped, so only the answer to the attack shows.
    keys.clear();
    Feed("Your fighters: 250 vs. theirs: 400\r\nOption? (A,D,I,R,?):?A\r\n"
         "How many fighters do you wish to use (0 to 99) [0]? ");
    // Our 250 against the allowed maximum of 99 sends 99.
    EXPECT_EQ(keys, "a|99\r|");
}

TEST_F(Run, AnAttackWithNoFightersStopsInsteadOfAttackingForever) {
    // Attacking with none changes nothing and the game asks again.
    const struct {
        const char* name;
        std::string text;
        std::string keys;
        std::string shown;
    } cases[] = {
        {"all lost in the first attack",
         "Your fighters: 250 vs. theirs: 400\r\nOption? (A,D,I,R,?):?A\r\n"
         "How many fighters do you wish to use (0 to 250) [0]? 250\r\nYou lost the 250 you sent; 150 enemy fighters remain.\r\n"
         "Option? (A,D,I,R,?):?A\r\nHow many fighters do you wish to use (0 to 0) [0]? ",
         "a|250\r|a|0\r|", "No fighters left to attack with. Auto Explorer stopped."},
        {"our fighters not shown", "Option? (A,D,I,R,?):?A\r\nHow many fighters do you wish to use (0 to 250) [0]? ",
         "a|\r|", "The fighter counts could not be read. Auto Explorer stopped."},
    };
    x.options.fighters = FighterHandling::AttackAll;
    // Each case restarts the run and resets the keys, the shown boxes and cancelAll, which the
    // previous case left set.
    for (const auto& c : cases) {
        x.Go();
        keys.clear();
        box.shown.clear();
        state.cancelAll = false;
        Feed(c.text);
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_TRUE(state.cancelAll) << c.name;
        ASSERT_EQ(box.shown.size(), 1u) << c.name;
        EXPECT_EQ(box.shown[0], c.shown) << c.name;
    }
}

TEST_F(Run, AHugeEnemyCountIsNotReadAsAFewToPay) {
    x.options.fighters = FighterHandling::PayBelow100;
    x.Go();
    keys.clear();
    // 4,294,967,295 does not fit a 32-bit signed int; the count must not come out below 100, so
    // the key sent is a rather than a payment.
    Feed("Your fighters: 250 vs. theirs: 4,294,967,295\r\nOption? (A,D,I,R,P,?):?");
    EXPECT_EQ(keys, "a|");
}

TEST_F(Run, DefensiveFightersStopAPlayerWhoPaysTolls) {
    x.Go();
    // The option list offers no P, so a player set to pay tolls cannot answer, and the run stops
    // with a message.
    Feed("Your fighters: 250 vs. theirs: 40\r\nOption? (A,D,I,R,?):?");
    EXPECT_TRUE(state.cancelAll);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], "My Orders are to pay tolls. Help me with these defensive figs.");
}

TEST_F(Run, ATollAskedAgainAfterPayingStopsInsteadOfPayingForever) {
    // Too few credits: the game refuses the payment and asks again.
    const std::string ask = "Your fighters: 250 vs. theirs: 40\r\nThey want you to pay their toll to remain in this sector.\r\n"
                            "Option? (A,D,I,R,P,?):?";
    const std::string text = ask + "P\r\nThe toll is 80 credits. Pay it? (Y/N) You don't have enough credits!\r\n" + ask;
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        x.Go();
        keys.clear();
        box.shown.clear();
        state.cancelAll = false;
        Feed(text, cut);
        // p and y go out once; the toll question asked again after the refusal stops the run
        // instead of paying again, at every cut.
        ASSERT_EQ(keys, "p|y|") << "cut at " << cut;
        EXPECT_TRUE(state.cancelAll);
        EXPECT_FALSE(x.Running());
        ASSERT_EQ(box.shown.size(), 1u);
        EXPECT_EQ(box.shown[0], "The toll could not be paid (not enough credits?). Auto Explorer stopped.");
    }
}

TEST_F(Run, AMissingScanIsRetriedTwiceThenStops) {
    x.Go();
    keys.clear();
    // Four prompts, each met by a missing scanner, give only three s keys, the first try and two
    // retries, before the run stops.
    for (int i = 0; i < 4; ++i) Feed(kPrompt + "S\r\nNo scanner here.\r\n");
    EXPECT_EQ(keys, "s|s|s|");
    EXPECT_TRUE(state.cancelAll);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], "get a density scanner");
}

TEST_F(Run, NoValidSectorSendsEnterAndStops) {
    x.Go();
    keys.clear();
    // Sector 20, scored -10000 with the defaults as in the hazard test, is the only entry, so
    // Enter goes out and the run stops.
    Feed(kPrompt + "S\r\nRelative Density Scan\r\nSector     20  ==>              5  Warps : 2    NavHaz :     0%    Anom : No\r\n" +
         kPrompt);
    EXPECT_EQ(keys, "s|\r|");
    EXPECT_TRUE(state.cancelAll);
    ASSERT_EQ(box.shown.size(), 1u);
    EXPECT_EQ(box.shown[0], "Danger Abound: No valid sectors");
}

TEST_F(Run, OnlyAPortsLineMakesAPortNotABeaconThatNamesOne) {
    // With the holo scan off, the key after s is p at a port and m otherwise.
    x.options.holoScan = false;
    const struct {
        const char* name;
        std::string arrival;
        std::string keys;
    } cases[] = {
        {"a beacon's words", "Sector  : 5 in uncharted space.\r\nBeacon  : Ports   : Galnos, Class 3 (SBB)\r\n", "i|s|m|"},
        {"the port's line", "Sector  : 5 in uncharted space.\r\nPorts   : Galnos, Class 3 (SBB)\r\n", "i|s|p|"},
    };
    for (const auto& c : cases) {
        keys.clear();
        x.Go();
        Feed(c.arrival + kPrompt + "S\r\n" + kScan + kPrompt);
        EXPECT_EQ(keys, c.keys) << c.name;
    }
}

TEST_F(Run, APortIsTradedWithTheFixedHaggleThenATollFighterDroppedThenTheMove) {
    x.options.holoScan = false;
    // A personal toll fighter makes the run drop one fighter with f, 1 and t before it moves.
    x.options.tollFighter = TollFighter::Personal;
    const std::string arrival = "Sector  : 5 in uncharted space.\r\nPorts   : Galnos, Class 3 (SBB)\r\n";
    const std::string text =
        arrival + kPrompt + "S\r\n" + kScan + kPrompt + "P\r\nEnter your choice [T] ? T\r\n" +
        "How many holds of Fuel Ore do you want to sell [50]? \r\nWe'll buy them for 1,000 credits.\r\n" +
        "Your offer [1,000] ? 1060\r\nWe'll buy them for 1,000 credits.\r\nYour offer [1,000] ? 1055\r\n" +
        "We're not interested.\r\nHow many holds of Organics do you want to buy [20]? 0\r\n" + kPrompt +
        "F\r\nHow many fighters do you want defending this sector? [0] ? 1\r\n" +
        "Should they be (D)efensive, (O)ffensive or Charge a (T)oll? [O] T\r\n" + kPrompt +
        "M\r\nWarp to which Sector? ";
    for (std::size_t cut = 0; cut <= text.size(); cut += 7) {
        keys.clear();
        x.Go();
        Feed(text, cut);
        // The sale is haggled at 1060 then 1055, 0 declines the purchase, f, 1 and t drop the toll
        // fighter, and 12 is the move chosen from the scan.
        ASSERT_EQ(keys, "i|s|p|t|\r|1060\r|1055\r|0\r|f|1\r|t|m|12\r|") << "cut at " << cut;
    }
}

}  // namespace
}  // namespace morva::exploration
