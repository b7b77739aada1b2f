// Sector displays, density scans and warp lists as the game prints them, stored in the game
// database.
#include "stream_harness.h"

#include "sector_capture.h"

namespace morva::test {
namespace {

// A Harness whose game database lives in a temporary directory of its own, so each test starts
// from an empty store; Db() gives the path the harness state holds for that database.
struct DbHarness : Harness {
    // The constructor body runs after the member dir has been built, so dir.Path() already names a
    // real directory when UseDatabase is called.
    DbHarness() { UseDatabase(dir.Path()); }
    std::string Db() const { return state.game.gameDatabasePath; }
    TempDir dir;
};

// A density scan of six neighbours ending at a command prompt; the third line puts its sector in
// parentheses and is the only one with a NavHaz above zero and an anomaly.
const char kScan[] =
    "\r\nLong Range Scan\r\n\r\n                          Relative Density Scan\r\n"
    "-----------------------------------------------------------------------------\r\n"
    "Sector    822  ==>            100  Warps : 6    NavHaz :     0%    Anom : No\r\n"
    "Sector   1717  ==>            512  Warps : 3    NavHaz :     0%    Anom : No\r\n"
    "Sector (  2846) ==>              0  Warps : 4    NavHaz :     5%    Anom : Yes\r\n"
    "Sector   5361  ==>            100  Warps : 3    NavHaz :     0%    Anom : No\r\n"
    "Sector   5881  ==>            100  Warps : 2    NavHaz :     0%    Anom : No\r\n"
    "Sector   7368  ==>            589  Warps : 4    NavHaz :     0%    Anom : No\r\n"
    "\r\nCommand [TL=11:41:11]:[993] (?=Help)? : ";

TEST(SectorCapture, DensityScanOfSixNeighbours) {
    DbHarness h;
    h.Feed(kScan);
    // One SectorInfo row per scan line, the bracketed sector included.
    EXPECT_EQ(One(h.Db(), "SELECT COUNT(*) FROM SectorInfo"), "6");
    // New rows carry the unknown markers for what a scan does not show.
    EXPECT_EQ(One(h.Db(), "SELECT density, navhaz, Anomoly, fighternumber, FighterOwner, fightertype, armids, "
                          "ArmidOwner, limpits, LimpitOwner FROM SectorInfo WHERE Sector=2846"),
              "0|5|1|-1|-1|255|-1|-1|-1|-1");
    // A plain line stores its density as a number and "No" as 0, against "Yes" as 1 for sector
    // 2846 above.
    EXPECT_EQ(One(h.Db(), "SELECT density, navhaz, Anomoly FROM SectorInfo WHERE Sector=7368"), "589|0|0");
    // The parser is given the text from the "Relative" heading on, and its fields come back as
    // slices of the line with their padding kept: the bracketed sector has its parentheses cut off
    // but keeps its two leading spaces, and the warp count keeps its trailing spaces.
    auto lines = ParseDensityScan(std::string(kScan).substr(std::string(kScan).find("Relative")));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[2].sector, "  2846");
    EXPECT_EQ(lines[2].warps, " 4    ");
}

TEST(SectorCapture, DisplayParts) {
    const std::string d =
        "Sector  : 1234 in Orion System.\r\n"
        "Ports   : Sol, Class 0 (Special)\r\n"
        "Planets : (M) Home\r\n"
        "          (L) Second <<<< Shielded >>>>\r\n"
        "NavHaz  :   5% (Space Debris/Asteroids)\r\n"
        "Mines   : 10 (Type 1 Armid) (yours)\r\n"
        "        : 25 (Type 2 Limpet) (yours)\r\n"
        "Fighters: 1,000 (belong to your Corp) [Defensive]\r\n"
        "Warps to Sector(s) :  2 - 3 - (4)\r\n\r\n";
    // A display with every part the parser reads: port, two planets, NavHaz, two mine lines (the
    // second under an empty label) and a fighter line.
    const SectorDisplay r = ParseSectorDisplay(d);
    EXPECT_EQ(r.sectorText, "1234");
    EXPECT_EQ(r.sector, 1234);
    // The port name "Sol" on a Class 0 (Special) line gives code 13; the table below gives the
    // codes of other names.
    EXPECT_EQ(r.specialPort, 13);
    EXPECT_EQ(r.classPort, 0);  // "(Spe" is no class
    EXPECT_EQ(r.navhaz, 5);
    EXPECT_EQ(r.armids, 10);
    EXPECT_EQ(r.limpits, 25);
    EXPECT_EQ(r.contents.planets[0], "(M) Home");
    EXPECT_EQ(r.contents.planets[1], "(L) Second <<<< Shielded >>>>");
    // A missing third planet is stored as a single space, not an empty string.
    EXPECT_EQ(r.contents.planets[2], " ");
    EXPECT_TRUE(r.contents.hasFighters);
    EXPECT_EQ(r.contents.fighterText, "1,000 (belong to your Corp) [Defensive]");
    // The comma in "1,000" is dropped before the count is read as a number.
    EXPECT_EQ(r.contents.fighterNumber, 1000);
    // "[Defensive]" gives type 3, where "[Toll]" in a later test gives type 1.
    EXPECT_EQ(r.contents.fighterType, 3);

    // Each port line paired with the specialPort code the parser must give it: named Class 0
    // ports, any other Class 0 name, the Class 9 StarDock line, and a Class 2 port marked DANGER.
    const std::pair<const char*, int> specials[] = {
        {"Sector  : 5 in x.\r\nPorts   : Alpha Centauri, Class 0 (Special)\r\n", 14},
        {"Sector  : 5 in x.\r\nPorts   : Rylos, Class 0 (Special)\r\n", 15},
        {"Sector  : 5 in x.\r\nPorts   : Other, Class 0 (Special)\r\n", 30},
        {"Sector  : 5 in x.\r\nPorts   : Stargate Alpha I, Class 9 (Special) (StarDock)\r\n", 9},
        {"Sector  : 5 in x.\r\nPorts   :  <=-DANGER-=> Gone, Class 2 (BSB)\r\n", 12}};
    for (auto [text, code] : specials) EXPECT_EQ(ParseSectorDisplay(text).specialPort, code) << text;
}

// The port line is read only at the start of its own line, whether it comes right after the sector
// line or after a beacon line.
TEST(SectorCapture, PortLineWhereverItStandsAndOnlyThere) {
    DbHarness h;
    h.Feed("\r\nSector  : 2 in The Federation.\r\nPorts   : M'ltin, Class 1 (BBS)\r\n"
           "Warps to Sector(s) :  1 - 3\r\n\r\nCommand [TL=00:00:00]:[2] (?=Help)? : ");
    // FedSpace: the port line behind the beacon.
    h.Feed("\r\nSector  : 3 in The Federation.\r\nBeacon  : FedSpace, FedLaw Enforced\r\n"
           "Ports   : Other, Class 5 (SBS)\r\nWarps to Sector(s) :  2\r\n\r\nCommand [TL=00:00:00]:[3] (?=Help)? : ");
    // Another player's beacon naming a port is no port.
    h.Feed("\r\nSector  : 4 in uncharted space.\r\nBeacon  : Ports   : Sol, Class 0 (Special)\r\n"
           "Warps to Sector(s) :  2\r\n\r\nCommand [TL=00:00:00]:[4] (?=Help)? : ");
    // Sector 2: the port line right after the sector line gives Class 1.
    EXPECT_EQ(One(h.Db(), "SELECT Type FROM Port WHERE Sector=2"), "1");
    // Sector 3: the port line after a FedSpace beacon is still found and gives Class 5.
    EXPECT_EQ(One(h.Db(), "SELECT Type FROM Port WHERE Sector=3"), "5");
    // Sector 4: "Ports" inside the beacon's text is not at a line start, so no Port row is made.
    EXPECT_EQ(One(h.Db(), "SELECT COUNT(*) FROM Port WHERE Sector=4"), "0");
}

TEST(SectorCapture, OnlyTheSectorTheShipIsInIsVisited) {
    DbHarness h;
    // Select (H)olo Scan or (D)ensity Scan or (Q)uit? [D] H  -- then the sectors around, cut
    // anywhere, up to the next command prompt.
    const std::string holo =
        "Select (H)olo Scan or (D)ensity Scan or (Q)uit? [D] H\r\n\r\nOne turn deducted, 99 turns left.\r\n\r\n"
        "Sector  : 8 in uncharted space.\r\nWarps to Sector(s) :  9\r\n\r\n"
        "Sector  : 9 in uncharted space.\r\nWarps to Sector(s) :  8\r\n\r\nCommand [TL=00:00:00]:[9] (?=Help)? : ";
    // Cuts 1, 8, ..., 57 all fall in the holo prompt line (53 bytes) or the line ends after it, so
    // the engine must recognise the prompt even when it arrives in two pieces; each pass builds
    // its own harness, hiding the outer h.
    for (std::size_t cut = 1; cut < 60; cut += 7) {
        DbHarness h;
        h.Feed(holo.substr(0, cut));
        h.Feed(holo.substr(cut));
        h.Feed("\r\nSector  : 10 in uncharted space.\r\nWarps to Sector(s) :  9\r\n\r\n");
        // The two holo sectors get rows with no visit date; sector 10, shown after the command
        // prompt, is the ship's own sector and is visited.
        EXPECT_EQ(Rows(h.Db(), "SELECT Sector, lastvisitdate IS NULL FROM SectorInfo ORDER BY Sector"),
                  (std::vector<std::string>{"8|1", "9|1", "10|0"}))
            << "cut at " << cut;
    }
    // A density scan sees sectors; it visits none.
    h.Feed(kScan);
    // The outer harness has seen only the density scan, so none of its rows carries a visit date.
    EXPECT_EQ(One(h.Db(), "SELECT COUNT(*) FROM SectorInfo WHERE lastvisitdate IS NOT NULL"), "0");
}

TEST(SectorCapture, NoFighterLineClearsEarlierFighters) {
    DbHarness h;
    h.Feed("\r\nSector  : 9 in space.\r\nFighters: 20 (yours) [Toll]\r\n"
           "Warps to Sector(s) :  8\r\n\r\nCommand [TL=00:00:00]:[9] (?=Help)? : ");
    EXPECT_EQ(One(h.Db(), "SELECT fighternumber, fightertype, FighterText FROM SectorInfo WHERE Sector=9"),
              "20|1|20 (yours) [Toll]");
    h.Feed("\r\nSector  : 9 in space.\r\nWarps to Sector(s) :  8\r\n\r\nCommand [TL=00:00:00]:[9] (?=Help)? : ");
    // A later display of the same sector with no fighter line sets the count and type to 0 and the
    // text to a single space.
    EXPECT_EQ(One(h.Db(), "SELECT fighternumber, fightertype, FighterText FROM SectorInfo WHERE Sector=9"), "0|0| ");
}

TEST(SectorCapture, WarpListStoredOnceForANewSector) {
    DbHarness h;
    const std::string display =
        "\r\nSector  : 1 in The Federation.\r\nWarps to Sector(s) :  2 - 3 - (4)\r\n\r\n"
        "Command [TL=00:00:00]:[1] (?=Help)? : ";
    h.Feed(display);
    // The parentheses round 4 are dropped, and warp slots the list does not fill stay NULL.
    EXPECT_EQ(One(h.Db(), "SELECT * FROM WarpUniverse WHERE Sector=1"), "1|2|3|4|NULL|NULL|NULL");
    {
        // A second connection changes the row outside the engine; the scope closes it before the
        // next feed.
        sql::Database db = sql::Database::Open(h.Db());
        db.Exec("UPDATE WarpUniverse SET WarpSix=99 WHERE Sector=1");
    }
    h.Feed(display);
    // WarpSix keeps 99, so seeing the same display again does not rewrite a sector that already
    // has a warp row.
    EXPECT_EQ(One(h.Db(), "SELECT * FROM WarpUniverse WHERE Sector=1"), "1|2|3|4|NULL|NULL|99");
}

TEST(SectorCapture, EachWarpListBelongsToTheDisplayAboveIt) {
    DbHarness h;
    // Autopilot: two displays and the prompt of the second sector in one chunk.
    h.Feed("\r\nAuto Warping to sector 2\r\n\r\nSector  : 2 in The Federation.\r\n"
           "Warps to Sector(s) :  1 - (3)\r\n\r\nStop in this sector (Y,N,E,I,R,S,D,P,?) (?=Help) [N] ? N\r\n"
           "\r\nAuto Warping to sector 3\r\n\r\nSector  : 3 in The Federation.\r\n"
           "Warps to Sector(s) :  2 - (7)\r\n\r\nCommand [TL=00:00:00]:[3] (?=Help)? : ");
    // Each sector gets the list printed under its own display, not the one of the prompt that ends
    // the chunk.
    EXPECT_EQ(Rows(h.Db(), "SELECT Sector, WarpOne, WarpTwo FROM WarpUniverse ORDER BY Sector"),
              (std::vector<std::string>{"2|1|3", "3|2|7"}));
}

TEST(SectorCapture, DisplayCutAcrossChunksIsStoredWhole) {
    const std::string text =
        "\r\nSector  : 4321 in uncharted space.\r\nPorts   : Diatom, Class 7 (SSS)\r\n"
        "Planets : (M) Home\r\nWarps to Sector(s) :  (12) - 13\r\n\r\nCommand [TL=00:00:00]:[4321] (?=Help)? : ";
    DbHarness h;
    // The store is opened directly so the checks below read through the engine's own connection
    // and see whatever that connection has written.
    GameStore& store = h.engine.Store();
    store.SetPath(h.Db());
    ASSERT_TRUE(store.Open());
    // Returns the first row's columns joined with '|', with "NULL" for null columns, or an empty
    // string when the query gives no row.
    auto one = [&](const char* q) {
        sql::Statement s = store.Db().Prepare(q);
        std::string row;
        if (s.Step())
            for (int c = 0; c < s.ColumnCount(); ++c) {
                if (c) row.push_back('|');
                row.append(s.IsNull(c) ? std::string("NULL") : s.ColumnText(c));
            }
        return row;
    };
    // Every cut from the first byte to the last one.
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        // The three tables are cleared before each cut; a warp row left from the previous pass
        // would not be rewritten, and the checks could pass without this pass's display.
        store.Db().Exec("DELETE FROM SectorInfo; DELETE FROM Port; DELETE FROM WarpUniverse;");
        h.Feed(text.substr(0, cut));
        h.Feed(text.substr(cut));
        ASSERT_EQ(one("SELECT Sector, planet1 FROM SectorInfo"), "4321|(M) Home") << "cut at " << cut;
        ASSERT_EQ(one("SELECT Type FROM Port WHERE Sector=4321"), "7") << "cut at " << cut;
        // "(12)" loses its parentheses, and the four unused slots stay NULL.
        ASSERT_EQ(one("SELECT * FROM WarpUniverse"), "4321|12|13|NULL|NULL|NULL|NULL") << "cut at " << cut;
    }
}

