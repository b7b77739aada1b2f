/*
 * Converts between the game database and the binary TWX file. The file has a big-endian header
 * holding a tag, a time, a version, a sector count and four special sectors, followed by one
 * fixed-size record per sector. Export reads the Port, SectorInfo, WarpUniverse and ZTM tables
 * into per-sector rows and encodes a record for every sector. It then writes the bytes beside the
 * target, stamps the checksum and renames the file into place. Import first checks the whole file
 * through ReadChecked, then, inside one transaction, writes the special ports and hands each
 * record to Importer, which merges it with the stored rows by their timestamps.
 */
#include "twx_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "morva_support.h"
#include "sqlite_db.h"

namespace morva::twx {
namespace fs = std::filesystem;
namespace {

// Largest universe that either direction accepts, and the top of the sector range.
constexpr int kMaxSectors = 32767;

// Stores v big-endian: 0x01020304 becomes the bytes 01 02 03 04.
void Put32(char* at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    at[0] = static_cast<char>(u >> 24);
    at[1] = static_cast<char>(u >> 16);
    at[2] = static_cast<char>(u >> 8);
    at[3] = static_cast<char>(u);
}
// Goes through int16, so negative values keep their two's-complement form: -1 is written FF FF.
void Put16(char* at, int v) {
    const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
    at[0] = static_cast<char>(u >> 8);
    at[1] = static_cast<char>(u);
}
std::int32_t Get32(const char* at) {
    const auto* p = reinterpret_cast<const unsigned char*>(at);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
                                     static_cast<std::uint32_t>(p[2]) << 8 | p[3]);
}
// Sign-extends, so FF FF reads back as -1, matching Put16.
int Get16(const char* at) {
    const auto* p = reinterpret_cast<const unsigned char*>(at);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] << 8 | p[1]));
}
int GetByte(const char* at) { return static_cast<unsigned char>(*at); }

// Byte fields hold 0..255; anything else (the -1 some writers store) is the unknown 255.
int ByteOf(std::optional<std::int64_t> v) { return v && *v >= 0 && *v <= 255 ? static_cast<int>(*v) : 255; }
// Count fields: a missing or negative value is the unknown -1, and values above 32767 are capped
// there to fit the 16-bit field.
int ShortOf(std::optional<std::int64_t> v) {
    if (!v || *v < 0) return -1;
    return *v > 32767 ? 32767 : static_cast<int>(*v);
}
// Clamps to the int32 range; a missing value becomes none, which defaults to -1.
std::int32_t WideOf(std::optional<std::int64_t> v, std::int32_t none = -1) {
    if (!v) return none;
    if (*v > INT32_MAX) return INT32_MAX;
    if (*v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(*v);
}

// XORs the data as 4-byte words in the machine's byte order; a trailing piece shorter than four
// bytes is left out.
std::uint32_t XorWords(const std::string& bytes) {
    std::uint32_t x = 0;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        std::uint32_t w;
        std::memcpy(&w, bytes.data() + i, 4);
        x ^= w;
    }
    return x;
}

// Invalid-file messages put the path on the first line and the reason on the second.
std::string Invalid(const std::string& path, const std::string& why) { return "Invalid File: " + path + "\n" + why; }

Result Fail(std::string message) {
    Result r;
    r.failed = true;
    r.message = std::move(message);
    return r;
}

bool InUniverse(std::int64_t sector, int universe) { return sector >= 1 && sector <= universe; }

}  // namespace

// Zeroes the whole header first, so any bytes not written below are zero.
void WriteHeader(char* at, const Header& h) {
    std::memset(at, 0, kHeaderSize);
    std::memcpy(at, "TWEX", 4);
    Put32(at + 4, h.time);
    Put32(at + 8, h.version);
    Put32(at + 12, h.sectors);
    for (int i = 0; i < 4; ++i) Put32(at + 16 + 4 * i, h.special[i]);
}

// Decodes the fields only; callers check the TWEX tag and the size themselves.
Header ReadHeader(const char* at) {
    Header h;
    h.time = Get32(at + 4);
    h.version = Get32(at + 8);
    h.sectors = Get32(at + 12);
    for (int i = 0; i < 4; ++i) h.special[i] = Get32(at + 16 + 4 * i);
    return h;
}

