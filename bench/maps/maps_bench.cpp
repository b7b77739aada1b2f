// Speed of the graphical map and what it costs the capture.
//   BM_RedrawMap: one redraw (plan and paint, antialiased) of a 900x900 map from the in-memory
//     table of a 20,000-sector universe, the centre moving every time.
//   BM_LoadMapTable: the window's load of that table from a game database.
//   BM_CaptureReplay/0: a transcript of 20,000 sector displays with their warp lists through
//     the stream engine and its SQLite writes, no map open.
//   BM_CaptureReplay/1: the same with the map open as the window has it: the capture updates
//     the table, recentres and asks for a redraw; a picture is drawn when asked, at most one
//     every 40 ms (the window's paint interval).
//   BM_CaptureReplay/2: a picture after every received 1 KB chunk that asked for one.
//   BM_CaptureReplay/3: a picture at every request (the worst case).
#include <benchmark/benchmark.h>

#include "../bench_support.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <filesystem>
#include <random>
#include <sstream>
#include <unistd.h>

#include "map_draw.h"
#include "map_model.h"
#include "session/ci_telnet.h"
#include "session/session_ports.h"
#include "sqlite_db.h"
#include "stream_engine.h"

namespace fs = std::filesystem;
using namespace morva;

namespace {

constexpr int kSectors = 20000;

void Gui() {
    if (QCoreApplication::instance()) return;
    static int argc = 3;
    static char name[] = "maps_bench", platform[] = "-platform", offscreen[] = "offscreen";
    static char* argv[] = {name, platform, offscreen, nullptr};
    new QGuiApplication(argc, argv);
}

std::vector<std::vector<int>> Universe() {
    std::mt19937 rng(11);
    std::vector<std::vector<int>> warps(kSectors + 1);
    for (int s = 1; s <= kSectors; ++s) {
        const int n = 1 + static_cast<int>(rng() % 6);
        for (int w = 0; w < n; ++w) warps[s].push_back(1 + static_cast<int>(rng() % kSectors));
    }
    return warps;
}

void BM_RedrawMap(benchmark::State& st) {
    Gui();
    const auto u = Universe();
    maps::MapTable table;
    table.Size(kSectors);
    for (int s = 1; s <= kSectors; ++s) {
        table.SetWarps(s, u[s]);
        table.Set(s, maps::kPortClass, s % 10);
    }
    QImage image(900, 900, QImage::Format_RGB32);
    int centre = 1;
    for (auto _ : st) {
        QPainter p(&image);
        maps::DrawMap(p, table, centre, image.size(), true);
        centre = centre % kSectors + 1;
    }
}
BENCHMARK(BM_RedrawMap)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LoadMapTable(benchmark::State& st) {
    const auto u = Universe();
    const fs::path folder = bench::TempFolder("morva_bench_maps_load_");
    const std::string path = bench::FreshDatabase(folder);
    {
        auto db = sql::Database::Open(path);
        sql::Transaction tx(db);
        auto ins = db.Prepare("INSERT INTO WarpUniverse (Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, "
                              "WarpSix) VALUES (?1,?2,?3,?4,?5,?6,?7)");
        auto port = db.Prepare("INSERT INTO Port (Sector, Type) VALUES (?1, ?2)");
        for (int s = 1; s <= kSectors; ++s) {
            ins.Reset();
            ins.ClearBindings();
            ins.Bind(1, s);
            for (std::size_t w = 0; w < u[s].size(); ++w) ins.Bind(static_cast<int>(w) + 2, u[s][w]);
            ins.Run();
            if (s % 2 == 0) port.Reset(), port.Bind(1, s).Bind(2, 1 + s % 8).Run();
        }
        tx.Commit();
    }
    maps::MapTable table;
    for (auto _ : st) table.Load(path, kSectors);
    fs::remove_all(folder);
}
BENCHMARK(BM_LoadMapTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::string Transcript() {
    const auto u = Universe();
    std::ostringstream s;
    for (int sector = 1; sector <= kSectors; ++sector) {
        s << "\r\nSector  : " << sector << " in uncharted space.\r\n";
        if (sector % 2 == 0) s << "Ports   : Trader, Class " << 1 + sector % 8 << " (BBS)\r\n";
        s << "Warps to Sector(s) :  ";
        for (std::size_t w = 0; w < u[sector].size(); ++w) s << (w ? " - " : "") << u[sector][w];
        s << "\r\n\r\nCommand [TL=00:00:00]:[" << sector << "] (?=Help)? : ";
    }
    return s.str();
}

void BM_CaptureReplay(benchmark::State& st) {
    Gui();
    const int mode = static_cast<int>(st.range(0));
    const std::string transcript = Transcript();
    const fs::path folder = bench::TempFolder("morva_bench_maps_replay_");
    QImage image(900, 900, QImage::Format_RGB32);
    std::int64_t pictures = 0;
    for (auto _ : st) {
        st.PauseTiming();
        ProgramState state;
        state.game.universeSize = kSectors;
        state.game.gameDatabasePath = bench::FreshDatabase(folder);
        state.loginState = 0;
        UserSide user;
        RecordingSocket socket;
        RecordingTerminal terminal;
        socket.record = terminal.record = false;
        CITelnet telnet;
        telnet.Create(&socket, &terminal);
        StreamEngine engine(state, user);
        engine.Attach(telnet, socket, terminal);
        maps::MapModel model(state);
        int centre = 1;
        bool dirty = false;
        auto paint = [&] {
            QPainter p(&image);
            maps::DrawMap(p, model.Table(), centre, image.size(), false);
            ++pictures;
        };
        if (mode > 0) {
            model.Load();
            model.setSector = [&](int s) { centre = s; };
            model.redraw = [&] {
                if (mode == 3) paint();
                else dirty = true;
            };
            engine.SetMapSide(&model);
        }
        st.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        auto last = start - std::chrono::milliseconds(40);
        for (std::size_t p = 0; p < transcript.size(); p += 1024) {
            engine.DataArrival(transcript.substr(p, 1024));
            const auto now = std::chrono::steady_clock::now();
            if (dirty && (mode == 2 || now - last >= std::chrono::milliseconds(40))) {
                paint();
                dirty = false;
                last = now;
            }
        }
        engine.Finish();
        if (dirty) paint();
        engine.Store().Close();
    }
    st.counters["sectors/s"] = benchmark::Counter(static_cast<double>(kSectors) * st.iterations(), benchmark::Counter::kIsRate);
    st.counters["pictures"] = static_cast<double>(pictures) / st.iterations();
    fs::remove_all(folder);
}
BENCHMARK(BM_CaptureReplay)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
