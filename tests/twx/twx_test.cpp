// TWX export and import: a replayed real session round trip, a file written the way the other
// TWX tools write theirs, every kind of bad file refused without a write, merging twice, abort.
#include <gtest/gtest.h>

#include <cstring>

#include "morva_support.h"
#include "stream_harness.h"
#include "twx_file.h"
#include "twx_proxy_file.h"

namespace morva::test {
namespace {

// The captured session that the round-trip and second-import tests replay.
const char* kFullLog = "mrdon_twdata-objects_src__test__resources__full.log";

// Binary and truncating, so the bytes land exactly as given and a longer earlier file leaves no
// tail.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Everything the import writes, row by row.
std::vector<std::string> Contents(const std::string& db) {
    // Each row is tagged with its table's letter, so equal rows of different tables never match;
    // ZTM and SectorInfo are read by named columns only.
    std::vector<std::string> all;
    for (auto& r : Rows(db, "SELECT * FROM WarpUniverse ORDER BY Sector")) all.push_back("W" + r);
    for (auto& r : Rows(db, "SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix, LastUpdated "
                            "FROM ZTM ORDER BY Sector"))
        all.push_back("Z" + r);
    for (auto& r : Rows(db, "SELECT * FROM Port ORDER BY Sector")) all.push_back("P" + r);
    for (auto& r : Rows(db, "SELECT Sector, navhaz, LastUpdated, fighternumber, FighterOwner, fightertype, Anomoly, "
                            "armids, ArmidOwner, limpits, LimpitOwner, density FROM SectorInfo ORDER BY Sector"))
        all.push_back("S" + r);
    return all;
}

// Compares as sets: order and repeated rows are ignored, and an empty result means every row of
// each side is found in the other.
std::string Difference(const std::vector<std::string>& got, const std::vector<std::string>& want) {
    std::string out;
    for (const auto& r : got)
        if (std::find(want.begin(), want.end(), r) == want.end()) out += "  extra   " + r + "\n";
    for (const auto& r : want)
        if (std::find(got.begin(), got.end(), r) == got.end()) out += "  missing " + r + "\n";
    return out;
}

// Replays the capture into a new database in the given folder at the given universe size and
// returns its path; the store is closed first, so the export and queries that follow read the
// finished file.
std::string ReplayFullLog(const TempDir& dir, int universe) {
    Harness h;
    h.state.game.universeSize = universe;
    h.UseDatabase(dir.Path());
    h.FeedChunks(ReadBytes(Capture(kFullLog)), {1024});
    h.engine.Store().Close();
    return h.state.game.gameDatabasePath;
}

TEST(Twx, RoundTripOfAReplayedSession) {
    TempDir a, b;
    const std::string source = ReplayFullLog(a, 10000);
    const std::string file = (a.Path() / "universe.twx").string();
    const twx::Result exported = twx::ExportTWX(source, file, 10000);
    ASSERT_FALSE(exported.failed) << exported.message;
    // 256 + 96 × 10000 = 960,256 bytes.
    EXPECT_EQ(fs::file_size(file), 256u + 96u * 10000u);
    // 0 means the stored checksum matches the file's contents.
    EXPECT_EQ(confirmCRCinTWXFile(file.c_str()), 0u);
    EXPECT_EQ(ReadBytes(file).substr(0, 4), "TWEX");
    // No ".part" file may remain after a successful export.
    EXPECT_FALSE(fs::exists(file + ".part"));

    const std::string target = NewGameDatabase(b.Path());
    const twx::Result imported = twx::ImportTWX(target, file, 10000);
    ASSERT_FALSE(imported.failed) << imported.message;
    EXPECT_EQ(imported.sectors, 10000);

    // Everything the file carries arrives: warps, the ports of explored sectors, the sector
    // details. The special ports travel in the header and are stamped by the import itself.
    const std::string special = "SELECT Sector FROM Port WHERE Type IN (9,13,14,15)";
    std::vector<std::string> want;
    for (auto& r : Rows(source, "SELECT * FROM WarpUniverse ORDER BY Sector")) want.push_back("W" + r);
    // Only ports of sectors with WarpUniverse rows, or of sectors absent from ZTM, are expected
    // back: a sector known only from ZTM travels as kind 11, and its port does not travel with it.
    for (auto& r : Rows(source, "SELECT * FROM Port WHERE (Sector IN (SELECT Sector FROM WarpUniverse) OR Sector NOT IN "
                                "(SELECT Sector FROM ZTM)) AND Sector NOT IN (" + special + ") ORDER BY Sector"))
        want.push_back("P" + r);
    // The expected detail rows mirror what the file carries: a navhaz outside 0 to 100 arrives as
    // -1, and the three owner columns are expected as -1 after this round trip.
    for (auto& r : Rows(source, "SELECT Sector, CASE WHEN navhaz BETWEEN 0 AND 100 THEN navhaz ELSE -1 END, LastUpdated, "
                                "fighternumber, -1, fightertype, Anomoly, armids, -1, limpits, -1, density "
                                "FROM SectorInfo ORDER BY Sector"))
        want.push_back("S" + r);
    std::vector<std::string> got;
    for (auto& r : Rows(target, "SELECT * FROM WarpUniverse ORDER BY Sector")) got.push_back("W" + r);
    for (auto& r : Rows(target, "SELECT * FROM Port WHERE Sector NOT IN (" + special + ") ORDER BY Sector"))
        got.push_back("P" + r);
    for (auto& r : Rows(target, "SELECT Sector, navhaz, LastUpdated, fighternumber, FighterOwner, fightertype, Anomoly, "
                                "armids, ArmidOwner, limpits, LimpitOwner, density FROM SectorInfo ORDER BY Sector"))
        got.push_back("S" + r);
    // More than 300 expected rows keep the comparison from passing on two nearly empty databases.
    EXPECT_GT(want.size(), 300u);
    EXPECT_EQ(Difference(got, want), "");
    // The special ports must reach the same sectors with the same types, whatever their other
    // columns hold.
    EXPECT_EQ(Rows(target, "SELECT Sector, Type FROM Port WHERE Type IN (9,13,14,15) ORDER BY Sector"),
              Rows(source, "SELECT Sector, Type FROM Port WHERE Type IN (9,13,14,15) ORDER BY Sector"));
    // Exactly one Stardock port, Type 9, after the import.
    EXPECT_EQ(One(target, "SELECT COUNT(*) FROM Port WHERE Type=9"), "1");
    // Equal WarpUniverse row counts, which the set comparison alone does not prove.
    EXPECT_EQ(Rows(target, "SELECT Sector FROM WarpUniverse").size(), Rows(source, "SELECT Sector FROM WarpUniverse").size());
}

TEST(Twx, SecondImportOfTheSameFileChangesNothing) {
    TempDir a, b;
    const std::string source = ReplayFullLog(a, 10000);
    const std::string file = (a.Path() / "u.twx").string();
    ASSERT_FALSE(twx::ExportTWX(source, file, 10000).failed);
    const std::string target = NewGameDatabase(b.Path());
    ASSERT_FALSE(twx::ImportTWX(target, file, 10000).failed);
    const auto first = Contents(target);
    // A second import of the same file must leave every row as the first one left it.
    ASSERT_FALSE(twx::ImportTWX(target, file, 10000).failed);
    // Only the special ports' stamps may change.
    auto withoutSpecialStamps = [&](std::vector<std::string> rows) {
        // A row is dropped when it starts with "P", a special sector and a bar; the bar keeps
        // sector 1 from also matching sector 12's row.
        for (const std::string& sector : Rows(target, "SELECT Sector FROM Port WHERE Type IN (9,13,14,15)"))
            std::erase_if(rows, [&](const std::string& r) { return r.rfind("P" + sector + "|", 0) == 0; });
        return rows;
    };
    EXPECT_EQ(Difference(withoutSpecialStamps(Contents(target)), withoutSpecialStamps(first)), "");
}

// Big-endian writers of the raw file, independent of the codec under test.
void Be32(std::string& b, std::size_t at, std::int32_t v) {
    // Most significant byte first; the cast to char keeps the low 8 bits of each shift, so -1
    // writes FF FF FF FF.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(static_cast<std::uint32_t>(v) >> (24 - 8 * i));
}
void Be16(std::string& b, std::size_t at, int v) {
    // The same for 16 bits: -1 writes FF FF.
    b[at] = static_cast<char>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<char>(v & 0xFF);
}

// A 5-sector universe as the other tools write it: Stardock unknown as 65535, unknown small
// fields -1, a warp count of -1 for a sector without warps, a destroyed port (12) and a port
// under construction (13).
std::string OtherToolsFile() {
    // 256 + 96 × 5 = 736 bytes, all zero, so the checksum bytes 32 to 35 stay zero until
    // updateCRCinTWXFile fills them; the "no checksum" case relies on that.
    std::string b(256 + 96 * 5, '\0');
    std::memcpy(b.data(), "TWEX", 4);
    Be32(b, 4, 1700000000);
    Be32(b, 8, 1);
    Be32(b, 12, 5);
    Be32(b, 16, 65535);  // Stardock not known
    Be32(b, 20, 1);      // Sol
    Be32(b, 24, -1);
    Be32(b, 28, -1);
    // Sector s's record starts at 256 + 96 × (s − 1): sector 1 at 256, sector 5 at 640.
    auto rec = [&](int s) { return static_cast<std::size_t>(256 + 96 * (s - 1)); };
    for (int s = 1; s <= 5; ++s) {
        const std::size_t r = rec(s);
        // Every record starts as unexplored with every field unknown, using the offsets of the
        // proxy reader: 1 navhaz, 8 fighters, 12 owner, 14 type, 15 anomaly, 16 to 22 mines and
        // their owners, 24 amounts, 36 percents, 39 warp count, 68 density; the time at offset 4
        // and the warps stay 0.
        b[r] = 11;
        b[r + 1] = '\xFF';
        Be32(b, r + 8, -1);
        Be16(b, r + 12, -1);
        b[r + 14] = '\xFF';
        b[r + 15] = '\xFF';
        for (std::size_t f : {16, 18, 20, 22}) Be16(b, r + f, -1);
        for (int k = 0; k < 3; ++k) Be32(b, r + 24 + 4 * k, -1);
        b[r + 36] = b[r + 37] = b[r + 38] = '\xFF';
        b[r + 39] = '\xFF';  // warp count -1: none
        Be32(b, r + 68, -1);
    }
    // Sector 2: explored, a port of class 2 with amounts, two warps, fighters and mines.
    std::size_t r = rec(2);
    // A class 2 port with its report; the owner fields at 18 and 22 keep -1, and the test expects
    // them back as -1.
    b[r] = 2;
    b[r + 1] = 5;
    Be32(b, r + 4, 1600000000);
    Be32(b, r + 8, 1200);
    Be16(b, r + 12, 7);
    b[r + 14] = 2;
    b[r + 15] = 0;
    Be16(b, r + 16, 30);
    Be16(b, r + 20, 4);
    Be32(b, r + 24, 2000);
    Be32(b, r + 28, 1500);
    Be32(b, r + 32, 900);
    b[r + 36] = 100;
    b[r + 37] = 80;
    b[r + 38] = 55;
    b[r + 39] = 2;
    Be32(b, r + 40, 3);
    Be32(b, r + 44, 4);
    // The port's own time, later than the sector time, becomes the Port row's LastUpdated.
    Be32(b, r + 64, 1600000100);
    Be32(b, r + 68, 150);
    // Sector 3: destroyed port, warp back to 2.
    r = rec(3);
    // Kind 12 with amounts -1: the test expects Type 12, FuelAmount NULL and FuelPercent 0.
    b[r] = 12;
    Be32(b, r + 4, 1600000000);
    b[r + 39] = 1;
    Be32(b, r + 40, 2);
    // Sector 4: port under construction, warps 2 and 99999 (outside the universe).
    r = rec(4);
    // The warp 99999 lies outside the 5-sector universe and is dropped on import.
    b[r] = 13;
    Be32(b, r + 4, 1600000000);
    b[r + 39] = 2;
    Be32(b, r + 40, 2);
    Be32(b, r + 44, 99999);
    // Sector 5: unexplored, known to lead to 2 and 3.
    r = rec(5);
    // Still kind 11, so its warps 2 and 3 go to ZTM with this time as LastUpdated.
    Be32(b, r + 4, 1500000000);
    b[r + 39] = 2;
    Be32(b, r + 40, 2);
    Be32(b, r + 44, 3);
    return b;
}

TEST(Twx, FileOfTheOtherToolsImports) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    const fs::path file = dir.Path() / "other.twx";
    WriteBytes(file, OtherToolsFile());
    // 0xFFFFFFFF from updateCRCinTWXFile means the checksum could not be written.
    ASSERT_NE(updateCRCinTWXFile(file.string().c_str()), 0xFFFFFFFFu);
    // The third argument is the universe size, which must equal the header's count of 5.
    const twx::Result r = twx::ImportTWX(db, file.string(), 5);
    ASSERT_FALSE(r.failed) << r.message;

    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM Port WHERE Type=9"), "0");  // 65535: no Stardock port
    // The header's Sol stamps sector 1 as Type 13 although its record is kind 11.
    EXPECT_EQ(One(db, "SELECT Type FROM Port WHERE Sector=1"), "13");   // Sol from the header
    EXPECT_EQ(One(db, "SELECT Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, OrgPercent, EquipPercent, "
                      "LastUpdated FROM Port WHERE Sector=2"),
              "2|2000|1500|900|100|80|55|1600000100");
    // The destroyed port keeps 12 as its type; its amount of -1 becomes NULL and its 0xFF percent
    // 0.
    EXPECT_EQ(One(db, "SELECT Type, FuelAmount, FuelPercent FROM Port WHERE Sector=3"), "12|NULL|0");
    // Kind 13 is not taken as a port class, so the row has no type.
    EXPECT_EQ(One(db, "SELECT Type FROM Port WHERE Sector=4"), "NULL");
    EXPECT_EQ(One(db, "SELECT navhaz, LastUpdated, fighternumber, FighterOwner, fightertype, Anomoly, armids, "
                      "ArmidOwner, limpits, LimpitOwner, density FROM SectorInfo WHERE Sector=2"),
              "5|1600000000|1200|7|2|0|30|-1|4|-1|150");
    // The -1 fields come back as -1, except fightertype, which is stored as the unsigned byte 255.
    EXPECT_EQ(One(db, "SELECT navhaz, fighternumber, FighterOwner, fightertype, armids FROM SectorInfo WHERE Sector=3"),
              "-1|-1|-1|255|-1");
    // The unexplored sector's warps go to ZTM and, as no warps of it were known, to WarpUniverse.
    EXPECT_EQ(Rows(db, "SELECT * FROM WarpUniverse ORDER BY Sector"),
              (std::vector<std::string>{"2|3|4|NULL|NULL|NULL|NULL", "3|2|NULL|NULL|NULL|NULL|NULL",
                                        "4|2|NULL|NULL|NULL|NULL|NULL", "5|2|3|NULL|NULL|NULL|NULL"}));
    // Only sector 5, the one kind-11 record with warps, reaches ZTM.
    EXPECT_EQ(Rows(db, "SELECT Sector, WarpOne, WarpTwo, WarpThree, LastUpdated FROM ZTM"),
              (std::vector<std::string>{"5|2|3|NULL|1500000000"}));
    // Nothing known of sector 1 but its kind: no detail row.
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM SectorInfo WHERE Sector=1"), "0");
    // Sector 1's warp count of -1 means none, so it gets no WarpUniverse row.
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM WarpUniverse WHERE Sector=1"), "0");
}

TEST(Twx, ImportMergesUnexploredWarpsAndKeepsNewerRows) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    {
        sql::Database d = sql::Database::Open(db);
        // Rows already stored before the import: ZTM rows of sectors 5 and 1, and SectorInfo and
        // Port rows of sector 2 dated after the file's 1600000000 and 1600000100.
        d.Exec("INSERT INTO ZTM(Sector, WarpOne, WarpTwo, LastUpdated) VALUES(5, 3, 4, 1), (1, 2, NULL, 7);"
               "INSERT INTO SectorInfo(Sector, navhaz, density, LastUpdated) VALUES(2, 9, 77, 1700000000);"
               "INSERT INTO Port(Sector, Type, FuelAmount, LastUpdated) VALUES(2, 5, 10, 1700000000);"
               "INSERT INTO WarpUniverse(Sector, WarpOne) VALUES(1, 5);");
    }
    const fs::path file = dir.Path() / "other.twx";
    WriteBytes(file, OtherToolsFile());
    updateCRCinTWXFile(file.string().c_str());
    ASSERT_FALSE(twx::ImportTWX(db, file.string(), 5).failed);
    // The file's 2 and 3 are merged in after the stored 3 and 4, and 3 is not repeated: 3|4|2.
    EXPECT_EQ(One(db, "SELECT WarpOne, WarpTwo, WarpThree, WarpFour FROM ZTM WHERE Sector=5"), "3|4|2|NULL");
    EXPECT_EQ(One(db, "SELECT WarpOne, LastUpdated FROM ZTM WHERE Sector=1"), "2|7");  // no warps in the file
    EXPECT_EQ(One(db, "SELECT navhaz, density FROM SectorInfo WHERE Sector=2"), "9|77");   // newer: kept
    // The stored port is newer than the file's port time, so class 5 and amount 10 stay.
    EXPECT_EQ(One(db, "SELECT Type, FuelAmount FROM Port WHERE Sector=2"), "5|10");
    EXPECT_EQ(One(db, "SELECT WarpOne FROM WarpUniverse WHERE Sector=1"), "5");  // no warps in the file: kept
}

