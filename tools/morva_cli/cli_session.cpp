/*
 * Implements two commands: game create, which readies the program folder and registry and adds a
 * game, and session, which connects to a registered game over TCP and runs scripts and an optional
 * --run automation headless. A session wires a TcpPort, a HeadlessTerminal, the telnet layer and
 * the StreamEngine together. ConsoleSide acts as the scripts' window, and Queue acts as the
 * user-interface thread to which the script host and team sync post work. One poll loop watches
 * the socket, the queue's wake pipe and a Ctrl+C pipe: it feeds received bytes to the engine,
 * starts the scripts one after another and lets the run start and finish. Exit codes: 0 success, 1
 * a failed or stopped script or run, 2 bad input, 3 connection trouble.
 */
#include "cli_session.h"

#include "bust_list.h"
#include "cli_messages.h"
#include "cli_run.h"
#include "cli_team.h"
#include "morva_support.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "database/game_registry.h"
#include "headless_terminal.h"
#include "script_host.h"
#include "session/ci_telnet.h"
#include "stream_engine.h"

namespace morva::cli {
namespace fs = std::filesystem;

namespace {

// Thrown for user errors found before anything is connected; always reported with exit code 2.
struct BadInput {
    std::string message;
};

// Prints the message with the program prefix and returns code, so that callers can write return
// Fail(...).
int Fail(std::ostream& err, const std::string& message, int code) {
    err << "morva-cli: " << message << "\n";
    return code;
}

// The registry's messages, one line each.
class LineMessenger : public db::Messenger {
public:
    explicit LineMessenger(std::ostream& err) : err_(err) {}
    // Line breaks become spaces, so each message stays on one line. Only an Ok-only message is
    // answered Ok; any other button set is answered Cancel, so a question is never confirmed
    // headless.
    db::MessageAnswer Show(const db::Message& m) override {
        std::string text = m.text;
        for (char& c : text)
            if (c == '\r' || c == '\n') c = ' ';
        err_ << "morva-cli: " << text << "\n";
        shown = true;
        return m.buttons == db::MessageButtons::Ok ? db::MessageAnswer::Ok : db::MessageAnswer::Cancel;
    }
    // Lets GameCommand skip its generic failure line when the registry has already said why.
    bool shown = false;

private:
    std::ostream& err_;
};

// A program folder given (or the default) is made ready: folder, registry, template.
void PrepareProgramFolder(const std::string& folder, const std::string& ownFolder) {
    // Makes the folder (an existing one is fine) and copies the template from the program's own
    // folder only when the target has none. It then makes sure the registry exists; each failure
    // throws BadInput.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) throw BadInput{"cannot create the folder " + folder};
    const fs::path templ = db::TemplatePath(folder);
    if (!fs::exists(templ, ec)) {
        const fs::path own = db::TemplatePath(ownFolder);
        fs::copy_file(own, templ, ec);
        if (ec) throw BadInput{"no template " + own.string() + " to put into " + folder};
    }
    if (!db::EnsureRegistry(folder)) throw BadInput{"cannot create the registry in " + folder};
}

}  // namespace

// args[1] must be create. Options take the next argument as their value, and the one bare word is
// the name; NAME, --address, --port and --universe are all required, e.g. game create alpha
// --address host --port 2002 --universe 5000.
int GameCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::string& ownFolder) {
    try {
        if (args.size() < 2 || args[1] != "create") throw BadInput{"game needs the word create"};
        std::string folder = ownFolder, name;
        db::GameForm form;
        bool address = false, port = false, universe = false;
        for (std::size_t i = 2; i < args.size(); ++i) {
            const std::string& a = args[i];
            // Advances i past the value, so the loop resumes after it; a missing value throws.
            auto value = [&]() -> const std::string& {
                if (i + 1 >= args.size()) throw BadInput{"option " + a + " needs a value"};
                return args[++i];
            };
            if (a == "--folder") folder = value();
            else if (a == "--address") form.telnetAddress = value(), address = true;
            else if (a == "--port") form.telnetPort = value(), port = true;
            else if (a == "--universe") form.sizeOfUniverse = value(), universe = true;
            else if (a.size() > 1 && a[0] == '-') throw BadInput{"unknown option " + a};
            else if (name.empty()) name = a;
            else throw BadInput{"game create takes one NAME"};
        }
        if (name.empty() || !address || !port || !universe)
            throw BadInput{"game create needs NAME, --address, --port and --universe"};
        form.name = name;
        PrepareProgramFolder(folder, ownFolder);
        LineMessenger messenger(err);
        CurrentGameSettings settings;
        // Creates the game with today's day number; on success, the settings come back holding the
        // game folder that is printed.
        const db::FormResult r = db::CreateGame(folder, form, messenger, settings, db::TodayDayNumber());
        if (r.outcome != db::FormOutcome::Done) {
            if (!messenger.shown) err << "morva-cli: the game " << name << " could not be created in " << folder << "\n";
            return 2;
        }
        out << "created game " << name << " in " << settings.gameFolder << "\n";
        return 0;
    } catch (const BadInput& b) {
        return Fail(err, b.message, 2);
    } catch (const std::exception& e) {
        return Fail(err, e.what(), 2);
    }
}

