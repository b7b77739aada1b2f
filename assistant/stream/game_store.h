// The stream engine's writes to the game database. One connection is kept open for the game in
// use (reopened when gameDatabasePath changes) with its prepared statements reused; the writes of
// one chunk run in one transaction (Begin at the first write, Commit at the end of the chunk).
//
// Rows keyed by sector follow the find-or-add idiom: a row is looked up by Sector; a missing one
// is added with its initial values; then the learned values are written. A value given as
// nothing is "not written": the column keeps what it holds. Text columns receive UTF-8.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "sqlite_db.h"

namespace morva {

using OptInt = std::optional<std::int64_t>;

// Planets and fighters of one sector display.
struct SectorContents {
    std::array<std::string, 6> planets;  // trimmed game text; " " for an empty slot
    bool hasFighters = false;
    std::string fighterText;  // trimmed
    OptInt fighterNumber;
    OptInt fighterType;
};

struct LastVisit {
    bool found = false;
    std::string date;  // 'YYYY-MM-DD' or empty
    std::string time;  // 'HH:MM:SS' or empty
};

class GameStore {
public:
    GameStore() = default;
    ~GameStore();

    // The database the writes go to; opened on the first write. An empty path means no game.
    // Called again with the same path, it closes the connection when the file at the path is no
    // longer the one it opened (replaced or removed), so the next write reopens it.
    void SetPath(const std::string& path);
    const std::string& Path() const { return path_; }
    bool Open();  // false when there is no game or the file is not a game database
    void Close();
    // Writes go to an open connection rather than a file (an in-memory copy of a game database,
    // for the fuzzer); `path` stands for it in gameDatabasePath. Close ends it. Given inside a
    // transaction, the chunks' transactions are savepoints within it, so that the giver can
    // undo every write with one rollback. `prepared`: statements an earlier store prepared on it.
    using Prepared = std::unordered_map<const char*, sql::Statement>;
    void UseOpenDatabase(const std::string& path, sql::Database db, Prepared prepared = {});
    // Commits and hands such a connection back (closed, when the store no longer had it), and
    // its prepared statements into `prepared`.
    sql::Database ReleaseDatabase(Prepared* prepared = nullptr);

    // Chunk transaction: started by the first write, committed by Commit (end of chunk). A
    // failure costs only the writes of its chunk: Commit ends the chunk, and the next write
    // tries again. Commit returns false when the transaction could not be committed.
    bool Commit();
    void Rollback();

    // Text that is all here already (a replay): the chunks' writes go into one transaction
    // that CommitBatch commits, so that the file is locked, checked and written once per batch
    // rather than once per chunk. Commit then ends the chunk without committing; Rollback, and
    // a failure that makes SQLite give up the transaction, lose the batch since its last commit.
    // A load or a check (BeginLoad, CheckWritable) commits the batch and runs on its own.
    // Turning batching off commits.
    void SetBatched(bool batched);
    bool Batched() const { return batched_; }
    // Commits the batch so far (other connections see it); the next write starts a new one.
    bool CommitBatch();

    // One line for the player when writes have begun to fail (empty otherwise); said once until
    // a chunk's writes succeed again.
    std::string TakeNewFailure();
    // Writes (and opens) that failed over the store's life.
    long long FailedWrites() const { return failedWrites_; }
    const std::string& LastError() const { return lastError_; }

    // Prepares every statement the store runs on a read-only connection: empty when the file
    // has every table and column they need, else why not. Changes nothing in the file.
    static std::string CheckSchema(const std::string& path);

    // Checks that the file is a writable game database: opens it, takes the write lock (waiting
    // at most `waitMs`) and prepares every statement the store runs, then lets the lock go.
    // Returns "" when it is, else why not (one line).
    std::string CheckWritable(int waitMs);
    // A bulk load: takes the write lock once (waiting at most `waitMs`) and keeps the
    // transaction until Commit or Rollback. Returns "" or why it could not.
    std::string BeginLoad(int waitMs);