TEST(Twx, BadFilesAreRefusedWithoutAWrite) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    {
        sql::Database d = sql::Database::Open(db);
        // A row that every refused import must leave unchanged.
        d.Exec("INSERT INTO WarpUniverse(Sector, WarpOne) VALUES(2, 3);");
    }
    const auto before = Contents(db);
    std::string good = OtherToolsFile();
    Be32(good, 16, 2);  // a Stardock in the header: a refused file must not write it either
    // Writes the bytes, lets updateCRCinTWXFile fill in the checksum and reads them back, so each
    // case fails only for the fault it carries.
    auto sum = [&](std::string b) {
        const fs::path p = dir.Path() / "sum.twx";
        WriteBytes(p, b);
        updateCRCinTWXFile(p.string().c_str());
        return ReadBytes(p);
    };
    std::string badVersion = good;
    Be32(badVersion, 8, 2);
    std::string wrongCount = good;
    Be32(wrongCount, 12, 6);
    std::string flipped = sum(good);
    // Offset 256 + 96 + 40 is sector 2's first warp; the bit is flipped after the checksum, so the
    // XOR no longer cancels out.
    flipped[256 + 96 + 40] ^= 0x10;
    std::string highHalf = sum(good);
    highHalf[256 + 2] ^= 0x01;  // only the high half of the XOR changes
    struct Case {
        const char* name;
        std::string bytes;
        int universe;
        std::string why;
    };
    // The 31 bytes of text have no TWEX mark; 100, 650 and 832 bytes differ from 256 + 96 × 5 =
    // 736; a count of 6 needs 832 bytes where only 736 exist.
    const std::vector<Case> cases = {
        {"text", "This is not a TWX file at all\r\n", 5, "Not A TWX File"},
        {"header cut", sum(good).substr(0, 100), 5, "File Size Does Not Match Its Sector Count"},
        {"cut short", sum(good).substr(0, 256 + 96 * 4 + 10), 5, "File Size Does Not Match Its Sector Count"},
        {"one record too many", sum(good + std::string(96, '\0')), 5, "File Size Does Not Match Its Sector Count"},
        {"count says 6", sum(wrongCount), 5, "File Size Does Not Match Its Sector Count"},
        {"version 2", sum(badVersion), 5, "Unsupported TWX Version 2"},
        {"checksum", flipped, 5, "Checksum Does Not Match"},
        {"checksum high half", highHalf, 5, "Checksum Does Not Match"},
        {"no checksum", good, 5, "Checksum Does Not Match"},
    };
    for (const Case& c : cases) {
        const fs::path p = dir.Path() / "bad.twx";
        WriteBytes(p, c.bytes);
        const twx::Result r = twx::ImportTWX(db, p.string(), c.universe);
        EXPECT_TRUE(r.failed) << c.name;
        EXPECT_EQ(r.message, "Invalid File: " + p.string() + "\n" + c.why) << c.name;
        // No refused file may change any row, the header's Stardock included.
        EXPECT_EQ(Contents(db), before) << c.name;
    }
    const fs::path p = dir.Path() / "good.twx";
    WriteBytes(p, sum(good));
    // A whole, checksummed 5-sector file against a universe of 6 is refused with its own message,
    // without "Invalid File:".
    twx::Result r = twx::ImportTWX(db, p.string(), 6);
    EXPECT_EQ(r.message, "Error. Sector sizes do not match");
    EXPECT_EQ(Contents(db), before);
    r = twx::ImportTWX(db, "", 5);
    EXPECT_EQ(r.message, "Invalid FileName");
    // A missing file also fails without writing.
    r = twx::ImportTWX(db, (dir.Path() / "missing.twx").string(), 5);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(Contents(db), before);
}

