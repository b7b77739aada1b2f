/*
 * Wraps SQLite's C interface in owning types: Database holds a connection, Statement a prepared
 * statement, and Transaction a BEGIN that is rolled back unless Commit succeeds. Each failing
 * SQLite call becomes an Error carrying the result code and a message, usually the connection's
 * own. Database::Open picks its flags from OpenMode, then either sets up write-ahead logging for
 * writers or reads the schema for readers and maintenance. The find-or-add helpers splice table
 * and column names into SQL text, accepting only plain identifiers, and bind every value as a
 * parameter.
 */
#include "sqlite_db.h"

#include <sqlite3.h>

namespace morva::sql {

namespace {

// The connection's message describes its latest failure; without a connection only the generic
// text for rc exists. For example, context "prepare" gives "prepare: " followed by that message.
[[noreturn]] void Throw(sqlite3* db, int rc, std::string_view context) {
    std::string msg(context);
    msg += ": ";
    msg += db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw Error(rc, msg);
}

// Names cannot be bound as parameters, so anything but a plain identifier is refused with
// SQLITE_MISUSE before any SQL is built.
void RequireIdentifier(std::string_view name) {
    if (!IsPlainIdentifier(name)) throw Error(SQLITE_MISUSE, "not a plain identifier: " + std::string(name));
}

}  // namespace

// ASCII letters and underscore anywhere, digits only after the first character: "_a1" passes,
// while "1a", "a-b", "a.b" and the empty string fail.
bool IsPlainIdentifier(std::string_view name) {
    if (name.empty()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        bool digit = c >= '0' && c <= '9';
        if (!alpha && !(digit && i > 0)) return false;
    }
    return true;
}

// ---- Database

Database Database::Open(const std::string& path, OpenMode mode, Threads threads) {
    // Nothing reads SQLite's memory statistics, and keeping them takes a global lock around each
    // of its allocations (a bound text costs two). Only possible before SQLite's first use.
    static const int noMemoryStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)noMemoryStatistics;
    // NOMUTEX drops SQLite's per-connection locking for a connection used from one thread;
    // FULLMUTEX serializes calls made from several threads.
    const int locking = threads == Threads::One ? SQLITE_OPEN_NOMUTEX : SQLITE_OPEN_FULLMUTEX;
    int flags = locking;
    switch (mode) {
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    // Maintenance opens like ReadWrite and never creates the file; below it skips the WAL setup
    // and turns off the checkpoint on close.
    case OpenMode::Maintenance: flags |= SQLITE_OPEN_READWRITE; break;
    }
    sqlite3* raw = nullptr;
    // A reader opens read-write when it may, with writes refused: only a connection that may write
    // takes the WAL's -wal and -shm files away when it closes, so readers leave none behind.
    const bool reader = mode == OpenMode::ReadOnly;
    int rc = SQLITE_CANTOPEN;
    if (reader) {
        rc = sqlite3_open_v2(path.c_str(), &raw, locking | SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(raw, "PRAGMA query_only=1", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(raw);
            raw = nullptr;
        }
    }
    if (raw == nullptr) rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // Wrapping raw before checking rc lets the destructor close the handle when Throw leaves;
    // Throw reads the message first, while the handle is still open.
    Database db(raw);
    if (rc != SQLITE_OK) Throw(raw, rc, "open " + path);
    // Errors then carry extended codes, whose low byte is the primary code.
    sqlite3_extended_result_codes(raw, 1);
    // A call waits up to 5000 ms for another connection's lock before failing with SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);
    if (mode == OpenMode::Maintenance) db.SetCheckpointOnClose(false);
    if (mode == OpenMode::ReadOnly || mode == OpenMode::Maintenance) {
        // Reading the schema proves the file is a database without writing to it.
        db.Exec("SELECT count(*) FROM sqlite_schema");
    } else {
        // foreign_keys is a per-connection setting, so each writer turns it on again;
        // synchronous=NORMAL in WAL mode syncs at checkpoints rather than at each commit.
        db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
    }
    return db;
}

Database::~Database() { Close(); }

// The moved-from object is left with a null handle, so its destructor and Close do nothing.
Database::Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        // The self-move check keeps this Close from closing the connection about to be taken over.
        Close();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

void Database::Close() {
    if (db_) {
        // close_v2 defers the close until unfinalized statements are gone.
        sqlite3_close_v2(db_);
        // Nulling the handle makes a second Close, or the destructor after it, do nothing.
        db_ = nullptr;
    }
}

void Database::Exec(std::string_view sql) {
    if (!db_) throw Error(SQLITE_MISUSE, "database not open");
    // The copy supplies the terminating NUL that sqlite3_exec needs and a string_view does not
    // promise.
    std::string text(sql);
    char* err = nullptr;
    // Each semicolon-separated statement runs in turn and execution stops at the first error;
    // statements that ran before it stay done.
    int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // err is allocated by SQLite and freed with sqlite3_free; when exec gave no text, the
        // generic text for rc is used.
        std::string msg = err ? err : sqlite3_errstr(rc);
        sqlite3_free(err);
        throw Error(rc, msg);
    }
}

