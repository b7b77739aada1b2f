/*
 * Draws a PNG picture of a game's sectors, either a map around a center sector or a tree of its
 * warps from cim or ztm data. Parse reads the options and the center, GameDatabase may narrow the
 * universe to the registry's size and then checks the center again, CheckOutput refuses a bad
 * picture path, and only then EnsureGui starts an offscreen Qt Gui application so the painting
 * code can run. Each command paints into a QImage inside its own painter scope, saves it as PNG
 * and prints a one-line summary.
 */
#include "cli_maps.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "cli_games.h"
#include "map_draw.h"
#include "map_table.h"
#include "sqlite_db.h"
#include "tree_map.h"

namespace morva::cli {

namespace fs = std::filesystem;

const char* const kMapsUsage =
    "       morva-cli map [--universe N] [--size WxH] [--port-labels] --center SECTOR GAME_DB|GAME OUT.png\n"
    "       morva-cli tree [--universe N] [--levels N] [--size WxH] cim|ztm --center SECTOR GAME_DB|GAME OUT.png\n";

namespace {

[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

// std::from_chars refuses a leading "+" or blank, and the ptr != end test refuses trailing text,
// so "12x" or " 12" fail where "12" passes.
long long Number(const std::string& text, long long low, long long high, const std::string& what) {
    long long v = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || ptr != end || v < low || v > high)
        Bad(what + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
    return v;
}

// Defaults: 32767 sectors, a 900x900 picture and a 4-level tree; center stays 0 until Parse reads
// --center.
struct Args {
    int universe = 32767;
    bool universeGiven = false;
    int width = 900, height = 900;
    int levels = 4;
    int center = 0;
    std::string centerText;
    bool portLabels = false;
    std::vector<std::string> positional;
};

Args Parse(const std::vector<std::string>& args, bool tree) {
    Args a;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& o = args[i];
        // Words shorter than two characters or not starting with "-" are positionals, so a lone
        // "-" is one.
        if (o.size() < 2 || o[0] != '-') {
            a.positional.push_back(o);
            continue;
        }
        // --port-labels is a flag without a value and is known to map only; for tree it falls
        // through and is refused.
        if (o == "--port-labels" && !tree) {
            a.portLabels = true;
            continue;
        }
        if (o != "--universe" && o != "--size" && o != "--center" && !(tree && o == "--levels"))
            Bad("unknown option " + o);
        if (i + 1 >= args.size()) Bad("option " + o + " needs a value");
        const std::string& v = args[++i];
        if (o == "--universe") {
            a.universe = static_cast<int>(Number(v, 1, 32767, "universe size"));
            a.universeGiven = true;
        }
        if (o == "--levels") a.levels = static_cast<int>(Number(v, 1, 10, "levels"));
        if (o == "--center") a.centerText = v;
        // Splits at the first "x": "1200x800" gives 1200 by 800, each side 160 to 8000; "x800"
        // fails because the empty width is no number.
        if (o == "--size") {
            const auto x = v.find('x');
            if (x == std::string::npos) Bad("size must be WxH, not " + v);
            a.width = static_cast<int>(Number(v.substr(0, x), 160, 8000, "width"));
            a.height = static_cast<int>(Number(v.substr(x + 1), 160, 8000, "height"));
        }
    }
    if (a.centerText.empty()) Bad("--center SECTOR is needed");
    // The center is checked only after every option is read, so --universe bounds it even when
    // given after --center.
    a.center = static_cast<int>(Number(a.centerText, 1, a.universe, "center sector"));
    return a;
}

std::string gGamesFolder;

// The game database of a GAME_DB or GAME argument, checked.
std::string GameDatabase(const std::string& arg, Args& a) {
    const GameRef game = ResolveGame(arg, gGamesFolder);
    // A registry universe narrows the range, so a center of 5000 that passed Parse is refused here
    // for a 1000-sector game unless --universe was given.
    if (game.universe && !a.universeGiven) {
        a.universe = *game.universe;
        a.center = static_cast<int>(Number(a.centerText, 1, a.universe, "center sector"));
    }
    CheckGameDatabaseFile(game.database, {"Port", "WarpUniverse", "ZTM"});
    return game.database;
}

void CheckOutput(const std::string& path) {
    const fs::path p(path);
    // Only the .png and .PNG spellings are accepted; the folder must already exist since none is
    // made.
    if (p.extension() != ".png" && p.extension() != ".PNG") Bad("the picture must be a .png file: " + path);
    std::error_code ec;
    const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(dir, ec)) Bad(dir.string() + ": no such folder");
}

// Drawing needs a Qt Gui application; with no display, Qt's offscreen platform serves.
void EnsureGui() {
    // A second call, or a caller that already has an application, leaves the existing one in
    // place.
    if (QCoreApplication::instance()) return;
    // Qt's notes (no runtime folder, fonts) are no errors of the command.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Only critical and fatal messages are written to stderr; Qt's other notes are dropped.
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "morva-cli: %s\n", text.toLocal8Bit().constData());
    });
    // Static because QGuiApplication keeps references to argc and argv for as long as it lives;
    // the "-platform offscreen" pair lets drawing run without a display.
    static int argc = 3;
    static char name[] = "morva-cli", platform[] = "-platform", offscreen[] = "offscreen";
    static char* argv[] = {name, platform, offscreen, nullptr};
    new QGuiApplication(argc, argv);  // lives until the program ends
}

