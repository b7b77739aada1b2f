// End to end: the planet automations through morva-cli session --run on the practice server,
// replies cut at random with other players' traffic between the lines. What counts is the
// server's record of the planets' contents.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>
#include <string>

#include <gtest/gtest.h>

#include "practice_run.h"

namespace morva::test {
namespace {

using practice::json::Value;

// The tests rebuild a practice::Universe from this same size and seed and pick their sectors from
// it, so these values must match what Options() hands the server for the chosen sectors to mean
// the same places there.
constexpr int kSectors = 120;
constexpr std::uint64_t kSeed = 21;
// Must agree with the literal "planet=101" session arguments and the hand-written "id": 101 planet
// objects below; changing one alone breaks the event lookups.
constexpr int kPlanet = 101;

practice::GameOptions Options() { return e2e::SplitChatter(kSectors, kSeed, 7, 3); }

// A path counts as quiet only if it is non-empty and no sector on it, the start and end included,
// has fighters; an empty path from ShortestPath is refused, so an unreachable sector is never
// picked.
bool Quiet(const practice::Universe& world, const std::vector<int>& path) {
    for (int s : path)
        if (world.At(s).fighters.count != 0) return false;
    return !path.empty();
}

// A home sector a few hops from Terra, both ways on quiet sectors.
int FindHome(const practice::Universe& world) {
    // Sector 1 is Terra and is skipped. The first match wins, so the home sector is fixed for the
    // seed.
    for (int s = 2; s <= world.Size(); ++s) {
        // Path sizes count both ends, so 3 to 5 sectors means 2 to 4 hops; for example, out =
        // {home, x, 1} is size 3, two hops.
        const auto out = world.ShortestPath(s, 1), back = world.ShortestPath(1, s);
        // Home must also hold no planets in the generated world, so the scenario's planets are the
        // only ones there.
        if (out.size() >= 3 && out.size() <= 5 && back.size() >= 3 && back.size() <= 5 && Quiet(world, out) &&
            Quiet(world, back) && world.At(s).planets.empty())
            return s;
    }
    // ADD_FAILURE rather than ASSERT lets the helper return a value; the test then goes on with
    // sector 0 and fails on its own checks.
    ADD_FAILURE() << "no home sector in this universe";
    return 0;
}

// Reads contents_after.colonists.<group> of one planet event; each key is assumed present on the
// event.
long long Colonists(const Value& planetEvent, const char* group) {
    return planetEvent.Find("contents_after")->Find("colonists")->Find(group)->number;
}

class PlanetRun : public e2e::PracticeRun {
protected:
    PlanetRun() : PracticeRun("planet") {}

    // ann at home with empty holds, the planets there; fighters lock TransWarp jumps to Terra and home.
    static std::string Scenario(int home, int holds, const std::string& planets) {
        std::ostringstream s;
        // Builds the scenario JSON by hand. The credits literal "200000" and the text "fighters":
        // [ are matched byte for byte by tests that patch this string with replace(), so both must
        // keep their exact form.
        s << R"({"traders": {"ann": {"sector": )" << home << R"(, "credits": 200000, "holds": )" << holds
          << R"(, "cargo": {"fuel": 0}}}, "planets": [)" << planets << R"(], "fighters": [{"sector": 1, "owner": "ann"},
             {"sector": )" << home << R"(, "owner": "ann"}]})";
        return s.str();
    }
    // Only fuel, organics and equipment can be set here; tests needing room, a citadel or starting
    // colonists write the planet object inline instead.
    static std::string Planet(int id, int sector, int fuel, int organics = 0, int equipment = 0) {
        std::ostringstream s;
        s << R"({"id": )" << id << R"(, "sector": )" << sector << R"(, "owner": "ann", "fuel": )" << fuel
          << R"(, "organics": )" << organics << R"(, "equipment": )" << equipment << "}";
        return s.str();
    }
    // Keeps the server's "planet" events for one planet id, action and product in record order, so
    // back() is the latest state. Planet 1 is used for what Terra gives.
    std::vector<Value> PlanetEvents(int planet, const std::string& action, const std::string& product) const {
        std::vector<Value> found;
        for (const Value& e : Events("planet"))
            if (e.Find("planet")->number == planet && e.Find("action")->text == action && e.Find("product")->text == product)
                found.push_back(e);
        return found;
    }
};

