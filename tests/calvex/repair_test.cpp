// The repair utility on scratch program folders: the order and texts of its messages, what it
// compacts, and that a damaged or missing file is reported and never made worse.
#include "repair.h"

#include "game_registry.h"
#include "sqlite_db.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace morva;

namespace {

// One dialog as the repair asked for it, kept in call order.
struct Shown {
    std::string title;
    std::string text;
    calvex::Buttons buttons;
};

// FakeUi records every dialog and progress call. YesNo questions get the configured answer, and
// any other buttons get Ok.
class FakeUi : public calvex::RepairUi {
public:
    calvex::Answer Show(const std::string& title, const std::string& text, calvex::Buttons buttons) override {
        shown.push_back({title, text, buttons});
        // Whether the progress window was open at each dialog. This lets a test check that the
        // final report appears while progress is still shown.
        progressOpenAtShow.push_back(progressOpen);
        if (buttons == calvex::Buttons::YesNo) return answer;
        return calvex::Answer::Ok;
    }
    void ShowProgress(const std::string& title, int maximum) override {
        progressTitle = title;
        progressMax = maximum;
        progressOpen = true;
    }
    void SetProgress(int value) override { progress.push_back(value); }
    void SetProgressText(const std::string& text) override { progressTexts.push_back(text); }
    void CloseProgress() override { progressOpen = false; }
    void ProcessEvents() override {}

    // Defaults to Yes, so the repair runs unless a test answers No.
    calvex::Answer answer = calvex::Answer::Yes;
    std::vector<Shown> shown;
    std::string progressTitle;
    int progressMax = 0;
    bool progressOpen = false;
    std::vector<int> progress;
    std::vector<std::string> progressTexts;
    std::vector<bool> progressOpenAtShow;
};

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

// Every file under root as relative path -> bytes.
std::map<std::string, std::string> Files(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = ReadFile(e.path());
    return files;
}

// Opened read-only so that counting rows cannot alter the file under test.
int SectorRows(const fs::path& db) {
    auto d = sql::Database::Open(db.string(), sql::OpenMode::ReadOnly);
    auto st = d.Prepare("SELECT count(*) FROM SectorInfo");
    st.Step();
    return st.ColumnInt(0);
}

// The folder name adds the process id to the test name so concurrent runs do not share it. Each
// test starts from a program folder holding the shipped template.
class Calvex : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("morva_calvex_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
        fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", root_ / "MORVADataBase.mdb");
    }
    void TearDown() override { fs::remove_all(root_); }

    // db::CreateGame registers the game and makes its folder. The Messenger answers Ok to
    // everything, and ASSERT stops the test if creation does not finish.
    void AddGame(const std::string& name) {
        struct Quiet : db::Messenger {
            db::MessageAnswer Show(const db::Message&) override { return db::MessageAnswer::Ok; }
        } quiet;
        db::GameForm f;
        f.name = name;
        f.telnetAddress = "127.0.0.1";
        CurrentGameSettings s;
        ASSERT_EQ(db::CreateGame(root_.string(), f, quiet, s, 1).outcome, db::FormOutcome::Done);
    }
    // Fills a game database with sectors and deletes most again, leaving free pages.
    void FillAndThin(const std::string& name, int keep) {
        // 3000 rows of 200-byte text are inserted and all but the first keep rows deleted, in one
        // transaction. The file then holds many free pages that compaction can drop.
        auto d = sql::Database::Open(Game(name).string());
        sql::Transaction tx(d);
        auto ins = d.Prepare("INSERT INTO SectorInfo (Sector, FighterText) VALUES (?1, ?2)");
        for (int s = 1; s <= 3000; ++s) {
            // The statement is reset after each Run so it can be bound and run again.
            ins.Bind(1, s).Bind(2, std::string(200, 'x'));
            ins.Run();
            ins.Reset();
        }
        auto del = d.Prepare("DELETE FROM SectorInfo WHERE Sector > ?1");
        del.Bind(1, keep);
        del.Run();
        tx.Commit();
    }
    // Where a registered game's database lives: root/name/MORVADataBase.mdb.
    fs::path Game(const std::string& name) { return root_ / name / "MORVADataBase.mdb"; }
    std::string P(const fs::path& p) { return p.string(); }

    fs::path root_;
};

// Without the GameData.mdb registry, only one message appears and no progress window opens.
TEST_F(Calvex, MissingRegistryIsTheOnlyMessage) {
    FakeUi ui;
    calvex::RunRepair(root_, ui);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, "Cannot find " + P(root_ / "GameData.mdb"));
    EXPECT_TRUE(ui.progressTitle.empty());
}

