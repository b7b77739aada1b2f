// Speed of the stream pipeline and of the CIM load.
//   BM_ReplayTranscript/chunk:N/replay:R: a 10 MB transcript made of the real captures, in
//     chunks of N bytes (a full TCP segment, and the small pieces slow servers send), through the
//     session's receive path and every pipeline step with its SQLite writes; as `morva-cli
//     replay` feeds it (R=1: the writes of many chunks share a transaction) or as a live session
//     does (R=0: one transaction per chunk that writes). Read the CPU column: the machine is
//     shared, and the wall time waits for others.
//   BM_CimLoad: RepairCIM and updateMORVA of a CIM capture of a 20,000-sector universe (sector
//     and port reports) into a fresh game database.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

#include "../bench_support.h"
#include "cim.h"
#include "session/ci_telnet.h"
#include "session/session_ports.h"
#include "stream_engine.h"

namespace fs = std::filesystem;
using namespace morva;

namespace {

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// range(1): 1 feeds the chunks as a replay (one transaction for many chunks), 0 as a live
// session (each chunk's writes committed before the next comes).
void BM_ReplayTranscript(benchmark::State& st) {
    const auto chunk = static_cast<std::size_t>(st.range(0));
    const bool replaying = st.range(1) != 0;
    std::string one;
    for (const char* name : {"mrdon_twdata-objects_src__test__resources__full.log",
                             "mrdon_twist_integration__parsing__port-buy.script.server-cp437.bin",
                             "mrdon_twist_integration__parsing__probe_test.script.server-cp437.bin",
                             "mrdon_twist_integration__parsing__info_test.script.server-cp437.bin",
                             "mrdon_twist_integration__parsing__quick_stats.script.server-cp437.bin"})
        one += ReadBytes(fs::path(MORVA_CAPTURES_DIR) / name);
    std::string transcript;
    while (transcript.size() < 10u * 1024 * 1024) transcript += one;
    const fs::path folder = bench::TempFolder("morva_bench_replay_");
    for (auto _ : st) {
        st.PauseTiming();
        ProgramState state;
        state.game.universeSize = 32767;
        state.game.gameDatabasePath = bench::FreshDatabase(folder);
        UserSide user;
        RecordingSocket socket;
        RecordingTerminal terminal;
        socket.record = terminal.record = false;
        CITelnet telnet;
        telnet.Create(&socket, &terminal);
        StreamEngine engine(state, user);
        engine.Attach(telnet, socket, terminal);
        engine.SetReplaying(replaying);
        st.ResumeTiming();
        for (std::size_t p = 0; p < transcript.size(); p += chunk) engine.DataArrival(transcript.substr(p, chunk));
        engine.Finish();
        engine.Store().Close();
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * transcript.size()));
    fs::remove_all(folder);
}
BENCHMARK(BM_ReplayTranscript)
    ->ArgNames({"chunk", "replay"})
    ->ArgsProduct({{1460, 64}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// A CIM capture in the form the download writes: header, computer prompt, CIM prompt, one line
// per sector with its warps, the prompt, one line per port, the prompt.
std::string CimCapture(int sectors) {
    std::mt19937 rng(7);
    std::ostringstream s;
    s << "(?=Help\r\nTIME_CREATED $1700000000#\r\n\r\nComputer command [TL=00:00:00]:[1] (?=Help)? ^\r\n: \r\n";
    char line[128];
    for (int sector = 1; sector <= sectors; ++sector) {
        int n = std::snprintf(line, sizeof line, "%5d", sector);
        const int warps = 1 + static_cast<int>(rng() % 6);
        for (int w = 0; w < warps; ++w)
            n += std::snprintf(line + n, sizeof line - n, " %5d", 1 + static_cast<int>(rng() % sectors));
        s << line << "\r\n";
    }
    s << ": \r\n";
    for (int sector = 2; sector <= sectors; sector += 2) {  // a port in every other sector
        s << (std::snprintf(line, sizeof line, "%5d %c %4d %3d%% %c %4d %3d%% %c %4d %3d%%", sector,
                            rng() % 2 ? '-' : ' ', static_cast<int>(rng() % 3000), static_cast<int>(rng() % 101),
                            rng() % 2 ? '-' : ' ', static_cast<int>(rng() % 3000), static_cast<int>(rng() % 101),
                            rng() % 2 ? '-' : ' ', static_cast<int>(rng() % 3000), static_cast<int>(rng() % 101)),
              line)
          << "\r\n";
    }
    s << ": \r\n";
    return s.str();
}

void BM_CimLoad(benchmark::State& st) {
    const fs::path folder = bench::TempFolder("morva_bench_cim_");
    {
        std::ofstream(folder / kCimCaptureFile, std::ios::binary) << CimCapture(20000);
    }
    for (auto _ : st) {
        st.PauseTiming();
        const std::string db = bench::FreshDatabase(folder);
        st.ResumeTiming();
        RepairCIM(folder.string());
        GameStore store;
        store.SetPath(db);
        UserSide user;
        const CimLoad load = updateMORVA(folder.string(), store, 20000, user);
        store.Close();
        if (load.sectors != 20000 || load.ports != 10000) st.SkipWithError("CIM load incomplete");
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_CimLoad)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
