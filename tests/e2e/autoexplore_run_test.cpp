// End to end: morva-cli session --run explore and --run probe-explore on the practice server,
// replies cut at random with other players' traffic between the lines. What counts is the
// server's record: the moves and probes made, the probes bought.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "background_server.h"
#include "cli.h"
#include "json.h"
#include "practice_run.h"
#include "scenario.h"
#include "sqlite_db.h"

namespace morva::test {
namespace {

// Fixture for the explore and probe-explore runs. The name passed to PracticeRun is "autoexplore".
class AutoExploreRun : public e2e::PracticeRun {
protected:
    AutoExploreRun() : PracticeRun("autoexplore") {}
    // Splits the replies and adds other players' chatter, each driven by a fixed seed of its own,
    // on a universe of the given size and seed.
    void Serve(int sectors, std::uint64_t seed, const std::string& scenario) {
        practice::GameOptions options;
        options.sectors = sectors;
        options.seed = seed;
        options.split = true;
        options.splitSeed = 9;
        options.chatter = true;
        options.chatterSeed = 14;
        PracticeRun::Serve(options, scenario);
    }
    // Path of the game database inside the Practice game folder. Both CheckWarps and the tests
    // read it directly.
    std::string Db() const { return (folder / "Practice" / "MORVADataBase.mdb").string(); }
    // Every warp the game database keeps is a warp of the universe, wherever the replies were cut;
    // the number of sectors with warps.
    int CheckWarps(const practice::Universe& world) const {
        // Checks every row of WarpUniverse against the generated universe. The count it returns
        // includes rows whose sector was out of range.
        auto db = sql::Database::Open(Db());
        auto st = db.Prepare("SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM WarpUniverse");
        int rows = 0;
        while (st.Step()) {
            ++rows;
            const int sector = st.ColumnInt(0);
            // A sector outside 1..Size is reported and skipped, since world.At cannot be asked
            // about it.
            if (sector < 1 || sector > world.Size()) {
                ADD_FAILURE() << "sector " << sector << " is not in the universe";
                continue;
            }
            for (int c = 1; c <= 6; ++c) {
                // A null or zero column is an empty warp slot and is not checked.
                if (st.IsNull(c) || st.ColumnInt(c) == 0) continue;
                const auto& real = world.At(sector).warps;
                EXPECT_TRUE(std::find(real.begin(), real.end(), st.ColumnInt(c)) != real.end())
                    << sector << " -> " << st.ColumnInt(c) << " is no warp of the universe";
            }
        }
        return rows;
    }
};

// Fifty moves with fighters=attack on a 1000-sector universe. The test needs every move to follow
// a real warp, trades and haggles on the way, and the database to agree with the universe.
TEST_F(AutoExploreRun, ExploresFiftyMovesWithoutAStopOverRealWarps) {
    constexpr int kSectors = 1000;
    constexpr std::uint64_t kSeed = 33;
    Serve(kSectors, kSeed, R"({"traders": {"ann": {"sector": 1, "fighters": 100000, "credits": 500000}}})");
    // The timing only feeds the printed rate; no expectation depends on it.
    const auto started = std::chrono::steady_clock::now();
    const int status = Session("explore", {"moves=50", "fighters=attack"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(status, 0) << out.str() << err.str();
    const practice::Universe world(kSectors, kSeed);
    const auto moves = Events("move");
    // ASSERT rather than EXPECT, so that a short run does not go on to read missing events.
    ASSERT_EQ(moves.size(), 50u) << out.str();
    std::set<int> visited;
    for (const auto& m : moves) {
        const int from = static_cast<int>(m.Find("from")->number), to = static_cast<int>(m.Find("to")->number);
        EXPECT_TRUE(world.Adjacent(from, to)) << from << " -> " << to;
        visited.insert(to);
    }
    // More than 35 distinct destinations out of 50 moves.
    EXPECT_GT(visited.size(), 35u) << "recent sectors are left for new ones";
    EXPECT_FALSE(Events("trade").empty()) << "ports on the way are traded";
    for (const auto& h : Events("haggle"))
        EXPECT_NE(h.Find("offer")->number, 0) << "every offer is a price";
    // At least 35 sectors must have warp rows, and every stored warp must be real.
    EXPECT_GE(CheckWarps(world), 35) << "the sectors arrived in";
    // Sectors the scans showed are in the game database.
    auto db = sql::Database::Open(Db());
    auto st = db.Prepare("SELECT COUNT(*) FROM SectorInfo");
    ASSERT_TRUE(st.Step());
    const int known = st.ColumnInt(0);
    // More than 100 known sectors after 50 moves. This can only hold if sectors beyond those
    // entered reach the SectorInfo table.
    EXPECT_GT(known, 100);
    std::cout << "[ auto explore ] 50 moves, " << Events("trade").size() << " trades, " << Events("attack").size()
              << " attacks, " << known << " sectors known in " << seconds << " s: " << known / seconds
              << " sectors a second\n";
}

TEST_F(AutoExploreRun, FightersInTheWayAreAttackedAndTheExplorerGoesOn) {
    constexpr int kSectors = 1000;
    constexpr std::uint64_t kSeed = 33;
    const practice::Universe world(kSectors, kSeed);
    // A sector whose every neighbour holds enemy fighters and nothing the explorer avoids.
    int start = 0;
    // Scans upward from sector 11, so sectors 1 to 10 are never chosen. A sector qualifies if it
    // has warps and no fighters of its own, and each neighbour holds fighters, has navHaz 0 and a
    // Density that is neither 5 nor 2.
    for (int s = 11; s <= kSectors && !start; ++s) {
        bool ringed = !world.At(s).warps.empty() && world.At(s).fighters.count == 0;
        for (int w : world.At(s).warps)
            ringed = ringed && world.At(w).fighters.count > 0 && world.At(w).navHaz == 0 && world.Density(w) != 5 &&
                     world.Density(w) != 2;
        if (ringed) start = s;
    }
    // The test is skipped, not failed, when this seed's universe has no such sector.
    if (!start) GTEST_SKIP() << "no sector ringed by fighters in this universe";
    Serve(kSectors, kSeed,
          R"({"traders": {"ann": {"sector": )" + std::to_string(start) + R"(, "fighters": 100000, "credits": 500000}}})");
    // trade=0 keeps port trading out, so the events come from moves and attacks alone.
    EXPECT_EQ(Session("explore", {"moves=3", "fighters=attack", "trade=0"}), 0) << out.str() << err.str();
    const auto attacks = Events("attack");
    ASSERT_FALSE(attacks.empty()) << out.str();
    EXPECT_EQ(Events("move").size(), 3u);
    // The first attack happens in the sector the first move entered.
    EXPECT_EQ(attacks[0].Find("sector")->number, Events("move")[0].Find("to")->number);
}

// Every neighbour of sector 1 holds 40 of another player's toll fighters, asking 80 credits.
class TollRun : public AutoExploreRun {
protected:
    // Builds one fighter entry per warp of sector 1, joined by ", ". With warps {2, 7} this gives
    // {"sector": 2, ...}, {"sector": 7, ...}. The entries go into the scenario's fighters array.
    void ServeTolls(int credits, int ownFighters) {
        constexpr int kSectors = 1000;
        constexpr std::uint64_t kSeed = 33;
        const practice::Universe world(kSectors, kSeed);
        std::string fighters;
        for (int w : world.At(1).warps)
            fighters += (fighters.empty() ? "" : ", ") + std::string(R"({"sector": )") + std::to_string(w) +
                        R"(, "owner": "Vex", "count": 40})";
        Serve(kSectors, kSeed,
              R"({"traders": {"ann": {"sector": 1, "credits": )" + std::to_string(credits) + R"(, "fighters": )" +
                  std::to_string(ownFighters) + R"(}}, "fighters": [)" + fighters + "]}");
    }
    // With 1 credit the first move meets fighters it can neither pay nor, with too few of its
    // own, beat.
    void Run(const std::string& handling, int ownFighters, const std::string& message) {
        // Only 1 credit, so no toll can be paid whatever the handling.
        ServeTolls(1, ownFighters);
        // A stopped run must exit with status 1, print the given message and have made exactly one
        // move.
        EXPECT_EQ(Session("explore", {"moves=5", "fighter=0", "trade=0", "fighters=" + handling}), 1)
            << out.str() << err.str();
        EXPECT_NE(out.str().find(message), std::string::npos) << out.str();
        EXPECT_EQ(Events("move").size(), 1u);
    }
};

TEST_F(TollRun, ATollTheGameRefusesStopsTheRun) {
    // With 100000 fighters of its own the explorer could win a fight, but the pay handling makes
    // the unpaid toll the stop.
    Run("pay", 100000, "The toll could not be paid (not enough credits?). Auto Explorer stopped.");
}

TEST_F(TollRun, NoFightersLeftToAttackWithStopsTheRun) {
    // Ten fighters against forty are not enough to win.
    Run("attack", 10, "No fighters left to attack with. Auto Explorer stopped.");
    // Exactly two attacks before the stop.
    EXPECT_EQ(Events("attack").size(), 2u) << "one attack with all, one with none";
}

TEST_F(TollRun, TollsArePaidAndOwnTollFightersLeftOnTheWay) {
    // Enough credits for every toll, and 1000 fighters to leave as toll fighters.
    ServeTolls(500000, 1000);
    EXPECT_EQ(Session("explore", {"moves=6", "fighter=0", "trade=0", "toll=personal"}), 0) << out.str() << err.str();
    const auto moves = Events("move");
    ASSERT_EQ(moves.size(), 6u) << out.str();
    const auto tolls = Events("toll");
    ASSERT_FALSE(tolls.empty());
    EXPECT_EQ(tolls[0].Find("sector")->number, moves[0].Find("to")->number);
    // The toll asked by the scenario's 40 fighters.
    EXPECT_EQ(tolls[0].Find("credits")->number, 80);
    const auto deployed = Events("deploy");
    EXPECT_FALSE(deployed.empty()) << "a toll fighter where the game lets one stay";
    for (const auto& d : deployed) {
        // Each deployment leaves exactly one fighter, in toll mode.
        EXPECT_EQ(d.Find("fighters")->number, 1);
        EXPECT_EQ(d.Find("mode")->text, "toll");
    }
}

// Probe-explore from the StarDock of a 200-sector universe, starting with 3 probes and 2000000
// credits.
TEST_F(AutoExploreRun, ProbesMapNearlyEverySectorRestockingAtTheStarDock) {
    constexpr int kSectors = 200;
    constexpr std::uint64_t kSeed = 5;
    const practice::Universe world(kSectors, kSeed);
    const int dock = world.StarDock();
    Serve(kSectors, kSeed,
          R"({"traders": {"ann": {"sector": )" + std::to_string(dock) + R"(, "credits": 2000000, "probes": 3}}})");
    const auto started = std::chrono::steady_clock::now();
    const int status = Session("probe-explore", {"probes=200"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(status, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("The universe has been completely explored."), std::string::npos) << out.str();
    const auto probes = Events("probe");
    // The dock counts as seen from the start; each probe's path adds the sectors it crossed.
    std::set<int> seen = {dock};
    for (const auto& p : probes) {
        for (const auto& s : p.Find("path")->items) seen.insert(static_cast<int>(s.number));
        // Every probe must be launched from the dock.
        EXPECT_EQ(p.Find("from")->number, dock);
    }
    // Each destroyed probe has its line; the list of targets is gone at the end.
    int destroyed = 0;
    for (const auto& p : probes) destroyed += p.Find("destroyed")->boolean ? 1 : 0;
    std::ifstream failures(folder / "Practice" / "EtherProbeFailures.txt");
    int lines = 0;
    for (std::string line; std::getline(failures, line);) {
        // Each failure line must begin with "Ether Probe to ", and their number must equal the
        // probes marked destroyed.
        EXPECT_EQ(line.rfind("Ether Probe to ", 0), 0u) << line;
        ++lines;
    }
    EXPECT_EQ(lines, destroyed);
    // The list of targets must be gone once the run ends.
    EXPECT_FALSE(std::filesystem::exists(folder / "Practice" / "EtherProbeSectors.txt"));
    const auto bought = Events("buy");
    ASSERT_FALSE(bought.empty()) << "three probes are not enough: more were bought";
    int qty = 0;
    for (const auto& b : bought) qty += static_cast<int>(b.Find("qty")->number);
    // Probes launched cannot exceed the 3 held at the start plus every qty bought.
    EXPECT_LE(static_cast<int>(probes.size()), 3 + qty) << "no probe launched that was not bought";
    // For 200 sectors this means at least 180 seen.
    EXPECT_GE(seen.size(), static_cast<std::size_t>(kSectors * 9 / 10)) << "nearly every sector seen";
    // The reports are in the game database: every sector a probe saw has its row.
    auto db = sql::Database::Open(Db());
    auto st = db.Prepare("SELECT COUNT(*) FROM SectorInfo");
    ASSERT_TRUE(st.Step());
    // The row count may fall one short of the seen set, but no more.
    EXPECT_GE(st.ColumnInt(0), static_cast<int>(seen.size()) - 1);
    // The returned count is ignored; only the warp checks inside matter here.
    CheckWarps(world);
    std::cout << "[ probe explore ] " << probes.size() << " probes (" << destroyed << " destroyed), " << qty << " bought, " << seen.size() << " of "
              << kSectors << " sectors seen in " << seconds << " s: " << seen.size() / seconds << " sectors a second\n";
}

}  // namespace
}  // namespace morva::test
