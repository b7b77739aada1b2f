// The "Analyze CIM" and "CIM Choices" dialogs: what they open, in which order, and their state
// each time they are opened.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "cim_windows.h"
#include "stream_harness.h"

namespace morva::test {
namespace {

// Builds the one QApplication on the first call and returns it on later calls; each test calls it
// before making any widget, since Qt widgets need an application object. argc and argv are static
// because QApplication keeps references to them for as long as it lives.
QApplication& App() {
    static int argc = 1;
    static char name[] = "cim_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Returns the first push button among all descendants of w whose text matches exactly, or null
// when none does, so a relabelled button turns the later click into a null dereference.
QPushButton* Button(QWidget* w, const QString& text) {
    for (auto* b : w->findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}

// Dead ends is checked before paired ports, yet pairedPortList is expected first, so the order of
// opening comes from the dialog and not from the order of the clicks; each int is recorded as the
// dialog passed it.
TEST(CimWindows, ChoicesOpenTheCheckedListsInOrder) {
    App();
    frmChoices choices;
    std::vector<std::pair<QString, int>> opened;
    choices.open = [&](const QString& key, int arg) { opened.emplace_back(key, arg); };
    choices.show();
    choices.DeadEnds()->setChecked(true);
    choices.PairedPorts()->setChecked(true);
    Button(&choices, "OK")->click();
    EXPECT_FALSE(choices.isVisible());
    EXPECT_EQ(opened, (std::vector<std::pair<QString, int>>{{"pairedPortList", 0}, {"frmDeadEnds", 1}}));
    // Cleared each time it opens; Cancel opens nothing.
    choices.show();
    EXPECT_FALSE(choices.PairedPorts()->isChecked() || choices.EvilPairs()->isChecked() ||
                 choices.DeadEnds()->isChecked());
    // A box checked and then cancelled must add nothing, so opened still holds the two entries
    // from OK.
    choices.EvilPairs()->setChecked(true);
    Button(&choices, "Cancel")->click();
    EXPECT_EQ(opened.size(), 2u);
}

TEST(CimWindows, ChoicesForListsNotBuiltYetAreDisabled) {
    App();
    frmChoices choices;
    // Only pairedPortList reports as available, so only its box stays enabled when the dialog is
    // shown.
    choices.available = [](const QString& key) { return key == "pairedPortList"; };
    choices.show();
    EXPECT_TRUE(choices.PairedPorts()->isEnabled());
    EXPECT_FALSE(choices.EvilPairs()->isEnabled());
    EXPECT_FALSE(choices.DeadEnds()->isEnabled());
}

TEST(CimWindows, NowAnalysesAndOpensChoicesOfflineKeepsTheCapture) {
    App();
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    // The capture goes into the game's folder, where the "Now" analysis reads it; the Offline run
    // must leave it unprocessed.
    fs::copy_file(fs::path(MORVA_TEST_DATA_DIR) / "data" / "cim4.txt", dir.Path() / "cim4.txt");
    QWidget parent;
    CimWindows windows(&parent, h.engine, [](const QString&, int) {});

    windows.ShowAnalyzeCim();
    EXPECT_TRUE(windows.WhenCim()->NowOption()->isChecked());
    windows.WhenCim()->OfflineOption()->setChecked(true);
    Button(windows.WhenCim(), "Ok")->click();
    EXPECT_FALSE(windows.Choices()->isVisible());
    EXPECT_FALSE(fs::exists(dir.Path() / "refinecim.txt"));

    windows.ShowAnalyzeCim();  // "Now" is selected again
    Button(windows.WhenCim(), "Ok")->click();
    EXPECT_TRUE(windows.Choices()->isVisible());
    // Closed first so that One reads the finished writes through its own connection; three Port
    // rows come from the capture.
    h.engine.Store().Close();
    EXPECT_EQ(One(h.state.game.gameDatabasePath, "SELECT COUNT(*) FROM Port"), "3");
}

}  // namespace
}  // namespace morva::test
