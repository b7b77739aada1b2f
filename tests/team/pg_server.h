// A PostgreSQL server of the test's own: initdb into a temporary folder, listening only on a Unix
// socket in that folder, stopped (and the folder removed) when the object goes. Run as root, the
// server runs as the `postgres` system user (initdb and postgres refuse root); its parent-death
// signal stops it should the test die.
#pragma once

#include <string>
#include <sys/types.h>

struct pg_conn;

namespace morva::test {

class PgServer {
public:
    PgServer();  // initdb and start; throws std::runtime_error with the log on failure
    ~PgServer();
    PgServer(const PgServer&) = delete;
    PgServer& operator=(const PgServer&) = delete;

    void Start();
    void Stop();  // fast shutdown; the data stay for the next Start
    // Stops and resumes every process of the server (SIGSTOP, SIGCONT): a server that hangs.
    void Freeze();
    void Thaw();
    bool Running() const { return pid_ > 0; }

    // A libpq URL of database `database` for the login role `user` (no password: trust).
    std::string Url(const std::string& user, const std::string& database = "morva") const;
    // Runs SQL as the superuser; throws with the server's message.
    void Admin(const std::string& sql, const std::string& database = "morva") const;
    // A team role (NOLOGIN) and its players (LOGIN), made once.
    void AddTeam(const std::string& team, const std::initializer_list<std::string>& players) const;

    const std::string& Folder() const { return dir_; }

private:
    std::string dir_;
    pid_t pid_ = -1;
};

// One session of a login, for SQL a hostile player might type.
class PgSession {
public:
    PgSession(const PgServer& server, const std::string& user, const std::string& database = "morva");
    ~PgSession();
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;
    // Runs SQL; the server's error, or empty when it succeeded. The first row's first value
    // goes to *value when asked.
    std::string Try(const std::string& sql, std::string* value = nullptr);
    // Notices that arrive within ms.
    int Notices(int ms);

private:
    pg_conn* conn_;
};

}  // namespace morva::test
