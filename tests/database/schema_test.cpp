// The built template and the registry schema against the documented tables, columns and saved
// queries, spelled exactly as stored (Anomoly, limpits, LimpitOwner, CidatelLevel included), and
// the behaviour the rest of the system relies on: unknown markers, one row per sector, the
// content of the saved queries and the port class names.
#include "game_registry.h"
#include "schema.h"
#include "sqlite_db.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace morva;

namespace {

// One expected object: its name, whether it is a view (a saved query) rather than a table, and the
// columns it must have.
struct Expected {
    const char* name;
    bool view;
    std::vector<const char*> columns;  // every column the system reads or writes
};

// Tables and saved queries of the game database, as documented.
const std::vector<Expected> kGameDatabase = {
    {"WarpUniverse", false, {"Sector", "WarpOne", "WarpTwo", "WarpThree", "WarpFour", "WarpFive", "WarpSix"}},
    {"ZTM", false, {"Sector", "WarpOne", "WarpTwo", "WarpThree", "WarpFour", "WarpFive", "WarpSix", "hops", "LastUpdated"}},
    {"Port", false, {"Sector", "Type", "FuelAmount", "OrgAmount", "EquipAmount", "FuelPercent", "OrgPercent", "EquipPercent", "LastUpdated"}},
    {"SectorInfo", false, {"Sector", "navhaz", "density", "Anomoly", "fighternumber", "FighterOwner", "fightertype",
                           "FighterText", "armids", "ArmidOwner", "limpits", "LimpitOwner", "planet1", "planet2",
                           "planet3", "planet4", "planet5", "planet6", "Fighters", "lastrobbeddate", "lastrobbedtime",
                           "lastvisitdate", "lastvisittime", "LastUpdated"}},
    {"DeadEnds", false, {"Tunnel1", "Tunnel2", "Tunnel3", "Tunnel4", "Tunnel5", "Tunnel6", "Tunnel7"}},
    {"TwoSectorWarps", true, {"Sector", "WarpOne", "WarpTwo"}},
    {"TwoSectorWarpsZTM", true, {"Sector", "WarpOne", "WarpTwo"}},
    {"OneSectorDeadEndCIM", true, {"Sector"}},
    {"OneSectorDeadEndZTM", true, {"Sector"}},
    {"BBSPorts", true, {"bbsports", "FuelAmount", "FuelPercent", "OrgAmount", "OrgPercent", "EquipAmount", "EquipPercent"}},
    {"BSBPorts", true, {"bsbports", "FuelAmount", "FuelPercent", "OrgAmount", "OrgPercent", "EquipAmount", "EquipPercent"}},
    {"SBBPorts", true, {"sbbports", "FuelAmount", "FuelPercent", "OrgAmount", "OrgPercent", "EquipAmount", "EquipPercent"}},
    {"SSBPorts", true, {"ssbports", "FuelAmount", "FuelPercent", "OrgAmount", "OrgPercent", "EquipAmount", "EquipPercent"}},
    {"SBSPorts", true, {"sbsports", "FuelAmount", "FuelPercent", "OrgAmount", "OrgPercent", "EquipAmount", "EquipPercent"}},
    {"BSSPorts", true, {"bssports", "FuelAmount", "FuelPercent", "OrgAmount", "OrgPercent", "EquipAmount", "EquipPercent"}},
    {"SSSPorts", true, {"sssports", "FuelAmount", "FuelPercent", "OrgAmount", "OrgPercent", "EquipAmount", "EquipPercent"}},
    {"BBBPorts", true, {"bbbports", "FuelAmount", "FuelPercent", "OrgAmount", "OrgPercent", "EquipAmount", "EquipPercent"}},
    {"BuildingPort", true, {"Sector"}},
    {"PortBuild", false, {"PortType", "FuelRequired", "TotalFuelRequired", "OrganicsRequired", "TotalOrganicsRequired",
                          "EquipmentRequired", "TotalEquipmentRequired", "DaysRequired", "Cost"}},
    {"citadel", false, {"PlanetClass", "CidatelLevel", "ColonistsRequired", "FuelRequired", "OrganicsRequired",
                        "EquipmentRequired", "DaysRequired", "TotalDaysRequired"}},
    {"ShipCapture", false, {"Ship", "ShipName", "OffensiveCombatOdds", "DefensiveCombatOdds", "Maxshields"}},
};

// The single registry table, with each column spelled exactly as stored.
const Expected kRegistry = {"GameData", false,
                            {"NameOfGame", "TelnetAddress", "TelnetPort", "TerminalEmulation", "SizeOfUniverse",
                             "EscapeSector", "DaysToClearBust", "LastBustClear", "PayAllTolls", "FedCommKey",
                             "PrivateKey", "updatemap", "ShowPortTypeOnMap", "ScreenRows", "ScreenColumns",
                             "MessageRows", "MessageColumns", "Terra", "DefaultGame", "LastZTMFromOneTillEnd",
                             "LastZTMFromEndTillOne", "LastUpdated"}};

// LIMIT 0 means no rows are read; the column names come from the prepared statement itself.
std::vector<std::string> ColumnsOf(sql::Database& db, const std::string& name) {
    // The name comes from the table above, never from outside.
    auto st = db.Prepare("SELECT * FROM " + name + " LIMIT 0");
    std::vector<std::string> cols;
    for (int i = 0; i < st.ColumnCount(); ++i) cols.push_back(st.ColumnName(i));
    return cols;
}

// Returns an empty string when no object has the name, which then fails the table-or-view
// assertion.
std::string ObjectType(sql::Database& db, const std::string& name) {
    auto st = db.Prepare("SELECT type FROM sqlite_schema WHERE name = ?1");
    st.Bind(1, name);
    return st.Step() ? st.ColumnText(0) : "";
}

void ExpectObject(sql::Database& db, const Expected& e) {
    // Labels every failure inside this helper with the object's name.
    SCOPED_TRACE(e.name);
    // An ASSERT in a void helper returns from the helper only, so a missing object skips its
    // column checks while the caller's loop goes on.
    ASSERT_EQ(ObjectType(db, e.name), e.view ? "view" : "table");
    auto cols = ColumnsOf(db, e.name);
    std::set<std::string> have(cols.begin(), cols.end());
    // Tables may hold extra columns; every expected one must be present under its exact spelling.
    for (const char* c : e.columns) EXPECT_TRUE(have.count(c)) << "missing column " << c << " (exact spelling)";
    if (e.view) {
        // A view must have exactly the expected columns, so a view with extra columns fails.
        EXPECT_EQ(cols.size(), e.columns.size());
    }
}

// Each test works on its own copy of the shipped template, so inserts never reach the original.
class TemplateDb : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name give each run and each test a separate copy.
        copy_ = fs::temp_directory_path() / ("morva_template_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".mdb");
        // copy_file with default options fails when the target exists, so a copy left by an
        // earlier run is removed first.
        fs::remove(copy_);
        fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", copy_);
        db_ = sql::Database::Open(copy_.string());
    }
    void TearDown() override {
        db_.Close();
        // Removes the copy together with SQLite's -wal and -shm side files.
        for (const char* s : {"", "-wal", "-shm"}) fs::remove(copy_.string() + s);
    }
    std::vector<std::int64_t> Sectors(const std::string& view) {
        // ORDER BY 1 sorts by the first column, and that column is read as the sector number.
        auto st = db_.Prepare("SELECT * FROM " + view + " ORDER BY 1");
        std::vector<std::int64_t> out;
        while (st.Step()) out.push_back(st.ColumnInt64(0));
        return out;
    }
    fs::path copy_;
    sql::Database db_;
};

