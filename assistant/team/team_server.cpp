/*
 * Talks to the team server over one libpq connection in non-blocking mode, each statement bounded
 * by a deadline. The constructor connects and sets server-side timeouts; Prepare checks the team
 * name, creates or upgrades the tables when needed, checks membership and returns the server's
 * identity. Push merges outgoing sightings with the team's held rows inside one locked transaction
 * and writes only changed rows, then notifies the team's channel; Pull pages rows by revision and
 * screens them like outside input. Listen and WaitForNotice wake a client on teammates' pushes.
 * Every statement passes through Run, which resets the shared deadline_; Exec sends failures to
 * Fail, and Lost closes conn_ and throws.
 */
#include "team_server.h"

#include <libpq-fe.h>
#include <poll.h>

#include <chrono>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <memory>

#include "team_schema.h"

namespace morva::team {
namespace {

// Keeps the advertised version equal to the number of upgrade scripts that Prepare's loop walks
// through.
static_assert(TeamServer::kSchemaVersion == schema::kVersion);

// Lets unique_ptr free libpq results with PQclear.
struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};

// Builds a PostgreSQL array literal: {3, 17} gives "{3,17}" and an empty vector "{}", which the
// ::integer[] casts read as an empty array.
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
    // Quoting also keeps an empty body a valid element: {"",""} rather than the malformed {,}.
    std::string out = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out.push_back(',');
        out.push_back('"');
        out += values[i];
        out.push_back('"');
    }
    return out + "}";
}

// Reads a decimal from a libpq text value; from_chars leaves v at 0 when the text starts with no
// number, so the empty text libpq gives for NULL reads as 0.
std::int64_t ToInt(const char* text) {
    std::int64_t v = 0;
    std::from_chars(text, text + std::char_traits<char>::length(text), v);
    return v;
}

// libpq messages end in a newline and may carry DETAIL and HINT lines; only the first goes into an
// error.
std::string FirstLine(std::string text) {
    if (const auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    return text;
}

// A steady clock, so deadlines do not move when the wall clock is set.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Errors after which trying again later may succeed: the server is going away, out of room, or
// a lock or the statement took too long. Anything else is a refusal.
bool Transient(const char* state) {
    if (!state || std::strlen(state) != 5) return true;  // libpq's own: the connection failed
    const std::string s(state);
    // SQLSTATE classes: 08 connection, 53 resources, 57P shutdown, 40 rollback (deadlock,
    // serialization), 58 system; 55P03 lock_timeout, 57014 statement_timeout, 25P03
    // idle-in-transaction timeout.
    return s.compare(0, 2, "08") == 0 || s.compare(0, 2, "53") == 0 || s.compare(0, 3, "57P") == 0 ||
           s.compare(0, 2, "40") == 0 || s.compare(0, 2, "58") == 0 || s == "55P03" || s == "57014" || s == "25P03";
}

// Seconds allowed for a schema upgrade, used instead of the usual deadline when that is shorter.
constexpr int kUpgradeSeconds = 120;

// Times from the server are taken only from 0 (unknown) to a little after the server's clock.
bool TimeInWindow(std::int64_t seen, std::int64_t serverNow) {
    // With serverNow 1000, a seen of 1000 + kFutureSlack passes and one more is refused; any
    // negative time is refused.
    return seen >= 0 && seen <= serverNow + TeamServer::kFutureSlack;
}

}  // namespace

// A Result holding no PGresult counts as failed.
struct TeamServer::Result {
    std::unique_ptr<PGresult, ResultDeleter> r;
    int Rows() const { return PQntuples(r.get()); }
    // Indexes must lie within the result; every value comes back as text.
    const char* Get(int row, int col) const { return PQgetvalue(r.get(), row, col); }
    bool Ok() const {
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    }
};

// 63 bytes is PostgreSQL's limit for a role name; the length counts bytes, not characters. An
// empty answer means the name is accepted.
std::string CheckTeamName(const std::string& team) {
    if (team.empty() || team.size() > 63) return "a team name has 1 to 63 characters";
    for (unsigned char c : team)
        if (c < 0x20 || c == 0x7f) return "a team name holds no control characters";
    return {};
}