TEST(Twx, AbortKeepsTheSectorsHandledSoFar) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    const fs::path file = dir.Path() / "other.twx";
    WriteBytes(file, OtherToolsFile());
    updateCRCinTWXFile(file.string().c_str());
    int seen = 0;
    std::vector<std::string> texts;
    twx::Progress progress;
    // Records the last sector reported and its progress text; 1 of 5 gives 20.0%.
    progress.step = [&](int s, int total) {
        seen = s;
        texts.push_back(twx::ProgressText(true, s, total));
    };
    // True once sector 3 is reported, so the import stops after three sectors and reports an
    // abort, not a failure.
    progress.abortRequested = [&] { return seen == 3; };
    const twx::Result r = twx::ImportTWX(db, file.string(), 5, progress);
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(r.aborted);
    EXPECT_EQ(r.sectors, 3);
    EXPECT_EQ(texts, (std::vector<std::string>{"Import is 20.0% Complete", "Import is 40.0% Complete",
                                               "Import is 60.0% Complete"}));
    // Sector 3's warps are kept; sector 4's are never written.
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM WarpUniverse WHERE Sector=3"), "1");
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM WarpUniverse WHERE Sector=4"), "0");
    // One decimal place: 125 of 1000 is 12.5%.
    EXPECT_EQ(twx::ProgressText(false, 125, 1000), "Export is 12.5% Complete");

    // An aborted export leaves no file behind.
    const fs::path out = dir.Path() / "aborted.twx";
    // Aborts at the first check: the export must leave neither the file nor a ".part" file.
    progress.abortRequested = [] { return true; };
    const twx::Result e = twx::ExportTWX(db, out.string(), 5, progress);
    EXPECT_TRUE(e.aborted);
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".part"));
}

