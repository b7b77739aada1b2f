// End to end: morva-cli session --run trading on the practice server, replies cut at random with
// other players' traffic between the lines. What counts is the server's record of the game.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "background_server.h"
#include "cli.h"
#include "practice_run.h"
#include "json.h"
#include "paired_form.h"
#include "scenario.h"

namespace morva::test {
namespace {

namespace fs = std::filesystem;
using practice::json::Value;

// The tests build their own Universe from these two values, and Options hands the same values to
// the server, so the sectors FindPair picks locally must be the same ports on the server.
constexpr int kSectors = 120;
constexpr std::uint64_t kSeed = 21;

// Every test serves with these options: fixed seeds for the universe, for where replies are cut
// (5) and for the other players' chatter (9).
practice::GameOptions Options() { return e2e::SplitChatter(kSectors, kSeed, 5, 9); }

// FindPair needs this on both ports and on every sector of both paths, and the jettison tests need
// it on their port.
bool Quiet(const practice::Universe& world, int s) { return world.At(s).fighters.count == 0; }

// Only a present port of class 1 to 8 counts, so class 0 and class 9 ports never enter a pair.
bool Trading(const practice::Port& p) { return p.present && p.portClass >= 1 && p.portClass <= 8; }

// Sectors of the two ports and product codes as ProductKey reads them (1 fuel, 2 organics, 3
// equipment). All zeros is what FindPair returns when it finds nothing.
struct Pair {
    int port1 = 0, port2 = 0, product1 = 0, product2 = 0;
};

// Two ports that trade with each other: adjacent both ways, or (multi) two to four hops apart on
// quiet sectors.
Pair FindPair(const practice::Universe& world, bool multi) {
    // Ordered pairs are scanned from sector 1 upward and the first match is returned, so the same
    // universe always yields the same pair.
    for (int a = 1; a <= world.Size(); ++a) {
        if (!Trading(world.At(a).port) || !Quiet(world, a)) continue;
        for (int b = 1; b <= world.Size(); ++b) {
            if (a == b || !Trading(world.At(b).port) || !Quiet(world, b)) continue;
            const auto there = world.ShortestPath(a, b), back = world.ShortestPath(b, a);
            if (there.empty() || back.empty()) continue;
            const bool adjacent = there.size() == 2 && back.size() == 2;
            // A path lists both its ends, so size 2 is one warp. In multi mode, size 3 to 5 means
            // two to four warps out, and the way back may be anywhere up to four warps, even a
            // single one.
            if (multi ? there.size() < 3 || there.size() > 5 || back.size() > 5 : !adjacent) continue;
            bool quiet = true;
            for (int s : there) quiet = quiet && Quiet(world, s);
            for (int s : back) quiet = quiet && Quiet(world, s);
            const auto [p1, p2] = trading::PairProducts(world.At(a).port.portClass, world.At(b).port.portClass);
            if (!quiet || p1 == 0) continue;
            bool stocked = true;
            // All three stock amounts at both ports must reach 300, not just the two products
            // being traded.
            for (int p = 0; p < 3; ++p) stocked = stocked && world.At(a).port.amount[p] >= 300 && world.At(b).port.amount[p] >= 300;
            if (stocked) return {a, b, p1, p2};
        }
    }
    // ADD_FAILURE is used instead of ASSERT because the function returns a value. The test then
    // goes on with a zero Pair.
    ADD_FAILURE() << "no trading pair in this universe";
    return {};
}

// Any code other than 1 or 2, including 0, gives "equipment", which is why Scenario handles
// product 0 itself.
const char* ProductKey(int p) { return p == 1 ? "fuel" : p == 2 ? "organics" : "equipment"; }

class TradingRun : public e2e::PracticeRun {
protected:
    TradingRun() : PracticeRun("trading") {}
    void Serve(const std::string& scenario, const std::string& game = "Practice") {
        PracticeRun::Serve(Options(), scenario, game);
    }
    // For example, Scenario(7, 2) gives {"traders": {"ann": {"sector": 7, "credits": 200000,
    // "holds": 50, "cargo": {"organics": 50}}}}. With product 0 the cargo is {"fuel": 0}, which
    // means empty holds.
    static std::string Scenario(int sector, int product, int holds = 50) {
        std::ostringstream s;
        s << R"({"traders": {"ann": {"sector": )" << sector << R"(, "credits": 200000, "holds": )" << holds
          << R"(, "cargo": {")" << (product ? ProductKey(product) : "fuel") << R"(": )" << (product ? holds : 0)
          << "}}}}";
        return s.str();
    }
    // The trades of each round trip: port 1 sells product 1 and buys product 2, port 2 the other way.
    void ExpectRoundTrips(const Pair& pair, int trips, int holds) {
        // The record is read as it stands now. Trip t's k-th trade sits at index 4*t+k, so ten
        // trips must give exactly 40 trades.
        const auto trades = Events("trade");
        ASSERT_EQ(trades.size(), static_cast<std::size_t>(4 * trips)) << out.str();
        long long lastCredits = 0;
        for (int t = 0; t < trips; ++t) {
            const struct {
                int sector;
                int product;
                const char* side;
            } expected[4] = {{pair.port1, pair.product1, "sell"}, {pair.port1, pair.product2, "buy"},
                             {pair.port2, pair.product2, "sell"}, {pair.port2, pair.product1, "buy"}};
            for (int k = 0; k < 4; ++k) {
                const Value& e = trades[4 * t + k];
                EXPECT_EQ(e.Find("sector")->number, expected[k].sector) << "trip " << t << " trade " << k;
                EXPECT_EQ(e.Find("product")->text, ProductKey(expected[k].product)) << "trip " << t;
                EXPECT_EQ(e.Find("side")->text, expected[k].side) << "trip " << t;
                EXPECT_EQ(e.Find("qty")->number, holds) << "full holds, trip " << t;
            }
            // The credits after port 2's buy close a trip. Each trip must end above the one before
            // it, and the first trip only sets the baseline.
            const long long credits = trades[4 * t + 3].Find("credits_after")->number;
            if (t > 0) {
                EXPECT_GT(credits, lastCredits) << "credits rise, trip " << t;
            }
            lastCredits = credits;
        }
    }
};

TEST_F(TradingRun, TenRoundTripsHagglingThenTenAcceptingEveryPrice) {
    const practice::Universe world(kSectors, kSeed);
    const Pair pair = FindPair(world, false);
    // Both passes use the same pair, and each one registers its own game name and starts a new
    // server.
    for (const bool haggle : {true, false}) {
        SCOPED_TRACE(haggle ? "haggling" : "Force NO Haggling");
        Serve(Scenario(pair.port1, pair.product1), haggle ? "Haggling" : "Accepting");
        const int status = Session("paired", {"port1=" + std::to_string(pair.port1), "port2=" + std::to_string(pair.port2),
                                              std::string("product1=") + ProductKey(pair.product1),
                                              std::string("product2=") + ProductKey(pair.product2), "times=10",
                                              haggle ? "nohaggle=0" : "nohaggle=1"});
        EXPECT_EQ(status, 0) << out.str() << err.str();
        EXPECT_NE(out.str().find("Paired Porting Complete"), std::string::npos) << out.str();
        ExpectRoundTrips(pair, 10, 50);
        int haggled = 0;
        // A bool added to an int counts 0 or 1, so this counts the haggles whose offer differs
        // from the quote. Of 40 trades, at least 32 must differ.
        for (const Value& h : Events("haggle")) haggled += h.Find("offer")->number != h.Find("quote")->number;
        if (haggle) {
            EXPECT_GE(haggled, 4 * 8) << "every trade after the two learning visits haggles";
        } else {
            EXPECT_EQ(haggled, 0);
        }
        // In both passes, no haggle may end refused.
        for (const Value& h : Events("haggle")) EXPECT_NE(h.Find("result")->text, "refused");
        // The server is dropped and the record deleted before the next pass, so the second pass's
        // Events see only its own trades and haggles.
        server.reset();
        fs::remove(record);
    }
}

TEST_F(TradingRun, ThreeMultiHopRoundTripsByAutopilot) {
    const practice::Universe world(kSectors, kSeed);
    const Pair pair = FindPair(world, true);
    Serve(Scenario(pair.port1, pair.product1));
    const int status = Session("paired-multi", {"port1=" + std::to_string(pair.port1), "port2=" + std::to_string(pair.port2),
                                                std::string("product1=") + ProductKey(pair.product1),
                                                std::string("product2=") + ProductKey(pair.product2), "times=3"});
    EXPECT_EQ(status, 0) << out.str() << err.str();
    ExpectRoundTrips(pair, 3, 50);
    const auto moves = Events("move");
    // One warp each way would give exactly 6 moves over three trips, so more than 6 shows that
    // some leg took several warps.
    EXPECT_GT(moves.size(), 6u) << "more than one warp each way";
    EXPECT_EQ(moves.back().Find("to")->number, pair.port1) << "the last move takes the ship back to port 1";
}

TEST_F(TradingRun, EmptyHoldsStopWithTheMessageAndTradeNothing) {
    const practice::Universe world(kSectors, kSeed);
    const Pair pair = FindPair(world, false);
    // Product 0 starts ann with empty holds, so the automation must stop before it trades and exit
    // with 1.
    Serve(Scenario(pair.port1, 0));
    const int status = Session("paired", {"port1=" + std::to_string(pair.port1), "port2=" + std::to_string(pair.port2),
                                          std::string("product1=") + (pair.product1 == 3 ? "equipment" : ProductKey(pair.product1)),
                                          std::string("product2=") + ProductKey(pair.product2)});
    EXPECT_EQ(status, 1) << out.str() << err.str();
    // The expected wording depends only on whether product 1 is equipment (code 3).
    const std::string message = pair.product1 == 3
        ? "Pair Port Error: To start to Pair Port, FILL your holds with what the first port buys. Shutting Down Paired Port"
        : "Pair Port Error: To start to Pair Port, Put in your holds what the first port buys. Shutting Down Paired Port";
    EXPECT_NE(out.str().find(message), std::string::npos) << out.str();
    EXPECT_TRUE(Events("trade").empty());
}

TEST_F(TradingRun, CtrlCStopsMidCycleAtOnce) {
    const practice::Universe world(kSectors, kSeed);
    const Pair pair = FindPair(world, false);
    Serve(Scenario(pair.port1, pair.product1));
    // done ends the watcher's polling once Session has returned, even if five trades never came.
    std::atomic<bool> done{false};
    std::size_t tradesAtStop = 0;
    // The watcher polls the record every 20 ms. Five trades means the first trade of the second
    // trip is done, so the stop lands mid-cycle. The CLI runs inside this process, so SIGINT to
    // our own pid reaches it.
    std::thread interrupt([&] {
        while (!done && Events("trade").size() < 5) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        tradesAtStop = Events("trade").size();
        ::kill(::getpid(), SIGINT);
    });
    const int status = Session("paired", {"port1=" + std::to_string(pair.port1), "port2=" + std::to_string(pair.port2),
                                          std::string("product1=") + ProductKey(pair.product1),
                                          std::string("product2=") + ProductKey(pair.product2), "times=100"});
    done = true;
    interrupt.join();
    EXPECT_EQ(status, 1) << out.str() << err.str();
    // This sums trades and moves when the session returns. After 300 ms the sum must not have
    // changed, and trades may exceed the count seen at the signal by at most one.
    const std::size_t atExit = Events("trade").size() + Events("move").size();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Events("trade").size() + Events("move").size(), atExit) << "nothing more happens";
    EXPECT_LE(Events("trade").size(), tradesAtStop + 1) << "at most the trade under way ends";
}

TEST_F(TradingRun, MegaJettisonCyclesUntilStopped) {
    const practice::Universe world(kSectors, kSeed);
    int port = 0;
    // Takes the first class 3 port from sector 11 on that is quiet and has at least 200 fuel.
    for (int s = 11; s <= world.Size() && !port; ++s)
        if (world.At(s).port.present && world.At(s).port.portClass == 3 && Quiet(world, s) &&
            world.At(s).port.amount[0] >= 200)
            port = s;  // sells Fuel Ore only
    ASSERT_NE(port, 0);
    // Ann starts at that port with 40 empty holds.
    Serve(Scenario(port, 0, 40));
    std::atomic<bool> done{false};
    std::thread interrupt([&] {
        while (!done && Events("jettison").size() < 5) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(::getpid(), SIGINT);
    });
    const int status = Session("jettison", {"fuel=10"});
    done = true;
    interrupt.join();
    EXPECT_EQ(status, 1) << out.str() << err.str();
    const auto trades = Events("trade");
    const auto jettisoned = Events("jettison");
    ASSERT_GE(jettisoned.size(), 5u) << out.str();
    // Trades and jettisons are matched by index: cycle i buys 10 fuel and then dumps those same
    // 10.
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(trades[i].Find("side")->text, "buy");
        EXPECT_EQ(trades[i].Find("product")->text, "fuel");
        EXPECT_EQ(trades[i].Find("qty")->number, 10);
        EXPECT_EQ(jettisoned[i].Find("qty")->number, 10);
    }
}

