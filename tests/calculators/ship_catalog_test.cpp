// The ship catalog captured from the real Shipyards screens of a recorded session, whatever the
// chunk sizes.
#include <gtest/gtest.h>

#include "ship_catalog_capture.h"
#include "stream_harness.h"

namespace morva::test {
namespace {

// Expected rows read "Ship|Name|Offensive|Defensive|MaxShields", with odds in tenths, so 20 is
// 2.0:1. Ship numbers have gaps because only the ships shown in the session are captured.
const std::vector<std::string> kShips = {
    "1|Merchant Cruiser|20|40|5000",  "2|Scout Marauder|60|10|10000",  "3|Missile Frigate|40|20|10000",
    "5|Corporate Flagship|30|30|5000", "14|Tholian Sentinel|10|60|16000", "15|Taurean Mule|10|80|8000",
    "16|Interdictor Cruiser|5|15|0"};

TEST(ShipCatalog, CapturedFromTheShipyardsScreens) {
    const std::string bytes = ReadBytes(Capture("mrdon_twdata-objects_src__test__resources__full.log"));
    // The same bytes are fed in pieces of 1, 7, 333 and 4096 bytes and as one whole piece, so a
    // ship is captured wherever a read splits a line.
    for (std::size_t size : {std::size_t{1}, std::size_t{7}, std::size_t{333}, std::size_t{4096}, bytes.size()}) {
        TempDir dir;
        Harness h;
        h.UseDatabase(dir.Path());
        // The capture is attached before any bytes are fed, so it sees every Shipyards screen.
        calc::AttachShipCatalogCapture(h.engine);
        h.FeedChunks(bytes, {size});
        // The store is closed before Rows opens the game database by its own connection.
        h.engine.Store().Close();
        EXPECT_EQ(Rows(h.state.game.gameDatabasePath,
                       "SELECT Ship, ShipName, OffensiveCombatOdds, DefensiveCombatOdds, Maxshields FROM ShipCapture "
                       "ORDER BY Ship"),
                  kShips)
            << "chunks of " << size;
        // ShipCatalog reads the same rows back in ship-number order.
        const auto catalog = calc::ShipCatalog(h.state.game.gameDatabasePath);
        ASSERT_EQ(catalog.size(), kShips.size());
        EXPECT_EQ(catalog[0].name, "Merchant Cruiser");
    }
}

TEST(ShipCatalog, IgnoresLookAlikesAndKeepsTheGamesLatestNumbers) {
    calc::ShipCatalogCapture c;
    // A radio line quoting the labels is not the table; the buy screen's category line has no specs.
    EXPECT_TRUE(c.Feed("Ship Category #15   Ship Class : Queen Clubs\r\n").empty());
    for (int i = 0; i < 45; ++i) c.Feed("The cost for one of those is 137,641\r\n");
    // Spec lines that follow unrelated text, with no category line before them, give no ship.
    EXPECT_TRUE(c.Feed("     Basic Hold Cost:   19,633   Initial Holds:     30 Maximum Shields: 5,000\r\n"
                       "     Main Drive Cost:   17,793    Max Fighters:  5,000  Offensive Odds: 2.0:1\r\n"
                       "       Computer Cost:   67,806  Turns Per Warp:      1  Defensive Odds: 4.0:1\r\n")
                    .empty());
    // The radio line after the category line does not complete a ship, even though it quotes spec
    // labels.
    EXPECT_TRUE(c.Feed("Sparky Ship Category #4\r\nR Joe: Maximum Shields: 99 Offensive Odds: 9.0:1\r\n").empty());
    // The real spec block completes the pending "Sparky Ship Category #4". The odds 1.5:1 and
    // 2.5:1 are kept as 15 and 25.
    const auto done = c.Feed(
        "     Basic Hold Cost:    1,000   Initial Holds:     10 Maximum Shields:   750\r\n"
        "     Main Drive Cost:    1,000    Max Fighters:  2,500  Offensive Odds: 1.5:1\r\n"
        "       Computer Cost:    1,000  Turns Per Warp:      2  Defensive Odds: 2.5:1\r\n");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].ship, 4);
    EXPECT_EQ(done[0].name, "Sparky");
    EXPECT_EQ(done[0].maxShields, 750);
    EXPECT_EQ(done[0].offensiveOdds, 15);
    EXPECT_EQ(done[0].defensiveOdds, 25);

    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    sql::Database d = sql::Database::Open(db);
    calc::SaveShip(d, done[0]);
    calc::ShipRow changed = done[0];
    // Saving the same ship number again replaces its row, leaving one row with the new shields.
    changed.maxShields = 900;  // the server's configuration changed: the game's number wins
    calc::SaveShip(d, changed);
    d.Close();
    EXPECT_EQ(Rows(db, "SELECT Ship, ShipName, Maxshields FROM ShipCapture"), (std::vector<std::string>{"4|Sparky|900"}));
}

}  // namespace
}  // namespace morva::test
