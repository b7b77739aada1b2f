// Shared by the fuzz targets: the game database each run starts from (the template's content, in
// memory), a temporary folder for the files a run writes, the run's settings from the input's
// first bytes, and the checks that abort when the database holds a value the game can never show.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "game_store.h"
#include "sqlite_db.h"

// Freed memory waits 32 MB of later frees before it is reused (ASan's default is 256 MB): a
// use after free within several runs is still caught, and each run touches memory that is still
// in the caches rather than fresh pages. ASAN_OPTIONS can still set it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }

namespace morva::fuzz {

namespace fs = std::filesystem;

// The input's first two bytes: the universe size, 1 to 32767, often small so that sector numbers
// in the text fall outside it.
inline int UniverseFromBytes(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 1000;
    const int v = (data[0] << 8) | data[1];
    return 1 + v % 32767;
}

// One folder per process, emptied before each run.
inline const fs::path& RunFolder() {
    static const fs::path folder = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path p = base / ("morva_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(p);
        // libFuzzer ends a timed run with exit(); a crash keeps the folder for a look. The path
        // is kept apart because static objects are gone by then.
        static const fs::path* const kept = new fs::path(p);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(*kept, ec);
        });
        return p;
    }();
    return folder;
}

// Empties the run folder (the files a run may write there, such as a CIM capture).
inline void EmptyRunFolder() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(RunFolder(), ec)) fs::remove_all(entry.path(), ec);
}

// The checks' queries: each returns the rows no game text may leave behind, for the universe
// size bound as ?1.
inline std::vector<std::string> InvariantQueries() {
    const std::string badSector = "(typeof(Sector) <> 'integer' OR Sector < 1 OR Sector > ?1)";
    auto badWarp = [](const char* c) {
        return std::string("(") + c + " IS NOT NULL AND (typeof(" + c + ") <> 'integer' OR " + c + " < 0 OR " + c +
               " > ?1))";
    };
    auto badCount = [](const char* c) { return std::string("(") + c + " IS NOT NULL AND " + c + " < -1)"; };
    auto badPercent = [](const char* c) { return std::string("(") + c + " NOT BETWEEN 0 AND 100)"; };
    auto badAmount = [](const char* c) {
        return std::string("(") + c + " IS NOT NULL AND (typeof(" + c + ") <> 'integer' OR " + c + " < 0))";
    };
    std::string warps;
    for (const char* c : {"WarpOne", "WarpTwo", "WarpThree", "WarpFour", "WarpFive", "WarpSix"})
        warps += " OR " + badWarp(c);
    return {
        "SELECT 'SectorInfo', * FROM SectorInfo WHERE " + badSector +
            " OR (navhaz IS NOT NULL AND navhaz <> -1 AND navhaz NOT BETWEEN 0 AND 100)"
            " OR (density IS NOT NULL AND density < -1) OR " +
            badCount("fighternumber") + " OR " + badCount("armids") + " OR " + badCount("limpits"),
        "SELECT 'WarpUniverse', * FROM WarpUniverse WHERE " + badSector + warps,
        "SELECT 'ZTM', * FROM ZTM WHERE " + badSector + warps,
        "SELECT 'Port', * FROM Port WHERE " + badSector + " OR " + badPercent("FuelPercent") + " OR " +
            badPercent("OrgPercent") + " OR " + badPercent("EquipPercent") + " OR " + badAmount("FuelAmount") +
            " OR " + badAmount("OrgAmount") + " OR " + badAmount("EquipAmount"),
    };
}

// Aborts with the first offending row.
inline void RunInvariantChecks(std::vector<sql::Statement>& checks, int universe) {
    for (sql::Statement& s : checks) {
        s.Reset();
        s.Bind(1, universe);
        if (!s.Step()) continue;
        std::string row;
        for (int c = 0; c < s.ColumnCount(); ++c) row += (c ? "|" : "") + (s.IsNull(c) ? "NULL" : s.ColumnText(c));
        std::fprintf(stderr, "impossible row (universe %d): %s\n", universe, row.c_str());
        std::abort();
    }
}

