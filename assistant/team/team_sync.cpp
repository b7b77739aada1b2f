/*
 * Keeps a game database in step with its team server, and drives that from a background thread.
 * TeamSyncer owns two server connections: one for pushes and pulls, and one that only listens for
 * teammates' notices. It opens them again whenever the game's link names another URL or team, or
 * an earlier call dropped them. Each Sync pushes the outbox in batches, then pulls from the stored
 * position until the server has no more. TeamBackground's worker owns one TeamSyncer and shares
 * only stop_ and nudged_ with other threads, both under mutex_.
 */
#include "team_sync.h"

#include <algorithm>
#include <chrono>

#include "sqlite_db.h"
#include "team_local.h"
#include "team_server.h"

namespace morva::team {

std::string TeamStatusText(const SyncOutcome& o) {
    if (o.noTeam) return "Team: none";
    if (o.waiting == 0 && o.error.empty()) return "Team: up to date";
    // With nothing to send the trouble still matters: teammates' changes do not come in.
    std::string text = o.waiting == 0 ? std::string("Team:") : "Team: " + std::to_string(o.waiting) + " waiting,";
    if (o.unreachable) return text + " server unreachable";
    // Reached with an error and no unreachable flag: 12 waiting and error "x" give "Team: 12
    // waiting, x", and nothing waiting gives "Team: x".
    if (!o.error.empty()) return text + " " + o.error;
    // Only a waiting count above zero with no error gets here, e.g. "Team: 12 waiting".
    return "Team: " + std::to_string(o.waiting) + " waiting";
}

TeamSyncer::TeamSyncer(std::string path, int universe) : path_(std::move(path)), universe_(universe) {}
TeamSyncer::~TeamSyncer() = default;

// Opens the database read-only on each call, so the worker can poll it between syncs without
// keeping it open; any database error reads as nothing waiting.
long long TeamSyncer::Waiting() const {
    try {
        sql::Database db = sql::Database::Open(path_, sql::OpenMode::ReadOnly);
        return WaitingCount(db);
    } catch (const sql::Error&) {
        return 0;
    }
}

// In batches that each fit in the server's deadline; each batch leaves the outbox only once the
// server has committed it.
void TeamSyncer::PushWaiting(sql::Database& db, const SyncHooks& hooks, SyncOutcome& o) {
    constexpr std::size_t kBatch = 5000;
    while (true) {
        const std::vector<team::Waiting> waiting = CollectWaiting(db, kBatch);
        std::vector<Sighting> send;
        // Only collected entries for which Knows holds are sent, yet MarkSent clears the whole
        // batch, and o.pushed counts only what was sent. A Push that throws skips MarkSent, so the
        // batch stays waiting for the next Sync.
        for (const team::Waiting& w : waiting)
            if (Knows(w.sighting)) send.push_back(w.sighting);
        server_->Push(team_, send, hooks.beforePushCommit);
        o.pushed += static_cast<int>(send.size());
        if (hooks.afterPushCommit) hooks.afterPushCommit();
        MarkSent(db, waiting);
        // A short batch means the outbox is drained; a batch of exactly 5000 costs one more round,
        // which may push nothing.
        if (waiting.size() < kBatch) return;
    }
}

void TeamSyncer::PullNew(sql::Database& db, std::int64_t from, SyncOutcome& o) {
    TeamServer::Pulled pulled;
    do {
        // Each page is applied with its own rev and the server identity, and the next page asks
        // from that rev. A ServerError midway leaves earlier pages applied and lastTakeIn_
        // unchanged.
        pulled = server_->Pull(team_, from, universe_);
        o.pulled += ApplyPulled(db, pulled.rows, pulled.rev, serverId_);
        o.refused += pulled.refused;
        // Every pulled row adds its sector whether or not it changed the database; the sort and
        // unique then make the list ascending without repeats, e.g. 7, 3, 7 gives 3, 7.
        for (const Sighting& row : pulled.rows) o.arrived.push_back(row.sector);
        from = pulled.rev;
    } while (pulled.more);
    std::sort(o.arrived.begin(), o.arrived.end());
    o.arrived.erase(std::unique(o.arrived.begin(), o.arrived.end()), o.arrived.end());
    // WaitForTeammates holds the next take-in back until two seconds after this.
    lastTakeIn_ = std::chrono::steady_clock::now();
}

SyncOutcome TeamSyncer::Sync(const SyncHooks& hooks) {
    SyncOutcome o;
    try {
        sql::Database db = sql::Database::Open(path_, sql::OpenMode::ReadWrite);
        const std::optional<TeamLink> link = ReadTeamLink(db);
        // Without a link the open connections are kept and waiting stays 0.
        if (!link) {
            o.noTeam = true;
            o.error = "no team is set for this game";
            return o;
        }
        try {
            // Both connections are built before either is stored, so a failure in Prepare or
            // Listen leaves server_ and listener_ empty and the next Sync connects again.
            if (!server_ || !listener_ || link->url != url_ || link->team != team_) {
                server_.reset();
                listener_.reset();
                auto server = std::make_unique<TeamServer>(link->url);
                // Prepare's answer identifies the server; it is compared with the server recorded
                // in the link to decide whether the stored position still applies.
                serverId_ = server->Prepare(link->team);
                auto listener = std::make_unique<TeamServer>(link->url);
                listener->Listen(link->team);
                server_ = std::move(server);
                listener_ = std::move(listener);
                url_ = link->url;
                team_ = link->team;
            }
            PushWaiting(db, hooks, o);
            // A server that is not the one pulled from before starts from its beginning.
            PullNew(db, serverId_ == link->server ? link->pulledRev : 0, o);
        } catch (const ServerError& e) {
            // Only a lost server drops the connections; a refusal keeps them. Either way the error
            // text reaches the status line.
            if (e.unreachable) {
                server_.reset();
                listener_.reset();
            }
            o.unreachable = e.unreachable;
            o.error = e.what();
        }
        // Counted even after a server error, so the status still shows what is left.
        o.waiting = WaitingCount(db);
    } catch (const sql::Error& e) {
        o.error = path_ + ": " + e.what();
    }
    return o;
}

bool TeamSyncer::WaitForTeammates(int ms) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kTakeInGap = std::chrono::seconds(2);
    if (!server_ || !listener_) return false;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    try {
        while (true) {
            const Clock::time_point open = lastTakeIn_ + kTakeInGap;
            // Example: a notice arrives 0.5 s after a take-in, during a 500 ms wait, and sets
            // noticed_. The loop then sleeps to the wait's end without reading more and returns
            // false. The flag carries into later calls, and the first one reaching two seconds
            // after the take-in answers true.
            if (noticed_ && Clock::now() >= open) {
                noticed_ = false;
                return true;
            }
            if (Clock::now() >= end) return false;
            // While a take-in has to wait, a flood of notices is left unread till then.
            const Clock::time_point until = noticed_ ? std::min(open, end) : end;
            if (noticed_) std::this_thread::sleep_until(until);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            // Passing the sync connection's pid keeps this syncer's own pushes from counting as
            // news.
            if (listener_->WaitForNotice(static_cast<int>(std::max<long long>(left, 0)), server_->BackendPid()))
                noticed_ = true;
        }
    } catch (const ServerError&) {
        // A lost listener or server drops both connections, so Connected turns false and the
        // worker makes a sync due.
        server_.reset();
        listener_.reset();
        return false;
    }
}

