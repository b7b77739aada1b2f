/*
 * Parses a course plot from the computer's text into its header numbers and sector path, and
 * stores the path's steps as warps in the ZTM table. ParseCoursePlot reads the hop count, first
 * sector and last sector from the header, gathers the path lines after the header's colon, splits
 * them at '>' and checks the result against the header; it yields nothing while the text is
 * incomplete. RecordZtmPlot takes a parsed plot and writes its steps in one transaction, either
 * opening the game database by path or using one the caller holds open.
 */
#include "course_plot.h"

#include "sqlite_db.h"
#include "text_util.h"

namespace morva::exploration {

namespace {

// "11 hops, 11 turns) from sector 1 to sector 993 is" -> the number after the label.
std::optional<std::int64_t> NumberAfter(std::string_view text, std::string_view label, std::size_t& at) {
    // The search starts at at, so successive calls read the header's numbers in order; at then
    // moves past the digits read.
    const std::size_t p = text::IFind(text, label, at);
    if (p == text::npos) return std::nullopt;
    std::size_t i = p + label.size();
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t j = i;
    while (j < text.size() && j - i < 6 && text[j] >= '0' && text[j] <= '9') ++j;
    at = j;
    return text::ToWhole(text.substr(i, j - i));
}

// A line of a path holds nothing but sector numbers, parentheses, ">" and blanks.
bool PathLine(std::string_view line) {
    // A line needs at least one digit, so a blank line or one holding only '>' is not taken as
    // part of a path; a trailing '\r' is allowed.
    bool digit = false;
    for (char c : line) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != ' ' && c != '(' && c != ')' && c != '>' && c != '\r') return false;
    }
    return digit;
}

}  // namespace

std::optional<CoursePlot> ParseCoursePlot(std::string_view text, int universeSize) {
    CoursePlot plot;
    std::size_t at = 0;
    // Example with the header '11 hops, 11 turns) from sector 1 to sector 993 is:': hops is 11, at
    // stops just before ' hops', which must follow at once, then from is 1 and to is 993.
    const auto hops = NumberAfter(text, "", at);
    if (!hops || text.substr(at, 5) != " hops") return std::nullopt;
    const auto from = NumberAfter(text, "from sector", at);
    const auto to = NumberAfter(text, "to sector", at);
    if (!from || !to) return std::nullopt;
    // The path begins on the line after the first colon past the last sector number; without that
    // line break the text is not yet whole.
    const std::size_t colon = text.find(':', at);
    const std::size_t firstLine = colon == text::npos ? text::npos : text.find('\n', colon);
    if (firstLine == text::npos || *hops > universeSize) return std::nullopt;
    plot.from = static_cast<int>(*from);
    plot.to = static_cast<int>(*to);
    plot.hops = static_cast<int>(*hops);

    std::string joined;
    std::size_t start = firstLine + 1;
    bool open = true;  // the last path line ended with ">": the path goes on
    // Gathers path lines while the last one ended with '>', skipping foreign lines in between;
    // each kept line gets a trailing blank so wrapped parts stay apart, and carriage returns
    // become blanks.
    while (open && start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == text::npos) return std::nullopt;  // a line not yet whole
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!PathLine(line)) continue;
        for (char c : line) joined.push_back(c == '\r' ? ' ' : c);
        joined.push_back(' ');
        const std::size_t last = line.find_last_not_of(" \r");
        open = last != std::string_view::npos && line[last] == '>';
    }
    // The text ran out while the path still expected more sectors.
    if (open) return std::nullopt;

    std::size_t p = 0;
    // Splits at '>': the fields '1', '(2)' and '(10)' yield 1, 2 and 10 with the parentheses
    // removed; the last field runs to the end of joined, after which p passes its size and the
    // loop ends.
    while (p <= joined.size()) {
        std::size_t q = joined.find('>', p);
        if (q == std::string::npos) q = joined.size();
        std::string_view field = text::Trim(std::string_view(joined).substr(p, q - p));
        const std::size_t l = field.find('('), r = field.find(')');
        if (l != std::string_view::npos && r != std::string_view::npos && r > l)
            field = text::Trim(field.substr(l + 1, r - l - 1));
        // Any field that is not a whole number from 1 to the universe size voids the whole plot.
        const auto sector = text::ToWholeIn(field, 1, universeSize);
        if (!sector) return std::nullopt;
        plot.path.push_back(static_cast<int>(*sector));
        p = q + 1;
    }
    // With 11 hops the path must hold 12 sectors, starting at the header's from and ending at its
    // to.
    if (static_cast<int>(plot.path.size()) != plot.hops + 1 || plot.path.front() != plot.from ||
        plot.path.back() != plot.to)
        return std::nullopt;
    return plot;
}

bool RecordZtmPlot(const std::string& gameDatabasePath, const CoursePlot& plot, bool setHops, int timeStamp) {
    try {
        auto db = sql::Database::Open(gameDatabasePath);
        return RecordZtmPlot(db, plot, setHops, timeStamp);
    } catch (const std::exception&) {
        return false;
    }
}

bool RecordZtmPlot(sql::Database& db, const CoursePlot& plot, bool setHops, int timeStamp) {
    // A path of one sector has no step to record, which counts as success.
    if (plot.path.size() < 2) return true;
    try {
        sql::Transaction tx(db);
        // One statement is prepared once and reset for each sector of the path.
        auto find = db.Prepare("SELECT rowid, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM ZTM WHERE Sector=?");
        static const char* const kColumns[6] = {"WarpOne", "WarpTwo", "WarpThree", "WarpFour", "WarpFive", "WarpSix"};
        for (std::size_t i = 0; i + 1 < plot.path.size(); ++i) {
            const int sector = plot.path[i], next = plot.path[i + 1];
            find.Reset();
            find.Bind(1, sector);
            // A sector without a row gets one with the next sector as its WarpOne.
            if (!find.Step()) {
                db.Prepare("INSERT INTO ZTM(Sector, WarpOne, LastUpdated) VALUES(?, ?, ?)")
                    .Bind(1, sector).Bind(2, next).Bind(3, timeStamp).Run();
                continue;
            }
            const std::int64_t row = find.ColumnInt64(0);
            int empty = -1;
            bool known = false;
            // Notes the first null warp column and whether any column already holds next; with
            // WarpOne 2, WarpTwo null and WarpThree 5, next 5 changes nothing and next 7 goes into
            // WarpTwo.
            for (int c = 0; c < 6; ++c) {
                if (find.IsNull(c + 1)) {
                    if (empty < 0) empty = c;
                } else if (find.ColumnInt64(c + 1) == next) {
                    known = true;
                }
            }
            // The lookup is reset before the row is written, so its read is finished before the
            // table changes.
            find.Reset();
            if (!known && empty >= 0) sql::UpdateRow(db, "ZTM", row, {{kColumns[empty], sql::Value(std::int64_t{next})}});
        }
        // A plot of zero hops stores no hop count; otherwise the last sector's row is created
        // holding hops, or updated when it already exists.
        if (setHops && plot.hops != 0) {
            const auto found = sql::FindOrAddSector(db, "ZTM", plot.to, {{"hops", sql::Value(std::int64_t{plot.hops})}});
            if (!found.added) sql::UpdateRow(db, "ZTM", found.rowId, {{"hops", sql::Value(std::int64_t{plot.hops})}});
        }
        tx.Commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace morva::exploration
