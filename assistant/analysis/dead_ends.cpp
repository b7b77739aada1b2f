/*
 * Rebuilds the DeadEnds table in one transaction. It seeds Tunnel1 with every sector of at most
 * one warp, then six rounds of Extend walk each tunnel outward through two-warp sectors into
 * Tunnel2..Tunnel7. The rows are then read back and printed longest first, and each is marked used
 * so it appears only in its longest list.
 */
#include "dead_ends.h"

#include <optional>
#include <unordered_map>

#include "game_db.h"

namespace morva::analysis {

namespace {

// Index 0 is empty so that a tunnel length indexes both tables directly.
const char* kCaptions[] = {"", "One Sector", "Two Sector", "Three Sector", "Four Sector",
                           "Five Sector", "Six Sector", "Seven Sector"};
const char* kHeadings[] = {"", "One-Sector Dead Ends", "Two-Sector Dead Ends", "Three-Sector Dead Ends",
                           "Four-Sector Dead Ends", "Five-Sector Dead Ends", "Six-Sector Dead Ends",
                           "Seven-Sector Dead Ends"};

std::string Col(int k) { return "Tunnel" + std::to_string(k); }

// One round: rows whose last sector is Tunnel k gain Tunnel k+1, a two-warp sector with a warp
// to it (through WarpOne, then through WarpTwo) that is not in the row yet. Where several
// sectors qualify the lowest is taken, so a run gives the same rows every time.
void Extend(sql::Database& db, int k, const char* via) {
    // For k 2 this gives " AND t.Sector <> DeadEnds.Tunnel2 AND t.Sector <> DeadEnds.Tunnel1",
    // which keeps a tunnel from stepping back into itself.
    std::string notInRow;
    for (int j = k; j >= 1; --j) notInRow += " AND t.Sector <> DeadEnds." + Col(j);
    const std::string pick = "SELECT MIN(t.Sector) FROM dead_end_two t WHERE t." + std::string(via) +
                             " = DeadEnds." + Col(k) + notInRow;
    // The pick is repeated in the WHERE so that rows without a match keep their value. The WarpTwo
    // call replaces what the WarpOne call set wherever its own pick is not null.
    db.Exec("UPDATE DeadEnds SET " + Col(k + 1) + " = (" + pick + ") WHERE (" + pick + ") IS NOT NULL");
}

}  // namespace

const char* DeadEndTabCaption(int length) { return length >= 1 && length <= 7 ? kCaptions[length] : ""; }
const char* DeadEndHeading(int length) { return length >= 1 && length <= 7 ? kHeadings[length] : ""; }

DeadEndLists ShowAllDeadEnds(const std::string& gameDb, bool ztm) {
    DeadEndLists result;
    const std::string table = ztm ? "ZTM" : "WarpUniverse";
    const std::string two = ztm ? "TwoSectorWarpsZTM" : "TwoSectorWarps";
    try {
        sql::Database db = OpenGame(gameDb, sql::OpenMode::ReadWrite);
        {
            sql::Transaction tx(db);
            db.Exec("DELETE FROM DeadEnds");
            // IFNULL treats a null WarpTwo like 0, so every sector with at most one warp becomes a
            // tunnel base.
            db.Exec("INSERT INTO DeadEnds (Tunnel1) SELECT Sector FROM " + table + " WHERE IFNULL(WarpTwo, 0) = 0");
            // The two-warp query, indexed for the rounds.
            db.Exec("DROP TABLE IF EXISTS temp.dead_end_two");
            // A temp copy carries the two indexes because each round evaluates the pick twice per
            // row.
            db.Exec("CREATE TEMP TABLE dead_end_two AS SELECT Sector, WarpOne, WarpTwo FROM " + two);
            db.Exec("CREATE INDEX temp.dead_end_two_one ON dead_end_two (WarpOne, Sector)");
            db.Exec("CREATE INDEX temp.dead_end_two_two ON dead_end_two (WarpTwo, Sector)");
            // Round k reads Tunnel k and fills Tunnel k+1, so the rounds must run in ascending
            // order.
            for (int k = 1; k <= 6; ++k) {
                Extend(db, k, "WarpOne");
                Extend(db, k, "WarpTwo");
            }
            db.Exec("DROP TABLE temp.dead_end_two");
            tx.Commit();
        }

        // Arrays of 8 so that Tunnel k sits at index k; index 0 is unused.
        std::vector<std::array<std::optional<long long>, 8>> rows;
        {
            sql::Statement st = db.Prepare(
                "SELECT Tunnel1, Tunnel2, Tunnel3, Tunnel4, Tunnel5, Tunnel6, Tunnel7 FROM DeadEnds ORDER BY rowid");
            while (st.Step()) {
                rows.emplace_back();
                for (int k = 1; k <= 7; ++k) rows.back()[k] = st.ColumnOptionalInt64(k - 1);
            }
        }
        if (rows.empty()) {
            result.noData = true;
            return result;
        }
        std::unordered_map<long long, std::pair<long long, long long>> warps;
        {
            sql::Statement st = db.Prepare("SELECT Sector, WarpOne, WarpTwo FROM " + table);
            while (st.Step())
                warps.emplace(st.ColumnInt64(0), std::make_pair(st.IsNull(1) ? 0 : st.ColumnInt64(1),
                                                                st.IsNull(2) ? 0 : st.ColumnInt64(2)));
        }
        for (int length = 7; length >= 2; --length) {
            auto& list = result.lists[length];
            for (auto& row : rows) {
                if (!row[1] || *row[1] == 0 || !row[length]) continue;
                // The mouth's other warp: where the tunnel leads on.
                long long next = 0;
                // Example: mouth 300 reached from 200 with warps (200, 450) gives next 450. A
                // mouth missing from the table gives 0.
                if (auto it = warps.find(*row[length]); it != warps.end())
                    next = it->second.first == *row[length - 1] ? it->second.second : it->second.first;
                std::string line;
                // Tunnel k+1 is only set where Tunnel k matched, so every earlier slot is filled
                // whenever Tunnel length is.
                for (int k = 1; k <= length; ++k) line += std::to_string(*row[k]) + " ---> ";
                list.push_back(line + std::to_string(next));
                // Marks the row used so that no shorter list prints it again.
                row[1] = 0;
            }
            if (list.empty()) list.push_back(kNoDeadEndsOfThisLength);
        }
        for (auto& row : rows) {
            if (!row[1] || *row[1] == 0) continue;
            result.lists[1].push_back(std::to_string(*row[1]));
            row[1] = 0;
        }
        if (result.lists[1].empty()) result.lists[1].push_back(kNoDeadEndsOfThisLength);
        // Sets Tunnel1 to 0 in every stored row, outside the transaction.
        db.Exec("UPDATE DeadEnds SET Tunnel1 = 0");
    } catch (const sql::Error&) {
        // Lists filled before the error are still returned.
        result.failed = true;
    }
    return result;
}

}  // namespace morva::analysis
