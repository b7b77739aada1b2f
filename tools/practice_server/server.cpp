/*
 * Runs a one-thread loopback TCP server that connects telnet clients to game sessions. The
 * constructor binds and listens, and Run then loops: it polls the listener and every client,
 * accepts new connections, reads keys into sessions, and moves each session's output through a
 * timed queue to the socket. Collect turns session output into Pending chunks, each due at its own
 * moment, and Flush moves due chunks into the outgoing bytes and sends them, optionally in random
 * small pieces. A client is removed once its socket fails, or once its session is closing and both
 * queues are empty.
 */
#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "chatter.h"

namespace practice {

namespace {
// ORs O_NONBLOCK into the current flags, so accept, recv and send return EAGAIN instead of
// waiting.
void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }
}  // namespace

Server::Server(Game& game, int port) : game_(game) {
    listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    const int yes = 1;
    // SO_REUSEADDR lets a restarted server bind the same port while old connections are still in
    // TIME_WAIT.
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    // The errno text is saved before close, which could overwrite errno. The listen backlog is 16.
    if (bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 || listen(listenFd_, 16) < 0) {
        const std::string reason = std::strerror(errno);
        close(listenFd_);
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + reason);
    }
    socklen_t length = sizeof address;
    // Reads back the bound address, so that with port 0 Port reports the port the kernel chose.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Non-blocking, so Accept's loop ends with EAGAIN once no connection is waiting.
    NonBlocking(listenFd_);
}

Server::~Server() {
    for (auto& client : clients_) close(client->fd);
    clients_.clear();
    if (listenFd_ >= 0) close(listenFd_);
}

void Server::Run(const std::atomic<bool>& stop) {
    while (!stop) {
        const auto now = Clock::now();
        // The 200 ms cap keeps the stop flag checked at least that often; waitFor can only lower
        // it.
        int timeoutMs = 200;
        std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
        // Shortens the poll timeout to the time left until `due`, clamped between 0 and the
        // current timeout. A chunk due in 35 ms gives 35, and one already past gives 0.
        auto waitFor = [&](Clock::time_point due) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(due - now);
            timeoutMs = std::clamp(static_cast<int>(wait.count()), 0, timeoutMs);
        };
        for (auto& client : clients_) {
            short events = POLLIN;
            if (!client->outgoing.empty()) {
                // POLLOUT is asked for only once the next piece may leave. Otherwise poll wakes at
                // nextPiece, rather than at once on a writable socket during a pause.
                if (client->nextPiece <= now) events |= POLLOUT;
                else waitFor(client->nextPiece);
            }
            fds.push_back({client->fd, events, 0});
            // Only the front chunk is checked, because Flush takes chunks from the front.
            if (!client->pending.empty()) waitFor(client->pending.front().due);
        }
        // EINTR just starts the next pass; any other poll failure ends Run.
        if (poll(fds.data(), fds.size(), timeoutMs) < 0 && errno != EINTR) break;
        if (fds[0].revents & POLLIN) Accept();
        // fds[i] matches clients_[i - 1] because both were built in the same order, and Accept
        // only appends. Clients accepted in this pass have no fds entry and are not read until the
        // next pass.
        for (std::size_t i = 1; i < fds.size() && i - 1 < clients_.size(); ++i) {
            Client& client = *clients_[i - 1];
            // Hang-ups and errors also go to Read, whose recv then returns 0 or fails and marks
            // the client dead.
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) Read(client);
        }
        for (auto& client : clients_) {
            const int idle = static_cast<int>(
                std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - client->lastInput).count());
            // Idle time goes to the session only when the whole-second count changes. idleReported
            // starts at -1, so a new client reports 0 on its first pass.
            if (idle != client->idleReported) {
                client->idleReported = idle;
                client->session->OnIdle(idle);
            }
            // Collect and Flush run for every client on every pass, so output from timers or from
            // other sessions still goes out.
            Collect(*client);
            Flush(*client);
        }
        // A client leaves once the socket is gone, or once a closing session has said everything.
        clients_.erase(std::remove_if(clients_.begin(), clients_.end(),
                                      [](const std::unique_ptr<Client>& c) {
                                          const bool done = c->dead || (c->session->Closing() && c->pending.empty() &&
                                                                        c->outgoing.empty());
                                          if (done) close(c->fd);
                                          return done;
                                      }),
                       clients_.end());
    }
}

void Server::Accept() {
    for (;;) {
        // Accepts until the queue is empty; any negative result, including EAGAIN, ends the loop.
        const int fd = accept(listenFd_, nullptr, nullptr);
        if (fd < 0) return;
        NonBlocking(fd);
        // Pieces go out as they are written, not gathered by Nagle's algorithm.
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto client = std::make_unique<Client>();
        client->fd = fd;
        client->session = std::make_unique<Session>(game_);
        client->lastInput = Clock::now();
        // Each seed is offset by accepted_ times its own constant, so every connection gets its
        // own repeatable sequence. The first client uses the configured seed unchanged.
        if (game_.Options().split) client->split = std::make_unique<Rng>(game_.Options().splitSeed + 7919 * accepted_);
        if (game_.Options().chatter)
            client->chatter = std::make_unique<Rng>(game_.Options().chatterSeed + 104729 * accepted_);
        if (game_.Options().redraw)
            client->redraw = std::make_unique<Rng>(game_.Options().redrawSeed + 15485863 * accepted_);
        ++accepted_;
        // The telnet greeting is queued before the session starts, so it precedes all game text.
        client->outgoing = telnet::Greeting();
        client->session->Start();
        // Picks up Start's output at once, so it is already pending when the client joins
        // clients_.
        Collect(*client);
        clients_.push_back(std::move(client));
    }
}

