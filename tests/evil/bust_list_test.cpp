/*
 * Tests for the bust list: when a clearing period is due, how old and all busts are cleared, and
 * how BustCapture reads busts from the server's text. RemoveBust is checked with plain
 * BustClearing values built from day numbers. The Game fixture makes a temporary program folder
 * with a registry row for game "g" and a game database where sector 12 was robbed and sector 14
 * never was. ClearOldBusts and ClearAllBusts run against it, and the tests read back both the
 * listed sectors and the LastBustClear stored in the registry. The BustCapture tests feed prompt,
 * bust and menu text through a Harness, whole or in chunks, and check the messages, SST stops,
 * sent keys and SectorInfo rows.
 */
#include <gtest/gtest.h>

#include "bust_list.h"
#include "game_registry.h"
#include "stream_harness.h"

namespace morva::test {
namespace {

using evil::BustClearing;

// Day numbers as TotalDaysInYear gives them.
int Day(int y, int m, int d) { return db::TotalDaysInYear(y, m, d); }

// One RemoveBust case: the last clearing and today as dates, and whether a clearing is due.
struct ClearCase {
    const char* what;
    int lastY, lastM, lastD;  // the last clearing (0: never)
    int y, m, d;              // today
    bool due;
};

// The period is 14 days: June 1 to June 14 is 13 days and not due, June 15 is due. A last clearing
// of 0 is never due.
TEST(RemoveBust, PeriodAcrossYearEndAndLeapDay) {
    const ClearCase cases[] = {
        {"never cleared", 0, 0, 0, 2027, 6, 1, false},
        {"13 days", 2027, 6, 1, 2027, 6, 14, false},
        {"14 days", 2027, 6, 1, 2027, 6, 15, true},
        {"year end, 13 days", 2027, 12, 25, 2028, 1, 7, false},
        {"year end, 14 days", 2027, 12, 25, 2028, 1, 8, true},
        {"into a leap year's February", 2028, 2, 20, 2028, 3, 5, true},
        {"leap year end counts 366", 2028, 12, 25, 2029, 1, 8, false},
        {"leap year end, a day later", 2028, 12, 25, 2029, 1, 9, true},
        {"a clearing in late December, 5 days on", 2027, 12, 20, 2027, 12, 25, false},
    };
    for (const auto& c : cases) {
        BustClearing b;
        // 0 marks a game that was never cleared, as the struct's comment says. Any other date goes
        // through Day, the same as today, so both are in the same units.
        b.lastBustClear = c.lastY ? Day(c.lastY, c.lastM, c.lastD) : 0;
        b.todayDayNumber = Day(c.y, c.m, c.d);
        b.currentYear = c.y;
        b.daysToClearBust = 14;
        EXPECT_EQ(evil::RemoveBust(b), c.due) << c.what;
    }
}

// Sector 12 has a robbery date and sector 14 has NULL. Busts() giving "12 " shows that only dated
// rows are on the list. Stored reads LastBustClear back from the registry.
struct Game {
    Game() {
        game.programFolder = dir.Path().string();
        game.currentGameName = "g";
        game.gameDatabasePath = NewGameDatabase(dir.Path());
        db::EnsureRegistry(game.programFolder);
        sql::Database r = sql::Database::Open(db::RegistryPath(game.programFolder));
        r.Exec("INSERT INTO GameData(NameOfGame) VALUES('g')");
        sql::Database g = sql::Database::Open(game.gameDatabasePath);
        g.Exec("INSERT INTO SectorInfo(Sector, lastrobbeddate, lastrobbedtime) VALUES(12,'2027-12-20','10:00:00'),"
               "(14,NULL,NULL)");
    }
    std::string Busts() {
        std::string out;
        for (const auto& b : evil::ReadBustList(game.gameDatabasePath)) out += std::to_string(b.sector) + " ";
        return out;
    }
    std::string Stored() { return One(db::RegistryPath(game.programFolder), "SELECT LastBustClear FROM GameData"); }
    TempDir dir;
    CurrentGameSettings game;
};

TEST(ClearOldBusts, ClearsOnlyWhenThePeriodRanOutAndKeepsTheClock) {
    Game g;
    // A clearing on 20 December: five days later nothing goes and the clock keeps running.
    g.game.lastBustClear = Day(2027, 12, 20);
    // 0 means nothing was cleared: five days is short of the 14-day period, so sector 12 stays and
    // the clock is not reset.
    EXPECT_EQ(evil::ClearOldBusts(g.game, 2027, Day(2027, 12, 25), 1), 0);
    EXPECT_EQ(g.Busts(), "12 ");
    EXPECT_EQ(g.game.lastBustClear, Day(2027, 12, 20));
    // Across the year end, 14 days on: cleared, and today's own number is stored.
    EXPECT_EQ(evil::ClearOldBusts(g.game, 2028, Day(2028, 1, 3), 1), 1);
    EXPECT_EQ(g.Busts(), "");
    EXPECT_EQ(g.game.lastBustClear, Day(2028, 1, 3));
    EXPECT_EQ(g.Stored(), std::to_string(Day(2028, 1, 3)));
}

TEST(ClearOldBusts, NeverClearedStartsTheClockOnly) {
    Game g;
    g.game.lastBustClear = 0;
    // Nothing is removed here, but today's day number is written to the registry as the start of
    // the period.
    EXPECT_EQ(evil::ClearOldBusts(g.game, 2027, Day(2027, 6, 1), 1), 0);
    EXPECT_EQ(g.Busts(), "12 ");
    EXPECT_EQ(g.Stored(), std::to_string(Day(2027, 6, 1)));
}

TEST(ClearAllBusts, EmptiesTheListAndStoresToday) {
    Game g;
    EXPECT_TRUE(evil::ClearAllBusts(g.game, 200, 1));
    EXPECT_EQ(g.Busts(), "");
    EXPECT_EQ(g.Stored(), "200");
    // The date is formatted with its weekday, for example "2026-12-13" becomes "Sunday, Dec 13
    // 2026".
    EXPECT_EQ(evil::LongBustDate("2026-12-13"), "Sunday, Dec 13 2026");
}

// The game's port menu, its robbery menu and a bust, as the practice server words them.
const std::string kPrompt = "\x1b[35mCommand [\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00\x1b[0;35m]\x1b[1;37m:"
                            "\x1b[0;35m[\x1b[1;36m77\x1b[0;35m] (\x1b[1;33m?=Help\x1b[0;35m)? : ";
// The swipe question and the two red lines of a bust, with the prompt for sector 77 before them in
// the tests.
const std::string kBust = "\r\nHow many holds of Equipment do you want to swipe? [12] 12\r\n"
                          "\x1b[1;31mSuddenly you're Busted by the port's security!\x1b[0m\r\n"
                          "\x1b[1;31mThey confiscate your cargo and fine you 2% of your credits.\x1b[0m\r\n\r\n";

// Each Bust has its own database folder, and stopSst only counts its calls.
struct Bust : Harness {
    Bust() : capture(engine) {
        UseDatabase(dir.Path());
        capture.stopSst = [this] { ++sstStops; };
    }
    TempDir dir;
    evil::BustCapture capture;
    int sstStops = 0;
};

// The bust words appear after a beacon, planet or fighter-report line start, so they must give no
// message and no SST stop.
TEST(BustCapture, ANameHoldingTheWordsIsNoBust) {
    // Other players name themselves and their beacons as they like.
    for (const std::string text :
         {"\r\nBeacon  : Suddenly you're Busted!\r\n",
          "\r\nPlanets : (M) Suddenly you're Busted!\r\n",
          "\r\nDeployed Fighters Report Sector 31: Suddenly you're Busted!'s fighters sighted.\r\n"}) {
        Bust h;
        h.FeedChunks(kPrompt + text + kPrompt, {7});
        EXPECT_TRUE(h.user.messages.empty()) << text;
        EXPECT_EQ(h.sstStops, 0) << text;
    }
}

TEST(BustCapture, RecordedOnceWhereverTheChunksCutIt) {
    const std::string text = kPrompt + kBust + kPrompt;
    // Cut points 1, 8, 15 and so on split the text across the prompt and the bust lines. Each cut
    // must still give one message, one stop and sector 77.
    for (std::size_t cut = 1; cut < text.size(); cut += 7) {
        Bust h;
        h.FeedChunks(text, {cut, text.size()});
        EXPECT_EQ(h.user.messages, std::vector<std::string>{"ATTENTION: Your Busted! Adding info to bust list"})
            << "cut " << cut;
        EXPECT_EQ(h.sstStops, 1);
        EXPECT_EQ(h.state.lastRobSector, "77");
        // A sector without a row gets one with the not-known values.
        EXPECT_EQ(One(h.state.game.gameDatabasePath,
                      "SELECT Sector, navhaz, density, fightertype, Anomoly, lastrobbeddate IS NOT NULL, "
                      "length(lastrobbedtime) FROM SectorInfo"),
                  "77|-1|-1|255|255|1|8");
    }
}

TEST(BustCapture, WarnsAtAListedPortAndLeavesThePortRobbedLast) {
    Bust h;
    h.Feed(kPrompt + kBust + kPrompt);
    // Earlier messages and sent keys are cleared so that only the port menu's reaction is checked.
    h.user.messages.clear();
    h.TakeSent();
    h.Feed("\r\n<T> Trade at this Port\r\n<Q> Quit, nevermind\r\n");
    EXPECT_EQ(h.user.messages, std::vector<std::string>{
        "ATTENTION: Port 77 is on your bust list. You will be busted if you port here"});

    // Another port, robbed successfully by hand, then its robbery menu again.
    Bust r;
    // Sector 77 gets a row first. The success line after the prompt then makes 77 the port robbed
    // last.
    sql::Database::Open(r.state.game.gameDatabasePath).Exec("INSERT INTO SectorInfo(Sector) VALUES(77)");
    r.Feed(kPrompt);
    r.Feed("\r\n\x1b[32mSuccess! You stole 12 holds.\r\n" + kPrompt);
    EXPECT_EQ(r.state.lastRobSector, "77");
    // The Thievery menu header comes in two feeds. The capture still sees it, answers with q and
    // warns.
    r.Feed("\r\n\x1b[1;44m<Thiev");
    r.Feed("ery>\x1b[0m\r\n");
    EXPECT_EQ(r.TakeSent(), "q");
    EXPECT_EQ(r.user.messages, std::vector<std::string>{": You just Robbed this Port. Rob Elsewhere First"});
}

}  // namespace
}  // namespace morva::test
