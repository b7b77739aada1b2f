/*
 * Tests for the SQLite wrapper: how it opens files, finds or adds sector rows, checks identifiers,
 * handles transactions and statements, and makes backups. Each fixture test opens its own database
 * in a fresh temporary folder and creates a SectorInfo table with a unique index on Sector. Tests
 * work only through Database, Statement and the free helpers, then read results back with plain
 * SELECTs. TearDown closes the connection before deleting the folder.
 */
#include "sqlite_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace morva::sql;

namespace {

class SqliteLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and separate tests from sharing files.
        // remove_all clears anything left by an earlier run with the same name.
        dir_ = fs::temp_directory_path() / ("morva_sqlite_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        path_ = (dir_ / "t.mdb").string();
        db_ = Database::Open(path_, OpenMode::ReadWriteCreate);
        // The unique index is what makes a second insert of the same Sector throw. The -1 default
        // is the value a new row shows when no density is given.
        db_.Exec("CREATE TABLE SectorInfo (Sector INTEGER NOT NULL, density INTEGER DEFAULT -1, FighterText TEXT);"
                 "CREATE UNIQUE INDEX si ON SectorInfo (Sector);");
    }
    void TearDown() override {
        // The connection is closed before the folder is removed, so the database file and its side
        // files are no longer held open.
        db_.Close();
        fs::remove_all(dir_);
    }
    // count(*) always yields exactly one row, so the result of Step is not checked.
    int Count() {
        auto st = db_.Prepare("SELECT count(*) FROM SectorInfo");
        st.Step();
        return st.ColumnInt(0);
    }
    fs::path dir_;
    std::string path_;
    Database db_;
};

TEST_F(SqliteLayer, OpensInWalMode) {
    auto st = db_.Prepare("PRAGMA journal_mode");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnText(0), "wal");
}

TEST_F(SqliteLayer, ReaderRefusesWritesAndLeavesNoJournalFiles) {
    // The writer is closed first so the read-only handle is the only connection. When it goes out
    // of scope, neither -wal nor -shm may be left behind.
    db_.Close();
    {
        Database reader = Database::Open(path_, OpenMode::ReadOnly);
        EXPECT_THROW(reader.Exec("INSERT INTO SectorInfo(Sector) VALUES(1)"), Error);
        auto st = reader.Prepare("SELECT count(*) FROM SectorInfo");
        ASSERT_TRUE(st.Step());
    }
    EXPECT_FALSE(fs::exists(path_ + "-wal"));
    EXPECT_FALSE(fs::exists(path_ + "-shm"));
}

TEST_F(SqliteLayer, FindOrAddKeepsOneRowPerSectorWithTheLaterValues) {
    auto first = FindOrAddSector(db_, "SectorInfo", 42);
    EXPECT_TRUE(first.added);
    UpdateRow(db_, "SectorInfo", first.rowId, {{"density", Value(std::int64_t{100})}});
    // The row already exists, so the initial density of 7 is not applied and the same rowid comes
    // back. The stored value ends as 250, from the later update.
    auto second = FindOrAddSector(db_, "SectorInfo", 42, {{"density", Value(std::int64_t{7})}});
    EXPECT_FALSE(second.added);
    EXPECT_EQ(second.rowId, first.rowId);
    UpdateRow(db_, "SectorInfo", second.rowId, {{"density", Value(std::int64_t{250})}});
    EXPECT_EQ(Count(), 1);
    auto st = db_.Prepare("SELECT density FROM SectorInfo WHERE Sector = ?1");
    st.Bind(1, 42);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnInt(0), 250);
}

TEST_F(SqliteLayer, NewRowGetsInitialValuesAndColumnDefaults) {
    auto r = FindOrAddSector(db_, "SectorInfo", 5, {{"FighterText", Value(std::string(" "))}});
    auto st = db_.Prepare("SELECT density, FighterText FROM SectorInfo WHERE rowid = ?1");
    st.Bind(1, r.rowId);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnInt(0), -1);
    EXPECT_EQ(st.ColumnText(1), " ");
}

TEST_F(SqliteLayer, HostileTextIsStoredAsItStands) {
    // The quotes, semicolons and backslash are bound as a value. The table survives and the text
    // reads back byte for byte.
    const std::string text = "x'); DROP TABLE SectorInfo; --\"\\";
    auto r = FindOrAddSector(db_, "SectorInfo", 1, {{"FighterText", Value(text)}});
    auto st = db_.Prepare("SELECT FighterText FROM SectorInfo WHERE rowid = ?1");
    st.Bind(1, r.rowId);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.ColumnText(0), text);
    EXPECT_TRUE(db_.TableExists("SectorInfo"));
}

