/*
 * Builds, stores and reads back the paired-port and evil-pair results. PairQuery assembles one SQL
 * text per kind from the KindQuery table. PairLines runs that SQL against the game database and
 * turns each row into a comma-separated line, and PopulatePairedPorts and PopulateEvilPairs write
 * those lines to the game folder with CRLF ends. ReadPairFile loads a file back, and PairRows
 * splits and filters its lines into grid rows: either every field, or a minimum-amount and
 * minimum-percentage summary with a distance. PairColumns, PairReportTitle and PairReportHeader
 * supply captions by tab number, where 0 is the evil pairs and 1 to 3 follow PairKind order.
 */
#include "pairs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "path_search.h"
#include "schema.h"
#include "game_db.h"

namespace morva::analysis {

namespace {

// One pair kind's output file, the column stems of its one or two products, and the SQL filter on
// the types of the two joined ports p and p1. The x stem supplies columns 4..7 of a query row and
// the y stem supplies columns 8..11.
struct KindQuery {
    const char* file;
    const char* x;  // first product column stem
    const char* y;  // second product, null for evil pairs
    const char* condition;
};

// Indexes the table by the enum's value, so the rows must stay in PairKind order:
// EquipmentOrganic, FuelEquipment, FuelOrganic, Evil.
const KindQuery& Kind(PairKind kind) {
    static const KindQuery kinds[] = {
        {"EquipmentOrganic.txt", "Org", "Equip",
         "((p.type=1 or p.type=5) and (p1.type=2 or p1.type=4)) or ((p.type=2 or p.type=4) and (p1.type=1 or p1.type=5))"},
        {"FuelEquipment.txt", "Fuel", "Equip",
         "((p.type=1 or p.type=6) and (p1.type=3 or p1.type=4)) or ((p.type=3 or p.type=4) and (p1.type=1 or p1.type=6))"},
        {"FuelOrganic.txt", "Org", "Fuel",
         "((p.type=3 or p.type=5) and (p1.type=2 or p1.type=6)) or ((p.type=2 or p.type=6) and (p1.type=3 or p1.type=5))"},
        {"EvilPairs.txt", "Equip", nullptr,
         "(p.type=2 or p.type=3 or p.type=4 or p.type=8) and (p1.type=2 or p1.type=3 or p1.type=4 or p1.type=8)"},
    };
    return kinds[static_cast<int>(kind)];
}

// A NULL column becomes an empty field, so the written line keeps its comma count and the reader
// sees that value as unknown.
std::string Field(const sql::Statement& st, int column) {
    return st.IsNull(column) ? std::string() : std::to_string(st.ColumnInt64(column));
}

// Formats a port cell as the sector, a space, and the class name in parentheses. A NULL type is
// passed to PortClassName as -1. PortSectorOf reverses this by taking the text before the
// parenthesis.
std::string PortField(const sql::Statement& st, int sectorColumn, int typeColumn) {
    const int type = st.IsNull(typeColumn) ? -1 : st.ColumnInt(typeColumn);
    return Field(st, sectorColumn) + " (" + std::string(db::PortClassName(type)) + ")";
}

// Truncates or creates the file and ends every line with CRLF; binary mode keeps the stream from
// translating those ends. The result is the stream state after the flush, so a file that could not
// be opened or written gives false.
bool WriteLines(const std::string& path, const std::vector<std::string>& lines) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& l : lines) out << l << "\r\n";
    out.flush();
    return static_cast<bool>(out);
}

// Splits on every comma with no trimming or quoting, so n commas always give n+1 fields: "a,,b"
// gives three fields with an empty middle, and an empty line gives one empty field.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

// Drops one trailing percent sign before parsing, so "45%" gives 45, while "", "%" and "abc" give
// no value.
std::optional<long long> Value(const std::string& field) {
    std::string t = field;
    if (!t.empty() && t.back() == '%') t.pop_back();
    long long v = 0;
    if (!ParseNumber(t, v)) return std::nullopt;
    return v;
}

