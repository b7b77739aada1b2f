// The team store on a PostgreSQL server, through libpq.
//
// One table holds every team's sightings, one row per (team, sector, part) with the merged
// knowledge, who wrote it last and a revision number. Row-level security shows a player only the
// rows of the teams whose role they are a member of, so many teams can share one server: the
// server's administrator makes a role per team (NOLOGIN) and grants it to the players' login
// roles. Writers of one team take the team's advisory lock for their transaction, so revisions
// of a team become visible in their order and "everything after revision N" misses nothing.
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

struct pg_conn;

namespace morva::team {

struct ServerError : std::runtime_error {
    ServerError(const std::string& what, bool lost) : std::runtime_error(what), unreachable(lost) {}
    bool unreachable;  // no connection (refused, timed out, dropped): nothing was changed
};

// Why a server URL cannot be stored (empty when it can): not a libpq URI or connection string,
// or it holds a password.
std::string CheckServerUrl(const std::string& url);
// Why a team name cannot be used (empty when it can): 1 to 63 bytes, no control characters.
std::string CheckTeamName(const std::string& team);

class TeamServer {
public:
    // Connects (waiting at most connectTimeout seconds unless the URL says otherwise).
    // Throws ServerError.
    explicit TeamServer(const std::string& url, int connectTimeout = 5);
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
    };
    Pulled Pull(const std::string& team, std::int64_t after, int universeSize);

    // Asks to be told when a teammate pushes; WaitForNotice then waits up to ms for that and
    // answers whether it came. Both throw ServerError when the connection is gone.
    void Listen(const std::string& team);
    bool WaitForNotice(int ms);

    static constexpr int kSchemaVersion = 1;

private:
    struct Result;
    Result Exec(const char* sql, const std::vector<std::string>& params = {});
    [[noreturn]] void Throw(const std::string& what);

    pg_conn* conn_ = nullptr;
    std::string player_;
};

}  // namespace morva::team
