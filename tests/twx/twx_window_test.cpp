// The TWX window's run: captions by mode, processing after a good import, a refused file's
// message, the abort text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include "frm_twx.h"
#include "morva_support.h"
#include "stream_harness.h"
#include "twx_file.h"

namespace morva::test {
namespace {

// Builds the QApplication on the first call and returns the same one after that, because widgets
// can only be made once it exists. argc and argv are static because QApplication keeps referring
// to them for as long as it lives.
QApplication& App() {
    static int argc = 1;
    static char name[] = "twx_window_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(TwxWindow, RunsImportThenProcessesOrReports) {
    App();
    TempDir dir;
    // The database gets three sectors, each with one warp, so the export below has exactly three
    // sectors to write. The inner block closes the connection before the export opens the file.
    const std::string db = NewGameDatabase(dir.Path());
    {
        sql::Database d = sql::Database::Open(db);
        d.Exec("INSERT INTO WarpUniverse(Sector, WarpOne) VALUES(1, 2), (2, 1), (3, 1);");
    }
    const std::string file = (dir.Path() / "u.twx").string();
    ASSERT_FALSE(twx::ExportTWX(db, file, 3).failed);

    // These counters record how often the window calls releaseDatabase and the function that
    // computePairs returns, so the test can tell whether processing after an import ran.
    int pairsRun = 0, released = 0;
    std::vector<std::string> messages;
    frmTWX::Context c;
    c.databasePath = [db] { return db; };
    c.universeSize = [] { return 3; };
    c.releaseDatabase = [&] { ++released; };
    c.computePairs = [&] { return std::function<void()>([&] { ++pairsRun; }); };
    frmTWX w(c);
    w.showMessage = [&](const QString& t) { messages.push_back(t.toStdString()); };

    w.SetImportMode(false);
    EXPECT_EQ(w.windowTitle(), "Export File in TWX Format");
    EXPECT_EQ(w.StartButton()->text(), "EXPORT");
    EXPECT_TRUE(w.ProcessOnCompletion()->isHidden());
    EXPECT_FALSE(w.ProcessOnCompletion()->isChecked());
    w.SetImportMode(true);
    EXPECT_EQ(w.windowTitle(), "Import File in TWX Format");
    EXPECT_EQ(w.AbortButton()->text(), "ABORT Import");
    EXPECT_EQ(w.IdleLabel()->text(), "Import Not Running");
    EXPECT_TRUE(w.ProcessOnCompletion()->isChecked());

    w.show();
    w.FileBox()->setText(QString::fromStdString(file));
    // Import mode checks ProcessOnCompletion, so a good import runs the pairs work once, releases
    // the database once and closes the window.
    w.Start();
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(pairsRun, 1);
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(w.isVisible());  // "Close This Form On Completion"
    EXPECT_EQ(w.StatusLine()->text(), "3 sectors imported");

    // A refused file: its message, no processing, the window stays.
    w.show();
    // This content is not in TWX form, so the import refuses the file before anything is stored.
    std::ofstream(dir.Path() / "bad.twx") << "not a twx file";
    w.FileBox()->setText(QString::fromStdString((dir.Path() / "bad.twx").string()));
    w.Start();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Invalid File: " + (dir.Path() / "bad.twx").string() + "\nNot A TWX File");
    EXPECT_EQ(pairsRun, 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.Bar()->isVisible());

    // Abort during the run.
    w.FileBox()->setText(QString::fromStdString(file));
    // onSector is given each sector number as it is handled. Clicking ABORT at sector 2 ends the
    // run partway, and afterwards the abort flag must be back to false so the next run can start.
    w.onSector = [&](int s) {
        if (s == 2) w.AbortButton()->click();
    };
    w.Start();
    EXPECT_EQ(w.StatusLine()->text(), "Import Aborted. Some Data May Be Incomplete. Please Reimport the Data");
    EXPECT_EQ(pairsRun, 1);
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(w.abortImportExport);
    EXPECT_TRUE(w.StartButton()->isVisible());
    EXPECT_FALSE(w.AbortButton()->isVisible());

    // Rows the database refuses are skipped, and the player is told.
    w.onSector = nullptr;
    {
        sql::Database d = sql::Database::Open(db);
        // With this trigger every insert fails with the text "refused", so all 3 sectors are
        // rejected. The single message must count them and carry the database's own error text.
        d.Exec("DELETE FROM WarpUniverse; CREATE TRIGGER refuse BEFORE INSERT ON WarpUniverse "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    messages.clear();
    w.Start();
    ASSERT_EQ(messages.size(), 1u);
    // rfind with position 0 only matches at the start, so this checks that the message begins with
    // this text.
    EXPECT_EQ(messages[0].rfind("Not recorded: 3 of 3 sectors could not be stored (", 0), 0u) << messages[0];
    EXPECT_NE(messages[0].find("refused"), std::string::npos) << messages[0];

    // The other kind of run starts with a clean status line and says when it is done.
    w.SetImportMode(false);
    EXPECT_TRUE(w.StatusLine()->text().isEmpty());
    w.FileBox()->setText(QString::fromStdString((dir.Path() / "out.twx").string()));
    w.CloseOnCompletion()->setChecked(false);
    w.Start();
    EXPECT_EQ(w.StatusLine()->text(), "3 sectors exported");
}

}  // namespace
}  // namespace morva::test
