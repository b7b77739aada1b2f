// Syncing a game database with its team: once (morva-cli team sync) or in the background while
// the game is open.
//
// A sync sends the waiting parts first and clears them only after the server committed them,
// then takes in what teammates added since the last position. A server that goes away at any
// point costs nothing: unsent parts stay waiting, a commit whose answer was lost is sent again
// (merging is idempotent), and an interrupted take-in leaves the game database and the position
// as they were.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morva::sql {
class Database;
}

namespace morva::team {

class TeamServer;

struct SyncOutcome {
    bool noTeam = false;      // the game has no team set
    bool unreachable = false; // no server: nothing local changed
    std::string error;        // one line when the sync failed
    int pushed = 0;           // parts sent
    int pulled = 0;           // parts of the game database a teammate's sighting changed
    int refused = 0;          // teammates' rows refused (malformed, forged time or writer)
    long long waiting = 0;    // parts still waiting afterwards
    std::vector<int> arrived; // ascending: the sectors teammates' sightings came for
    bool Ok() const { return !noTeam && error.empty(); }
};

// Test points inside a sync.
struct SyncHooks {
    std::function<void()> beforePushCommit;
    std::function<void()> afterPushCommit;  // the server has the parts, the outbox not yet cleared
};

// "Team: up to date", "Team: 12 waiting", "Team: 12 waiting, server unreachable",
// "Team: 12 waiting, <why>"; with nothing waiting "Team: server unreachable", "Team: <why>".
std::string TeamStatusText(const SyncOutcome& outcome);

// Keeps the server connection between syncs of one game database.
class TeamSyncer {
public:
    TeamSyncer(std::string gameDatabasePath, int universeSize);
    ~TeamSyncer();
    SyncOutcome Sync(const SyncHooks& hooks = {});
    // Waits up to ms for a teammate's push (false at once when not connected). Notices coming
    // faster than one take-in every two seconds are gathered into one answer.
    bool WaitForTeammates(int ms);
    // Whether the server connection is up (it goes when a sync or a wait finds the server gone).
    bool Connected() const { return server_ != nullptr; }
    // Parts waiting in the game database (0 without a team or a readable database).
    long long Waiting() const;

private:
    void PushWaiting(sql::Database& db, const SyncHooks& hooks, SyncOutcome& o);
    void PullNew(sql::Database& db, std::int64_t from, SyncOutcome& o);
    std::string path_;
    int universe_;
    std::unique_ptr<TeamServer> server_;
    // Listens on a connection of its own: a flood of notices never reaches the sync's queries.
    std::unique_ptr<TeamServer> listener_;
    std::string url_, team_, serverId_;
    std::chrono::steady_clock::time_point lastTakeIn_{};
    bool noticed_ = false;  // a notice came while taking in had to wait
};

// One sync; never throws.
SyncOutcome SyncOnce(const std::string& gameDatabasePath, int universeSize, const SyncHooks& hooks = {});

// The background sync of an open game: local changes go out within a second, teammates' come in
// when the server tells of them (and every half minute in case a notice was missed), an
// unreachable server is tried again every few seconds. The callbacks run on the worker thread.
class TeamBackground {
public:
    struct Callbacks {
        std::function<void(const std::string& statusText)> status;  // when the text changes
        std::function<void(int changedParts)> pulled;                // teammates' sightings arrived
        // The same news for the open windows: the sectors the sightings came for.
        std::function<void(const std::vector<int>& sectors)> arrived;
    };
    TeamBackground(std::string gameDatabasePath, int universeSize, Callbacks callbacks);
    ~TeamBackground();  // stops and joins
    void Stop();
    // Makes the worker look for waiting parts now.
    void Nudge();

private:
    void Run();
    std::string path_;
    int universe_;
    Callbacks callbacks_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    bool nudged_ = false;
    std::thread thread_;
};

}  // namespace morva::team