TEST(SectorCapture, MangledTextGivesTheSameWarpsAtEveryChunkSize) {
    // A command prompt dropped into a display's first line (fuzzing found it): the warp list
    // below then has no display above it, and is the sector's of that prompt wherever the
    // game's text was cut.
    const std::string log = ReadBytes(Capture("mrdon_twdata-objects_src__test__resources__full.log"));
    // The sector line of sector 993 as the game sends it, with its colour codes.
    const std::size_t at = log.find("Sector  \x1b[33m: \x1b[36m993 ");
    ASSERT_NE(at, std::string::npos);
    const std::size_t eol = log.find('\n', at);
    // A coloured command prompt for sector 1, to be dropped into that line.
    const std::string prompt = "\x1b[35mCommand [\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00\x1b[0;35m]\x1b[1;37m:"
                               "\x1b[0;35m[\x1b[1;36m1\x1b[0;35m] (\x1b[1;33m?=Help\x1b[0;35m)? : ";
    // The prompt goes in at the line's start, 5, 12 and 20 bytes into it, and just before its line
    // end.
    for (std::size_t inject : {at, at + 5, at + 12, at + 20, eol - 1}) {
        // 3000 bytes of log before the sector line, the prompt at the chosen point, then 3000
        // bytes from that point on.
        const std::string text = log.substr(at - 3000, inject - (at - 3000)) + prompt + log.substr(inject, 3000);
        std::vector<std::string> first;
        for (std::size_t size : {1, 7, 100, 1024, 4096}) {
            DbHarness h;
            h.state.game.universeSize = 10000;
            h.FeedChunks(text, {size});
            const auto rows = Rows(h.Db(), "SELECT * FROM WarpUniverse ORDER BY Sector");
            // Byte-by-byte feeding sets the warp rows the other chunk sizes must match.
            if (size == 1) first = rows;
            else EXPECT_EQ(rows, first) << "prompt " << inject - at << " bytes into the line, chunks of " << size;
        }
    }
}

