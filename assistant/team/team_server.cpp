#include "team_server.h"

#include <libpq-fe.h>
#include <poll.h>

#include <charconv>
#include <map>
#include <memory>

namespace morva::team {
namespace {

// Taken for the schema's creation and upgrades, so two first players do not race.
constexpr const char kSchemaLock[] = "SELECT pg_advisory_xact_lock(7243100)";

constexpr const char kCreateInfo[] = R"(
CREATE SCHEMA IF NOT EXISTS morva;
CREATE TABLE IF NOT EXISTS morva.info (version integer NOT NULL, server text NOT NULL);
INSERT INTO morva.info SELECT 0, md5(random()::text || clock_timestamp()::text)
    WHERE NOT EXISTS (SELECT 1 FROM morva.info);
GRANT USAGE ON SCHEMA morva TO PUBLIC;
GRANT SELECT ON morva.info TO PUBLIC;
)";

// Upgrades, by the version they lead to.
constexpr const char* kUpgrades[] = {
    // 1: the sightings, each team's apart.
    R"(
CREATE SEQUENCE morva.rev;
CREATE TABLE morva.part (
    team    text NOT NULL,
    sector  integer NOT NULL CHECK (sector BETWEEN 1 AND 32767),
    part    smallint NOT NULL CHECK (part BETWEEN 0 AND 2),
    seen    integer NOT NULL,
    seen_by text NOT NULL DEFAULT current_user,
    body    text NOT NULL,
    rev     bigint NOT NULL,
    PRIMARY KEY (team, sector, part)
);
CREATE INDEX part_team_rev ON morva.part (team, rev);
ALTER TABLE morva.part ENABLE ROW LEVEL SECURITY;
ALTER TABLE morva.part FORCE ROW LEVEL SECURITY;
CREATE POLICY team_members ON morva.part
    USING (team IN (SELECT rolname FROM pg_roles WHERE pg_has_role(current_user, oid, 'MEMBER')))
    WITH CHECK (team IN (SELECT rolname FROM pg_roles WHERE pg_has_role(current_user, oid, 'MEMBER'))
                AND seen_by = current_user::text);
REVOKE ALL ON morva.part FROM PUBLIC;
GRANT SELECT, INSERT, UPDATE ON morva.part TO PUBLIC;
GRANT USAGE ON SEQUENCE morva.rev TO PUBLIC;
)",
};

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};

std::string IntArray(const std::vector<std::int64_t>& values) {
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(',');
        out += std::to_string(values[i]);
    }
    return out + "}";
}

// Bodies are ASCII without quotes or backslashes (EncodeFields), so quoting each is enough.
std::string TextArray(const std::vector<std::string>& values) {
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(',');
        out.push_back('"');
        out += values[i];
        out.push_back('"');
    }
    return out + "}";
}

std::int64_t ToInt(const char* text) {
    std::int64_t v = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), v);
    return v;
}

std::string FirstLine(std::string text) {
    if (const auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    return text;
}

}  // namespace

struct TeamServer::Result {
    std::unique_ptr<PGresult, ResultDeleter> r;
    int Rows() const { return PQntuples(r.get()); }
    const char* Get(int row, int col) const { return PQgetvalue(r.get(), row, col); }
    bool IsNull(int row, int col) const { return PQgetisnull(r.get(), row, col) != 0; }
};

std::string CheckServerUrl(const std::string& url) {
    if (url.empty()) return "the server URL is empty";
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.c_str(), &error);
    if (!options) {
        std::string why = error ? FirstLine(error) : "not understood";
        PQfreemem(error);
        return "the server URL cannot be read: " + why;
    }
    bool password = false;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (std::string(o->keyword) == "password" && o->val && *o->val) password = true;
    PQconninfoFree(options);
    if (password)
        return "the server URL must not hold a password; libpq takes it from PGPASSWORD or the password "
               "file (~/.pgpass, or the file PGPASSFILE names)";
    return {};
}

std::string CheckTeamName(const std::string& team) {
    if (team.empty() || team.size() > 63) return "a team name has 1 to 63 characters";
    for (unsigned char c : team)
        if (c < 0x20 || c == 0x7f) return "a team name holds no control characters";
    return {};
}

