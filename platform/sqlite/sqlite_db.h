// Small RAII layer over the SQLite C API.
//
// Rules the rest of the system relies on:
// - Every value that comes from outside (game text, a dialog box, a file) is bound as a
//   parameter; SQL text only ever holds our own literals and identifiers. Identifiers passed to
//   the helpers below are checked to be plain names ([A-Za-z_][A-Za-z0-9_]*).
// - Errors are reported as morva::sql::Error exceptions; callers that "ignore a failing step"
//   catch them around that step.
// - A Transaction rolls back in its destructor unless Commit() was called.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace morva::sql {

class Error : public std::runtime_error {
public:
    Error(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

enum class OpenMode {
    ReadWrite,        // the file must exist
    ReadWriteCreate,  // created when missing
    ReadOnly,         // never writes, sets no journal mode
    Maintenance,      // read-write, the file must exist, sets nothing: the file is written only by
                      // the statements the caller runs (used by the repair utility); closing it
                      // does not fold a write-ahead log into the file until
                      // SetCheckpointOnClose(true)
};

// Which threads use a connection. One: only ever the one at a time that owns the object
// (no call from a second thread while one runs), so SQLite takes no lock around each call.
enum class Threads { Any, One };

// A value for the helpers that take column lists: Null, integer, real or text.
using Value = std::variant<std::monostate, std::int64_t, double, std::string>;

class Statement;

class Database {
public:
    Database() = default;
    // Opens the file. ReadWrite/ReadWriteCreate set WAL mode, synchronous=NORMAL, foreign keys
    // and a busy timeout; any failure (including a file that is not a database) throws.
    // ReadOnly and Maintenance only read the schema to prove the file is a database.
    static Database Open(const std::string& path, OpenMode mode = OpenMode::ReadWrite, Threads threads = Threads::Any);
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    void Close();

    // Runs one or more statements without parameters (our own SQL text only).
    void Exec(std::string_view sql);
    Statement Prepare(std::string_view sql);

    std::int64_t LastInsertRowId() const;
    int Changes() const;
    bool TableExists(std::string_view name);
    // Whether closing the last connection folds the write-ahead log into the file (SQLite's
    // default; off for Maintenance until the caller knows the file is sound).
    void SetCheckpointOnClose(bool on);
    sqlite3* Handle() const { return db_; }

private:
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

class Statement {
public:
    Statement() = default;
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1, as in SQLite.
    Statement& Bind(int index, int value);
    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, bool value) { return Bind(index, value ? 1 : 0); }
    Statement& Bind(int index, std::nullptr_t);
    Statement& BindNull(int index) { return Bind(index, nullptr); }
    Statement& Bind(int index, const Value& value);
    // A text bound without a copy: it must stay in place, unchanged, until it is bound again or
    // the bindings are cleared (SQLite allocates and copies every other text it is given).
    Statement& BindUncopied(int index, std::string_view text);

    // Steps once: true when a row is available, false when done.
    bool Step();
    // Steps to the end (for statements that return no rows).
    void Run();
    // Makes the statement ready to run again; bindings stay unless ClearBindings() is called.
    void Reset();
    void ClearBindings();

    // Columns are numbered from 0, as in SQLite.
    int ColumnCount() const;
    std::string ColumnName(int column) const;
    bool IsNull(int column) const;
    int ColumnInt(int column) const;
    std::int64_t ColumnInt64(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnText(int column) const;
    std::optional<std::int64_t> ColumnOptionalInt64(int column) const;
    Value ColumnValue(int column) const;

private:
    friend class Database;
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    void Check(int rc) const;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN on construction; ROLLBACK on destruction unless Commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db, bool immediate = true);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db_;
    bool done_ = false;
};

// Makes the database `toSchema` ("main", or the name it was attached under) of `to` a copy of
// `from` (SQLite's online backup, in one step): its whole content is replaced. Either may be an
// in-memory database (":memory:").
void Backup(Database& from, Database& to, const std::string& toSchema = "main");

// True when name is a plain SQL identifier that can be written into SQL text as it stands.
bool IsPlainIdentifier(std::string_view name);

struct FindOrAddResult {
    std::int64_t rowId = 0;
    bool added = false;
};

using ColumnValues = std::vector<std::pair<std::string, Value>>;

// The find-or-add idiom: finds the first row of table whose keyColumn equals key; when there is
// none, inserts a row holding key and initialValues. Returns the row's rowid and whether it was
// added. Run it inside a Transaction when several writes belong together.
FindOrAddResult FindOrAdd(Database& db, std::string_view table, std::string_view keyColumn,
                          const Value& key, const ColumnValues& initialValues = {});

// Shorthands for the two keys the system uses.
inline FindOrAddResult FindOrAddSector(Database& db, std::string_view table, std::int64_t sector,
                                       const ColumnValues& initialValues = {}) {
    return FindOrAdd(db, table, "Sector", Value(sector), initialValues);
}
inline FindOrAddResult FindOrAddGame(Database& db, std::string_view gameName,
                                     const ColumnValues& initialValues = {}) {
    return FindOrAdd(db, "GameData", "NameOfGame", Value(std::string(gameName)), initialValues);
}

// Finds the first row whose keyColumn equals key; its rowid or nothing.
std::optional<std::int64_t> FindRow(Database& db, std::string_view table,
                                    std::string_view keyColumn, const Value& key);

// UPDATE table SET <columns> WHERE rowid = rowId, all values bound.
void UpdateRow(Database& db, std::string_view table, std::int64_t rowId, const ColumnValues& values);

}  // namespace morva::sql
