// What haggling earns: 100 round trips of paired-port trading through morva-cli session --run
// against the practice server, haggling with the psychic probe and with "Force NO Haggling".
//   BM_PairedTrading/1: haggling; BM_PairedTrading/0: every price taken as quoted.
// Counters: profit (credits gained over the 100 round trips), per_trip, trades.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

#include "../bench_support.h"
#include "background_server.h"
#include "cli.h"
#include "json.h"
#include "scenario.h"

namespace {

// The port pair and product choices below belong to a universe of this size built from this seed.
constexpr int kSectors = 120;
constexpr std::uint64_t kSeed = 21;
// Adjacent ports of this universe: 15 (class 2) buys Equipment, 60 (class 1) buys Organics.
constexpr int kPort1 = 15, kPort2 = 60;
// Must match the credits the scenario gives the trader; profit is measured against this value.
constexpr long long kCredits = 200000;
constexpr int kTrips = 100;

// Each iteration starts its own practice server, registers a game for its port, logs in with a
// generated script and runs the paired trading script. It then reads the server's event record to
// find the credits after the last trade.
void BM_PairedTrading(benchmark::State& st) {
    // Arg(1) haggles and passes nohaggle=0; Arg(0) passes nohaggle=1, so every price is taken as
    // quoted.
    const bool haggle = st.range(0) == 1;
    const auto folder = morva::bench::TempFolder("morva_trading_bench");
    const std::string record = (folder / "record.jsonl").string();
    long long profit = 0, trades = 0;
    for (auto _ : st) {
        practice::GameOptions options;
        options.sectors = kSectors;
        options.seed = kSeed;
        // The scenario starts the trader at port 15 with 50 holds of equipment, which port 15
        // buys. Every server event is written to the record file.
        practice::BackgroundServer server(options, [&](practice::Game& game) {
            practice::ApplyScenario(R"({"traders": {"ann": {"sector": 15, "credits": 200000, "holds": 50,
                                       "cargo": {"equipment": 50}}}})",
                                    game);
            game.Events().Open(record);
        });
        // The login script takes the trader name from its argument and answers each prompt in turn
        // until the game is entered.
        std::ofstream(folder / "login.zrx") << "parse arg who\ncall ZocTimeout 20\ncall ZocWait 'enter your name'\n"
                                               "call ZocSend who || '^M'\ncall ZocWait 'Select a game :'\ncall ZocSend 'a'\n"
                                               "call ZocWait '[Pause]'\ncall ZocSend ' '\ncall ZocWait 'Enter your choice:'\n"
                                               "call ZocSend 't'\ncall ZocWait \"Show today's log?\"\ncall ZocSend 'n'\n"
                                               "call ZocWait '[Pause]'\ncall ZocSend ' '\ncall ZocWait \"Who's Playing\"\n"
                                               "call ZocWait '[Pause]'\ncall ZocSend ' '\n";
        std::ostringstream out, err;
        const std::string game = "Bench" + std::to_string(server.Port());
        // The status of game create is not checked; its output goes into the same streams, so it
        // can show up in the error message of the session run.
        morva::cli::Run({"game", "create", "--folder", folder.string(), game, "--address", "127.0.0.1", "--port",
                         std::to_string(server.Port()), "--universe", std::to_string(kSectors)},
                        out, err, MORVA_PROGRAM_DIR);
        const int status = morva::cli::Run(
            {"session", "--folder", folder.string(), "--script", (folder / "login.zrx").string(), "ann", "--run", "paired",
             "port1=" + std::to_string(kPort1), "port2=" + std::to_string(kPort2), "product1=equipment",
             "product2=organics", "times=" + std::to_string(kTrips), haggle ? "nohaggle=0" : "nohaggle=1", game},
            out, err, MORVA_PROGRAM_DIR);
        // Only the last 400 characters of the output go into the error; the start index is guarded
        // so short output starts at 0.
        if (status != 0) st.SkipWithError(("the run ended with status " + std::to_string(status) + ": " + out.str().substr(
                                               out.str().size() > 400 ? out.str().size() - 400 : 0)).c_str());
        std::ifstream in(record);
        // Starting from kCredits makes a run with no trades report a profit of 0.
        long long last = kCredits;
        trades = 0;
        // Only trade events count; each one overwrites last, so the final trade's credits_after
        // wins.
        for (std::string line; std::getline(in, line);) {
            const auto v = practice::json::Parse(line);
            if (v.Find("event")->text != "trade") continue;
            ++trades;
            last = v.Find("credits_after")->number;
        }
        // If the last trade leaves 260000 credits, profit is 60000 and per_trip is 600.
        profit = last - kCredits;
    }
    // The counters come from the final iteration; with Iterations(1) there is only one.
    st.counters["profit"] = static_cast<double>(profit);
    st.counters["per_trip"] = static_cast<double>(profit) / kTrips;
    st.counters["trades"] = static_cast<double>(trades);
    std::filesystem::remove_all(folder);
}
// One iteration per argument, since each run plays all 100 round trips against a live server.
BENCHMARK(BM_PairedTrading)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