TeamServer::TeamServer(const std::string& url, int connectTimeout) {
    if (const std::string why = CheckServerUrl(url); !why.empty()) throw ServerError(why, false);
    const std::string timeout = std::to_string(connectTimeout);
    // Keywords before the expanded URL are defaults the URL may override.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", nullptr};
    const char* values[] = {timeout.c_str(), "morva", url.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) {
        const std::string why = FirstLine(conn_ ? PQerrorMessage(conn_) : "out of memory");
        // No destructor runs for a constructor that throws.
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        throw ServerError("cannot reach the team server: " + why, true);
    }
    // The server's notices (a shutdown's farewell among them) are no business of the player's
    // terminal: failures arrive as errors.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    player_ = PQuser(conn_);
    PQsetClientEncoding(conn_, "UTF8");
}

TeamServer::~TeamServer() {
    if (conn_) PQfinish(conn_);
}

void TeamServer::Throw(const std::string& what) {
    const bool lost = PQstatus(conn_) != CONNECTION_OK;
    throw ServerError((lost ? "lost the team server: " : "the team server refused: ") + FirstLine(what), lost);
}

TeamServer::Result TeamServer::Exec(const char* sql, const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    // Our own scripts of several statements run without parameters (the simple protocol).
    Result res{std::unique_ptr<PGresult, ResultDeleter>(
        params.empty() ? PQexec(conn_, sql)
                       : PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                      nullptr, 0))};
    const ExecStatusType st = res.r ? PQresultStatus(res.r.get()) : PGRES_FATAL_ERROR;
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        const std::string why = res.r ? PQresultErrorMessage(res.r.get()) : PQerrorMessage(conn_);
        // A failed statement leaves the transaction aborted; end it so the connection goes on.
        if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_INERROR)
            PQclear(PQexec(conn_, "ROLLBACK"));
        Throw(why);
    }
    return res;
}

std::string TeamServer::Prepare(const std::string& team) {
    if (const std::string why = CheckTeamName(team); !why.empty()) throw ServerError(why, false);
    auto version = [&]() -> int {
        PGresult* probe = PQexecParams(conn_, "SELECT version FROM morva.info", 0, nullptr, nullptr, nullptr, nullptr, 0);
        const bool ok = PQresultStatus(probe) == PGRES_TUPLES_OK && PQntuples(probe) == 1;
        const int v = ok ? static_cast<int>(ToInt(PQgetvalue(probe, 0, 0))) : -1;
        PQclear(probe);
        if (PQstatus(conn_) != CONNECTION_OK) Throw(PQerrorMessage(conn_));
        return v;
    };
    if (const int v = version(); v < kSchemaVersion) {
        try {
            Exec("BEGIN");
            Exec(kSchemaLock);
            Exec(kCreateInfo);
            int now = static_cast<int>(ToInt(Exec("SELECT version FROM morva.info").Get(0, 0)));
            for (; now < kSchemaVersion; ++now) {
                Exec(kUpgrades[now]);
                Exec("UPDATE morva.info SET version = $1", {std::to_string(now + 1)});
            }
            Exec("COMMIT");
        } catch (const ServerError& e) {
            if (e.unreachable) throw;
            throw ServerError("the server has no team tables of this version (" + std::to_string(kSchemaVersion) +
                                  ") and this login may not make them; the database's owner makes them by syncing "
                                  "once (" + e.what() + ")",
                              false);
        }
    } else if (v > kSchemaVersion) {
        throw ServerError("the server's team tables are newer than this morva knows (version " + std::to_string(v) +
                              "); update morva",
                          false);
    }
    const Result member = Exec(
        "SELECT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = $1 AND pg_has_role(current_user, oid, 'MEMBER'))",
        {team});
    if (std::string(member.Get(0, 0)) != "t")
        throw ServerError("the login " + player_ + " is not a member of the team " + team + " on the server", false);
    return Exec("SELECT server FROM morva.info").Get(0, 0);
}

