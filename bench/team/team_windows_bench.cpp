// What a teammate's sync costs the window thread: 20,000 sectors with the graphical map and three
// lists open (a port class, the known planets, the known fighters), and a sync that brought
// sightings of N sectors. Sectors arrived: the map and lists take in those sectors, as the main
// window does; WholeReload: the map and the lists read everything again (the way before).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <random>
#include <vector>

#include "analysis_windows.h"
#include "bench_support.h"
#include "map_model.h"
#include "map_windows.h"
#include "program_state.h"
#include "sqlite_db.h"
#include "user_side.h"

namespace {

using namespace morva;
constexpr int kUniverse = 20000;

struct Game {
    Game() {
        // Left standing at exit, as the windows are: they must not outlive it.
        static int argc = 3;
        static char name[] = "team_windows_bench", platform[] = "-platform", offscreen[] = "offscreen";
        static char* argv[] = {name, platform, offscreen, nullptr};
        new QApplication(argc, argv);
        folder = bench::TempFolder("morva_team_windows_bench_");
        state.game.gameDatabasePath = bench::FreshDatabase(folder);
        state.game.gameFolder = folder.string();
        state.game.universeSize = kUniverse;
        state.currentSector = std::to_string(1);
        {
            sql::Database db = sql::Database::Open(state.game.gameDatabasePath);
            sql::Transaction tx(db);
            std::mt19937 rng(7);
            std::uniform_int_distribution<int> any(1, kUniverse), amount(0, 30000), type(1, 8);
            sql::Statement w = db.Prepare(
                "INSERT INTO WarpUniverse (Sector, WarpOne, WarpTwo, WarpThree, WarpFour) VALUES (?1,?2,?3,?4,?5)");
            sql::Statement p = db.Prepare(
                "INSERT INTO Port (Sector, Type, FuelAmount, OrgAmount, EquipAmount) VALUES (?1,?2,?3,?4,?5)");
            sql::Statement i = db.Prepare(
                "INSERT INTO SectorInfo (Sector, planet1, planet2, fighternumber, fightertype, FighterText) "
                "VALUES (?1,?2,?3,?4,2,' ')");
            for (int s = 1; s <= kUniverse; ++s) {
                w.Reset();
                w.Bind(1, s).Bind(2, s % kUniverse + 1).Bind(3, any(rng)).Bind(4, any(rng)).Bind(5, any(rng));
                w.Run();
                if (s % 10 < 3) {  // 6,000 ports
                    p.Reset();
                    p.Bind(1, s).Bind(2, type(rng)).Bind(3, amount(rng)).Bind(4, amount(rng)).Bind(5, amount(rng));
                    p.Run();
                }
                i.Reset();
                i.Bind(1, s).Bind(2, s % 10 == 5 ? "Terra, Class M" : " ").Bind(3, s % 20 == 5 ? "Mars, Class L" : " ");
                i.Bind(4, s % 4 == 0 ? 1000 + s : 0);  // fighters in 5,000 sectors
                i.Run();
            }
            tx.Commit();
        }
        maps = new MapWindows(nullptr, state, user);
        maps->OpenMap();
        analysis = new AnalysisWindows(nullptr, state, user, [](const QString&, int) {});
        analysis->OpenWindow("portTypeList", 1);
        analysis->OpenWindow("knownPlanets", 0);
        analysis->OpenWindow("knownFighters", 0);
        QApplication::processEvents();
    }
    // A teammate's sightings of these sectors, stored as a sync stores them: ports' amounts,
    // planets and fighters change, some appear and some go.
    void Arrive(const std::vector<int>& sectors, int round) {
        sql::Database db = sql::Database::Open(state.game.gameDatabasePath);
        sql::Transaction tx(db);
        sql::Statement p = db.Prepare("UPDATE Port SET FuelAmount = ?2, Type = ?3 WHERE Sector = ?1");
        sql::Statement i = db.Prepare("UPDATE SectorInfo SET planet1 = ?2, fighternumber = ?3 WHERE Sector = ?1");
        for (const int s : sectors) {
            p.Reset();
            p.Bind(1, s).Bind(2, round % 30000).Bind(3, 1 + (s + round) % 8);
            p.Run();
            i.Reset();
            i.Bind(1, s).Bind(2, (s + round) % 3 == 0 ? "Terra, Class M" : " ").Bind(3, (s + round) % 2 ? 77 : 0);
            i.Run();
        }
        tx.Commit();
    }
    ~Game() {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::path folder;
    ProgramState state;
    UserSide user;
    MapWindows* maps;
    AnalysisWindows* analysis;
};

Game& G() {
    static Game g;
    return g;
}

std::vector<int> Spread(int count, int round) {
    std::vector<int> sectors;
    const int step = kUniverse / count;
    for (int k = 0; k < count; ++k) sectors.push_back(1 + (k * step + round * 7) % kUniverse);
    std::sort(sectors.begin(), sectors.end());
    return sectors;
}

// Syncs of state.range(0) sectors each, stored outside the timing; take is the window thread's
// answer, timed until the thread is idle again.
template <typename Take>
void Syncs(benchmark::State& state, Take take) {
    Game& g = G();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::vector<int> sectors = Spread(static_cast<int>(state.range(0)), ++round);
        g.Arrive(sectors, round);
        state.ResumeTiming();
        take(g, sectors);
        g.analysis->Arrays().Empty();
        QApplication::processEvents();
    }
}

// BM_SyncArrived/N: the map and the lists take in the N sectors, as the main window does.
void BM_SyncArrived(benchmark::State& state) {
    Syncs(state, [](Game& g, const std::vector<int>& sectors) {
        g.maps->Model().Reload(sectors);
        g.analysis->TakeSightings(sectors);
    });
}
BENCHMARK(BM_SyncArrived)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

// BM_SyncWholeReload/N: the same syncs answered by reading the map and the lists whole.
void BM_SyncWholeReload(benchmark::State& state) {
    Syncs(state, [](Game& g, const std::vector<int>&) {
        g.maps->Model().Reload();
        g.analysis->RefreshOpenLists();
    });
}
BENCHMARK(BM_SyncWholeReload)->Arg(10)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