// Any bytes not written below stay zero, and byte fields keep only the low 8 bits of their values.
void WriteRecord(char* at, const SectorRecord& r) {
    std::memset(at, 0, kRecordSize);
    at[0] = static_cast<char>(r.kind);
    at[1] = static_cast<char>(r.navhaz);
    Put32(at + 4, r.sectorTime);
    Put32(at + 8, r.fighters);
    Put16(at + 12, r.fighterOwner);
    at[14] = static_cast<char>(r.fighterType);
    at[15] = static_cast<char>(r.anomaly);
    Put16(at + 16, r.armids);
    Put16(at + 18, r.armidOwner);
    Put16(at + 20, r.limpits);
    Put16(at + 22, r.limpitOwner);
    for (int i = 0; i < 3; ++i) Put32(at + 24 + 4 * i, r.amount[i]);
    for (int i = 0; i < 3; ++i) at[36 + i] = static_cast<char>(r.percent[i]);
    at[39] = static_cast<char>(r.warpCount);
    for (int i = 0; i < 6; ++i) Put32(at + 40 + 4 * i, r.warps[i]);
    Put32(at + 64, r.portTime);
    Put32(at + 68, r.density);
}

SectorRecord ReadRecord(const char* at) {
    SectorRecord r;
    r.kind = GetByte(at);
    r.navhaz = GetByte(at + 1);
    r.sectorTime = Get32(at + 4);
    r.fighters = Get32(at + 8);
    r.fighterOwner = Get16(at + 12);
    r.fighterType = GetByte(at + 14);
    r.anomaly = GetByte(at + 15);
    r.armids = Get16(at + 16);
    r.armidOwner = Get16(at + 18);
    r.limpits = Get16(at + 20);
    r.limpitOwner = Get16(at + 22);
    for (int i = 0; i < 3; ++i) r.amount[i] = Get32(at + 24 + 4 * i);
    for (int i = 0; i < 3; ++i) r.percent[i] = GetByte(at + 36 + i);
    // The warp count is the one byte field read as signed.
    r.warpCount = static_cast<signed char>(at[39]);
    for (int i = 0; i < 6; ++i) r.warps[i] = Get32(at + 40 + 4 * i);
    r.portTime = Get32(at + 64);
    r.density = Get32(at + 68);
    return r;
}

// For example, importing at sector 50 of 200 gives "Import is 25.0% Complete"; a total of 0 shows
// 0.0%.
std::string ProgressText(bool import, int sector, int total) {
    char buffer[64];
    const double share = total > 0 ? 100.0 * sector / total : 0.0;
    std::snprintf(buffer, sizeof buffer, "%s is %.1f%% Complete", import ? "Import" : "Export", share);
    return buffer;
}

// ---------------------------------------------------------------------------------------------
// Export

namespace {

using Opt = std::optional<std::int64_t>;

// present tells a sector with no row apart from one whose row holds only nulls; only the first row
// of a sector, in rowid order, fills it.
struct PortRow {
    bool present = false;
    Opt type;
    std::array<Opt, 3> amount;
    std::array<Opt, 3> percent;
    Opt time;
};
struct InfoRow {
    bool present = false;
    Opt navhaz, time, fighters, fighterType, anomaly, armids, limpits, density;
};
struct WarpRow {
    bool present = false;
    std::array<Opt, 6> warps;
};

// Counts the leading warps that are set and non-zero: {5, 7, null, 9} gives 2, because the first
// gap ends the count.
int WarpCountOf(const std::array<Opt, 6>& warps) {
    int n = 0;
    while (n < 6 && warps[n] && *warps[n] != 0) ++n;
    return n;
}

// The record kind of a port row (the sector has warps).
int PortKind(const PortRow& p) {
    if (!p.type) return kKindNoPort;
    std::int64_t type = *p.type;
    if (type == 30) type = 0;  // the second spelling of "Cls 0"
    // Classes outside 0..15, and the two kind values reserved for no port and for unexplored,
    // leave the sector without a port.
    if (type < 0 || type > 15 || type == kKindNoPort || type == kKindUnexplored) return kKindNoPort;
    // A port is empty only when all three amounts are known and zero; an unknown amount makes it
    // count as stocked.
    const bool empty = p.amount[0] && p.amount[1] && p.amount[2] && *p.amount[0] == 0 && *p.amount[1] == 0 &&
                       *p.amount[2] == 0;
    // This is checked before the special classes, so an empty class 13..15 port keeps its class in
    // the offset kind.
    if (empty) return static_cast<int>(type) + kKindEmptyPort;
    if (type >= 13) return 0;  // Sol, Alpha Centauri and Rylos travel in the header
    return static_cast<int>(type);
}

}  // namespace

