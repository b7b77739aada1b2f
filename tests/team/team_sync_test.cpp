// Team play against a real PostgreSQL server that the test starts itself: two players of one
// team end with the union of what both saw, another team sees nothing, a server that goes away in
// the middle of a sync costs nothing, and teammates' rows never go back out.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>
#include <memory>
#include <sstream>

#include "cli.h"
#include "repair.h"
#include "game_store.h"
#include "pg_server.h"
#include "sqlite_db.h"
#include "team_local.h"
#include "team_server.h"
#include "team_sync.h"
#include "team_game.h"
#include "team_schema.h"

namespace morva::team {
namespace {
namespace fs = std::filesystem;

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

TEST(TeamSync, TwoPlayersOfOneTeamEndWithTheUnion) {
    Game alice("alice"), bob("bob");
    alice.Join("alice", "Iron Fist");
    bob.Join("bob", "Iron Fist");
    alice.See(10, {11, 12}, 2, 500, 1000, "Fort Alice");
    bob.See(20, {21}, 1, 700, 1000);
    // Both saw sector 30; bob's report is newer.
    alice.See(30, {31}, 1, 111, 1000);
    bob.See(30, {31}, 1, 222, 2000);
    EXPECT_EQ(alice.Waiting(), 6);

    SyncOutcome a = alice.Sync();
    ASSERT_TRUE(a.Ok()) << a.error;
    EXPECT_EQ(a.pushed, 6);
    EXPECT_EQ(a.pulled, 0);
    SyncOutcome b = bob.Sync();
    ASSERT_TRUE(b.Ok()) << b.error;
    EXPECT_EQ(b.pushed, 6);
    EXPECT_EQ(b.pulled, 3) << "sector 10 whole; sector 30 was bob's newer already";
    // The open windows are told every sector the take-in brought, bob's own echoes too.
    EXPECT_EQ(b.arrived, (std::vector<int>{10, 20, 30}));
    a = alice.Sync();
    ASSERT_TRUE(a.Ok()) << a.error;
    EXPECT_EQ(a.pushed, 0);
    EXPECT_EQ(a.pulled, 4) << "sector 20 whole, sector 30's port (its contents only got bob's later time)";

    for (Game* g : {&alice, &bob}) {
        EXPECT_EQ(g->Warps(10), "11 12");
        EXPECT_EQ(g->Warps(20), "21");
        EXPECT_EQ(g->Fuel(10), 500);
        EXPECT_EQ(g->Fuel(20), 700);
        EXPECT_EQ(g->Fuel(30), 222) << "the newer sighting wins";
        EXPECT_EQ(g->Waiting(), 0) << "teammates' rows never go back out";
    }
    EXPECT_EQ(bob.Planet(10), "Fort Alice|no visit") << "a teammate's visit stays theirs";
    EXPECT_EQ(alice.Planet(10), "Fort Alice|visited");

    // A later sighting travels on the next sync, and the older one never comes back over it.
    alice.See(20, {21}, 1, 50, 3000);
    ASSERT_TRUE(alice.Sync().Ok());
    ASSERT_TRUE(bob.Sync().Ok());
    EXPECT_EQ(bob.Fuel(20), 50);
    ASSERT_TRUE(alice.Sync().Ok());
    EXPECT_EQ(alice.Fuel(20), 50);
}

TEST(TeamSync, AnotherTeamSeesNothingAndCannotWriteIntoIt) {
    Game alice("alice"), carol("carol");
    alice.Join("alice", "Iron Fist");
    alice.See(40, {41}, 1, 900, 1000, "Secret Base");
    ASSERT_TRUE(alice.Sync().Ok());

    carol.Join("carol", "corp_b");
    carol.See(50, {51}, 1, 300, 1000);
    SyncOutcome c = carol.Sync();
    ASSERT_TRUE(c.Ok()) << c.error;
    EXPECT_EQ(c.pulled, 0);
    EXPECT_EQ(carol.Warps(40), "none");
    SyncOutcome a = alice.Sync();
    ASSERT_TRUE(a.Ok());
    EXPECT_EQ(alice.Warps(50), "none");

    // Naming the other team's role is refused by the server, and nothing local changes.
    Game mallory("carol");
    mallory.Join("carol", "Iron Fist");
    mallory.See(60, {61}, 1, 1, 1000);
    const SyncOutcome m = mallory.Sync();
    EXPECT_FALSE(m.Ok());
    EXPECT_FALSE(m.unreachable);
    EXPECT_NE(m.error.find("not a member"), std::string::npos) << m.error;
    EXPECT_EQ(mallory.Waiting(), 3);
    EXPECT_EQ(mallory.Warps(40), "none");

    // Even with SQL of its own, a login sees only its teams' rows.
    EXPECT_NO_THROW(gServer->Admin("SET ROLE carol; DO $$ BEGIN IF (SELECT count(*) FROM morva.part WHERE team <> "
                                   "'corp_b') <> 0 THEN RAISE 'leak'; END IF; END $$;"));
    EXPECT_ANY_THROW(gServer->Admin("SET ROLE carol; INSERT INTO morva.part (team, sector, part, seen, body, rev) "
                                    "VALUES ('Iron Fist', 1, 0, 1, '', 1)"));
    EXPECT_ANY_THROW(gServer->Admin("SET ROLE carol; DELETE FROM morva.part"));
}

TEST(TeamSync, AServerStoppedMidSyncLosesNothing) {
    Game alice("alice"), bob("bob");
    alice.Join("alice", "Iron Fist");
    bob.Join("bob", "Iron Fist");
    alice.See(70, {71, 72}, 2, 400, 5000, "Outpost");
    ASSERT_EQ(alice.Waiting(), 3);

    // The server goes away inside the push's transaction.
    SyncHooks stopBeforeCommit;
    stopBeforeCommit.beforePushCommit = [] { gServer->Stop(); };
    SyncOutcome a = alice.Sync(stopBeforeCommit);
    EXPECT_TRUE(a.unreachable) << a.error;
    EXPECT_EQ(a.waiting, 3);
    EXPECT_EQ(TeamStatusText(a), "Team: 3 waiting, server unreachable");
    a = alice.Sync();
    EXPECT_TRUE(a.unreachable);
    EXPECT_EQ(alice.Waiting(), 3) << "the changes wait";
    gServer->Start();

    // The server goes away after it has the parts: they leave the outbox, and taking in waits.
    SyncHooks stopAfterCommit;
    stopAfterCommit.afterPushCommit = [] { gServer->Stop(); };
    a = alice.Sync(stopAfterCommit);
    EXPECT_TRUE(a.unreachable) << a.error;
    EXPECT_EQ(a.waiting, 0);
    EXPECT_EQ(TeamStatusText(a), "Team: server unreachable") << "nothing to send, and nothing comes in";
    gServer->Start();
    a = alice.Sync();
    ASSERT_TRUE(a.Ok()) << a.error;
    EXPECT_EQ(a.waiting, 0);
    EXPECT_EQ(TeamStatusText(a), "Team: up to date");

    const SyncOutcome b = bob.Sync();
    ASSERT_TRUE(b.Ok()) << b.error;
    EXPECT_EQ(bob.Warps(70), "71 72");
    EXPECT_EQ(bob.Fuel(70), 400);
    EXPECT_EQ(bob.Planet(70), "Outpost|no visit");
}

TEST(TeamSync, PlayersSyncingAtOnceAllEndWithTheUnionAndTheNewest) {
    constexpr int kPlayers = 5;
    std::vector<std::unique_ptr<Game>> games;
    for (int p = 0; p < kPlayers; ++p) {
        games.push_back(std::make_unique<Game>("p"));
        games.back()->Join("p" + std::to_string(p + 1), "Iron Fist");
        for (int s = 0; s < 20; ++s) games.back()->See(1000 + p * 100 + s, {1, 2}, 2, 10 + p, 3000);
        // One sector all saw, each at another time: the last player's is the newest.
        games.back()->See(2000, {1}, 1, 100 + p, 4000 + p);
    }
    for (int round = 0; round < 2; ++round) {
        std::vector<std::thread> players;
        std::vector<SyncOutcome> outcomes(kPlayers);
        for (int p = 0; p < kPlayers; ++p)
            players.emplace_back([&, p] { outcomes[p] = games[p]->Sync(); });
        for (std::thread& t : players) t.join();
        for (const SyncOutcome& o : outcomes) ASSERT_TRUE(o.Ok()) << o.error;
    }
    for (int p = 0; p < kPlayers; ++p) {
        for (int q = 0; q < kPlayers; ++q) EXPECT_EQ(games[p]->Fuel(1000 + q * 100 + 19), 10 + q) << p << " " << q;
        EXPECT_EQ(games[p]->Fuel(2000), 100 + kPlayers - 1) << p;
    }
}

TEST(TeamSync, EveryWriterReachesTheOutboxOnlyWhileATeamIsSet) {
    Game g("alice");
    g.See(80, {81}, 1, 10, 1000);
    {
        sql::Database db = sql::Database::Open(g.path);
        EXPECT_FALSE(ReadTeamLink(db).has_value());
        EXPECT_FALSE(db.TableExists("TeamParts")) << "a game without a team keeps its plain tables";
    }
    g.Join("alice", "Iron Fist");
    EXPECT_EQ(g.Waiting(), 3) << "what was known before joining goes out too";
    {
        sql::Database db = sql::Database::Open(g.path);
        // Any writer, scripts included: plain SQL on the universe tables.
        db.Exec("UPDATE SectorInfo SET density = 500 WHERE Sector = 80;"
                "INSERT INTO ZTM (Sector, WarpOne) VALUES (90, 91);"
                "UPDATE SectorInfo SET lastrobbeddate = '2026-01-01', lastrobbedtime = '10:00:00', LastUpdated = 9 "
                "WHERE Sector = 80;");
        const std::vector<Waiting> waiting = CollectWaiting(db);
        ASSERT_EQ(waiting.size(), 3u) << "a bust is not a sighting";
        EXPECT_EQ(waiting.back().sighting.part, Part::Contents);
        EXPECT_EQ(std::get<std::int64_t>(waiting.back().sighting.fields[1]), 500);
        ClearTeamLink(db);
        EXPECT_FALSE(db.TableExists("TeamParts"));
        db.Exec("UPDATE Port SET FuelAmount = 1 WHERE Sector = 80");  // no trigger left behind
    }
    EXPECT_EQ(GameStore::CheckSchema(g.path), "");
}

// Waits up to 20 s for a condition the background sync is to bring about.
bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 400; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

TEST(TeamBackgroundSync, ChangesGoOutAndTeammatesComeInWhileTheGameIsOpen) {
    Game alice("alice"), bob("bob");
    alice.Join("alice", "Iron Fist");
    bob.Join("bob", "Iron Fist");
    std::mutex m;
    std::vector<std::string> statuses;
    int arrived = 0;
    TeamBackground::Callbacks callbacks;
    callbacks.status = [&](const std::string& text) {
        std::lock_guard lock(m);
        statuses.push_back(text);
    };
    callbacks.pulled = [&](int parts) {
        std::lock_guard lock(m);
        arrived += parts;
    };
    TeamBackground background(alice.path, 5000, callbacks);
    auto lastStatus = [&] {
        std::lock_guard lock(m);
        return statuses.empty() ? std::string() : statuses.back();
    };
    ASSERT_TRUE(Eventually([&] { return lastStatus() == "Team: up to date"; })) << lastStatus();

    // The capture records a sector in alice's game: it reaches the server by itself.
    alice.See(900, {901, 902}, 2, 321, 7000);
    ASSERT_TRUE(Eventually([&] { return alice.Waiting() == 0; }));
    ASSERT_TRUE(bob.Sync().Ok());
    EXPECT_EQ(bob.Fuel(900), 321);

    // Bob's sync is announced to alice's open game, which takes it in.
    {
        std::lock_guard lock(m);
        arrived = 0;
    }
    bob.See(910, {911}, 1, 654, 7000);
    ASSERT_TRUE(bob.Sync().Ok());
    ASSERT_TRUE(Eventually([&] { return alice.Fuel(910) == 654; }));
    EXPECT_TRUE(Eventually([&] {
        std::lock_guard lock(m);
        return arrived >= 3;
    }));

    // The server goes away: the status says so at once, also with nothing to send, and the
    // changes wait; back, they go out.
    gServer->Stop();
    EXPECT_TRUE(Eventually([&] { return lastStatus() == "Team: server unreachable"; })) << lastStatus();
    alice.See(920, {921}, 1, 987, 7000);
    EXPECT_TRUE(Eventually([&] { return lastStatus() == "Team: 3 waiting, server unreachable"; })) << lastStatus();
    gServer->Start();
    EXPECT_TRUE(Eventually([&] { return lastStatus() == "Team: up to date"; })) << lastStatus();
    EXPECT_EQ(alice.Waiting(), 0);
    background.Stop();
}

// The repair utility's run, answering Yes.
class YesUi : public calvex::RepairUi {
public:
    calvex::Answer Show(const std::string&, const std::string&, calvex::Buttons) override { return calvex::Answer::Yes; }
    void ShowProgress(const std::string&, int) override {}
    void SetProgress(int) override {}
    void CloseProgress() override {}
    void ProcessEvents() override {}
};

TEST(TeamCli, SetSyncStatusAndTheirExitCodes) {
    Game scratch("cli");
    const std::string f = scratch.folder.string();
    ASSERT_EQ(Cli({"game", "create", "--folder", f, "Alpha", "--address", "127.0.0.1", "--port", "2002", "--universe",
                   "5000"}).status,
              0);
    const std::string db = f + "/Alpha/MORVADataBase.mdb";

    // Bad input: exit 2, nothing stored.
    CliResult r = Cli({"team", "set", "--folder", f, "Alpha", "--url", "postgresql://alice:secret@h/morva", "--team", "X"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("must not hold a password"), std::string::npos) << r.err;
    EXPECT_EQ(Cli({"team", "set", "--folder", f, "Alpha", "--url", gServer->Url("alice")}).status, 2);
    EXPECT_EQ(Cli({"team", "set", "--folder", f, "Nowhere", "--url", gServer->Url("alice"), "--team", "X"}).status, 2);
    r = Cli({"team", "sync", "--folder", f, "Alpha"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("has no team"), std::string::npos) << r.err;
    EXPECT_EQ(Cli({"team", "status", "--folder", f}).out, "Alpha\tno team\n");

    r = Cli({"team", "set", "--folder", f, "Alpha", "--url", gServer->Url("alice"), "--team", "Iron Fist"});
    ASSERT_EQ(r.status, 0) << r.err;
    {
        GameStore store;
        store.SetPath(db);
        store.AddWarps(4000, {4001, 4002}, 2);
        ASSERT_TRUE(store.Commit());
    }
    EXPECT_EQ(Cli({"team", "status", "--folder", f}).out,
              "Alpha\tteam Iron Fist at " + gServer->Url("alice") + "\t1 waiting\n");
    r = Cli({"team", "sync", "--folder", f, "Alpha"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("pushed 1, pulled ", 0), 0u) << r.out;
    EXPECT_EQ(Cli({"team", "status", "--folder", f, "Alpha"}).out,
              "Alpha\tteam Iron Fist at " + gServer->Url("alice") + "\t0 waiting\n");

    // No server at the URL: exit 3, the changes wait.
    const std::string gone = "postgresql:///morva?host=" + f + "/no-server&user=alice&connect_timeout=2";
    ASSERT_EQ(Cli({"team", "set", "--folder", f, "Alpha", "--url", gone, "--team", "Iron Fist"}).status, 0);
    r = Cli({"team", "sync", "--folder", f, "Alpha"});
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.err.find("cannot reach the team server"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("parts wait for the next sync"), std::string::npos) << r.err;
    EXPECT_EQ(Cli({"team", "status", "--folder", f, "Alpha"}).out.find("\t0 waiting"), std::string::npos)
        << "a new server gets everything known";

    EXPECT_EQ(Cli({"team", "leave", "--folder", f, "Alpha"}).status, 0);
    EXPECT_EQ(Cli({"team", "status", "--folder", f, "Alpha"}).out, "Alpha\tno team\n");
    EXPECT_NE(Cli({"help"}).out.find("morva-cli team sync"), std::string::npos);

    // The repair utility compacts a game with a team and keeps its outbox working.
    ASSERT_EQ(Cli({"team", "set", "--folder", f, "Alpha", "--url", gServer->Url("alice"), "--team", "Iron Fist"}).status,
              0);
    const long long waiting = [&] {
        sql::Database d = sql::Database::Open(db, sql::OpenMode::ReadOnly);
        return WaitingCount(d);
    }();
    YesUi ui;
    const calvex::RepairReport report = calvex::RunRepair(f, ui);
    EXPECT_EQ(report.repaired.size(), 2u) << "the registry and the game";
    EXPECT_TRUE(report.damaged.empty());
    sql::Database d = sql::Database::Open(db);
    EXPECT_EQ(WaitingCount(d), waiting);
    d.Exec("INSERT INTO WarpUniverse (Sector, WarpOne) VALUES (4999, 1)");
    EXPECT_EQ(WaitingCount(d), waiting + 1) << "the triggers survived the compaction";
}

TEST(TeamCli, NoSecretIsStoredOrPrintedEvenFromAnOlderGame) {
    Game scratch("cli");
    const std::string f = scratch.folder.string();
    ASSERT_EQ(Cli({"game", "create", "--folder", f, "Beta", "--address", "127.0.0.1", "--port", "2002", "--universe",
                   "5000"}).status,
              0);
    const std::string secret = gServer->Url("alice") + "&sslpassword=SECRET";
    CliResult r = Cli({"team", "set", "--folder", f, "Beta", "--url", secret, "--team", "Iron Fist"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ((r.out + r.err).find("SECRET"), std::string::npos) << r.err;
    r = Cli({"team", "set", "--folder", f, "Beta", "--url", "postgresql://alice:SECRET@[h/morva", "--team", "X"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ((r.out + r.err).find("SECRET"), std::string::npos) << r.err;

    // An older morva stored such a URL: it is shown masked, and a sync asks for a new one.
    {
        sql::Database db = sql::Database::Open(f + "/Beta/MORVADataBase.mdb");
        SetTeamLink(db, secret, "Iron Fist");
    }
    r = Cli({"team", "status", "--folder", f, "Beta"});
    EXPECT_EQ(r.out.find("SECRET"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sslpassword=***"), std::string::npos) << r.out;
    r = Cli({"team", "sync", "--folder", f, "Beta"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ((r.out + r.err).find("SECRET"), std::string::npos) << r.err;
}

TEST(TeamSync, AServerOfTheFirstVersionIsUpgradedWithoutLosingRows) {
    gServer->Admin("CREATE DATABASE first_version", "postgres");
    gServer->Admin(std::string("BEGIN;") + schema::kCreateInfo + schema::kUpgrades[0] +
                       "UPDATE morva.info SET version = 1; COMMIT;",
                   "first_version");
    // What players of that version wrote, with a revision and a time a member forged.
    test::PgSession old(*gServer, "bob", "first_version");
    ASSERT_EQ(old.Try("INSERT INTO morva.part (team, sector, part, seen, body, rev) SELECT 'Iron Fist', s, 1, 1000, "
                      "'1,' || s || ',100,200,90,80,70', nextval('morva.rev') FROM generate_series(1, 50) s"),
              "");
    ASSERT_EQ(old.Try("UPDATE morva.part SET rev = 9223372036854775807, seen = 2147483647 WHERE sector = 50"), "");
    std::string serverId;
    ASSERT_EQ(old.Try("SELECT server FROM morva.info", &serverId), "");

    // Alice's game took that row in with the old version: its position is the forged one.
    Game alice("alice"), bob("bob");
    for (auto [g, user] : {std::pair{&alice, "alice"}, std::pair{&bob, "bob"}}) {
        sql::Database db = sql::Database::Open(g->path);
        SetTeamLink(db, gServer->Url(user, "first_version"), "Iron Fist");
    }
    {
        sql::Database db = sql::Database::Open(alice.path);
        sql::Statement s = db.Prepare("UPDATE TeamLink SET PulledRev = 9223372036854775807, Server = ?");
        s.Bind(1, serverId);
        s.Run();
    }
    SyncOutcome a = alice.Sync();
    EXPECT_FALSE(a.Ok());
    EXPECT_FALSE(a.unreachable);
    EXPECT_NE(a.error.find("owner"), std::string::npos) << "a player may not upgrade: " << a.error;

    TeamServer(gServer->Url("postgres", "first_version")).Prepare("Iron Fist");
    a = alice.Sync();
    ASSERT_TRUE(a.Ok()) << a.error;
    EXPECT_EQ(alice.Fuel(1), 1);
    EXPECT_EQ(alice.Fuel(50), 50) << "every row stays, the forged one tamed";
    std::string count;
    ASSERT_EQ(old.Try("SELECT count(*) FROM morva.part WHERE seen <= extract(epoch FROM now()) + 300", &count), "");
    EXPECT_EQ(count, "50");

    bob.See(60, {61}, 1, 66, 1000);
    ASSERT_TRUE(bob.Sync().Ok());
    ASSERT_TRUE(alice.Sync().Ok());
    EXPECT_EQ(alice.Fuel(60), 66) << "alice's take-in goes on after the upgrade";
}

}  // namespace
}  // namespace morva::team
