// What zero-turn mapping learns per second of wall time: mode 1 over a 1,000-sector universe
// through morva-cli session --run ztm against the practice server, which answers at once. The
// server runs on its own thread, so the CPU time shown is the assistant's part of the wall time.
// Counters: sectors (rows of the ZTM table), warps, sectors_per_second (wall time).
// The auto explorer (100 moves) and the ether probes (a 200-sector universe until every sector is
// seen) the same way; their sectors are the rows of SectorInfo, the sectors the game showed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../bench_support.h"
#include "background_server.h"
#include "cli.h"
#include "scenario.h"
#include "sqlite_db.h"

namespace {

// Universe size for the mapping run; it goes both to the practice server and, through --universe,
// to the created game, so both number sectors the same way.
constexpr int kSectors = 1000;
// Written to login.zrx before each session: it takes the trader name as its argument, answers the
// server's menus in a fixed order and ends after the pause that follows "Who's Playing", so the
// run begins at the game prompt.
constexpr const char* kLogin =
    "parse arg who\ncall ZocTimeout 20\ncall ZocWait 'enter your name'\n"
    "call ZocSend who || '^M'\ncall ZocWait 'Select a game :'\ncall ZocSend 'a'\n"
    "call ZocWait '[Pause]'\ncall ZocSend ' '\ncall ZocWait 'Enter your choice:'\n"
    "call ZocSend 't'\ncall ZocWait \"Show today's log?\"\ncall ZocSend 'n'\n"
    "call ZocWait '[Pause]'\ncall ZocSend ' '\ncall ZocWait \"Who's Playing\"\n"
    "call ZocWait '[Pause]'\ncall ZocSend ' '\n";

// Registered with one iteration, so the counters report that single run rather than an average.
void BM_ZeroTurnMapping(benchmark::State& st) {
    const auto folder = morva::bench::TempFolder("morva_ztm_bench");
    long long sectors = 0, warps = 0;
    double seconds = 0;
    for (auto _ : st) {
        practice::GameOptions options;
        options.sectors = kSectors;
        options.seed = 33;
        // The scenario places ann, the name the session passes to the login script, in sector 1;
        // the server lives only for this iteration.
        practice::BackgroundServer server(options, [](practice::Game& game) {
            practice::ApplyScenario(R"({"traders": {"ann": {"sector": 1}}})", game);
        });
        std::ofstream(folder / "login.zrx") << kLogin;
        std::ostringstream out, err;
        const std::string game = "Bench" + std::to_string(server.Port());
        // Creates the game entry pointing at this server's port; its database is the file opened
        // below under folder/game.
        morva::cli::Run({"game", "create", "--folder", folder.string(), game, "--address", "127.0.0.1", "--port",
                         std::to_string(server.Port()), "--universe", std::to_string(kSectors)},
                        out, err, MORVA_PROGRAM_DIR);
        // The clock starts after game creation, so only the session is timed, and the counters use
        // this wall time rather than the benchmark's own.
        const auto started = std::chrono::steady_clock::now();
        const int status = morva::cli::Run({"session", "--folder", folder.string(), "--script",
                                            (folder / "login.zrx").string(), "ann", "--run", "ztm", "mode=1", game},
                                           out, err, MORVA_PROGRAM_DIR);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // A nonzero status marks the benchmark failed, but the database is still read, so the
        // counters can show a partial run.
        if (status != 0) st.SkipWithError(("the run ended with status " + std::to_string(status)).c_str());
        auto db = morva::sql::Database::Open((folder / game / "MORVADataBase.mdb").string());
        // COUNT of a column skips NULLs, so the second value counts filled warp slots: a sector
        // with three warps adds 3.
        auto rows = db.Prepare("SELECT COUNT(*), COUNT(WarpOne) + COUNT(WarpTwo) + COUNT(WarpThree) + COUNT(WarpFour) + "
                               "COUNT(WarpFive) + COUNT(WarpSix) FROM ZTM");
        rows.Step();
        sectors = rows.ColumnInt64(0);
        warps = rows.ColumnInt64(1);
    }
    st.counters["sectors"] = static_cast<double>(sectors);
    st.counters["warps"] = static_cast<double>(warps);
    // Guarded against a zero duration; for example 1,000 sectors in 4 seconds gives 250.
    st.counters["sectors_per_second"] = seconds > 0 ? sectors / seconds : 0;
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ZeroTurnMapping)->Iterations(1)->Unit(benchmark::kSecond);

// One headless run; the sectors the game database knows afterwards, in `sectors`.
void Explore(benchmark::State& st, int universe, std::uint64_t seed, const std::string& scenario,
             std::vector<std::string> run) {
    // One scratch folder for all iterations; login.zrx is rewritten each time, and the folder is
    // removed at the end.
    const auto folder = morva::bench::TempFolder("morva_explore_bench");
    long long sectors = 0;
    double seconds = 0;
    for (auto _ : st) {
        practice::GameOptions options;
        options.sectors = universe;
        options.seed = seed;
        // The scenario is captured by reference, which holds because the server is destroyed
        // before Explore returns.
        practice::BackgroundServer server(options, [&](practice::Game& game) { practice::ApplyScenario(scenario, game); });
        std::ofstream(folder / "login.zrx") << kLogin;
        std::ostringstream out, err;
        const std::string game = "Bench" + std::to_string(server.Port());
        morva::cli::Run({"game", "create", "--folder", folder.string(), game, "--address", "127.0.0.1", "--port",
                         std::to_string(server.Port()), "--universe", std::to_string(universe)},
                        out, err, MORVA_PROGRAM_DIR);
        // The caller's run words go between --run and the game name, e.g. {"explore", "moves=100",
        // "fighters=attack"} yields ... ann --run explore moves=100 fighters=attack Bench<port>.
        std::vector<std::string> args = {"session", "--folder", folder.string(), "--script", (folder / "login.zrx").string(),
                                         "ann", "--run"};
        args.insert(args.end(), run.begin(), run.end());
        args.push_back(game);
        const auto started = std::chrono::steady_clock::now();
        const int status = morva::cli::Run(args, out, err, MORVA_PROGRAM_DIR);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (status != 0) st.SkipWithError(("the run ended with status " + std::to_string(status)).c_str());
        auto db = morva::sql::Database::Open((folder / game / "MORVADataBase.mdb").string());
        // Counts SectorInfo rows instead of the ZTM table, and reports no warp counter.
        auto rows = db.Prepare("SELECT COUNT(*) FROM SectorInfo");
        rows.Step();
        sectors = rows.ColumnInt64(0);
    }
    st.counters["sectors"] = static_cast<double>(sectors);
    st.counters["sectors_per_second"] = seconds > 0 ? sectors / seconds : 0;
    std::filesystem::remove_all(folder);
}

void BM_AutoExplore(benchmark::State& st) {
    // ann starts in sector 1 with 100,000 fighters and 500,000 credits; the explorer is told to
    // make 100 moves with fighters=attack.
    Explore(st, kSectors, 33, R"({"traders": {"ann": {"sector": 1, "fighters": 100000, "credits": 500000}}})",
            {"explore", "moves=100", "fighters=attack"});
}
BENCHMARK(BM_AutoExplore)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EtherProbes(benchmark::State& st) {
    // Built from the same size and seed that Explore hands to the server, to find the StarDock
    // sector where ann starts with 3 probes and 2,000,000 credits.
    const practice::Universe world(200, 5);
    Explore(st, 200, 5,
            R"({"traders": {"ann": {"sector": )" + std::to_string(world.StarDock()) +
                R"(, "credits": 2000000, "probes": 3}}})",
            {"probe-explore", "probes=200"});
}
BENCHMARK(BM_EtherProbes)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