Statement Database::Prepare(std::string_view sql) {
    if (!db_) throw Error(SQLITE_MISUSE, "database not open");
    sqlite3_stmt* stmt = nullptr;
    // The explicit byte count lets a view without a terminator be prepared; only the first
    // statement in sql is compiled.
    int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) Throw(db_, rc, "prepare");
    return Statement(db_, stmt);
}

// Reports the latest successful INSERT on this connection by any statement, so it is read right
// after the insert, as FindOrAdd does.
std::int64_t Database::LastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int Database::Changes() const { return sqlite3_changes(db_); }

bool Database::TableExists(std::string_view name) {
    // Tables and views match by name without regard to ASCII case; the name is bound, so any text
    // is accepted.
    auto st = Prepare("SELECT 1 FROM sqlite_schema WHERE type IN ('table','view') AND name = ?1 COLLATE NOCASE");
    st.Bind(1, name);
    return st.Step();
}

void Database::SetCheckpointOnClose(bool on) {
    if (!db_) throw Error(SQLITE_MISUSE, "database not open");
    // The option disables the checkpoint, hence on maps to 0 and off to 1.
    int rc = sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, on ? 0 : 1, nullptr);
    if (rc != SQLITE_OK) Throw(db_, rc, "checkpoint on close");
}

void Backup(Database& from, Database& to, const std::string& toSchema) {
    if (!from.IsOpen() || !to.IsOpen()) throw Error(SQLITE_MISUSE, "database not open");
    // Copies the source's main database into the destination schema named by toSchema, such as
    // "main" or an attached name.
    sqlite3_backup* b = sqlite3_backup_init(to.Handle(), toSchema.c_str(), from.Handle(), "main");
    if (!b) Throw(to.Handle(), sqlite3_errcode(to.Handle()), "backup");
    // -1 copies every remaining page in one step, and finish always runs so the backup object is
    // released even when the step failed.
    const int step = sqlite3_backup_step(b, -1);
    const int rc = sqlite3_backup_finish(b);
    if (step != SQLITE_DONE) Throw(to.Handle(), step, "backup");
    if (rc != SQLITE_OK) Throw(to.Handle(), rc, "backup");
}

// ---- Statement

Statement::~Statement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        if (stmt_) sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
    }
    return *this;
}

// Only bind results pass through here, hence the fixed "bind" context.
void Statement::Check(int rc) const {
    if (rc != SQLITE_OK) Throw(db_, rc, "bind");
}

Statement& Statement::Bind(int index, int value) {
    Check(sqlite3_bind_int(stmt_, index, value));
    return *this;
}
Statement& Statement::Bind(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}
Statement& Statement::Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}
Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the view may end right after the call.
    Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}
Statement& Statement::BindUncopied(int index, std::string_view text) {
    // SQLITE_STATIC skips the copy: the text must stay alive and unchanged until the statement is
    // rebound, cleared or finalized.
    Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
    return *this;
}
Statement& Statement::Bind(int index, std::nullptr_t) {
    Check(sqlite3_bind_null(stmt_, index));
    return *this;
}
Statement& Statement::Bind(int index, const Value& value) {
    if (std::holds_alternative<std::int64_t>(value)) return Bind(index, std::get<std::int64_t>(value));
    if (std::holds_alternative<double>(value)) return Bind(index, std::get<double>(value));
    if (std::holds_alternative<std::string>(value)) return Bind(index, std::string_view(std::get<std::string>(value)));
    // The monostate alternative binds NULL.
    return Bind(index, nullptr);
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any code other than ROW or DONE throws, including SQLITE_BUSY once the busy timeout has run
    // out.
    Throw(db_, rc, "step");
}

void Statement::Run() {
    // Steps to completion and discards any rows, for INSERT, UPDATE and similar statements.
    while (Step()) {
    }
}

// Bindings survive a reset; ClearBindings sets them all to NULL.
void Statement::Reset() { sqlite3_reset(stmt_); }

void Statement::ClearBindings() { sqlite3_clear_bindings(stmt_); }

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

std::string Statement::ColumnName(int column) const {
    const char* n = sqlite3_column_name(stmt_, column);
    // A null name becomes the empty string.
    return n ? n : "";
}

bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int Statement::ColumnInt(int column) const { return sqlite3_column_int(stmt_, column); }

std::int64_t Statement::ColumnInt64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::ColumnDouble(int column) const { return sqlite3_column_double(stmt_, column); }

std::string Statement::ColumnText(int column) const {
    // The text pointer is fetched before the byte count, so the count measures the UTF-8 form; a
    // NULL column gives the empty string.
    const unsigned char* t = sqlite3_column_text(stmt_, column);
    if (!t) return {};
    return std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::optional<std::int64_t> Statement::ColumnOptionalInt64(int column) const {
    if (IsNull(column)) return std::nullopt;
    return ColumnInt64(column);
}

Value Statement::ColumnValue(int column) const {
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_INTEGER: return ColumnInt64(column);
    case SQLITE_FLOAT: return ColumnDouble(column);
    case SQLITE_NULL: return std::monostate{};
    // The default branch covers text and blob columns, so a blob comes back as a string of its
    // bytes.
    default: return ColumnText(column);
    }
}

// ---- Transaction

Transaction::Transaction(Database& db, bool immediate) : db_(db) {
    // BEGIN IMMEDIATE takes the write lock at once, so a conflict shows here rather than at the
    // first write; if BEGIN throws, no destructor runs.
    db_.Exec(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

Transaction::~Transaction() {
    // An uncommitted transaction, including one left by an exception, is rolled back, and errors
    // are swallowed so the destructor never throws.
    if (!done_) {
        try {
            db_.Exec("ROLLBACK");
        } catch (const Error&) {
            // The transaction may already have been rolled back by SQLite itself.
        }
    }
}

void Transaction::Commit() {
    db_.Exec("COMMIT");
    // done_ is set only after COMMIT succeeds, so a failed commit still gets the rollback.
    done_ = true;
}

// ---- Find-or-add

std::optional<std::int64_t> FindRow(Database& db, std::string_view table, std::string_view keyColumn,
                                    const Value& key) {
    RequireIdentifier(table);
    RequireIdentifier(keyColumn);
    std::string sql = "SELECT rowid FROM " + std::string(table) + " WHERE " + std::string(keyColumn) +
                      " = ?1 ORDER BY rowid LIMIT 1";
    auto st = db.Prepare(sql);
    st.Bind(1, key);
    if (st.Step()) return st.ColumnInt64(0);
    return std::nullopt;
}

FindOrAddResult FindOrAdd(Database& db, std::string_view table, std::string_view keyColumn, const Value& key,
                          const ColumnValues& initialValues) {
    // FindRow has already checked table and keyColumn, which the INSERT below also splices in; an
    // existing row comes back with false, a new one with true.
    if (auto row = FindRow(db, table, keyColumn, key)) return {*row, false};
    std::string cols = std::string(keyColumn);
    std::string params = "?1";
    for (std::size_t i = 0; i < initialValues.size(); ++i) {
        RequireIdentifier(initialValues[i].first);
        cols += ", " + initialValues[i].first;
        // The key binds to ?1 and initial value i to ?(i+2): two values a and b give columns "key,
        // a, b" and parameters "?1, ?2, ?3".
        params += ", ?" + std::to_string(i + 2);
    }
    auto st = db.Prepare("INSERT INTO " + std::string(table) + " (" + cols + ") VALUES (" + params + ")");
    st.Bind(1, key);
    for (std::size_t i = 0; i < initialValues.size(); ++i) st.Bind(static_cast<int>(i + 2), initialValues[i].second);
    st.Run();
    return {db.LastInsertRowId(), true};
}

void UpdateRow(Database& db, std::string_view table, std::int64_t rowId, const ColumnValues& values) {
    // An empty list returns before the table name is checked, and no SQL runs.
    if (values.empty()) return;
    RequireIdentifier(table);
    std::string sets;
    for (std::size_t i = 0; i < values.size(); ++i) {
        RequireIdentifier(values[i].first);
        if (i) sets += ", ";
        // Values a and b give "a = ?1, b = ?2", and the row id is bound as ?3.
        sets += values[i].first + " = ?" + std::to_string(i + 1);
    }
    auto st = db.Prepare("UPDATE " + std::string(table) + " SET " + sets + " WHERE rowid = ?" +
                         std::to_string(values.size() + 1));
    for (std::size_t i = 0; i < values.size(); ++i) st.Bind(static_cast<int>(i + 1), values[i].second);
    st.Bind(static_cast<int>(values.size() + 1), rowId);
    // A row id that matches no row updates nothing and raises no error.
    st.Run();
}

}  // namespace morva::sql
