// The graphical map's table, places and colours, the tree map's nodes, the capture keeping the
// map's table current, and the pictures morva-cli draws.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <sstream>

#include "analysis_fixture.h"
#include "cli.h"
#include "map_draw.h"
#include "map_model.h"
#include "stream_harness.h"
#include "tree_map.h"

namespace morva::test {
namespace {

using maps::MapNode;
using maps::MapTable;

void Warps(MapTable& t, int sector, std::vector<int> warps) { t.SetWarps(sector, warps); }

const MapNode* NodeOf(const std::vector<MapNode>& nodes, int sector) {
    for (const MapNode& n : nodes)
        if (n.sector == sector) return &n;
    return nullptr;
}

// 900 by 900: steps of 100, centre (450, 450).
constexpr int kSide = 900;

TEST(GraphicalMap, CentreWithWarpsTwoThreeFourOnly) {
    MapTable t;
    t.Size(100);
    t.Set(10, maps::kFirstWarp + 1, 20);  // warp 2
    t.Set(10, maps::kFirstWarp + 2, 30);  // warp 3
    t.Set(10, maps::kFirstWarp + 3, 40);  // warp 4
    t.Set(10, maps::kWarpCount, 3);
    const auto nodes = maps::PlanMap(t, 10, kSide, kSide);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0].pos, QPointF(450, 450));
    EXPECT_EQ(NodeOf(nodes, 20)->pos, QPointF(650, 450));  // right
    EXPECT_EQ(NodeOf(nodes, 30)->pos, QPointF(450, 250));  // above
    EXPECT_EQ(NodeOf(nodes, 40)->pos, QPointF(450, 650));  // below
    for (const MapNode& n : nodes) EXPECT_GE(n.pos.x(), 450) << n.sector;  // left stays empty
    // The joining line stops one inset (900 / 25 = 36) short of both circles.
    EXPECT_EQ(NodeOf(nodes, 20)->lineFrom, QPointF(486, 450));
    EXPECT_EQ(NodeOf(nodes, 20)->lineTo, QPointF(614, 450));
}

TEST(GraphicalMap, FirstRingSectorMovesTheCentreToTheBack) {
    MapTable t;
    t.Size(100);
    Warps(t, 5, {2, 3, 4, 6, 7, 8});
    Warps(t, 2, {5, 17, 18});  // warp 1 of the centre: left pattern
    Warps(t, 8, {5, 19});      // warp 6: left pattern too, from (450-250, 450-300)
    const auto nodes = maps::PlanMap(t, 5, kSide, kSide);
    const maps::MapRecord& r = t.Record(2);
    EXPECT_EQ(std::vector<int>(r.begin() + 3, r.begin() + 9), (std::vector<int>{17, 18, 5, 0, 0, 0}));
    // 2 sits at (250, 450); its warps 1 and 2 of the left pattern.
    EXPECT_EQ(NodeOf(nodes, 2)->pos, QPointF(250, 450));
    EXPECT_EQ(NodeOf(nodes, 17)->pos, QPointF(150, 450));
    EXPECT_EQ(NodeOf(nodes, 18)->pos, QPointF(150, 550));
    EXPECT_EQ(NodeOf(nodes, 18)->lineFrom, QPointF(250 - 36, 450 + 36));
    EXPECT_EQ(NodeOf(nodes, 8)->pos, QPointF(200, 150));
    EXPECT_EQ(NodeOf(nodes, 19)->pos, QPointF(100, 150));
    EXPECT_EQ(NodeOf(nodes, 7)->pos, QPointF(700, 750));
    // The centre itself is never drawn again in the second ring.
    int centres = 0;
    for (const MapNode& n : nodes) centres += n.sector == 5;
    EXPECT_EQ(centres, 1);
}

TEST(GraphicalMap, ColoursTrianglesAndPortLabels) {
    MapTable t;
    t.Size(100);
    Warps(t, 1, {2, 3, 4, 5, 6});
    Warps(t, 2, {1});   // a dead end
    Warps(t, 3, {1, 9});
    t.Set(3, maps::kPortClass, 9);  // StarDock
    t.Set(4, maps::kPortClass, 3);  // a port whose warps are not known
    Warps(t, 5, {1, 7});
    t.Set(5, maps::kPortClass, 8);
    const auto nodes = maps::PlanMap(t, 1, kSide, kSide);
    EXPECT_TRUE(NodeOf(nodes, 2)->triangle);
    EXPECT_FALSE(NodeOf(nodes, 3)->triangle);
    EXPECT_EQ(NodeOf(nodes, 3)->fill, QColor(255, 255, 192));
    EXPECT_EQ(NodeOf(nodes, 3)->portLabel, "SD ");
    EXPECT_EQ(NodeOf(nodes, 4)->fill, QColor(255, 128, 0));
    EXPECT_EQ(NodeOf(nodes, 5)->fill, QColor(0, 128, 0));
    EXPECT_EQ(NodeOf(nodes, 6)->fill, QColor(128, 64, 0));  // no warp known
    EXPECT_EQ(NodeOf(nodes, 9)->fill, QColor(128, 64, 0));
    EXPECT_EQ(maps::PortCode(1), "BBS");
    EXPECT_EQ(maps::PortCode(13), "Sol");
    EXPECT_EQ(maps::PortCode(16), "   ");
    EXPECT_EQ(maps::PortCode(12), "");
}