TEST_F(PlanetRun, ColonisesThreeLoadsByWarping) {
    const practice::Universe world(kSectors, kSeed);
    const int home = FindHome(world);
    Serve(Options(), Scenario(home, 50, Planet(kPlanet, home, 500)));
    // With warp both ways no fuel is taken, so all 50 holds carry colonists on each of the three
    // trips.
    const int status = Session("colonize", {"planet=101", "times=3", "product=organics", "go=warp", "back=warp"});
    EXPECT_EQ(status, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("[MORVA INFO] Colonization Message: Done Colonizing"), std::string::npos) << out.str();
    const auto left = PlanetEvents(kPlanet, "leave", "colonists");
    ASSERT_EQ(left.size(), 3u) << out.str();
    for (const Value& e : left) {
        EXPECT_EQ(e.Find("qty")->number, 50);
        EXPECT_EQ(e.Find("group")->text, "organics");
    }
    // Three loads of 50 in the organics group: 3 × 50 = 150.
    EXPECT_EQ(Colonists(left.back(), "organics"), 150);
    EXPECT_EQ(Colonists(left.back(), "fuel") + Colonists(left.back(), "equipment"), 0);
    EXPECT_EQ(PlanetEvents(1, "take", "colonists").size(), 3u) << "three loads from Terra";
    EXPECT_TRUE(PlanetEvents(kPlanet, "take", "fuel").empty()) << "no jump, no fuel";
}

TEST_F(PlanetRun, ColonisesThreeLoadsByTransWarpTakingTheFuelThePlotsShow) {
    const practice::Universe world(kSectors, kSeed);
    const int home = FindHome(world);
    // Hops are path size minus one, because the path lists the start sector too.
    const int hopsOut = static_cast<int>(world.ShortestPath(home, 1).size()) - 1;
    const int hopsBack = static_cast<int>(world.ShortestPath(1, home).size()) - 1;
    // Three fuel a hop, out and back, for each trip. For example, 2 hops out and 3 back take 3 ×
    // (2 + 3) = 15 fuel per trip.
    const int fuel = 3 * (hopsOut + hopsBack);
    // What the return jump needs stays in the holds on the way to Terra: 50 holds for colonists.
    Serve(Options(), Scenario(home, 50 + 3 * hopsBack, Planet(kPlanet, home, 1000)));
    const int status = Session("colonize", {"planet=101", "times=3", "product=equipment"});
    EXPECT_EQ(status, 0) << out.str() << err.str();
    const auto fuelTaken = PlanetEvents(kPlanet, "take", "fuel");
    ASSERT_EQ(fuelTaken.size(), 3u) << out.str();
    for (const Value& e : fuelTaken) EXPECT_EQ(e.Find("qty")->number, fuel) << "three holds a hop, out and back";
    const auto left = PlanetEvents(kPlanet, "leave", "colonists");
    ASSERT_EQ(left.size(), 3u) << out.str();
    EXPECT_EQ(Colonists(left.back(), "equipment"), 150);
    // Three trips' fuel leaves the planet; with 15 a trip that is 1000 − 45 = 955.
    EXPECT_EQ(left.back().Find("contents_after")->Find("fuel")->number, 1000 - 3 * fuel);
    int jumps = 0;
    // Counts every move that lands on Terra or home; three trips of one jump each way give 6.
    for (const Value& m : Events("move")) jumps += m.Find("to")->number == 1 || m.Find("to")->number == home;
    EXPECT_EQ(jumps, 6) << "one jump each way";
}