// Fails before touching the database on an empty path or a universe outside 1..32767; an abort
// returns the counts so far and writes no file.
Result ExportTWX(const std::string& dbPath, const std::string& path, int universe, const Progress& progress) {
    if (path.empty()) return Fail("Invalid FileName");
    if (universe < 1 || universe > kMaxSectors) return Fail("Invalid universe size");
    const std::int32_t now = MORVA_Time();

    // Indexed by sector; slot 0 is unused.
    std::vector<PortRow> ports(universe + 1);
    std::vector<InfoRow> infos(universe + 1);
    std::vector<WarpRow> warps(universe + 1), ztm(universe + 1);
    Header header;
    header.time = now;
    header.version = kVersion;
    header.sectors = universe;
    // Special sectors that are not found stay unknown: the first slot as kUnknownStardock, the
    // other three as -1.
    header.special = {kUnknownStardock, -1, -1, -1};
    try {
        sql::Database db = sql::Database::Open(dbPath, sql::OpenMode::ReadOnly);
        {
            sql::Statement s = db.Prepare(
                "SELECT Sector, Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, OrgPercent, EquipPercent, "
                "LastUpdated FROM Port ORDER BY rowid");
            while (s.Step()) {
                const std::int64_t sector = s.ColumnInt64(0);
                const Opt type = s.ColumnOptionalInt64(1);
                if (type && InUniverse(sector, universe)) {
                    // Class 9 goes to slot 0, and classes 13, 14 and 15 go to slots 1, 2 and 3; a
                    // row fills a slot only while that slot still holds its unknown value.
                    const int slot = *type == 9 ? 0 : *type >= 13 && *type <= 15 ? static_cast<int>(*type) - 12 : -1;
                    const std::int32_t unknown = slot == 0 ? kUnknownStardock : -1;
                    if (slot >= 0 && header.special[slot] == unknown) header.special[slot] = static_cast<std::int32_t>(sector);
                }
                if (!InUniverse(sector, universe) || ports[sector].present) continue;
                PortRow& p = ports[sector];
                p.present = true;
                p.type = type;
                for (int i = 0; i < 3; ++i) p.amount[i] = s.ColumnOptionalInt64(2 + i);
                for (int i = 0; i < 3; ++i) p.percent[i] = s.ColumnOptionalInt64(5 + i);
                p.time = s.ColumnOptionalInt64(8);
            }
        }
        {
            sql::Statement s = db.Prepare(
                "SELECT Sector, navhaz, LastUpdated, fighternumber, fightertype, Anomoly, armids, limpits, density "
                "FROM SectorInfo ORDER BY rowid");
            while (s.Step()) {
                const std::int64_t sector = s.ColumnInt64(0);
                if (!InUniverse(sector, universe) || infos[sector].present) continue;
                InfoRow& r = infos[sector];
                r.present = true;
                r.navhaz = s.ColumnOptionalInt64(1);
                r.time = s.ColumnOptionalInt64(2);
                r.fighters = s.ColumnOptionalInt64(3);
                r.fighterType = s.ColumnOptionalInt64(4);
                r.anomaly = s.ColumnOptionalInt64(5);
                r.armids = s.ColumnOptionalInt64(6);
                r.limpits = s.ColumnOptionalInt64(7);
                r.density = s.ColumnOptionalInt64(8);
            }
        }
        // WarpUniverse and ZTM are read the same way, each into its own per-sector rows.
        for (auto [table, rows] : {std::pair{"WarpUniverse", &warps}, std::pair{"ZTM", &ztm}}) {
            sql::Statement s = db.Prepare(std::string("SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, "
                                                      "WarpSix FROM ") + table + " ORDER BY rowid");
            while (s.Step()) {
                const std::int64_t sector = s.ColumnInt64(0);
                if (!InUniverse(sector, universe) || (*rows)[sector].present) continue;
                WarpRow& w = (*rows)[sector];
                w.present = true;
                for (int i = 0; i < 6; ++i) w.warps[i] = s.ColumnOptionalInt64(1 + i);
            }
        }
    } catch (const sql::Error& e) {
        return Fail("Cannot read the game database " + dbPath + ": " + e.what());
    }

    // Zero-filled buffer: the header, then sector s at kHeaderSize + kRecordSize * (s - 1).
    std::string bytes(static_cast<std::size_t>(kHeaderSize) + static_cast<std::size_t>(kRecordSize) * universe, '\0');
    WriteHeader(bytes.data(), header);
    Result result;
    for (int s = 1; s <= universe; ++s) {
        if (progress.step) progress.step(s, universe);
        SectorRecord r;
        // Warps come from WarpUniverse when it has the sector, and from ZTM otherwise.
        const WarpRow& w = warps[s].present ? warps[s] : ztm[s];
        const PortRow& p = ports[s];
        // A port seen without the sector's warps (an ether probe's report, a CIM port report)
        // travels with its class and no warps; only a sector known by course plots alone or
        // not at all is unexplored. The port's class is kept, or the importer drops the port.
        if (warps[s].present) r.kind = p.present ? PortKind(p) : kKindNoPort;
        else r.kind = p.present && !ztm[s].present && PortKind(p) != kKindNoPort ? PortKind(p) : kKindUnexplored;
        // Without a SectorInfo row, the record keeps the values SectorRecord starts with.
        if (const InfoRow& i = infos[s]; i.present) {
            r.navhaz = ByteOf(i.navhaz);
            // A missing time is written as 0, while the other missing wide values get -1.
            r.sectorTime = WideOf(i.time, 0);
            r.fighters = WideOf(i.fighters);
            r.fighterType = ByteOf(i.fighterType);
            r.anomaly = ByteOf(i.anomaly);
            r.armids = ShortOf(i.armids);
            r.limpits = ShortOf(i.limpits);
            r.density = WideOf(i.density);
        }
        if (p.present) {
            for (int k = 0; k < 3; ++k) {
                r.amount[k] = WideOf(p.amount[k]);
                r.percent[k] = ByteOf(p.percent[k]);
            }
            r.portTime = WideOf(p.time, 0);
        }
        if (w.present) {
            r.warpCount = WarpCountOf(w.warps);
            // Missing warps are written as 0, the value at which WarpCountOf stops.
            for (int k = 0; k < 6; ++k) r.warps[k] = WideOf(w.warps[k], 0);
        }
        WriteRecord(bytes.data() + kHeaderSize + static_cast<std::size_t>(kRecordSize) * (s - 1), r);
        result.sectors = s;
        // Checked after each record; returning here leaves the target file untouched.
        if (progress.abortRequested && progress.abortRequested()) {
            result.aborted = true;
            return result;
        }
    }

    // Written beside the target and renamed: a reader never sees a half-written file.
    const std::string temp = path + ".part";
    {
        // The stream is closed at the end of this block, before the checksum routine works on the
        // file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out || !out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !out.flush()) {
            std::error_code ec;
            fs::remove(temp, ec);
            return Fail("Cannot write " + path);
        }
    }
    std::error_code ec;
    // A return of 0xFFFFFFFF is taken as failure, and the part file is removed.
    if (updateCRCinTWXFile(temp.c_str()) == 0xFFFFFFFFu) {
        fs::remove(temp, ec);
        return Fail("Cannot write " + path);
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return Fail("Cannot write " + path);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Import

namespace {

void BindOptional(sql::Statement& s, int index, std::optional<std::int64_t> v) {
    if (v) s.Bind(index, *v);
    else s.BindNull(index);
}

// Warps of a record inside the universe, in order, without gaps or repeats.
std::vector<std::int64_t> CleanWarps(const SectorRecord& r, int universe) {
    // Example with universe 20000: warps {12, 0, 12, 40000, 7, -1} give {12, 7}; dropped entries
    // close up, so later warps move forward.
    std::vector<std::int64_t> out;
    for (std::int32_t w : r.warps)
        if (InUniverse(w, universe) && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
    return out;
}

// A record that knows nothing of the sector beyond its kind.
bool InfoEmpty(const SectorRecord& r) {
    return r.sectorTime == 0 && r.navhaz == 255 && r.fighters == -1 && r.fighterType == 255 && r.anomaly == 255 &&
           r.armids == -1 && r.limpits == -1 && r.density == -1;
}

// Writes one record at a time into an open database and reuses up to 13 prepared statements; each
// table is looked up by sector before choosing between UPDATE and INSERT.
class Importer {
public:
    Importer(sql::Database& db, int universe) : db_(db), universe_(universe) {}

    // Gives the sector a Port row, added when missing, with the special class and the import time
    // as its stamp.
    void SpecialPort(std::int64_t sector, int type, std::int32_t now) {
        const sql::FindOrAddResult row = sql::FindOrAddSector(db_, "Port", sector);
        sql::UpdateRow(db_, "Port", row.rowId, {{"Type", sql::Value(std::int64_t{type})}, {"LastUpdated", sql::Value(std::int64_t{now})}});
    }

    // Writes SectorInfo first, then Port for kinds that carry a port, then the warps, which are
    // limited to the universe and cleared of repeats beforehand.
    void Sector(int s, const SectorRecord& r, std::optional<int> specialType) {
        Info(s, r);
        if (r.kind != kKindNoPort && r.kind != kKindUnexplored) Port(s, r, specialType);
        const std::vector<std::int64_t> w = CleanWarps(r, universe_);
        if (r.kind == kKindUnexplored) {
            Ztm(s, r, w);
            // Other tools mark every sector they know without a visit this way, CIM-mapped ones
            // included: the paths and lists read WarpUniverse, so the warps go there too, but
            // never over what the player's own download or visits recorded.
            Warps(s, w, false);
        } else {
            Warps(s, w, true);
        }
    }

private:
    // Each index stands for one SQL text and is prepared on first use; a different text passed
    // later with the same index is ignored. The statement is reset before it is handed out, so a
    // cursor from its last use does not carry over.
    sql::Statement& Stmt(int index, const char* text) {
        if (!prepared_[index]) {
            stmts_[index] = db_.Prepare(text);
            prepared_[index] = true;
        }
        sql::Statement& s = stmts_[index];
        s.Reset();
        return s;
    }

    void Info(int s, const SectorRecord& r) {
        if (InfoEmpty(r)) return;
        sql::Statement& find = Stmt(0, "SELECT rowid, LastUpdated FROM SectorInfo WHERE Sector=?");
        find.Bind(1, std::int64_t{s});
        std::optional<std::int64_t> rowid;
        std::int64_t stamp = 0;
        if (find.Step()) {
            rowid = find.ColumnInt64(0);
            stamp = find.IsNull(1) ? 0 : find.ColumnInt64(1);
        }
        // Resetting ends the read before the same table is written.
        find.Reset();
        // A stored row that is newer than the record wins, while equal stamps let the file
        // overwrite. With a stored 500, a record of 400 is skipped and one of 500 is written.
        if (rowid && stamp > r.sectorTime) return;
        sql::Statement& w = rowid ? Stmt(1,
                                         "UPDATE SectorInfo SET navhaz=?2, LastUpdated=?3, fighternumber=?4, FighterOwner=?5, "
                                         "fightertype=?6, Anomoly=?7, armids=?8, ArmidOwner=?9, limpits=?10, LimpitOwner=?11, "
                                         "density=?12 WHERE rowid=?1")
                                  : Stmt(2,
                                         "INSERT INTO SectorInfo(Sector, navhaz, LastUpdated, fighternumber, FighterOwner, "
                                         "fightertype, Anomoly, armids, ArmidOwner, limpits, LimpitOwner, density) "
                                         "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12)");
        // ?1 is the rowid for an update and the sector for an insert, so one binding serves both
        // statements.
        w.Bind(1, rowid ? *rowid : std::int64_t{s});
        // A file is outside input: a value out of its column's range is stored as unknown.
        auto count = [](std::int64_t v) { return v < 0 ? std::int64_t{-1} : v; };
        w.Bind(2, r.navhaz <= 100 ? r.navhaz : -1);  // percent; 255 is the file's unknown
        w.Bind(3, std::int64_t{r.sectorTime});
        w.Bind(4, count(r.fighters));
        w.Bind(5, count(r.fighterOwner));
        w.Bind(6, r.fighterType <= 3 ? r.fighterType : 255);  // 0 Mercenaries .. 3 Defensive
        w.Bind(7, r.anomaly <= 1 ? r.anomaly : 255);
        w.Bind(8, count(r.armids));
        w.Bind(9, count(r.armidOwner));
        w.Bind(10, count(r.limpits));
        w.Bind(11, count(r.limpitOwner));
        w.Bind(12, count(r.density));
        w.Run();
    }

    // The class follows the sector time, the amounts the port time (offset 64). A port time of 0
    // means the file knows the class only: other tools write amounts 0/0/0 and percentages 0 for
    // every port they know by its class, which must not erase what a port report showed.
    void Port(int s, const SectorRecord& r, std::optional<int> specialType) {
        sql::Statement& find = Stmt(3, "SELECT rowid, LastUpdated, Type FROM Port WHERE Sector=?");
        find.Bind(1, std::int64_t{s});
        std::optional<std::int64_t> rowid;
        std::int64_t stamp = 0;
        std::optional<std::int64_t> oldType;
        if (find.Step()) {
            rowid = find.ColumnInt64(0);
            stamp = find.IsNull(1) ? 0 : find.ColumnInt64(1);
            oldType = find.ColumnOptionalInt64(2);
        }
        find.Reset();
        // Amounts need a non-zero port time that is no older than the stored stamp, and the class
        // also follows a sector time that is as new. With a stored stamp of 1000, port time 0 and
        // sector time 1200, only the class is written.
        const bool newAmounts = r.portTime != 0 && (!rowid || r.portTime >= stamp);
        const bool newClass = !rowid || !oldType || newAmounts || r.sectorTime >= stamp;
        if (!newClass) return;
        // 0..9 a class, 12 destroyed, class + 16 a port that showed no products; the other
        // writers' 13..15 and larger values are ports under construction of an unknown class.
        std::optional<std::int64_t> type;
        if (r.kind <= 9 || r.kind == kKindDestroyed) type = r.kind;
        else if (r.kind >= kKindEmptyPort && r.kind <= kKindEmptyPort + 15 && r.kind - kKindEmptyPort != kKindNoPort &&
                 r.kind - kKindEmptyPort != kKindUnexplored)
            type = r.kind - kKindEmptyPort;
        else type = oldType;
        // A header special sector fills in a class that is missing or 0.
        if (specialType && (!type || *type == 0)) type = *specialType;
        // An existing row without new amounts keeps its amounts, percentages and stamp; only Type
        // changes.
        if (rowid && !newAmounts) {
            sql::Statement& w = Stmt(12, "UPDATE Port SET Type=?2 WHERE rowid=?1");
            w.Bind(1, *rowid);
            BindOptional(w, 2, type);
            w.Run();
            return;
        }
        // A new row with port time 0 is inserted with null amounts, zero percentages and stamp 0.
        sql::Statement& w = rowid ? Stmt(4,
                                         "UPDATE Port SET Type=?2, FuelAmount=?3, OrgAmount=?4, EquipAmount=?5, "
                                         "FuelPercent=?6, OrgPercent=?7, EquipPercent=?8, LastUpdated=?9 WHERE rowid=?1")
                                  : Stmt(5,
                                         "INSERT INTO Port(Sector, Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, "
                                         "OrgPercent, EquipPercent, LastUpdated) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9)");
        w.Bind(1, rowid ? *rowid : std::int64_t{s});
        BindOptional(w, 2, type);
        for (int k = 0; k < 3; ++k) {
            // Amounts that are negative, or not new, are stored as null; percentages above 100, or
            // not new, go in as 0.
            if (newAmounts && r.amount[k] >= 0) w.Bind(3 + k, std::int64_t{r.amount[k]});
            else w.BindNull(3 + k);
            w.Bind(6 + k, newAmounts && r.percent[k] <= 100 ? r.percent[k] : 0);
        }
        w.Bind(9, std::int64_t{r.portTime});
        w.Run();
    }

    // Merges the record's warps into ZTM, keeping the stored warps first, and stamps the row with
    // the sector time.
    void Ztm(int s, const SectorRecord& r, const std::vector<std::int64_t>& warps) {
        // Nothing to merge: the row and its stamp stay as they are.
        if (warps.empty()) return;
        sql::Statement& find =
            Stmt(6, "SELECT rowid, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM ZTM WHERE Sector=?");
        find.Bind(1, std::int64_t{s});
        std::optional<std::int64_t> rowid;
        std::vector<std::int64_t> merged;
        if (find.Step()) {
            rowid = find.ColumnInt64(0);
            for (int i = 0; i < 6; ++i)
                if (auto v = find.ColumnOptionalInt64(1 + i); v && *v > 0 &&
                                                               std::find(merged.begin(), merged.end(), *v) == merged.end())
                    merged.push_back(*v);
        }
        find.Reset();
        // New warps take the free columns after the known ones, so the list keeps no gaps.
        for (std::int64_t v : warps)
            if (merged.size() < 6 && std::find(merged.begin(), merged.end(), v) == merged.end()) merged.push_back(v);
        // For example, stored {3, 8} and file {8, 15} give {3, 8, 15}; once six are held, further
        // new warps are dropped.
        sql::Statement& w = rowid ? Stmt(7,
                                         "UPDATE ZTM SET WarpOne=?2, WarpTwo=?3, WarpThree=?4, WarpFour=?5, WarpFive=?6, "
                                         "WarpSix=?7, LastUpdated=?8 WHERE rowid=?1")
                                  : Stmt(8,
                                         "INSERT INTO ZTM(Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix, "
                                         "LastUpdated) VALUES(?1,?2,?3,?4,?5,?6,?7,?8)");
        w.Bind(1, rowid ? *rowid : std::int64_t{s});
        for (int i = 0; i < 6; ++i) BindOptional(w, 2 + i, i < static_cast<int>(merged.size()) ? std::optional(merged[i]) : std::nullopt);
        w.Bind(8, std::int64_t{r.sectorTime});
        w.Run();
    }

    // With replace false, an existing WarpUniverse row wins over the record; all six columns are
    // written, with null after the last warp.
    void Warps(int s, const std::vector<std::int64_t>& warps, bool replace) {
        // A record without warps knows none: it never erases warps already known.
        if (warps.empty()) return;
        sql::Statement& find = Stmt(9, "SELECT rowid FROM WarpUniverse WHERE Sector=?");
        find.Bind(1, std::int64_t{s});
        std::optional<std::int64_t> rowid;
        if (find.Step()) rowid = find.ColumnInt64(0);
        find.Reset();
        if (rowid && !replace) return;
        sql::Statement& w = rowid ? Stmt(10,
                                         "UPDATE WarpUniverse SET WarpOne=?2, WarpTwo=?3, WarpThree=?4, WarpFour=?5, "
                                         "WarpFive=?6, WarpSix=?7 WHERE rowid=?1")
                                  : Stmt(11,
                                         "INSERT INTO WarpUniverse(Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, "
                                         "WarpSix) VALUES(?1,?2,?3,?4,?5,?6,?7)");
        w.Bind(1, rowid ? *rowid : std::int64_t{s});
        for (int i = 0; i < 6; ++i) BindOptional(w, 2 + i, i < static_cast<int>(warps.size()) ? std::optional(warps[i]) : std::nullopt);
        w.Run();
    }

    sql::Database& db_;
    int universe_;
    // Statement slots: 0..2 for SectorInfo, 3..5 and 12 for Port, 6..8 for ZTM, 9..11 for
    // WarpUniverse.
    std::array<sql::Statement, 13> stmts_;
    std::array<bool, 13> prepared_{};
};

}  // namespace

// Only the tag is checked; the count is returned as stored, without checking it against any range
// or the file size.
std::optional<int> FileSectorCount(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    char head[16];
    if (!in.read(head, sizeof head) || std::memcmp(head, "TWEX", 4) != 0) return std::nullopt;
    return Get32(head + 12);
}

namespace {

// Reads the whole file and checks its header, size and checksum; bytes holds it when it passes.
Result ReadChecked(const std::string& path, int universe, std::string& bytes) {
    if (path.empty()) return Fail("Invalid FileName");
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return Fail(Invalid(path, "File Not Found"));
    // The checksum routine runs on the file before it is read here; its result is judged only
    // after the header checks, so a bad header gets its own message.
    const std::uint32_t confirmed = confirmCRCinTWXFile(path.c_str());
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return Fail(Invalid(path, "File Cannot Be Read"));
        const auto size = fs::file_size(path, ec);
        // A cap of the largest universe plus one record stops a huge file from being read whole;
        // the exact size is compared once the count is known.
        if (ec || size > static_cast<std::uintmax_t>(kHeaderSize) + static_cast<std::uintmax_t>(kRecordSize) * kMaxSectors + kRecordSize)
            return Fail(Invalid(path, "File Size Does Not Match Its Sector Count"));
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // The whole header is checked before anything is written.
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "TWEX", 4) != 0) return Fail(Invalid(path, "Not A TWX File"));
    if (bytes.size() < static_cast<std::size_t>(kHeaderSize))
        return Fail(Invalid(path, "File Size Does Not Match Its Sector Count"));
    const Header header = ReadHeader(bytes.data());
    if (header.version != kVersion)
        return Fail(Invalid(path, "Unsupported TWX Version " + std::to_string(header.version)));
    // For example, a header of 1000 sectors passes only with exactly kHeaderSize + 1000 *
    // kRecordSize bytes.
    if (header.sectors < 1 || header.sectors > kMaxSectors ||
        bytes.size() != static_cast<std::size_t>(kHeaderSize) + static_cast<std::size_t>(kRecordSize) * header.sectors)
        return Fail(Invalid(path, "File Size Does Not Match Its Sector Count"));
    // The whole result, not only its low half: a change in one word's high half must not pass.
    if (confirmed != 0 || XorWords(bytes) != 0) return Fail(Invalid(path, "Checksum Does Not Match"));
    // The universe is compared last, so a sound file for another universe gets this message rather
    // than an invalid-file one.
    if (header.sectors != universe) return Fail("Error. Sector sizes do not match");
    return {};
}

}  // namespace