TEST(Twx, ExportWritesKindsMarkersAndSpecialSectors) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    {
        sql::Database d = sql::Database::Open(db);
        // Sector 1 is Sol (Type 13) with goods, 2 a class 3 port with empty stock, 3 has no port,
        // 4 is Type 14 with empty stock, 5 is known only from ZTM, 6 is a port without warp rows;
        // sector 1's navhaz -1, fightertype -1 and 70000 armids test the field limits.
        d.Exec("INSERT INTO WarpUniverse(Sector, WarpOne, WarpTwo) VALUES(1, 2, 3), (2, 1, NULL), (3, 1, NULL), (4, 1, NULL);"
               "INSERT INTO Port(Sector, Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, LastUpdated) "
               "VALUES(1, 13, 5, 6, 7, 90, 11), (2, 3, 0, 0, 0, 0, 12), (4, 14, 0, 0, 0, 0, 13), "
               "(6, 2, 1, 2, 3, 50, 14), (5, 1, 9, 9, 9, 9, 15);"
               "INSERT INTO SectorInfo(Sector, navhaz, fighternumber, armids, fightertype, Anomoly, LastUpdated) "
               "VALUES(1, -1, 40, 70000, -1, 1, 99);"
               "INSERT INTO ZTM(Sector, WarpOne, WarpTwo, WarpThree) VALUES(5, 4, 3, NULL);");
    }
    const fs::path file = dir.Path() / "out.twx";
    ASSERT_FALSE(twx::ExportTWX(db, file.string(), 6).failed);
    const std::string b = ReadBytes(file);
    const twx::Header h = twx::ReadHeader(b.data());
    EXPECT_EQ(h.version, 1);
    EXPECT_EQ(h.sectors, 6);
    // The header slots are Stardock, Sol, Alpha and Rylos: with no Type 9 the first is 65535,
    // sector 1's Type 13 and sector 4's Type 14 fill the next two, and with no Type 15 the last is
    // -1.
    EXPECT_EQ(h.special, (std::array<std::int32_t, 4>{65535, 1, 4, -1}));  // no Stardock: 65535
    auto rec = [&](int s) { return twx::ReadRecord(b.data() + 256 + 96 * (s - 1)); };
    EXPECT_EQ(rec(1).kind, 0);       // Sol with goods travels as class 0
    // 19 is class 3 + 16; the empty Type 14 port likewise gives 30.
    EXPECT_EQ(rec(2).kind, 3 + 16);  // nothing in stock: class + 16
    EXPECT_EQ(rec(3).kind, 10);
    EXPECT_EQ(rec(4).kind, 14 + 16);
    EXPECT_EQ(rec(5).kind, 11);      // known by course plots only: its port does not travel
    EXPECT_EQ(rec(6).kind, 2);       // a port seen without its warps keeps its class
    EXPECT_EQ(rec(6).warpCount, 0);
    // -1 in a one-byte field is written as 255, and 70000 armids are capped at 32767, the largest
    // 16-bit value.
    EXPECT_EQ(rec(1).navhaz, 255);
    EXPECT_EQ(rec(1).fighterType, 255);
    EXPECT_EQ(rec(1).armids, 32767);
    EXPECT_EQ(rec(1).sectorTime, 99);
    EXPECT_EQ(rec(1).warpCount, 2);
    EXPECT_EQ(rec(1).amount, (std::array<std::int32_t, 3>{5, 6, 7}));
    EXPECT_EQ(rec(1).percent[0], 90);
    EXPECT_EQ(rec(1).portTime, 11);
    // Sector 3 has no Port or SectorInfo row: its amounts, density and fighters are -1 and its
    // percent is 255.
    EXPECT_EQ(rec(3).amount[0], -1);
    EXPECT_EQ(rec(3).percent[0], 255);
    EXPECT_EQ(rec(3).density, -1);
    EXPECT_EQ(rec(3).fighters, -1);
    // Sector 5's ZTM warps travel even though its port does not.
    EXPECT_EQ(rec(5).warpCount, 2);
    EXPECT_EQ(rec(5).warps[1], 3);

    // Its empty ports come back with their class.
    TempDir other;
    const std::string copy = NewGameDatabase(other.Path());
    ASSERT_FALSE(twx::ImportTWX(copy, file.string(), 6).failed);
    // The empty-stock marker brings sector 2 back as class 3 with amount 0.
    EXPECT_EQ(One(copy, "SELECT Type, FuelAmount FROM Port WHERE Sector=2"), "3|0");
    EXPECT_EQ(One(copy, "SELECT Type, EquipAmount FROM Port WHERE Sector=6"), "2|3");
    // Sector 6's warp count of 0 writes no WarpUniverse row.
    EXPECT_EQ(One(copy, "SELECT COUNT(*) FROM WarpUniverse WHERE Sector=6"), "0");
    EXPECT_EQ(One(copy, "SELECT Type FROM Port WHERE Sector=1"), "13");
    EXPECT_EQ(twx::ExportTWX(db, "", 5).message, "Invalid FileName");
}

