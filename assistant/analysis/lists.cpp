/*
 * Reads the game database into lines of text for the port, planet, fighter and sector windows.
 * Each query opens the database read-only and swallows SQLite errors, so a failure yields only the
 * rows gathered so far. The *Entries functions attach an order key and a sector to each entry.
 * They can be limited to a sector set, which is passed as a JSON array in parameter 9 and filtered
 * through json_each. The *Lines and side-by-side wrappers flatten whole-list entries into plain
 * lines.
 */
#include "lists.h"

#include <cctype>

#include "path_search.h"
#include "schema.h"
#include "game_db.h"

namespace morva::analysis {

namespace {

// Null reads as an empty string so callers can concatenate without checks.
std::string Text(const sql::Statement& st, int column) {
    if (st.IsNull(column)) return {};
    return st.ColumnText(column);
}

// Null or a single space: an empty slot.
bool Filled(const sql::Statement& st, int column) {
    if (st.IsNull(column)) return false;
    return st.ColumnText(column) != " ";
}

// Calls row once per result; an error while opening, preparing or stepping ends the query quietly.
template <typename Fn>
void Query(const std::string& gameDb, const std::string& sql, Fn&& row) {
    try {
        sql::Database db = OpenGame(gameDb, sql::OpenMode::ReadOnly);
        sql::Statement st = db.Prepare(sql);
        while (st.Step()) row(st);
    } catch (const sql::Error&) {
    }
}

// The condition that keeps a query to the given sectors, bound as parameter 9; empty for all.
std::string Only(const char* column, SectorSet sectors) {
    // Parameter 9 does not clash with the ?1 that MaxedOutEntries binds. The callers' "WHERE 1"
    // lets this condition begin with AND.
    return sectors ? std::string(" AND ") + column + " IN (SELECT value FROM json_each(?9))" : std::string();
}
void BindSectors(sql::Statement& st, SectorSet sectors) {
    if (!sectors) return;
    std::string json = "[";
    // A comma goes before every element but the first, so {5, 17} becomes "[5,17]".
    for (const int s : *sectors) json.append(json.size() > 1 ? "," : "").append(std::to_string(s));
    st.Bind(9, json + "]");
}

template <typename Fn>
void QuerySectors(const std::string& gameDb, const std::string& sql, SectorSet sectors, Fn&& row) {
    try {
        sql::Database db = OpenGame(gameDb, sql::OpenMode::ReadOnly);
        sql::Statement st = db.Prepare(sql);
        BindSectors(st, sectors);
        while (st.Step()) row(st);
    } catch (const sql::Error&) {
    }
}

// Only lines is kept; side is dropped.
std::vector<std::string> Lines(const std::vector<ListEntry>& entries) {
    std::vector<std::string> lines;
    for (const ListEntry& e : entries) lines.insert(lines.end(), e.lines.begin(), e.lines.end());
    return lines;
}

// The two columns stay line for line only where each entry's lines and side are equally long, as
// KnownPlanetEntries builds them.
SideBySide Sides(const std::vector<ListEntry>& entries) {
    SideBySide lists;
    for (const ListEntry& e : entries) {
        lists.sectors.insert(lists.sectors.end(), e.lines.begin(), e.lines.end());
        lists.items.insert(lists.items.end(), e.side.begin(), e.side.end());
    }
    return lists;
}

// Indexed by port class minus one; each name followed by "Ports" is also a table name.
const char* kClassNames[] = {"BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};

}  // namespace

const char* const kPortClassHeading =
    "Port    |  Fuel Amount | Fuel Percent (%) | Org. Amount | Org. Percent (%)  | Equip. Amount | Equip. Percent (%)";

// Worked lengths: "7" gets 7 spaces, "42" gets 5, "512" gets 3 and "4096" gets 1. Empty text, or
// five characters or more, gets none.
std::string AddSpaces(const std::string& text) {
    switch (text.size()) {
        case 1: return std::string(7, ' ');
        case 2: return std::string(5, ' ');
        case 3: return std::string(3, ' ');
        case 4: return std::string(1, ' ');
        default: return {};
    }
}

// Example: "  123 - (Stardock)" gives "123"; an empty or all-space line gives an empty string.
std::string FirstWord(const std::string& line) {
    const std::size_t b = line.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const std::size_t e = line.find(' ', b);
    return line.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

std::string PortClassCaption(int portClass) {
    return portClass >= 1 && portClass <= 8 ? std::string(kClassNames[portClass - 1]) + " Ports" : std::string();
}

std::vector<std::string> PortClassLines(const std::string& gameDb, int portClass) {
    return Lines(PortClassEntries(gameDb, portClass));
}

std::vector<ListEntry> PortClassEntries(const std::string& gameDb, int portClass, SectorSet sectors) {
    std::vector<ListEntry> entries;
    if (portClass < 1 || portClass > 8) return entries;
    // Class 3 gives the table SBBPorts and, lowercased, its sector column sbbports.
    const std::string query = std::string(kClassNames[portClass - 1]) + "Ports";
    std::string column = query;
    for (char& c : column) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    QuerySectors(gameDb,
                 "SELECT " + column + ", FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent FROM " +
                     query + " WHERE 1" + Only(column.c_str(), sectors) + " ORDER BY " + column,
                 sectors, [&](const sql::Statement& st) {
                     // Columns 1, 3 and 5 are the three amounts; a null in any of them drops the
                     // port.
                     if (st.IsNull(1) || st.IsNull(3) || st.IsNull(5)) return;
                     auto v = [&](int c) { return Text(st, c); };
                     auto padded = [&](int c) { return AddSpaces(v(c)) + v(c); };
                     const int sector = st.ColumnInt(0);
                     // order is the sector, which matches the ORDER BY; side stays empty.
                     entries.push_back({sector, sector,
                                        {padded(0) + std::string(6, ' ') + padded(1) + std::string(14, ' ') +
                                         padded(2) + "%" + std::string(18, ' ') + padded(3) + std::string(14, ' ') +
                                         padded(4) + "%" + std::string(18, ' ') + padded(5) + std::string(18, ' ') +
                                         padded(6) + "%"},
                                        {}});
                 });
    return entries;
}

std::optional<std::vector<std::string>> MaxedOutLines(const std::string& gameDb, int product,
                                                      const std::string& minimumText) {
    const auto entries = MaxedOutEntries(gameDb, product, minimumText);
    if (!entries) return std::nullopt;
    return Lines(*entries);
}

std::optional<std::vector<ListEntry>> MaxedOutEntries(const std::string& gameDb, int product,
                                                      const std::string& minimumText, SectorSet sectors) {
    long long minimum = 0;
    // Bad minimum text and an out-of-range product both give nullopt. A database error gives an
    // empty or partial list instead, so callers can tell bad input from a failed read.
    if (!ParseNumber(minimumText, minimum)) return std::nullopt;
    static const char* cargo[] = {"FuelAmount", "OrgAmount", "EquipAmount"};
    if (product < 0 || product > 2) return std::nullopt;
    std::vector<ListEntry> entries;
    try {
        sql::Database db = OpenGame(gameDb, sql::OpenMode::ReadOnly);
        sql::Statement st = db.Prepare(
            std::string("SELECT Sector, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, EquipPercent, "
                        "Type, rowid FROM Port WHERE Port.") +
            cargo[product] + " >= ?1" + Only("Sector", sectors) + " ORDER BY rowid");
        // The minimum is bound as a parameter; only the column name is spliced in, and it comes
        // from the fixed cargo table.
        st.Bind(1, static_cast<std::int64_t>(minimum));
        BindSectors(st, sectors);
        while (st.Step()) {
            // A null Type is passed to PortClassName as -1.
            const int type = st.IsNull(7) ? -1 : st.ColumnInt(7);
            // order is the rowid (column 8), which keeps table order.
            entries.push_back({st.ColumnInt64(8), st.ColumnInt(0),
                               {Text(st, 0) + " (" + std::string(db::PortClassName(type)) + ")   (Fuel: " + Text(st, 1) +
                                " @ " + Text(st, 2) + "%;   Org: " + Text(st, 3) + " @ " + Text(st, 4) +
                                "%;   Equip: " + Text(st, 5) + " @ " + Text(st, 6) + "%)"},
                               {}});
        }
    } catch (const sql::Error&) {
    }
    return entries;
}

std::vector<std::string> BuildingPortLines(const std::string& gameDb) {
    std::vector<std::string> lines;
    Query(gameDb, "SELECT Sector FROM BuildingPort", [&](const sql::Statement& st) { lines.push_back(Text(st, 0)); });
    return lines;
}

std::vector<std::string> Class0Lines(const std::string& gameDb) {
    std::vector<std::string> lines;
    try {
        sql::Database db = OpenGame(gameDb, sql::OpenMode::ReadOnly);
        // Returns the first limit sectors of ports with the given Type, in rowid order.
        auto sectors = [&](int type, int limit) {
            std::vector<std::string> found;
            sql::Statement st = db.Prepare("SELECT Sector FROM Port WHERE Type = ?1 ORDER BY rowid LIMIT ?2");
            st.Bind(1, type).Bind(2, limit);
            while (st.Step()) found.push_back(Text(st, 0));
            return found;
        };
        // The first port of Type 9 gets the Stardock label; if there is none, it is reported
        // unknown.
        const auto dock = sectors(9, 1);
        lines.push_back(dock.empty() ? "Location of Stardock is unknown" : dock[0] + " - (Stardock)");
        int listed = 0;
        // Up to three ports of Type 30 and then up to three of Type 0 are listed, six at most, all
        // labelled Class 0 Port.
        for (int type : {30, 0})
            for (const std::string& s : sectors(type, 3)) {
                lines.push_back(s + " - (Class 0 Port)");
                ++listed;
            }
        const std::pair<int, const char*> specials[] = {{13, "Sol"}, {14, "Alpha Centauri"}, {15, "Rylos"}};
        // A missing special is reported unknown only when no Class 0 port was listed; otherwise it
        // is left out.
        for (const auto& [type, name] : specials) {
            const auto found = sectors(type, 1);
            if (!found.empty())
                lines.push_back(found[0] + " - (" + name + ")");
            else if (listed == 0)
                lines.push_back(std::string("Location of ") + name + " is unknown");
        }
    } catch (const sql::Error&) {
    }
    return lines;
}

// Both read every sector, since no sector set is passed.
SideBySide KnownPlanets(const std::string& gameDb) { return Sides(KnownPlanetEntries(gameDb)); }

SideBySide KnownFighters(const std::string& gameDb) { return Sides(KnownFighterEntries(gameDb)); }

std::vector<ListEntry> KnownPlanetEntries(const std::string& gameDb, SectorSet sectors) {
    std::vector<ListEntry> entries;
    QuerySectors(gameDb,
                 "SELECT Sector, planet1, planet2, planet3, planet4, planet5, planet6, rowid FROM SectorInfo WHERE 1" +
                     Only("Sector", sectors) + " ORDER BY rowid",
                 sectors, [&](const sql::Statement& st) {
                     // A sector is listed only when its first planet slot is filled.
                     if (!Filled(st, 1)) return;
                     // n is the highest filled slot. Empty slots below it still appear in side as
                     // their own text, so gaps keep their place.
                     int n = 1;
                     for (int k = 2; k <= 6; ++k)
                         if (Filled(st, k)) n = k;
                     ListEntry e{st.ColumnInt64(7), st.ColumnInt(0), {Text(st, 0)}, {}};
                     // Example: with slots 1 and 3 filled, n is 3. lines becomes the sector, "
                     // ", "   " and side becomes planet1, slot 2's text, planet3; the blank pair
                     // added next makes both four lines long.
                     for (int k = 2; k <= n; ++k) e.lines.push_back("   ");
                     for (int k = 1; k <= n; ++k) e.side.push_back(Text(st, k));
                     // A blank line on both sides separates one sector from the next.
                     e.lines.push_back("   ");
                     e.side.push_back("   ");
                     entries.push_back(std::move(e));
                 });
    return entries;
}

std::vector<ListEntry> KnownFighterEntries(const std::string& gameDb, SectorSet sectors) {
    std::vector<ListEntry> entries;
    static const char* kinds[] = {" (Unknown) Mercenary", " (Unknown) Toll", " (Unknown) Offensive",
                                  " (Unknown) Defensive"};
    QuerySectors(gameDb,
                 "SELECT Sector, fighternumber, FighterText, fightertype, rowid FROM SectorInfo WHERE 1" +
                     Only("Sector", sectors) + " ORDER BY rowid",
                 sectors, [&](const sql::Statement& st) {
                     const long long number = st.IsNull(1) ? 0 : st.ColumnInt64(1);
                     const bool text = Filled(st, 2);
                     // A sector is listed when it has a positive count or filled FighterText. When
                     // the text is filled, it replaces the count and type.
                     if (number <= 0 && !text) return;
                     ListEntry e{st.ColumnInt64(4), st.ColumnInt(0), {Text(st, 0)}, {}};
                     if (text) {
                         e.side.push_back(Text(st, 2));
                     } else {
                         const long long type = st.IsNull(3) ? -1 : st.ColumnInt64(3);
                         // Example: 250 fighters of type 2 give "250 (Unknown) Offensive"; a null
                         // or out-of-range type gives " (Unknown) Unknown" after the count.
                         e.side.push_back(std::to_string(number) +
                                          (type >= 0 && type <= 3 ? kinds[type] : " (Unknown) Unknown"));
                     }
                     entries.push_back(std::move(e));
                 });
    return entries;
}

std::optional<SectorRecord> GetSectorData(const std::string& gameDb, const std::string& sectorText) {
    long long sector = 0;
    // Only numbers that fit in 16 bits are looked up; anything else, or text that ParseNumber
    // rejects, gives nullopt.
    if (!ParseNumber(sectorText, sector) || sector < -32768 || sector > 32767) return std::nullopt;
    SectorRecord r;
    r.sector = static_cast<int>(sector);
    try {
        sql::Database db = OpenGame(gameDb, sql::OpenMode::ReadOnly);
        sql::Statement info = db.Prepare(
            "SELECT Fighters, planet1, planet2, planet3, planet4, planet5, planet6 FROM SectorInfo WHERE Sector = ?1");
        info.Bind(1, r.sector);
        // Only the first matching row of each query is used.
        if (info.Step()) {
            // Unfilled slots keep the record's defaults: "None" for fighters and planets[0], and
            // empty text for the other planets.
            if (Filled(info, 0)) r.fighters = Text(info, 0);
            if (Filled(info, 1)) r.planets[0] = Text(info, 1);
            for (int k = 2; k <= 6; ++k)
                if (Filled(info, k)) r.planets[k - 1] = Text(info, k);
        }
        sql::Statement port = db.Prepare(
            "SELECT Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, OrgPercent, EquipPercent FROM Port "
            "WHERE Sector = ?1");
        port.Bind(1, r.sector);
        if (port.Step()) {
            r.hasPort = true;
            const std::string name(db::PortClassName(port.IsNull(0) ? -1 : port.ColumnInt(0)));
            r.port = name;
            // Index i pairs amount column 1 + i with percent column 4 + i, in the order Fuel,
            // Organics, Equipment. A class name shorter than three letters reads as Selling in the
            // missing positions.
            for (int i = 0; i < 3; ++i) {
                r.amount[i] = Text(port, 1 + i);
                r.percent[i] = Text(port, 4 + i) + "%";
                // The class name spells the trade: "BSB" buys Fuel, sells Organics, buys Equipment.
                r.type[i] = (i < static_cast<int>(name.size()) && name[i] == 'B') ? "Buying" : "Selling";
            }
        }
    } catch (const sql::Error&) {
    }
    // A database error still returns the record, which keeps its defaults wherever nothing was
    // read.
    return r;
}

std::vector<std::string> EnemyLocations(const std::string& gameDb, int hops) {
    std::vector<std::string> lines;
    try {
        sql::Database db = OpenGame(gameDb, sql::OpenMode::ReadOnly);
        sql::Statement st = db.Prepare("SELECT Sector FROM ZTM WHERE hops = ?1 ORDER BY rowid");
        st.Bind(1, hops);
        while (st.Step()) lines.push_back(Text(st, 0));
    } catch (const sql::Error&) {
    }
    return lines;
}

int ZtmHopsKnown(const std::string& gameDb) {
    int count = 0;
    // COUNT returns one row, so count is set unless the query fails, in which case it stays 0.
    Query(gameDb, "SELECT COUNT(*) FROM ZTM WHERE hops >= 0", [&](const sql::Statement& st) { count = st.ColumnInt(0); });
    return count;
}

}  // namespace morva::analysis