TEST(SectorCapture, TextColumnsHoldUtf8) {
    DbHarness h;
    // A planet name with CP437 letters: 0x84 is a-umlaut, 0xE1 sharp s.
    h.Feed("\r\nSector  : 6 in space.\r\nPlanets : (M) K\x84se Stra\xe1" "e\r\nWarps to Sector(s) :  7\r\n\r\n"
           "Command [TL=00:00:00]:[6] (?=Help)? : ");
    // Each CP437 byte is stored as its two-byte UTF-8 form, and the ASCII around them is
    // unchanged.
    EXPECT_EQ(One(h.Db(), "SELECT planet1 FROM SectorInfo WHERE Sector=6"), "(M) K\xc3\xa4se Stra\xc3\x9f" "e");
}

TEST(SectorCapture, MapFollowsTheCapture) {
    // A map side that is always open and records every call: the sectors set, the refresh count
    // and each table cell keyed by (sector, column).
    struct Map : MapSide {
        bool MapOpen() const override { return true; }
        void SetMapSector(int s) override { sectors.push_back(s); }
        void RefreshMap() override { ++refreshed; }
        int TableUpperBound() const override { return 32767; }
        void SetTableCell(int s, int c, int v) override { cells[{s, c}] = v; }
        std::vector<int> sectors;
        int refreshed = 0;
        std::map<std::pair<int, int>, int> cells;
    } map;
    DbHarness h;
    h.engine.SetMapSide(&map);
    h.Feed("\r\nSector  : 5 in space.\r\nPorts   : X, Class 2 (BSB)\r\nWarps to Sector(s) :  6 - 7\r\n\r\n"
           "Command [TL=00:00:00]:[5] (?=Help)? : ");
    // One display sets the map to its sector once and refreshes it once.
    EXPECT_EQ(map.sectors, std::vector<int>{5});
    EXPECT_EQ(map.refreshed, 1);
    // Column 9 of the sector's table row holds the port class, 2 here.
    EXPECT_EQ(map.cells[std::make_pair(5, 9)], 2);
    // Columns 3 and 4 hold the warps 6 and 7 in the order the display lists them.
    EXPECT_EQ(map.cells[std::make_pair(5, 3)], 6);
    EXPECT_EQ(map.cells[std::make_pair(5, 4)], 7);
    EXPECT_EQ(map.cells[std::make_pair(5, 2)], 3);
}

}  // namespace
}  // namespace morva::test
