// The list windows' own logic: the paired-port grids with unknown amounts, sorting, the count,
// the move-to action and the report; the port-class and max'ed-out lists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>

#include "analysis_fixture.h"
#include "analysis_windows.h"
#include "list_windows.h"
#include "pair_windows.h"
#include "report_printer.h"
#include "search_windows.h"

namespace morva::test {
namespace {

// argc and argv sit at namespace scope because QApplication keeps referring to them for as long as
// it lives.
int argc = 1;
char arg0[] = "analysis_windows_test";
char* argv[] = {arg0, nullptr};
// Left standing at exit: the key events of the tests make input devices it must outlive.
QApplication* app = new QApplication(argc, argv);

struct Windows : GameFolder {
    Windows() {
        // These are the pair ports again. 10 and 5 warp to each other, and 50 leads to 45 and to
        // 7. The current sector is 5, so 10 is one hop away and nothing reaches 50.
        Port(10, 1, {2000, 1500, -1}, {100, 95, 100});  // BBS, Equipment unknown
        Port(5, 2, {900, 2500, 1200}, {90, 100, 80});   // BSB
        Warps(10, {5});
        Warps(5, {10});
        Port(50, 5, {100, 200, 300});  // SBS
        Port(45, 4, {400, 500, 600});  // SSB
        Warps(50, {45, 7});
        Warps(45, {50});
        state.game.gameFolder = Folder();
        state.game.gameDatabasePath = Db();
        state.game.universeSize = 100;
        state.currentSector = "5";
        // The hub reports each window it asks to open through this callback, and the test only
        // records the key in opened.
        hub = std::make_unique<AnalysisWindows>(nullptr, state, user, [this](const QString& key, int) {
            opened << key;
        });
    }
    ProgramState state;
    UserSide user;
    QStringList opened;
    std::unique_ptr<AnalysisWindows> hub;
};

// Every row must have an item in the given column.
QStringList Column(const QTableWidget* grid, int column) {
    QStringList cells;
    for (int r = 0; r < grid->rowCount(); ++r) cells << grid->item(r, column)->text();
    return cells;
}

TEST(PairedPortsWindow, UnknownAmountsSortingFiltersAndMoveTo) {
    Windows w;
    w.hub->OpenWindow("pairedPortList", 0);  // the files are missing: computed first
    frmPairedList* list = w.hub->PairedWindow(false);
    ASSERT_TRUE(list->isVisible());
    QTableWidget* grid = list->Basic();
    // Opened sorted by the minimum amount, largest first; the unknown minimum counts as 0.
    EXPECT_EQ(Column(grid, 0), (QStringList{"50 (SBS)", "10 (BBS)"}));
    EXPECT_EQ(Column(grid, 2), (QStringList{"200", ""}));
    EXPECT_EQ(Column(grid, 4), (QStringList{"N/A", "1"}));  // hops from sector 5; 50 cannot be reached
    EXPECT_EQ(list->Count()->text(), "2");
    // Calling SortBy again on the same column reverses the order.
    list->SortBy(grid, 2);  // the next click sorts smallest first
    EXPECT_EQ(Column(grid, 0), (QStringList{"10 (BBS)", "50 (SBS)"}));

    // An unknown amount never passes a minimum that is set.
    list->AmountBox()->setText("0");
    // Going to tab 3, where the filter boxes are, and back to tab 0 applies the minimum. A minimum
    // of 0 still drops the pair with the unknown amount.
    list->Tabs()->setCurrentIndex(3);
    list->Tabs()->setCurrentIndex(0);
    EXPECT_EQ(Column(grid, 0), (QStringList{"50 (SBS)"}));
    EXPECT_EQ(list->Count()->text(), "1");
    list->ToggleView();
    EXPECT_EQ(list->ViewButton()->text(), "<< Basic View");
    EXPECT_EQ(list->Advanced()->rowCount(), 1);
    EXPECT_EQ(list->Advanced()->columnCount(), 10);
    // With the box cleared, toggling the view twice redraws the advanced grid without the filter,
    // so both pairs return.
    list->AmountBox()->clear();
    list->ToggleView();
    list->ToggleView();
    EXPECT_EQ(list->Advanced()->rowCount(), 2);

    // A double click in the advanced grid sets the move target and asks the hub for the
    // move-to-sector window once.
    emit list->Advanced()->cellDoubleClicked(0, 3);
    EXPECT_FALSE(w.state.moveTargetSector.empty());
    EXPECT_EQ(w.opened, (QStringList{AnalysisWindows::kMoveToSector}));

    const QStringList report = list->ReportLines();
    ASSERT_EQ(report.size(), 5);
    EXPECT_EQ(report[0], "Report - Equipment-Organic Paired Ports");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((w.path / "report.pdf").string()));
    // A PDF of more than 500 bytes shows that the report lines were drawn.
    RenderReport(printer, report, QFont("Times New Roman", 9));
    EXPECT_GT(std::filesystem::file_size(w.path / "report.pdf"), 500u);
}

TEST(PairedPortsWindow, EnterInAFilterBoxFiltersTheShownPairsInTheirOrder) {
    Windows w;
    w.hub->OpenWindow("pairedPortList", 0);
    frmPairedList* list = w.hub->PairedWindow(false);
    QTableWidget* grid = list->Basic();
    list->SortBy(grid, 2);  // smallest first
    list->Tabs()->setCurrentIndex(3);
    list->PercentBox()->setFocus();
    // With a percent floor of 50, both pairs stay, since their lowest percents are 80 and 100.
    QTest::keyClicks(list->PercentBox(), "50");
    QTest::keyClick(list->PercentBox(), Qt::Key_Return);
    EXPECT_TRUE(list->isVisible());  // "Close" is the default button; Enter here is not for it
    EXPECT_EQ(Column(grid, 0), (QStringList{"10 (BBS)", "50 (SBS)"}));
    list->PercentBox()->setText("85");  // sector 5 sells Equipment at 80%
    // Key_Enter, from the keypad, is handled like Return and applies the filter too.
    QTest::keyClick(list->PercentBox(), Qt::Key_Enter);
    EXPECT_EQ(Column(grid, 0), (QStringList{"50 (SBS)"}));
    EXPECT_EQ(list->Count()->text(), "1");
    // The sort survives a tab change too; printing on the filter tab prints the pairs shown.
    list->PercentBox()->clear();
    // After the box is cleared and the tab changed, both pairs show again, still smallest first.
    list->Tabs()->setCurrentIndex(0);
    EXPECT_EQ(Column(grid, 0), (QStringList{"10 (BBS)", "50 (SBS)"}));
    list->Tabs()->setCurrentIndex(3);
    EXPECT_EQ(list->ReportLines().value(0), "Report - Equipment-Organic Paired Ports");
    // Opened again, the boxes are empty and every pair shows.
    list->PercentBox()->setText("85");
    // Opening the window again empties its boxes and shows every pair.
    w.hub->OpenWindow("pairedPortList", 0);
    EXPECT_TRUE(list->PercentBox()->text().isEmpty());
    EXPECT_EQ(list->Count()->text(), "2");

    w.hub->OpenWindow("evilPairList", 0);
    frmPairedList* evil = w.hub->PairedWindow(true);
    evil->Tabs()->setCurrentIndex(1);
    EXPECT_EQ(evil->ReportLines().value(0), "Report - Equipment Evil Pairs");
    // Return in the amount box of the evil window leaves the window open and switches back to the
    // pair tab.
    QTest::keyClick(evil->AmountBox(), Qt::Key_Return);
    EXPECT_TRUE(evil->isVisible());
    EXPECT_EQ(evil->Tabs()->currentIndex(), 0);  // back to the pairs, filtered
}

TEST(ListWindows, UnknownAmountsAndTextThatIsNotANumber) {
    Windows w;
    // Type 1 is BBS. Sector 10, the only BBS port, is expected to be left out because its
    // Equipment is unknown.
    w.hub->OpenWindow("portTypeList", 1);  // BBS: sector 10's Equipment is unknown
    frmLineList* portList = nullptr;
    frmMaxedOut* maxed = nullptr;
    w.hub->OpenWindow("maxedPorts", 0);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* l = qobject_cast<frmLineList*>(top); l && l->windowTitle() == "BBS Ports") portList = l;
        if (auto* m = qobject_cast<frmMaxedOut*>(top)) maxed = m;
    }
    ASSERT_TRUE(portList && maxed);
    EXPECT_EQ(portList->List()->count(), 0);
    EXPECT_EQ(maxed->List()->count(), 0);  // nothing holds more than 10000 Organics
    maxed->Minimum()->setText("1000");
    ASSERT_EQ(maxed->List()->count(), 2);
    // An unknown amount shows as an empty value in the line.
    EXPECT_EQ(maxed->List()->item(0)->text(), "10 (BBS)   (Fuel: 2000 @ 100%;   Org: 1500 @ 95%;   Equip:  @ 100%)");
    // Text that is not a number leaves the last good list in place and shows the note.
    maxed->Minimum()->setText("1000 OR 1=1");
    EXPECT_EQ(maxed->List()->count(), 2);
    EXPECT_TRUE(maxed->Note()->isVisibleTo(maxed));
    EXPECT_TRUE(maxed->Note()->text().contains("not a number"));
    // The minimum counts as met when equal, so sector 10, with exactly 1500, stays.
    maxed->Minimum()->setText("1500");  // sector 10 holds exactly 1500
    EXPECT_EQ(maxed->List()->count(), 2);
    EXPECT_FALSE(maxed->Note()->isVisibleTo(maxed));

    w.hub->OpenWindow("frmDeadEnds", 1);  // from "CIM Choices": CIM data at once
    frmdeadend* dead = w.hub->DeadEndWindow();
    EXPECT_TRUE(dead->Cim()->isChecked());
    // Sectors 10 and 5 each have a single warp, to each other.
    EXPECT_EQ(dead->List(1)->item(0)->text(), "10");
    EXPECT_EQ(dead->Count()->text(), "2");  // 10 and 5; 45 leads into 50
}

