// Sector displays, warp lists, density scans and course plots.
#include "format.h"
#include "screens.h"

namespace practice::screens {

namespace {

// The bounds check makes any sector outside the explored vector, negative ones included, count as
// unexplored.
bool Explored(const Player& viewer, int sector) {
    return sector >= 0 && sector < static_cast<int>(viewer.explored.size()) && viewer.explored[sector];
}

// "(\e[32mBB\e[1;36mS\e[0;35m)": bought products in green, sold ones in bright cyan.
std::string ColouredClass(int portClass) {
    // A colour code goes out only when the letter changes: "BBS" becomes "(", green "BB", bright
    // cyan "S", then ")" in magenta after a reset. A B following an S uses "0;32m" to drop the
    // bold; the first B needs no reset.
    const std::string letters = ClassLetters(portClass);
    std::string out = "(";
    char previous = 0;
    for (char letter : letters) {
        if (letter != previous) {
            if (letter == 'B') out += previous == 0 ? "\x1b[32m" : "\x1b[0;32m";
            else out += "\x1b[1;36m";
        }
        out += letter;
        previous = letter;
    }
    out += previous == 'S' ? "\x1b[0;35m)" : "\x1b[35m)";
    return out;
}

std::string PortLine(const Port& port) {
    std::string line = "\x1b[35mPorts   \x1b[1;33m: \x1b[36m" + port.name + "\x1b[33m, \x1b[0;35mClass \x1b[1;36m" +
                       std::to_string(port.portClass) + " \x1b[0;35m";
    // Classes 0 and 9 both show as "Special", and class 9 also names the StarDock.
    if (port.portClass == 0 || port.portClass == 9) {
        line += "(\x1b[1;36mSpecial\x1b[0;35m)";
        if (port.portClass == 9) line += " \x1b[33m(StarDock)";
    } else {
        line += ColouredClass(port.portClass);
    }
    return line + kEol;
}

// The switch covers every enumerator; the return after it gives "Toll" for any value outside them.
const char* ModeName(FighterMode mode) {
    switch (mode) {
        case FighterMode::kToll: return "Toll";
        case FighterMode::kDefensive: return "Defensive";
        case FighterMode::kOffensive: return "Offensive";
    }
    return "Toll";
}

// "Mines   : 12 (Type 1 Armid) (belong to ...)", limpets on a continuation line.
// No capture shows mines, fighters or a NavHaz line in a sector display: those
// three formats are unverified.
std::string MineLines(const Sector& s, const Player& viewer) {
    // The owner text is built once and shared by both mine lines: "yours" when the viewer owns
    // them, otherwise the owner's name.
    const std::string owner = s.minesOwner == viewer.name ? "\x1b[32myours" : "\x1b[32mbelong to \x1b[1;36m" + s.minesOwner;
    std::string out;
    bool first = true;
    // Counts of zero or less print nothing; only the first printed line carries the "Mines" label,
    // so limpets alone still get it.
    auto line = [&](int count, const char* type) {
        if (count <= 0) return;
        out += first ? "\x1b[35mMines   \x1b[1;33m: \x1b[36m" : "\x1b[35m        \x1b[1;33m: \x1b[36m";
        out += std::to_string(count) + " \x1b[0;35m(\x1b[32m" + type + "\x1b[35m) (" + owner + "\x1b[0;35m)" + kEol;
        first = false;
    };
    line(s.armidMines, "Type 1 Armid");
    line(s.limpetMines, "Type 2 Limpet");
    return out;
}

}  // namespace

std::string SectorDisplay(const Universe& world, const Player& viewer, int number,
                          const std::vector<std::string>& traders, bool withWarps) {
    // Lines appear in a fixed order: sector and space, beacon, port, planets, federals, traders,
    // fighters, NavHaz, mines, then the warps unless withWarps is false.
    const Sector& s = world.At(number);
    const bool explored = Explored(viewer, number);
    std::string out = "\x1b[1;32mSector  \x1b[33m: \x1b[36m" + std::to_string(number) + " \x1b[0;32min ";
    // FedSpace takes precedence over a nebula name; either one is printed bold, and a sector with
    // neither is "uncharted space".
    if (s.fedSpace || !s.nebula.empty()) {
        const std::string space = s.fedSpace ? "The Federation" : s.nebula;
        out += explored ? "\x1b[1m" + space + "." : "\x1b[1m" + space + " \x1b[30m(unexplored).";
    } else {
        out += explored ? "\x1b[34muncharted space." : "\x1b[34muncharted space \x1b[1;30m(unexplored).";
    }
    out += kEol;
    if (!s.beacon.empty()) out += "\x1b[35mBeacon  \x1b[1;33m: \x1b[0;31m" + s.beacon + kEol;
    if (s.port.present) out += PortLine(s.port);
    // Only the first planet carries the "Planets" label; later ones are indented under it.
    for (std::size_t i = 0; i < s.planets.size(); ++i) {
        out += i == 0 ? "\x1b[35mPlanets \x1b[1;33m: \x1b[36m" : "          ";
        out += std::string("\x1b[0;32m(\x1b[1;33m") + s.planets[i].planetClass + "\x1b[0;32m) " + s.planets[i].name + kEol;
    }
    // "Federals: Captain Zyrain, w/ 75,000 ftrs," and the ship on a line of its own.
    for (const Federal& f : s.federals) {
        out += "\x1b[33mFederals\x1b[1m:\x1b[36m " + f.rank + " " + f.name + "\x1b[33m,\x1b[0;32m w/ \x1b[1;33m" +
               Commas(f.fighters) + "\x1b[0;32m ftrs\x1b[1;33m," + kEol + "\x1b[32m           in\x1b[36m " + f.ship +
               " \x1b[32m(Martin Ind \x1b[1;30mFederation \x1b[37mS\x1b[30mtar\x1b[37mS\x1b[30mhip\x1b[0;32m)" + kEol;
    }
    // No capture shows another trader in a sector display: this line is unverified.
    for (std::size_t i = 0; i < traders.size(); ++i) {
        out += i == 0 ? "\x1b[35mTraders \x1b[1;33m: \x1b[36m" : "\x1b[1;36m          ";
        out += traders[i] + "\x1b[0;32m, in a \x1b[1;36mMerchant Cruiser" + kEol;
    }
    // Fighters show only with a count above zero, owned as "yours" or by name, with their mode in
    // brackets.
    if (s.fighters.count > 0) {
        const std::string owner = s.fighters.owner == viewer.name ? "\x1b[32myours"
                                                                  : "\x1b[32mbelong to \x1b[1;36m" + s.fighters.owner;
        out += "\x1b[35mFighters\x1b[1;33m: \x1b[36m" + Commas(s.fighters.count) + " \x1b[0;35m(" + owner +
               "\x1b[0;35m) \x1b[32m[\x1b[1;33m" + ModeName(s.fighters.mode) + "\x1b[0;32m]" + kEol;
    }
    if (s.navHaz > 0) {
        out += "\x1b[35mNavHaz  \x1b[1;33m: \x1b[36m" + std::to_string(s.navHaz) +
               "\x1b[0;32m% \x1b[35m(\x1b[32mSpace Debris/Asteroids\x1b[35m)" + kEol;
    }
    out += MineLines(s, viewer);
    if (withWarps) out += WarpsLine(world, viewer, number);
    return out;
}

// Explored warps print bright cyan and unexplored ones red in parentheses; the separator depends
// on the item before it. Warps 2 (explored) and 3 (not) give " \e[36m 2\e[0;32m -
// \e[35m(\e[1;31m3\e[0;35m)".
std::string WarpsLine(const Universe& world, const Player& viewer, int sector) {
    std::string out = "\x1b[1;32mWarps to Sector(s) \x1b[33m:";
    bool first = true, previousExplored = false;
    for (int warp : world.At(sector).warps) {
        const bool explored = Explored(viewer, warp);
        if (first) {
            out += explored ? " \x1b[36m " : "  \x1b[0;35m(\x1b[1;31m";
        } else {
            out += previousExplored ? "\x1b[0;32m - " : "\x1b[32m - ";
            out += explored ? "\x1b[1;36m" : "\x1b[35m(\x1b[1;31m";
        }
        out += std::to_string(warp);
        if (!explored) out += "\x1b[0;35m)";
        first = false;
        previousExplored = explored;
    }
    return out + kEol;
}

// One line per neighbour in warp order, unexplored ones in parentheses, with the Universe's
// density, that sector's warp count, its NavHaz percent and whether it has an anomaly.
std::string DensityScan(const Universe& world, const Player& viewer, int sector) {
    std::string out = std::string("\x1b[33m                          Relative Density Scan") + kEol + "\x1b[1;31m" +
                      std::string(77, '-') + kEol;
    for (int warp : world.At(sector).warps) {
        const Sector& s = world.At(warp);
        out += Explored(viewer, warp) ? "\x1b[32mSector  \x1b[1;36m" + Padded(warp, 5) + "  \x1b[0;32m==> "
                                      : "\x1b[32mSector \x1b[35m(\x1b[1;31m" + Padded(warp, 5) + "\x1b[0;35m) \x1b[32m==> ";
        out += "\x1b[35m" + Padded(world.Density(warp), 14) + "\x1b[32m  Warps\x1b[1;36m : \x1b[33m" +
               std::to_string(s.warps.size()) + "\x1b[0;32m    NavHaz\x1b[1;36m : \x1b[0;35m" + Padded(s.navHaz, 5) +
               "%\x1b[32m    Anom\x1b[1;36m : \x1b[33m" + (s.anomaly ? "Yes" : "No") + kEol;
    }
    return out;
}

// reach is passed in rather than fixed; the line ends with an extra blank line.
std::string NoRoute(int reach, int from, int to) {
    return "\x1b[1;31m*** Error - No route within " + std::to_string(reach) + " warps from sector " + std::to_string(from) +
           " to sector " + std::to_string(to) + kEol + kCrLf;
}

std::string PathHeader(const std::vector<int>& path, int turnsPerWarp) {
    // path must not be empty because front and back are read; hops is one less than its length.
    // Path 1, 5, 9 with 2 turns per warp gives "2 hops, 4 turns".
    const int hops = static_cast<int>(path.size()) - 1;
    return "\x1b[32mThe shortest path \x1b[35m(" + std::to_string(hops) + " hops, " + std::to_string(hops * turnsPerWarp) +
           " turns)\x1b[32m from sector \x1b[1;33m" + std::to_string(path.front()) + "\x1b[0;32m to sector \x1b[1;33m" +
           std::to_string(path.back()) + "\x1b[0;32m is";
}

// "1 > (2) > (10) > ... >" and a continuation line: items never cross column 80.
std::string PathLines(const Player& viewer, const std::vector<int>& path) {
    std::string out = std::string("\x1b[1;33m:") + kEol + "\x1b[33m" + std::to_string(path.front()) + "\x1b[1m >";
    // column counts visible characters only, escapes excluded; the opening "1 >" counts as the
    // number's digits plus 2.
    int column = static_cast<int>(std::to_string(path.front()).size()) + 2;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const bool explored = Explored(viewer, path[i]);
        const bool last = i + 1 == path.size();
        const std::string number = std::to_string(path[i]);
        // An explored item " 12" is digits + 1 wide, an unexplored " (12)" is digits + 3, and a
        // following " >" adds 2. At column 76, an unexplored 345 that is not last needs 8, and 84
        // > 79 starts a new line with column reset to 0.
        const int width = static_cast<int>(number.size()) + (explored ? 1 : 3) + (last ? 0 : 2);
        const bool wrap = column + width > 79;
        if (wrap) {
            out += kEol;
            column = 0;
        }
        if (explored) {
            out += "\x1b[0;32m " + number;
        } else {
            // After a line break the line end's reset has cleared bold, so a wrapped unexplored
            // item uses "1;31m"; otherwise the bold from the preceding bright " >" is still in
            // effect.
            out += (wrap ? "\x1b[1;31m (" : "\x1b[31m (") + number + ")";
        }
        if (!last) out += explored ? "\x1b[1;33m >" : "\x1b[33m >";
        column += width;
    }
    return out + kEol;
}

}  // namespace practice::screens