// The smallest of the fields, unknown when any is unknown.
std::optional<long long> Minimum(const std::vector<std::string>& f, std::initializer_list<int> which) {
    // An index past the end of the fields counts as unknown. An empty index list leaves m unset,
    // so the result is unknown. Example: fields 3000, 2500, 1800 and 4000 give 1800.
    std::optional<long long> m;
    for (int i : which) {
        const auto v = i < static_cast<int>(f.size()) ? Value(f[i]) : std::nullopt;
        if (!v) return std::nullopt;
        m = m ? std::min(*m, *v) : *v;
    }
    return m;
}

// An unset minimum lets everything pass; a set minimum needs a known value at least as large.
// Example: minimum 50 passes 50 and rejects 49 and unknown.
bool Passes(const std::optional<long long>& value, const std::optional<long long>& minimum) {
    return !minimum || (value && *value >= *minimum);
}

}  // namespace

const char* PairFileName(PairKind kind) { return Kind(kind).file; }

// Builds six SELECTs, one per warp column, joined by UNION so that duplicate rows collapse. Each
// SELECT joins the sector's port p with the port p1 in the warped-to sector. The condition
// u.sector > u.<warp> keeps each linked pair only once, from the higher-numbered side. Result
// columns are the four port columns plus four per product: 8 for evil pairs and 12 otherwise.
std::string PairQuery(PairKind kind) {
    const KindQuery& k = Kind(kind);
    static const char* warps[] = {"warpone", "warptwo", "warpthree", "warpfour", "warpfive", "warpsix"};
    std::string sql;
    for (const char* w : warps) {
        if (!sql.empty()) sql += " UNION ";
        sql += std::string("select u.sector as POne, p.type as POneType, u.") + w + " as PTwo, p1.type as PTwoType";
        for (const char* product : {k.x, k.y}) {
            if (!product) continue;
            const std::string p = product;
            // Per product the order is port-1 amount, port-2 amount, port-1 percent, port-2
            // percent. PairLines' percent marks at columns 6, 7, 10 and 11 depend on this order.
            sql += ", p." + p + "Amount as POne" + p + "Amount, p1." + p + "Amount as PTwo" + p + "Amount, p." + p +
                   "Percent as POne" + p + "Percent, p1." + p + "Percent as PTwo" + p + "Percent";
        }
        // The kind's condition is wrapped in parentheses because its "or" terms would otherwise
        // bind against the join "and" terms before them.
        sql += std::string(" from warpuniverse u, port p, port p1 where u.sector=p.sector and u.") + w +
               "=p1.sector and u.sector > u." + w + " and (" + k.condition + ")";
    }
    return sql;
}

// Any database error ends the loop quietly and returns the lines gathered so far, possibly none.
// events runs once per kept row.
std::vector<std::string> PairLines(const std::string& gameDb, PairKind kind, const std::function<void()>& events) {
    std::vector<std::string> lines;
    const bool evil = kind == PairKind::Evil;
    try {
        sql::Database db = OpenGame(gameDb, sql::OpenMode::ReadOnly);
        sql::Statement st = db.Prepare(PairQuery(kind));
        // Columns: 0 POne, 1 POneType, 2 PTwo, 3 PTwoType, 4..7 first product, 8..11 second.
        while (st.Step()) {
            // Rows with a NULL in any of the first product's four values are skipped. NULLs in the
            // second product are kept and written as empty fields.
            if (st.IsNull(4) || st.IsNull(5) || st.IsNull(6) || st.IsNull(7)) continue;
            std::string line = PortField(st, 0, 1) + "," + PortField(st, 2, 3);
            // Evil lines are two port cells plus 4 values (6 fields) and paired lines two cells
            // plus 8 values (10 fields), the widths PairRows expects.
            const int last = evil ? 7 : 11;
            for (int c = 4; c <= last; ++c) {
                line += ',';
                line += Field(st, c);
                // Percent columns get a trailing "%", e.g. amounts 3000 and 2500 with percents 80
                // and 95 give "3000,2500,80%,95%". An empty percent becomes a lone "%", which
                // Value later reads as unknown.
                if (c == 6 || c == 7 || c == 10 || c == 11) line += "%";
            }
            lines.push_back(std::move(line));
            if (events) events();
        }
    } catch (const sql::Error&) {
    }
    return lines;
}