TeamServer::TeamServer(const std::string& url) {
    if (const std::string why = CheckServerUrl(url); !why.empty()) throw ServerError(why, false);
    // One deadline covers the whole connect, every step of PQconnectPoll included.
    deadlineSeconds_ = ServerDeadlineSeconds(url);
    deadline_ = NowMs() + deadlineSeconds_ * 1000LL;
    const std::string timeout = std::to_string(deadlineSeconds_);
    // Keywords before the expanded URL are defaults the URL may override; those after it hold.
    const char* keys[] = {"connect_timeout", "application_name", "dbname", "client_encoding", nullptr};
    const char* values[] = {timeout.c_str(), "morva", url.c_str(), "UTF8", nullptr};
    // The last argument makes libpq expand dbname as a full connection URL.
    conn_ = PQconnectStartParams(keys, values, 1);
    auto fail = [&](const std::string& why) {
        // No destructor runs for a constructor that throws.
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        throw ServerError("cannot reach the team server: " + FirstLine(why), true);
    };
    if (!conn_) fail("out of memory");
    // libpq's asynchronous connect begins as if it were writing; each turn waits for the direction
    // PQconnectPoll last asked for. The socket is read again each turn because it may change
    // between attempts.
    for (PostgresPollingStatusType st = PGRES_POLLING_WRITING;;) {
        if (PQstatus(conn_) == CONNECTION_BAD) fail(PQerrorMessage(conn_));
        if (st == PGRES_POLLING_OK) break;
        if (st == PGRES_POLLING_FAILED) fail(PQerrorMessage(conn_));
        pollfd p{PQsocket(conn_), static_cast<short>(st == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const std::int64_t left = deadline_ - NowMs();
        if (p.fd < 0) fail(PQerrorMessage(conn_));
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) == 0)
            fail("no answer within " + std::to_string(deadlineSeconds_) + " s");
        st = PQconnectPoll(conn_);
    }
    // The server's notices (a shutdown's farewell among them) are no business of the player's
    // terminal: failures arrive as errors.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // PQsendQuery then never blocks on a full send buffer; Run flushes and polls instead.
    PQsetnonblocking(conn_, 1);
    // The login name; Pull compares writers with it to recognise this player's own rows.
    player_ = PQuser(conn_);
    // The server ends a statement or a lock wait a little before the client gives up on it, and
    // a transaction this client left open (its process stopped) does not keep the team's lock.
    const std::string limits = "SET statement_timeout = " + std::to_string(deadlineSeconds_ * 900LL) +
                               "; SET lock_timeout = " + std::to_string(deadlineSeconds_ * 600LL) +
                               "; SET idle_in_transaction_session_timeout = " + std::to_string(deadlineSeconds_ * 1000LL);
    // With a 10 s deadline, statements end at 9000 ms and lock waits at 6000 ms, so the server
    // reports a cancel before the client's poll gives up; an idle transaction ends after 10000 ms.
    try {
        Exec(limits.c_str());
    } catch (const ServerError&) {
        // Lost has already closed conn_ when Exec lost the connection; Fail keeps it open, so it
        // is closed here.
        if (conn_) PQfinish(conn_);
        conn_ = nullptr;
        throw;
    }
}

TeamServer::~TeamServer() {
    if (conn_) PQfinish(conn_);
}

// Always throws, marked unreachable, so the caller retries later.
void TeamServer::Lost(const std::string& what) {
    // A connection in an unknown state is worth nothing: the next sync makes a new one.
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    throw ServerError("lost the team server: " + FirstLine(what), true);
}

// Waits against the deadline_ Run set, not a fresh timeout, so all waits of one statement share
// deadlineSeconds_.
void TeamServer::WaitSocket(short events) {
    pollfd p{PQsocket(conn_), events, 0};
    if (p.fd < 0) Lost("no connection");
    const std::int64_t left = deadline_ - NowMs();
    if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) == 0)
        Lost("no answer within " + std::to_string(deadlineSeconds_) + " s");
}

