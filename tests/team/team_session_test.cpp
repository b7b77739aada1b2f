// End to end: a player's `morva-cli session` on the practice server records the universe while
// its team sync runs in the background; a teammate's game then holds what the player saw.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "game_store.h"
#include "pg_server.h"
#include "practice_run.h"
#include "sqlite_db.h"
#include "team_local.h"
#include "team_server.h"
#include "team_sync.h"
#include "universe.h"

namespace morva::test {
namespace {
namespace fs = std::filesystem;

class TeamSession : public e2e::PracticeRun {
protected:
    TeamSession() : PracticeRun("team_session") {}
    static void SetUpTestSuite() {
        pg = new PgServer();
        pg->AddTeam("Session Corp", {"ann_p", "bob_p"});
        team::TeamServer(pg->Url("postgres")).Prepare("Session Corp");
    }
    static void TearDownTestSuite() {
        delete pg;
        pg = nullptr;
    }
    static PgServer* pg;
};
PgServer* TeamSession::pg = nullptr;

TEST_F(TeamSession, WhatTheSessionRecordsReachesTheTeammate) {
    practice::GameOptions options;
    options.sectors = 1000;
    options.seed = 33;
    Serve(options, R"({"traders": {"ann": {"sector": 1}}})");
    ASSERT_EQ(Cli({"team", "set", "--folder", folder.string(), "Practice", "--url", pg->Url("ann_p"), "--team",
                   "Session Corp"}),
              0)
        << err.str();
    // Ann moves one warp on: the sector displays go into her game and out to the team.
    const practice::Universe world(1000, 33);
    const int next = world.At(1).warps.front();
    ASSERT_EQ(Cli({"session", "--folder", folder.string(), "--script", login, "ann", "--run", "move",
                   "sector=" + std::to_string(next), "answer=express", "Practice"}),
              0)
        << err.str();
    EXPECT_NE(err.str().find("Team: up to date"), std::string::npos) << err.str();

    const std::string annDb = (folder / "Practice" / "MORVADataBase.mdb").string();
    std::string annWarps;
    {
        sql::Database db = sql::Database::Open(annDb, sql::OpenMode::ReadOnly);
        EXPECT_EQ(team::WaitingCount(db), 0) << "everything recorded went out";
        sql::Statement s = db.Prepare("SELECT WarpOne FROM WarpUniverse WHERE Sector = ?");
        s.Bind(1, next);
        ASSERT_TRUE(s.Step()) << "the move showed sector " << next;
        annWarps = s.ColumnText(0);
    }

    const std::string bobDb = (folder / "bob.mdb").string();
    fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", bobDb);
    {
        sql::Database db = sql::Database::Open(bobDb);
        team::SetTeamLink(db, pg->Url("bob_p"), "Session Corp");
    }
    const team::SyncOutcome o = team::SyncOnce(bobDb, 1000);
    ASSERT_TRUE(o.Ok()) << o.error;
    EXPECT_GT(o.pulled, 0);
    sql::Database db = sql::Database::Open(bobDb, sql::OpenMode::ReadOnly);
    sql::Statement s = db.Prepare("SELECT WarpOne FROM WarpUniverse WHERE Sector = ?");
    s.Bind(1, next);
    ASSERT_TRUE(s.Step());
    EXPECT_EQ(s.ColumnText(0), annWarps);
    sql::Statement visit = db.Prepare("SELECT COUNT(*) FROM SectorInfo WHERE lastvisitdate IS NOT NULL");
    ASSERT_TRUE(visit.Step());
    EXPECT_EQ(visit.ColumnInt64(0), 0) << "ann's visits stay hers";
}

TEST_F(TeamSession, ASessionEndsAfterItsAutomationWithTheTeamServerFrozen) {
    practice::GameOptions options;
    options.sectors = 1000;
    options.seed = 34;
    Serve(options, R"({"traders": {"ann": {"sector": 1}}})");
    ASSERT_EQ(Cli({"team", "set", "--folder", folder.string(), "Practice", "--url",
                   pg->Url("ann_p") + "&connect_timeout=2", "--team", "Session Corp"}),
              0)
        << err.str();
    const practice::Universe world(1000, 34);
    const int next = world.At(1).warps.front();
    pg->Freeze();
    const auto start = std::chrono::steady_clock::now();
    const int status = Cli({"session", "--folder", folder.string(), "--script", login, "ann", "--run", "move",
                            "sector=" + std::to_string(next), "answer=express", "Practice"});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pg->Thaw();
    EXPECT_EQ(status, 0) << err.str();
    EXPECT_LT(seconds, 15.0) << "the background sync and the last one each give up within the deadline";
    EXPECT_NE(err.str().find("server unreachable"), std::string::npos) << err.str();

    // Nothing recorded was lost: it goes out once the server answers again.
    const std::string annDb = (folder / "Practice" / "MORVADataBase.mdb").string();
    const team::SyncOutcome o = team::SyncOnce(annDb, 1000);
    ASSERT_TRUE(o.Ok()) << o.error;
    EXPECT_GT(o.pushed, 0);
}

}  // namespace
}  // namespace morva::test
