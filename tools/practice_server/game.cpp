#include "game.h"

#include <algorithm>

#include "format.h"
#include "hostile_names.h"
#include "session.h"

namespace practice {

// 12:00:00 PM Sun Aug 17, 2053, a day the captured games also played on.
constexpr std::int64_t kClockStart = 2639044800;

Game::Game(const GameOptions& options)
    : options_(options), universe_(options.sectors, options.seed), clock_(kClockStart),
      chance_(options.seed * 31 + 17) {
    for (const std::string& name : options_.traders) Enlist(name);
    if (options_.hostileNames) {
        Rng names(options.seed * 7 + 3);  // its own stream: the universe of a seed stays as it is
        NameHostile(universe_, names);
    }
}

Player& Game::Enlist(const std::string& name) {
    auto [it, created] = players_.try_emplace(name);
    Player& player = it->second;
    if (created) {
        player.name = name;
        player.explored.assign(universe_.Size() + 1, options_.knowAll);
        if (options_.basicShip) player.transWarp = player.holoScanner = player.planetScanner = player.psychicProbe = false;
    }
    return player;
}

Player& Game::Enter(const std::string& name) {
    Player& player = Enlist(name);
    ++player.logins;
    return player;
}

void Game::Join(Session* session) {
    if (std::find(online_.begin(), online_.end(), session) == online_.end()) online_.push_back(session);
}

void Game::Leave(Session* session) { online_.erase(std::remove(online_.begin(), online_.end(), session), online_.end()); }

// "Incoming transmission from Bob on Federation comm-link:" then the text and a
// blank line, as the assistant's message capture expects three line ends. No
// capture shows radio or FedComm messages: these formats are unverified.
void Game::FedComm(const Session& from, const std::string& text) {
    const std::string message = std::string("\x1b[1;33mIncoming transmission from \x1b[36m") + from.TraderName() +
                                "\x1b[33m on Federation comm-link:" + kEol + "\x1b[32m" + text + kEol + kCrLf;
    for (Session* session : online_) {
        if (session != &from && session->Trader() && session->Trader()->fedCommOn) session->Notify(message);
    }
}

void Game::SubSpace(const Session& from, int channel, const std::string& text) {
    const std::string message = std::string("\x1b[1;33mIncoming transmission from \x1b[36m") + from.TraderName() +
                                "\x1b[33m on channel \x1b[36m" + std::to_string(channel) + "\x1b[33m:" + kEol +
                                "\x1b[32m" + text + kEol + kCrLf;
    for (Session* session : online_) {
        if (session != &from && session->Trader() && session->Trader()->radioChannel == channel) {
            session->Notify(message);
        }
    }
}

std::string Game::Now() const { return StardateText(clock_); }

}  // namespace practice
