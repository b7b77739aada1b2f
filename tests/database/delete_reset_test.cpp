// Delete Game and Reset Game against a scratch program folder: they touch only their own game
// folder, ask first, and answer every refusal with its own message.
#include "test_support.h"

#include "sqlite_db.h"

using namespace morva;
using namespace morva::db;
using namespace morva::db::test;

namespace {

using Registry = ProgramFolder;

// Game2 shares the prefix Game, so a deletion that matched names by prefix rather than as a whole
// would remove it and fail this test; notes.txt stands for the program folder's own files.
TEST_F(Registry, DeleteTouchesOnlyItsOwnFolderAndRow) {
    Create("Game");
    Create("Game2");
    Create("Other");
    WriteFile(root_ / "Game" / "cim4.txt", "capture");
    WriteFile(root_ / "Game2" / "cim4.txt", "other capture");
    WriteFile(root_ / "notes.txt", "program folder file");
    const auto before = Snapshot(root_, root_ / "Game");
    RecordingMessenger m;
    // The answer list holds one Ok, for the single confirmation box this deletion is expected to
    // show.
    m.answers = {MessageAnswer::Ok};
    EXPECT_EQ(DeleteGame(pf_, "Game", m), DeleteOutcome::Deleted);
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_EQ(m.shown[0].text, "Click OK to confirm deletion of game 'Game'");
    EXPECT_EQ(m.shown[0].buttons, MessageButtons::OkCancel);
    // With Cancel preselected, accepting the box's default choice cancels the deletion instead of
    // carrying it out.
    EXPECT_EQ(m.shown[0].preselected, MessageAnswer::Cancel);
    EXPECT_FALSE(fs::exists(root_ / "Game"));
    // Only the Game row goes; Game2 and Other remain, listed in the order they were created.
    EXPECT_EQ(ListGameNames(pf_), (std::vector<std::string>{"Game2", "Other"}));
    auto after = Snapshot(root_);
    // The whole tree after the deletion must equal the snapshot taken with Game set apart, so
    // Game2's capture file and notes.txt must come through untouched.
    EXPECT_EQ(after, before);
}

TEST_F(Registry, DeleteCancelAndUnknownName) {
    Create("Game");
    RecordingMessenger m;
    // Cancel answers the confirmation, so the outcome is Canceled, a closing message follows, and
    // the game database stays in place.
    m.answers = {MessageAnswer::Cancel};
    EXPECT_EQ(DeleteGame(pf_, "Game", m), DeleteOutcome::Canceled);
    EXPECT_EQ(m.shown.back().text, "Deletion Canceled");
    EXPECT_TRUE(fs::exists(root_ / "Game" / "MORVADataBase.mdb"));

    RecordingMessenger m2;
    m2.answers = {MessageAnswer::Ok};
    // As a path, "../Game" leads back to the Game folder, but no row holds that name, so the Ok
    // answer never matters: Delete reports NotFound and the one row stays.
    EXPECT_EQ(DeleteGame(pf_, "../Game", m2), DeleteOutcome::NotFound);
    // The \r is a carriage return between the two lines of the box text; the text must match
    // exactly.
    EXPECT_EQ(m2.shown.back().text, "Error! No Database Exists\rPlease select New Game");
    EXPECT_EQ(ListGameNames(pf_).size(), 1u);
}

TEST_F(Registry, DeleteOfAHandEditedRowNeverLeavesTheProgramFolder) {
    Create("Game");
    // The outside folder sits beside the program folder, one "../" step out of it.
    fs::path outside = root_.string() + "_outside";
    fs::create_directories(outside);
    WriteFile(outside / "precious.txt", "x");
    {
        auto d = sql::Database::Open(RegistryPath(pf_));
        // The UPDATE has no WHERE, so every row (here only Game) gets a name that climbs out of
        // the program folder, a name Create would refuse for its periods and slash.
        auto st = d.Prepare("UPDATE GameData SET NameOfGame = ?1");
        st.Bind(1, "../" + outside.filename().string());
        st.Run();
    }
    RecordingMessenger m;
    m.answers = {MessageAnswer::Ok};
    // Refused, not NotFound: the row is found, but its name would place the folder outside the
    // program folder, so nothing is removed and precious.txt survives.
    EXPECT_EQ(DeleteGame(pf_, "../" + outside.filename().string(), m), DeleteOutcome::Refused);
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    // The sibling folder lies outside root_, so the test removes it itself.
    fs::remove_all(outside);
}

TEST_F(Registry, ResetReplacesOnlyItsOwnGameDatabase) {
    Create("Game");
    Create("Game2");
    {
        // Both games get a SectorInfo row so that a reset of the wrong database, or of both, would
        // show; the block ends both handles before ResetGame replaces the file.
        auto d = sql::Database::Open(GameDatabasePath(pf_, "Game"));
        d.Exec("INSERT INTO SectorInfo (Sector) VALUES (1)");
        auto d2 = sql::Database::Open(GameDatabasePath(pf_, "Game2"));
        d2.Exec("INSERT INTO SectorInfo (Sector) VALUES (2)");
    }
    // A loose file in Game must be gone afterwards: Reset empties the whole game folder, not only
    // the database.
    WriteFile(root_ / "Game" / "FuelOrganic.txt", "pairs");
    // The registry row is read first so that its LastBustClear can be compared afterwards; Reset
    // changes game data, not the registry.
    const auto rowBefore = FindGame(pf_, "Game");
    const auto before = Snapshot(root_, root_ / "Game");
    RecordingMessenger m;
    CurrentGameSettings s;
    EXPECT_EQ(ResetGame(pf_, "Game", m, s), ResetOutcome::Reset);
    EXPECT_EQ(m.Texts(), (std::vector<std::string>{
                             "This will erase ALL game data including ports and sectors visited. Do you wish to continue?",
                             "Data for game 'Game' has been reset"}));
    // With No preselected, accepting the default choice erases nothing.
    EXPECT_EQ(m.shown[0].preselected, MessageAnswer::No);
    EXPECT_EQ(s.gameDatabasePath, pf_ + "/Game/MORVADataBase.mdb");
    std::vector<std::string> left;
    for (auto& e : fs::directory_iterator(root_ / "Game")) left.push_back(e.path().filename().string());
    // A single entry is expected, so the order of directory_iterator does not matter here.
    EXPECT_EQ(left, std::vector<std::string>{"MORVADataBase.mdb"});
    // Byte for byte the new database equals the template in the program folder, so it is a fresh
    // copy of that template.
    EXPECT_EQ(ReadFile(s.gameDatabasePath), ReadFile(root_ / "MORVADataBase.mdb"));
    // Everything outside Game, Game2's database with its sector 2 row included, matches the
    // snapshot taken before the reset.
    EXPECT_EQ(Snapshot(root_, root_ / "Game"), before);
    EXPECT_EQ(FindGame(pf_, "Game")->lastBustClear, rowBefore->lastBustClear);
}

TEST_F(Registry, ResetRefusals) {
    Create("Game");
    struct Case {
        std::string name;
        MessageAnswer answer;
        ResetOutcome outcome;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"Game", MessageAnswer::No, ResetOutcome::Canceled, "Resetting Database cancelled. No changes made"},
        {"Nothing", MessageAnswer::Yes, ResetOutcome::Missing, "Directory 'Nothing' doesn't exist"},
        {"", MessageAnswer::Yes, ResetOutcome::NoName, "Please enter a game name"},
        // A name no game can have has no folder; the path is never built from it.
        {"../Game", MessageAnswer::Yes, ResetOutcome::Missing, "Directory '../Game' doesn't exist"},
        {"Game/", MessageAnswer::Yes, ResetOutcome::Missing, "Directory 'Game/' doesn't exist"},
    };
    // keep.txt must survive every case, so no cancel or refusal may delete anything.
    WriteFile(root_ / "Game" / "keep.txt", "k");
    for (const auto& c : cases) {
        RecordingMessenger m;
        m.answers = {c.answer};
        CurrentGameSettings s;
        // Each case's name is streamed into its failure messages so the failing case can be
        // identified.
        EXPECT_EQ(ResetGame(pf_, c.name, m, s), c.outcome) << c.name;
        EXPECT_EQ(m.shown.back().text, c.message) << c.name;
        EXPECT_EQ(m.shown.back().icon, MessageIcon::Information) << c.name;
        // Only "../Game" and "Game/" are checked: as paths they could reach the existing Game
        // folder, and the settings path must stay unset for them.
        if (c.name.find_first_of("./") != std::string::npos) {
            EXPECT_TRUE(s.gameDatabasePath.empty()) << c.name;
        }
    }
    EXPECT_TRUE(fs::exists(root_ / "Game" / "keep.txt"));
}

TEST_F(Registry, ResetWithoutTemplateDeletesNothing) {
    Create("Game");
    WriteFile(root_ / "Game" / "keep.txt", "k");
    // With the template removed, Reset has nothing to copy into the folder.
    fs::remove(root_ / "MORVADataBase.mdb");
    RecordingMessenger m;
    CurrentGameSettings s;
    // Failed comes with the closed-files message built from pf_, yet keep.txt and the old database
    // both survive, so the template is checked before the folder is cleared.
    EXPECT_EQ(ResetGame(pf_, "Game", m, s), ResetOutcome::Failed);
    EXPECT_EQ(m.shown.back().text, "Error. Please make sure all files in " + pf_ +
                                       "/Game are closed. Some files might not have been deleted.");
    EXPECT_TRUE(fs::exists(root_ / "Game" / "keep.txt"));
    EXPECT_TRUE(fs::exists(root_ / "Game" / "MORVADataBase.mdb"));
}

}  // namespace