TEST(ListWindows, OpenListsFollowTheDatabaseWhenTeammatesSightingsArrive) {
    Windows w;
    // Only this hub's windows: earlier tests leave theirs behind.
    const QWidgetList existing = QApplication::topLevelWidgets();
    w.hub->OpenWindow("portTypeList", 5);  // SBS
    w.hub->OpenWindow("maxedPorts", 0);
    frmLineList* sbs = nullptr;
    frmMaxedOut* maxed = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (existing.contains(top)) continue;
        if (auto* l = qobject_cast<frmLineList*>(top); l && l->windowTitle() == "SBS Ports") sbs = l;
        if (auto* m = qobject_cast<frmMaxedOut*>(top)) maxed = m;
    }
    ASSERT_TRUE(sbs && maxed);
    // The unique_ptrs delete both windows at the end of the test.
    const std::unique_ptr<QWidget> ownSbs(sbs), ownMaxed(maxed);  // gone before the hub, as later tests expect
    maxed->Minimum()->setText("20000");
    const int before = sbs->List()->count();
    ASSERT_EQ(maxed->List()->count(), 0);
    w.Port(60, 5, {30000, 30000, 30000});
    // RefreshOpenLists reads the database again: the new SBS port adds one line, and its 30000
    // Organics passes the 20000 minimum.
    w.hub->RefreshOpenLists();
    EXPECT_EQ(sbs->List()->count(), before + 1);
    EXPECT_EQ(maxed->List()->count(), 1);
}