TEST_F(PlanetRun, ColonisingStopsWhenTheGroupIsFull) {
    const practice::Universe world(kSectors, kSeed);
    const int home = FindHome(world);
    // With room set to 60, the test expects the first 50 colonists to go down and the next load to
    // be refused, so Session returns 1 after a single leave event.
    Serve(Options(), Scenario(home, 50, R"({"id": 101, "sector": )" + std::to_string(home) +
                                            R"(, "owner": "ann", "room": 60})"));
    const int status = Session("colonize", {"planet=101", "times=3", "product=fuel", "go=warp", "back=warp"});
    EXPECT_EQ(status, 1) << out.str() << err.str();
    EXPECT_NE(out.str().find("Colonization Error: Shutting Down. You cannot place your cargo there"), std::string::npos)
        << out.str();
    const auto left = PlanetEvents(kPlanet, "leave", "colonists");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(Colonists(left.back(), "fuel"), 50) << "the second load stays aboard";
}

TEST_F(PlanetRun, SameSectorResourceMoverKeepsThePlanetsSum) {
    const practice::Universe world(kSectors, kSeed);
    const int home = FindHome(world);
    // Planet 101 starts with 400 organics and planet 102 with 10; the sum to keep is 410.
    Serve(Options(), Scenario(home, 50, Planet(kPlanet, home, 0, 400) + ", " + Planet(102, home, 0, 10)));
    const int status = Session("move-resources", {"from=101", "to=102", "product=organics", "times=3"});
    EXPECT_EQ(status, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("Same Sector Resource Mover is done"), std::string::npos) << out.str();
    const auto taken = PlanetEvents(kPlanet, "take", "organics");
    const auto left = PlanetEvents(102, "leave", "organics");
    ASSERT_EQ(taken.size(), 3u) << out.str();
    ASSERT_EQ(left.size(), 3u);
    // Each take from 101 is paired, in order, with the matching leave on 102, so no load changes
    // size on the way.
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(left[i].Find("qty")->number, taken[i].Find("qty")->number);
    const long long a = taken.back().Find("contents_after")->Find("organics")->number;
    const long long b = left.back().Find("contents_after")->Find("organics")->number;
    // Three loads of 50 leave 400 − 150 = 250 on planet 101.
    EXPECT_EQ(a, 250);
    EXPECT_EQ(a + b, 410) << "nothing lost, nothing doubled";
}

TEST_F(PlanetRun, ColonisesByThePlanetsTransPortPayingWithThePlanetsFuel) {
    const practice::Universe world(kSectors, kSeed);
    const int home = FindHome(world);
    const int hopsOut = static_cast<int>(world.ShortestPath(home, 1).size()) - 1;
    Serve(Options(), Scenario(home, 50, R"({"id": 101, "sector": )" + std::to_string(home) +
                                            R"(, "owner": "ann", "fuel": 1000, "citadel": 4})"));
    const int status = Session("colonize", {"planet=101", "times=2", "product=fuel", "go=transport", "back=warp"});
    EXPECT_EQ(status, 0) << out.str() << err.str();
    const auto used = PlanetEvents(kPlanet, "use", "fuel");
    ASSERT_EQ(used.size(), 2u) << out.str();
    // Each trip uses 3 fuel a hop for the outbound leg only, since back=warp needs no fuel.
    for (const Value& e : used) EXPECT_EQ(e.Find("qty")->number, 3 * hopsOut);
    const auto left = PlanetEvents(kPlanet, "leave", "colonists");
    ASSERT_EQ(left.size(), 2u);
    // Two trips of 50 holds give 100 colonists in the fuel group.
    EXPECT_EQ(Colonists(left.back(), "fuel"), 100);
}