// Runs the import's checks without writing anything; the file's bytes are dropped.
Result CheckTWXFile(const std::string& path, int universe) {
    std::string bytes;
    return ReadChecked(path, universe, bytes);
}

// Nothing reaches the database unless the file passes every check in ReadChecked.
Result ImportTWX(const std::string& dbPath, const std::string& path, int universe, const Progress& progress) {
    std::string bytes;
    if (Result checked = ReadChecked(path, universe, bytes); checked.failed) return checked;
    const Header header = ReadHeader(bytes.data());

    Result result;
    try {
        sql::Database db = sql::Database::Open(dbPath, sql::OpenMode::ReadWrite);
        // One transaction spans the special ports and all of the records.
        sql::Transaction tx(db);
        Importer importer(db, universe);
        const std::int32_t now = MORVA_Time();
        // Class 9 for slot 0, then 13, 14 and 15, the order in which the export fills the slots.
        constexpr std::array<int, 4> kSpecialTypes = {9, 13, 14, 15};
        // The first header slot that names a sector gives its class to that sector's Port step,
        // while SpecialPort runs for every slot inside the universe.
        std::vector<std::optional<int>> special(universe + 1);
        for (int i = 0; i < 4; ++i) {
            const std::int32_t sector = header.special[i];
            // Outside the universe (-1, 65535, ...) means not known: no port for it.
            if (!InUniverse(sector, universe)) continue;
            importer.SpecialPort(sector, kSpecialTypes[i], now);
            if (!special[sector]) special[sector] = kSpecialTypes[i];
        }
        for (int s = 1; s <= universe; ++s) {
            if (progress.step) progress.step(s, universe);
            // Record s starts at kHeaderSize + kRecordSize * (s - 1), matching the export layout.
            const SectorRecord r = ReadRecord(bytes.data() + kHeaderSize + static_cast<std::size_t>(kRecordSize) * (s - 1));
            try {
                importer.Sector(s, r, special[s]);
            } catch (const sql::Error& e) {
                // A failing row is skipped; the others go on.
                ++result.failedRecords;
                result.lastError = e.what();
            }
            result.sectors = s;
            if (progress.abortRequested && progress.abortRequested()) {
                result.aborted = true;
                break;
            }
        }
        // Reached on abort too, so the sectors handled up to the abort stay written.
        tx.Commit();
    } catch (const sql::Error& e) {
        // Errors outside a single record, such as opening, the special ports or the commit, skip
        // the commit and return only this message.
        return Fail("Import failed, the game database is unchanged: " + std::string(e.what()));
    }
    return result;
}

}  // namespace morva::twx
