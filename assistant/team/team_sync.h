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
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace morva::team {

class TeamServer;

struct SyncOutcome {
    bool noTeam = false;      // the game has no team set
    bool unreachable = false; // no server: nothing local changed
    std::string error;        // one line when the sync failed
    int pushed = 0;           // parts sent
    int pulled = 0;           // parts of the game database a teammate's sighting changed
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
// "Team: 12 waiting, <why>".
std::string TeamStatusText(const SyncOutcome& outcome);

// Keeps the server connection between syncs of one game database.
class TeamSyncer {
public:
    TeamSyncer(std::string gameDatabasePath, int universeSize);
    ~TeamSyncer();
    SyncOutcome Sync(const SyncHooks& hooks = {});
    // Waits up to ms for a teammate's push (false at once when not connected).
    bool WaitForTeammates(int ms);
    // Parts waiting in the game database (0 without a team or a readable database).
    long long Waiting() const;

private:
    std::string path_;
    int universe_;
    std::unique_ptr<TeamServer> server_;
    std::string url_, team_, serverId_;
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