// ---------------------------------------------------------------------------------------------
// Files of a proxy helper, read back by the independent reader of twx_proxy_file.h.

std::string WriteProxyFile(const fs::path& path, const proxy::File& f) {
    WriteBytes(path, proxy::Write(f));
    return path.string();
}

// Fails the current test without stopping it when the file is not whole and checksummed, and
// returns an empty File so the caller's size check reports the rest.
proxy::File ReadProxyFile(const std::string& path) {
    const std::optional<proxy::File> f = proxy::Read(ReadBytes(path));
    EXPECT_TRUE(f) << path << " is not a whole, checksummed TWX file";
    return f.value_or(proxy::File{});
}

TEST(Twx, ProxyFileImportedAndExportedKeepsEveryPortAndWarp) {
    TempDir dir;
    const proxy::File original = proxy::ProxyUniverse();
    const std::string in = WriteProxyFile(dir.Path() / "proxy.twx", original);
    const std::string db = NewGameDatabase(dir.Path());
    const twx::Result imported = twx::ImportTWX(db, in, 12);
    ASSERT_FALSE(imported.failed) << imported.message;
    // A port known by its class only has unknown amounts, not 0/0/0.
    EXPECT_EQ(One(db, "SELECT Type, FuelAmount, OrgAmount, EquipAmount FROM Port WHERE Sector=6"), "3|NULL|NULL|NULL");
    // Kind 9, the Stardock known only by its class, arrives as Type 9 with unknown amounts.
    EXPECT_EQ(One(db, "SELECT Type, FuelAmount FROM Port WHERE Sector=7"), "9|NULL");

    const std::string out = (dir.Path() / "again.twx").string();
    ASSERT_FALSE(twx::ExportTWX(db, out, 12).failed);
    const proxy::File back = ReadProxyFile(out);
    ASSERT_EQ(back.sectors.size(), original.sectors.size());
    // The header's Stardock survives the round trip.
    EXPECT_EQ(back.stardock, 7);
    for (std::size_t i = 0; i < original.sectors.size(); ++i) {
        const proxy::Sector& a = original.sectors[i];
        const proxy::Sector& b = back.sectors[i];
        const std::string sector = "sector " + std::to_string(i + 1);
        // PortOf reads 10, 11 and anything above 12 as no port, so a class-only port such as
        // sector 6 (kind 3) coming back as 19 would fail here.
        EXPECT_EQ(proxy::PortOf(b), proxy::PortOf(a)) << sector << " kind " << int(a.info) << " came back as " << int(b.info);
        EXPECT_EQ(proxy::WarpsOf(b), proxy::WarpsOf(a)) << sector;
        // Amounts are compared only where the file had a report, a port time other than 0: sectors
        // 2 and 12.
        if (a.portUpdate != 0) {
            EXPECT_EQ(b.portAmount, a.portAmount) << sector;
            EXPECT_EQ(b.portPercent, a.portPercent) << sector;
            EXPECT_EQ(b.portUpdate, a.portUpdate) << sector;
        }
        EXPECT_EQ(b.sectorUpdate, a.sectorUpdate) << sector;
        EXPECT_EQ(b.density, a.density) << sector;
        EXPECT_EQ(b.fighters, a.fighters) << sector;
    }
}