TEST_F(SqliteLayer, IdentifiersMustBePlainNames) {
    // Table and column names are rejected when they hold anything but a plain name. A name such as
    // "1abc" that starts with a digit is refused too.
    EXPECT_THROW(FindOrAddSector(db_, "SectorInfo; DROP TABLE x", 1), Error);
    EXPECT_THROW(UpdateRow(db_, "SectorInfo", 1, {{"density = 0 --", Value()}}), Error);
    EXPECT_FALSE(IsPlainIdentifier("1abc"));
    EXPECT_TRUE(IsPlainIdentifier("Tunnel7"));
}

TEST_F(SqliteLayer, TransactionRollsBackUnlessCommitted) {
    {
        // A Transaction destroyed without Commit rolls back, so the count stays 0.
        Transaction tx(db_);
        FindOrAddSector(db_, "SectorInfo", 1);
    }
    EXPECT_EQ(Count(), 0);
    {
        Transaction tx(db_);
        FindOrAddSector(db_, "SectorInfo", 1);
        tx.Commit();
    }
    EXPECT_EQ(Count(), 1);
}

TEST_F(SqliteLayer, PreparedStatementIsReusedAfterReset) {
    auto ins = db_.Prepare("INSERT INTO SectorInfo (Sector, FighterText) VALUES (?1, ?2)");
    for (int s = 1; s <= 3; ++s) {
        // Reset lets the same statement be bound and run again. A nullptr bind stores NULL, which
        // reads back as an empty optional.
        ins.Bind(1, s).Bind(2, nullptr);
        ins.Run();
        ins.Reset();
    }
    EXPECT_EQ(Count(), 3);
    auto st = db_.Prepare("SELECT FighterText FROM SectorInfo WHERE Sector = 2");
    ASSERT_TRUE(st.Step());
    EXPECT_TRUE(st.IsNull(0));
    EXPECT_FALSE(st.ColumnOptionalInt64(0).has_value());
}

TEST_F(SqliteLayer, DuplicateSectorInsertFailsWithAnError) {
    db_.Exec("INSERT INTO SectorInfo (Sector) VALUES (9)");
    EXPECT_THROW(db_.Exec("INSERT INTO SectorInfo (Sector) VALUES (9)"), Error);
}

TEST(SqliteOpen, GarbageFileIsRefusedAndLeftUntouched) {
    fs::path p = fs::temp_directory_path() / ("morva_garbage_" + std::to_string(::getpid()) + ".mdb");
    const std::string garbage(5000, 'G');
    {
        std::ofstream(p, std::ios::binary) << garbage;
    }
    // 5000 'G' bytes are not a SQLite database. Both modes throw, and the file's bytes are
    // unchanged afterwards.
    EXPECT_THROW(Database::Open(p.string(), OpenMode::ReadWrite), Error);
    EXPECT_THROW(Database::Open(p.string(), OpenMode::ReadOnly), Error);
    std::ifstream in(p, std::ios::binary);
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, garbage);
    fs::remove(p);
}

TEST(SqliteOpen, MissingFileIsNotCreatedWithoutCreateMode) {
    fs::path p = fs::temp_directory_path() / ("morva_missing_" + std::to_string(::getpid()) + ".mdb");
    fs::remove(p);
    // Without the create mode, opening a missing file throws and creates nothing.
    EXPECT_THROW(Database::Open(p.string(), OpenMode::ReadWrite), Error);
    EXPECT_FALSE(fs::exists(p));
}

TEST_F(SqliteLayer, BackupReplacesTheWholeContentOfAnInMemoryCopy) {
    FindOrAddSector(db_, "SectorInfo", 7, {{"density", Value(std::int64_t{100})}});
    Database copy = Database::Open(":memory:", OpenMode::ReadWriteCreate);
    copy.Exec("CREATE TABLE Leftover (x); ATTACH ':memory:' AS second");
    // A backup replaces the whole target schema, so Leftover disappears. The third argument
    // selects the attached schema "second".
    Backup(db_, copy);
    Backup(db_, copy, "second");
    auto count = [&](const char* sql) {
        Statement s = copy.Prepare(sql);
        // Returns -1 when the query yields no row.
        return s.Step() ? s.ColumnInt(0) : -1;
    };
    EXPECT_EQ(count("SELECT density FROM main.SectorInfo WHERE Sector = 7"), 100);
    EXPECT_EQ(count("SELECT density FROM second.SectorInfo WHERE Sector = 7"), 100);
    EXPECT_EQ(count("SELECT count(*) FROM main.sqlite_schema WHERE name = 'Leftover'"), 0);
    FindOrAddSector(copy, "SectorInfo", 8);  // the copy is writable and the file untouched
    EXPECT_FALSE(FindRow(db_, "SectorInfo", "Sector", Value(std::int64_t{8})).has_value());
}

}  // namespace