void Save(const QImage& image, const std::string& path) {
    if (!image.save(QString::fromStdString(path), "PNG")) throw std::runtime_error("cannot write " + path);
}

int Map(const std::vector<std::string>& args, std::ostream& out) {
    Args a = Parse(args, false);
    if (a.positional.size() != 2) Bad("map needs GAME_DB and OUT.png");
    const std::string gameDb = GameDatabase(a.positional[0], a);
    // The output path is checked before EnsureGui, so bad input is refused without starting Qt.
    CheckOutput(a.positional[1]);
    EnsureGui();
    maps::MapTable table;
    table.Load(gameDb, a.universe);
    QImage image(a.width, a.height, QImage::Format_RGB32);
    std::size_t drawn = 0;
    {
        // The painter lives in its own block so painting has ended on the image before Save writes
        // it.
        QPainter p(&image);
        const auto plan = maps::PlanMap(table, a.center, a.width, a.height);
        // The count printed in the summary is the number of sectors in the plan.
        drawn = plan.size();
        maps::PaintMap(p, plan, a.width, a.height, a.portLabels);
    }
    Save(image, a.positional[1]);
    out << "map of sector " << a.center << ": " << drawn << " sectors drawn, " << a.width << "x" << a.height
        << " -> " << a.positional[1] << "\n";
    return 0;
}

int Tree(const std::vector<std::string>& args, std::ostream& out) {
    Args a = Parse(args, true);
    if (a.positional.size() != 3) Bad("tree needs cim|ztm, GAME_DB and OUT.png");
    const std::string& data = a.positional[0];
    // Checked before the database is resolved, so a wrong data word is reported first.
    if (data != "cim" && data != "ztm") Bad("data must be cim or ztm, not " + data);
    const std::string gameDb = GameDatabase(a.positional[1], a);
    CheckOutput(a.positional[2]);
    EnsureGui();
    const auto nodes = maps::BuildTree(gameDb, std::to_string(a.center), a.levels, data == "ztm");
    const auto rows = maps::TreeRows(nodes, {});
    QImage image(a.width, a.height, QImage::Format_RGB32);
    {
        QPainter p(&image);
        maps::PaintTree(p, nodes, rows, a.width, a.height);
    }
    Save(image, a.positional[2]);
    out << "tree of sector " << a.center << " (" << data << ", " << a.levels << " levels): " << nodes.size()
        << " nodes, " << a.width << "x" << a.height << " -> " << a.positional[2] << "\n";
    return 0;
}

}  // namespace

// Returns -1 for an empty args or any command other than map and tree, leaving it to the caller.
int RunMaps(const std::vector<std::string>& args, std::ostream& out, const std::string& gamesFolder) {
    if (args.empty()) return -1;
    gGamesFolder = gamesFolder;
    if (args[0] == "map") return Map(args, out);
    if (args[0] == "tree") return Tree(args, out);
    return -1;
}

}  // namespace morva::cli
