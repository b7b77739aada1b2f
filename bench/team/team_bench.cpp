// Team play against a PostgreSQL server started for the run: a whole 20,000-sector universe
// going out and coming in, and ten players syncing at once (each ends with the union).
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "pg_server.h"
#include "sqlite_db.h"
#include "team_local.h"
#include "team_server.h"
#include "team_sync.h"

namespace {

using namespace morva;
constexpr int kUniverse = 20000;
constexpr const char kTeam[] = "bench corp";
// The ten players share their own team, so they take in only what they themselves sent.
constexpr const char kTenTeam[] = "ten corp";

test::PgServer& Server() {
    static std::unique_ptr<test::PgServer> server = [] {
        auto s = std::make_unique<test::PgServer>();
        s->AddTeam(kTeam, {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"});
        std::string ten = std::string("CREATE ROLE \"") + kTenTeam + "\" NOLOGIN;";
        for (int p = 0; p < 10; ++p) ten += std::string("GRANT \"") + kTenTeam + "\" TO p" + std::to_string(p) + ";";
        s->Admin(ten);
        team::TeamServer(s->Url("postgres")).Prepare(kTeam);
        return s;
    }();
    return *server;
}

// Sectors first..last fully known: six warps, a port with its report, contents with a planet.
void FillUniverse(const std::string& path, int first, int last, int stamp) {
    sql::Database db = sql::Database::Open(path);
    sql::Transaction tx(db);
    sql::Statement w = db.Prepare("INSERT OR REPLACE INTO WarpUniverse (Sector, WarpOne, WarpTwo, WarpThree, WarpFour, "
                                  "WarpFive, WarpSix) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    sql::Statement p = db.Prepare("INSERT OR REPLACE INTO Port (Sector, Type, FuelAmount, OrgAmount, EquipAmount, "
                                  "FuelPercent, OrgPercent, EquipPercent, LastUpdated) VALUES (?1, ?2, ?3, ?3, ?3, 90, "
                                  "80, 70, ?4)");
    sql::Statement c = db.Prepare("INSERT OR REPLACE INTO SectorInfo (Sector, navhaz, density, fighternumber, "
                                  "fightertype, FighterText, planet1, LastUpdated) VALUES (?1, 0, 100, 25, 3, "
                                  "'25 (yours) [Defensive]', 'Rock (M) Terra Nova', ?2)");
    for (int s = first; s <= last; ++s) {
        w.Reset();
        w.Bind(1, s);
        for (int i = 0; i < 6; ++i) w.Bind(2 + i, (s + i * 97) % kUniverse + 1);
        w.Run();
        p.Reset();
        p.Bind(1, s).Bind(2, s % 8 + 1).Bind(3, 1000 + s).Bind(4, stamp);
        p.Run();
        c.Reset();
        c.Bind(1, s).Bind(2, stamp);
        c.Run();
    }
    tx.Commit();
}

long long Count(const std::string& path, const char* sql) {
    sql::Database db = sql::Database::Open(path, sql::OpenMode::ReadOnly);
    sql::Statement s = db.Prepare(sql);
    return s.Step() ? s.ColumnInt64(0) : 0;
}

void Join(const std::string& path, const std::string& player, const char* team = kTeam) {
    sql::Database db = sql::Database::Open(path);
    team::SetTeamLink(db, Server().Url(player), team);
}

// Pushing: 60,000 parts (warps, port, contents of 20,000 sectors), all newer than the server's, in
// one transaction, and taking them back in.
void BM_TeamPushUniverse(benchmark::State& state) {
    const auto folder = bench::TempFolder("morva_team_push");
    const std::string path = bench::FreshDatabase(folder);
    FillUniverse(path, 1, kUniverse, 1000);
    Join(path, "p0");
    int stamp = 1000;
    for (auto _ : state) {
        state.PauseTiming();
        FillUniverse(path, 1, kUniverse, ++stamp);  // every port and contents seen again, later
        state.ResumeTiming();
        const team::SyncOutcome o = team::SyncOnce(path, kUniverse);
        if (!o.Ok() || o.pushed < 3 * kUniverse) state.SkipWithError(("push failed: " + o.error).c_str());
    }
    state.counters["parts"] = 3 * kUniverse;
}

// Taking in: a new teammate's empty game receives the whole universe.
void BM_TeamPullUniverse(benchmark::State& state) {
    const auto folder = bench::TempFolder("morva_team_pull");
    {
        const std::string source = bench::FreshDatabase(folder, "source.mdb");
        FillUniverse(source, 1, kUniverse, 500);
        Join(source, "p1");
        if (!team::SyncOnce(source, kUniverse).Ok()) state.SkipWithError("seeding the server failed");
    }
    for (auto _ : state) {
        state.PauseTiming();
        const std::string path = bench::FreshDatabase(folder);
        Join(path, "p2");
        state.ResumeTiming();
        const team::SyncOutcome o = team::SyncOnce(path, kUniverse);
        if (!o.Ok() || o.pulled < 3 * kUniverse) state.SkipWithError(("pull failed: " + o.error).c_str());
    }
    state.counters["parts"] = 3 * kUniverse;
}

// Ten players, each with 1,000 sectors of their own and 200 shared, sync at the same time; then
// each syncs once more and must hold all 10,200 sectors.
void BM_TeamTenPlayersAtOnce(benchmark::State& state) {
    const auto folder = bench::TempFolder("morva_team_ten");
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        std::vector<std::string> paths;
        for (int p = 0; p < 10; ++p) {
            paths.push_back(bench::FreshDatabase(folder, std::string("p").append(std::to_string(p)) + ".mdb"));
            const int base = 1 + p * 1000;
            FillUniverse(paths.back(), base, base + 999, 2000 + round);
            FillUniverse(paths.back(), 19001, 19200, 2000 + round * 10 + p);
            Join(paths.back(), std::string("p").append(std::to_string(p)), kTenTeam);
        }
        state.ResumeTiming();
        std::vector<std::thread> players;
        std::vector<team::SyncOutcome> outcomes(10);
        for (int p = 0; p < 10; ++p)
            players.emplace_back([&, p] { outcomes[p] = team::SyncOnce(paths[p], kUniverse); });
        for (std::thread& t : players) t.join();
        state.PauseTiming();
        for (int p = 0; p < 10; ++p) {
            const team::SyncOutcome again = team::SyncOnce(paths[p], kUniverse);
            if (!outcomes[p].Ok() || !again.Ok()) state.SkipWithError("a sync failed");
            if (Count(paths[p], "SELECT COUNT(*) FROM Port WHERE Sector BETWEEN 1 AND 10000 OR Sector BETWEEN 19001 "
                                "AND 19200") < 10000 + 200)
                state.SkipWithError("a player does not hold the union");
            // The shared sectors carry the newest sighting: the last player's.
            if (Count(paths[p], "SELECT MIN(LastUpdated) FROM Port WHERE Sector BETWEEN 19001 AND 19200") !=
                2000 + round * 10 + 9)
                state.SkipWithError("a shared sector lost its newest sighting");
        }
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_TeamPushUniverse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TeamPullUniverse)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TeamTenPlayersAtOnce)->Unit(benchmark::kMillisecond)->Iterations(2);
