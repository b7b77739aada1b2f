// A failed write to the game database costs only that chunk: the next chunk tries again, the
// player gets one status line, and a CIM load stores everything or nothing.
#include <sqlite3.h>

#include <chrono>

#include "stream_harness.h"

#include "cim.h"

namespace morva::test {
namespace {

std::string Display(int sector) {
    return "\r\nSector  : " + std::to_string(sector) + " in space.\r\nWarps to Sector(s) :  9\r\n\r\n";
}

struct FailureCase {
    const char* name;
    std::function<void(const std::string& db, std::unique_ptr<sql::Database>& holder)> breakIt, mendIt;
    const char* told;  // what the status line ends with
};

class StoreFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(StoreFailure, CostsOnlyTheFailedChunksAndIsToldOnce) {
    const auto& c = GetParam();
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    const std::string db = h.state.game.gameDatabasePath;
    std::unique_ptr<sql::Database> holder;

    c.breakIt(db, holder);
    h.Feed(Display(5));
    EXPECT_TRUE(h.user.statusLine.starts_with("Not recorded: " + db)) << h.user.statusLine;
    EXPECT_TRUE(h.user.statusLine.ends_with(c.told)) << h.user.statusLine;
    h.user.statusLine.clear();
    h.Feed(Display(6));
    EXPECT_FALSE(h.user.statusLine.starts_with("Not recorded")) << "told once while it keeps failing";

    c.mendIt(db, holder);
    h.Feed(Display(7));
    h.engine.Store().Close();
    EXPECT_EQ(One(db, "SELECT group_concat(Sector) FROM WarpUniverse"), "7");
    EXPECT_EQ(h.engine.Store().FailedWrites() > 0, true);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StoreFailure,
    ::testing::Values(
        FailureCase{"LockedByAnotherProgram",
                    [](const std::string& db, auto& holder) {
                        holder = std::make_unique<sql::Database>(sql::Database::Open(db));
                        holder->Exec("BEGIN IMMEDIATE");
                    },
                    [](const std::string&, auto& holder) { holder.reset(); }, " is locked by another program"},
        FailureCase{"FileDamagedThenRestored",
                    [](const std::string& db, auto&) {
                        fs::rename(db, db + ".good");
                        std::ofstream(db, std::ios::binary) << std::string(4096, 'x');
                    },
                    [](const std::string& db, auto&) { fs::rename(db + ".good", db); },
                    ": file is not a database"},
        FailureCase{"FileMissingThenBack",
                    [](const std::string& db, auto&) { fs::rename(db, db + ".good"); },
                    [](const std::string& db, auto&) { fs::rename(db + ".good", db); }, " is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CimFolder {
    CimFolder() {
        fs::copy_file(fs::path(MORVA_TEST_DATA_DIR) / "data" / "cim4.txt", dir.Path() / "cim4.txt");
        db = NewGameDatabase(dir.Path());
        EXPECT_TRUE(RepairCIM(dir.Path().string()));
    }
    CimLoad Load() {
        GameStore store;
        store.SetPath(db);
        RecordingUser user;
        const CimLoad load = updateMORVA(dir.Path().string(), store, 10000, user);
        store.Close();
        return load;
    }
    TempDir dir;
    std::string db;
};

TEST(CimLoad, LockedDatabaseIsRefusedOnceAndNothingIsStored) {
    CimFolder f;
    {
        sql::Database other = sql::Database::Open(f.db);
        other.Exec("BEGIN IMMEDIATE");
        const auto start = std::chrono::steady_clock::now();
        const CimLoad load = f.Load();
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(load.ok);
        EXPECT_EQ(load.message, f.db + " is locked by another program; nothing was loaded");
        EXPECT_EQ(load.sectors + load.ports, 0);
        // One bounded wait, not one per line.
        EXPECT_LT(waited, std::chrono::milliseconds(kCimLockWaitMs * 2));
    }
    EXPECT_EQ(One(f.db, "SELECT COUNT(*) FROM WarpUniverse"), "0");
    const CimLoad load = f.Load();
    EXPECT_TRUE(load.ok) << load.message;
    EXPECT_EQ(load.sectors, 5);
}

TEST(CimLoad, AFailedLineUndoesTheWholeLoad) {
    CimFolder f;
    {
        sql::Database d = sql::Database::Open(f.db);
        d.Exec("DROP TABLE ZTM");
    }
    const CimLoad load = f.Load();
    EXPECT_FALSE(load.ok);
    EXPECT_NE(load.message.find("no such table: ZTM"), std::string::npos) << load.message;
    EXPECT_TRUE(load.message.ends_with("; nothing was loaded")) << load.message;
    EXPECT_EQ(One(f.db, "SELECT COUNT(*) FROM WarpUniverse") + One(f.db, "SELECT COUNT(*) FROM Port"), "00");
}

// A connection given inside a transaction (the fuzzer's in-memory game): each chunk is a savepoint
// in it, so one rollback by the giver undoes every chunk, and the prepared statements go back
// with the connection to the next store.
TEST(GivenConnection, ChunksNestInTheGiversTransaction) {
    TempDir dir;
    sql::Database db = sql::Database::Open(NewGameDatabase(dir.Path()), sql::OpenMode::ReadWrite);
    auto docks = [&db] {
        sql::Statement s = db.Prepare("SELECT group_concat(Sector) FROM Port WHERE Type = 9");
        s.Step();
        return s.IsNull(0) ? std::string() : s.ColumnText(0);
    };
    db.Exec("BEGIN");
    GameStore::Prepared prepared;
    {
        GameStore store;
        store.UseOpenDatabase("given", std::move(db));
        store.SetPortType(5, 9, 1);
        EXPECT_TRUE(store.Commit());
        store.SetPortType(6, 9, 1);
        store.Rollback();  // the chunk's own: the first chunk and the giver's transaction stay
        db = store.ReleaseDatabase(&prepared);
    }
    ASSERT_TRUE(db.IsOpen());
    EXPECT_FALSE(prepared.empty());
    EXPECT_EQ(sqlite3_get_autocommit(db.Handle()), 0);
    EXPECT_EQ(docks(), "5");
    db.Exec("ROLLBACK");
    EXPECT_EQ(docks(), "");

    // Outside a transaction the chunks commit as they do to a file, with the statements handed on.
    GameStore store;
    store.UseOpenDatabase("given", std::move(db), std::move(prepared));
    store.SetPortType(7, 9, 1);
    EXPECT_TRUE(store.Commit());
    db = store.ReleaseDatabase();
    EXPECT_EQ(sqlite3_get_autocommit(db.Handle()), 1);
    EXPECT_EQ(docks(), "7");
}

}  // namespace
}  // namespace morva::test
