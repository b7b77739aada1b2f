// The game management windows: what they show and that their boxes reach the core.
#include "game_dialogs.h"
#include "test_support.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using namespace morva;
using namespace morva::db;
using namespace morva::db::test;

namespace {

// Adds one QApplication to the program-folder fixture; the dialogs' widgets need it to exist
// before any of them is built.
class Dialogs : public ProgramFolder {
protected:
    static void SetUpTestSuite() {
        // argc and argv are static because QApplication keeps a reference to argc and reads argv
        // after its constructor returns, so both must outlive it.
        static int argc = 1;
        static char name[] = "dialogs_test";
        static char* argv[] = {name, nullptr};
        // It is made only when none exists and is never deleted, so it lasts for the rest of the
        // process.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
};

TEST_F(Dialogs, CreateShowsItsDefaultsAndTheLoweredEscapeSector) {
    RecordingMessenger m;
    CurrentGameSettings s;
    CreateGameDialog d(pf_, s, &m);
    const auto& w = d.Widgets();
    EXPECT_EQ(w.txtPort->text(), "23");
    EXPECT_EQ(w.txtSize->text(), "5000");
    EXPECT_EQ(w.txtEscape->text(), "1");
    EXPECT_EQ(w.txtDays->text(), "14");
    EXPECT_EQ(w.cboEmulation->currentText(), "ANSI");
    EXPECT_TRUE(w.optNo->isChecked());
    EXPECT_FALSE(w.chkDefault->isChecked());

    w.txtName->setText("Game");
    w.txtAddress->setText("127.0.0.1");
    // 6000 is above the default universe size of 5000, so OnCreate lowers it and writes 5000 back
    // into the box.
    w.txtEscape->setText("6000");
    w.optYes->setChecked(true);
    // With no refusal, OnCreate accepts the dialog and shows no message at all.
    d.OnCreate();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(w.txtEscape->text(), "5000");
    EXPECT_EQ(d.CreatedName(), "Game");
    EXPECT_TRUE(FindGame(pf_, "Game")->payAllTolls);
    EXPECT_TRUE(m.shown.empty());
}

TEST_F(Dialogs, CreateStaysOpenOnARefusal) {
    RecordingMessenger m;
    CurrentGameSettings s;
    CreateGameDialog d(pf_, s, &m);
    // The period causes a refusal: the dialog is not accepted, and its single message goes through
    // the messenger passed in.
    d.Widgets().txtName->setText("a.b");
    d.OnCreate();
    EXPECT_NE(d.result(), QDialog::Accepted);
    EXPECT_EQ(m.Texts(), std::vector<std::string>{"You can not use periods in the name of the game"});
}

TEST_F(Dialogs, ModifyFillsFromTheTypedNameAndFromEachPick) {
    Create("First");
    Create("Second");
    // Second is changed through ModifyGame so that its fields differ from First's; a fill taken
    // from the wrong row would then show.
    GameForm f = FormFromRow(*FindGame(pf_, "Second"));
    f.telnetAddress = "second.example";
    f.terminalEmulation = "DEC-VT100";
    f.payAllTolls = true;
    RecordingMessenger m;
    ASSERT_EQ(ModifyGame(pf_, f, m).outcome, FormOutcome::Done);

    // The typed name "first" selects "First", so names match without regard to case.
    ModifyGameDialog d(pf_, "first", &m);
    const auto& w = d.Widgets();
    EXPECT_EQ(w.cboName->count(), 2);
    EXPECT_EQ(w.cboName->currentText(), "First");
    EXPECT_EQ(w.txtAddress->text(), "127.0.0.1");
    EXPECT_EQ(w.cboEmulation->currentText(), "ANSI");
    EXPECT_TRUE(w.optNo->isChecked());
    // First was created first, so it holds the default and the box starts checked.
    EXPECT_TRUE(w.chkDefault->isChecked());

    w.cboName->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's pick, so the test
    // emits it to run the dialog's refill.
    emit w.cboName->activated(1);
    EXPECT_EQ(w.txtAddress->text(), "second.example");
    EXPECT_EQ(w.cboEmulation->currentText(), "DEC-VT100");
    EXPECT_TRUE(w.optYes->isChecked());
    EXPECT_FALSE(w.optNo->isChecked());
    EXPECT_FALSE(w.chkDefault->isChecked());

    // Clicking the box makes the shown game the default at once, before Modify.
    w.chkDefault->click();
    EXPECT_EQ(Defaults(), std::vector<std::string>{"Second"});
}

TEST_F(Dialogs, SwitchPreselectsTheDefaultAndOpensTheChosenGame) {
    Create("First");
    Create("Second", true);
    CurrentGameSettings s;
    RecordingMessenger m;
    SwitchDatabasesDialog d(pf_, s, &m);
    // Second was created with the default flag, so the list opens on it; index 0 is First.
    EXPECT_EQ(d.NameList()->currentText(), "Second");
    d.NameList()->setCurrentIndex(0);
    bool switched = false;
    // The lambda captures switched by reference; gameSwitched carries whether the chosen game
    // opened.
    QObject::connect(&d, &SwitchDatabasesDialog::gameSwitched, [&](bool opened) { switched = opened; });
    d.OnSwitch();
    EXPECT_TRUE(switched);
    EXPECT_EQ(s.currentGameName, "First");
    EXPECT_EQ(s.gameDatabasePath, pf_ + "/First/MORVADataBase.mdb");
}

}  // namespace