TEST_F(TemplateDb, HoldsEveryDocumentedTableAndQueryWithItsColumns) {
    for (const auto& e : kGameDatabase) ExpectObject(db_, e);
}

TEST_F(TemplateDb, IsEmptyAndSelfContained) {
    // The calculators' citadel and port-building tables come filled with a stock game's numbers.
    for (const char* t : {"WarpUniverse", "ZTM", "Port", "SectorInfo", "DeadEnds", "ShipCapture"}) {
        // These tables must be empty; citadel and PortBuild are left out because they come filled.
        auto st = db_.Prepare(std::string("SELECT count(*) FROM ") + t);
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.ColumnInt(0), 0) << t;
    }
    // No -wal file may sit beside the shipped template, so the template is a single file to copy.
    EXPECT_FALSE(fs::exists(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb-wal"));
}

TEST_F(TemplateDb, NewSectorInfoRowStartsWithTheUnknownMarkers) {
    db_.Exec("INSERT INTO SectorInfo (Sector) VALUES (77)");
    auto st = db_.Prepare(
        "SELECT navhaz, density, fighternumber, FighterOwner, fightertype, Anomoly, armids, ArmidOwner, limpits, "
        "LimpitOwner FROM SectorInfo WHERE Sector = 77");
    ASSERT_TRUE(st.Step());
    // fightertype and Anomoly start at 255, and every other listed column starts at -1.
    const int expected[] = {-1, -1, -1, -1, 255, 255, -1, -1, -1, -1};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(st.ColumnInt(i), expected[i]) << st.ColumnName(i);
}

TEST_F(TemplateDb, SectorKeyedTablesHoldOneRowPerSector) {
    for (const char* t : {"WarpUniverse", "Port", "SectorInfo", "ZTM"}) {
        db_.Exec(std::string("INSERT INTO ") + t + " (Sector) VALUES (5)");
        // A second row with the same Sector must fail, for each of the four tables.
        EXPECT_THROW(db_.Exec(std::string("INSERT INTO ") + t + " (Sector) VALUES (5)"), sql::Error) << t;
    }
}

TEST_F(TemplateDb, TwoWarpAndDeadEndQueriesFollowTheFirstNull) {
    // sector: warps
    db_.Exec(
        "INSERT INTO WarpUniverse (Sector, WarpOne, WarpTwo, WarpThree) VALUES "
        "(1, 2, NULL, NULL),"  // one warp
        "(2, 1, 3, NULL),"     // two warps
        "(3, 2, 4, 5),"        // three warps
        "(4, NULL, NULL, NULL),"  // none
        "(6, 7, 0, 0),"        // zero also means no warp
        "(7, 6, 8, 0);");
    db_.Exec("INSERT INTO ZTM (Sector, WarpOne, WarpTwo) VALUES (10, 11, NULL), (11, 10, 12);");
    // Sector 2 (warps 1, 3) and sector 7 (6, 8, 0) count as two-warp because zero means no warp;
    // sector 3 has three warps, and sector 4 has none, so it appears in neither list.
    EXPECT_EQ(Sectors("TwoSectorWarps"), (std::vector<std::int64_t>{2, 7}));
    // Sectors 1 and 6 each have one warp, the second counting its zeros as none.
    EXPECT_EQ(Sectors("OneSectorDeadEndCIM"), (std::vector<std::int64_t>{1, 6}));
    // The ZTM views apply the same rules to ZTM rows: 11 has two warps and 10 has one.
    EXPECT_EQ(Sectors("TwoSectorWarpsZTM"), (std::vector<std::int64_t>{11}));
    EXPECT_EQ(Sectors("OneSectorDeadEndZTM"), (std::vector<std::int64_t>{10}));
}

TEST_F(TemplateDb, PortClassQueriesSelectTheirClassOnly) {
    db_.Exec(
        "INSERT INTO Port (Sector, Type, FuelAmount, OrgAmount, EquipAmount) VALUES "
        "(101, 1, 10, 20, 30), (102, 2, 1, 1, 1), (103, 3, 1, 1, 1), (104, 4, 1, 1, 1), (105, 5, 1, 1, 1),"
        "(106, 6, 1, 1, 1), (107, 7, 1, 1, 1), (108, 8, 1, 1, 1), (109, 9, NULL, NULL, NULL),"
        "(110, 1, 0, 0, 0), (111, 0, 0, 0, 0), (112, 3, NULL, NULL, NULL);");
    const char* views[] = {"BBSPorts", "BSBPorts", "SBBPorts", "SSBPorts", "SBSPorts", "BSSPorts", "SSSPorts", "BBBPorts"};
    // Sector 100+c has Type c; 110 (class 1, all amounts 0) also joins BBSPorts, and 112 (class 3,
    // NULL amounts) joins SBBPorts, while 109 (class 9) and 111 (class 0) are in no class view.
    for (int c = 1; c <= 8; ++c) {
        std::vector<std::int64_t> want{100 + c};
        if (c == 1) want.push_back(110);
        if (c == 3) want.push_back(112);
        EXPECT_EQ(Sectors(views[c - 1]), want) << views[c - 1];
    }
    // A trading port reporting nothing of any product is under construction; class 0 and
    // unknown amounts are not.
    EXPECT_EQ(Sectors("BuildingPort"), (std::vector<std::int64_t>{110}));
}

TEST(PortClassNames, MatchTheCodes) {
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Cls 0"}, {1, "BBS"}, {2, "BSB"}, {3, "SBB"}, {4, "SSB"}, {5, "SBS"}, {6, "BSS"}, {7, "SSS"},
        {8, "BBB"}, {9, "Stardock"}, {10, ""}, {11, ""}, {12, "Destroyed"}, {13, "Sol"}, {14, "Alpha"},
        {15, "Rylos"}, {16, ""}, {30, "Cls 0"}, {-1, ""}, {255, ""}};
    // Each code must map to its exact name, empty for codes with no name.
    for (const auto& [code, name] : cases) EXPECT_EQ(db::PortClassName(code), name) << code;
    // The template's reference table agrees with the code.
    auto d = sql::Database::Open((fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb").string(), sql::OpenMode::ReadOnly);
    auto st = d.Prepare("SELECT Code, Name FROM PortClass");
    int rows = 0;
    while (st.Step()) {
        ++rows;
        // Each row's name must equal the name that code gives for the same class code.
        EXPECT_EQ(db::PortClassName(st.ColumnInt(0)), st.ColumnText(1));
    }
    // The reference table must hold exactly 15 rows.
    EXPECT_EQ(rows, 15);
}

TEST(Registry, EmptyRegistryHasTheDocumentedColumnsAndNoNullAnywhere) {
    // A folder per process keeps parallel runs apart; it is cleared first in case an earlier run
    // left it behind.
    fs::path folder = fs::temp_directory_path() / ("morva_registry_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    // EnsureRegistry creates the registry in an empty folder and returns true.
    ASSERT_TRUE(db::EnsureRegistry(folder.string()));
    {
        auto d = sql::Database::Open(db::RegistryPath(folder.string()));
        ExpectObject(d, kRegistry);
        // A row holding only its name gets a value in every column.
        d.Exec("INSERT INTO GameData (NameOfGame) VALUES ('g')");
        auto st = d.Prepare("SELECT * FROM GameData");
        ASSERT_TRUE(st.Step());
        for (int i = 0; i < st.ColumnCount(); ++i) EXPECT_FALSE(st.IsNull(i)) << st.ColumnName(i);
        // Terra refuses NULL outright, not only by having a default.
        EXPECT_THROW(d.Exec("UPDATE GameData SET Terra = NULL"), sql::Error);
        // The registry holds only the registry.
        EXPECT_FALSE(d.TableExists("SectorInfo"));
    }
    fs::remove_all(folder);
}

TEST(Registry, ExistingRegistryIsLeftAsItIs) {
    fs::path folder = fs::temp_directory_path() / ("morva_registry_keep_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string junk = "not a database";
    // A non-database file stands in the registry's place.
    std::ofstream(folder / "GameData.mdb") << junk;
    // EnsureRegistry still returns true and leaves the file byte for byte as it was.
    EXPECT_TRUE(db::EnsureRegistry(folder.string()));
    std::ifstream in(folder / "GameData.mdb");
    std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, junk);
    fs::remove_all(folder);
}

TEST(SchemaText, SectionsSplitAtTheirMarkers) {
    const std::string text = "-- head\n-- @section game\nCREATE TABLE a (x);\n-- @section registry\nCREATE TABLE b (y);\n";
    // A section runs from the line after its marker up to the next marker; text before the first
    // marker belongs to no section, and an unknown section gives an empty string.
    EXPECT_EQ(db::SchemaSection(text, "game"), "CREATE TABLE a (x);\n");
    EXPECT_EQ(db::SchemaSection(text, "registry"), "CREATE TABLE b (y);\n");
    EXPECT_EQ(db::SchemaSection(text, "other"), "");
}

}  // namespace