SyncOutcome SyncOnce(const std::string& path, int universe, const SyncHooks& hooks) {
    // The syncer and its connections last only for this one call.
    TeamSyncer syncer(path, universe);
    return syncer.Sync(hooks);
}

TeamBackground::TeamBackground(std::string path, int universe, Callbacks callbacks)
    : path_(std::move(path)), universe_(universe), callbacks_(std::move(callbacks)) {
    // Started in the body, after every member is initialized, since Run reads them at once.
    thread_ = std::thread([this] { Run(); });
}

TeamBackground::~TeamBackground() { Stop(); }

// Setting stop_ under the lock before notifying means a worker about to wait still sees it; the
// joinable check lets Stop run again from the destructor.
void TeamBackground::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

// Only cuts the worker's current sleep short; a flag raised while the worker is busy makes its
// next sleep return at once.
void TeamBackground::Nudge() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        nudged_ = true;
    }
    wake_.notify_all();
}

void TeamBackground::Run() {
    using Clock = std::chrono::steady_clock;
    constexpr auto kFullEvery = std::chrono::seconds(30);
    constexpr auto kRetryEvery = std::chrono::seconds(5);
    constexpr int kLookEveryMs = 500;
    TeamSyncer syncer(path_, universe_);
    // The last status text given, so status is called only when the text changes.
    std::string told;
    bool due = true;
    Clock::time_point last = Clock::now();
    auto sleep = [&](std::chrono::milliseconds d) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, d, [&] { return stop_ || nudged_; });
        nudged_ = false;
        return !stop_;
    };
    // Each round without a due sync listens for up to 500 ms, then sleeps 100 ms (kLookEveryMs /
    // 5) when nothing came, so a local change is seen within about 0.6 s; stop_ is checked only at
    // the top of a round.
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) break;
        }
        // Between syncs a sync becomes due when anything waits locally or more than thirty seconds
        // have passed since the last one; a notice or a dropped connection also sets due.
        if (!due) due = syncer.Waiting() > 0 || Clock::now() - last > kFullEvery;
        if (due) {
            const SyncOutcome o = syncer.Sync();
            last = Clock::now();
            due = false;
            const std::string text = TeamStatusText(o);
            if (text != told && callbacks_.status) callbacks_.status(text);
            told = text;
            if (o.pulled > 0 && callbacks_.pulled) callbacks_.pulled(o.pulled);
            if (o.pulled > 0 && callbacks_.arrived) callbacks_.arrived(o.arrived);
            if (o.noTeam) break;  // the team was left while the game is open
            // Any failed sync is tried again after five seconds, sooner when Nudge cuts the sleep.
            if (!o.error.empty()) {
                due = true;
                if (!sleep(kRetryEvery)) break;
                continue;
            }
        }
        // A lost connection is told at once, not at the next full sync: a teammate who only
        // receives has nothing of their own that would find out.
        if (syncer.WaitForTeammates(kLookEveryMs) || !syncer.Connected()) due = true;
        else if (!sleep(std::chrono::milliseconds(kLookEveryMs / 5))) break;
    }
}

}  // namespace morva::team
