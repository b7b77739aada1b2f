// End to end: morva-cli session --run ztm on the practice server, replies cut at random with other
// players' traffic between the lines. What counts is the server's record and its universe.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "background_server.h"
#include "cli.h"
#include "practice_run.h"
#include "json.h"
#include "scenario.h"
#include "sqlite_db.h"

namespace morva::test {
namespace {

namespace fs = std::filesystem;
using practice::json::Value;

// Shared by every test; FarQuietSector and the expected counts depend on this universe.
constexpr int kSectors = 1000;
constexpr std::uint64_t kSeed = 33;

class ExploreRun : public e2e::PracticeRun {
protected:
    ExploreRun() : PracticeRun("explore") {}
    // Runs before each test, so each starts with ann at sector 1 holding one photon.
    void SetUp() override {
        PracticeRun::SetUp();
        practice::GameOptions options;
        options.sectors = kSectors;
        options.seed = kSeed;
        options.split = true;
        options.splitSeed = 6;
        options.chatter = true;
        options.chatterSeed = 12;
        Serve(options, R"({"traders": {"ann": {"sector": 1, "photons": 1}}})");
    }
    std::string Db() const { return (folder / "Practice" / "MORVADataBase.mdb").string(); }
};

TEST_F(ExploreRun, ZtmModeOneMapsTheUniverseFromSectorOneWithRealWarpsOnly) {
    const auto started = std::chrono::steady_clock::now();
    const int status = Session("ztm", {"mode=1", "sector=1"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(status, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("Running ZTM  ...."), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("This ZTM option has completed. Please select another ZTM option"), std::string::npos);

    // Every destination from 2 to the last sector asked once, in order, always from sector 1.
    const auto plots = Events("plot");
    // 999 plots, asking for sectors 2 to 1000 in order, each from sector 1.
    ASSERT_EQ(plots.size(), static_cast<std::size_t>(kSectors - 1)) << out.str();
    for (int i = 0; i < kSectors - 1; ++i) {
        EXPECT_EQ(plots[i].Find("from")->number, 1);
        EXPECT_EQ(plots[i].Find("to")->number, i + 2);
    }
    // Mapping works from plots alone; no turn is spent on moves.
    EXPECT_TRUE(Events("move").empty()) << "no turn spent";

    const practice::Universe world(kSectors, kSeed);
    auto db = sql::Database::Open(Db());
    auto st = db.Prepare("SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM ZTM");
    int rows = 0, warps = 0;
    while (st.Step()) {
        ++rows;
        const int sector = st.ColumnInt(0);
        for (int c = 1; c <= 6; ++c) {
            // Only non-null slots count as learned warps, and each must be real.
            if (st.IsNull(c)) continue;
            ++warps;
            const auto& real = world.At(sector).warps;
            EXPECT_TRUE(std::find(real.begin(), real.end(), st.ColumnInt(c)) != real.end())
                << sector << " -> " << st.ColumnInt(c) << " is no warp of the universe";
        }
    }
    int universeWarps = 0;
    for (int s = 1; s <= kSectors; ++s) universeWarps += static_cast<int>(world.At(s).warps.size());
    EXPECT_EQ(rows, kSectors) << "every sector reached";
    // A tree of shortest paths over 1000 sectors has 999 edges, so exactly 999 warps are stored.
    EXPECT_EQ(warps, kSectors - 1) << "the tree of shortest paths from sector 1";
    std::cout << "[ ZTM mode 1 ] " << rows << " sectors and " << warps << " of " << universeWarps
              << " warps learned in " << seconds << " s: " << rows / seconds << " sectors a second\n";
}

TEST_F(ExploreRun, CtrlCStopsRandomMappingAtOnceAndEveryWarpIsReal) {
    // done lets the watcher stop waiting if the session ends before 40 plots.
    std::atomic<bool> done{false};
    std::size_t plotsAtStop = 0;
    std::thread interrupt([&] {
        while (!done && Events("plot").size() < 40) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        plotsAtStop = Events("plot").size();
        ::kill(::getpid(), SIGINT);
    });
    const int status = Session("ztm", {"mode=3"});
    done = true;
    interrupt.join();
    EXPECT_EQ(status, 1) << out.str() << err.str();
    const std::size_t atExit = Events("plot").size();
    // Waits 300 ms and counts again; any plot after exit fails the test.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Events("plot").size(), atExit) << "nothing more is asked";
    // At most one plot may land between the signal and the stop.
    EXPECT_LE(atExit, plotsAtStop + 1) << "at most the plot under way";

    const practice::Universe world(kSectors, kSeed);
    auto db = sql::Database::Open(Db());
    auto st = db.Prepare("SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM ZTM");
    int warps = 0;
    while (st.Step()) {
        for (int c = 1; c <= 6; ++c) {
            if (st.IsNull(c)) continue;
            ++warps;
            const auto& real = world.At(st.ColumnInt(0)).warps;
            EXPECT_TRUE(std::find(real.begin(), real.end(), st.ColumnInt(c)) != real.end());
        }
    }
    // Random pairs should teach more than one warp per plot, so more than 40 warps.
    EXPECT_GT(warps, 40) << "random pairs teach more than one warp a plot";
}

// A sector three or more hops from sector 1 whose way there meets no fighters.
int FarQuietSector(const practice::Universe& world, int from) {
    // Scans down from the last sector. A path of 4 entries, both ends included, is three hops, so
    // shorter paths are skipped. Every sector on the path, the start included, must be free of
    // fighters. Returns 0 when none is found.
    for (int s = world.Size(); s > 1; --s) {
        const auto path = world.ShortestPath(from, s);
        if (path.size() < 4) continue;
        bool quiet = true;
        for (int p : path) quiet = quiet && world.At(p).fighters.count == 0;
        if (quiet) return s;
    }
    return 0;
}

TEST_F(ExploreRun, EscapeAndMoveReachTheirSectors) {
    const practice::Universe world(kSectors, kSeed);
    const int target = FarQuietSector(world, 1);
    ASSERT_NE(target, 0);
    EXPECT_EQ(Session("escape", {"sector=" + std::to_string(target)}), 0) << out.str() << err.str();
    auto moves = Events("move");
    // At least three moves, one per hop of the chosen path.
    ASSERT_GE(moves.size(), 3u) << out.str();
    EXPECT_EQ(moves.back().Find("to")->number, target) << "the escape reached its sector";
    const int next = FarQuietSector(world, target);
    ASSERT_NE(next, 0);
    EXPECT_EQ(Session("move", {"sector=" + std::to_string(next), "answer=express"}), 0) << out.str() << err.str();
    moves = Events("move");
    EXPECT_EQ(moves.back().Find("to")->number, next) << "the move reached its sector";
    // A move without its sector is refused with status 2.
    EXPECT_EQ(Session("move", {"answer=express"}), 2) << "a move needs its sector";
    EXPECT_NE(err.str().find("move needs sector=SECTOR"), std::string::npos) << err.str();
}

TEST_F(ExploreRun, APhotonThenTheMoveIntoItsSectorThenNoMissileLeft) {
    const practice::Universe world(kSectors, kSeed);
    // The photon goes into the first warp out of sector 1.
    const int target = world.At(1).warps.front();
    EXPECT_EQ(Session("photon", {"sector=" + std::to_string(target)}), 0) << out.str() << err.str();
    const auto photons = Events("photon");
    ASSERT_EQ(photons.size(), 1u) << out.str();
    EXPECT_EQ(photons[0].Find("from")->number, 1);
    EXPECT_EQ(photons[0].Find("to")->number, target);
    const auto moves = Events("move");
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].Find("to")->number, target) << "the ship follows its missile";
    // The move must not be recorded before the photon; 1e-9 allows for equal timestamps.
    EXPECT_GT(moves[0].Find("t")->number, photons[0].Find("t")->number - 1e-9);
    const int back = world.At(target).warps.front();
    // The only photon is spent, so a second one fails with status 1 and adds neither a photon nor
    // a move.
    EXPECT_EQ(Session("photon", {"sector=" + std::to_string(back)}), 1) << "the only missile is spent";
    EXPECT_EQ(Events("photon").size(), 1u);
    EXPECT_EQ(Events("move").size(), 1u) << "no move without a missile";
    // A sector that is not a number is refused with status 2.
    EXPECT_EQ(Session("photon", {"sector=x1"}), 2);
    EXPECT_NE(err.str().find("Please enter in a valid sector"), std::string::npos) << err.str();
}

}  // namespace
}  // namespace morva::test