TEST(Twx, ProxyFileKeepsWhatThePlayerKnows) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    {
        sql::Database d = sql::Database::Open(db);
        // A port report of sector 8 (older than the teammate's visit) and the player's own CIM
        // warps of sector 5.
        d.Exec("INSERT INTO Port(Sector, Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, OrgPercent, "
               "EquipPercent, LastUpdated) VALUES(8, 1, 1000, 2000, 3000, 50, 60, 70, 1700000000);"
               "INSERT INTO WarpUniverse(Sector, WarpOne, WarpTwo) VALUES(5, 6, 9);");
    }
    const std::string in = WriteProxyFile(dir.Path() / "proxy.twx", proxy::ProxyUniverse());
    ASSERT_FALSE(twx::ImportTWX(db, in, 12).failed);
    // The stored report of 1700000000 outlives the teammate's class-only record of sector 8, whose
    // port time is 0.
    EXPECT_EQ(One(db, "SELECT * FROM Port WHERE Sector=8"), "8|1|1000|2000|3000|50|60|70|1700000000");
    // The file's warp 6 of sector 5 is already stored, and the player's 9 is kept.
    EXPECT_EQ(One(db, "SELECT WarpOne, WarpTwo, WarpThree FROM WarpUniverse WHERE Sector=5"), "6|9|NULL");
    // The kind-11 sector 4 gets its warp in both WarpUniverse and ZTM.
    EXPECT_EQ(One(db, "SELECT WarpOne, WarpTwo FROM WarpUniverse WHERE Sector=4"), "5|NULL");
    EXPECT_EQ(One(db, "SELECT WarpOne, WarpTwo FROM ZTM WHERE Sector=4"), "5|NULL");

    // A newer report in a file replaces the amounts; a class-only record after it keeps them.
    proxy::File newer = proxy::ProxyUniverse();
    newer.sectors[7].portAmount = {10, 20, 30};
    newer.sectors[7].portPercent = {11, 22, 33};
    newer.sectors[7].portUpdate = 1700000600;
    ASSERT_FALSE(twx::ImportTWX(db, WriteProxyFile(dir.Path() / "newer.twx", newer), 12).failed);
    // Port time 1700000600 is later than 1700000000, so the amounts and percents are replaced.
    EXPECT_EQ(One(db, "SELECT * FROM Port WHERE Sector=8"), "8|1|10|20|30|11|22|33|1700000600");
    proxy::File later = proxy::ProxyUniverse();
    later.sectors[7].sectorUpdate = 1700000900;
    ASSERT_FALSE(twx::ImportTWX(db, WriteProxyFile(dir.Path() / "later.twx", later), 12).failed);
    // A later sector time alone, with port time 0, leaves the report as it was.
    EXPECT_EQ(One(db, "SELECT * FROM Port WHERE Sector=8"), "8|1|10|20|30|11|22|33|1700000600");

    const std::string out = (dir.Path() / "out.twx").string();
    ASSERT_FALSE(twx::ExportTWX(db, out, 12).failed);
    const proxy::Sector eight = ReadProxyFile(out).sectors[7];
    // Exported with its class and the newer amounts.
    EXPECT_EQ(eight.info, 1);
    EXPECT_EQ(eight.portAmount, (std::array<std::int32_t, 3>{10, 20, 30}));
}