TEST_F(Calvex, AnsweringNoChangesNothing) {
    AddGame("A");
    const auto before = Files(root_);
    FakeUi ui;
    // Answering No to the first question must stop the run before anything is written.
    ui.answer = calvex::Answer::No;
    auto r = calvex::RunRepair(root_, ui);
    EXPECT_FALSE(r.started);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[0].title, "ATTENTION");
    EXPECT_EQ(ui.shown[0].buttons, calvex::Buttons::YesNo);
    // Lines in these texts are separated by a bare "\r".
    EXPECT_EQ(ui.shown[0].text,
              "This utility will repair ALL the databases for the MORVA located within the directory and "
              "subdirectories of " +
                  P(root_) + "\r\r!! MORVA MUST NOT BE RUNNING !!\r\rDo you wish to continue?");
    EXPECT_EQ(ui.shown[1].text, "NO Databases repaired");
    EXPECT_EQ(Files(root_), before);
}

TEST_F(Calvex, GameWhoseFolderWasDeletedByHandIsListedAsNotFound) {
    AddGame("Alpha");
    AddGame("Beta");
    AddGame("Gamma");
    FillAndThin("Alpha", 10);
    // Beta's folder is deleted while Beta stays registered.
    fs::remove_all(root_ / "Beta");
    const auto sizeBefore = fs::file_size(Game("Alpha"));
    FakeUi ui;
    auto r = calvex::RunRepair(root_, ui);
    EXPECT_FALSE(r.failed);
    ASSERT_EQ(ui.shown.size(), 2u);
    // Repaired databases are listed registry first, then the games in registry order, followed by
    // the part for games not found.
    EXPECT_EQ(ui.shown[1].text, "The following databases were repaired\r\r" + P(root_ / "GameData.mdb") + "\r" +
                                    P(Game("Alpha")) + "\r" + P(Game("Gamma")) +
                                    "\r\rThe following databases were NOT repaired because the database could "
                                    "not be found\r\r" +
                                    P(Game("Beta")));
    EXPECT_EQ(ui.progressTitle, "Database Repair Status");
    EXPECT_EQ(ui.progressMax, 105);
    // Beta adds no progress value because it is skipped, not repaired.
    EXPECT_EQ(ui.progress, (std::vector<int>{0, 5, 38, 105}));  // Beta sets no progress
    // The window names the database it works on and stays up beside the final report.
    EXPECT_EQ(ui.progressTexts, (std::vector<std::string>{"Repairing " + P(root_ / "GameData.mdb"),
                                                          "Repairing " + P(Game("Alpha")),
                                                          "Repairing " + P(Game("Gamma")), "Done"}));
    // The final report is shown while progress is still open, and the window is closed afterwards.
    EXPECT_TRUE(ui.progressOpenAtShow[1]);
    EXPECT_FALSE(ui.progressOpen);
    // Compacted, nothing lost, no copies left behind, the registry still lists all three.
    EXPECT_LT(fs::file_size(Game("Alpha")), sizeBefore / 4);
    EXPECT_EQ(SectorRows(Game("Alpha")), 10);
    EXPECT_FALSE(fs::exists(root_ / "GameData_Compact.mdb"));
    EXPECT_FALSE(fs::exists(root_ / "Alpha" / "MORVADataBase_Compact.mdb"));
    // The missing game is still registered; the repair does not change the registry's list.
    EXPECT_EQ(db::ListGameNames(root_.string()), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_FALSE(fs::exists(root_ / "Beta"));
}

TEST_F(Calvex, AllGamesPresentShowsNoNotFoundPart) {
    AddGame("Alpha");
    FakeUi ui;
    calvex::RunRepair(root_, ui);
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text,
              "The following databases were repaired\r\r" + P(root_ / "GameData.mdb") + "\r" + P(Game("Alpha")));
}

