/*
 * Keeps the bust list in the game database's SectorInfo rows, where a port counts as a bust while
 * its lastrobbeddate is set, and clears it on a day-number clock. ClearOldBusts checks the stored
 * last clearing through RemoveBust, nulls every robbed date through RemoveAll and has
 * StoreLastClear write today to the settings and the registry row. ClearAllBusts does the same
 * without the period check. BustCapture sits in the stream engine's hooks: Warnings stops the
 * player at a listed port's trade or robbery menu, and Busted records the current sector with
 * today's date and time.
 */
#include "bust_list.h"

#include <cstdio>
#include <ctime>

#include "game_registry.h"
#include "morva_support.h"
#include "sqlite_db.h"
#include "stream_engine.h"

namespace morva::evil {

namespace {

// A year divisible by 4 counts as leap, e.g. 2024 gives 366 days and 2023 gives 365.
bool Leap(int year) { return year % 4 == 0; }

// An empty path throws the same sql::Error as a failed open, so callers catch one kind of error
// for both.
sql::Database OpenGameDb(const std::string& path, sql::OpenMode mode) {
    if (path.empty()) throw sql::Error(1, "no game database");
    return sql::Database::Open(path, mode);
}

// Removes every bust; returns how many there were.
int RemoveAll(const std::string& path, std::int32_t stamp) {
    sql::Database db = OpenGameDb(path, sql::OpenMode::ReadWrite);
    // Only rows with a non-empty robbed date match, so Changes() afterwards is the number of busts
    // removed; each gets the caller's stamp as LastUpdated.
    auto st = db.Prepare(
        "UPDATE SectorInfo SET lastrobbeddate=NULL, lastrobbedtime=NULL, LastUpdated=?1 "
        "WHERE lastrobbeddate IS NOT NULL AND lastrobbeddate <> ''");
    st.Bind(1, static_cast<std::int64_t>(stamp)).Run();
    return db.Changes();
}

// The in-memory value changes in every case; the registry row is written only when both folder and
// game name are known, with the current MORVA time as its LastUpdated.
void StoreLastClear(CurrentGameSettings& game, int dayNumber) {
    game.lastBustClear = dayNumber;
    if (game.programFolder.empty() || game.currentGameName.empty()) return;
    db::WriteGameColumn(game.programFolder, game.currentGameName, db::GameColumn::LastBustClear, dayNumber);
    db::WriteGameColumn(game.programFolder, game.currentGameName, db::GameColumn::LastUpdated, MORVA_Time());
}

}  // namespace

// Example: last clearing on day 360, today day 5 of a year after a non-leap year. Today becomes
// 370 and daysInYear 365. With daysToClearBust 14 the test is 370 >= 374, false; on day 9 (374) it
// is true.
bool RemoveBust(BustClearing& c) {
    if (c.todayDayNumber < c.lastBustClear) {
        c.daysInYear = Leap(c.currentYear - 1) ? 366 : 365;
        c.todayDayNumber += c.daysInYear;
        c.advanced = true;
    } else {
        c.daysInYear = Leap(c.currentYear) ? 366 : 365;
    }
    return c.lastBustClear != 0 && c.todayDayNumber >= c.lastBustClear + c.daysToClearBust;
}

// Never started: no rows are touched, but today is stored, which starts the clock. Started and not
// yet due: nothing changes and 0 comes back. A database error returns 0 without storing today, so
// the next opening tries again.
int ClearOldBusts(CurrentGameSettings& game, int year, int todayDayNumber, std::int32_t stamp) {
    BustClearing c;
    c.todayDayNumber = todayDayNumber;
    c.currentYear = year;
    c.lastBustClear = game.lastBustClear;
    c.daysToClearBust = game.daysToClearBust;
    // The clearing clock starts at the first opening; it restarts only when it ran out, so a
    // player who opens the game every day still sees the busts go.
    const bool never = game.lastBustClear == 0;
    if (!never && !RemoveBust(c)) return 0;
    int removed = 0;
    try {
        if (!never) removed = RemoveAll(game.gameDatabasePath, stamp);
    } catch (const std::exception&) {
        return 0;
    }
    StoreLastClear(game, todayDayNumber);
    return removed;
}

std::vector<BustEntry> ReadBustList(const std::string& gameDatabasePath) {
    std::vector<BustEntry> out;
    sql::Database db = OpenGameDb(gameDatabasePath, sql::OpenMode::ReadOnly);
    auto st = db.Prepare(
        "SELECT Sector, lastrobbeddate, lastrobbedtime FROM SectorInfo WHERE lastrobbeddate IS NOT NULL "
        "ORDER BY rowid");
    while (st.Step()) out.push_back({st.ColumnInt64(0), st.ColumnText(1), st.ColumnText(2)});
    return out;
}

bool ClearAllBusts(CurrentGameSettings& game, int todayDayNumber, std::int32_t stamp) {
    try {
        RemoveAll(game.gameDatabasePath, stamp);
    } catch (const std::exception&) {
        return false;
    }
    StoreLastClear(game, todayDayNumber);
    return true;
}

std::string LongBustDate(const std::string& isoDate) {
    int y = 0, m = 0, d = 0;
    // Text that doesn't give three numbers, with month 1-12 and day 1-31, comes back unchanged.
    if (std::sscanf(isoDate.c_str(), "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        return isoDate;
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    // Noon keeps a daylight-saving shift from moving the day when mktime normalizes the struct;
    // mktime fills tm_wday, while the month and day shown are the parsed ones.
    t.tm_hour = 12;
    std::mktime(&t);
    static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string(kDays[t.tm_wday % 7]) + ", " + kMonths[m - 1] + " " + std::to_string(d) + " " +
           std::to_string(y);
}

// Both hooks capture this, so the capture must outlive the engine's use of them.
BustCapture::BustCapture(StreamEngine& engine) : engine_(engine) {
    engine.Hooks().bustWarnings = [this] { Warnings(); };
    engine.Hooks().bustRecorded = [this] { Busted(); };
}

namespace {

// Digits only, up to 32767; an empty text, any other character or a larger number gives 0, which
// callers treat as no sector. E.g. "1234" gives 1234 and "40000" gives 0.
std::int64_t SectorOf(const std::string& text) {
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
        if (v > 32767) return 0;
    }
    return v;
}

}  // namespace

void BustCapture::Warnings() {
    ProgramState& state = engine_.State();
    // Nothing is warned while a script or either steal-sell run drives the game.
    if (state.scriptRunning || (stealSellRunning && stealSellRunning())) return;
    const std::int64_t sector = SectorOf(state.currentSector);
    if (sector == 0) return;
    const std::string message = "Port " + state.currentSector + " is on your bust list. You will be busted if you port here";
    // The port's robbery menu.
    if (engine_.ShowsPhrase("<thievery>")) {
        // An empty optional means the lookup gave no answer, and no warning follows.
        const auto listed = engine_.Store().OnBustList(sector);
        if (listed && *listed) {
            engine_.User().MessageBox("ATTENTION", message);
            state.cancelAll = true;
        } else if (listed && state.lastRobSector == state.currentSector) {
            engine_.Send("q");
            engine_.User().MessageBox("", "You just Robbed this Port. Rob Elsewhere First");
        }
    }
    // "<T> Trade at this Port" of the port menu.
    if (engine_.ShowsPhrase("> trade at this port")) {
        const auto listed = engine_.Store().OnBustList(sector);
        if (listed && *listed) {
            engine_.User().MessageBox("ATTENTION", message);
            state.cancelAll = true;
        }
    }
}

void BustCapture::Busted() {
    ProgramState& state = engine_.State();
    // The transport run stops before the box is shown.
    if (stopSst) stopSst();
    engine_.User().MessageBox("ATTENTION", "Your Busted! Adding info to bust list");
    // lastRobSector is set even when the sector text isn't a number, although no bust record is
    // written then.
    state.lastRobSector = state.currentSector;
    const std::int64_t sector = SectorOf(state.currentSector);
    if (sector == 0) return;
    engine_.Store().RecordBust(sector, GameStore::Today(), GameStore::Now(), MORVA_Time());
}

}  // namespace morva::evil
