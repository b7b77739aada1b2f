// Create, Modify and the default game against a scratch program folder: refusals write nothing,
// the registry keeps one default row, opening a game fills the current game settings.
#include "test_support.h"

#include "sqlite_db.h"

#include <functional>

using namespace morva;
using namespace morva::db;
using namespace morva::db::test;

namespace {

using Registry = ProgramFolder;

// Every refused name must end StayOpen with exactly one ATTENTION message, leaving the tree, the
// registry and the settings as they were.
TEST_F(Registry, RefusedNamesWriteNothing) {
    struct Case {
        std::string name;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"Alpha.One", "You can not use periods in the name of the game"},
        {"..", "You can not use periods in the name of the game"},
        {"Bob's", "You can not use single quotes in the name of the game"},
        {"The \"Game\"", "You can not use double quotes in the name of the game"},
        {"../outside", "You can not use periods in the name of the game"},
        {"a/b", "You can not use slashes in the name of the game"},
        {"/tmp", "You can not use slashes in the name of the game"},
        {"a\\b", "You can not use backslashes in the name of the game"},
        {"line\nbreak", "You can not use control characters in the name of the game"},
        {"", "Error! Please fill in all boxes before hitting Create"},
        {"   ", "Error! Please fill in all boxes before hitting Create"},
    };
    // The snapshot covers the whole program folder, so a folder or file made for any refused name
    // would show in the comparison at the end.
    const auto before = Snapshot(root_);
    for (const auto& c : cases) {
        RecordingMessenger m;
        CurrentGameSettings s;
        // A marker value: had CreateGame set its paths before the name checks, gameFolder would
        // change.
        s.gameFolder = "unchanged";
        // The last argument is stored as LastBustClear, as the Beta test below shows with 321.
        auto r = CreateGame(pf_, Form(c.name), m, s, 100);
        EXPECT_EQ(r.outcome, FormOutcome::StayOpen) << c.name;
        // ASSERT ends the test on a wrong message list, so m.shown[0] on the next line is known to
        // exist.
        ASSERT_EQ(m.Texts(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(m.shown[0].title, "ATTENTION");
        EXPECT_EQ(s.gameFolder, "unchanged") << "paths are set only after the name checks";
    }
    EXPECT_EQ(Snapshot(root_), before);
    EXPECT_TRUE(ListGameNames(pf_).empty());
}

TEST_F(Registry, FirstGameIsDefaultAndCheckedBoxLeavesExactlyOneDefault) {
    // The first game becomes the default even though its box is not checked.
    Create("One");
    EXPECT_EQ(Defaults(), std::vector<std::string>{"One"});
    Create("Two");
    // A later game created without the box leaves the default where it was.
    EXPECT_EQ(Defaults(), std::vector<std::string>{"One"});
    // Creating with the box moves the default, and the earlier row loses it, so one default
    // remains.
    Create("Three", true);
    EXPECT_EQ(Defaults(), std::vector<std::string>{"Three"});
    EXPECT_EQ(DefaultGameName(pf_), "Three");
    SetDefaultGame(pf_, "Two");
    EXPECT_EQ(Defaults(), std::vector<std::string>{"Two"});
    // The list follows creation order; sorted by name, Three would come before Two.
    EXPECT_EQ(ListGameNames(pf_), (std::vector<std::string>{"One", "Two", "Three"}));
}

TEST_F(Registry, CreateWritesTheDocumentedRowAndCopiesTheTemplate) {
    RecordingMessenger m;
    CurrentGameSettings s;
    GameForm f = Form("Beta");
    f.telnetPort = "2002";
    f.terminalEmulation = "vt100";
    f.escapeSector = "6000";
    f.daysToClearBust = "7";
    f.payAllTolls = true;
    // 321 goes into LastBustClear, checked below.
    auto r = CreateGame(pf_, f, m, s, 321);
    ASSERT_EQ(r.outcome, FormOutcome::Done);
    // 6000 is above the 5000 universe size, so both the escape sector shown and the one stored are
    // 5000.
    EXPECT_EQ(r.escapeSectorShown, "5000");
    EXPECT_EQ(s.gameFolder, pf_ + "/Beta");
    EXPECT_EQ(s.gameDatabasePath, pf_ + "/Beta/MORVADataBase.mdb");
    // The game database is a byte-for-byte copy of the template in the program folder.
    EXPECT_EQ(ReadFile(s.gameDatabasePath), ReadFile(root_ / "MORVADataBase.mdb"));
    auto row = FindGame(pf_, "beta");  // names match without regard to case
    ASSERT_TRUE(row);
    EXPECT_EQ(row->nameOfGame, "Beta");
    EXPECT_EQ(row->telnetAddress, "127.0.0.1");
    EXPECT_EQ(row->telnetPort, 2002);
    EXPECT_EQ(row->terminalEmulation, "vt100");
    EXPECT_EQ(row->sizeOfUniverse, 5000);
    EXPECT_EQ(row->escapeSector, 5000);
    EXPECT_EQ(row->daysToClearBust, 7);
    EXPECT_EQ(row->lastBustClear, 321);
    EXPECT_TRUE(row->payAllTolls);
    // Create fills both key columns; the test pins their exact text.
    EXPECT_EQ(row->fedCommKey, "8642097531-QUVEX");
    EXPECT_EQ(row->privateKey, "KELPO-5318024679");
    EXPECT_TRUE(row->updatemap);
    EXPECT_TRUE(row->defaultGame);
}

// Each case spoils one field of an otherwise accepted Gamma form; "-5" and "0" get the fill-in
// message, so non-positive numbers count as empty, while "40000" and "70000" pass that check and
// fail the range check.
TEST_F(Registry, CreateChecksInTheirOrder) {
    struct Case {
        std::string what;
        std::function<void(GameForm&)> edit;
        std::string message;
        MessageIcon icon;
    };
    const std::vector<Case> cases = {
        {"no address", [](GameForm& f) { f.telnetAddress = ""; }, "Error! Please fill in all boxes before hitting Create", MessageIcon::Information},
        {"port empty", [](GameForm& f) { f.telnetPort = ""; }, "Error! Please fill in all boxes before hitting Create", MessageIcon::Information},
        {"size text", [](GameForm& f) { f.sizeOfUniverse = "abc"; }, "Error! Please fill in all boxes before hitting Create", MessageIcon::Information},
        {"escape 0", [](GameForm& f) { f.escapeSector = "0"; }, "Error! Please fill in all boxes before hitting Create", MessageIcon::Information},
        {"days 0", [](GameForm& f) { f.daysToClearBust = "0"; }, "Error! Please fill in all boxes before hitting Create", MessageIcon::Information},
        {"negative size", [](GameForm& f) { f.sizeOfUniverse = "-5"; }, "Error! Please fill in all boxes before hitting Create", MessageIcon::Information},
        {"size too big", [](GameForm& f) { f.sizeOfUniverse = "40000"; }, "Error! Telnet Port must be from 1 to 65535; Size Of Universe and Days To Clear Busts from 1 to 32767", MessageIcon::Information},
        {"port too big", [](GameForm& f) { f.telnetPort = "70000"; }, "Error! Telnet Port must be from 1 to 65535; Size Of Universe and Days To Clear Busts from 1 to 32767", MessageIcon::Information},
    };
    for (const auto& c : cases) {
        RecordingMessenger m;
        CurrentGameSettings s;
        GameForm f = Form("Gamma");
        c.edit(f);
        EXPECT_EQ(CreateGame(pf_, f, m, s, 1).outcome, FormOutcome::StayOpen) << c.what;
        ASSERT_EQ(m.Texts(), std::vector<std::string>{c.message}) << c.what;
        EXPECT_EQ(m.shown[0].icon, c.icon);
        // No folder is made for any refused form.
        EXPECT_FALSE(fs::exists(root_ / "Gamma")) << c.what;
    }
    // Numbers are read like the form reads them: "23abc" is 23.
    GameForm f = Form("Gamma");
    // Leading blanks are skipped and reading stops at the first letter, so the port becomes 23.
    f.telnetPort = " 23abc";
    Create("Delta");
    RecordingMessenger m;
    CurrentGameSettings s;
    EXPECT_EQ(CreateGame(pf_, f, m, s, 1).outcome, FormOutcome::Done);
    // The stored port is the number read, not the text typed.
    EXPECT_EQ(FindGame(pf_, "Gamma")->telnetPort, 23);
}

TEST_F(Registry, ExistingGameDatabaseIsRefusedEvenWithoutARow) {
    // The folder holds a game database but no row names it.
    fs::create_directories(root_ / "Old");
    WriteFile(root_ / "Old" / "MORVADataBase.mdb", "keep me");
    RecordingMessenger m;
    CurrentGameSettings s;
    GameForm f = Form("Old");
    f.telnetAddress = "";  // the directory check comes first
    EXPECT_EQ(CreateGame(pf_, f, m, s, 1).outcome, FormOutcome::StayOpen);
    // This refusal uses the Critical icon, unlike the Information refusals above.
    EXPECT_EQ(m.Texts(), std::vector<std::string>{"Error Directory Already Exists"});
    EXPECT_EQ(m.shown[0].icon, MessageIcon::Critical);
    // Unlike the name refusals, the paths are already set when this check refuses, so
    // gameDatabasePath points at Old's file.
    EXPECT_EQ(s.gameDatabasePath, pf_ + "/Old/MORVADataBase.mdb");
    // The existing file is not overwritten with the template.
    EXPECT_EQ(ReadFile(root_ / "Old" / "MORVADataBase.mdb"), "keep me");
    EXPECT_TRUE(ListGameNames(pf_).empty());
}

TEST_F(Registry, RegisteredNameWithoutFolderKeepsTheCopyAndClosesTheDialog) {
    Create("Eps");
    // The row for Eps stays while its folder is gone.
    fs::remove_all(root_ / "Eps");
    RecordingMessenger m;
    CurrentGameSettings s;
    // "EPS" matches the Eps row without regard to case, so Create ends with CloseDialog instead of
    // StayOpen.
    EXPECT_EQ(CreateGame(pf_, Form("EPS"), m, s, 1).outcome, FormOutcome::CloseDialog);
    EXPECT_EQ(m.Texts(), std::vector<std::string>{"Error! Game already exists. Please select Modify Game"});
    // The template copy into EPS is made before the existing row is found, and it stays
    // afterwards.
    EXPECT_TRUE(fs::exists(root_ / "EPS" / "MORVADataBase.mdb"));
    // No second row is added for EPS.
    EXPECT_EQ(ListGameNames(pf_).size(), 1u);
}

// The program folder holds folders of its own (the help pages): a game must not adopt one, or
// Reset and Delete of that game would wipe its files. An empty folder is taken over.
TEST_F(Registry, ExistingFolderIsTakenOverOnlyWhenEmpty) {
    struct Case {
        std::string name;
        std::vector<std::string> files;  // inside the existing folder
        FormOutcome outcome;
    };
    const std::vector<Case> cases = {
        {"help", {"index.html"}, FormOutcome::StayOpen},
        {"Sub", {"inner/page.txt"}, FormOutcome::StayOpen},
        {"Empty", {}, FormOutcome::Done},
    };
    for (const auto& c : cases) {
        fs::create_directories(root_ / c.name);
        for (const auto& f : c.files) {
            // Nested entries such as inner/page.txt need their parent folders created first.
            fs::create_directories((root_ / c.name / f).parent_path());
            WriteFile(root_ / c.name / f, "page");
        }
        const auto before = Snapshot(root_);
        RecordingMessenger m;
        CurrentGameSettings s;
        EXPECT_EQ(CreateGame(pf_, Form(c.name), m, s, 1).outcome, c.outcome) << c.name;
        // Neither outcome shows a message: a folder that is not empty is turned down without a
        // message.
        EXPECT_TRUE(m.shown.empty()) << c.name;
        if (c.outcome == FormOutcome::StayOpen) {
            // When refused, nothing in the program folder changes and no row is written.
            EXPECT_EQ(Snapshot(root_), before) << c.name;
            EXPECT_FALSE(FindGame(pf_, c.name)) << c.name;
        } else {
            EXPECT_TRUE(fs::exists(root_ / c.name / "MORVADataBase.mdb")) << c.name;
        }
    }
}

TEST_F(Registry, MissingTemplateStopsWithoutARow) {
    fs::remove(root_ / "MORVADataBase.mdb");
    RecordingMessenger m;
    CurrentGameSettings s;
    // A missing template also stops Create without a message, and no row or game database is left
    // behind.
    EXPECT_EQ(CreateGame(pf_, Form("Zeta"), m, s, 1).outcome, FormOutcome::StayOpen);
    EXPECT_TRUE(m.shown.empty());
    EXPECT_TRUE(ListGameNames(pf_).empty());
    EXPECT_FALSE(fs::exists(root_ / "Zeta" / "MORVADataBase.mdb"));
}

TEST_F(Registry, NameThatLooksLikeSqlIsJustAName) {
    // The name has no period, quote, slash or control character, so it passes every name check;
    // the registry must store it as plain text, and the list reads it back unchanged.
    const std::string name = "x); DROP TABLE GameData; --";
    Create(name);
    EXPECT_EQ(ListGameNames(pf_), std::vector<std::string>{name});
    EXPECT_TRUE(fs::exists(root_ / name / "MORVADataBase.mdb"));
}

TEST_F(Registry, ModifyRewritesTheRowAndKeepsOneDefault) {
    Create("A");
    Create("B");
    // The form starts from B's stored row, so only the fields changed below differ.
    GameForm f = FormFromRow(*FindGame(pf_, "B"));
    f.telnetAddress = "game.example";
    f.sizeOfUniverse = "1000";
    f.escapeSector = "2000";
    f.daysToClearBust = "0";  // allowed here
    f.payAllTolls = true;
    f.defaultGame = true;
    RecordingMessenger m;
    auto r = ModifyGame(pf_, f, m);
    ASSERT_EQ(r.outcome, FormOutcome::Done);
    EXPECT_TRUE(m.shown.empty());
    // 2000 is above the new size of 1000, so the escape sector is lowered to 1000, both shown and
    // stored.
    EXPECT_EQ(r.escapeSectorShown, "1000");
    auto row = FindGame(pf_, "B");
    EXPECT_EQ(row->telnetAddress, "game.example");
    EXPECT_EQ(row->escapeSector, 1000);
    EXPECT_EQ(row->daysToClearBust, 0);
    EXPECT_TRUE(row->payAllTolls);
    // Modify with the box checked moves the default from A to B.
    EXPECT_EQ(Defaults(), std::vector<std::string>{"B"});

    // Neither Pay All Tolls option selected leaves the stored value.
    f.payAllTolls.reset();
    // Unchecking the box on B leaves no default at all; Modify does not hand it to another row.
    f.defaultGame = false;
    ASSERT_EQ(ModifyGame(pf_, f, m).outcome, FormOutcome::Done);
    EXPECT_TRUE(FindGame(pf_, "B")->payAllTolls);
    EXPECT_TRUE(Defaults().empty());
}

TEST_F(Registry, ModifyRefusals) {
    Create("A");
    RecordingMessenger m;
    GameForm f = FormFromRow(*FindGame(pf_, "A"));
    f.telnetPort = "";
    // An empty port refuses with the same fill-in message Create uses, and the dialog stays open.
    EXPECT_EQ(ModifyGame(pf_, f, m).outcome, FormOutcome::StayOpen);
    f = FormFromRow(*FindGame(pf_, "A"));
    f.name = "Nope";
    // An unknown name closes the dialog, and its message follows the first one.
    EXPECT_EQ(ModifyGame(pf_, f, m).outcome, FormOutcome::CloseDialog);
    EXPECT_EQ(m.Texts(), (std::vector<std::string>{"Error! Please fill in all boxes before hitting Create",
                                                   "Error! Game does not exist. Please select Create Game"}));
}

TEST_F(Registry, OpeningAGameFillsTheCurrentSettings) {
    Create("Game");
    GameOptions o = *ReadGameOptions(pf_, "Game");
    o.fedCommKey = "fed";
    o.privateKey = "priv";
    o.escapeSector = 9999;
    o.screenRows = 30;
    o.screenColumns = 100;
    o.terra = 1;
    o.showPortTypeOnMap = true;
    // The escape sector of 9999 is lowered to the universe size, and the stored value is returned.
    EXPECT_EQ(WriteGameOptions(pf_, "Game", o), 5000);  // lowered to the universe size
    // WriteGameColumn returns true when the game exists and false for an unknown name.
    EXPECT_TRUE(WriteGameColumn(pf_, "Game", GameColumn::LastZTMFromOneTillEnd, 77));
    EXPECT_FALSE(WriteGameColumn(pf_, "Nope", GameColumn::Terra, 3));

    CurrentGameSettings s;
    ASSERT_EQ(OpenGame(pf_, "Game", s), OpenOutcome::Opened);
    EXPECT_EQ(s.currentGameName, "Game");
    EXPECT_EQ(s.universeSize, 5000);
    EXPECT_EQ(s.escapeSector, 5000);
    EXPECT_EQ(s.daysToClearBust, 14);
    EXPECT_EQ(s.lastBustClear, 100);
    EXPECT_FALSE(s.payAllTolls);
    EXPECT_EQ(s.fedCommKey, "fed");
    EXPECT_EQ(s.privateKey, "priv");
    EXPECT_TRUE(s.updateMapFlag);
    EXPECT_TRUE(s.showPortTypeOnMap);
    EXPECT_EQ(s.screenRows, 30);
    EXPECT_EQ(s.screenColumns, 100);
    // Nothing set MessageRows, so it opens as 0.
    EXPECT_EQ(s.messageRows, 0);
    // The registry's Terra column becomes terraSector in the current settings.
    EXPECT_EQ(s.terraSector, 1);
    EXPECT_EQ(s.gameFolder, pf_ + "/Game");
    EXPECT_EQ(s.gameDatabasePath, pf_ + "/Game/MORVADataBase.mdb");
    EXPECT_EQ(FindGame(pf_, "Game")->lastZTMFromOneTillEnd, 77);
}

TEST_F(Registry, OpeningAnUnknownOrUnreadableRegistryKeepsTheSettings) {
    Create("Game");
    CurrentGameSettings s;
    ASSERT_EQ(OpenGame(pf_, "Game", s), OpenOutcome::Opened);
    CurrentGameSettings before = s;
    // An unknown name gives NotFound and leaves every setting from the earlier open in place.
    EXPECT_EQ(OpenGame(pf_, "Other", s), OpenOutcome::NotFound);
    EXPECT_EQ(s.gameDatabasePath, before.gameDatabasePath);
    EXPECT_EQ(s.currentGameName, "Game");

    // Three thousand bytes of 'x' replace the registry; it cannot be read as a database, so
    // OpenGame returns RegistryError and the settings stay.
    WriteFile(root_ / "GameData.mdb", std::string(3000, 'x'));
    EXPECT_EQ(OpenGame(pf_, "Game", s), OpenOutcome::RegistryError);
    EXPECT_EQ(s.currentGameName, "Game");
    RecordingMessenger m;
    // ReportOpenFailure turns each failure outcome into its fixed message, in the order called.
    ReportOpenFailure(OpenOutcome::RegistryError, m);
    ReportOpenFailure(OpenOutcome::NotFound, m);
    EXPECT_EQ(m.Texts(), (std::vector<std::string>{"Database Error. Please repair your database",
                                                   "Error! No Database Exists\rPlease select New Game"}));
}

// A registry edited by hand can hold a name Create never accepts; opening it must not point the
// game database at the template or outside the program folder.
TEST_F(Registry, OpeningAHandEditedNameThatIsNoFolderKeepsThePaths) {
    Create("Game");
    CurrentGameSettings s;
    ASSERT_EQ(OpenGame(pf_, "Game", s), OpenOutcome::Opened);
    const CurrentGameSettings before = s;
    // Each stored name is one Create refuses: empty, blank, periods, a slash or a backslash.
    for (const std::string stored : {"", "   ", "..", "../elsewhere", "a/b", "a\\b"}) {
        {
            // The UPDATE has no WHERE, so the Game row takes on each name in turn.
            auto d = sql::Database::Open(RegistryPath(pf_));
            auto st = d.Prepare("UPDATE GameData SET NameOfGame = ?1");
            st.Bind(1, stored);
            st.Run();
        }
        // The row holding that exact name exists, yet OpenGame returns RegistryError and leaves
        // the folder, the path and the current name as they were.
        EXPECT_EQ(OpenGame(pf_, stored, s), OpenOutcome::RegistryError) << "'" << stored << "'";
        EXPECT_EQ(s.gameDatabasePath, before.gameDatabasePath) << "'" << stored << "'";
        EXPECT_EQ(s.gameFolder, before.gameFolder) << "'" << stored << "'";
        EXPECT_EQ(s.currentGameName, "Game") << "'" << stored << "'";
    }
}

TEST(DayNumber, FollowsTheBustCalendar) {
    // Five fixed days pin the day number at month edges, at the year's end, and on either side of
    // the leap-year step.
    EXPECT_EQ(TotalDaysInYear(2023, 1, 31), 62);
    EXPECT_EQ(TotalDaysInYear(2023, 2, 1), 61);
    EXPECT_EQ(TotalDaysInYear(2024, 2, 1), 62);  // +1 in years divisible by 4
    EXPECT_EQ(TotalDaysInYear(2023, 12, 31), 397);
    EXPECT_EQ(TotalDaysInYear(2023, 3, 1), 92);
}

TEST(FormNumbers, ReadLikeTheBoxes) {
    EXPECT_EQ(NumericValue(""), 0);
    EXPECT_EQ(NumericValue("abc"), 0);
    EXPECT_EQ(NumericValue("  42x"), 42);
    EXPECT_EQ(NumericValue("-7"), -7);
    // Large input is not clamped to 32767, so the form's range check is what catches it.
    EXPECT_GT(NumericValue("99999999999999999999999"), 32767);
}

}  // namespace