TEST(GraphicalMap, CentreBoxRule) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1"}, {"1", "1"}, {"500", "500"}, {"501", "1"}, {"99999", "1"}, {"", ""}, {"00012", "00012"}};
    for (auto [typed, kept] : cases) EXPECT_EQ(maps::CentreText(typed, 500), kept) << typed;
    EXPECT_EQ(maps::CentreSector("501", 500), 0);
    EXPECT_EQ(maps::CentreSector("12", 500), 12);
}

TEST(GraphicalMap, LoadsWarpsAndPortsOfTheUniverseOnly) {
    GameFolder g;
    g.Warps(3, {4, 0, 5});
    g.Warps(4, {3});
    g.Warps(600, {3});  // beyond the universe
    g.Port(4, 2, {1, 1, 1});
    g.Port(700, 1, {1, 1, 1});
    MapTable t;
    t.Load(g.Db(), 500);
    EXPECT_EQ(t.UpperBound(), 500);
    const maps::MapRecord& r = t.Record(3);
    EXPECT_EQ(r[maps::kSector], 3);
    EXPECT_EQ(r[maps::kWarpCount], 2);  // a stored 0 is no warp
    EXPECT_EQ(t.Record(4)[maps::kWarpCount], 1);
    EXPECT_EQ(t.Record(4)[maps::kPortClass], 2);
    EXPECT_EQ(t.Record(499)[maps::kSector], 499);
    EXPECT_EQ(t.Record(600)[maps::kWarpCount], 0);  // outside the table: empty

    // No database: every sector unexplored, the table still sized.
    t.Load(g.Folder() + "/missing.mdb", 50);
    EXPECT_EQ(t.UpperBound(), 50);
    EXPECT_EQ(t.Record(3)[maps::kWarpCount], 0);
}

TEST(GraphicalMap, SectorsReadAgainMatchAWholeLoad) {
    GameFolder g;
    g.Warps(3, {4, 5, 6});
    g.Warps(4, {3});
    g.Port(4, 2, {1, 1, 1});
    g.Warps(9, {8});
    MapTable t;
    t.Load(g.Db(), 500);
    // Teammates' sightings: 3 has fewer warps now, 4 another port, 7 is new; 9 and 600 (beyond the
    // universe) arrive unchanged; 8 changed without arriving, so it is still as loaded.
    g.Exec("UPDATE WarpUniverse SET WarpTwo = 0, WarpThree = 0 WHERE Sector = 3");
    g.Exec("UPDATE Port SET Type = 8 WHERE Sector = 4");
    g.Warps(7, {3, 9});
    g.Port(7, 9, {1, 1, 1});
    g.Warps(8, {9});
    t.Reread(g.Db(), {3, 4, 7, 9, 600});
    g.Exec("DELETE FROM WarpUniverse WHERE Sector = 8");
    MapTable whole;
    whole.Load(g.Db(), 500);
    for (int s = 0; s <= 500; ++s) EXPECT_EQ(t.Record(s), whole.Record(s)) << s;
    EXPECT_EQ(t.Record(3)[maps::kWarpCount], 1);
    EXPECT_EQ(t.Record(7)[maps::kPortClass], 9);
}