TEST(Twx, ImportedValuesStayInTheirRanges) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    proxy::File f;
    f.sectors.resize(2);
    proxy::Sector& s = f.sectors[0];  // a fuzzed record with a good checksum
    s.info = 2;
    s.navhaz = 120;
    s.sectorUpdate = 1700000000;
    s.fighters = -7;
    s.fighterOwner = -5;
    s.fighterType = 9;
    s.anomaly = 7;
    s.armids = -300;
    s.armidOwner = -2;
    s.limpets = -2;
    s.limpetOwner = -9;
    // -2147483647 - 1 is the smallest 32-bit value, written this way because 2147483648 does not
    // fit in an int.
    s.portAmount = {-5, 70, -2147483647 - 1};
    s.portPercent = {101, -1, 100};
    s.portUpdate = 1700000000;
    s.density = -2147483647 - 1;
    s.warps = 6;
    // 0 and -4 name no sector, 99999 lies outside a 2-sector universe and the second 2 repeats, so
    // only 2 and 1 remain; unlike in WarpsOf, the 0 does not end the list.
    s.warp = {2, 0, -4, 99999, 2, 1};
    f.sectors[1].info = 10;
    f.sectors[1].sectorUpdate = 1700000000;
    f.sectors[1].fighterType = 3;
    f.sectors[1].anomaly = 1;
    f.sectors[1].density = 0;
    f.sectors[1].fighterOwner = 4;
    ASSERT_FALSE(twx::ImportTWX(db, WriteProxyFile(dir.Path() / "fuzzed.twx", f), 2).failed);
    // navhaz 120, fighterType 9 and anomaly 7 are outside their ranges; the negative counts and
    // owners and the smallest density become -1, and the two byte fields 255.
    EXPECT_EQ(One(db, "SELECT navhaz, fighternumber, FighterOwner, fightertype, Anomoly, armids, ArmidOwner, limpits, "
                      "LimpitOwner, density FROM SectorInfo WHERE Sector=1"),
              "-1|-1|-1|255|255|-1|-1|-1|-1|-1");
    // Negative amounts become NULL; the percents 101 and -1 become 0, while 100 is kept.
    EXPECT_EQ(One(db, "SELECT FuelAmount, OrgAmount, EquipAmount, FuelPercent, OrgPercent, EquipPercent FROM Port "
                      "WHERE Sector=1"),
              "NULL|70|NULL|0|0|100");
    EXPECT_EQ(One(db, "SELECT WarpOne, WarpTwo, WarpThree FROM WarpUniverse WHERE Sector=1"), "2|1|NULL");
    // The edges of the ranges are values, not unknowns.
    EXPECT_EQ(One(db, "SELECT fightertype, Anomoly, density, FighterOwner FROM SectorInfo WHERE Sector=2"), "3|1|0|4");
}

}  // namespace
}  // namespace morva::test
