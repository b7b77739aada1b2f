// The team store on a PostgreSQL server, through libpq.
//
// One table holds every team's sightings, one row per (team, sector, part) with the merged
// knowledge, who wrote it last and a revision number (team_schema.h). Row-level security shows a
// player only the rows of the teams whose role they are a member of, so many teams can share one
// server: the server's administrator makes a role per team (NOLOGIN) and grants it to the
// players' login roles. Writers of one team hold the team's row lock for their transaction, so
// revisions of a team become visible in their order and "everything after revision N" misses
// nothing.
//
// Every call ends within the deadline (team_url.h): the server is told the same limits for
// statements and lock waits, and a server that does not answer in time is dropped. What comes
// from the server is outside input: a revision beyond the server's own, a time outside the
// window, a malformed row or one that knows nothing is refused and counted.
//
// The password never passes through morva: libpq takes it from PGPASSWORD, the password file
// (~/.pgpass or PGPASSFILE) or the server's own authentication. A URL holding one is refused.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "team_merge.h"
#include "team_url.h"

struct pg_conn;

namespace morva::team {

struct ServerError : std::runtime_error {
    ServerError(const std::string& what, bool lost) : std::runtime_error(what), unreachable(lost) {}
    // No connection, no answer in time, or the server busy (a lock held too long, shutting
    // down): nothing was changed and trying later may succeed.
    bool unreachable;
};

// Why a team name cannot be used (empty when it can): 1 to 63 bytes, no control characters.
std::string CheckTeamName(const std::string& team);

class TeamServer {
public:
    // Connects within the URL's deadline. Throws ServerError.
    explicit TeamServer(const std::string& url);
    ~TeamServer();
    TeamServer(const TeamServer&) = delete;
    TeamServer& operator=(const TeamServer&) = delete;

    // Creates or upgrades the team tables when they are missing or older (the first player with
    // the right to do so makes them), checks that the player belongs to the team and returns the
    // server's identity. Throws ServerError.
    std::string Prepare(const std::string& team);
    // The login role of the connection: the name teammates see.
    const std::string& Player() const { return player_; }

    // Merges the sightings into the team's rows in one transaction. beforeCommit runs just
    // before the commit (tests stop the server there). Returns how many rows changed.
    int Push(const std::string& team, const std::vector<Sighting>& parts,
             const std::function<void()>& beforeCommit = {});

    struct Pulled {
        std::vector<Sighting> rows;  // normalized for the universe; bad rows are left out
        std::int64_t rev = 0;        // the position to ask from next time
        int refused = 0;             // rows left out
        bool more = false;           // the limit was reached: ask again from rev
    };
    // At most `limit` rows after position `after`; a position beyond the server's newest
    // revision (another server's, or a forged one) starts again from the beginning.
    Pulled Pull(const std::string& team, std::int64_t after, int universeSize, int limit = 5000);

    // Asks to be told when a teammate pushes; WaitForNotice then waits up to ms for that and
    // answers whether it came; a notice from the connection ownPid (0: this one), the player's
    // own push, is no news. Both throw ServerError when the connection is gone.
    void Listen(const std::string& team);
    bool WaitForNotice(int ms, int ownPid = 0);
    // The server process serving this connection.
    int BackendPid() const;

    static constexpr int kSchemaVersion = 2;
    // How far ahead of the server's clock a sighting's time may be.
    static constexpr std::int64_t kFutureSlack = 300;

private:
    struct Result;
    Result Exec(const char* sql, const std::vector<std::string>& params = {});
    // Runs without throwing for a refusal (the result holds it); throws when the server is lost.
    Result Run(const char* sql, const std::vector<std::string>& params);
    void WaitSocket(short events);
    [[noreturn]] void Lost(const std::string& what);
    [[noreturn]] void Fail(const Result& failed);
    void Rollback();

    pg_conn* conn_ = nullptr;
    std::string player_;
    int deadlineSeconds_ = 5;
    std::int64_t deadline_ = 0;  // of the call under way, in steady-clock milliseconds
};

}  // namespace morva::team