// Registry damage is tried four ways: half the file, 60 bytes inside the header, one repeated byte
// throughout, and a kept header with zeroed pages.
TEST_F(Calvex, DamagedRegistryIsReportedAndLeftByteForByte) {
    AddGame("Alpha");
    const std::string good = ReadFile(root_ / "GameData.mdb");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cut short", good.substr(0, good.size() / 2)},
        {"cut inside the header", good.substr(0, 60)},
        {"garbage", std::string(good.size(), '\x5a')},
        {"empty pages", good.substr(0, 100) + std::string(good.size() - 100, '\0')},
    };
    for (const auto& [what, bytes] : cases) {
        WriteFile(root_ / "GameData.mdb", bytes);
        const auto before = Files(root_);
        FakeUi ui;
        auto r = calvex::RunRepair(root_, ui);
        EXPECT_EQ(r.damaged, std::vector<std::string>{P(root_ / "GameData.mdb")}) << what;
        EXPECT_TRUE(r.repaired.empty()) << what;
        ASSERT_EQ(ui.shown.size(), 2u) << what;
        EXPECT_NE(ui.shown[1].text.find("because the database is damaged"), std::string::npos) << what;
        // Every file, including the damaged registry, is unchanged, and no copy or journal is left
        // beside it.
        EXPECT_EQ(Files(root_), before) << what << ": nothing written, nothing left beside it";
    }
}

TEST_F(Calvex, DamagedGameDatabaseIsLeftAndTheOthersAreRepaired) {
    AddGame("Alpha");
    AddGame("Beta");
    const std::string good = ReadFile(Game("Alpha"));
    // Alpha is cut to a third of its bytes.
    const std::string damaged = good.substr(0, good.size() / 3);
    WriteFile(Game("Alpha"), damaged);
    FakeUi ui;
    auto r = calvex::RunRepair(root_, ui);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.damaged, std::vector<std::string>{P(Game("Alpha"))});
    EXPECT_EQ(r.repaired, (std::vector<std::string>{P(root_ / "GameData.mdb"), P(Game("Beta"))}));
    EXPECT_EQ(ReadFile(Game("Alpha")), damaged);
    std::vector<std::string> alphaFiles;
    for (auto& e : fs::directory_iterator(root_ / "Alpha")) alphaFiles.push_back(e.path().filename().string());
    // Only the damaged file itself remains in Alpha's folder: no copy, journal or log.
    EXPECT_EQ(alphaFiles, std::vector<std::string>{"MORVADataBase.mdb"});
}

TEST_F(Calvex, LeftoverCompactionCopiesAreDeletedFirst) {
    AddGame("Alpha");
    WriteFile(root_ / "GameData_Compact.mdb", "old copy");
    WriteFile(root_ / "Alpha" / "MORVADataBase_Compact.mdb", "old copy");
    // A journal is left too, so a stale side file of the copy is also removed.
    WriteFile(root_ / "Alpha" / "MORVADataBase_Compact.mdb-journal", "stale journal");
    FakeUi ui;
    auto r = calvex::RunRepair(root_, ui);
    EXPECT_EQ(r.repaired.size(), 2u);
    EXPECT_FALSE(fs::exists(root_ / "GameData_Compact.mdb"));
    EXPECT_FALSE(fs::exists(root_ / "Alpha" / "MORVADataBase_Compact.mdb"));
    EXPECT_FALSE(fs::exists(root_ / "Alpha" / "MORVADataBase_Compact.mdb-journal"));
}

TEST_F(Calvex, FailingStepEndsTheRunAndLeavesTheDatabase) {
    AddGame("Alpha");
    AddGame("Beta");
    FillAndThin("Alpha", 5);
    // A copy that cannot be deleted stops the run before Alpha is touched.
    fs::create_directories(root_ / "Alpha" / "MORVADataBase_Compact.mdb" / "x");
    const std::string alpha = ReadFile(Game("Alpha"));
    const std::string beta = ReadFile(Game("Beta"));
    FakeUi ui;
    auto r = calvex::RunRepair(root_, ui);
    EXPECT_TRUE(r.failed);
    ASSERT_EQ(ui.shown.size(), 2u);
    // rfind from position 0 returning 0 means the text starts with this phrase.
    EXPECT_EQ(ui.shown[1].text.rfind("The repair stopped because a step failed:", 0), 0u);
    EXPECT_EQ(ReadFile(Game("Alpha")), alpha);
    EXPECT_EQ(ReadFile(Game("Beta")), beta);
    // The registry was repaired before the failure, and Beta is never reached, so the run ends
    // rather than moving on.
    EXPECT_EQ(r.repaired, std::vector<std::string>{P(root_ / "GameData.mdb")});
    EXPECT_FALSE(ui.progressOpen);
}

