/*
 * Runs a private PostgreSQL server for tests. The constructor makes a temporary folder, runs
 * initdb through Spawn, starts the postmaster listening only on a Unix socket in that folder, and
 * creates the morva database. pid_ is the shared state: -1 means not running, and Start, Stop,
 * Freeze and Thaw all check it before acting. Stop asks for a fast shutdown and falls back to
 * SIGKILL. Freeze and Thaw signal the postmaster and its direct children, found through /proc.
 * PgSession wraps one libpq connection for running SQL and counting notifications.
 */
#include "pg_server.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace morva::test {
namespace fs = std::filesystem;
namespace {

// MORVA_PG_BINDIR is a compile-time definition naming the folder that holds initdb and postgres.
std::string BinDir() { return MORVA_PG_BINDIR; }

// argv as the server's user: root hands the process to `postgres` through setpriv.
std::vector<std::string> AsServerUser(std::vector<std::string> argv) {
    // A non-root caller runs the command unchanged.
    if (geteuid() != 0) return argv;
    // setpriv drops to the postgres user and asks the kernel to send SIGQUIT if the test process
    // dies.
    std::vector<std::string> out = {"/usr/bin/setpriv", "--reuid=postgres", "--regid=postgres", "--init-groups",
                                    "--pdeathsig=SIGQUIT", "--"};
    out.insert(out.end(), argv.begin(), argv.end());
    return out;
}

// Forks and execs argv[0] by absolute path (execv does no PATH search), with the child's stdout
// and stderr appended to log. It returns the child's pid and throws if fork fails. The char
// pointers point into argv, which outlives the exec.
pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) {
    // Everything the child needs is made before fork: other threads may hold the allocator.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        // Puts the child in a process group of its own, apart from the test's group.
        setpgid(0, 0);
        execv(args[0], args.data());
        // _exit is used so a failed exec does not run the parent's atexit handlers or flush the
        // stdio buffers it copied. Status 127 marks the failure.
        _exit(127);
    }
    return pid;
}

std::string ReadLog(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

PgServer::PgServer() {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char templ[] = "/tmp/morva-pg-XXXXXX";
    if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
    dir_ = templ;
    if (geteuid() == 0) {
        const passwd* pw = getpwnam("postgres");
        if (!pw) throw std::runtime_error("run as root, the tests need the postgres system user");
        // The server user must be able to create the data folder inside this folder.
        if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) throw std::runtime_error("chown failed");
    }
    const std::string log = dir_ + "/initdb.log";
    const pid_t pid = Spawn(AsServerUser({BinDir() + "/initdb", "-D", dir_ + "/data", "-U", "postgres", "-A", "trust",
                                          "-E", "UTF8", "--no-sync", "--no-instructions", "--locale=C"}),
                            log);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // The log is read before remove_all because it lives inside dir_.
        const std::string text = ReadLog(log);
        fs::remove_all(dir_);
        throw std::runtime_error("initdb failed: " + text);
    }
    Start();
    // Runs on the postgres database, because morva does not exist yet.
    Admin("CREATE DATABASE morva", "postgres");
}

PgServer::~PgServer() {
    Stop();
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing.
    fs::remove_all(dir_, ec);
}

