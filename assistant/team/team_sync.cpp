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
    std::string text = "Team: " + std::to_string(o.waiting) + " waiting";
    if (o.unreachable) return text + ", server unreachable";
    if (!o.error.empty()) return text + ", " + o.error;
    return text;
}

TeamSyncer::TeamSyncer(std::string path, int universe) : path_(std::move(path)), universe_(universe) {}
TeamSyncer::~TeamSyncer() = default;

long long TeamSyncer::Waiting() const {
    try {
        sql::Database db = sql::Database::Open(path_, sql::OpenMode::ReadOnly);
        return WaitingCount(db);
    } catch (const sql::Error&) {
        return 0;
    }
}

SyncOutcome TeamSyncer::Sync(const SyncHooks& hooks) {
    SyncOutcome o;
    try {
        sql::Database db = sql::Database::Open(path_, sql::OpenMode::ReadWrite);
        const std::optional<TeamLink> link = ReadTeamLink(db);
        if (!link) {
            o.noTeam = true;
            o.error = "no team is set for this game";
            return o;
        }
        try {
            if (!server_ || link->url != url_ || link->team != team_) {
                server_.reset();
                auto server = std::make_unique<TeamServer>(link->url);
                serverId_ = server->Prepare(link->team);
                server->Listen(link->team);
                server_ = std::move(server);
                url_ = link->url;
                team_ = link->team;
            }
            const std::vector<team::Waiting> waiting = CollectWaiting(db);
            std::vector<Sighting> send;
            for (const team::Waiting& w : waiting)
                if (Knows(w.sighting)) send.push_back(w.sighting);
            server_->Push(team_, send, hooks.beforePushCommit);
            o.pushed = static_cast<int>(send.size());
            if (hooks.afterPushCommit) hooks.afterPushCommit();
            MarkSent(db, waiting);
            // A server that is not the one pulled from before starts from its beginning.
            const std::int64_t from = serverId_ == link->server ? link->pulledRev : 0;
            const TeamServer::Pulled pulled = server_->Pull(team_, from, universe_);
            o.pulled = ApplyPulled(db, pulled.rows, pulled.rev, serverId_);
            for (const Sighting& row : pulled.rows) o.arrived.push_back(row.sector);
            std::sort(o.arrived.begin(), o.arrived.end());
            o.arrived.erase(std::unique(o.arrived.begin(), o.arrived.end()), o.arrived.end());
        } catch (const ServerError& e) {
            if (e.unreachable) server_.reset();
            o.unreachable = e.unreachable;
            o.error = e.what();
        }
        o.waiting = WaitingCount(db);
    } catch (const sql::Error& e) {
        o.error = path_ + ": " + e.what();
    }
    return o;
}

bool TeamSyncer::WaitForTeammates(int ms) {
    if (!server_) return false;
    try {
        return server_->WaitForNotice(ms);
    } catch (const ServerError&) {
        server_.reset();
        return false;
    }
}

SyncOutcome SyncOnce(const std::string& path, int universe, const SyncHooks& hooks) {
    TeamSyncer syncer(path, universe);
    return syncer.Sync(hooks);
}

TeamBackground::TeamBackground(std::string path, int universe, Callbacks callbacks)
    : path_(std::move(path)), universe_(universe), callbacks_(std::move(callbacks)) {
    thread_ = std::thread([this] { Run(); });
}

TeamBackground::~TeamBackground() { Stop(); }

void TeamBackground::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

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
    std::string told;
    bool due = true;
    Clock::time_point last = Clock::now();
    auto sleep = [&](std::chrono::milliseconds d) {
        std::unique_lock<std::mutex> lock(mutex_);
        wake_.wait_for(lock, d, [&] { return stop_ || nudged_; });
        nudged_ = false;
        return !stop_;
    };
    while (true) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stop_) break;
        }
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
            if (!o.error.empty()) {
                due = true;
                if (!sleep(kRetryEvery)) break;
                continue;
            }
        }
        if (syncer.WaitForTeammates(kLookEveryMs)) due = true;
        else if (!sleep(std::chrono::milliseconds(kLookEveryMs / 5))) break;
    }
}

}  // namespace morva::team
