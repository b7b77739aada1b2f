// Speed of TWX export and import for a 20,000-sector universe with every sector explored
// (warps, sector details, a port in every second sector).
//   BM_Export: the game database to a file, checksum included.
//   BM_ImportIntoEmpty: that file into a fresh game database (every row added).
//   BM_ImportAgain: the same file into a database that already holds it (every row compared
//     and rewritten).
#include <benchmark/benchmark.h>

#include "../bench_support.h"

#include <filesystem>
#include <random>
#include <unistd.h>

#include "sqlite_db.h"
#include "twx_file.h"

namespace fs = std::filesystem;
using namespace morva;

namespace {

constexpr int kSectors = 20000;

// The process id keeps concurrent runs apart. The function is called many times, and
// create_directories does nothing once the folder exists.
fs::path Folder() {
    const fs::path d = fs::temp_directory_path() / ("morva_twx_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
}

const std::string& Universe() {
    // Built once on first use; every benchmark then shares the same database file.
    static const std::string db = [] {
        const std::string path = bench::FreshDatabase(Folder(), "universe.mdb");
        sql::Database d = sql::Database::Open(path);
        sql::Transaction tx(d);
        std::mt19937 rng(7);
        // Each sector gets three random warps; the other three warp columns stay NULL.
        sql::Statement w = d.Prepare("INSERT INTO WarpUniverse VALUES(?,?,?,?,NULL,NULL,NULL)");
        sql::Statement p = d.Prepare("INSERT INTO Port VALUES(?,?,?,?,?,?,?,?,?)");
        sql::Statement s = d.Prepare(
            "INSERT INTO SectorInfo(Sector, navhaz, density, Anomoly, fighternumber, FighterOwner, fightertype, "
            "armids, ArmidOwner, limpits, LimpitOwner, LastUpdated) VALUES(?,0,100,0,0,-1,255,0,-1,0,-1,?)");
        for (int i = 1; i <= kSectors; ++i) {
            w.Reset();
            // rng() % kSectors gives 0 to 19999, so each warp lands in 1 to 20000.
            w.Bind(1, i).Bind(2, 1 + static_cast<int>(rng() % kSectors)).Bind(3, 1 + static_cast<int>(rng() % kSectors));
            w.Bind(4, 1 + static_cast<int>(rng() % kSectors));
            w.Run();
            // Only even sectors get a port: 10,000 ports in all.
            if (i % 2 == 0) {
                p.Reset();
                p.Bind(1, i).Bind(2, 1 + i % 8).Bind(3, 1000).Bind(4, 2000).Bind(5, 3000).Bind(6, 100).Bind(7, 90);
                p.Bind(8, 80).Bind(9, 1700000000);
                p.Run();
            }
            s.Reset();
            s.Bind(1, i).Bind(2, 1700000000);
            s.Run();
        }
        tx.Commit();
        return path;
    }();
    return db;
}

// Exported once from the shared universe; both import benchmarks read this same file.
const std::string& File() {
    static const std::string file = [] {
        const std::string f = (Folder() / "universe.twx").string();
        twx::ExportTWX(Universe(), f, kSectors);
        return f;
    }();
    return file;
}

void BM_Export(benchmark::State& state) {
    const std::string& db = Universe();
    // Each iteration writes over the same output file.
    const std::string out = (Folder() / "out.twx").string();
    for (auto _ : state) {
        const twx::Result r = twx::ExportTWX(db, out, kSectors);
        if (r.failed) state.SkipWithError(r.message.c_str());
    }
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond);

void BM_ImportIntoEmpty(benchmark::State& state) {
    const std::string& file = File();
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh database is made outside the timing, so only the import is measured.
        const std::string db = bench::FreshDatabase(Folder(), "empty.mdb");
        state.ResumeTiming();
        const twx::Result r = twx::ImportTWX(db, file, kSectors);
        if (r.failed) state.SkipWithError(r.message.c_str());
    }
}
BENCHMARK(BM_ImportIntoEmpty)->Unit(benchmark::kMillisecond);

void BM_ImportAgain(benchmark::State& state) {
    const std::string& file = File();
    // The first import runs before the timing starts and fills the database, so every timed import
    // finds all rows already there.
    const std::string db = bench::FreshDatabase(Folder(), "again.mdb");
    twx::ImportTWX(db, file, kSectors);
    for (auto _ : state) {
        const twx::Result r = twx::ImportTWX(db, file, kSectors);
        if (r.failed) state.SkipWithError(r.message.c_str());
    }
}
BENCHMARK(BM_ImportAgain)->Unit(benchmark::kMillisecond);

// The scratch folder goes when the program ends.
struct Cleanup {
    // Runs at program exit as the destructor of a global object, after all benchmarks have
    // finished.
    ~Cleanup() {
        std::error_code ec;
        fs::remove_all(Folder(), ec);
    }
} cleanup;

}  // namespace
