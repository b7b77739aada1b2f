// The map windows' own logic: the centre box, following the capture, the resize rule, the
// legend; the tree map's levels and the sector information it opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "analysis_fixture.h"
#include "frm_map.h"
#include "frm_tree_map.h"
#include "map_windows.h"

namespace morva::test {
namespace {

struct Maps {
    Maps() {
        g.Warps(3, {4, 5});
        g.Warps(4, {3});
        g.Port(3, 2, {1, 1, 1});
        state.game.gameDatabasePath = g.Db();
        state.game.universeSize = 100;
        state.currentSector = "3";
    }
    GameFolder g;
    ProgramState state;
    UserSide user;
    MapWindows hub{nullptr, state, user};
};

TEST(MapWindow, LoadCentreBoxAndFollowing) {
    Maps m;
    m.state.game.showPortTypeOnMap = true;
    frmMap* w = m.hub.OpenMap();
    EXPECT_TRUE(m.hub.Model().MapOpen());
    EXPECT_EQ(w->Text1()->text(), "3");
    EXPECT_EQ(w->Canvas()->Centre(), 3);
    EXPECT_TRUE(w->PortInfoAction()->isChecked());
    EXPECT_EQ(m.hub.Model().TableUpperBound(), 100);

    w->Text1()->setText("0");
    EXPECT_EQ(w->Text1()->text(), "1");
    w->Text1()->setText("101");
    EXPECT_EQ(w->Text1()->text(), "1");
    EXPECT_EQ(w->Canvas()->Centre(), 1);

    // The capture recentres the map.
    m.hub.Model().SetMapSector(4);
    EXPECT_EQ(w->Text1()->text(), "4");
    EXPECT_EQ(w->Canvas()->Centre(), 4);

    // AutoRedraw off: typing changes the box only; Redraw draws it.
    w->AutoRedrawAction()->trigger();
    EXPECT_FALSE(m.hub.Model().autoRedraw);
    w->Text1()->setText("5");
    EXPECT_EQ(w->Canvas()->Centre(), 4);
    m.hub.Model().RefreshMap();
    EXPECT_EQ(w->Canvas()->Centre(), 5);

    // Another game opened meanwhile: the next change of the box loads the table anew.
    m.state.game.universeSize = 200;
    w->Text1()->setText("150");
    EXPECT_EQ(m.hub.Model().TableUpperBound(), 200);
    EXPECT_EQ(w->Text1()->text(), "150");
    EXPECT_TRUE(w->AutoRedrawAction()->isChecked());

    // A CIM load reaches the open map at once.
    w->AutoRedrawAction()->trigger();
    m.g.Warps(150, {151});
    EXPECT_EQ(m.hub.Model().Table().Record(150)[maps::kWarpCount], 0);
    m.hub.Model().Reload();
    EXPECT_EQ(m.hub.Model().Table().Record(150)[maps::kWarpCount], 1);
    EXPECT_FALSE(m.hub.Model().autoRedraw);  // the window's flags stay

    // The saved picture is the drawing area.
    const QString png = QString::fromStdString(m.g.Folder() + "/map.png");
    ASSERT_TRUE(w->SavePicture(png));
    const QImage saved(png);
    EXPECT_EQ(saved.size(), w->Canvas()->size());
    EXPECT_EQ(saved.pixelColor(5, 5), QColor(224, 224, 224));

    w->SectorColorsAction()->trigger();
    EXPECT_TRUE(w->SectorColorsAction()->isChecked());
    EXPECT_TRUE(w->Legend()->isVisible());
    EXPECT_FALSE(w->Canvas()->isVisible());

    // The player closes it and opens it again before the closed window is gone: a new window
    // loads and keeps the capture's hooks.
    w->close();
    EXPECT_FALSE(m.hub.Model().MapOpen());
    frmMap* again = m.hub.OpenMap();
    EXPECT_TRUE(m.hub.Model().MapOpen());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m.hub.Model().SetMapSector(4);
    EXPECT_EQ(again->Text1()->text(), "4");
    m.hub.CloseMap();
    EXPECT_FALSE(m.hub.Model().MapOpen());
}

TEST(MapWindow, ResizeKeepsItSquareAndNotTooSmall) {
    Maps m;
    frmMap* w = m.hub.OpenMap();
    w->resize(700, 500);
    QApplication::processEvents();
    EXPECT_EQ(w->height(), w->width());
    w->resize(100, 100);
    QApplication::processEvents();
    EXPECT_EQ(w->size(), QSize(frmMap::kInitialSize, frmMap::kInitialSize));
    m.hub.CloseMap();
}

TEST(TreeMapWindow, MapItAndSectorInformation) {
    Maps m;
    QString shown;
    m.hub.showSectorInfo = [&](const QString& s) { shown = s; };
    frmTreeMap* w = m.hub.OpenTreeMap();
    EXPECT_EQ(w->LevelsList()->currentText(), "4");
    EXPECT_TRUE(w->ZtmOption()->isChecked());
    w->CimOption()->setChecked(true);
    w->LevelsList()->setCurrentIndex(0);
    w->SectorBox()->setText("3");
    w->MapIt();
    ASSERT_EQ(w->Tree()->Nodes().size(), 3u);
    EXPECT_EQ(w->Tree()->Nodes()[0].text, "3 (BSB)");
    emit w->Tree()->activated(0);
    EXPECT_EQ(shown, "3");

    w->ZtmOption()->setChecked(true);
    w->MapIt();
    EXPECT_EQ(w->Tree()->Nodes().size(), 1u);  // nothing in ZTM yet
    w->close();
}

}  // namespace
}  // namespace morva::test

// The application lives inside main: one destroyed among the exit handlers would outlive the
// pointing device Qt registers once a shown window has had its events.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
