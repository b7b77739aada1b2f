// Team play against a server that hangs, a hostile teammate and another team, on a real
// PostgreSQL server the test starts: every sync ends within its deadline with nothing lost,
// nothing a member writes stops a teammate's take-in or wins with a forged time, and another
// team neither locks this team out nor hears its notices.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "team_game.h"

namespace morva::team {
namespace {

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The deadline the tests' URLs set, and what a sync may take beyond it (its local database, on
// a loaded machine or under the sanitizers).
constexpr int kDeadline = 2;
constexpr double kWithinDeadline = kDeadline + 2.5;

void JoinQuick(Game& g, const std::string& user) {
    sql::Database db = sql::Database::Open(g.path);
    SetTeamLink(db, gServer->Url(user) + "&connect_timeout=" + std::to_string(kDeadline), "Iron Fist");
}

// Thaws the server however the test ends.
struct Frozen {
    Frozen() { gServer->Freeze(); }
    ~Frozen() { gServer->Thaw(); }
};

// A sync that must give up within the deadline and keep every change waiting.
void ExpectUnreachableInTime(Game& g, const std::function<SyncOutcome()>& sync, const char* what) {
    const long long waiting = g.Waiting();
    ASSERT_GT(waiting, 0) << what;
    const Clock::time_point start = Clock::now();
    const SyncOutcome o = sync();
    EXPECT_LT(SecondsSince(start), kWithinDeadline) << what;
    EXPECT_TRUE(o.unreachable) << what << ": " << o.error;
    EXPECT_EQ(o.waiting, waiting) << what;
}

TEST(TeamHostile, AFrozenServerEndsEverySyncWithinTheDeadlineAndLosesNothing) {
    Game alice("alice"), bob("bob");
    JoinQuick(alice, "alice");
    JoinQuick(bob, "bob");
    TeamSyncer connected(alice.path, 5000);
    ASSERT_TRUE(connected.Sync().Ok());
    alice.See(3110, {3111}, 1, 110, 1000);
    {
        Frozen frozen;
        ExpectUnreachableInTime(alice, [&] { return connected.Sync(); }, "a connection made before");
        ExpectUnreachableInTime(alice, [&] { return alice.Sync(); }, "a new connection");
    }
    ASSERT_TRUE(connected.Sync().Ok()) << "a dropped connection is made anew";
    alice.See(3120, {3121}, 1, 120, 1000);
    SyncHooks freezeBeforeCommit;
    freezeBeforeCommit.beforePushCommit = [] { gServer->Freeze(); };
    ExpectUnreachableInTime(alice, [&] { return alice.Sync(freezeBeforeCommit); }, "frozen inside the push");
    gServer->Thaw();

    const SyncOutcome a = alice.Sync();
    ASSERT_TRUE(a.Ok()) << a.error;
    EXPECT_EQ(a.waiting, 0);
    ASSERT_TRUE(bob.Sync().Ok());
    EXPECT_EQ(bob.Fuel(3110), 110);
    EXPECT_EQ(bob.Fuel(3120), 120);
}

TEST(TeamHostile, AServerLostMidSyncIsReportedAsLostAndADeadConnectionIsDropped) {
    const std::function<void()> stop = [] { gServer->Stop(); };
    const std::function<void()> terminate = [] {
        gServer->Admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'alice'");
    };
    struct Loss {
        const char* name;
        std::function<void()> SyncHooks::*point;
        const std::function<void()>& cause;
    };
    const std::vector<Loss> losses = {
        {"stopped before the commit", &SyncHooks::beforePushCommit, stop},
        {"stopped after the commit", &SyncHooks::afterPushCommit, stop},
        {"its session ended before the commit", &SyncHooks::beforePushCommit, terminate},
        {"its session ended after the commit", &SyncHooks::afterPushCommit, terminate},
    };
    Game alice("alice"), bob("bob");
    alice.Join("alice", "Iron Fist");
    bob.Join("bob", "Iron Fist");
    std::int64_t fuel = 0;
    for (int round = 0; round < 3; ++round) {
        for (const Loss& l : losses) {
            alice.See(3600, {3601}, 1, ++fuel, static_cast<std::int32_t>(1000 + fuel));
            SyncHooks hooks;
            hooks.*l.point = l.cause;
            const SyncOutcome o = alice.Sync(hooks);
            gServer->Start();
            EXPECT_TRUE(o.unreachable) << l.name << ": " << o.error;
            EXPECT_EQ(o.error.rfind("lost the team server", 0), 0u) << l.name << ": " << o.error;
        }
    }
    ASSERT_TRUE(alice.Sync().Ok());
    ASSERT_TRUE(bob.Sync().Ok());
    EXPECT_EQ(bob.Fuel(3600), fuel) << "nothing lost";

    // A kept connection the server ended is noticed while waiting for teammates, and the next
    // sync makes a new one.
    TeamSyncer kept(alice.path, 5000);
    ASSERT_TRUE(kept.Sync().Ok());
    terminate();
    EXPECT_FALSE(kept.WaitForTeammates(1000));
    alice.See(3600, {3601}, 1, ++fuel, static_cast<std::int32_t>(1000 + fuel));
    const SyncOutcome o = kept.Sync();
    EXPECT_TRUE(o.Ok()) << o.error;
}

TEST(TeamHostile, LocksOfAnotherTeamCostNothingAndATeammatesEndTheSyncInTime) {
    struct Attack {
        const char* name;
        const char* user;
        const char* sql;
        bool refused;      // the server refuses the statement
        bool stopsTheSync; // alice's sync ends unreachable within the deadline
    };
    const std::vector<Attack> attacks = {
        {"the old push lock's key", "carol", "SELECT pg_advisory_lock(hashtext('morva team ' || 'Iron Fist'))", false,
         false},
        {"locking the sightings whole", "carol", "BEGIN; LOCK TABLE morva.part IN ACCESS EXCLUSIVE MODE", true, false},
        {"locking them against writers", "carol", "BEGIN; LOCK TABLE morva.part IN SHARE MODE", true, false},
        {"locking the teams' table", "carol", "BEGIN; LOCK TABLE morva.team IN EXCLUSIVE MODE", true, false},
        {"locking the team's row", "carol", "BEGIN; SELECT * FROM morva.team WHERE team = 'Iron Fist' FOR UPDATE",
         false, false},
        {"writing into the team and staying", "carol",
         "BEGIN; INSERT INTO morva.part (team, sector, part, seen, body) VALUES ('Iron Fist', 3200, 1, 1, '1')", true,
         false},
        {"a teammate holding the team's row", "bob",
         "BEGIN; UPDATE morva.team SET pushed = now() WHERE team = 'Iron Fist'", false, true},
        {"a teammate holding a sighting", "bob",
         "BEGIN; UPDATE morva.part SET body = body WHERE team = 'Iron Fist' AND sector = 3200 AND part = 1", false,
         true},
    };
    Game alice("alice"), bob("bob");
    JoinQuick(alice, "alice");
    JoinQuick(bob, "bob");
    std::int64_t fuel = 1;
    alice.See(3200, {3201}, 1, fuel, 1000);
    ASSERT_TRUE(alice.Sync().Ok());
    for (const Attack& a : attacks) {
        test::PgSession attacker(*gServer, a.user);
        EXPECT_EQ(attacker.Try(a.sql).empty(), !a.refused) << a.name;
        alice.See(3200, {3201}, 1, ++fuel, 1000 + static_cast<std::int32_t>(fuel));
        if (a.stopsTheSync) {
            ExpectUnreachableInTime(alice, [&] { return alice.Sync(); }, a.name);
            continue;
        }
        // The attacker's session still holds what it took: any wait on it would end busy.
        const SyncOutcome o = alice.Sync();
        EXPECT_TRUE(o.Ok()) << a.name << ": " << o.error;
    }
    // The locks went with their sessions: what waited goes out.
    ASSERT_TRUE(alice.Sync().Ok());
    ASSERT_TRUE(bob.Sync().Ok());
    EXPECT_EQ(bob.Fuel(3200), fuel);
}

TEST(TeamHostile, AMembersOwnSqlCannotForgeRevisionsWritersOrTimes) {
    struct Attempt {
        const char* name;
        const char* sql;
        bool refused;
    };
    const std::vector<Attempt> attempts = {
        {"a revision of one's choosing", "UPDATE morva.part SET rev = 9223372036854775807 WHERE team = 'Iron Fist'",
         true},
        {"moving the revisions back", "SELECT setval('morva.rev', 1)", true},
        {"switching the server's trigger off", "ALTER TABLE morva.part DISABLE TRIGGER stamp", true},
        {"a writer of one's choosing", "UPDATE morva.part SET seen_by = 'alice' WHERE team = 'Iron Fist'", true},
        {"writing as the team's role",
         "SET ROLE \"Iron Fist\"; INSERT INTO morva.part (team, sector, part, seen, body) "
         "VALUES ('Iron Fist', 3301, 0, 1, '3302')",
         true},
        {"a huge row",
         "INSERT INTO morva.part (team, sector, part, seen, body) VALUES ('Iron Fist', 3303, 0, 1, repeat('1', 9000))",
         true},
        {"deleting the team's rows", "DELETE FROM morva.part WHERE team = 'Iron Fist'", true},
        {"a time far ahead", "INSERT INTO morva.part (team, sector, part, seen, body) "
                             "VALUES ('Iron Fist', 3302, 1, 2147483647, '1,999,5,5,50,50,50')",
         false},
    };
    Game alice("alice"), bob("bob");
    alice.Join("alice", "Iron Fist");
    bob.Join("bob", "Iron Fist");
    alice.See(3300, {3301}, 1, 10, 1000);
    ASSERT_TRUE(alice.Sync().Ok());
    for (const Attempt& a : attempts) {
        test::PgSession member(*gServer, "bob");
        EXPECT_EQ(member.Try(a.sql).empty(), !a.refused) << a.name;
    }
    test::PgSession admin(*gServer, "postgres");
    std::string bad;
    ASSERT_EQ(admin.Try("SELECT count(*) FROM morva.part WHERE rev > pg_sequence_last_value('morva.rev') "
                        "OR seen > extract(epoch FROM now()) + 300 OR seen_by NOT IN ('alice', 'bob', 'p1', 'p2', "
                        "'p3', 'p4', 'p5', 'carol')",
                        &bad),
              "");
    EXPECT_EQ(bad, "0") << "revisions, times and writers are the server's";

    // The forged time counts as a sighting a few minutes ahead: a later one of alice's wins.
    SyncOutcome a = alice.Sync();
    ASSERT_TRUE(a.Ok()) << a.error;
    EXPECT_EQ(alice.Fuel(3302), 999);
    alice.See(3302, {3303}, 1, 7, static_cast<std::int32_t>(std::time(nullptr) + 600));
    ASSERT_TRUE(alice.Sync().Ok());
    bob.See(3304, {3305}, 1, 44, 1000);
    ASSERT_TRUE(bob.Sync().Ok());
    EXPECT_EQ(bob.Fuel(3302), 7);
    a = alice.Sync();
    ASSERT_TRUE(a.Ok()) << a.error;
    EXPECT_EQ(alice.Fuel(3304), 44) << "alice's take-in goes on";
}

// What alice's game holds for a part: the warps, the fuel or the first planet.
std::string Held(Game& g, int sector, int part) {
    if (part == 0) return g.Warps(sector);
    if (part == 1) {
        const auto fuel = g.Fuel(sector);
        return fuel ? std::to_string(*fuel) : "none";
    }
    return g.Planet(sector);
}

std::string ContentsBody(std::int64_t navhaz, const Field& planet) {
    const Field U{std::int64_t{-1}}, K{std::int64_t{255}}, N{};
    return EncodeFields({Field(navhaz), U, K, U, U, K, N, U, U, U, U, planet, N, N, N, N, N});
}

TEST(TeamHostile, RowsTheServerDidNotStampAreRefusedOrNormalized) {
    // Rows an older server or its administrator let through: written with the trigger off.
    struct Row {
        const char* name;
        int sector, part;
        std::string seen, by, body, rev;
        std::string held;  // what alice's game holds afterwards
    };
    const std::string port = "1,500,100,200,90,80,70";
    const std::vector<Row> rows = {
        {"a time far ahead", 3401, 1, "2147483647", "bob", port, "", "none"},
        {"a time before the epoch", 3402, 1, "-2147483648", "bob", port, "", "none"},
        {"written as the team's role", 3403, 1, "1000", "Iron Fist", port, "", "none"},
        {"written by nobody", 3404, 1, "1000", "", port, "", "none"},
        {"warps unknown", 3405, 0, "1000", "bob", ",,,,,", "", "none"},
        {"a port unknown", 3406, 1, "1000", "bob", ",,,,,,", "", "none"},
        {"contents unknown", 3407, 2, "1000", "bob", ContentsBody(-1, Field()), "", "none"},
        {"a malformed body", 3408, 1, "1000", "bob", "zz", "", "none"},
        {"a warp to the sector itself", 3409, 0, "1000", "bob", "3409,3410", "", "3410"},
        {"a planet name of invalid UTF-8", 3410, 2, "1000", "bob", ContentsBody(0, Field(std::string("\xff\xc0\xed\xa0\x80" "Base\xe2\x82"))),
         "", "Base|no visit"},
        {"a revision beyond the server's", 3411, 1, "1000", "bob", port, "9223372036854775807", "none"},
    };
    Game alice("alice"), bob("bob");
    alice.Join("alice", "Iron Fist");
    bob.Join("bob", "Iron Fist");
    ASSERT_TRUE(alice.Sync().Ok());
    // Bodies are ASCII (EncodeFields): they go into the statement as they are.
    std::string statements = "ALTER TABLE morva.part DISABLE TRIGGER stamp;";
    for (const Row& r : rows)
        statements += "INSERT INTO morva.part (team, sector, part, seen, seen_by, body, rev) VALUES ('Iron Fist', " +
                      std::to_string(r.sector) + ", " + std::to_string(r.part) + ", " + r.seen + ", '" + r.by +
                      "', '" + r.body + "', " + (r.rev.empty() ? "nextval('morva.rev')" : r.rev) + ");";
    gServer->Admin(statements + "ALTER TABLE morva.part ENABLE TRIGGER stamp;");

    const SyncOutcome a = alice.Sync();
    ASSERT_TRUE(a.Ok()) << a.error;
    EXPECT_EQ(a.refused, 8);
    for (const Row& r : rows) EXPECT_EQ(Held(alice, r.sector, r.part), r.held) << r.name;

    // The forged revision did not move alice's position past the server's: take-in goes on.
    bob.See(3420, {3421}, 1, 42, 1000);
    ASSERT_TRUE(bob.Sync().Ok());
    ASSERT_TRUE(alice.Sync().Ok());
    EXPECT_EQ(alice.Fuel(3420), 42);
    gServer->Admin("DELETE FROM morva.part WHERE sector BETWEEN 3401 AND 3411");
}

TEST(TeamHostile, AnotherTeamHearsNoNoticeAndAFloodCostsOneTakeInEveryTwoSeconds) {
    Game alice("alice"), bob("bob");
    alice.Join("alice", "Iron Fist");
    bob.Join("bob", "Iron Fist");
    alice.See(3500, {3501}, 1, 5, 1000);
    ASSERT_TRUE(alice.Sync().Ok());
    TeamSyncer listening(bob.path, 5000);
    ASSERT_TRUE(listening.Sync().Ok());

    // Carol cannot read the team's channel, and the old name derived from the team's is silent.
    test::PgSession carol(*gServer, "carol");
    std::string seen, oldName;
    ASSERT_EQ(carol.Try("SELECT count(*) FROM morva.team WHERE team = 'Iron Fist'", &seen), "");
    EXPECT_EQ(seen, "0");
    ASSERT_EQ(carol.Try("SELECT 'morva_' || md5('Iron Fist')", &oldName), "");
    ASSERT_EQ(carol.Try("LISTEN \"" + oldName + "\""), "");
    alice.See(3510, {3511}, 1, 6, 1000);
    ASSERT_TRUE(alice.Sync().Ok());
    EXPECT_TRUE(listening.WaitForTeammates(3000)) << "the teammate hears it";
    EXPECT_EQ(carol.Notices(300), 0);

    // A teammate floods the channel: the listener takes in at most once every two seconds.
    ASSERT_TRUE(listening.Sync().Ok());
    std::string channel;
    ASSERT_EQ(test::PgSession(*gServer, "bob").Try("SELECT channel FROM morva.team WHERE team = 'Iron Fist'", &channel),
              "");
    std::atomic<bool> stop{false};
    std::thread flood([&] {
        test::PgSession flooder(*gServer, "bob");
        while (!stop)
            flooder.Try("SELECT pg_notify('" + channel + "', g::text) FROM generate_series(1, 200) g");
    });
    int takeIns = 0;
    const Clock::time_point start = Clock::now();
    while (SecondsSince(start) < 4.5) {
        if (!listening.WaitForTeammates(500)) continue;
        ++takeIns;
        const SyncOutcome o = listening.Sync();
        EXPECT_TRUE(o.Ok()) << o.error;
    }
    stop = true;
    flood.join();
    EXPECT_GE(takeIns, 1);
    EXPECT_LE(takeIns, 3);
}

}  // namespace
}  // namespace morva::team