TEST(SectorInformationWindow, OneRecordAtATimeEveryColumnInSight) {
    Windows w;
    w.hub->OpenWindow("sectorInformation", 0);
    frmSectorInfo* info = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<frmSectorInfo*>(top)) info = s;
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->SectorLabel()->isVisible());
    info->Box()->setText("10");
    info->Generate();
    EXPECT_EQ(info->SectorLabel()->text(), "10");
    EXPECT_EQ(info->PortLine()->text(), "BBS");
    QApplication::processEvents();
    QTableWidget* table = info->Table();
    // Column 2 has to end inside the viewport, so no column is scrolled out of sight.
    EXPECT_LE(table->columnViewportPosition(2) + table->columnWidth(2), table->viewport()->width());
    ASSERT_TRUE(table->item(0, 2));
    EXPECT_EQ(table->item(0, 2)->text(), "Buying");
    // Text that names no sector: nothing of sector 10 stays, and the note says why.
    for (const char* text : {"abc", "0", "101"}) {
        info->Box()->setText(text);
        info->Generate();
        EXPECT_TRUE(info->PortLine()->text().isEmpty()) << text;
        EXPECT_FALSE(table->item(0, 0)) << text;
        EXPECT_TRUE(info->Note()->isVisible()) << text;
        info->MoveToSector();
        EXPECT_TRUE(w.opened.isEmpty()) << text;
    }
    // Spaces around the number are trimmed before it becomes the move target, and a good sector
    // hides the note.
    info->Box()->setText(" 45 ");
    info->MoveToSector();
    EXPECT_EQ(w.state.moveTargetSector, "45");
    EXPECT_FALSE(info->Note()->isVisible());

    // The dead-end window shows all seven tabs.
    w.hub->OpenWindow("frmDeadEnds", 0);
    QApplication::processEvents();
    QTabBar* tabs = w.hub->DeadEndWindow()->Tabs();
    // The last tab has to end inside the bar's width, so all seven tabs are visible at once.
    EXPECT_LE(tabs->tabRect(6).right(), tabs->width());
}