// Reports 70, then returns false without touching anything when no game folder is set. Otherwise
// it reloads the warp array, clears its stale flag and recomputes distances before writing the
// three files. A non-numeric currentSector is rewritten to "1" in place, so the caller's text
// matches the sector used.
bool PopulatePairedPorts(const std::string& gameDb, const std::string& gameFolder, int universeSize,
                         std::string& currentSector, PathArrays& arrays, const std::function<void(int)>& progress,
                         const std::function<void()>& events) {
    namespace fs = std::filesystem;
    auto bar = [&](int v) {
        if (progress) progress(v);
    };
    bar(70);
    if (gameFolder.empty()) return false;
    arrays.LoadWarpArray(gameDb, universeSize, events);
    arrays.warpArrayStale = false;
    long long sector = 0;
    if (!ParseNumber(currentSector, sector)) {
        currentSector.assign(1, '1');
        sector = 1;
    }
    arrays.ComputeDistances(static_cast<int>(sector));
    bool ok = true;
    const int marks[] = {78, 86, 92};
    for (int i = 0; i < 3; ++i) {
        const auto kind = static_cast<PairKind>(i);
        // WriteLines is evaluated before "&& ok", so every file is still written after an earlier
        // failure, and the result is false if any of the three failed. Index i is both the
        // PairKind and the progress mark, giving 78, 86 and 92.
        ok = WriteLines((fs::path(gameFolder) / PairFileName(kind)).string(), PairLines(gameDb, kind, events)) && ok;
        bar(marks[i]);
    }
    return ok;
}

// Leaves the path arrays alone. Progress 94 is reported after the query and 97 after the write,
// whatever the write returned.
bool PopulateEvilPairs(const std::string& gameDb, const std::string& gameFolder,
                       const std::function<void(int)>& progress, const std::function<void()>& events) {
    namespace fs = std::filesystem;
    if (gameFolder.empty()) return false;
    const auto lines = PairLines(gameDb, PairKind::Evil, events);
    if (progress) progress(94);
    const bool ok = WriteLines((fs::path(gameFolder) / PairFileName(PairKind::Evil)).string(), lines);
    if (progress) progress(97);
    return ok;
}

