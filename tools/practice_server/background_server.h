// A practice server on a free 127.0.0.1 port, served from a thread for the
// lifetime of the object: the way end-to-end tests start one.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "game.h"
#include "server.h"

namespace practice {

class BackgroundServer {
public:
    // `setup` runs on the game before the server starts (a scenario, the record).
    explicit BackgroundServer(const GameOptions& options, const std::function<void(Game&)>& setup = {})
        : game_(std::make_unique<Game>(options)), server_(std::make_unique<Server>(*game_, 0)) {
        if (setup) setup(*game_);
        thread_ = std::thread([this] { server_->Run(stop_); });
    }
    ~BackgroundServer() {
        stop_ = true;
        thread_.join();
    }
    BackgroundServer(const BackgroundServer&) = delete;
    BackgroundServer& operator=(const BackgroundServer&) = delete;

    int Port() const { return server_->Port(); }
    // Read it only before the first client connects: the server thread owns it after that.
    const Universe& World() const { return game_->World(); }

private:
    std::unique_ptr<Game> game_;
    std::unique_ptr<Server> server_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace practice
