/*
 * Keeps an in-memory copy of each sector's warps and port class, indexed by sector number and read
 * from the game database's WarpUniverse and Port tables. Load sizes the vector for the universe
 * and reads every sector. Reread clears and reads again only the listed sectors. Record and Find
 * guard the index, while Set and SetWarps edit cells with values narrowed to 16 bits. PortCode
 * turns a port class into its printed label.
 */
#include "map_table.h"

#include <algorithm>

#include "sqlite_db.h"

namespace morva::maps {

namespace {

std::int16_t Small(std::int64_t v) {
    // Values outside the 16-bit range name no sector.
    return (v < -32768 || v > 32767) ? 0 : static_cast<std::int16_t>(v);
}

}  // namespace

void MapTable::Size(int universe) {
    // The universe is clamped to 0..32767, and one extra record is kept so that a sector's number
    // is its index; a universe of 0 still gets one record.
    records_.assign(static_cast<std::size_t>(std::clamp(universe, 0, 32767)) + 1, MapRecord{});
}

void MapTable::Load(const std::string& gameDb, int universe) {
    Size(universe);
    Read(gameDb, nullptr);
    // The sector cells are filled after the read, for every record from 1 up.
    for (int s = 1; s <= UpperBound(); ++s) records_[static_cast<std::size_t>(s)][kSector] = static_cast<std::int16_t>(s);
}

void MapTable::Reread(const std::string& gameDb, const std::vector<int>& sectors) {
    for (const int s : sectors)
        if (MapRecord* r = Find(s); r && s >= 1) *r = MapRecord{0, static_cast<std::int16_t>(s)};
    Read(gameDb, &sectors);
}

void MapTable::Read(const std::string& gameDb, const std::vector<int>* sectors) {
    const int top = UpperBound();
    // An empty path or a failed open leaves the records as they were.
    if (gameDb.empty()) return;
    sql::Database db;
    try {
        db = sql::Database::Open(gameDb, sql::OpenMode::ReadOnly);
    } catch (const sql::Error&) {
        return;
    }
    // Only the given sectors, named by a bound list.
    std::string only;
    // The list is bound as JSON text for json_each. Example: sectors 3 and 17 give "[3,17]"; an
    // empty list gives "[]", which matches no row.
    std::string list = "[";
    if (sectors) {
        only = " AND Sector IN (SELECT value FROM json_each(?2))";
        for (const int s : *sectors) list.append(list.size() > 1 ? "," : "").append(std::to_string(s));
        list += "]";
    }
    try {
        auto st = db.Prepare(
            "SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM WarpUniverse "
            "WHERE Sector BETWEEN 1 AND ?1" + only);
        st.Bind(1, top);
        if (sectors) st.Bind(2, list);
        while (st.Step()) {
            // The query's range 1..top keeps the index inside the vector.
            MapRecord& r = records_[static_cast<std::size_t>(st.ColumnInt64(0))];
            int count = 0;
            for (int w = 0; w < 6; ++w) {
                const std::int16_t v = st.IsNull(1 + w) ? 0 : Small(st.ColumnInt64(1 + w));
                r[kFirstWarp + w] = v;
                if (v != 0) ++count;
            }
            r[kWarpCount] = static_cast<std::int16_t>(count);
        }
    } catch (const sql::Error&) {
    }
    // Runs even when the warp query failed; any failure just leaves those cells unread.
    try {
        auto st = db.Prepare("SELECT Sector, Type FROM Port WHERE Sector BETWEEN 1 AND ?1" + only);
        st.Bind(1, top);
        if (sectors) st.Bind(2, list);
        while (st.Step())
            records_[static_cast<std::size_t>(st.ColumnInt64(0))][kPortClass] = st.IsNull(1) ? 0 : Small(st.ColumnInt64(1));
    } catch (const sql::Error&) {
    }
}

const MapRecord& MapTable::Record(int sector) const {
    // Out-of-range sectors share one empty record, so callers can read it without checking.
    if (sector < 0 || sector > UpperBound() || records_.empty()) return empty_;
    return records_[static_cast<std::size_t>(sector)];
}

MapRecord* MapTable::Find(int sector) {
    if (sector < 0 || sector > UpperBound() || records_.empty()) return nullptr;
    return &records_[static_cast<std::size_t>(sector)];
}

void MapTable::Set(int sector, int field, int value) {
    MapRecord* r = Find(sector);
    if (r && field >= 0 && field < static_cast<int>(r->size())) (*r)[static_cast<std::size_t>(field)] = Small(value);
}

void MapTable::SetWarps(int sector, const std::vector<int>& warps) {
    MapRecord* r = Find(sector);
    if (!r) return;
    int count = 0;
    for (int w = 0; w < 6; ++w) {
        // Warps past the sixth are dropped, and missing ones become 0.
        const std::int16_t v = w < static_cast<int>(warps.size()) ? Small(warps[static_cast<std::size_t>(w)]) : 0;
        (*r)[kFirstWarp + w] = v;
        if (v != 0) ++count;
    }
    (*r)[kSector] = static_cast<std::int16_t>(sector);
    (*r)[kWarpCount] = static_cast<std::int16_t>(count);
}

// Unlisted classes give an empty label, which PaintMap does not print; classes 0 and 16 give three
// spaces, which are printed as blanks.
std::string_view PortCode(int portClass) {
    switch (portClass) {
    case 0: return "   ";
    case 1: return "BBS";
    case 2: return "BSB";
    case 3: return "SBB";
    case 4: return "SSB";
    case 5: return "SBS";
    case 6: return "BSS";
    case 7: return "SSS";
    case 8: return "BBB";
    case 9: return "SD ";
    case 13: return "Sol";
    case 14: return "Alp";
    case 16: return "   ";
    case 17: return "UC1";
    case 18: return "UC2";
    case 19: return "UC3";
    case 20: return "UC4";
    case 21: return "UC5";
    case 22: return "UC6";
    case 23: return "UC7";
    case 24: return "UC8";
    default: return "";
    }
}

}  // namespace morva::maps
