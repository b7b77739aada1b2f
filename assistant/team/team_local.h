// The team's side of a game database: which team the game shares with, and the outbox.
//
// Setting a team adds two tables and six triggers to the game database; a game without a team
// has neither, so the capture path costs nothing extra. The triggers catch every writer of the
// universe tables (sector capture, CIM download, TWX import, scripts) and note the part of the
// sector that changed in TeamParts with a change number; a sync sends the noted parts and clears
// the number only when the server has them, so nothing is lost while the server is away.
// Teammates' sightings are written with TeamLink.Pulling set inside their transaction, which
// keeps the triggers quiet: what comes in never goes back out as this player's.
//
//   TeamLink   one row: Url, Team, Server (the server's identity, for the pull position),
//              PulledRev (how far teammates' rows were taken in), Pulling, Changes (counter)
//   TeamParts  one row per (Sector, Part): Seen (game time of what is held), SeenBy (empty for
//              this player), Change (0 when the server has it, else a number that grows)
//
// Only the universe travels: warps, the port and the sector's contents. Visits, busts, team
// keys, ship passwords, scripts and logs never enter the outbox.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sqlite_db.h"
#include "team_merge.h"

namespace morva::team {

struct TeamLink {
    std::string url;
    std::string team;
    std::string server;
    std::int64_t pulledRev = 0;
};

// The team the game database shares with; nothing when no team is set.
std::optional<TeamLink> ReadTeamLink(sql::Database& db);

// Sets or changes the team (one transaction). A new server URL or team name starts taking in
// from the beginning and notes every part the database knows as waiting, so the new team gets
// what this player has seen.
void SetTeamLink(sql::Database& db, const std::string& url, const std::string& team);

// Leaves the team: the triggers and both tables go; the universe tables stay as they are.
void ClearTeamLink(sql::Database& db);

// Parts waiting for the server, oldest change first (at most `limit`).
struct Waiting {
    Sighting sighting;
    std::int64_t change = 0;
};
std::vector<Waiting> CollectWaiting(sql::Database& db, std::size_t limit = SIZE_MAX);
long long WaitingCount(sql::Database& db);

// After the server has committed them: clears the parts that did not change again meanwhile.
void MarkSent(sql::Database& db, const std::vector<Waiting>& sent);

// What the game database holds for one part (fields unknown and time 0 when it has no row).
Sighting ReadLocal(sql::Database& db, int sector, Part part);

// Merges teammates' sightings (normalized) into the game database in one transaction and moves
// the pull position to rev (and server). Returns how many parts changed.
int ApplyPulled(sql::Database& db, const std::vector<Sighting>& rows, std::int64_t rev,
                const std::string& server);

}  // namespace morva::team
