// The analyses on a generated universe of 20,000 sectors with 6,000 ports.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "bubbles.h"
#include "dead_ends.h"
#include "pairs.h"
#include "path_search.h"
#include "schema.h"
#include "sqlite_db.h"

namespace {

namespace fs = std::filesystem;
using namespace morva;
// The universe size and port count that every benchmark and its counters assume.
constexpr int kSectors = 20000;
constexpr int kPorts = 6000;

// Builds a game database in a temp folder named by process ID; the fixed seed 12345 makes every
// run use the same universe.
struct Universe {
    Universe() {
        folder = fs::temp_directory_path() / ("morva_analysis_bench_" + std::to_string(::getpid()));
        // Clears anything left in the folder by an earlier process with the same ID.
        fs::remove_all(folder);
        fs::create_directories(folder);
        db = (folder / "MORVADataBase.mdb").string();
        db::CreateDatabaseFile(db, db::SchemaSection(db::EmbeddedSchema(), "game"));
        sql::Database d = sql::Database::Open(db);
        sql::Transaction tx(d);
        std::mt19937 rng(12345);
        std::vector<std::vector<int>> warps(kSectors + 1);
        // Adds the warp a to b, and b to a when both is true. It skips self-warps, full sectors
        // (six warps) and duplicates; a two-way link is dropped whole when b is full, so no
        // one-way half is left.
        auto link = [&](int a, int b, bool both) {
            auto has = [&](int s, int t) { return std::find(warps[s].begin(), warps[s].end(), t) != warps[s].end(); };
            if (a == b || warps[a].size() >= 6 || has(a, b)) return;
            if (both && (warps[b].size() >= 6 || has(b, a))) return;
            warps[a].push_back(b);
            if (both) warps[b].push_back(a);
        };
        // Every 1000th sector is the single door of a pocket of seven sectors (a bubble); nothing
        // else warps into a pocket.
        auto pocket = [](int s) { return s % 1000 >= 1 && s % 1000 <= 7 && s > 1000; };
        // A ring keeps everything reachable; random warps, mostly two-way, fill up to six.
        for (int s = 1; s <= kSectors; ++s)
            if (!pocket(s) && !pocket(s % kSectors + 1)) link(s, s % kSectors + 1, true);
        // Each sector gets 0 to 3 random warps, three in four of them two-way (rng() % 4 != 0).
        std::uniform_int_distribution<int> any(1, kSectors), extra(0, 3);
        for (int s = 1; s <= kSectors; ++s)
            for (int k = extra(rng); k > 0; --k) {
                const int t = any(rng);
                if (!pocket(s) && !pocket(t)) link(s, t, rng() % 4 != 0);
            }
        // Doors 2000 through 19000: each door bridges the ring to door + 8 across its pocket and
        // enters at door + 1. Inside, the chain runs door + 1 to door + 7 and back to door + 1, so
        // the pocket has one way in.
        for (int door = 2000; door <= kSectors - 8; door += 1000) {
            link(door, door + 8, true);
            link(door, door + 1, true);
            for (int i = 1; i < 7; ++i) link(door + i, door + i + 1, true);
            link(door + 7, door + 1, true);
        }
        sql::Statement w = d.Prepare(
            "INSERT INTO WarpUniverse (Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix) "
            "VALUES (?1,?2,?3,?4,?5,?6,?7)");
        for (int s = 1; s <= kSectors; ++s) {
            // Every 40th sector becomes the bottom of a tunnel: it keeps its ring warp only.
            if (s % 40 == 0 && s % 1000 != 0) warps[s].resize(1);
            w.Reset();
            // Cleared bindings are NULL in SQLite, so a sector with fewer than six warps stores
            // NULL in the unused columns.
            w.ClearBindings();
            w.Bind(1, s);
            for (int k = 0; k < static_cast<int>(warps[s].size()); ++k) w.Bind(k + 2, warps[s][k]);
            w.Run();
        }
        sql::Statement p = d.Prepare(
            "INSERT INTO Port (Sector, Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, OrgPercent, "
            "EquipPercent) VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
        std::uniform_int_distribution<int> type(1, 8), amount(0, 30000), percent(0, 100);
        std::vector<int> sectors(kSectors);
        for (int i = 0; i < kSectors; ++i) sectors[i] = i + 1;
        // The first 6000 shuffled sectors get ports, so no sector has two.
        std::shuffle(sectors.begin(), sectors.end(), rng);
        for (int i = 0; i < kPorts; ++i) {
            p.Reset();
            p.Bind(1, sectors[i]).Bind(2, type(rng));
            for (int c = 3; c <= 5; ++c) p.Bind(c, amount(rng));
            for (int c = 6; c <= 8; ++c) p.Bind(c, percent(rng));
            p.Run();
        }
        tx.Commit();
    }
    ~Universe() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::string db;
};

// Built on first use and shared by all benchmarks; its destructor removes the folder when the
// process exits.
Universe& U() {
    static Universe u;
    return u;
}

void BM_PairFiles(benchmark::State& state) {
    analysis::PathArrays arrays;
    std::string current = "1";
    std::size_t lines = 0;
    // Each iteration rewrites the paired-port and evil-pair files in the universe folder.
    for (auto _ : state) {
        analysis::PopulatePairedPorts(U().db, U().folder.string(), kSectors, current, arrays);
        analysis::PopulateEvilPairs(U().db, U().folder.string());
    }
    // Counts the lines of the four pair files left by the last iteration.
    for (auto kind : {analysis::PairKind::EquipmentOrganic, analysis::PairKind::FuelEquipment,
                      analysis::PairKind::FuelOrganic, analysis::PairKind::Evil})
        lines += analysis::ReadPairFile(U().folder.string(), kind).size();
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_PairFiles)->Unit(benchmark::kMillisecond);

void BM_DeadEnds(benchmark::State& state) {
    std::size_t tunnels = 0;
    for (auto _ : state) {
        const auto lists = analysis::ShowAllDeadEnds(U().db, false);
        tunnels = 0;
        // Sums lists 1 through 7 of the dead-end result.
        for (int l = 1; l <= 7; ++l) tunnels += lists.lists[l].size();
    }
    state.counters["lines"] = static_cast<double>(tunnels);
}
BENCHMARK(BM_DeadEnds)->Unit(benchmark::kMillisecond);

// BM_BubbleScan/N: the whole universe with Max Sectors N (20 is the window's default).
void BM_BubbleScan(benchmark::State& state) {
    analysis::BubbleOptions options;
    options.maxSectors = static_cast<int>(state.range(0));
    analysis::BubbleScan scan;
    // The last scan is kept only to fill the counters.
    for (auto _ : state) scan = analysis::FindBubbles(U().db, kSectors, options);
    state.counters["bubbles"] = static_cast<double>(scan.bubbles.size());
    // Sectors queued by all the searches together: the work that grows with Max Sectors.
    state.counters["queued"] = static_cast<double>(scan.warpsExamined);
}
BENCHMARK(BM_BubbleScan)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Distances(benchmark::State& state) {
    analysis::PathArrays arrays;
    arrays.LoadWarpArray(U().db, kSectors);
    int start = 1;
    for (auto _ : state) {
        arrays.ComputeDistances(start);
        // Cycles the start through 1 to 20000 and then back to 1, so successive iterations search
        // from different sectors.
        start = start % kSectors + 1;
    }
}
BENCHMARK(BM_Distances)->Unit(benchmark::kMicrosecond);

}  // namespace
