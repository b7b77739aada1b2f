// morva-cli team: a game's team on a PostgreSQL server.
//
//   morva-cli team set [--folder F] GAME --url URL --team NAME   join (or change) the team
//   morva-cli team leave [--folder F] GAME                       stop sharing
//   morva-cli team sync [--folder F] GAME                        send what is new, take in the team's
//   morva-cli team status [--folder F] [GAME]                    what is waiting
//
// Exit status: 0 done; 2 bad input (also a URL holding a password, a game without a team);
// 3 the server cannot be reached (nothing local changed, the changes wait); 1 other failures.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "team_sync.h"

namespace morva::cli {

extern const char* const kTeamUsage;

// args[0] is "team"; returns the exit status; bad input is thrown as std::invalid_argument.
int RunTeam(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::string& gamesFolder);

// While `morva-cli session` runs: the game's team sync in the background (nothing when the game
// has no team). Its status lines ("Team: up to date", ...) reach err through post, on the
// session's own thread.
std::unique_ptr<team::TeamBackground> StartSessionTeamSync(const std::string& gameDatabase, int universeSize,
                                                           std::function<void(std::function<void()>)> post,
                                                           std::ostream& err);
// At the session's end: stops the background sync and sends what the last chunks recorded
// (what cannot be sent waits for the next sync).
void FinishSessionTeamSync(std::unique_ptr<team::TeamBackground>& sync, const std::string& gameDatabase,
                           int universeSize, std::ostream& err);

}  // namespace morva::cli