// The capture keeps the open map's table current and moves its centre along with the player.
TEST(GraphicalMap, CaptureUpdatesTableAndFollowsThePlayer) {
    struct MapHarness : Harness {
        MapHarness() { UseDatabase(dir.Path()); }
        TempDir dir;
    } h;
    h.state.game.universeSize = 1000;
    h.state.loginState = 0;
    maps::MapModel model(h.state);
    std::vector<int> centres;
    int redraws = 0;
    model.setSector = [&](int s) { centres.push_back(s); };
    model.redraw = [&] { ++redraws; };
    h.engine.SetMapSide(&model);
    model.Load();
    h.Feed("\r\nSector  : 7 in space.\r\nPorts   : Hub, Class 3 (SBB)\r\n"
           "Warps to Sector(s) :  8 - 9 - 10\r\n\r\nCommand [TL=00:00:00]:[7] (?=Help)? : ");
    h.Feed("\r\nSector  : 7 in space.\r\nPorts   : Hub, Class 3 (SBB)\r\n"
           "Warps to Sector(s) :  8\r\n\r\nCommand [TL=00:00:00]:[7] (?=Help)? : ");
    h.engine.Finish();
    const maps::MapRecord& r = model.Table().Record(7);
    EXPECT_EQ(r[maps::kPortClass], 3);
    // The later, shorter list wins: a dead end, drawn as a triangle.
    EXPECT_EQ(r[maps::kWarpCount], 1);
    EXPECT_EQ(std::vector<int>(r.begin() + 3, r.begin() + 9), (std::vector<int>{8, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(maps::PlanMap(model.Table(), 7, kSide, kSide)[0].triangle);
    EXPECT_EQ(centres, (std::vector<int>{7, 7}));
    EXPECT_GE(redraws, 1);

    // The game's setting off: the map stays where it is.
    h.state.game.updateMapFlag = false;
    h.Feed("\r\nSector  : 8 in space.\r\nWarps to Sector(s) :  7\r\n\r\nCommand [TL=00:00:00]:[8] (?=Help)? : ");
    h.engine.Finish();
    EXPECT_EQ(centres.size(), 2u);
    EXPECT_EQ(model.Table().Record(8)[maps::kWarpCount], 1);
    h.engine.SetMapSide(nullptr);
}

struct TreeUniverse : GameFolder {
    TreeUniverse() {
        Warps(1, {2, 3});
        Warps(2, {1, 4});
        Warps(3, {1});
        Warps(4, {2, 5});
        Warps(5, {4});
        Port(3, 3, {1, 1, 1});
        Port(4, 1, {1, 1, 1});
        Warps(1, {7}, "ZTM");
        Warps(7, {1}, "ZTM");
    }
};

std::vector<std::string> Texts(const std::vector<maps::TreeNode>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n.text);
    return out;
}

TEST(TreeMap, LevelsKindsAndData) {
    TreeUniverse g;
    auto nodes = maps::BuildTree(g.Db(), "1", 1, false);
    EXPECT_EQ(Texts(nodes), (std::vector<std::string>{"1", "2", "3 (SBB)"}));
    EXPECT_EQ(maps::ImageKey(nodes[0].kind), std::string("NormalSector"));
    EXPECT_EQ(maps::ImageKey(nodes[2].kind), std::string("OnePortSector"));  // dead end with a class 3 port
    EXPECT_EQ(nodes[2].key, "Root1/3");
    EXPECT_EQ(nodes[2].parent, 0);

    nodes = maps::BuildTree(g.Db(), "1", 2, false);
    EXPECT_EQ(Texts(nodes), (std::vector<std::string>{"1", "2", "3 (SBB)", "1", "4 (BBS)", "1", "2", "3 (SBB)", "2",
                                                      "5", "2", "3 (SBB)", "1", "4 (BBS)"}));
    EXPECT_EQ(maps::ImageKey(nodes[4].kind), std::string("PortSector"));
    EXPECT_EQ(maps::ImageKey(nodes[9].kind), std::string("OneSector"));
    EXPECT_EQ(nodes[9].depth, 3);

    // The ZTM data knows other warps.
    EXPECT_EQ(Texts(maps::BuildTree(g.Db(), "1", 1, true)), (std::vector<std::string>{"1", "7"}));
    // A sector with no row shows only the root; so does a box that holds no sector.
    EXPECT_EQ(Texts(maps::BuildTree(g.Db(), "9", 4, false)), (std::vector<std::string>{"9"}));
    EXPECT_EQ(Texts(maps::BuildTree(g.Db(), "x", 4, false)), (std::vector<std::string>{"x"}));
    // A failing database answers no to everything.
    EXPECT_EQ(Texts(maps::BuildTree(g.Folder() + "/none.mdb", "1", 4, false)), (std::vector<std::string>{"1"}));
}

TEST(TreeMap, ExpansionIsBoundedByNodesNotDepth) {
    GameFolder g;
    for (int s = 1; s < 40; ++s) g.Warps(s, {s + 1});
    // 2 levels expand 2³ - 2 + 1 = 7 nodes: a chain of warps goes 7 deep.
    const auto nodes = maps::BuildTree(g.Db(), "1", 2, false);
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_EQ(nodes.back().depth, 7);
    EXPECT_EQ(maps::ExpandedNodes(4), 61);
}

TEST(TreeMap, PathsThatSpellTheSameDigitsStayApart) {
    GameFolder g;
    g.Warps(5, {1, 12});
    g.Warps(1, {23});
    g.Warps(12, {3});
    const auto nodes = maps::BuildTree(g.Db(), "5", 2, false);
    EXPECT_EQ(Texts(nodes), (std::vector<std::string>{"5", "1", "12", "23", "3"}));
}

TEST(TreeMap, RowsFollowParentsAndCollapse) {
    TreeUniverse g;
    const auto nodes = maps::BuildTree(g.Db(), "1", 1, false);
    auto rows = maps::TreeRows(nodes, {});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].hasChildren);
    rows = maps::TreeRows(nodes, {0});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].collapsed);
}

