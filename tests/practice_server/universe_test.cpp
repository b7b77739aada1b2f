// Rules every generated universe keeps, over a table of sizes and seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>

#include "chatter.h"
#include "game.h"
#include "session_driver.h"
#include "universe.h"

namespace practice {
namespace {

// One parameter row: the number of sectors to ask for and the seed.
struct Case {
    int sectors;
    std::uint64_t seed;
};

class UniverseRules : public ::testing::TestWithParam<Case> {};

// Builds adjacency lists indexed 1..Size from each sector's warps; slot 0 is unused. With reverse
// set, every warp s->w is stored as w->s, so the breadth-first search finds the sectors that can
// reach from, not the ones reachable from it.
std::vector<bool> Reachable(const Universe& world, int from, bool reverse) {
    std::vector<std::vector<int>> edges(world.Size() + 1);
    for (int s = 1; s <= world.Size(); ++s) {
        for (int w : world.At(s).warps) (reverse ? edges[w] : edges[s]).push_back(reverse ? s : w);
    }
    std::vector<bool> seen(world.Size() + 1, false);
    std::deque<int> queue{from};
    // from is marked before the loop so it is never queued a second time. Each sector enters the
    // queue at most once because it is marked when first pushed.
    seen[from] = true;
    while (!queue.empty()) {
        const int s = queue.front();
        queue.pop_front();
        for (int next : edges[s]) {
            if (!seen[next]) {
                seen[next] = true;
                queue.push_back(next);
            }
        }
    }
    return seen;
}

TEST_P(UniverseRules, EverySectorHasOneToSixValidWarps) {
    const Universe world(GetParam().sectors, GetParam().seed);
    ASSERT_EQ(world.Size(), GetParam().sectors);
    for (int s = 1; s <= world.Size(); ++s) {
        const auto& warps = world.At(s).warps;
        ASSERT_GE(warps.size(), 1u) << "sector " << s;
        ASSERT_LE(warps.size(), 6u) << "sector " << s;
        // A sorted list whose adjacent_find returns end holds no duplicate warps.
        EXPECT_TRUE(std::is_sorted(warps.begin(), warps.end())) << "sector " << s;
        EXPECT_EQ(std::adjacent_find(warps.begin(), warps.end()), warps.end()) << "sector " << s;
        for (int w : warps) {
            EXPECT_TRUE(world.Valid(w)) << s << " -> " << w;
            EXPECT_NE(w, s);
        }
    }
}

TEST_P(UniverseRules, EverySectorReachesSolAndBack) {
    const Universe world(GetParam().sectors, GetParam().seed);
    // Together, reaching every sector from sector 1 and back to it means any sector can reach any
    // other by way of Sol.
    const auto out = Reachable(world, 1, false), back = Reachable(world, 1, true);
    for (int s = 1; s <= world.Size(); ++s) {
        EXPECT_TRUE(out[s]) << "sector " << s << " unreachable from Sol";
        EXPECT_TRUE(back[s]) << "sector " << s << " cannot get back to Sol";
    }
}

TEST_P(UniverseRules, HasDeadEndsAndOneWayWarps) {
    const Universe world(GetParam().sectors, GetParam().seed);
    int deadEnds = 0, oneWay = 0;
    for (int s = 1; s <= world.Size(); ++s) {
        // A sector with exactly one warp counts as a dead end.
        if (world.At(s).warps.size() == 1) ++deadEnds;
        // A warp s->w is one-way when Adjacent(w, s) is false, and each such warp is counted once,
        // from its source sector.
        for (int w : world.At(s).warps) oneWay += world.Adjacent(w, s) ? 0 : 1;
    }
    EXPECT_GE(deadEnds, 2);
    EXPECT_GE(oneWay, 1);
}

TEST_P(UniverseRules, SolStarDockAndTheClassZeroPortsAreInPlace) {
    const Universe world(GetParam().sectors, GetParam().seed);
    const Sector& sol = world.At(1);
    EXPECT_EQ(sol.port.name, "Sol");
    EXPECT_EQ(sol.port.portClass, 0);
    ASSERT_FALSE(sol.planets.empty());
    EXPECT_EQ(sol.planets[0].name, "Terra");
    const int dock = world.StarDock();
    // The StarDock lies past kFedSpaceEnd yet is still flagged as fedSpace, with port class 9.
    EXPECT_GT(dock, Universe::kFedSpaceEnd);
    EXPECT_EQ(world.At(dock).port.portClass, 9);
    EXPECT_TRUE(world.At(dock).fedSpace);
    int alpha = 0, rylos = 0;
    for (int s = 1; s <= world.Size(); ++s) {
        const Port& port = world.At(s).port;
        // Adding the bool counts the matches, so the checks below require exactly one Alpha
        // Centauri and exactly one Rylos, both class 0.
        alpha += port.present && port.name == "Alpha Centauri" && port.portClass == 0;
        rylos += port.present && port.name == "Rylos" && port.portClass == 0;
        // Percent is checked only for the trading classes 1 to 8.
        if (port.present && port.portClass >= 1 && port.portClass <= 8) {
            for (int p = 0; p < 3; ++p) {
                EXPECT_GE(port.Percent(p), 0);
                EXPECT_LE(port.Percent(p), 100);
            }
        }
        // No hazards under Federation law.
        if (world.At(s).fedSpace) {
            EXPECT_EQ(world.At(s).fighters.count, 0) << s;
            EXPECT_EQ(world.At(s).armidMines, 0) << s;
        }
    }
    EXPECT_EQ(alpha, 1);
    EXPECT_EQ(rylos, 1);
}

INSTANTIATE_TEST_SUITE_P(SizesAndSeeds, UniverseRules,
                         ::testing::Values(Case{50, 1}, Case{300, 7}, Case{1000, 1}, Case{1000, 99}, Case{5000, 3}));

TEST(Universe, SameSeedGivesTheSameUniverse) {
    // a and b share seed 42 and must match in every sector. c uses seed 43 and must differ in at
    // least one sector's warps.
    const Universe a(1000, 42), b(1000, 42), c(1000, 43);
    bool differs = false;
    for (int s = 1; s <= a.Size(); ++s) {
        ASSERT_EQ(a.At(s).warps, b.At(s).warps) << s;
        ASSERT_EQ(a.At(s).port.portClass, b.At(s).port.portClass) << s;
        ASSERT_EQ(a.At(s).port.name, b.At(s).port.name) << s;
        ASSERT_EQ(a.At(s).port.amount, b.At(s).port.amount) << s;
        ASSERT_EQ(a.At(s).fighters.count, b.At(s).fighters.count) << s;
        ASSERT_EQ(a.At(s).navHaz, b.At(s).navHaz) << s;
        differs = differs || a.At(s).warps != c.At(s).warps;
    }
    EXPECT_EQ(a.StarDock(), b.StarDock());
    EXPECT_TRUE(differs) << "another seed should give another universe";
}

TEST(Universe, BigUniverseHasEveryTradingClassAndSomeHazards) {
    const Universe world(1000, 5);
    // Counts are indexed by portClass 0..9, so every class must stay within 0 to 9.
    std::vector<int> classes(10, 0);
    int fighters = 0, mines = 0, navHaz = 0, planets = 0;
    for (int s = 1; s <= world.Size(); ++s) {
        const Sector& sector = world.At(s);
        if (sector.port.present) ++classes[sector.port.portClass];
        fighters += sector.fighters.count > 0;
        mines += sector.armidMines > 0 || sector.limpetMines > 0;
        navHaz += sector.navHaz > 0;
        planets += static_cast<int>(sector.planets.size());
    }
    for (int c = 1; c <= 8; ++c) EXPECT_GT(classes[c], 0) << "class " << c;
    // Exactly one class-9 port, the one that the StarDock test places.
    EXPECT_EQ(classes[9], 1);
    EXPECT_GT(fighters, 0);
    EXPECT_GT(mines, 0);
    EXPECT_GT(navHaz, 0);
    EXPECT_GT(planets, 2);
}

TEST(Universe, ShortestPathFollowsWarps) {
    const Universe world(1000, 1);
    // Checks one path to Sol itself, one to sector 2, one to the StarDock and one to the last
    // sector.
    for (int target : {1, 2, world.StarDock(), world.Size()}) {
        const auto path = world.ShortestPath(1, target);
        ASSERT_FALSE(path.empty()) << target;
        EXPECT_EQ(path.front(), 1);
        EXPECT_EQ(path.back(), target);
        // Each step of the path must follow a warp from the previous sector to the next.
        for (std::size_t i = 1; i < path.size(); ++i) EXPECT_TRUE(world.Adjacent(path[i - 1], path[i]));
    }
    EXPECT_EQ(world.ShortestPath(1, 1), std::vector<int>{1});
    // A target one past Size is not a valid sector, so no path comes back.
    EXPECT_TRUE(world.ShortestPath(1, world.Size() + 1).empty());
}

TEST(Universe, SizeIsClampedToTheGamesLimits) {
    // A request for 3 sectors is raised to kMinSectors, and 40000 is lowered to kMaxSectors.
    EXPECT_EQ(Universe(3, 1).Size(), Universe::kMinSectors);
    EXPECT_EQ(Universe(40000, 1).Size(), Universe::kMaxSectors);
}

}  // namespace
}  // namespace practice