TEST_F(TradingRun, MegaJettisonDumpsOnAPlanetOfTheSector) {
    const practice::Universe world(kSectors, kSeed);
    int port = 0;
    for (int s = 11; s <= world.Size() && !port; ++s)
        if (world.At(s).port.present && world.At(s).port.portClass == 3 && Quiet(world, s) &&
            world.At(s).port.amount[0] >= 200)
            port = s;
    ASSERT_NE(port, 0);
    // Ann gets 40 holds and no cargo, and planet 101 "Depot", owned by her, sits in the port's
    // sector.
    const std::string scenario = R"({"traders": {"ann": {"sector": )" + std::to_string(port) +
                                 R"(, "holds": 40}}, "planets": [{"id": 101, "sector": )" + std::to_string(port) +
                                 R"(, "name": "Depot", "owner": "ann"}]})";
    Serve(scenario);
    std::atomic<bool> done{false};
    std::thread interrupt([&] {
        while (!done && Events("planet").size() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::kill(::getpid(), SIGINT);
    });
    // With planet=101 the fuel is left on the planet, so the record holds "planet" events instead
    // of jettisons.
    const int status = Session("jettison", {"fuel=10", "planet=101"});
    done = true;
    interrupt.join();
    EXPECT_EQ(status, 1) << out.str() << err.str();
    const auto left = Events("planet");
    ASSERT_GE(left.size(), 3u) << out.str();
    // Each leave adds 10 fuel, so the planet holds 10, 20 and 30 after the first three.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(left[i].Find("action")->text, "leave");
        EXPECT_EQ(left[i].Find("qty")->number, 10);
        EXPECT_EQ(left[i].Find("contents_after")->Find("fuel")->number, 10 * static_cast<long long>(i + 1));
    }
    EXPECT_TRUE(Events("jettison").empty());
}

