// macros.ini, the macro key answer, the macro window's rows and the capture log file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/capture_log.h"
#include "app/macro_list.h"

namespace fs = std::filesystem;
using morva::CaptureLog;
using morva::MacroList;

namespace {

// Binary mode keeps each "\r\n" as two bytes, so the tests can compare the exact line endings that
// were written.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own folder, removed and created again, so a file left by an earlier run (an
// old macros.ini or log) cannot change what Load or Start sees.
fs::path TempDir(const char* name) {
    fs::path dir = fs::temp_directory_path() / ("morva_macros_" + std::string(name));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

}  // namespace

// Only entries 1 and 12 are set, yet the line holds thirteen fields: an empty entry 0 first, then
// "buy", ten empty fields, then "last", joined by twelve commas.
TEST(MacroList, FileHoldsThirteenEntriesOnOneCrLfLine) {
    const fs::path ini = TempDir("ini") / "macros.ini";
    MacroList list;
    list.SetEntry(1, "/home/p/scripts/buy.zrx");
    list.SetEntry(12, "/home/p/scripts/last.rexx");
    ASSERT_TRUE(list.Save(ini.string()));
    EXPECT_EQ(ReadFile(ini), ",/home/p/scripts/buy.zrx,,,,,,,,,,,/home/p/scripts/last.rexx\r\n");

    const MacroList back = MacroList::Load(ini.string());
    // Loading the saved file must give back every entry, the empty ones included.
    for (int n = 0; n < MacroList::kEntries; ++n) EXPECT_EQ(back.Entry(n), list.Entry(n)) << n;
}

// A file that does not exist is not an error: all entries come back empty, and Rows lists no row
// for an empty entry.
TEST(MacroList, MissingFileGivesEmptyEntries) {
    const MacroList list = MacroList::Load((TempDir("none") / "macros.ini").string());
    for (int n = 0; n < MacroList::kEntries; ++n) EXPECT_TRUE(list.Entry(n).empty());
    EXPECT_TRUE(list.Rows().empty());
}

// Missing fields become empty entries, and fields past the thirteenth are dropped, so Line writes
// only "0" to "12". The trailing CRLF does not become part of "b".
TEST(MacroList, ShortAndLongLinesFillThirteenEntries) {
    const MacroList shortList = MacroList::FromLine("a,b\r\n");
    EXPECT_EQ(shortList.Entry(0), "a");
    EXPECT_EQ(shortList.Entry(1), "b");
    EXPECT_EQ(shortList.Entry(12), "");
    const MacroList longList = MacroList::FromLine("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14");
    EXPECT_EQ(longList.Entry(12), "12");
    EXPECT_EQ(longList.Line(), "0,1,2,3,4,5,6,7,8,9,10,11,12");
}

// The order compares shortcut texts as strings: "F9" > "F2" > "F12" > "F1", because '9' > '2' >
// '1' and "F1" is a prefix of "F12".
TEST(MacroList, RowsAreSortedByShortcutTextDescending) {
    MacroList list;
    list.SetEntry(1, "one");
    list.SetEntry(2, "two");
    list.SetEntry(9, "nine");
    list.SetEntry(12, "twelve");
    const auto rows = list.Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].second, "SHIFT + F9");
    EXPECT_EQ(rows[1].second, "SHIFT + F2");
    EXPECT_EQ(rows[2].second, "SHIFT + F12");
    EXPECT_EQ(rows[3].second, "SHIFT + F1");
    EXPECT_EQ(rows[2].first, "twelve");
}

// Only F1 to F12 without F10 are accepted, in either case, with no spaces, leading zeros or other
// characters.
TEST(MacroKey, AnswersOfTheKeyBox) {
    const struct {
        const char* answer;
        int expected;  // 0 = refused
    } cases[] = {
        {"F1", 1},  {"f5", 5},  {"F9", 9},   {"F11", 11}, {"f12", 12}, {"F10", 0},
        {"F0", 0},  {"F13", 0}, {"F01", 0},  {"NONE", 0}, {"F", 0},    {"", 0},
        {" F5", 0}, {"F5 ", 0}, {"G5", 0},   {"F1a", 0},  {"F-1", 0},
    };
    for (const auto& c : cases) {
        const auto n = morva::ParseMacroKey(c.answer);
        if (c.expected == 0)
            EXPECT_FALSE(n.has_value()) << c.answer;
        else
            EXPECT_EQ(n.value_or(-1), c.expected) << c.answer;
    }
}

// Each entry number's shortcut text must map back to the same number. Malformed or out-of-range
// text must give no number.
TEST(MacroKey, ShortcutTextRoundTrips) {
    for (int n = 0; n < MacroList::kEntries; ++n)
        EXPECT_EQ(morva::MacroNumberFromShortcut(morva::MacroShortcut(n)).value_or(-1), n);
    EXPECT_FALSE(morva::MacroNumberFromShortcut("SHIFT + Fx").has_value());
    EXPECT_FALSE(morva::MacroNumberFromShortcut("SHIFT + F13").has_value());
    EXPECT_FALSE(morva::MacroNumberFromShortcut("").has_value());
}

TEST(CaptureLog, LinesEndInCrLfAndTheLastGroupIsWrittenOnStop) {
    const fs::path file = TempDir("log") / "game.log";
    {
        // The file already holds text, so the empty read after Start shows that Start truncates
        // it.
        std::ofstream old(file, std::ios::binary);
        old << "old content";
    }
    CaptureLog log;
    ASSERT_TRUE(log.Start(file.string()));
    EXPECT_EQ(ReadFile(file), "");  // created empty
    log.WriteLine("Command [TL=00:00:00]:[1] (?=Help)? ");
    EXPECT_EQ(ReadFile(file), "Command [TL=00:00:00]:[1] (?=Help)? \r\n");
    log.Append("Sector  : 1 in");  // on disk at once, not when the line ends
    EXPECT_EQ(ReadFile(file), "Command [TL=00:00:00]:[1] (?=Help)? \r\nSector  : 1 in");
    log.Stop(" The Federation.");
    EXPECT_FALSE(log.Open());
    EXPECT_EQ(ReadFile(file),
              "Command [TL=00:00:00]:[1] (?=Help)? \r\nSector  : 1 in The Federation.\r\n");
    log.WriteLine("after stop");  // ignored
    EXPECT_EQ(ReadFile(file).find("after stop"), std::string::npos);
}

// Start does not create missing folders, and a failed Start leaves the log closed.
TEST(CaptureLog, UnwritableFileDoesNotStart) {
    CaptureLog log;
    EXPECT_FALSE(log.Start((TempDir("bad") / "no" / "such" / "x.log").string()));
    EXPECT_FALSE(log.Open());
}
