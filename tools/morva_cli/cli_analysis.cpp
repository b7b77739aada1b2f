/*
 * Runs the analysis commands on a game's database: each handler reads its own options and
 * positionals through Parse, turns the GAME argument into a database or folder with ResolveGame,
 * checks the database's tables, then hands off to the pairs, dead-end, bubble or path code and
 * prints a short text result. RunAnalysis stores the registry folder in gGamesFolder before
 * dispatch, and the handlers read it from there. Bad input is thrown as std::invalid_argument from
 * Bad or Number before any result file is written; a failed analysis run throws std::runtime_error
 * instead.
 */
#include "cli_analysis.h"

#include <filesystem>
#include <stdexcept>

#include "bubbles.h"
#include "cli_games.h"
#include "dead_ends.h"
#include "pairs.h"
#include "path_search.h"
#include "sqlite_db.h"

namespace morva::cli {

namespace fs = std::filesystem;

const char* const kAnalysisUsage =
    "       morva-cli pairs [--universe N] [--from SECTOR] GAME_FOLDER|GAME\n"
    "       morva-cli deadends cim|ztm GAME_DB|GAME\n"
    "       morva-cli bubbles [--from A] [--to B] [--min N] [--max-sectors N] [--max-levels N] cim|ztm GAME_DB|GAME\n"
    "       morva-cli path [--universe N] GAME_DB|GAME FROM TO\n";

namespace {

[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

// Accepts only what analysis::ParseNumber reads, inside low..high inclusive; anything else throws
// with the range in the message, so "0" for a sector gives "sector must be a number from 1 to
// 32767".
long long Number(const std::string& text, long long low, long long high, const std::string& what) {
    long long v = 0;
    if (!analysis::ParseNumber(text, v) || v < low || v > high)
        Bad(what + " must be a number from " + std::to_string(low) + " to " + std::to_string(high));
    return v;
}

struct Parsed {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> positional;
};

// Starts at args[1] because args[0] is the command word. Every option takes the next word as its
// value, and a repeated option is kept twice, so the handlers' loops let the last one win. A lone
// "-" is a positional, but a negative number such as "-5" is taken for an option and refused.
Parsed Parse(const std::vector<std::string>& args, const std::vector<std::string>& known) {
    Parsed p;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '-' && a != "-") {
            bool ok = false;
            for (const auto& k : known) ok = ok || k == a;
            if (!ok) Bad("unknown option " + a);
            if (i + 1 >= args.size()) Bad("option " + a + " needs a value");
            p.options.emplace_back(a, args[++i]);
        } else {
            p.positional.push_back(a);
        }
    }
    return p;
}

// These four tables are what every analysis command here reads; a database lacking any of them is
// refused before the analysis code runs.
void CheckGameDatabase(const std::string& path) { CheckGameDatabaseFile(path, {"Port", "WarpUniverse", "ZTM", "DeadEnds"}); }

// Set by RunAnalysis on each call; the handlers pass it to ResolveGame as the registry's folder.
std::string gGamesFolder;

bool Given(const Parsed& p, const char* option) {
    for (const auto& [name, value] : p.options)
        if (name == option) return true;
    return false;
}

// Only the exact lowercase words are accepted; Bad throws, so no value is returned after it.
bool Ztm(const std::string& source) {
    if (source == "cim") return false;
    if (source == "ztm") return true;
    Bad("data must be cim or ztm, not " + source);
}

// Writes the paired-port files and the evil-pair file into the game folder, then prints each
// file's name with its count of entries as read back.
int Pairs(const std::vector<std::string>& args, std::ostream& out) {
    const Parsed p = Parse(args, {"--universe", "--from"});
    int universe = 32767;
    std::string from = "1";
    for (const auto& [name, value] : p.options) {
        if (name == "--universe") universe = static_cast<int>(Number(value, 1, 32767, "universe size"));
        if (name == "--from") from = std::to_string(Number(value, 1, 32767, "sector"));
    }
    if (p.positional.size() != 1) Bad("pairs needs exactly one GAME_FOLDER");
    const GameRef game = ResolveGame(p.positional[0], gGamesFolder, true);
    const std::string& folder = game.folder;
    std::error_code ec;
    // A registry game is named by its resolved folder; a plain path is named as typed.
    if (!fs::is_directory(folder, ec)) Bad((game.name ? folder : p.positional[0]) + " is not a folder");
    // The registry's universe size wins over the default 32767, but never over an explicit
    // --universe.
    if (game.universe && !Given(p, "--universe")) universe = *game.universe;
    const std::string gameDb = game.database;
    CheckGameDatabase(gameDb);
    analysis::PathArrays arrays;
    bool ok = analysis::PopulatePairedPorts(gameDb, folder, universe, from, arrays);
    // PopulateEvilPairs is called first so it still runs when the paired-port pass failed; both
    // results decide the one error.
    ok = analysis::PopulateEvilPairs(gameDb, folder) && ok;
    if (!ok) Bad("cannot write the result files in " + folder);
    for (auto kind : {analysis::PairKind::EquipmentOrganic, analysis::PairKind::FuelEquipment,
                      analysis::PairKind::FuelOrganic, analysis::PairKind::Evil})
        out << analysis::PairFileName(kind) << " " << analysis::ReadPairFile(folder, kind).size() << "\n";
    return 0;
}

int DeadEnds(const std::vector<std::string>& args, std::ostream& out) {
    const Parsed p = Parse(args, {});
    if (p.positional.size() != 2) Bad("deadends needs cim|ztm and GAME_DB");
    const bool ztm = Ztm(p.positional[0]);
    const std::string gameDb = ResolveGame(p.positional[1], gGamesFolder).database;
    CheckGameDatabase(gameDb);
    const analysis::DeadEndLists lists = analysis::ShowAllDeadEnds(gameDb, ztm);
    if (lists.failed) throw std::runtime_error("cannot run the dead-end search on " + gameDb);
    if (lists.noData) {
        out << (ztm ? "No Dead End Data. Please run ZTM first" : "No Dead End Data. Please run CIM first") << "\n";
        return 0;
    }
    // Prints the seven tabs in order, lengths 1 to 7, each caption followed by its lines, possibly
    // none.
    for (int length = 1; length <= 7; ++length) {
        out << analysis::DeadEndTabCaption(length) << "\n";
        for (const std::string& line : lists.lists[length]) out << line << "\n";
    }
    return 0;
}

int Bubbles(const std::vector<std::string>& args, std::ostream& out) {
    const Parsed p = Parse(args, {"--from", "--to", "--min", "--max-sectors", "--max-levels"});
    analysis::BubbleOptions o;
    for (const auto& [name, value] : p.options) {
        if (name == "--from") o.from = static_cast<int>(Number(value, 1, 32767, "sector"));
        if (name == "--to") o.to = static_cast<int>(Number(value, 1, 32767, "sector"));
        if (name == "--min") o.minSectors = static_cast<int>(Number(value, 0, 32767, "min sectors"));
        if (name == "--max-sectors") o.maxSectors = static_cast<int>(Number(value, 1, 32767, "max sectors"));
        if (name == "--max-levels") o.maxLevels = static_cast<int>(Number(value, 1, 32767, "max levels"));
    }
    if (p.positional.size() != 2) Bad("bubbles needs cim|ztm and GAME_DB");
    o.ztm = Ztm(p.positional[0]);
    const GameRef game = ResolveGame(p.positional[1], gGamesFolder);
    CheckGameDatabase(game.database);
    // A database given as a path has no registry universe, so the search runs with 32767 sectors.
    const analysis::BubbleScan scan = analysis::FindBubbles(game.database, game.universe.value_or(32767), o);
    if (scan.bubbles.empty()) out << "No Bubbles\n";
    // One line per bubble: its entrance, a colon, then its sectors, e.g. "12: 40 41 42".
    for (const analysis::Bubble& b : scan.bubbles) {
        out << b.entrance << ":";
        for (int s : b.sectors) out << " " << s;
        out << "\n";
    }
    return 0;
}

int Path(const std::vector<std::string>& args, std::ostream& out) {
    const Parsed p = Parse(args, {"--universe"});
    int universe = 32767;
    for (const auto& [name, value] : p.options)
        if (name == "--universe") universe = static_cast<int>(Number(value, 1, 32767, "universe size"));
    if (p.positional.size() != 3) Bad("path needs GAME_DB, FROM and TO");
    const GameRef game = ResolveGame(p.positional[0], gGamesFolder);
    // The universe is settled before FROM and TO are checked, so with a registry universe of 1000
    // a FROM of 5000 is refused.
    if (game.universe && !Given(p, "--universe")) universe = *game.universe;
    const int from = static_cast<int>(Number(p.positional[1], 1, universe, "sector"));
    const int to = static_cast<int>(Number(p.positional[2], 1, universe, "sector"));
    CheckGameDatabase(game.database);
    analysis::PathArrays arrays;
    arrays.LoadWarpArray(game.database, universe);
    const std::vector<int> route = analysis::ShortestRoute(arrays.warpArray, universe, from, to);
    // An unreachable target is not bad input: it prints "no path" and exits with status 1.
    if (route.empty()) {
        out << "no path\n";
        return 1;
    }
    for (std::size_t i = 0; i < route.size(); ++i) out << (i ? " > " : "") << route[i];
    // Hops are one less than the sectors on the route: 1 > 5 > 9 is 2 hops.
    out << "\n" << route.size() - 1 << " hops\n";
    return 0;
}

}  // namespace

// Returns -1 for an empty args or any other command, so the caller can try the next command group.
int RunAnalysis(const std::vector<std::string>& args, std::ostream& out, const std::string& gamesFolder) {
    if (args.empty()) return -1;
    gGamesFolder = gamesFolder;
    if (args[0] == "pairs") return Pairs(args, out);
    if (args[0] == "deadends") return DeadEnds(args, out);
    if (args[0] == "bubbles") return Bubbles(args, out);
    if (args[0] == "path") return Path(args, out);
    return -1;
}

}  // namespace morva::cli
