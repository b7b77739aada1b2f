// The calculator windows' own logic: ship lists keyed by ship number, the missing-data
// messages, the quasar window's equal-blasts text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include "calculator_windows.h"
#include "calculators.h"
#include "stream_harness.h"

namespace morva::test {
namespace {

// A single QApplication is made on the first call and reused by every test, because Qt allows only
// one per process and widgets need it to exist. argc and argv are static because QApplication
// keeps referring to them for its lifetime.
QApplication& App() {
    static int argc = 1;
    static char name[] = "calculator_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// Each message a calculator window shows is recorded as "title: text", so tests read it without
// any dialog opening.
struct Messages {
    std::vector<std::string> shown;
    // databasePath captures the path by value. showMessage captures this, so the Messages object
    // must outlive every window built from the context.
    CalculatorContext Context(const std::string& db) {
        CalculatorContext c;
        c.databasePath = [db] { return db; };
        c.showMessage = [this](const QString& title, const QString& text) {
            shown.push_back(title.toStdString() + ": " + text.toStdString());
        };
        return c;
    }
};

TEST(CalculatorWindows, ShipCaptureUsesTheCatalogByShipNumber) {
    TempDir dir;
    App();
    const std::string db = NewGameDatabase(dir.Path());
    Messages m;
    // This window reads a fresh game whose ShipCapture table has no rows.
    frmShipCaptureCalculator empty(m.Context(db));
    empty.LoadShips();
    empty.Calculate();
    // Calculating with no ships gives exactly one message, which points the player to "Examine
    // Ship Specs".
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_NE(m.shown[0].find("Examine Ship Specs"), std::string::npos);
    {
        // The connection lives only inside the block, so it is closed before the window reads the
        // same file.
        sql::Database d = sql::Database::Open(db);
        // Not every ship seen: numbers 1, 3 and 16.
        d.Exec("INSERT INTO ShipCapture VALUES(16, 'Interdictor Cruiser', 5, 15, 0);"
               "INSERT INTO ShipCapture VALUES(1, 'Merchant Cruiser', 20, 40, 5000);"
               "INSERT INTO ShipCapture VALUES(3, 'Missile Frigate', 40, 20, 10000);");
    }
    frmShipCaptureCalculator w(m.Context(db));
    w.LoadShips();
    // The rows were inserted as 16, 1, 3, yet item 2 is ship 16. The combo lists ships in
    // ship-number order, so an index is a position in that order and not a ship number.
    ASSERT_EQ(w.Combo1->count(), 3);
    EXPECT_EQ(w.Combo1->itemText(2), "Interdictor Cruiser");
    w.Combo1->setCurrentIndex(1);  // Missile Frigate: defensive 2.0, 10,000 shields
    w.Combo2->setCurrentIndex(2);  // Interdictor Cruiser: offensive 0.5
    w.txtFighters->setText("1001");
    // Here Option4 selects shields as a percent of the maximum. Ship odds are stored in tenths, so
    // 20 is 2.0. With 1001 fighters counted as 1000 and 50% of 10,000 shields, (1000 x 2 + 5000 x
    // 2) / 0.5 = 24000.
    w.Option4->setChecked(true);
    w.txtShieldPercent->setText("50");
    w.Calculate();
    EXPECT_EQ(w.lblFightersRequired->text(), "24000");  // (1000 x 2 + 5000 x 2) / 0.5
    // Still one message, because a successful calculation adds none.
    EXPECT_EQ(m.shown.size(), 1u);
}

TEST(CalculatorWindows, MissingReferenceRowsAndQuasarTexts) {
    TempDir dir;
    App();
    const std::string db = NewGameDatabase(dir.Path());
    Messages m;
    {
        sql::Database d = sql::Database::Open(db);
        // The reference row for class 3 is removed, so that class has no data.
        d.Exec("DELETE FROM PortBuild WHERE PortType = 3");
    }
    frmportbuilder port(m.Context(db));
    // Index 2 is "Class 3 - SBB", the entry whose row was just deleted.
    port.Combo1->setCurrentIndex(2);
    port.Calculate();
    ASSERT_EQ(m.shown.size(), 1u);
    EXPECT_NE(m.shown[0].find("Class 3 - SBB"), std::string::npos);
    {
        sql::Database d = sql::Database::Open(db);
        d.Exec("INSERT INTO PortBuild VALUES(3, 10, 100, 20, 200, 30, 300, 10, 5000);");
    }
    // The same window recalculates after the row is inserted, and the expected results show it
    // reads the database on each Calculate.
    port.Calculate();
    // values[7] shows the last column of the row, the cost 5000.
    EXPECT_EQ(port.values[7]->text(), "5000");
    EXPECT_EQ(m.shown.size(), 1u);
    port.Combo1->setCurrentIndex(7);  // the shipped days of a BBB port; its fee was never published
    port.Calculate();
    // values[6] holds the days, 10. The BBB row has no cost, which is shown as "unknown" and not
    // as 0.
    EXPECT_EQ(port.values[6]->text(), "10");
    EXPECT_EQ(port.values[7]->text(), "unknown");

    // An empty database path means no game is open.
    frmcidatelcalculator citadel(m.Context(""));
    citadel.Calculate();
    EXPECT_NE(m.shown.back().find("Open a game first"), std::string::npos);

    frmQuasarCalculator q(m.Context(db));
    q.txtBlast1->setText("1000");
    q.txtBlast2->setText("1000");
    q.Calculate();
    EXPECT_EQ(m.shown.back(), std::string("ATTENTION: ") + calc::kQuasarIncomplete);  // no kind chosen
    q.Option2->setChecked(true);
    q.Calculate();
    // Equal blasts give setting 0, and the fuel text says the setting cannot be known.
    EXPECT_EQ(q.lblQuasarSetting->text(), "0");
    EXPECT_EQ(q.lblFuelRemaining->text(), calc::kQuasarSettingUnknown);
    q.txtBlast2->setText("800");
    q.Calculate();
    // Option2 is the atmospheric case, matching the Atmospheric row of the arithmetic tests: 1000
    // then 800 gives 6400.
    EXPECT_EQ(q.lblFuelRemaining->text(), "6400");
    q.txtBlast1->setText("2,000");
    q.txtBlast2->setText("1,600");
    q.Calculate();
    // With comma-grouped input, 2,000 then 1,600 is the same 20% drop at twice the size, so the
    // fuel doubles to 12800.
    EXPECT_EQ(q.lblFuelRemaining->text(), "12800");
    q.txtBlast2->setText("16OO");  // letters O, not zeros
    q.Calculate();
    EXPECT_EQ(m.shown.back(), "ATTENTION: Second Blast \"16OO\" is not a number.");
    // A box that is not a number leaves the previous result on screen.
    EXPECT_EQ(q.lblFuelRemaining->text(), "12800");
}

TEST(CalculatorWindows, AGameWithoutReferenceRowsUsesTheTemplates) {
    TempDir dir;
    App();
    const std::string db = NewGameDatabase(dir.Path());
    {
        sql::Database d = sql::Database::Open(db);
        // An emptied citadel table makes every level missing from the game database.
        d.Exec("DELETE FROM citadel");  // a game made before the numbers were shipped
    }
    Messages m;
    CalculatorContext context = m.Context(db);
    // templatePath points at the shipped template in the program directory. The expected results
    // show that the missing rows are read from it, with no message.
    context.templatePath = [] { return (std::filesystem::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb").string(); };
    frmcidatelcalculator citadel(context);
    citadel.Combo1->setCurrentIndex(4);  // M - Earth
    citadel.Combo2->setCurrentIndex(2);  // Level 3
    citadel.Calculate();
    EXPECT_TRUE(m.shown.empty());
    QStringList shown;
    for (QLabel* v : citadel.values) shown << v->text();
    // The labels run in column order: colonists, fuel, organics, equipment, days, total days.
    EXPECT_EQ(shown, (QStringList{"4000", "500", "250", "500", "5", "13"}));
}

TEST(CalculatorWindows, ShipCaptureNamesABoxThatIsNotANumber) {
    TempDir dir;
    App();
    const std::string db = NewGameDatabase(dir.Path());
    {
        sql::Database d = sql::Database::Open(db);
        d.Exec("INSERT INTO ShipCapture VALUES(1, 'Merchant Cruiser', 20, 40, 5000);");
    }
    Messages m;
    frmShipCaptureCalculator w(m.Context(db));
    w.LoadShips();
    w.txtFighters->setText("1,001");
    w.txtShieldNumber->setText("1,000");
    w.Calculate();
    // With one ship, both combos show the Merchant Cruiser, whose odds are 2.0 and 4.0. "1,001"
    // fighters count as 1000 and "1,000" shields are read with their comma.
    EXPECT_EQ(w.lblFightersRequired->text(), "4000");  // (1000 x 4.0 + 1000 x 4.0) / 2.0
    // This box is filled with a non-number, but the chosen shield option is not a percent, so no
    // message comes from it.
    w.txtShieldPercent->setText("half");  // not chosen: not read
    w.txtFighters->setText("lots");
    w.Calculate();
    ASSERT_FALSE(m.shown.empty());
    // The message quotes the box's label and its text, and the last good result stays.
    EXPECT_EQ(m.shown.back(), "ATTENTION: Enemy Fighters: \"lots\" is not a number.");
    EXPECT_EQ(w.lblFightersRequired->text(), "4000");
}

}  // namespace
}  // namespace morva::test