TEST_F(Calvex, WorkLeftInAWriteAheadLogIsKept) {
    AddGame("Alpha");
    // A game database as a crash leaves it: committed rows only in its -wal file.
    fs::path live = root_ / "live.mdb";
    fs::copy_file(root_ / "MORVADataBase.mdb", live);
    {
        auto d = sql::Database::Open(live.string());
        // Turning off automatic checkpoints keeps the committed inserts in the -wal file. Both
        // copies are made while the connection is still open, because closing the last connection
        // would checkpoint the log into the file and delete it.
        d.Exec("PRAGMA wal_autocheckpoint=0");
        d.Exec("INSERT INTO SectorInfo (Sector) VALUES (1), (2), (3)");
        ASSERT_GT(fs::file_size(live.string() + "-wal"), 0u);
        fs::copy_file(live, Game("Alpha"), fs::copy_options::overwrite_existing);
        fs::copy_file(live.string() + "-wal", Game("Alpha").string() + "-wal");
    }
    // Only the scratch database is removed; Alpha keeps its copied file and -wal.
    fs::remove(live);
    FakeUi ui;
    auto r = calvex::RunRepair(root_, ui);
    EXPECT_EQ(r.repaired.size(), 2u);
    // The log has been folded in: the -wal is gone and the three rows are in the file.
    EXPECT_FALSE(fs::exists(Game("Alpha").string() + "-wal"));
    EXPECT_EQ(SectorRows(Game("Alpha")), 3);
}

// A crash can leave committed rows in the -wal of a damaged file: closing the check must not
// fold them into the damaged file, nor delete the log.
TEST_F(Calvex, DamagedGameDatabaseWithAWriteAheadLogIsLeftAsItWas) {
    AddGame("Alpha");
    fs::path live = root_ / "live.mdb";
    fs::copy_file(root_ / "MORVADataBase.mdb", live);
    // The page number of the Port table's root page. The damage is placed there because that page
    // was not rewritten by the logged inserts.
    std::int64_t portPage = 0;
    {
        auto d = sql::Database::Open(live.string());
        d.Exec("PRAGMA wal_autocheckpoint=0");
        auto st = d.Prepare("SELECT rootpage FROM sqlite_schema WHERE name = 'Port'");
        ASSERT_TRUE(st.Step());
        portPage = st.ColumnInt64(0);
        d.Exec("INSERT INTO SectorInfo (Sector) VALUES (1), (2), (3)");
        fs::copy_file(live, Game("Alpha"), fs::copy_options::overwrite_existing);
        fs::copy_file(live.string() + "-wal", Game("Alpha").string() + "-wal");
    }
    fs::remove(live);
    // The Port table's page is not in the log; garbage there fails the check.
    std::string bytes = ReadFile(Game("Alpha"));
    // Pages are taken as 4096 bytes, and page n starts at byte (n - 1) x 4096. The assertion makes
    // sure the file extends past that page.
    ASSERT_GT(bytes.size(), static_cast<std::size_t>(portPage * 4096));
    std::fill_n(bytes.begin() + (portPage - 1) * 4096, 4096, '\x5a');
    WriteFile(Game("Alpha"), bytes);
    const auto before = Files(root_ / "Alpha");
    // The database and its -wal, with no -shm yet.
    ASSERT_EQ(before.size(), 2u);
    FakeUi ui;
    auto r = calvex::RunRepair(root_, ui);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.damaged, std::vector<std::string>{P(Game("Alpha"))});
    const auto after = Files(root_ / "Alpha");
    ASSERT_EQ(after.size(), before.size()) << "the -wal must stay, no -shm is left";
    // every file is byte-identical afterwards; at() throws if a file vanished, and the size check
    // above catches any added file.
    for (const auto& [name, content] : before) EXPECT_TRUE(after.at(name) == content) << name << " changed";
}

TEST_F(Calvex, RegisteredNameOutsideTheFolderIsNeverTouched) {
    AddGame("Alpha");
    fs::path outside = root_.string() + "_outside";
    fs::create_directories(outside);
    fs::copy_file(root_ / "MORVADataBase.mdb", outside / "MORVADataBase.mdb");
    const std::string bytes = ReadFile(outside / "MORVADataBase.mdb");
    {
        auto d = sql::Database::Open((root_ / "GameData.mdb").string());
        auto st = d.Prepare("UPDATE GameData SET NameOfGame = ?1");
        // The registered name climbs out of the program folder to a sibling folder holding a real
        // database.
        st.Bind(1, "../" + outside.filename().string());
        st.Run();
    }
    FakeUi ui;
    auto r = calvex::RunRepair(root_, ui);
    // The escaping name is reported as not found instead of being repaired.
    EXPECT_EQ(r.notFound.size(), 1u);
    EXPECT_EQ(ReadFile(outside / "MORVADataBase.mdb"), bytes);
    // The sibling folder lies outside root_, so TearDown would not remove it.
    fs::remove_all(outside);
}

}  // namespace
