// Speed of the script host's text feed: game text reaching a script that waits for a text that
// does not come, with two automatic responses set (the case of a long download while a script
// waits for its end). The cost per character must not grow with the text not yet consumed.
//   BM_FeedWhileWaiting/N: N bytes of game text, one character at a time.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "script_harness.h"

namespace fs = std::filesystem;
using namespace morva;
using namespace morva::test;

namespace {

void BM_FeedWhileWaiting(benchmark::State& bench) {
    const fs::path folder = fs::temp_directory_path() / ("morva_feed_bench_" + std::to_string(::getpid()));
    ProgramState state;
    RecordingSide side;
    UiQueue ui;
    ScriptHost host(state, side, ui.Poster());
    host.StartScript(WriteScript(folder, "wait.zrx",
                                 "call ZocTimeout 0\ncall ZocRespond '[Pause]', ' '\ncall ZocRespond 'Engage', 'y'\n"
                                 "call ZocWait 'no such text'\n"));
    ui.Settle(300);
    std::string text;
    const std::string line = "Sector  : 1234 in uncharted space.  Warps to Sector(s) :  (12) - 345 - 6789\r\n";
    while (text.size() < static_cast<std::size_t>(bench.range(0))) text += line;
    for (auto _ : bench) {
        for (char c : text) host.FeedScriptChar(c);
        bench.PauseTiming();
        host.StopScript();
        ui.Pump([&] { return side.ended; });
        side.ended = false;
        host.StartScript((folder / "wait.zrx").string());
        ui.Settle(300);
        bench.ResumeTiming();
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
    host.StopScript();
    ui.Pump([&] { return side.ended; });
    fs::remove_all(folder);
}
BENCHMARK(BM_FeedWhileWaiting)->Arg(64 << 10)->Arg(512 << 10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