// One in-memory game database for the whole process. The template is copied in once with
// SQLite's backup, into a second in-memory database attached as "template". Each run happens
// inside one transaction that the store's chunks nest in as savepoints, and is undone by rolling
// it back: the cost follows what the run wrote. Should a run end that transaction (SQLite rolls
// it back itself on some errors, and the chunks after it commit on their own), main is emptied
// and refilled from the template, table by table. A backup per run would make the connection
// read the schema and prepare every statement again, which cost more than the run.
class MemoryGame {
public:
    static MemoryGame& Get() {
        static MemoryGame* const game = new MemoryGame();  // never destroyed: libFuzzer ends with exit()
        return *game;
    }

    // Gives the store the connection, holding the template's content, inside the run's
    // transaction, with the statements earlier runs prepared.
    void Lend(GameStore& store, const std::string& path) {
        if (committed_) Refill();
        begin_.Reset();
        begin_.Run();
        store.UseOpenDatabase(path, std::move(db_), std::move(prepared_));
    }
    // Takes it back after the run, checks it for impossible rows and undoes the run.
    void TakeBack(GameStore& store, int universe) {
        db_ = store.ReleaseDatabase(&prepared_);
        if (!db_.IsOpen()) {
            std::fprintf(stderr, "the game database was closed during the run\n");
            std::abort();
        }
        for (auto& [sql, statement] : prepared_) statement.Reset();
        RunInvariantChecks(checks_, universe);
        if (!sqlite3_get_autocommit(db_.Handle())) {
            rollback_.Reset();
            rollback_.Run();
        }
    }

private:
    MemoryGame() {
        db_ = sql::Database::Open(":memory:", sql::OpenMode::ReadWriteCreate, sql::Threads::One);
        db_.Exec("ATTACH ':memory:' AS template");
        {
            sql::Database file = sql::Database::Open((fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb").string(),
                                                     sql::OpenMode::ReadOnly);
            sql::Backup(file, db_);
            sql::Backup(file, db_, "template");
        }
        std::vector<std::string> tables;
        sql::Statement list = db_.Prepare("SELECT name FROM main.sqlite_schema WHERE type = 'table'");
        while (list.Step()) tables.push_back(list.ColumnText(0));
        for (const std::string& t : tables) {
            if (!sql::IsPlainIdentifier(t)) continue;
            refill_.push_back(db_.Prepare("DELETE FROM main." + t));
            // The same rowids as the template's rows.
            refill_.push_back(db_.Prepare("INSERT INTO main." + t + "(rowid, " + Columns(t) + ") SELECT rowid, " +
                                          Columns(t) + " FROM template." + t));
        }
        for (const std::string& q : InvariantQueries()) checks_.push_back(db_.Prepare(q));
        begin_ = db_.Prepare("BEGIN");
        rollback_ = db_.Prepare("ROLLBACK");
        // Any commit but the refill's means a run wrote past its transaction.
        sqlite3_commit_hook(db_.Handle(), [](void* flag) { *static_cast<bool*>(flag) = true; return 0; },
                            &committed_);
    }
    void Refill() {
        db_.Exec("BEGIN");
        for (sql::Statement& s : refill_) {
            s.Reset();
            s.Run();
        }
        db_.Exec("COMMIT");
        committed_ = false;
    }
    std::string Columns(const std::string& table) {
        std::string columns;
        sql::Statement info = db_.Prepare("SELECT name FROM pragma_table_info(?1)");
        info.Bind(1, table);
        while (info.Step()) columns += (columns.empty() ? "\"" : ", \"") + info.ColumnText(0) + "\"";
        return columns;
    }

    sql::Database db_;
    std::vector<sql::Statement> refill_;
    std::vector<sql::Statement> checks_;
    sql::Statement begin_, rollback_;
    GameStore::Prepared prepared_;
    bool committed_ = false;
};

}  // namespace morva::fuzz

// Before any connection is opened: the process is single-threaded, so SQLite needs no mutexes
// (sql::Database::Open already turns its memory statistics off). It changes no statement's result.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (sqlite3_config(SQLITE_CONFIG_SINGLETHREAD) != SQLITE_OK)
        std::fprintf(stderr, "fuzz: SQLite kept its default configuration\n");
    return 0;
}