namespace practice {
namespace {

// Other players name themselves, their planets and their beacons after the game's prompts; the
// universe of the seed stays the same otherwise.
TEST(HostileNames, PlanetsBeaconsAndSendersReadLikePrompts) {
    GameOptions plain;
    plain.sectors = 1000;
    plain.seed = 5;
    // hostile starts as a copy of plain, so only hostileNames differs. With the same seed, warps,
    // port classes and planet counts must stay equal.
    GameOptions hostile = plain;
    hostile.hostileNames = true;
    Game a(plain), b(hostile);
    int renamed = 0, beacons = 0, prompts = 0;
    for (int s = 1; s <= a.World().Size(); ++s) {
        const Sector &x = a.World().At(s), &y = b.World().At(s);
        ASSERT_EQ(x.warps, y.warps);
        ASSERT_EQ(x.port.portClass, y.port.portClass);
        ASSERT_EQ(x.planets.size(), y.planets.size());
        for (std::size_t i = 0; i < x.planets.size(); ++i) renamed += x.planets[i].name != y.planets[i].name;
        beacons += x.beacon != y.beacon;
        // A beacon counts as prompt-like when it contains "? ".
        prompts += y.beacon.find("? ") != std::string::npos;
    }
    EXPECT_GT(renamed, 3);
    EXPECT_GT(beacons, 10);
    EXPECT_GT(prompts, 3) << "beacons that end like a prompt";
    EXPECT_EQ(a.World().At(1).planets.front().name, "Terra");

    Rng rng(9);
    std::string lines;
    for (int i = 0; i < 2000; ++i) lines += "line\r\n";
    // The interjected chatter runs over 2000 plain lines, drawn from an Rng seeded with 9, so the
    // count is the same on every run.
    const std::string chatter = testing::Plain(Interject(lines, rng, true));
    int hostileSenders = 0;
    const std::string from = "Incoming transmission from ";
    for (std::size_t p = chatter.find(from); p != std::string::npos; p = chatter.find(from, p + 1)) {
        // The sender is the text between "Incoming transmission from " and the next " on ". It
        // counts as hostile when it holds '[', '?' or '!'.
        const std::string sender = chatter.substr(p + from.size(), chatter.find(" on ", p) - p - from.size());
        hostileSenders += sender.find_first_of("[?!") != std::string::npos;
    }
    EXPECT_GT(hostileSenders, 2);
}

}  // namespace
}  // namespace practice
