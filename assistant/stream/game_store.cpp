/*
 * Keeps one SQLite connection to the game database at path_, opened on first use and checked
 * against the file's inode and device so that a replaced file is reopened. Each write opens the
 * chunk transaction through Begin, finds the sector's row through FindSector, then inserts or
 * updates it with statements prepared once and cached in statements_. A transaction is either one
 * BEGIN IMMEDIATE per chunk, one shared by every chunk of a batch, or a savepoint inside the
 * transaction of a connection handed in by UseOpenDatabase. Commit, CommitBatch and Rollback end
 * them. Every write catches its sql::Error: Fail counts it, keeps the first for TakeNewFailure,
 * and a lock stops the rest of the chunk.
 */
#include "game_store.h"

#include <sys/stat.h>

#include <sqlite3.h>

#include <ctime>

#include "cp437.h"

namespace morva {
namespace {

// Prepared once like the writes: a chunk that writes runs both.
constexpr const char kBegin[] = "BEGIN IMMEDIATE";
constexpr const char kCommit[] = "COMMIT";
// Inside a transaction the giver of the connection keeps open.
constexpr const char kBeginNested[] = "SAVEPOINT chunk";
// Used when nested_ is set: Commit releases the savepoint, and RollbackNow rolls back to it before
// releasing it.
constexpr const char kCommitNested[] = "RELEASE chunk";

constexpr const char kFindPort[] = "SELECT rowid FROM Port WHERE Sector=?";
constexpr const char kAddPort[] = "INSERT INTO Port(Sector) VALUES(?)";
constexpr const char kSetPortType[] = "UPDATE Port SET Type=?, LastUpdated=? WHERE rowid=?";
// Each COALESCE keeps the stored value wherever the bound parameter is NULL, so a port field the
// report leaves empty stays as it was; LastUpdated is always set.
constexpr const char kCimPort[] =
    "UPDATE Port SET FuelAmount=COALESCE(?,FuelAmount), FuelPercent=COALESCE(?,FuelPercent), "
    "OrgAmount=COALESCE(?,OrgAmount), OrgPercent=COALESCE(?,OrgPercent), "
    "EquipAmount=COALESCE(?,EquipAmount), EquipPercent=COALESCE(?,EquipPercent), "
    "Type=COALESCE(?,Type), LastUpdated=? WHERE rowid=?";

// Unlike kCimPort, a NULL amount or percent overwrites the column. Type is replaced only when the
// stored Type is NULL or between 1 and 8, and a NULL bound type keeps it.
constexpr const char kDockedPort[] =
    "UPDATE Port SET FuelAmount=?, FuelPercent=?, OrgAmount=?, OrgPercent=?, EquipAmount=?, "
    "EquipPercent=?, Type=CASE WHEN Type IS NULL OR Type BETWEEN 1 AND 8 THEN COALESCE(?,Type) "
    "ELSE Type END, LastUpdated=? WHERE rowid=?";

constexpr const char kFindInfo[] = "SELECT rowid FROM SectorInfo WHERE Sector=?";
// Parameters 2 and 3 are the visit date and time. A missing density or navhaz is stored as -1 and
// a missing anomaly as 255, and the columns a scan never reports start as -1 or 255.
constexpr const char kAddScanned[] =
    "INSERT INTO SectorInfo(Sector,lastvisitdate,lastvisittime,density,navhaz,Anomoly,"
    "fighternumber,FighterOwner,fightertype,armids,ArmidOwner,limpits,LimpitOwner,LastUpdated) "
    "VALUES(?,?,?,COALESCE(?,-1),COALESCE(?,-1),COALESCE(?,255),-1,-1,255,-1,-1,-1,-1,?)";
constexpr const char kUpdateScanned[] =
    "UPDATE SectorInfo SET density=COALESCE(?,density), navhaz=COALESCE(?,navhaz), "
    "Anomoly=COALESCE(?,Anomoly), LastUpdated=? WHERE rowid=?";
// The parameters are the sector, the visit date and time, navhaz, armids, limpits and LastUpdated;
// any of the three values that is missing becomes -1.
constexpr const char kAddHazards[] =
    "INSERT INTO SectorInfo(Sector,lastvisitdate,lastvisittime,navhaz,armids,limpits,Anomoly,"
    "ArmidOwner,LimpitOwner,LastUpdated) "
    "VALUES(?,?,?,COALESCE(?,-1),COALESCE(?,-1),COALESCE(?,-1),255,-1,-1,?)";
// The six planet columns take whatever is bound, with no COALESCE, so each display replaces all
// six, while the other fields keep their stored value when their parameter is NULL.
constexpr const char kUpdateDisplay[] =
    "UPDATE SectorInfo SET navhaz=COALESCE(?,navhaz), armids=COALESCE(?,armids), "
    "limpits=COALESCE(?,limpits), lastvisitdate=COALESCE(?,lastvisitdate), "
    "lastvisittime=COALESCE(?,lastvisittime), planet1=?, planet2=?, "
    "planet3=?, planet4=?, planet5=?, planet6=?, FighterText=COALESCE(?,FighterText), "
    "fighternumber=COALESCE(?,fighternumber), fightertype=COALESCE(?,fightertype), "
    "LastUpdated=? WHERE rowid=?";
// Only the sector and LastUpdated come from the caller; every other listed column starts as -1 or
// 255.
constexpr const char kAddCimInfo[] =
    "INSERT INTO SectorInfo(Sector,navhaz,density,fighternumber,FighterOwner,fightertype,Anomoly,"
    "armids,ArmidOwner,limpits,LimpitOwner,LastUpdated) "
    "VALUES(?,-1,-1,-1,-1,255,255,-1,-1,-1,-1,?)";
constexpr const char kBust[] =
    "UPDATE SectorInfo SET lastrobbeddate=?, lastrobbedtime=?, LastUpdated=? WHERE rowid=?";
// Yields a row only when the sector has a SectorInfo row, and OnBustList turns no row into an
// empty optional.
constexpr const char kBustListed[] = "SELECT lastrobbeddate IS NOT NULL FROM SectorInfo WHERE Sector=?";
constexpr const char kStampInfo[] = "UPDATE SectorInfo SET LastUpdated=? WHERE rowid=?";
constexpr const char kLastVisit[] =
    "SELECT lastvisitdate, lastvisittime FROM SectorInfo WHERE Sector=?";

constexpr const char kFindWarps[] = "SELECT rowid FROM WarpUniverse WHERE Sector=?";
constexpr const char kAddWarps[] =
    "INSERT INTO WarpUniverse(Sector,WarpOne,WarpTwo,WarpThree,WarpFour,WarpFive,WarpSix) "
    "VALUES(?,?,?,?,?,?,?)";
// A NULL warp keeps the stored one, so an update never erases a warp that is already known.
constexpr const char kUpdateWarps[] =
    "UPDATE WarpUniverse SET WarpOne=COALESCE(?,WarpOne), WarpTwo=COALESCE(?,WarpTwo), "
    "WarpThree=COALESCE(?,WarpThree), WarpFour=COALESCE(?,WarpFour), "
    "WarpFive=COALESCE(?,WarpFive), WarpSix=COALESCE(?,WarpSix) WHERE rowid=?";
constexpr const char kFindZtm[] = "SELECT rowid FROM ZTM WHERE Sector=?";
constexpr const char kAddZtm[] =
    "INSERT INTO ZTM(Sector,WarpOne,WarpTwo,WarpThree,WarpFour,WarpFive,WarpSix) "
    "VALUES(?,?,?,?,?,?,?)";
constexpr const char kUpdateZtm[] =
    "UPDATE ZTM SET WarpOne=COALESCE(?,WarpOne), WarpTwo=COALESCE(?,WarpTwo), "
    "WarpThree=COALESCE(?,WarpThree), WarpFour=COALESCE(?,WarpFour), "
    "WarpFive=COALESCE(?,WarpFive), WarpSix=COALESCE(?,WarpSix) WHERE rowid=?";

void BindOpt(sql::Statement& s, int index, const OptInt& v) {
    if (v) s.Bind(index, *v);
    else s.BindNull(index);
}

// The busy timeout every connection starts with (sql::Database::Open).
constexpr int kBusyMs = 5000;
// RunBegin uses this wait instead of kBusyMs for each BEGIN while lockedStreak_ is set.
constexpr int kRetryBusyMs = 200;

// Extended result codes carry the primary code in their low byte, so the mask also catches
// variants such as SQLITE_BUSY_SNAPSHOT.
bool IsLocked(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Every statement the store runs: a writable game database prepares them all.
constexpr const char* kAllStatements[] = {
    kFindPort, kAddPort, kSetPortType, kCimPort, kDockedPort, kFindInfo, kAddScanned,
    kUpdateScanned, kAddHazards, kUpdateDisplay, kAddCimInfo, kStampInfo, kLastVisit, kBust, kBustListed,
    kFindWarps, kAddWarps, kUpdateWarps, kFindZtm, kAddZtm, kUpdateZtm};

}  // namespace

// Close commits any open chunk and batch before closing, so destroying the store keeps the writes
// that are pending.
GameStore::~GameStore() { Close(); }

void GameStore::SetPath(const std::string& path) {
    if (path == path_) {
        // Whether the file is still the one opened is looked at by the first use after this, so
        // a chunk that reads and writes nothing costs no file-system call.
        checkFile_ = db_.IsOpen();
        return;
    }
    // Close commits whatever was open against the old path before the new path is taken.
    Close();
    path_ = path;
    failed_ = false;
}

bool GameStore::Open() {
    // failed_ refuses every write for the rest of the chunk after a missing file, a file that is
    // no game database or a lock; Commit, Rollback and Close clear it.
    if (path_.empty() || failed_) return false;
    // Inside a batch the file is the one the batch locked; it is looked at when the next begins.
    if (db_.IsOpen() && checkFile_ && !fileless_ && !batchOpen_) {
        // The file was replaced (game reset, repair) or removed since it was opened: the open
        // connection would go on writing into the old file.
        checkFile_ = false;
        struct stat st {};
        // A different inode or device means the file was replaced under the same name, and a
        // failed stat means it was removed.
        if (::stat(path_.c_str(), &st) != 0 || st.st_ino != inode_ || st.st_dev != device_)
            Close();
    }
    if (db_.IsOpen()) return true;
    try {
        struct stat st {};
        // A missing file is refused here before any connection is opened, and Fail stops the
        // chunk.
        if (::stat(path_.c_str(), &st) != 0) {
            Fail(path_ + " is missing", true);
            return false;
        }
        // The identity is recorded before opening so that later checks compare against the file
        // this connection holds.
        inode_ = st.st_ino;
        device_ = st.st_dev;
        // The engine's thread alone writes through this connection.
        db_ = sql::Database::Open(path_, sql::OpenMode::ReadWrite, sql::Threads::One);
        // A file lacking any of these three tables is refused, and the connection is closed again.
        if (!db_.TableExists("SectorInfo") || !db_.TableExists("Port") ||
            !db_.TableExists("WarpUniverse")) {
            db_.Close();
            Fail(path_ + " is not a game database", true);
            return false;
        }
    } catch (const sql::Error& e) {
        db_.Close();
        Fail(e);
        // Fail(e) stops the chunk only for a lock, so this line stops it for every error raised
        // while opening.
        failed_ = true;
        return false;
    }
    return true;
}

// Every failure counts in failedWrites_, which updateMORVA compares before and after a load.
// lastError_ holds the latest reason, and failure_ holds only the first one since TakeNewFailure
// last took it.
void GameStore::Fail(const std::string& why, bool stopChunk) {
    ++failedWrites_;
    lastError_ = why;
    if (failure_.empty()) failure_ = why;
    if (stopChunk) failed_ = true;
}

void GameStore::Fail(const sql::Error& e) {
    // A lock held past the busy timeout would make every later write of the chunk wait again.
    const bool locked = IsLocked(e.Code());
    if (locked) lockedStreak_ = true;
    Fail(locked ? path_ + " is locked by another program" : path_ + ": " + e.what(), locked);
    // SQLite may have rolled the transaction back itself: the chunk's writes are gone.
    if ((inTransaction_ || batchOpen_) && db_.IsOpen() && sqlite3_get_autocommit(db_.Handle())) {
        // Clearing the flags keeps Commit from sending a COMMIT with no transaction open, and
        // failed_ keeps the rest of the chunk from writing outside one.
        inTransaction_ = batchOpen_ = false;
        failed_ = true;
    }
}

// Hands over the first failure only once. After it has been told, later failures give an empty
// string until End succeeds with no failure pending and clears failureTold_.
std::string GameStore::TakeNewFailure() {
    if (failure_.empty()) return {};
    std::string why = std::move(failure_);
    failure_.clear();
    if (failureTold_) return {};
    failureTold_ = true;
    return "Not recorded: " + why;
}

std::string GameStore::BeginLocked(int waitMs) {
    // A load or check is a transaction of its own, which its Rollback undoes alone.
    Commit();
    CommitBatch();
    lastError_.clear();
    // Open refuses an empty path without setting a message, so a general reason is returned
    // instead.
    if (!Open()) return lastError_.empty() ? "no game database" : lastError_;
    lockedStreak_ = false;  // the caller chose its own wait
    // The caller's wait applies only to this BEGIN IMMEDIATE. Begin(true) bypasses the batch, and
    // the timeout returns to kBusyMs whether the call succeeded or threw.
    sqlite3_busy_timeout(db_.Handle(), waitMs);
    std::string why;
    try {
        Begin(true);
    } catch (const sql::Error& e) {
        Fail(e);
        why = lastError_;
    }
    sqlite3_busy_timeout(db_.Handle(), kBusyMs);
    return why;
}

std::string GameStore::BeginLoad(int waitMs) { return BeginLocked(waitMs); }

// Preparing every statement on a separate read-only connection makes SQLite check each table and
// column they name without writing anything; the first statement that fails gives the reason.
std::string GameStore::CheckSchema(const std::string& path) {
    try {
        sql::Database db = sql::Database::Open(path, sql::OpenMode::ReadOnly);
        for (const char* q : kAllStatements) db.Prepare(q);
    } catch (const sql::Error& e) {
        if (IsLocked(e.Code())) return path + " is locked by another program";
        return path + " is not a game database (" + e.what() + ")";
    }
    return {};
}

// Takes the write lock with the caller's wait, checks that the file is not read-only and that
// every statement prepares, then rolls back so that nothing is written; any failure also closes
// the connection.
std::string GameStore::CheckWritable(int waitMs) {
    std::string why = BeginLocked(waitMs);
    if (!why.empty()) return why;
    if (sqlite3_db_readonly(db_.Handle(), "main") == 1) why = path_ + " is read-only";
    try {
        for (const char* q : kAllStatements) Stmt(q);
    } catch (const sql::Error& e) {
        if (why.empty()) why = path_ + " is not a game database (" + e.what() + ")";
    }
    Rollback();
    if (!why.empty()) Close();
    return why;
}

void GameStore::Close() {
    if (db_.IsOpen()) {
        Commit();
        CommitBatch();
        statements_.clear();
        db_.Close();
    }
    // fileless_ and nested_ belong to a connection handed in by UseOpenDatabase, and clearing them
    // makes the next Open use path_ again.
    fileless_ = nested_ = false;
    failed_ = false;  // a released or replaced file is worth one new try
}

// Takes over a connection opened elsewhere, together with its prepared statements. When that
// connection is already inside a transaction (autocommit is off), chunks use a savepoint so the
// giver's transaction stays open.
void GameStore::UseOpenDatabase(const std::string& path, sql::Database db, Prepared prepared) {
    Close();
    path_ = path;
    db_ = std::move(db);
    fileless_ = db_.IsOpen();
    nested_ = fileless_ && !sqlite3_get_autocommit(db_.Handle());
    if (fileless_) statements_ = std::move(prepared);
}

// Only a connection given by UseOpenDatabase is handed back, with its statements, after the open
// chunk is committed. A store that holds its own file returns an empty Database.
sql::Database GameStore::ReleaseDatabase(Prepared* prepared) {
    if (!fileless_) return {};
    Commit();
    if (prepared) *prepared = std::move(statements_);
    statements_.clear();
    fileless_ = nested_ = false;
    failed_ = false;
    return std::move(db_);
}

// Statements are prepared on first use and cached under sqlText. The Reset before each hand-out
// lets a statement that a throw left mid-step be run again.
sql::Statement& GameStore::Stmt(const char* sqlText) {
    auto it = statements_.find(sqlText);
    if (it == statements_.end()) it = statements_.emplace(sqlText, db_.Prepare(sqlText)).first;
    sql::Statement& s = it->second;
    s.Reset();
    return s;
}

void GameStore::RunBegin(const char* sqlText) {
    // While another program keeps the lock, each chunk tries again briefly rather than freezing
    // the session for the whole busy timeout.
    if (lockedStreak_) sqlite3_busy_timeout(db_.Handle(), kRetryBusyMs);
    try {
        Stmt(sqlText).Run();
    } catch (const sql::Error&) {
        // The normal timeout is restored before rethrowing, so a failed BEGIN does not leave the
        // short wait in place.
        if (lockedStreak_) sqlite3_busy_timeout(db_.Handle(), kBusyMs);
        throw;
    }
    if (lockedStreak_) sqlite3_busy_timeout(db_.Handle(), kBusyMs);
}

// Opens one of three kinds of transaction: a savepoint inside a handed-in transaction, one BEGIN
// shared by every chunk of a batch (own skips this), or a BEGIN per chunk. inTransaction_ makes
// repeated calls within a chunk cost nothing.
void GameStore::Begin(bool own) {
    if (inTransaction_) return;
    if (nested_) {
        Stmt(kBeginNested).Run();
    } else if (batched_ && !own) {
        if (!batchOpen_) {
            RunBegin(kBegin);
            // FindSector trusts batchRows_ only inside the batch transaction that filled it, so
            // each new batch starts with an empty cache.
            batchRows_.clear();
        }
        batchOpen_ = true;
    } else {
        RunBegin(kBegin);
    }
    inTransaction_ = true;
}

bool GameStore::Commit() {
    failed_ = false;  // the end of a chunk: the next one tries again
    if (!inTransaction_) return true;
    inTransaction_ = false;
    if (batchOpen_) return true;  // with the batch
    return End(nested_ ? kCommitNested : kCommit);
}

bool GameStore::End(const char* commit) {
    try {
        Stmt(commit).Run();
    } catch (const sql::Error& e) {
        Fail(e);
        // The rollback below ends the chunk anyway, so the next chunk may try again.
        failed_ = false;
        // A statement left failed would keep the rollback waiting.
        if (auto it = statements_.find(commit); it != statements_.end()) it->second.Reset();
        RollbackNow();
        return false;
    }
    if (failure_.empty()) failureTold_ = lockedStreak_ = false;  // written again: a new failure is told
    return true;
}

void GameStore::SetBatched(bool batched) {
    if (batched_ == batched) return;
    // A chunk's transaction ends one way in a batch and another outside: none stays open across.
    Commit();
    CommitBatch();
    batched_ = batched;
}

// Sends the COMMIT that chunk Commits deferred while the batch was open.
bool GameStore::CommitBatch() {
    if (!batchOpen_) return true;
    inTransaction_ = batchOpen_ = false;
    return End(kCommit);
}

// In a batch this drops the writes of every chunk since the batch began, not only those of the
// current chunk.
void GameStore::Rollback() {
    failed_ = false;
    if (!inTransaction_) return;
    inTransaction_ = batchOpen_ = false;
    RollbackNow();
}

// Callers clear the transaction flags first, and any error from the rollback itself is ignored.
void GameStore::RollbackNow() {
    try {
        // A savepoint's rollback leaves it open.
        db_.Exec(nested_ ? "ROLLBACK TO chunk; RELEASE chunk" : "ROLLBACK");
    } catch (const sql::Error&) {
    }
}

namespace {

// The local date and time of the current second: a replay writes a visit for nearly every sector
// display, many in the same second, and formatting them is a good part of such a write.
struct LocalStamp {
    // Starting at -1 makes the first call always format.
    std::time_t second = -1;
    char date[16] = "";
    char time[16] = "";
};

// thread_local gives each thread its own cache without locking. Two calls in the same second
// return the same buffers without calling strftime again.
const LocalStamp& CurrentStamp() {
    thread_local LocalStamp stamp;
    const std::time_t t = std::time(nullptr);
    if (t != stamp.second) {
        std::tm tm{};
        localtime_r(&t, &tm);
        std::strftime(stamp.date, sizeof stamp.date, "%Y-%m-%d", &tm);
        std::strftime(stamp.time, sizeof stamp.time, "%H:%M:%S", &tm);
        stamp.second = t;
    }
    return stamp;
}

}  // namespace

std::string GameStore::Today() { return CurrentStamp().date; }

std::string GameStore::Now() { return CurrentStamp().time; }

// Inside a batch, each found rowid is cached per find statement, so a sector costs one SELECT per
// table in each batch. A missing sector is not cached, so a row inserted later is found by the
// next SELECT.
std::optional<std::int64_t> GameStore::FindSector(const char* findSql, std::int64_t sector) {
    std::unordered_map<std::int64_t, std::int64_t>* known = nullptr;
    if (batchOpen_) {
        known = &batchRows_[findSql];
        if (const auto it = known->find(sector); it != known->end()) return it->second;
    }
    sql::Statement& s = Stmt(findSql);
    s.Bind(1, sector);
    std::optional<std::int64_t> row;
    if (s.Step()) row = s.ColumnInt64(0);
    s.Reset();
    if (known && row) known->emplace(sector, *row);
    return row;
}

// Each write below opens the chunk transaction and records its own errors: a failed write does
// nothing and the capture goes on (a lock held too long gives up the rest of the chunk).

void GameStore::SetPortType(std::int64_t sector, int type, std::int32_t stamp) {
    if (!Open()) return;
    try {
        Begin();
        auto row = FindSector(kFindPort, sector);
        if (!row) {
            Stmt(kAddPort).Bind(1, sector).Run();
            row = db_.LastInsertRowId();
        }
        Stmt(kSetPortType).Bind(1, type).Bind(2, static_cast<std::int64_t>(stamp)).Bind(3, *row).Run();
    } catch (const sql::Error& e) {
        Fail(e);
    }
}

void GameStore::DensityScan(std::int64_t sector, OptInt density, OptInt navhaz, OptInt anomaly,
                            std::int32_t stamp) {
    if (!Open()) return;
    try {
        Begin();
        auto row = FindSector(kFindInfo, sector);
        if (!row) {
            // A scanned sector was seen, not visited.
            sql::Statement& s = Stmt(kAddScanned);
            s.Bind(1, sector).BindNull(2).BindNull(3);
            BindOpt(s, 4, density);
            BindOpt(s, 5, navhaz);
            BindOpt(s, 6, anomaly);
            s.Bind(7, static_cast<std::int64_t>(stamp)).Run();
        } else {
            sql::Statement& s = Stmt(kUpdateScanned);
            // A NULL bound value leaves that column as stored, through kUpdateScanned's COALESCE.
            BindOpt(s, 1, density);
            BindOpt(s, 2, navhaz);
            BindOpt(s, 3, anomaly);
            s.Bind(4, static_cast<std::int64_t>(stamp)).Bind(5, *row).Run();
        }
    } catch (const sql::Error& e) {
        Fail(e);
    }
}

void GameStore::SectorDisplay(std::int64_t sector, OptInt navhaz, OptInt armids, OptInt limpits,
                              const SectorContents& c, std::int32_t stamp, bool visited) {
    auto bindVisit = [&](sql::Statement& s, int index) {
        if (visited) {
            const LocalStamp& now = CurrentStamp();
            s.Bind(index, now.date).Bind(index + 1, now.time);
        } else {
            s.BindNull(index).BindNull(index + 1);
        }
    };
    if (!Open()) return;
    try {
        Begin();
        auto row = FindSector(kFindInfo, sector);
        if (!row) {
            // A new row: the hazard and mine values (or their markers) and the owners unknown.
            sql::Statement& s = Stmt(kAddHazards);
            s.Bind(1, sector);
            // Fills parameters 2 and 3: the current date and time for a visit, NULL otherwise.
            bindVisit(s, 2);
            BindOpt(s, 4, navhaz);
            BindOpt(s, 5, armids);
            BindOpt(s, 6, limpits);
            s.Bind(7, static_cast<std::int64_t>(stamp)).Run();
            // The row exists now, so the update below fills in the rest for a new row and an old
            // one alike.
            row = db_.LastInsertRowId();
        }
        sql::Statement& s = Stmt(kUpdateDisplay);
        // The texts below are bound uncopied: the statement lets go of them before they go,
        // also when a bind or the update throws.
        struct Unbind {
            sql::Statement& s;
            ~Unbind() { s.ClearBindings(); }
        } unbind{s};
        BindOpt(s, 1, navhaz);
        BindOpt(s, 2, armids);
        BindOpt(s, 3, limpits);
        if (visited) {
            // Nearly every write of a replay has these texts: bound where they are, uncopied.
            const LocalStamp& now = CurrentStamp();
            s.BindUncopied(4, now.date).BindUncopied(5, now.time);
        } else {
            s.BindNull(4).BindNull(5);
        }
        // These locals hold the converted names, so the uncopied binds point at live text while
        // Run executes.
        std::array<std::string, 6> planets;
        for (int i = 0; i < 6; ++i) {
            planets[i] = Cp437ToUtf8(c.planets[i]);
            s.BindUncopied(6 + i, planets[i]);
        }
        std::string fighterText;
        if (c.hasFighters) {
            fighterText = Cp437ToUtf8(c.fighterText);
            s.BindUncopied(12, fighterText);
            BindOpt(s, 13, c.fighterNumber);
            BindOpt(s, 14, c.fighterType);
        } else {
            // Without fighters, FighterText becomes a single space and the count and type become
            // 0, overriding the stored values.
            s.BindUncopied(12, " ").Bind(13, 0).Bind(14, 0);
        }
        s.Bind(15, static_cast<std::int64_t>(stamp)).Bind(16, *row).Run();
    } catch (const sql::Error& e) {
        Fail(e);
    }
}

// Only inserts: a sector already in WarpUniverse is left as it is and gives false, as does any
// failure. Slots past count are bound as NULL.
bool GameStore::AddWarps(std::int64_t sector, const std::array<std::int64_t, 6>& warps, int count) {
    if (!Open()) return false;
    try {
        Begin();
        if (FindSector(kFindWarps, sector)) return false;
        sql::Statement& s = Stmt(kAddWarps);
        s.Bind(1, sector);
        for (int i = 0; i < 6; ++i) {
            if (i < count) s.Bind(2 + i, warps[i]);
            else s.BindNull(2 + i);
        }
        s.Run();
        return true;
    } catch (const sql::Error& e) {
        Fail(e);
        return false;
    }
}

void GameStore::CimSector(std::int64_t sector, const std::array<std::int64_t, 6>& warps, int count,
                          std::int32_t stamp) {
    // Sector 0 is refused here, although updateMORVA already rejects it through its range of 1 to
    // maxSector.
    if (!Open() || sector == 0) return;
    try {
        Begin();
    } catch (const sql::Error& e) {
        Fail(e);
        return;
    }
    // Warps that are 0 (or missing) are not written.
    auto bindWarps = [&](sql::Statement& s, int first) {
        for (int i = 0; i < 6; ++i) {
            // For example, count 2 with warps {5, 9, 0, ...} binds 5 and 9 and then four NULLs, so
            // COALESCE keeps the four stored warps on an update.
            if (i < count && warps[i] != 0) s.Bind(first + i, warps[i]);
            else s.BindNull(first + i);
        }
    };
    const struct {
        const char* find;
        const char* add;
        const char* update;
    } tables[] = {{kFindWarps, kAddWarps, kUpdateWarps}, {kFindZtm, kAddZtm, kUpdateZtm}};
    // Each table has its own try, so a failure in WarpUniverse still lets ZTM and SectorInfo be
    // written; every failure counts in failedWrites_.
    for (const auto& t : tables) {
        try {
            auto row = FindSector(t.find, sector);
            if (!row) {
                sql::Statement& s = Stmt(t.add);
                s.Bind(1, sector);
                bindWarps(s, 2);
                s.Run();
            } else {
                sql::Statement& s = Stmt(t.update);
                bindWarps(s, 1);
                s.Bind(7, *row).Run();
            }
        } catch (const sql::Error& e) {
            Fail(e);
        }
    }
    try {
        auto row = FindSector(kFindInfo, sector);
        // A new SectorInfo row gets the CIM defaults, while an existing row has only its
        // LastUpdated changed.
        if (!row) Stmt(kAddCimInfo).Bind(1, sector).Bind(2, static_cast<std::int64_t>(stamp)).Run();
        else Stmt(kStampInfo).Bind(1, static_cast<std::int64_t>(stamp)).Bind(2, *row).Run();
    } catch (const sql::Error& e) {
        Fail(e);
    }
}

void GameStore::DockedPortReport(const CimPort& p, std::int32_t stamp) { PortRow(kDockedPort, p, stamp); }

void GameStore::CimPortRow(const CimPort& p, std::int32_t stamp) { PortRow(kCimPort, p, stamp); }

// Shared by docked and CIM reports, which differ only in the update statement. A missing Port row
// is first inserted bare, then filled by the update.
void GameStore::PortRow(const char* updateSql, const CimPort& p, std::int32_t stamp) {
    if (!Open() || p.sector == 0) return;
    try {
        Begin();
        auto row = FindSector(kFindPort, p.sector);
        if (!row) {
            Stmt(kAddPort).Bind(1, p.sector).Run();
            row = db_.LastInsertRowId();
        }
        sql::Statement& s = Stmt(updateSql);
        for (int i = 0; i < 3; ++i) {
            BindOpt(s, 1 + 2 * i, p.amount[i]);
            BindOpt(s, 2 + 2 * i, p.percent[i]);
        }
        BindOpt(s, 7, p.type);
        s.Bind(8, static_cast<std::int64_t>(stamp)).Bind(9, *row).Run();
    } catch (const sql::Error& e) {
        Fail(e);
    }
}

// found stays false when the sector has no SectorInfo row or the read fails; this read begins no
// transaction.
LastVisit GameStore::FindLastVisit(std::int64_t sector) {
    LastVisit v;
    if (!Open()) return v;
    try {
        sql::Statement& s = Stmt(kLastVisit);
        s.Bind(1, sector);
        if (s.Step()) {
            v.found = true;
            v.date = s.ColumnText(0);
            v.time = s.ColumnText(1);
        }
        s.Reset();
    } catch (const sql::Error& e) {
        Fail(e);
    }
    return v;
}

void GameStore::RecordBust(std::int64_t sector, const std::string& date, const std::string& time,
                           std::int32_t stamp) {
    if (!Open() || sector <= 0) return;
    try {
        Begin();
        auto row = FindSector(kFindInfo, sector);
        if (!row) {
            // A sector with no row yet gets one with the CIM defaults before its robbed date is
            // set.
            Stmt(kAddCimInfo).Bind(1, sector).Bind(2, static_cast<std::int64_t>(stamp)).Run();
            row = db_.LastInsertRowId();
        }
        Stmt(kBust).Bind(1, date).Bind(2, time).Bind(3, static_cast<std::int64_t>(stamp)).Bind(4, *row).Run();
    } catch (const sql::Error& e) {
        Fail(e);
    }
}

// Empty when the database cannot be opened or read, or when the sector has no row; otherwise it
// tells whether lastrobbeddate is set.
std::optional<bool> GameStore::OnBustList(std::int64_t sector) {
    std::optional<bool> listed;
    if (!Open()) return listed;
    try {
        sql::Statement& s = Stmt(kBustListed);
        s.Bind(1, sector);
        if (s.Step()) listed = s.ColumnInt(0) != 0;
        s.Reset();
    } catch (const sql::Error& e) {
        Fail(e);
    }
    return listed;
}

}  // namespace morva
