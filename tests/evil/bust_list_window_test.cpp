/*
 * Drives the bust list window against a temporary game database and program registry, with its
 * message and question hooks replaced by lambdas so no dialog is shown. A window built before any
 * database is chosen must only report an error. The configured one fills three parallel lists of
 * sector, date and time whose selected rows move together. ClearAll changes nothing unless the ask
 * hook returns true; then it empties the lists, nulls every robbery date and writes today's day
 * number to the registry.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>

#include "frm_bust_list.h"
#include "game_registry.h"
#include "stream_harness.h"

namespace morva::test {
namespace {

// QApplication holds on to argc and argv for its whole life, so they live at namespace scope.
int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

TEST(frmbustlist, ListsSelectsTogetherAndClearsOnlyOnYes) {
    QApplication app(argc, argv);
    TempDir dir;
    CurrentGameSettings game;
    QStringList said;
    {
        // This window is built while the settings name no database, so Reload can only report the
        // error; its scope ends before the configured window is made.
        frmbustlist w(game, nullptr);
        w.showMessage = [&](const QString& text) { said << text; };
        w.Reload();
        EXPECT_EQ(said, QStringList{"Error. Please first select a valid Database"});
    }
    game.programFolder = dir.Path().string();
    game.currentGameName = "g";
    game.gameDatabasePath = NewGameDatabase(dir.Path());
    db::EnsureRegistry(game.programFolder);
    sql::Database::Open(db::RegistryPath(game.programFolder)).Exec("INSERT INTO GameData(NameOfGame) VALUES('g')");
    // Sector 13 has no robbery date and must be left out, leaving 12 and 40 in that order.
    sql::Database::Open(game.gameDatabasePath)
        .Exec("INSERT INTO SectorInfo(Sector, lastrobbeddate, lastrobbedtime) VALUES(12,'2026-12-13','10:00:00'),"
              "(13,NULL,NULL),(40,'2026-12-01','23:59:59')");
    frmbustlist w(game, nullptr);
    bool answer = false;
    w.ask = [&](const QString&) { return answer; };
    w.Reload();
    ASSERT_EQ(w.List(0)->count(), 2);
    EXPECT_EQ(w.List(0)->item(1)->text(), "40");
    EXPECT_EQ(w.List(1)->item(0)->text(), "Sunday, Dec 13 2026");
    EXPECT_EQ(w.List(2)->item(1)->text(), "23:59:59");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.List(i)->currentRow(), 0);
    // Picking row 1 in the time list must move the sector and date lists with it.
    w.List(2)->setCurrentRow(1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.List(i)->currentRow(), 1) << "list " << i;

    w.ClearAll();  // "No"
    EXPECT_EQ(w.List(0)->count(), 2);
    EXPECT_EQ(One(game.gameDatabasePath, "SELECT count(*) FROM SectorInfo WHERE lastrobbeddate IS NOT NULL"), "2");
    answer = true;
    w.ClearAll();
    EXPECT_EQ(w.List(0)->count(), 0);
    EXPECT_EQ(One(game.gameDatabasePath, "SELECT count(*) FROM SectorInfo WHERE lastrobbeddate IS NOT NULL"), "0");
    // The registry row inserted above is where the clear day lands.
    EXPECT_EQ(One(db::RegistryPath(game.programFolder), "SELECT LastBustClear FROM GameData"),
              std::to_string(db::TodayDayNumber()));
}

}  // namespace
}  // namespace morva::test