// Throws only when the connection is lost. An SQL error comes back as a failed Result: the first
// failed one wins, otherwise the last good one, so a script of several statements is judged by its
// first error.
TeamServer::Result TeamServer::Run(const char* sql, const std::vector<std::string>& params) {
    if (!conn_) throw ServerError("lost the team server", true);
    deadline_ = NowMs() + deadlineSeconds_ * 1000LL;
    std::vector<const char*> values;
    for (const std::string& p : params) values.push_back(p.c_str());
    // Our own scripts of several statements run without parameters (the simple protocol).
    const int sent = params.empty() ? PQsendQuery(conn_, sql)
                                    : PQsendQueryParams(conn_, sql, static_cast<int>(values.size()), nullptr,
                                                        values.data(), nullptr, nullptr, 0);
    if (!sent) Lost(PQerrorMessage(conn_));
    // PQflush returns 1 while data is still queued; consuming input meanwhile keeps the server
    // from stalling on its own full buffer.
    while (const int left = PQflush(conn_)) {
        if (left < 0) Lost(PQerrorMessage(conn_));
        WaitSocket(POLLIN | POLLOUT);
        if (!PQconsumeInput(conn_)) Lost(PQerrorMessage(conn_));
    }
    Result out, failed;
    // PQgetResult must be drained to null before the next query can be sent.
    while (true) {
        while (PQisBusy(conn_)) {
            WaitSocket(POLLIN);
            if (!PQconsumeInput(conn_)) Lost(PQerrorMessage(conn_));
        }
        Result r{std::unique_ptr<PGresult, ResultDeleter>(PQgetResult(conn_))};
        if (!r.r) break;
        if (r.Ok()) out = std::move(r);
        else if (!failed.r) failed = std::move(r);
    }
    // A connection broken mid-statement counts as lost even when a result arrived.
    if (PQstatus(conn_) != CONNECTION_OK) Lost(failed.r ? PQresultErrorMessage(failed.r.get()) : PQerrorMessage(conn_));
    return failed.r ? std::move(failed) : std::move(out);
}

// Failures with no state and connection or shutdown classes drop the connection. Others roll back
// first, so the connection stays usable, and then throw either a retryable error or a refusal.
void TeamServer::Fail(const Result& failed) {
    const std::string why = failed.r ? PQresultErrorMessage(failed.r.get()) : "no answer";
    const char* state = failed.r ? PQresultErrorField(failed.r.get(), PG_DIAG_SQLSTATE) : nullptr;
    if (!state || std::strncmp(state, "08", 2) == 0 || std::strncmp(state, "57P", 3) == 0) Lost(why);
    Rollback();
    if (Transient(state)) throw ServerError("the team server is busy: " + FirstLine(why), true);
    throw ServerError("the team server refused: " + FirstLine(why), false);
}

void TeamServer::Rollback() {
    // A failed statement leaves the transaction aborted; end it so the connection goes on.
    if (conn_ && PQtransactionStatus(conn_) != PQTRANS_IDLE) Run("ROLLBACK", {});
}

TeamServer::Result TeamServer::Exec(const char* sql, const std::vector<std::string>& params) {
    Result r = Run(sql, params);
    if (!r.Ok()) Fail(r);
    return r;
}