// The pictures morva-cli draws.
struct CliResult {
    int status;
    std::string out, err;
};
CliResult Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err, MORVA_PROGRAM_DIR);
    return {status, out.str(), err.str()};
}

bool Near(QRgb pixel, QColor want, int tolerance = 6) {
    return std::abs(qRed(pixel) - want.red()) <= tolerance && std::abs(qGreen(pixel) - want.green()) <= tolerance &&
           std::abs(qBlue(pixel) - want.blue()) <= tolerance;
}

TEST(MapsCli, MapPictureHasTheColoursInTheirPlaces) {
    GameFolder g;
    g.Warps(5, {2, 3});
    g.Warps(2, {5, 17});
    g.Warps(3, {5});  // a dead end, right of the centre
    g.Port(5, 1, {1, 1, 1});
    g.Port(2, 4, {1, 1, 1});
    const std::string png = g.Folder() + "/map.png";
    CliResult r = Cli({"map", "--universe", "100", "--center", "5", g.Db(), png});
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image(QString::fromStdString(png));
    ASSERT_EQ(image.size(), QSize(900, 900));
    // Inside the circles, below their numbers.
    EXPECT_TRUE(Near(image.pixel(450, 470), QColor(255, 0, 0)));        // centre, class 1
    EXPECT_TRUE(Near(image.pixel(250, 470), QColor(0, 192, 0)));        // warp 1 at left, class 4
    EXPECT_TRUE(Near(image.pixel(150, 470), QColor(128, 64, 0)));       // 17: unexplored
    EXPECT_TRUE(Near(image.pixel(650, 478), QColor(128, 0, 0), 40));    // 3: the triangle's base
    EXPECT_TRUE(Near(image.pixel(650, 470), QColor(224, 224, 224)));    // and no circle inside it
    EXPECT_TRUE(Near(image.pixel(850, 850), QColor(224, 224, 224)));    // background
    const QRgb line = image.pixel(350, 450);  // the line between the centre and 2
    EXPECT_GT(qRed(line), qGreen(line) + 60);

    r = Cli({"map", "--size", "400x300", "--center", "5", g.Db(), png});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(400, 300));

    r = Cli({"tree", "--levels", "1", "cim", "--center", "5", g.Db(), g.Folder() + "/tree.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("3 nodes"), std::string::npos) << r.out;
    EXPECT_EQ(QImage(QString::fromStdString(g.Folder() + "/tree.png")).size(), QSize(900, 900));
}

TEST(MapsCli, BadInputIsOneLineAndStatusTwo) {
    GameFolder g;
    const std::string png = g.Folder() + "/x.png";
    const std::vector<std::vector<std::string>> cases = {
        {"map", g.Db(), png},
        {"map", "--center", "0", g.Db(), png},
        {"map", "--universe", "10", "--center", "11", g.Db(), png},
        {"map", "--size", "100x900", "--center", "1", g.Db(), png},
        {"map", "--size", "900", "--center", "1", g.Db(), png},
        {"map", "--center", "1", g.Folder() + "/none.mdb", png},
        {"map", "--center", "1", g.Db(), g.Folder() + "/x.jpg"},
        {"map", "--center", "1", g.Db(), g.Folder() + "/no/x.png"},
        {"tree", "--levels", "11", "cim", "--center", "1", g.Db(), png},
        {"tree", "both", "--center", "1", g.Db(), png},
        {"tree", "--port-labels", "cim", "--center", "1", g.Db(), png},
    };
    for (const auto& args : cases) {
        const CliResult r = Cli(args);
        EXPECT_EQ(r.status, 2) << args[1] << " " << r.err;
        EXPECT_EQ(r.err.rfind("morva-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace morva::test