// A trailing CR is stripped from each line, so CRLF and LF files read the same, and empty lines
// are dropped. A missing file yields no lines because the first getline fails.
std::vector<std::string> ReadPairFile(const std::string& gameFolder, PairKind kind) {
    std::vector<std::string> lines;
    if (gameFolder.empty()) return lines;
    std::ifstream in(std::filesystem::path(gameFolder) / PairFileName(kind), std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// Field positions follow the written line: 0 and 1 are the port cells, amounts are at 2 and 3 (and
// 6 and 7), percents at 4 and 5 (and 8 and 9). Short lines are padded with empty fields to the
// width so every index is in range.
std::vector<std::vector<std::string>> PairRows(const std::vector<std::string>& lines, bool evil, bool advanced,
                                               const PairFilter& filter,
                                               const std::function<std::string(int)>& distanceText) {
    std::vector<std::vector<std::string>> rows;
    const std::vector<int> amounts = evil ? std::vector<int>{2, 3} : std::vector<int>{2, 3, 6, 7};
    const std::vector<int> percents = evil ? std::vector<int>{4, 5} : std::vector<int>{4, 5, 8, 9};
    const std::size_t width = evil ? 6 : 10;
    for (const std::string& line : lines) {
        std::vector<std::string> f = Split(line);
        f.resize(std::max(f.size(), width));
        // The advanced view tests each value on its own, so every amount and every percent must
        // pass. A single unknown value rejects the row when that filter is set. Extra fields
        // beyond the width are cut only here.
        if (advanced) {
            bool pass = true;
            for (int i : amounts) pass = pass && Passes(Value(f[i]), filter.amount);
            for (int i : percents) pass = pass && Passes(Value(f[i]), filter.percent);
            if (!pass) continue;
            f.resize(width);
            rows.push_back(std::move(f));
            continue;
        }
        // The basic view filters on the minimums. Example: amounts 3000, 2500, 1800 and 4000 give
        // 1800, which fails an amount filter of 2000.
        std::optional<long long> amount, percent;
        if (evil) {
            amount = Minimum(f, {2, 3});
            percent = Minimum(f, {4, 5});
        } else {
            amount = Minimum(f, {2, 3, 6, 7});
            percent = Minimum(f, {4, 5, 8, 9});
        }
        if (!Passes(amount, filter.amount) || !Passes(percent, filter.percent)) continue;
        long long sector = 0;
        // The distance is for port 1's sector, parsed from its cell. It reads "N/A" when the cell
        // has no parenthesis, the sector does not parse, or no distanceText was given.
        const std::string distance =
            ParseNumber(PortSectorOf(f[0]), sector) && distanceText ? distanceText(static_cast<int>(sector)) : "N/A";
        // A basic row has five cells. An unknown minimum is an empty cell, and a known percent
        // gets its "%" back.
        rows.push_back({f[0], f[1], amount ? std::to_string(*amount) : "",
                        percent ? std::to_string(*percent) + "%" : "", distance});
    }
    return rows;
}

// The basic view has the same five captions for every tab, with only the distance caption
// differing for tab 0. Advanced captions give port 1 then port 2 for each value, matching the
// field order PairLines writes.
std::vector<std::string> PairColumns(int tab, bool advanced) {
    if (!advanced)
        return {"Port #1", "Port #2", "Minimum Amount", "Minimum Percentage",
                tab == 0 ? "Distance" : "Distance From Current Sector"};
    switch (tab) {
        case 1: return {"Port1", "Port2", "Org(P1)", "Org(P2)", "Org%(P1)", "Org%(P2)",
                        "Equip(P1)", "Equip(P2)", "Equip%(P1)", "Equip%(P2)"};
        case 2: return {"Port1", "Port2", "Fuel(P1)", "Fuel(P2)", "Fuel%(P1)", "Fuel%(P2)",
                        "Equip(P1)", "Equip(P2)", "Equip%(P1)", "Equip%(P2)"};
        case 3: return {"Port1", "Port2", "Org(P1)", "Org(P2)", "Org%(P1)", "Org%(P2)",
                        "Fuel(P1)", "Fuel(P2)", "Fuel%(P1)", "Fuel%(P2)"};
        default: return {"Port1", "Port2", "Equip(P1)", "Equip(P2)", "Equip%(P1)", "Equip%(P2)"};
    }
}

// Example: "  1234 (x)" gives "1234". A cell without "(" or with only spaces before it gives an
// empty string, which ParseNumber then rejects.
std::string PortSectorOf(const std::string& cell) {
    const std::size_t paren = cell.find('(');
    if (paren == std::string::npos) return {};
    std::string t = cell.substr(0, paren);
    const std::size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    return t.substr(b, t.find_last_not_of(' ') - b + 1);
}

// Skips leading spaces, takes one optional sign, then reads digits. Reading stops once the value
// reaches 100000000000, which keeps the multiply within long long. "-12abc" gives -12, while "abc"
// and "-" give 0.
long long LeadingNumber(const std::string& cell) {
    std::size_t i = cell.find_first_not_of(' ');
    if (i == std::string::npos) return 0;
    bool negative = false;
    if (cell[i] == '-' || cell[i] == '+') negative = cell[i++] == '-';
    long long v = 0;
    bool any = false;
    while (i < cell.size() && cell[i] >= '0' && cell[i] <= '9' && v < 100000000000LL) {
        v = v * 10 + (cell[i++] - '0');
        any = true;
    }
    return any ? (negative ? -v : v) : 0;
}

// Tabs match PairColumns; any tab outside 1..3 gets the evil-pair text, here and in
// PairReportHeader.
const char* PairReportTitle(int tab) {
    switch (tab) {
        case 1: return "Report - Equipment-Organic Paired Ports";
        case 2: return "Report - Fuel-Equipment Paired Ports";
        case 3: return "Report - Fuel-Organic Paired Ports";
        default: return "Report - Equipment Evil Pairs";
    }
}

const char* PairReportHeader(int tab) {
    switch (tab) {
        case 1: return "   Paired Ports     | Organic Amounts | Organic Percentages (%) | Equipment Amounts | Equipment Percentages (%)";
        case 2: return "   Paired Ports     | Fuel Amounts | Fuel Percentages (%) | Equipment Amounts | Equipment Percentages (%)";
        case 3: return "   Paired Ports     | Organic Amounts | Organic Percentages (%) | Fuel Amounts | Fuel Percentages (%)";
        default: return "Evil Pair      |        Equipment Amounts       |     Equipment Percentage";
    }
}

}  // namespace morva::analysis
