// Game text written by the server or by other players (beacons, planet names), or cut unluckily:
// impossible values, labels inside another player's words and text after a display's end must
// not reach the game database, and nothing may depend on where the chunks were cut.
#include <cstdio>

#include "cim.h"
#include "stream_harness.h"

namespace morva::test {
namespace {

// Every display in the cases ends at this prompt, so the parser sees a display close as it does in
// play.
const char* kPrompt = "Command [TL=00:00:00]:[1] (?=Help)? : ";

// Puts the body at a line start and closes it with a blank line and the prompt. For example,
// "Sector  : 5 in x." becomes "\r\nSector  : 5 in x.\r\n\r\n" followed by kPrompt.
std::string Display(const std::string& body) { return "\r\n" + body + "\r\n\r\n" + kPrompt; }

// Each case holds text and one query whose whole answer is a single string, joined with || or
// group_concat. In the warp case, targets 2 - 99999 - 5.5 - 0 - 3 give 5|2|0|0|0|3|NULL: each
// refused target keeps its place as 0, and 3 stays fifth.
TEST(HostileInput, SectorTextStoresOnlyWhatCanBeTrue) {
    const struct {
        // Printed with a failing expectation to name the case.
        const char* what;
        std::string text;
        // Run on the game database after the feed; its first column of the first row is compared
        // with want.
        const char* query;
        // The exact text of the query's answer, with NULL shown as the word and blank text columns
        // as a space.
        const char* want;
    } cases[] = {
        // Values out of range (universe of 1000 sectors).
        {"sector beyond the universe",
         Display("Sector  : 5000 in uncharted space.\r\nPorts   : X, Class 1 (BBS)\r\nWarps to Sector(s) :  2 - 3"),
         "SELECT (SELECT COUNT(*) FROM SectorInfo) || (SELECT COUNT(*) FROM Port) || (SELECT COUNT(*) FROM WarpUniverse)",
         "000"},
        {"decimal sector", Display("Sector  : 1.5 in uncharted space.\r\nWarps to Sector(s) :  2 - 3"),
         "SELECT (SELECT COUNT(*) FROM SectorInfo) || (SELECT COUNT(*) FROM WarpUniverse)", "00"},
        {"warp targets out of range or decimal", Display("Sector  : 5 in x.\r\nWarps to Sector(s) :  2 - 99999 - 5.5 - 0 - 3"),
         "SELECT * FROM WarpUniverse WHERE Sector=5", "5|2|0|0|0|3|NULL"},
        {"navhaz over 100, negative mines and fighters",
         Display("Sector  : 5 in x.\r\nFighters: -50 (yours) [Defensive]\r\nNavHaz  : 250% (Space Debris/Asteroids)\r\n"
                 "Mines   : -5 (Type 1 Armid) (yours)\r\n        : 99999 (Type 2 Limpet) (yours)"),
         "SELECT navhaz, armids, limpits, fighternumber, fightertype FROM SectorInfo WHERE Sector=5",
         "-1|-1|-1|-1|3"},
        {"density scan out of range",
         "Relative Density Scan\r\n"
         "Sector  99999  ==>            100  Warps : 6    NavHaz :     0%    Anom : No\r\n"
         "Sector      7  ==>             -5  Warps : 2    NavHaz :   300%    Anom : No\r\n"
         "Sector    1.5  ==>            100  Warps : 2    NavHaz :     0%    Anom : No\r\n\r\n" +
             std::string(kPrompt),
         "SELECT group_concat(Sector || '|' || density || '|' || navhaz) FROM SectorInfo", "7|-1|-1"},
        {"StarDock beyond the universe", "The StarDock is located in sector 40000.\r\nThe StarDock is located in sector 1.5.\r\n",
         "SELECT COUNT(*) FROM Port", "0"},
        // Labels inside a beacon or a planet's name.
        {"beacon with mines and fighters",
         Display("Sector  : 5 in x.\r\nBeacon  : Mines   : 9999 (Type 1 Armid) Fighters: 50000 (Toll)\r\n"
                 "Warps to Sector(s) :  2"),
         "SELECT armids, limpits, fighternumber, fightertype, FighterText FROM SectorInfo WHERE Sector=5", "0|0|0|0| "},
        {"beacon naming Sol", Display("Sector  : 5 in x.\r\nBeacon  : Sol, Class 0 (Special)\r\nWarps to Sector(s) :  2"),
         "SELECT COUNT(*) FROM Port", "0"},
        {"planet named like a display",
         Display("Sector  : 5 in x.\r\nPlanets : (M) Sector  : 777 in x.\r\nWarps to Sector(s) :  2 - 3"),
         "SELECT group_concat(Sector) || '/' || (SELECT group_concat(Sector) FROM WarpUniverse) || '/' || "
         "(SELECT WarpTwo FROM WarpUniverse WHERE Sector=5) FROM SectorInfo",
         "5/5/3"},
        {"beacon holding a warp list",
         Display("Sector  : 5 in x.\r\nBeacon  : Warps to Sector(s) :  9 - 9\r\nWarps to Sector(s) :  2 - 3"),
         "SELECT * FROM WarpUniverse", "5|2|3|NULL|NULL|NULL|NULL"},
        // Text after the display's end.
        {"planets and fighters after the display",
         Display("Sector  : 5 in x.\r\nWarps to Sector(s) :  2") +
             "\r\nPlanets : (M) Elsewhere\r\nFighters: 100 (yours) [Defensive]\r\nMax Fighters:   2,500\r\n",
         "SELECT planet1, fighternumber, fightertype, FighterText FROM SectorInfo WHERE Sector=5", " |0|0| "},
        {"fighters on the display's last line", Display("Sector  : 5 in x.\r\nFighters: 10 (yours) [Defensive]"),
         "SELECT fighternumber, fightertype FROM SectorInfo WHERE Sector=5", "10|3"},
        // A display without a number is skipped alone.
        {"display without a number", Display("Sector  : in x.") + Display("Sector  : 6 in x.\r\nWarps to Sector(s) :  2"),
         "SELECT group_concat(Sector) FROM WarpUniverse", "6"},
        // Another player's words: the line after a radio header is its body, whatever it says.
        {"radio body posing as a display",
         "\r\nIncoming transmission from Bob on channel 1:\r\nSector  : 77 in x.\r\n\r\n" + std::string(kPrompt),
         "SELECT (SELECT COUNT(*) FROM SectorInfo) || (SELECT COUNT(*) FROM WarpUniverse)", "00"},
        {"radio body posing as a warp list",
         Display("Sector  : 5 in x.\r\nWarps to Sector(s) :  2") +
             "\r\nContinuing transmission from Bob:\r\nWarps to Sector(s) :  9 - 9\r\n\r\n",
         "SELECT * FROM WarpUniverse", "5|2|NULL|NULL|NULL|NULL|NULL"},
        {"radio body naming the StarDock",
         "Incoming transmission from Bob on Federation comm-link:\r\nThe StarDock is located in sector 5.\r\n\r\n",
         "SELECT COUNT(*) FROM Port", "0"},
        {"beacon holding a radio header",
         Display("Sector  : 5 in x.\r\nBeacon  : Incoming transmission from Bob:\r\nWarps to Sector(s) :  2 - 3"),
         "SELECT * FROM WarpUniverse", "5|2|3|NULL|NULL|NULL|NULL"},
        {"radio header without a body", "Incoming transmission from Bob on channel 1:\r\n" +
             Display("Sector  : 6 in x.\r\nWarps to Sector(s) :  2"),
         "SELECT group_concat(Sector) FROM WarpUniverse", "6"},
        // LF-only line ends.
        {"LF-only text", "\nSector  : 5 in x.\nPlanets : (M) Home\n          (L) Second\nWarps to Sector(s) :  2 - 3\n\nCommand",
         "SELECT WarpUniverse.*, planet1, planet2 FROM WarpUniverse JOIN SectorInfo USING(Sector)",
         "5|2|3|NULL|NULL|NULL|NULL|(M) Home|(L) Second"},
    };
    // Each case is fed whole-text four ways: in chunks of 1, 2 and 7 bytes and in 4096-byte
    // chunks, which hold each case in one piece. A fresh folder and harness for each run keep rows
    // from one run out of the next.
    for (const auto& c : cases) {
        for (std::size_t size : {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{4096}}) {
            TempDir dir;
            Harness h;
            h.UseDatabase(dir.Path());
            // The bound that makes 5000, 99999 and 40000 impossible sectors; 1000 itself would be
            // in range.
            h.state.game.universeSize = 1000;
            h.FeedChunks(c.text, {size});
            // Closed before One opens the file by path, so all writes of the run are in the file
            // it reads.
            h.engine.Store().Close();
            EXPECT_EQ(One(h.state.game.gameDatabasePath, c.query), c.want) << c.what << ", chunks of " << size;
        }
    }
}

// Writes a refinecim.txt whose every sector and port line holds a field that cannot be true, then
// loads it into a new game database with a universe of 1000. The three sector lines (1.5, 40000,
// 2.5) and the two port lines (99999999999 with 150%, and sector 40000) make the five skipped
// lines expected.
TEST(HostileInput, CimLoadStoresOnlyWhatCanBeTrue) {
    TempDir dir;
    {
        // Binary mode keeps the CRLF line ends exactly as written; the inner scope closes the file
        // before the load opens it.
        std::FILE* f = std::fopen((dir.Path() / "refinecim.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("TIME_CREATED $99999999999#\r\nSector Information\r\n"
                   "  5     1.5  6  40000  7\r\n"
                   "  40000  1  2\r\n"
                   "  2.5  1  2\r\n"
                   "Port Information\r\n"
                   "  5 - 99999999999 150%  850 100% - 2380  99%\r\n"
                   "  40000 - 100 100%  850 100% - 2380 100%\r\n",
                   f);
        std::fclose(f);
    }
    // A new, empty game database in the same folder, so every row after the load comes from this
    // file.
    const std::string db = NewGameDatabase(dir.Path());
    GameStore store;
    store.SetPath(db);
    RecordingUser user;
    const CimLoad load = updateMORVA(dir.Path().string(), store, 1000, user);
    store.Close();
    // ok holds because the file itself was read; refusing each of its rows does not fail the load.
    ASSERT_TRUE(load.ok);
    // A time stamp beyond 32 bits is refused, not cut.
    EXPECT_EQ(load.stamp, 0);
    // A row with a field that cannot be true is no row: none of its values is stored.
    EXPECT_EQ(Rows(db, "SELECT * FROM WarpUniverse"), std::vector<std::string>{});
    EXPECT_EQ(Rows(db, "SELECT * FROM Port"), std::vector<std::string>{});
    EXPECT_EQ(load.skipped, 5);
}

// Each case first sets a panel value near the 64-bit limit, then a message that moves it further
// the same way. The expected texts are the limit 9223372036854775807 or its negative: Exp and
// Align show it cut to millions with M, Figs in full digits.
TEST(HostileInput, HugePanelNumbersSaturate) {
    // Each line alone, then a change that would overflow 64 bits.
    const struct {
        const char* text;
        // Which panel value the case reads after the feed.
        PanelLabel label;
        const char* want;
    } cases[] = {
        {"Rank and Exp   : 9200000000000000000 points, Alignment=0 Neutral\r\n"
         "You receive 9200000000000000000 experience point(s).\r\n",
         PanelLabel::mcExp, "9223372036854M"},
        {"Rank and Exp   : 0 points, Alignment=-9200000000000000000 Evil\r\n"
         "Your alignment went down by 9200000000000000000 point(s).\r\n",
         PanelLabel::mcAlign, "-9223372036854M"},
        {"Fighters       : -9200000000000000000\r\n\r\n"
         "It destroyed 9200000000000000000 fighters.\r\n",
         PanelLabel::mcFigs, "-9223372036854775807"},
    };
    for (const auto& c : cases) {
        Harness h;
        // The prompt after the text ends its last line, so the message line is handled and not
        // left waiting.
        h.Feed(std::string(c.text) + kPrompt);
        EXPECT_EQ(h.state.Panel(c.label).text, c.want) << c.text;
    }
}

// Two radio bodies, one a Y/N question, come before the prompt; only the question after the prompt
// belongs to the game, so exactly one "n" must be sent, at each chunk size.
TEST(HostileInput, RadioBodiesAreNeverAnswered) {
    // A question in another player's message is not the game's; the message itself still reaches
    // the Message Center, which reads the whole text.
    const std::string text = "Incoming transmission from Bob on channel 1:\r\nARE YOU SURE CAPTAIN? (Y/N)\r\n\r\n"
                             "Incoming transmission from Bob on channel 1:\r\nFor playing your turns today, thanks\r\n\r\n" +
                             std::string(kPrompt) + "\r\nARE YOU SURE CAPTAIN? (Y/N)";
    // A chunk of 1 or 3 bytes cuts the radio header and the question at many points; 4096 feeds
    // the whole text at once.
    for (std::size_t size : {std::size_t{1}, std::size_t{3}, std::size_t{4096}}) {
        Harness h;
        h.FeedChunks(text, {size});
        // TakeSent returns all bytes sent by the run, so any answer to a radio body would show up
        // beside the "n".
        EXPECT_EQ(h.TakeSent(), "n") << "chunks of " << size;
    }
}

TEST(HostileInput, LoginAnswerWhateverTheCut) {
    // "You have been on today." completed by a chunk of 1 to 8 characters; the next chunk gets
    // the rest of the login's answers.
    const std::string text = "Welcome!\r\nYou have been on today.\r\n";
    // Each size from 1 to 8 cuts the login line at a different place; the expected bytes are the
    // same for every cut.
    for (std::size_t size = 1; size <= 8; ++size) {
        Harness h;
        h.FeedChunks(text, {size});
        // A later, separate chunk: the rest of the login's answers must follow on this one, not on
        // the chunk that completed the line.
        h.Feed("\r\n");
        EXPECT_EQ(h.TakeSent(), "\r\ricn") << "chunks of " << size;
    }
}

}  // namespace
}  // namespace morva::test