TEST(BubbleFinderWindow, EntrancesPaddedAndTheSelectedBubbleShown) {
    Windows w;
    // 20 is the single door of 21 .. 23; 8 and 9 lead into sectors nobody has seen.
    w.Warps(20, {8, 9, 21});
    w.Warps(8, {9, 20, 99});
    w.Warps(9, {8, 20, 98});
    w.Warps(21, {20, 22});
    w.Warps(22, {21, 23});
    w.Warps(23, {22});
    w.hub->OpenWindow("frmBubbles", 0);
    frmBubbleFinder* finder = w.hub->BubbleWindow();
    // The upper bound starts at the universe size, 100.
    EXPECT_EQ(finder->To()->text(), "100");
    finder->MinSectors()->setText("3");
    finder->cmdFindBubbles();
    ASSERT_EQ(finder->Entrances()->count(), 1);
    // Entrances and sectors are padded on the left to five characters.
    EXPECT_EQ(finder->Entrances()->item(0)->text(), "   20");
    ASSERT_EQ(finder->Sectors()->count(), 4);
    EXPECT_EQ(finder->Sectors()->item(3)->text(), "   23");
    EXPECT_EQ(finder->Size()->text(), "4");
    EXPECT_EQ(finder->Status()->text(), "Status: Idle");
    // The bubble 20 to 23 holds four sectors. It must hold more than the minimum, so a minimum of
    // 4 lists nothing.
    finder->MinSectors()->setText("4");  // four sectors with the entrance: not more than 4
    finder->cmdFindBubbles();
    ASSERT_EQ(finder->Entrances()->count(), 1);
    EXPECT_EQ(finder->Entrances()->item(0)->text(), "No Bubbles");
    EXPECT_EQ(finder->Size()->text(), "0");
}

TEST(EnemyLocationWindow, ListsTheZtmSectorsThatManyHopsFromTerra) {
    Windows w;
    w.Warps(40, {41}, "ZTM", 3);
    w.Warps(42, {41}, "ZTM", 2);
    w.hub->OpenWindow("frmHops", 0);
    frmHops* hops = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* h = qobject_cast<frmHops*>(top)) hops = h;
    ASSERT_TRUE(hops);
    hops->Box()->setText("3");
    hops->Go();
    EXPECT_TRUE(hops->Results()->isVisible());
    ASSERT_EQ(hops->ResultList()->count(), 1);
    // Only 40 and 42 have hops set, which gives 2 known sectors out of a universe of 100.
    EXPECT_EQ(hops->ResultNote()->text(),
              "From the zero-turn map (ZTM), which knows the hops from Terra of 2 of the 100 sectors.");
    // Double-clicking a result makes that sector the move target.
    emit hops->ResultList()->itemDoubleClicked(hops->ResultList()->item(0));
    EXPECT_EQ(w.state.moveTargetSector, "40");
    hops->Box()->setText("9");
    hops->Go();
    EXPECT_EQ(hops->ResultList()->count(), 0);
    EXPECT_TRUE(hops->ResultNote()->text().endsWith("None of them is 9 hops from Terra."));
}

// Both overloads turn a list widget's rows or a vector of lines into a QStringList, so the windows
// can be compared with a whole read of the database.
QStringList Items(const QListWidget* list) {
    QStringList lines;
    for (int r = 0; r < list->count(); ++r) lines << list->item(r)->text();
    return lines;
}
QStringList Items(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& l : lines) out << QString::fromStdString(l);
    return out;
}