TEST_F(PlanetRun, ColonisesJumpingToTheJumpPointThenWarpingToSectorOne) {
    const practice::Universe world(kSectors, kSeed);
    const int home = FindHome(world);
    int jump = 0;
    // The jump point is a neighbour of sector 1, other than home, whose one-hop path to Terra is
    // quiet; the last such neighbour in the warp list is kept.
    for (int s : world.At(1).warps) {
        const auto on = world.ShortestPath(s, 1);
        if (s != home && Quiet(world, on) && on.size() == 2) jump = s;
    }
    ASSERT_NE(jump, 0);
    // The fuel covers only the hops from home to the jump point; the step from there to sector 1
    // is a warp.
    const int fuel = 3 * (static_cast<int>(world.ShortestPath(home, jump).size()) - 1);
    std::string scenario = Scenario(home, 50 + fuel, Planet(kPlanet, home, 500));
    // A fighter is put in the jump sector by inserting an object right after the 13 characters of
    // the text "fighters": [, so the original two fighters follow it.
    scenario.replace(scenario.find(R"("fighters": [)"), 13, R"("fighters": [{"sector": )" + std::to_string(jump) +
                                                                R"(, "owner": "ann"}, )");
    Serve(Options(), scenario);
    const int status = Session("colonize", {"planet=101", "times=2", "product=organics", "back=warp",
                                            "jump=" + std::to_string(jump)});
    EXPECT_EQ(status, 0) << out.str() << err.str();
    const auto fuelTaken = PlanetEvents(kPlanet, "take", "fuel");
    ASSERT_EQ(fuelTaken.size(), 2u) << out.str();
    // Only the first take is checked against the plotted figure.
    EXPECT_EQ(fuelTaken[0].Find("qty")->number, fuel) << "the plot goes to the jump point";
    int viaJump = 0;
    for (const Value& m : Events("move")) viaJump += m.Find("from")->number == jump && m.Find("to")->number == 1;
    EXPECT_EQ(viaJump, 2) << "on from the jump point to sector 1";
    // The jump burns all the fuel taken: every hold is free for colonists.
    EXPECT_EQ(Colonists(PlanetEvents(kPlanet, "leave", "colonists").back(), "organics"), 2 * (50 + fuel));
}