TEST_F(TradingRun, BadInputIsRefusedBeforeConnecting) {
    // No case passes a login script. Each must exit with 2 and print exactly its message. The last
    // case names ports but no products, and the game database cannot supply them.
    Serve(Scenario(1, 0));
    const struct {
        std::vector<std::string> run;
        const char* message;
    } cases[] = {
        {{"--run", "nosuch"}, "morva-cli: unknown automation nosuch (morva-cli help run lists them)\n"},
        {{"--run", "paired", "port1=5"}, "morva-cli: Please enter 2nd Sector to pair port trade at\n"},
        {{"--run", "paired", "port1=5", "port2=x"}, "morva-cli: Port #2 must be an integer\n"},
        {{"--run", "paired", "port1=5", "port2=6", "times=ten"},
         "morva-cli: The Number of Times to Pair Port must be an integer\n"},
        {{"--run", "paired", "port1=5", "port2=6", "colour=red"}, "morva-cli: unknown name colour for paired\n"},
        {{"--run", "jettison", "fuel=1", "planet="}, "morva-cli: Please fill in planet number\n"},
        {{"--run", "paired", "port1=5", "port2=6"},
         "morva-cli: the game database does not know two ports at 5 and 6 that trade with each other: name "
         "product1 and product2\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"session", "--folder", folder.string()};
        args.insert(args.end(), c.run.begin(), c.run.end());
        // "Practice" is the game name that Serve registers by default.
        args.push_back("Practice");
        EXPECT_EQ(Cli(args), 2) << c.message;
        EXPECT_EQ(err.str(), c.message);
    }
    // The help listing is checked by looking for the paired-multi automation in it.
    EXPECT_EQ(Cli({"help", "run"}), 0);
    EXPECT_NE(out.str().find("paired-multi"), std::string::npos);
}

}  // namespace
}  // namespace morva::test