TEST(ListWindows, OpenListsTakeInOnlyTheSectorsThatArrivedAndShowWhatAWholeReadShows) {
    Windows w;
    auto info = [&](int sector, const char* planet1, const char* planet3, int fighters, const char* line) {
        // INSERT OR REPLACE lets a second call for the same sector replace its row. planet2 is
        // always blank and fightertype is always 2.
        sql::Statement st = w.database.Prepare(
            "INSERT OR REPLACE INTO SectorInfo (Sector, planet1, planet2, planet3, fighternumber, fightertype, "
            "FighterText) VALUES (?1, ?2, ' ', ?3, ?4, 2, ?5)");
        st.Bind(1, sector).Bind(2, planet1).Bind(3, planet3).Bind(4, fighters).Bind(5, line);
        st.Run();
    };
    for (int s : {20, 25, 30, 35}) info(s, "Terra", " ", 100 + s, " ");
    const QWidgetList existing = QApplication::topLevelWidgets();
    for (const char* key : {"knownPlanets", "knownFighters"}) w.hub->OpenWindow(key, 0);
    w.hub->OpenWindow("portTypeList", 5);  // SBS
    w.hub->OpenWindow("maxedPorts", 0);
    std::vector<std::unique_ptr<QWidget>> own;  // gone before the hub, as later tests expect
    frmLineList* sbs = nullptr;
    frmMaxedOut* maxed = nullptr;
    frmSideBySide *planets = nullptr, *fighters = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (existing.contains(top)) continue;
        own.emplace_back(top);
        if (auto* l = qobject_cast<frmLineList*>(top)) sbs = l;
        if (auto* m = qobject_cast<frmMaxedOut*>(top)) maxed = m;
        // The ternary picks which pointer receives the window, by whether its title mentions
        // Fighters.
        if (auto* b = qobject_cast<frmSideBySide*>(top)) (b->windowTitle().contains("Fighters") ? fighters : planets) = b;
    }
    ASSERT_TRUE(sbs && maxed && planets && fighters);
    maxed->Minimum()->setText("150");
    // Each of the four Terra sectors takes a planet row and a blank row, which makes 8.
    ASSERT_EQ(planets->Sectors()->count(), 8);

    // Sightings of some sectors: new rows before, between and after the listed ones, lines that
    // change, grow to several rows or go; sector 10 arrives unchanged.
    w.Port(48, 5, {700, 800, 900});
    w.Port(60, 5, {30000, 30000, 30000});
    w.Exec("UPDATE Port SET FuelAmount = 160 WHERE Sector = 50");
    w.Exec("UPDATE Port SET Type = 1 WHERE Sector = 45");
    info(25, "Ferrengal", "Mars", 0, " ");
    info(20, " ", " ", 7, "7 (Rogue) Toll");
    w.Exec("UPDATE SectorInfo SET planet1 = ' ', fighternumber = 0 WHERE Sector = 35");
    info(40, "Pluto", " ", 40, " ");
    // Only the listed sectors are passed. The checks below expect each open list to match what a
    // full read of the database now gives.
    w.hub->TakeSightings({10, 20, 25, 35, 40, 45, 48, 50, 60});

    const analysis::SideBySide knownPlanets = analysis::KnownPlanets(w.Db()), knownFighters = analysis::KnownFighters(w.Db());
    EXPECT_EQ(Items(sbs->List()), Items(analysis::PortClassLines(w.Db(), 5)));
    EXPECT_EQ(Items(sbs->List()).size(), 3);
    EXPECT_EQ(Items(maxed->List()), Items(*analysis::MaxedOutLines(w.Db(), 1, "150")));
    EXPECT_EQ(Items(planets->Sectors()), Items(knownPlanets.sectors));
    EXPECT_EQ(Items(planets->Items()), Items(knownPlanets.items));
    // Sector 25's replaced row brings Mars, which is expected to appear exactly once.
    EXPECT_EQ(Items(planets->Items()).count("Mars"), 1);
    EXPECT_EQ(Items(fighters->Sectors()), Items(knownFighters.sectors));
    EXPECT_EQ(Items(fighters->Items()), Items(knownFighters.items));
    EXPECT_TRUE(Items(fighters->Items()).contains("7 (Rogue) Toll"));
}

TEST(ListWindows, MoveClosesTheOpenListsAndTheyReopenFilled) {
    Windows w;
    QList<QWidget*> before, shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible()) before << top;
    w.hub->OpenWindow("pairedPortList", 0);
    w.hub->OpenWindow("portTypeList", 1);
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && !before.contains(top)) shown << top;
    ASSERT_EQ(shown.size(), 2);
    // CloseLists hides every list window that the hub opened.
    w.hub->CloseLists();
    for (QWidget* top : shown) EXPECT_FALSE(top->isVisible());
    w.hub->OpenWindow("portTypeList", 1);
    // The same window object is shown again, not a new one.
    auto* lines = qobject_cast<frmLineList*>(shown[0]) ? qobject_cast<frmLineList*>(shown[0])
                                                        : qobject_cast<frmLineList*>(shown[1]);
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->isVisible());
}

}  // namespace
}  // namespace morva::test