// Cut anywhere, a new run leaves on the planet whatever Terra gave: nothing lost, nothing doubled.
TEST_F(PlanetRun, ColonisingCutByCtrlCLosesNothing) {
    const practice::Universe world(kSectors, kSeed);
    const int home = FindHome(world);
    Serve(Options(), Scenario(home, 50, Planet(kPlanet, home, 0)));
    std::atomic<bool> done{false};
    // Polls every 5 ms until Terra has given two loads, then sends SIGINT to this process so the
    // running session sees Ctrl-C partway through the run. The done flag ends the wait if the
    // session finishes first.
    std::thread interrupt([&] {
        while (!done && PlanetEvents(1, "take", "colonists").size() < 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(::getpid(), SIGINT);
    });
    const int first = Session("colonize", {"planet=101", "times=10", "product=organics", "go=warp", "back=warp"});
    done = true;
    interrupt.join();
    // An interrupted run is expected to exit with status 1.
    EXPECT_EQ(first, 1) << out.str() << err.str();
    const std::size_t atExit = Events("planet").size();
    // The record must stay the same for 300 ms after exit, so no command of the first run is still
    // being carried out.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Events("planet").size(), atExit) << "nothing more happens";
    // The ship may be anywhere on the way: the new run goes home first.
    const int second = Session("colonize", {"home=" + std::to_string(home), "planet=101", "times=1", "product=organics",
                                            "go=warp", "back=warp"});
    EXPECT_EQ(second, 0) << out.str() << err.str();
    long long fromTerra = 0;
    // Sums every colonist load Terra gave across both runs; the planet's final organics group must
    // equal it.
    for (const Value& e : PlanetEvents(1, "take", "colonists")) fromTerra += e.Find("qty")->number;
    const auto left = PlanetEvents(kPlanet, "leave", "colonists");
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(Colonists(left.back(), "organics"), fromTerra);
}

TEST_F(PlanetRun, MultiSectorColonistMoverCarriesThreeLoads) {
    const practice::Universe world(kSectors, kSeed);
    const int home = FindHome(world);
    // The second sector on the path from home to Terra, one hop from home.
    const int there = world.ShortestPath(home, 1)[1];
    Serve(Options(), Scenario(home, 50, R"({"id": 101, "sector": )" + std::to_string(home) +
                                            R"(, "owner": "ann", "colonists": {"fuel": 200}}, )" +
                                            Planet(102, there, 0)));
    const int status = Session("move-colonists", {"from=101", "to=102", "fromgroup=fuel", "togroup=equipment", "times=3",
                                                  "fromsector=" + std::to_string(home), "tosector=" + std::to_string(there)});
    EXPECT_EQ(status, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("Multi Sector Colonists Mover is done"), std::string::npos) << out.str();
    const auto taken = PlanetEvents(kPlanet, "take", "colonists");
    const auto left = PlanetEvents(102, "leave", "colonists");
    ASSERT_EQ(taken.size(), 3u) << out.str();
    ASSERT_EQ(left.size(), 3u);
    // 200 fuel-group colonists minus three loads of 50 leaves 50 on planet 101.
    EXPECT_EQ(Colonists(taken.back(), "fuel"), 50);
    EXPECT_EQ(Colonists(left.back(), "equipment"), 150);
}

// A quiet sector whose port sells organics, with a quiet neighbour two hops or less away both ways.
struct PortAndPlanet {
    // port is the sector selling organics; planet is a neighbour where ann and the planet start.
    // Both are 0 when nothing is found.
    int port = 0, planet = 0;
};
PortAndPlanet FindOrganicsPort(const practice::Universe& world) {
    // Sectors 1 to 10 are never considered, either as port or as neighbour. The port must be a
    // trading class 1 to 8, must not buy organics, must hold at least 400 of them and must have no
    // fighters.
    for (int s = 11; s <= world.Size(); ++s) {
        const practice::Port& port = world.At(s).port;
        if (!port.present || port.portClass < 1 || port.portClass > 8 || port.Buys(practice::kOrganics) ||
            port.amount[practice::kOrganics] < 400 || world.At(s).fighters.count != 0)
            continue;
        for (int t : world.At(s).warps) {
            // The way back from the neighbour to the port must be at most 2 hops and quiet. The
            // first pair found is returned.
            const auto back = world.ShortestPath(t, s);
            if (t > 10 && back.size() <= 3 && Quiet(world, back) && world.At(t).fighters.count == 0 &&
                world.At(t).planets.empty())
                return {s, t};
        }
    }
    ADD_FAILURE() << "no port selling organics in this universe";
    return {};
}

// Sums the quantities of "buy" trades; an empty product counts every product.
long long Bought(const std::vector<Value>& trades, const std::string& product) {
    long long sum = 0;
    for (const Value& t : trades)
        if (t.Find("side")->text == "buy" && (product.empty() || t.Find("product")->text == product))
            sum += t.Find("qty")->number;
    return sum;
}

TEST_F(PlanetRun, BuyDumpThreeLoadsFromAPortElsewhereEndUpOnThePlanet) {
    const practice::Universe world(kSectors, kSeed);
    const PortAndPlanet where = FindOrganicsPort(world);
    Serve(Options(), Scenario(where.planet, 50, Planet(kPlanet, where.planet, 0)));
    const int status = Session("buydump", {"product=organics", "planet=101", "times=3",
                                           "port=" + std::to_string(where.port),
                                           "planetsector=" + std::to_string(where.planet)});
    EXPECT_EQ(status, 0) << out.str() << err.str();
    EXPECT_NE(out.str().find("[MORVA INFO] Buy/Dump Complete"), std::string::npos) << out.str();
    const auto trades = Events("trade");
    ASSERT_EQ(trades.size(), 3u) << out.str();
    // Three full loads of 50 holds: 150 bought, and all of it must end on the planet.
    EXPECT_EQ(Bought(trades, "organics"), 150);
    const auto left = PlanetEvents(kPlanet, "leave", "organics");
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(left.back().Find("contents_after")->Find("organics")->number, 150) << "what was bought is on the planet";
}

TEST_F(PlanetRun, BuyDumpOutOfCreditsLeavesWhatWasBoughtAndStopsWithTheMessage) {
    const practice::Universe world(kSectors, kSeed);
    const PortAndPlanet where = FindOrganicsPort(world);
    std::string scenario = Scenario(where.port, 50, Planet(kPlanet, where.port, 0));
    // Swaps the 6-character credits literal so the credits cover one full load and part of a
    // second.
    scenario.replace(scenario.find("200000"), 6, "1600");  // one load and a half
    Serve(Options(), scenario);
    const int status = Session("buydump", {"product=organics", "planet=101", "times=5", "haggle=asking"});
    EXPECT_EQ(status, 1) << out.str() << err.str();
    EXPECT_NE(out.str().find("[MORVA INFO] Buy/Dump Error. No Cargo left in port"), std::string::npos) << out.str();
    const auto trades = Events("trade");
    // At least two trades: one full load of 50, then a smaller one once the credits fall short.
    ASSERT_GE(trades.size(), 2u) << out.str();
    EXPECT_EQ(trades[0].Find("qty")->number, 50);
    EXPECT_LT(trades[1].Find("qty")->number, 50) << "the credits ran out";
    long long left = 0;
    // Sums leave events on every planet, so any cargo that went to the wrong planet still counts.
    for (const Value& e : Events("planet"))
        if (e.Find("action")->text == "leave") left += e.Find("qty")->number;
    EXPECT_EQ(left, Bought(trades, "")) << "everything bought is on the planet";
}

TEST_F(PlanetRun, ShieldsBoughtAtTheClassZeroPortReachTheCitadel) {
    const practice::Universe world(kSectors, kSeed);
    int beside = 0;  // a planet next to Sol's class 0 port
    // The last neighbour of sector 1 with quiet paths both ways is kept.
    for (int s : world.At(1).warps)
        if (Quiet(world, world.ShortestPath(s, 1)) && Quiet(world, world.ShortestPath(1, s))) beside = s;
    ASSERT_NE(beside, 0);
    // Two passes: the planet in sector 1 beside the port, then in the neighbour, where port and
    // planet sector are passed to the session.
    for (const int sector : {1, beside}) {
        SCOPED_TRACE(sector == 1 ? "port in the planet's sector" : "port elsewhere");
        Serve(Options(), Scenario(sector, 50, R"({"id": 101, "sector": )" + std::to_string(sector) +
                                                  R"(, "owner": "ann", "citadel": 1})"),
              sector == 1 ? "Here" : "Elsewhere");
        std::vector<std::string> values = {"planet=101", "times=3", "shields=100"};
        if (sector != 1) values.insert(values.end(), {"port=1", "planetsector=" + std::to_string(sector)});
        const int status = Session("shields", values);
        EXPECT_EQ(status, 0) << out.str() << err.str();
        EXPECT_NE(out.str().find("Buy Shield Complete"), std::string::npos) << out.str();
        const auto moved = PlanetEvents(kPlanet, "leave", "shields");
        ASSERT_EQ(moved.size(), 3u) << out.str();
        // Each of the three purchases puts 10 shields on the planet, 30 in all.
        for (const Value& e : moved) EXPECT_EQ(e.Find("qty")->number, 10);
        EXPECT_EQ(moved.back().Find("contents_after")->Find("shields")->number, 30);
        // Drops this pass's server and its record file before the next Serve, so the second pass's
        // counts cover only its own run.
        server.reset();
        std::filesystem::remove(record);
    }
}

TEST_F(PlanetRun, BadInputIsRefusedWithTheFormsMessage) {
    Serve(Options(), Scenario(5, 50, Planet(kPlanet, 5, 0)));
    // Bad input exits with status 2 and puts its message on err, not out.
    EXPECT_EQ(Session("colonize", {"planet=x"}), 2);
    EXPECT_NE(err.str().find("The value for the planet number must be and integer"), std::string::npos) << err.str();
    EXPECT_EQ(Session("move-resources", {"from=101", "to=102"}), 2);
    EXPECT_NE(err.str().find("Please select a resource to move."), std::string::npos) << err.str();
}

}  // namespace
}  // namespace morva::test