std::string TeamServer::Prepare(const std::string& team) {
    if (const std::string why = CheckTeamName(team); !why.empty()) throw ServerError(why, false);
    // When morva.info does not exist yet the error is not transient, so v stays -1 and the
    // creation path runs; a transient failure goes to Fail.
    const Result probe = Run("SELECT version FROM morva.info", {});
    const int v = probe.Ok() && probe.Rows() == 1 ? static_cast<int>(ToInt(probe.Get(0, 0))) : -1;
    if (!probe.Ok() && Transient(PQresultErrorField(probe.r.get(), PG_DIAG_SQLSTATE))) Fail(probe);
    // A missing table (-1) and an older version (for example 1) both take this path.
    if (v < kSchemaVersion) {
        // An upgrade rewrites every team's rows once: it may take longer than a sync's call.
        const int usual = deadlineSeconds_;
        try {
            Exec("BEGIN");
            deadlineSeconds_ = std::max(usual, kUpgradeSeconds);
            // SET LOCAL lapses at COMMIT or ROLLBACK, so the session's usual statement_timeout
            // returns afterwards.
            Exec(("SET LOCAL statement_timeout = " + std::to_string(deadlineSeconds_ * 900LL)).c_str());
            Exec(schema::kLock);
            Exec(schema::kCreateInfo);
            // Read again under the lock, since a concurrent player may have upgraded meanwhile: a
            // stored 1 runs only kUpgrades[1].
            int now = static_cast<int>(ToInt(Exec("SELECT version FROM morva.info").Get(0, 0)));
            for (; now < kSchemaVersion; ++now) {
                Exec(schema::kUpgrades[now]);
                Exec("UPDATE morva.info SET version = $1", {std::to_string(now + 1)});
            }
            Exec("COMMIT");
            deadlineSeconds_ = usual;
        } catch (const ServerError& e) {
            deadlineSeconds_ = usual;
            // Other errors were rolled back by Fail and are reported as lacking the right to
            // create the tables.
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
    // Makes sure the team's row, and with it its channel, exists before Listen reads it.
    Exec("INSERT INTO morva.team (team) VALUES ($1) ON CONFLICT DO NOTHING", {team});
    return Exec("SELECT server FROM morva.info").Get(0, 0);
}

int TeamServer::Push(const std::string& team, const std::vector<Sighting>& parts,
                     const std::function<void()>& beforeCommit) {
    // Nothing to send: the server is not touched.
    if (parts.empty()) return 0;
    Exec("BEGIN");
    try {
        // The team's lock (the trigger takes it too), its channel and the server's clock.
        const Result lock = Exec(
            "INSERT INTO morva.team (team) VALUES ($1) ON CONFLICT (team) DO UPDATE SET pushed = now() "
            "RETURNING channel, extract(epoch FROM now())::bigint",
            {team});
        // The upsert locks the team's row until COMMIT, so pushes by one team run one after
        // another.
        const std::string channel = lock.Get(0, 0);
        const std::int64_t serverNow = ToInt(lock.Get(0, 1));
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
            const std::int64_t seen = ToInt(rows.Get(i, 2));
            s.seen = static_cast<std::int32_t>(seen);
            s.seenBy = rows.Get(i, 3);
            // An undecodable body leaves fields empty, and Normalize decides what follows.
            if (auto f = DecodeFields(rows.Get(i, 4))) s.fields = std::move(*f);
            // A held row with a forged time is replaced rather than merged.
            if (!TimeInWindow(seen, serverNow) || !Normalize(s, 32767)) continue;
            held[{s.sector, static_cast<int>(s.part)}] = std::move(s);
        }
        std::vector<std::int64_t> outSector, outPart, outSeen;
        std::vector<std::string> outBody;
        std::map<std::pair<int, int>, std::size_t> written;  // a part sent twice merges in order
        for (const Sighting& incoming : parts) {
            const std::pair<int, int> key{incoming.sector, static_cast<int>(incoming.part)};
            const auto it = held.find(key);
            // Merge keeps the held row at equal times, so an equally old push changes nothing.
            const Sighting merged = it == held.end() ? incoming : Merge(it->second, incoming);
            // Nothing changed: no write, so the row's revision stays and teammates do not pull it
            // again.
            if (it != held.end() && merged.fields == it->second.fields && merged.seen == it->second.seen) continue;
            // A later sighting of the same part merges with this result rather than with the
            // stored row.
            held[key] = merged;
            // Sightings A at 5 and A at 9 leave one slot: the second merge overwrites its time and
            // body.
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
            // The trigger sets the revision and the writer.
            Exec("INSERT INTO morva.part (team, sector, part, seen, body) "
                 "SELECT $1, s, p, t, b "
                 "FROM unnest($2::integer[], $3::smallint[], $4::integer[], $5::text[]) AS u(s, p, t, b) "
                 "ON CONFLICT (team, sector, part) DO UPDATE SET seen = excluded.seen, body = excluded.body",
                 {team, IntArray(outSector), IntArray(outPart), IntArray(outSeen), TextArray(outBody)});
            // The notice carries nothing; its channel is a name only members can read.
            Exec("SELECT pg_notify($1, '')", {channel});
        }
        // Runs inside the open transaction; an exception from it rolls back everything written.
        if (beforeCommit) beforeCommit();
        Exec("COMMIT");
        return static_cast<int>(outBody.size());
    } catch (...) {
        try {
            // A failing rollback is swallowed so the original exception reaches the caller.
            Rollback();
        } catch (const ServerError&) {
        }
        throw;
    }
}

TeamServer::Pulled TeamServer::Pull(const std::string& team, std::int64_t after, int universe, int limit) {
    Pulled out;
    const Result head =
        Exec("SELECT COALESCE(pg_sequence_last_value('morva.rev'), 0), extract(epoch FROM now())::bigint");
    const std::int64_t newest = ToInt(head.Get(0, 0));
    const std::int64_t serverNow = ToInt(head.Get(0, 1));
    // A cursor outside 0..newest cannot come from this sequence, so pulling restarts at 0 and
    // takes every row again.
    if (after < 0 || after > newest) after = 0;
    // An empty pull keeps the cursor where it was.
    out.rev = after;
    const Result rows = Exec(
        "SELECT sector, part, seen, seen_by, body, rev FROM morva.part WHERE team = $1 AND rev > $2 AND rev <= $3 "
        "ORDER BY rev LIMIT $4",
        {team, std::to_string(after), std::to_string(newest), std::to_string(limit)});
    // A full page is reported as possibly more: with limit 500 and exactly 500 rows left, the next
    // call returns none.
    out.more = rows.Rows() >= limit;
    out.rows.reserve(static_cast<std::size_t>(rows.Rows()));
    for (int i = 0; i < rows.Rows(); ++i) {
        // The cursor passes refused rows too, so they are not fetched again.
        out.rev = std::max(out.rev, ToInt(rows.Get(i, 5)));
        // Teammates' rows are outside input like game text.
        Sighting s;
        s.sector = static_cast<int>(ToInt(rows.Get(i, 0)));
        s.part = static_cast<Part>(ToInt(rows.Get(i, 1)));
        const std::int64_t seen = ToInt(rows.Get(i, 2));
        s.seen = static_cast<std::int32_t>(seen);
        s.seenBy = rows.Get(i, 3);
        auto fields = DecodeFields(rows.Get(i, 4));
        // A writer is a login: never empty (that is this player's own mark) nor the team's role.
        const bool writerOk = !s.seenBy.empty() && s.seenBy != team;
        // Cleared after the writer check, so this player's own rows carry the empty mark.
        if (s.seenBy == player_) s.seenBy.clear();
        if (fields) s.fields = std::move(*fields);
        if (fields && writerOk && TimeInWindow(seen, serverNow) && Normalize(s, universe) && Knows(s))
            out.rows.push_back(std::move(s));
        else
            ++out.refused;
    }
    return out;
}

void TeamServer::Listen(const std::string& team) {
    const Result row = Exec("SELECT channel FROM morva.team WHERE team = $1", {team});
    const std::string channel = row.Rows() == 1 ? row.Get(0, 0) : "";
    // LISTEN takes no parameter: the name goes into the text only as our prefix and hex digits.
    if (channel.size() != 38 || channel.compare(0, 6, "morva_") != 0 ||
        channel.find_first_not_of("0123456789abcdef", 6) != std::string::npos)
        throw ServerError("the team server answered nonsense", false);
    // The double quotes keep the name's case as an identifier.
    Exec(("LISTEN \"" + channel + "\"").c_str());
}

// 0 when not connected.
int TeamServer::BackendPid() const { return conn_ ? PQbackendPID(conn_) : 0; }

bool TeamServer::WaitForNotice(int ms, int ownPid) {
    if (!conn_) throw ServerError("lost the team server", true);
    bool noticed = false;
    // A caller that pushes over another connection passes that connection's backend id; 0 means
    // this one.
    const int own = ownPid ? ownPid : PQbackendPID(conn_);
    auto drain = [&]() {
        if (!PQconsumeInput(conn_)) Lost(PQerrorMessage(conn_));
        while (PGnotify* n = PQnotifies(conn_)) {
            noticed = noticed || n->be_pid != own;  // our own push's is no news
            PQfreemem(n);
        }
    };
    // Notices already read during an earlier query sit in libpq's buffer, where poll would not see
    // them.
    drain();
    if (noticed) return true;
    pollfd p{PQsocket(conn_), POLLIN, 0};
    if (p.fd < 0) Lost("no connection");
    // A timeout, or incoming data that holds no notice, returns false.
    if (::poll(&p, 1, ms) > 0) drain();
    return noticed;
}

}  // namespace morva::team