    // Today and now as stored in the visit columns.
    static std::string Today();
    static std::string Now();

    // StarDock location: Port Type := 9.
    void SetPortType(std::int64_t sector, int type, std::int32_t stamp);
    // Density scan row (new rows get the unknown markers for what a scan does not show).
    void DensityScan(std::int64_t sector, OptInt density, OptInt navhaz, OptInt anomaly,
                     std::int32_t stamp);
    // A sector display: hazard and mines (each written only when read; a new row starts with
    // the markers), planets and fighters, and the visit date and time when the ship is there.
    void SectorDisplay(std::int64_t sector, OptInt navhaz, OptInt armids, OptInt limpits,
                       const SectorContents& contents, std::int32_t stamp, bool visited = true);

    // Warp list: adds the WarpUniverse row when the sector has none; returns whether it did.
    // Only the first `count` warps are written.
    bool AddWarps(std::int64_t sector, const std::array<std::int64_t, 6>& warps, int count);

    // CIM load rows.
    void CimSector(std::int64_t sector, const std::array<std::int64_t, 6>& warps, int count,
                   std::int32_t stamp);
    struct CimPort {
        std::int64_t sector = 0;
        std::array<OptInt, 3> amount;
        std::array<OptInt, 3> percent;
        OptInt type;
    };
    void CimPortRow(const CimPort& port, std::int32_t stamp);
    // A port's commerce report seen while docked: amounts and percentages; the class from
    // what it buys and sells unless the port is a special one (StarDock, Class 0).
    void DockedPortReport(const CimPort& port, std::int32_t stamp);

    LastVisit FindLastVisit(std::int64_t sector);

    // A bust at the sector's port (date and time of day); a sector without a row gets one
    // with the not-known values.
    void RecordBust(std::int64_t sector, const std::string& date, const std::string& time,
                    std::int32_t stamp);
    // Whether the sector's port is on the bust list; nothing when the sector has no row.
    std::optional<bool> OnBustList(std::int64_t sector);

    sql::Database& Db() { return db_; }

private:
    sql::Statement& Stmt(const char* sql);
    // Finds or adds the sector's Port row and writes amounts, percentages, type and stamp.
    void PortRow(const char* updateSql, const CimPort& port, std::int32_t stamp);
    void Begin(bool own = false);  // own: not in the batch
    void RunBegin(const char* sql);
    bool End(const char* commit);  // runs it; on failure rolls back and says why
    void RollbackNow();
    void Fail(const std::string& why, bool stopChunk);
    void Fail(const sql::Error& e);
    std::string BeginLocked(int waitMs);
    std::optional<std::int64_t> FindSector(const char* findSql, std::int64_t sector);

    std::string path_;
    sql::Database db_;
    bool failed_ = false;  // this chunk's writes are given up
    long long failedWrites_ = 0;
    std::string failure_;     // the first failure not yet told
    std::string lastError_;
    bool failureTold_ = false;  // told, and no chunk has written since
    bool lockedStreak_ = false;  // the last failure was another program's lock
    bool checkFile_ = false;  // SetPath came since the file was last looked at
    bool fileless_ = false;   // the connection was given, not opened from path_
    bool nested_ = false;     // ... inside the giver's transaction
    unsigned long long inode_ = 0;
    unsigned long long device_ = 0;
    bool inTransaction_ = false;
    bool batched_ = false;
    bool batchOpen_ = false;  // the open transaction is the batch's
    // Rows FindSector found in the open batch, by its query and the sector: a replay looks up
    // the same few rows over and over, and nothing but this store writes (or deletes) inside
    // its batch. Emptied when a batch begins.
    std::unordered_map<const char*, std::unordered_map<std::int64_t, std::int64_t>> batchRows_;
    Prepared statements_;
};

}  // namespace morva