namespace {

// Ctrl+C reaches the loop through this pipe.
int gInterruptPipe[2] = {-1, -1};
// Only write() runs in the handler, and the loop reads the other end of the pipe; the byte's value
// is never looked at.
void OnInterrupt(int) {
    const char c = 'i';
    [[maybe_unused]] ssize_t n = write(gInterruptPipe[1], &c, 1);
}

class TcpPort : public SocketPort {
public:
    // The port owns fd and closes it on destruction.
    ~TcpPort() override { CloseSocket(); }
    // Tries each address getaddrinfo returns until one connects, closing failed sockets; the fd <
    // 0 loop test stops at the first success. SOCK_CLOEXEC keeps the socket out of child
    // processes.
    bool Open(const std::string& host, int port) {
        addrinfo hints{}, *found = nullptr;
        hints.ai_socktype = SOCK_STREAM;
        if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
        for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
            fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
                ::close(fd);
                fd = -1;
            }
        }
        freeaddrinfo(found);
        return fd >= 0;
    }
    // Open has already connected the socket, so the telnet layer's connect request just returns 1.
    int ConnectToHost(const std::string&, int) override { return 1; }
    // Loops until every byte is out, because send may take only part of them. EINTR retries, and
    // an error or a zero return sets lost, which the loop checks every round; MSG_NOSIGNAL keeps a
    // closed peer from raising SIGPIPE.
    void Send(const std::string& bytes) override {
        std::size_t done = 0;
        while (fd >= 0 && done < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                lost = true;
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    void CloseSocket() override {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    // Stays -1 until Open connects; the poll loop reads it directly.
    int fd = -1;
    bool lost = false;
};

// The script's windows as a console: text to standard output, dialogs answered with their
// default button.
class ConsoleSide : public ScriptSide {
public:
    ConsoleSide(std::ostream& out, HeadlessTerminal& terminal, CITelnet& telnet)
        : out_(out), terminal_(terminal), telnet_(telnet) {}
    // Bytes go to the terminal model, so ScreenText and Cursor reflect them, and also to standard
    // output.
    void Write(const std::string& bytes) override {
        terminal_.Disp(bytes);
        out_ << bytes << std::flush;
    }
    void ClearScreen() override { terminal_.Clear(); }
    std::string ScreenText() const override { return terminal_.ScreenText(); }
    int Columns() const override { return terminal_.Columns(); }
    void KeyPress(const std::string& c) override {
        // The first byte of c is passed as the key code, 0 for an empty string, with the whole
        // string alongside.
        telnet_.KeyPress(static_cast<unsigned char>(c.empty() ? 0 : c[0]), c);
    }
    // Prints the prompt with its default and returns the default, never a cancel.
    std::optional<std::string> InputBox(const std::string& prompt, const std::string&, const std::string& def,
                                        bool) override {
        out_ << prompt << " " << def << "\n" << std::flush;
        return def;
    }
    // Every message box is answered as confirmed.
    bool MessageBox(const std::string& text, const std::string&, BoxStyle) override {
        out_ << text << "\n" << std::flush;
        return true;
    }
    void Notify(const std::string& text) override { out_ << text << "\n" << std::flush; }
    // Always picks the first choice, index 0, and reports it at once.
    void Request(const std::string& title, const std::vector<std::string>& choices,
                 std::function<void(int)> chosen) override {
        out_ << title << ": " << choices.front() << "\n" << std::flush;
        chosen(0);
    }
    void PostMessage(const std::string& text) override { out_ << text << std::flush; }
    void Attention(const std::string& text) override { out_ << text << "\n" << std::flush; }
    // The loop reads ended and endCode to move on to the next script or to stop.
    void ScriptEnded(int32_t code) override {
        ended = true;
        endCode = code;
    }
    std::pair<int, int> Cursor() const override { return terminal_.Cursor(); }
    bool Online() const override { return telnet_.Connected(); }
    std::string ConnectedTo() const override { return telnet_.PeerName(); }
    void Disconnect() override { telnet_.Disconnect(); }
    bool ended = false;
    int32_t endCode = 0;

private:
    std::ostream& out_;
    HeadlessTerminal& terminal_;
    CITelnet& telnet_;
};

// The user-interface thread's queue: the runner's commands wait here for the loop.
class Queue {
public:
    // The wake pipe is non-blocking, so RunPending can drain it and Post does not wait; if it
    // cannot be made, both ends are -1.
    Queue() {
        if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
    }
    ~Queue() {
        for (int fd : wake_)
            if (fd >= 0) ::close(fd);
    }
    // The lock covers only the deque, which lets other threads post. The wake byte is written
    // afterwards, so the loop's poll wakes with the work already queued.
    void Post(std::function<void()> f) {
        {
            std::lock_guard lock(m_);
            q_.push_back(std::move(f));
        }
        const char c = 'q';
        [[maybe_unused]] ssize_t n = write(wake_[1], &c, 1);
    }
    // Drains all wake bytes first, then pops one function at a time and runs it outside the lock.
    // A function may Post more work, and this same call runs that too.
    void RunPending() {
        char buffer[64];
        while (read(wake_[0], buffer, sizeof buffer) > 0) {
        }
        for (;;) {
            std::function<void()> f;
            {
                std::lock_guard lock(m_);
                if (q_.empty()) return;
                f = std::move(q_.front());
                q_.pop_front();
            }
            f();
        }
    }
    int WakeFd() const { return wake_[0]; }

private:
    std::mutex m_;
    std::deque<std::function<void()>> q_;
    int wake_[2];
};

struct ScriptRun {
    std::string path, argument;
};

}  // namespace

// Parses the arguments, opens the game and checks any run before connecting, so input errors exit
// 2 without touching the network. It then builds the session, runs the loop and tears down in
// order.
int SessionCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::string& ownFolder) {
    std::string folder = ownFolder, game;
    bool echo = false;
    std::vector<ScriptRun> scripts;
    RunRequest runRequest;
    std::optional<db::GameRow> row;
    try {
        std::vector<std::string> rest;
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& a = args[i];
            if (a == "--folder") {
                if (i + 1 >= args.size()) throw BadInput{"option --folder needs a value"};
                folder = args[++i];
            } else if (a == "--echo") {
                echo = true;
            } else if (a == "--script") {
                if (i + 1 >= args.size()) throw BadInput{"option --script needs a FILE"};
                // Example: with "session --script a.txt 7 alpha", i sits on a.txt, i + 2 < 5 holds
                // and "7" becomes the argument; with "session --script a.txt alpha", the last word
                // stays the game.
                ScriptRun run{args[++i], {}};
                // An argument follows when something other than an option and the game comes next.
                if (i + 2 < args.size() && args[i + 1].rfind("--", 0) != 0) run.argument = args[++i];
                scripts.push_back(run);
            } else if (a == "--run") {
                if (i + 1 >= args.size()) throw BadInput{"option --run needs an AUTOMATION"};
                runRequest.automation = args[++i];
            } else if (a.size() > 1 && a[0] == '-') {
                throw BadInput{"unknown option " + a};
            } else if (!runRequest.automation.empty() && a.find('=') != std::string::npos) {
                runRequest.values.emplace_back(a.substr(0, a.find('=')), a.substr(a.find('=') + 1));
            } else {
                rest.push_back(a);
            }
        }
        if (rest.size() != 1) throw BadInput{"session needs exactly one GAME"};
        game = rest[0];
        for (const ScriptRun& s : scripts) {
            std::error_code ec;
            // Each script must be a regular file that opens for reading.
            if (!fs::is_regular_file(s.path, ec) || !std::ifstream(s.path)) throw BadInput{s.path + ": no such script"};
        }
        if (!fs::exists(db::RegistryPath(folder))) throw BadInput{"no registry in " + folder};
        row = db::FindGame(folder, game);
        if (!row) throw BadInput{"no game " + game + " in " + folder};
    } catch (const BadInput& b) {
        return Fail(err, b.message, 2);
    } catch (const std::exception& e) {
        return Fail(err, std::string("the registry cannot be read: ") + e.what(), 2);
    }

    ProgramState state;
    state.game.programFolder = folder;
    // OpenGame fills state.game, whose database path, universe size and screen size the rest of
    // the session reads.
    if (db::OpenGame(folder, row->nameOfGame, state.game) != db::OpenOutcome::Opened)
        return Fail(err, "the game " + game + " cannot be opened", 2);
    {
        // As morva does on connecting: busts older than the game's clearing period go.
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The calendar year is passed as tm_year plus 1900.
        evil::ClearOldBusts(state.game, local.tm_year + 1900, db::TodayDayNumber(), MORVA_Time());
    }
    const bool hasRun = !runRequest.automation.empty();
    if (hasRun) {
        // The run is checked before connecting, so a bad request exits 2 with nothing sent.
        if (const std::string why = CheckRun(runRequest, state.game.gameDatabasePath, state.game.universeSize); !why.empty())
            return Fail(err, why, 2);
    }

    TcpPort socket;
    if (!socket.Open(row->telnetAddress, row->telnetPort))
        return Fail(err, "cannot connect to " + row->telnetAddress + ":" + std::to_string(row->telnetPort), 3);

    // A screen size of 0 or less in the game's settings falls back to 24 rows by 80 columns.
    HeadlessTerminal terminal(state.game.screenRows > 0 ? state.game.screenRows : 24,
                              state.game.screenColumns > 0 ? state.game.screenColumns : 80);
    ConsoleUser user(out);
    user.printStatus = hasRun;
    CITelnet telnet;
    telnet.Create(&socket, &terminal);
    telnet.SetService(std::to_string(row->telnetPort));
    StreamEngine engine(state, user);
    engine.Attach(telnet, socket, terminal);
    Queue queue;
    ConsoleSide side(out, terminal, telnet);
    // The host's callbacks are posted to the queue, so they run on this thread inside RunPending.
    ScriptHost host(state, side, [&queue](std::function<void()> f) { queue.Post(std::move(f)); });
    host.Reset();
    engine.Hooks().scriptFeed = [&host](char c) { host.FeedScriptChar(c); };
    // Message Center lines print as replay --messages prints them, with the game's own keys.
    const auto messages = AttachReplayMessages(engine, out, folder);
    // Busts go into the bust list as in morva (a steal-sell run brings its own capture).
    evil::BustCapture busts(engine);
    // Made before OnConnected so it is in place for the first chunk of the game's text.
    std::unique_ptr<HeadlessRun> run = hasRun ? MakeRun(runRequest, engine) : nullptr;
    telnet.OnConnected(row->telnetAddress);
    // Team play: what the session records goes out, and teammates' sightings come in, meanwhile.
    auto teamSync = StartSessionTeamSync(state.game.gameDatabasePath, state.game.universeSize,
                                         [&queue](std::function<void()> f) { queue.Post(std::move(f)); }, err);

    // The pipe is made before the handler is installed, because the handler writes to it; the
    // previous handler is kept for restoring at the end.
    if (pipe2(gInterruptPipe, O_CLOEXEC | O_NONBLOCK) != 0) return Fail(err, "cannot set up Ctrl+C", 3);
    struct sigaction ctrlC {}, previous {};
    ctrlC.sa_handler = OnInterrupt;
    sigemptyset(&ctrlC.sa_mask);
    sigaction(SIGINT, &ctrlC, &previous);

    std::size_t next = 0;
    int status = 0;
    bool stopping = false, lost = false;
    // Starts the next script in order, counting any that will not start as a failure (status 1)
    // and moving past it; nothing starts once stopping is set. Returns whether a script is now
    // running.
    auto startNext = [&] {
        while (next < scripts.size() && !stopping) {
            side.ended = false;
            const ScriptRun& s = scripts[next++];
            if (host.StartScript(s.path, s.argument)) return true;
            status = 1;
        }
        return false;
    };
    bool scriptActive = startNext();

    // A script that fails (an error, or EXIT with a value other than 0) ends the run: the
    // scripts after it expect what it was to do.
    auto failed = [&] { return side.endCode != 0 || host.ExitValue() != 0; };
    for (;;) {
        if (scriptActive && side.ended) {
            if (failed()) {
                status = 1;
                stopping = true;
            }
            scriptActive = startNext();
        }
        // With scripts given, the session ends when none is active and no run exists; with neither
        // scripts nor a run, it goes on until Ctrl+C or a lost line.
        if (!scripts.empty() && !scriptActive && !run) break;
        // Each round lets the run start without new text, for instance when the last script has
        // ended and the prompt was already shown.
        if (run) run->AfterChunk(!scriptActive, false);
        if (run && run->Finished()) break;
        // The 200 ms timeout brings the loop back to these checks even when nothing arrives.
        pollfd fds[3] = {{socket.fd, POLLIN, 0}, {queue.WakeFd(), POLLIN, 0}, {gInterruptPipe[0], POLLIN, 0}};
        if (poll(fds, 3, 200) < 0 && errno != EINTR) break;
        // The pipe is drained so one press counts once; stopping keeps any further script from
        // starting.
        if (fds[2].revents & POLLIN) {
            char buffer[16];
            while (read(gInterruptPipe[0], buffer, sizeof buffer) > 0) {
            }
            stopping = true;
            if (run) {
                // The automation stops at once; nothing more is sent for it.
                run->Interrupt();
                if (host.Running()) host.StopScript();
                break;
            }
            // Without a run, a running script is stopped and the loop waits for its end. With no
            // script running and none given, the session ends; otherwise the check at the top of
            // the loop ends it.
            if (host.Running()) host.StopScript();
            else if (scripts.empty()) break;
        }
        if (fds[1].revents & POLLIN) queue.RunPending();
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            // A return of 0 (peer closed) or an error ends the loop as lost; EINTR retries the
            // round.
            const ssize_t n = ::recv(socket.fd, buffer, sizeof buffer, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                lost = true;
                break;
            }
            // With --echo, the engine's plain text of the chunk is printed after it is processed.
            engine.DataArrival(std::string(buffer, static_cast<std::size_t>(n)));
            if (echo) out << state.plainChunk << std::flush;
            // ready is true when no script is active or the active one has just ended.
            if (run) run->AfterChunk(!scriptActive || side.ended, true);
        }
        // Send failures set socket.lost, and are noticed here at the end of the round.
        if (socket.lost) {
            lost = true;
            break;
        }
    }

    // Runs queued work in 50 ms steps for at most rounds steps, stopping as soon as no script
    // runs: 20 rounds is about one second, 100 about five.
    auto pumpWhileRunning = [&](int rounds) {
        for (int i = 0; i < rounds && host.Running(); ++i) {
            pollfd wake{queue.WakeFd(), POLLIN, 0};
            poll(&wake, 1, 50);
            queue.RunPending();
        }
    };
    // A script may end by itself right as the game closes the line (after its last answer).
    if (lost) pumpWhileRunning(20);
    if (host.Running()) {
        // The line is gone: the script is stopped and its end reported before leaving.
        host.StopScript();
        pumpWhileRunning(100);
    } else if (scriptActive && side.ended) {
        if (failed()) status = 1;
        scriptActive = false;
    }
    // Teardown order: engine, database and team sync first, then one more RunPending for work
    // posted meanwhile, then the Ctrl+C handler is restored and its pipe closed.
    engine.Finish();
    engine.CloseDatabase();
    FinishSessionTeamSync(teamSync, state.game.gameDatabasePath, state.game.universeSize, err);
    queue.RunPending();
    sigaction(SIGINT, &previous, nullptr);
    for (int& fd : gInterruptPipe) {
        ::close(fd);
        fd = -1;
    }
    // A lost line is an error (code 3) only when work remained: scripts not yet started, one still
    // active, or an unfinished run.
    if (lost && (next < scripts.size() || scriptActive || (run && !run->Finished()))) {
        err << "morva-cli: the connection to " << row->telnetAddress << ":" << row->telnetPort << " was lost\n";
        return 3;
    }
    // With a run, any stop (Ctrl+C or a failed script) gives 1, otherwise the run's own code;
    // without a run, status is 1 only when a script failed or did not start.
    if (run) return stopping ? 1 : run->ExitCode();
    return status;
}

}  // namespace morva::cli