void PgServer::Start() {
    if (pid_ > 0) return;
    const std::string log = dir_ + "/server.log";
    // An empty listen_addresses turns off TCP, and -k puts the socket in dir_.
    pid_ = Spawn(AsServerUser({BinDir() + "/postgres", "-D", dir_ + "/data", "-k", dir_, "-c", "listen_addresses=",
                               "-c", "fsync=off", "-c", "shared_buffers=16MB", "-c", "max_connections=40"}),
                 log);
    const std::string url = Url("postgres", "postgres");
    // Polls at most 600 times, 50 ms apart, so about 30 seconds.
    for (int i = 0; i < 600; ++i) {
        if (PQping(url.c_str()) == PQPING_OK) return;
        int status = 0;
        // WNOHANG notices a server that exited early. pid_ is reset before the throw so a later
        // Stop does not signal a reaped pid.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            throw std::runtime_error("postgres ended at start: " + ReadLog(log));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Stopped before throwing so a half-started server is not left running.
    Stop();
    throw std::runtime_error("postgres did not start: " + ReadLog(log));
}

void PgServer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGINT);  // fast shutdown: clients are cut off
    // Waits up to 400 × 25 ms = 10 s for the fast shutdown before SIGKILL.
    for (int i = 0; i < 400; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

namespace {

// The server's processes: the postmaster and its children (each backend is a process group of
// its own, so signalling the postmaster's group misses them).
std::vector<pid_t> ServerProcesses(pid_t postmaster) {
    // Only direct children, those whose ppid is the postmaster, are collected; the postmaster
    // itself comes first.
    std::vector<pid_t> out = {postmaster};
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        // Only numeric /proc entries are processes.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the command may hold spaces, so read after its ')'.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == postmaster) out.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return out;
}

}  // namespace

void PgServer::Freeze() {
    if (pid_ <= 0) return;
    kill(pid_, SIGSTOP);  // first, so it starts no new child meanwhile
    for (pid_t p : ServerProcesses(pid_)) kill(p, SIGSTOP);
}

void PgServer::Thaw() {
    if (pid_ <= 0) return;
    for (pid_t p : ServerProcesses(pid_)) kill(p, SIGCONT);
}

std::string PgServer::Url(const std::string& user, const std::string& database) const {
    // A host that is a directory path makes libpq connect through the Unix socket in that folder.
    return "postgresql:///" + database + "?host=" + dir_ + "&user=" + user;
}

void PgServer::Admin(const std::string& sql, const std::string& database) const {
    PGconn* c = PQconnectdb(Url("postgres", database).c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("admin connection: " + why);
    }
    PGresult* r = PQexec(c, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    // The message is copied before PQclear frees the result it points into.
    const std::string why = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) throw std::runtime_error(sql + ": " + why);
}

void PgServer::AddTeam(const std::string& team, const std::initializer_list<std::string>& players) const {
    std::string sql = "CREATE ROLE \"" + team + "\" NOLOGIN;";
    // Every statement goes into one PQexec string, which runs as one implicit transaction. If any
    // role already exists, the whole batch fails.
    for (const std::string& p : players) sql += "CREATE ROLE \"" + p + "\" LOGIN; GRANT \"" + team + "\" TO \"" + p + "\";";
    Admin(sql);
}

PgSession::PgSession(const PgServer& server, const std::string& user, const std::string& database)
    : conn_(PQconnectdb(server.Url(user, database).c_str())) {
    // conn_ is freed here before the throw, because the destructor does not run for a constructor
    // that throws.
    if (PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = PQerrorMessage(conn_);
        PQfinish(conn_);
        throw std::runtime_error("session of " + user + ": " + why);
    }
}

PgSession::~PgSession() { PQfinish(conn_); }

std::string PgSession::Try(const std::string& sql, std::string* value) {
    PGresult* r = PQexec(conn_, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    const bool ok = st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    const std::string why = ok ? "" : PQresultErrorMessage(r);
    // Only the first column of the first row is read, and only when rows came back.
    if (ok && value && PQntuples(r) > 0) *value = PQgetvalue(r, 0, 0);
    PQclear(r);
    // A failure without a server message still returns "failed", so an empty result always means
    // success.
    return ok || !why.empty() ? why : "failed";
}

// Polls for ms milliseconds, reading input every 20 ms, and counts and frees each notification
// that arrived. It returns after the full wait even if none came.
int PgSession::Notices(int ms) {
    int count = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        PQconsumeInput(conn_);
        while (PGnotify* n = PQnotifies(conn_)) {
            ++count;
            PQfreemem(n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return count;
}

}  // namespace morva::test