void Server::Read(Client& client) {
    char buffer[4096];
    const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
    // Zero means the peer closed. Any error other than the retryable ones also marks the client
    // dead; the retryable ones return with nothing read.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        client.dead = true;
        return;
    }
    if (n < 0) return;
    std::string replies;
    // The telnet reader splits keys from protocol bytes. Its replies go straight into outgoing,
    // with no pending delay.
    const std::string keys = client.telnet.Feed(std::string(buffer, static_cast<std::size_t>(n)), replies);
    client.outgoing += replies;
    if (!keys.empty()) {
        // Only real keys reset the idle clock; telnet-only traffic leaves it running.
        client.lastInput = Clock::now();
        client.idleReported = 0;
        client.session->OnKeys(keys);
    }
}

// Moves the session's output into the client's queue. A chunk with a delay is
// due that long after the chunk before it; every other session's output is
// collected too, since a radio message lands on the listeners' sessions.
void Server::Collect(Client& client) {
    for (auto& other : clients_) {
        if (other.get() == &client) continue;
        for (auto& chunk : other->session->TakeOutput()) {
            // Each chunk is due its delay after whichever is later, now or the previous chunk's
            // moment. With lastDue 100 ms ahead and a 30 ms delay, it is due 130 ms from now.
            const auto due = std::max(Clock::now(), other->lastDue) + std::chrono::milliseconds(chunk.delayMs);
            other->lastDue = due;
            other->pending.push_back({std::move(chunk.text), due});
        }
    }
    for (auto& chunk : client.session->TakeOutput()) {
        // Chatter goes only into this client's own output while it is in the game, never into
        // other clients' output.
        if (client.chatter && client.session->InGame()) chunk.text = Interject(chunk.text, *client.chatter, game_.Options().hostileNames);
        const auto due = std::max(Clock::now(), client.lastDue) + std::chrono::milliseconds(chunk.delayMs);
        client.lastDue = due;
        client.pending.push_back({std::move(chunk.text), due});
    }
    // Once per prompt, now and then, another player's message lands a moment after it.
    Session& session = *client.session;
    if (client.redraw && session.InGame() && session.Waiting() && session.PromptSerial() != client.promptSeen) {
        // promptSeen is updated even when the roll fails, so each prompt gets exactly one 50
        // percent chance.
        client.promptSeen = session.PromptSerial();
        if (client.redraw->Chance(50)) {
            // The message is due 2 to 40 ms after lastDue, but lastDue is not advanced, so later
            // chunks keep their own timing.
            const auto due = std::max(Clock::now(), client.lastDue) + std::chrono::milliseconds(client.redraw->Range(2, 40));
            client.pending.push_back({MessageAtPrompt(*client.redraw, game_.Options().hostileNames), due, session.PromptSerial()});
        }
    }
}

void Server::Flush(Client& client) {
    const auto now = Clock::now();
    // Moves every chunk whose moment has come. Ordinary text is appended as it is.
    while (!client.pending.empty() && client.pending.front().due <= now) {
        Pending& p = client.pending.front();
        if (p.redrawSerial < 0) client.outgoing += p.text;
        else if (client.session->Waiting() && client.session->PromptSerial() == p.redrawSerial)
            client.outgoing += client.session->Redrawn(p.text);
        client.pending.pop_front();
    }
    while (!client.outgoing.empty() && client.nextPiece <= Clock::now()) {
        // Split reads: a piece of 1 to 80 bytes, cut anywhere (inside escape sequences, lines,
        // telnet commands), then now and then a pause of a few milliseconds so the client reads
        // the pieces one by one.
        std::size_t size = client.outgoing.size();
        // With split on, each send takes at most 1 to 80 bytes, chosen at random.
        if (client.split) size = std::min<std::size_t>(size, client.split->Range(1, 80));
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE signal.
        const ssize_t sent = send(client.fd, client.outgoing.data(), size, MSG_NOSIGNAL);
        // On a zero send or a retryable error, the bytes stay queued for the next pass.
        if (sent <= 0) {
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) client.dead = true;
            return;
        }
        // Only the bytes actually sent are removed, so a partial send continues from where it
        // stopped.
        client.outgoing.erase(0, static_cast<std::size_t>(sent));
        // A 60 percent chance of a 1 to 4 ms pause pushes nextPiece past now. That ends this loop,
        // and Run's poll timeout then waits for it.
        if (client.split && client.split->Chance(60)) {
            client.nextPiece = Clock::now() + std::chrono::microseconds(client.split->Range(1000, 4000));
        }
    }
}

}  // namespace practice
