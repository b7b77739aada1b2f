// The listening socket and the connected clients: one thread, poll().
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game.h"
#include "rng.h"
#include "session.h"
#include "telnet.h"

namespace practice {

class Server {
public:
    // Listens on 127.0.0.1 only; port 0 picks a free port. Throws on failure.
    Server(Game& game, int port);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int Port() const { return port_; }
    // Serves until `stop` becomes true (checked at least every 200 ms).
    void Run(const std::atomic<bool>& stop);

private:
    using Clock = std::chrono::steady_clock;
    struct Pending {
        std::string text;
        Clock::time_point due;
        // A message for the prompt of this serial: sent with the prompt drawn again, or dropped
        // when the game has moved on by its moment.
        int redrawSerial = -1;
    };
    struct Client {
        int fd = -1;
        TelnetReader telnet;
        std::unique_ptr<Session> session;
        std::deque<Pending> pending;  // game text waiting for its moment
        Clock::time_point lastDue;
        std::string outgoing;         // bytes the socket has not taken yet
        Clock::time_point lastInput;
        int idleReported = -1;
        bool dead = false;
        std::unique_ptr<Rng> split;        // set when replies go out in random pieces
        std::unique_ptr<Rng> chatter;      // set when other traffic is put between lines
        std::unique_ptr<Rng> redraw;       // set when messages also arrive at prompts
        int promptSeen = 0;                // the last prompt serial a message was drawn for
        Clock::time_point nextPiece;       // the next piece may not leave before this
    };

    void Accept();
    void Read(Client& client);
    void Collect(Client& client);
    void Flush(Client& client);

    Game& game_;
    int listenFd_ = -1;
    int port_ = 0;
    std::vector<std::unique_ptr<Client>> clients_;
    std::uint64_t accepted_ = 0;
};

}  // namespace practice