int TeamServer::Push(const std::string& team, const std::vector<Sighting>& parts,
                     const std::function<void()>& beforeCommit) {
    if (parts.empty()) return 0;
    Exec("BEGIN");
    try {
        Exec("SELECT pg_advisory_xact_lock(hashtext('morva team ' || $1))", {team});
        std::vector<std::int64_t> sectors;
        for (const Sighting& s : parts) sectors.push_back(s.sector);
        std::map<std::pair<int, int>, Sighting> held;
        const Result rows = Exec(
            "SELECT sector, part, seen, seen_by, body FROM morva.part WHERE team = $1 AND sector = ANY($2::integer[])",
            {team, IntArray(sectors)});
        for (int i = 0; i < rows.Rows(); ++i) {
            Sighting s;
            s.sector = static_cast<int>(ToInt(rows.Get(i, 0)));
            s.part = static_cast<Part>(ToInt(rows.Get(i, 1)));
            s.seen = static_cast<std::int32_t>(ToInt(rows.Get(i, 2)));
            s.seenBy = rows.Get(i, 3);
            if (auto f = DecodeFields(rows.Get(i, 4))) s.fields = std::move(*f);
            if (!Normalize(s, 32767)) continue;
            held[{s.sector, static_cast<int>(s.part)}] = std::move(s);
        }
        std::vector<std::int64_t> outSector, outPart, outSeen;
        std::vector<std::string> outBody;
        std::map<std::pair<int, int>, std::size_t> written;  // a part sent twice merges in order
        for (const Sighting& incoming : parts) {
            const std::pair<int, int> key{incoming.sector, static_cast<int>(incoming.part)};
            const auto it = held.find(key);
            const Sighting merged = it == held.end() ? incoming : Merge(it->second, incoming);
            if (it != held.end() && merged.fields == it->second.fields && merged.seen == it->second.seen) continue;
            held[key] = merged;
            const auto [slot, added] = written.emplace(key, outBody.size());
            if (added) {
                outSector.push_back(merged.sector);
                outPart.push_back(static_cast<int>(merged.part));
                outSeen.push_back(merged.seen);
                outBody.push_back(EncodeFields(merged.fields));
            } else {
                outSeen[slot->second] = merged.seen;
                outBody[slot->second] = EncodeFields(merged.fields);
            }
        }
        if (!outBody.empty()) {
            Exec("INSERT INTO morva.part (team, sector, part, seen, body, rev) "
                 "SELECT $1, s, p, t, b, nextval('morva.rev') "
                 "FROM unnest($2::integer[], $3::smallint[], $4::integer[], $5::text[]) AS u(s, p, t, b) "
                 "ON CONFLICT (team, sector, part) DO UPDATE SET seen = excluded.seen, "
                 "seen_by = current_user, body = excluded.body, rev = excluded.rev",
                 {team, IntArray(outSector), IntArray(outPart), IntArray(outSeen), TextArray(outBody)});
            Exec("SELECT pg_notify('morva_' || md5($1), '')", {team});
        }
        if (beforeCommit) beforeCommit();
        Exec("COMMIT");
        return static_cast<int>(outBody.size());
    } catch (...) {
        if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
            PQclear(PQexec(conn_, "ROLLBACK"));
        throw;
    }
}

TeamServer::Pulled TeamServer::Pull(const std::string& team, std::int64_t after, int universe) {
    Pulled out;
    out.rev = after;
    const Result rows = Exec(
        "SELECT sector, part, seen, seen_by, body, rev FROM morva.part WHERE team = $1 AND rev > $2 ORDER BY rev",
        {team, std::to_string(after)});
    out.rows.reserve(static_cast<std::size_t>(rows.Rows()));
    for (int i = 0; i < rows.Rows(); ++i) {
        out.rev = std::max(out.rev, ToInt(rows.Get(i, 5)));
        Sighting s;
        s.sector = static_cast<int>(ToInt(rows.Get(i, 0)));
        s.part = static_cast<Part>(ToInt(rows.Get(i, 1)));
        s.seen = static_cast<std::int32_t>(ToInt(rows.Get(i, 2)));
        s.seenBy = rows.Get(i, 3);
        if (s.seenBy == player_) s.seenBy.clear();
        auto fields = DecodeFields(rows.Get(i, 4));
        if (!fields) continue;
        s.fields = std::move(*fields);
        // Teammates' rows are outside input like game text.
        if (Normalize(s, universe)) out.rows.push_back(std::move(s));
    }
    return out;
}

void TeamServer::Listen(const std::string& team) {
    const std::string channel = Exec("SELECT 'morva_' || md5($1)", {team}).Get(0, 0);
    // LISTEN takes no parameter: the name goes into the text only as our prefix and hex digits.
    if (channel.size() != 38 || channel.find_first_not_of("morva_0123456789abcdef") != std::string::npos)
        throw ServerError("the team server answered nonsense", false);
    Exec(("LISTEN \"" + channel + "\"").c_str());
}

bool TeamServer::WaitForNotice(int ms) {
    bool noticed = false;
    auto drain = [&]() {
        if (!PQconsumeInput(conn_)) Throw(PQerrorMessage(conn_));
        while (PGnotify* n = PQnotifies(conn_)) {
            noticed = true;
            PQfreemem(n);
        }
    };
    drain();
    if (noticed) return true;
    pollfd p{PQsocket(conn_), POLLIN, 0};
    if (p.fd < 0) Throw("no connection");
    if (::poll(&p, 1, ms) > 0) drain();
    return noticed;
}

}  // namespace morva::team
