// The team tests' fixture: one PostgreSQL server for the whole program with two teams (a test
// program registers ServerEnvironment), and a player's game database made from the template.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <sstream>
#include <optional>
#include <string>
#include <unistd.h>

#include "cli.h"
#include "game_store.h"
#include "pg_server.h"
#include "sqlite_db.h"
#include "team_local.h"
#include "team_server.h"
#include "team_sync.h"

namespace morva::team {
namespace fs = std::filesystem;

// Set by ServerEnvironment only after its SetUp succeeds, and null otherwise. Game and the tests
// dereference it.
inline test::PgServer* gServer = nullptr;

class ServerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<test::PgServer>();
        // Team names are quoted identifiers in AddTeam, so a name with a space such as "Iron Fist"
        // works.
        server_->AddTeam("Iron Fist", {"alice", "bob", "p1", "p2", "p3", "p4", "p5"});
        server_->AddTeam("corp_b", {"carol"});
        // The database's owner makes the team tables once; players need no such right.
        TeamServer(server_->Url("postgres")).Prepare("Iron Fist");
        // Published only after Prepare succeeded, so a failed setup leaves it null.
        gServer = server_.get();
    }
    void TearDown() override {
        // Cleared before the server is destroyed so no dangling pointer remains.
        gServer = nullptr;
        server_.reset();
    }

private:
    std::unique_ptr<test::PgServer> server_;
};

// A game database of one player, made from the template, in a folder of its own.
struct Game {
    explicit Game(const std::string& name) {
        static int n = 0;
        // The pid plus a per-process counter gives each Game its own folder, even across test
        // processes running at once.
        folder = fs::temp_directory_path() / ("morva_team_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        // Clears leftovers from an earlier run that had the same pid, because copy_file with
        // default options fails if the target exists.
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "MORVADataBase.mdb").string();
        fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", path);
        (void)name;
    }
    ~Game() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void Join(const std::string& user, const std::string& team) {
        sql::Database db = sql::Database::Open(path);
        // Links the game to team via user's URL on the default morva database.
        SetTeamLink(db, gServer->Url(user), team);
    }
    // The capture's own writers: a warp list, a port report and a sector display.
    void See(int sector, std::array<std::int64_t, 6> warps, int count, std::int64_t fuel, std::int32_t stamp,
             const std::string& planet = "") {
        GameStore store;
        store.SetPath(path);
        // count says how many of the six warp slots are used.
        store.AddWarps(sector, warps, count);
        GameStore::CimPort port;
        port.sector = sector;
        port.amount = {fuel, 100, 200};
        port.percent = {90, 80, 70};
        port.type = 1;
        store.CimPortRow(port, stamp);
        SectorContents contents;
        contents.planets = {" ", " ", " ", " ", " ", " "};
        if (!planet.empty()) contents.planets[0] = planet;
        store.SectorDisplay(sector, 0, 0, 0, contents, stamp);
        // A failed commit fails the calling test at once.
        ASSERT_TRUE(store.Commit());
        store.Close();
    }
    std::optional<std::int64_t> Fuel(int sector) {
        sql::Database db = sql::Database::Open(path, sql::OpenMode::ReadOnly);
        sql::Statement s = db.Prepare("SELECT FuelAmount FROM Port WHERE Sector=?");
        s.Bind(1, std::int64_t{sector});
        // nullopt covers both a missing row and a null fuel amount.
        return s.Step() ? s.ColumnOptionalInt64(0) : std::nullopt;
    }
    std::string Warps(int sector) {
        sql::Database db = sql::Database::Open(path, sql::OpenMode::ReadOnly);
        sql::Statement s = db.Prepare("SELECT WarpOne, WarpTwo, WarpThree FROM WarpUniverse WHERE Sector=?");
        s.Bind(1, std::int64_t{sector});
        if (!s.Step()) return "none";
        std::string out;
        for (int i = 0; i < 3; ++i)
            if (!s.IsNull(i)) out += (out.empty() ? "" : " ") + std::to_string(s.ColumnInt64(i));
        return out;
    }
    std::string Planet(int sector) {
        sql::Database db = sql::Database::Open(path, sql::OpenMode::ReadOnly);
        sql::Statement s = db.Prepare("SELECT planet1, lastvisitdate FROM SectorInfo WHERE Sector=?");
        s.Bind(1, std::int64_t{sector});
        // Gives "name|visited" or "name|no visit", or "none" when the sector has no row.
        return s.Step() ? s.ColumnText(0) + "|" + (s.IsNull(1) ? "no visit" : "visited") : "none";
    }
    long long Waiting() {
        sql::Database db = sql::Database::Open(path, sql::OpenMode::ReadOnly);
        return WaitingCount(db);
    }
    SyncOutcome Sync(const SyncHooks& hooks = {}) { return SyncOnce(path, 5000, hooks); }

    fs::path folder;
    std::string path;
};

struct CliResult {
    int status;
    std::string out, err;
};
inline CliResult Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    // Runs the command line in-process, capturing its output and error streams as strings.
    const int status = cli::Run(args, out, err, MORVA_PROGRAM_DIR);
    return {status, out.str(), err.str()};
}

}  // namespace morva::team
