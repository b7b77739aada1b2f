/*
 * Builds a practice universe from a sector count and a seed. All random draws come from one Rng
 * seeded with that seed, in a fixed order: warps, then contents, then nebulae and federals.
 * BuildWarps lays a warp graph and picks the StarDock. PlaceContents uses that StarDock to mark
 * Federation space and place ports, planets, fighters, mines and hazards. NameNebulae spreads
 * named regions along the finished warps. The query methods only read the finished sectors_.
 */
#include "universe.h"

#include <algorithm>
#include <deque>
#include <iterator>

#include "rng.h"

namespace practice {

const char* const kProductNames[3] = {"Fuel Ore", "Organics", "Equipment"};

const char* ClassLetters(int portClass) {
    // Indexed by port class. Out-of-range classes fall back to "SSS", as classes 0 and 7 do;
    // classes 8 and 9 both give "BBB".
    static const char* const kLetters[] = {"SSS", "BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB", "BBB"};
    if (portClass < 0 || portClass > 9) return "SSS";
    return kLetters[portClass];
}

int Port::Percent(int product) const {
    // A zero or negative maximum returns 0 rather than dividing by it. Otherwise the result
    // truncates, so 1234 of 2000 gives 61.
    if (maxAmount[product] <= 0) return 0;
    return amount[product] * 100 / maxAmount[product];
}

// The product indexes the three class letters, so it must be 0, 1 or 2.
bool Port::Buys(int product) const { return ClassLetters(portClass)[product] == 'B'; }

namespace {

const char* const kNameStarts[] = {"Ae", "Bel", "Cor", "Dra", "El", "Fen", "Gal", "Hy", "Ix", "Jor", "Kal", "Lyr",
                                   "Mor", "Nex", "Or", "Pra", "Qua", "Ryn", "Sol", "Tal", "Ul", "Vex", "Wyr", "Zan"};
const char* const kNameEnds[] = {"ax", "bris", "cor", "dane", "eth", "ion", "is", "lune", "mar", "nos", "ora", "ris",
                                 "tar", "um", "var", "ys"};
// "#" stands for a number, as in the captured "Percy 1640 Primus".
const char* const kNameSuffix[] = {"", "", " Major", " Minor", " Prime", "#", " Annex", " Outpost"};
const char* const kPlanetNames[] = {"New Hope", "Haven", "Tarsis", "Ember", "Glacier", "Verdant", "Obsidian",
                                    "Mirage", "Solace", "Cinder", "Aurora", "Bastion"};

template <typename T, std::size_t N>
const T& Pick(Rng& rng, const T (&items)[N]) {
    // N comes from the array's type, so any fixed array can be passed without giving a count.
    return items[rng.Range(0, static_cast<int>(N) - 1)];
}

std::string PortName(Rng& rng, int sector) {
    std::string name = std::string(Pick(rng, kNameStarts)) + Pick(rng, kNameEnds);
    const std::string suffix = Pick(rng, kNameSuffix);
    // The % binds before the +, so the number lies in 1000..9999. Sector 11 gives 87109 % 9000 =
    // 6109, which becomes "7109 Primus".
    return suffix == "#" ? name + " " + std::to_string(1000 + sector * 7919 % 9000) + " Primus" : name + suffix;
}

void StockPort(Rng& rng, Port& port) {
    for (int p = 0; p < 3; ++p) {
        port.maxAmount[p] = rng.Range(100, 300) * 10;
        // Dividing by 10 and then multiplying by 10 rounds the stock down to a multiple of 10. For
        // a maximum of 1230 at 47%, 57810 / 100 = 578, which becomes 570.
        port.amount[p] = port.maxAmount[p] * rng.Range(40, 100) / 100 / 10 * 10;
        port.margin[p] = rng.Range(4, 9);
    }
}

}  // namespace

Universe::Universe(int sectorCount, std::uint64_t seed) : seed_(seed) {
    // sectors_ gets n + 1 slots so that each index equals its sector number; slot 0 keeps number
    // 0. PlaceContents must follow BuildWarps because it needs starDock_.
    const int n = std::clamp(sectorCount, kMinSectors, kMaxSectors);
    sectors_.resize(n + 1);
    for (int s = 1; s <= n; ++s) sectors_[s].number = s;
    Rng rng(seed);
    BuildWarps(rng);
    PlaceContents(rng);
    NameNebulae(rng);  // last, so the rest of a seed's universe stays as it was
}

// A few named regions of space ("Sector  : 197 in Elffin." in the captures), each
// a sector and the sectors around it; and the Federation's patrols by the
// StarDock and in one sector of the Federation.
void Universe::NameNebulae(Rng& rng) {
    static const char* const kNames[] = {"Elffin", "Beal-deig", "Aegyptus", "Orion System", "Birdoswald"};
    const int n = Size();
    // The count is one region per 200 sectors, at least 1 and at most the five names. For example,
    // 600 sectors give 3 regions and 50 sectors give 1.
    const int count = std::min<int>(std::size(kNames), std::max(1, n / 200));
    for (int i = 0; i < count; ++i) {
        const int centre = rng.Range(kFedSpaceEnd + 1, n);
        // A centre landing on the StarDock drops that region, so fewer regions than count can
        // appear.
        if (centre == starDock_) continue;
        std::vector<int> ring{centre};
        // Grows the region breadth-first along outgoing warps. No new sector is scanned once 12
        // are gathered, but the last sector scanned can still add up to its six neighbours.
        for (std::size_t at = 0; at < ring.size() && ring.size() < 12; ++at) {
            for (int next : sectors_[ring[at]].warps) {
                // Federation space, the StarDock, sectors already in a region and duplicates are
                // all kept out.
                if (next > kFedSpaceEnd && next != starDock_ && sectors_[next].nebula.empty() &&
                    std::find(ring.begin(), ring.end(), next) == ring.end()) {
                    ring.push_back(next);
                }
            }
        }
        for (int s : ring) sectors_[s].nebula = kNames[i];
    }
    sectors_[starDock_].federals.push_back({"Captain", "Zyrain", 75000, "The U.S.S. Intrepid"});
    sectors_[rng.Range(2, kFedSpaceEnd)].federals.push_back({"Fleet Admiral", "Clausewitz", 50000, "The U.S.S. Valiant"});
}

bool Universe::Link(int a, int b) {
    auto& warps = sectors_[a].warps;
    if (a == b || warps.size() >= 6 || std::find(warps.begin(), warps.end(), b) != warps.end()) return false;
    warps.push_back(b);
    return true;
}

bool Universe::Adjacent(int from, int to) const {
    if (!Valid(from)) return false;
    const auto& warps = sectors_[from].warps;
    return std::find(warps.begin(), warps.end(), to) != warps.end();
}

// Warps: the Federation core (1 to 10), a random tree over the rest with two-way
// lanes, extra two-way lanes, some one-way lanes, and dead-end tunnels that get
// nothing extra. The tree keeps every sector reachable from Sol and back.
void Universe::BuildWarps(Rng& rng) {
    const int n = Size();
    std::vector<bool> locked(n + 1, false);  // sectors that get no extra lanes
    // Both capacities are checked before linking, so a lane is not left one-sided when b is full.
    auto twoWay = [&](int a, int b) {
        if (sectors_[a].warps.size() >= 6 || sectors_[b].warps.size() >= 6) return false;
        if (!Link(a, b)) return false;
        Link(b, a);
        return true;
    };
    // Sol links to sectors 2 to 7 and is then locked, so the tree and the extra lanes never attach
    // to it.
    for (int s = 2; s <= 7; ++s) twoWay(1, s);
    locked[1] = true;
    // These lanes bring sectors 8 to 10 in through sectors 2 to 4.
    const int fedLanes[][2] = {{2, 8}, {3, 9}, {4, 10}, {8, 9}, {9, 10}, {5, 6}};
    for (const auto& lane : fedLanes) twoWay(lane[0], lane[1]);

    std::vector<int> order;
    for (int s = kFedSpaceEnd + 1; s <= n; ++s) order.push_back(s);
    rng.Shuffle(order);

    // Tunnels come off the end of the shuffled order.
    std::vector<std::vector<int>> tunnels;
    // At least two tunnels, or one per 150 sectors. Each tunnel is 2 to 4 sectors long.
    const int tunnelCount = std::max(2, n / 150);
    for (int t = 0; t < tunnelCount; ++t) {
        const int length = rng.Range(2, 4);
        std::vector<int> chain(order.end() - length, order.end());
        order.resize(order.size() - length);
        for (int s : chain) locked[s] = true;
        tunnels.push_back(chain);
    }

    std::vector<int> attached;
    for (int s = 2; s <= kFedSpaceEnd; ++s) attached.push_back(s);
    // Tries 30 random attached sectors that have fewer than 5 warps, leaving room for later lanes.
    // It then scans for any sector with fewer than 6 warps, and finally falls back to the newest
    // one.
    auto pickParent = [&]() {
        for (int tries = 0; tries < 30; ++tries) {
            const int p = attached[rng.Range(0, static_cast<int>(attached.size()) - 1)];
            if (!locked[p] && sectors_[p].warps.size() < 5) return p;
        }
        for (int p : attached) {
            if (!locked[p] && sectors_[p].warps.size() < 6) return p;
        }
        return attached.back();
    };
    for (int s : order) {
        twoWay(pickParent(), s);
        attached.push_back(s);
    }
    for (const auto& chain : tunnels) {
        // Only the tunnel's head joins the tree; the rest form a line. Tunnel sectors never enter
        // attached, so they are never parents or endpoints of extra lanes.
        twoWay(pickParent(), chain[0]);
        for (std::size_t i = 1; i < chain.size(); ++i) twoWay(chain[i - 1], chain[i]);
    }

    const int core = static_cast<int>(attached.size());
    auto randomOpen = [&]() {
        const int s = attached[rng.Range(0, core - 1)];
        // Sector numbers start at 1, so 0 serves as "no pick" for a locked draw.
        return locked[s] ? 0 : s;
    };
    // Makes n * 3 / 5 attempts at extra two-way lanes (600 for 1000 sectors). A rejected draw is
    // not retried.
    for (int i = 0; i < n * 3 / 5; ++i) {
        const int a = randomOpen(), b = randomOpen();
        if (a && b && a != b && !Adjacent(a, b)) twoWay(a, b);
    }
    for (int i = 0; i < n / 20; ++i) {
        const int a = randomOpen(), b = randomOpen();
        // Requiring neither direction to exist keeps the new lane strictly one-way.
        if (a && b && a != b && !Adjacent(a, b) && !Adjacent(b, a)) Link(a, b);
    }
    for (auto& sector : sectors_) std::sort(sector.warps.begin(), sector.warps.end());

    // The StarDock sits in open space outside the core, under Federation law.
    do {
        // Redraws until the pick lies beyond the core; a 0 from randomOpen also redraws.
        starDock_ = randomOpen();
    } while (starDock_ <= kFedSpaceEnd);
}

void Universe::PlaceContents(Rng& rng) {
    const int n = Size();
    auto isQuiet = [&](int s) { return s <= kFedSpaceEnd || s == starDock_; };
    for (int s = 1; s <= n; ++s) {
        Sector& sector = sectors_[s];
        if (isQuiet(s)) {
            sector.fedSpace = true;
            sector.beacon = "FedSpace, FedLaw Enforced";
        }
        // Sol and the StarDock get their fixed ports below instead of random ones.
        if (s == 1 || s == starDock_) continue;
        if (rng.Chance(s <= kFedSpaceEnd ? 50 : 55)) {
            sector.port.present = true;
            sector.port.portClass = rng.Range(1, 8);
            sector.port.name = PortName(rng, s);
            StockPort(rng, sector.port);
        }
    }
    auto special = [&](int s, const char* name, int portClass) {
        Port& port = sectors_[s].port;
        // Resetting to a default Port replaces any random port already in the sector, including
        // its stock and lastTrade.
        port = Port{};
        port.present = true;
        port.portClass = portClass;
        port.name = name;
        StockPort(rng, port);
    };
    special(1, "Sol", 0);
    sectors_[1].planets.push_back({'H', "Terra"});
    special(starDock_, "Stargate Alpha I", 9);
    auto openSector = [&]() {
        int s;
        do {
            s = rng.Range(kFedSpaceEnd + 1, n);
        } while (s == starDock_);
        return s;
    };
    special(openSector(), "Alpha Centauri", 0);
    special(openSector(), "Rylos", 0);

    // Makes n / 40 + 2 attempts (27 for 1000 sectors). Sectors that already hold three planets
    // skip their turn, so fewer planets can result.
    const int planets = n / 40 + 2;
    for (int i = 0; i < planets; ++i) {
        Sector& sector = sectors_[openSector()];
        if (sector.planets.size() >= 3) continue;
        sector.planets.push_back({"MLOKHUC"[rng.Range(0, 6)], std::string(Pick(rng, kPlanetNames)) + " " +
                                                                   std::to_string(rng.Range(1, 99))});
    }
    for (int s = kFedSpaceEnd + 1; s <= n; ++s) {
        if (s == starDock_) continue;
        Sector& sector = sectors_[s];
        if (rng.Chance(3)) {
            // Owners of several forms: the mercenaries, and a trader who is never online.
            sector.fighters.count = rng.Range(10, 2400);
            // Sectors whose number divides by 4 get the one trader; all others get the
            // mercenaries.
            sector.fighters.owner = s % 4 == 0 ? "Kemal" : "Rogue Mercenaries";
            sector.fighters.mode = rng.Chance(65) ? FighterMode::kToll : FighterMode::kDefensive;
        }
        if (rng.Chance(2)) {
            sector.armidMines = rng.Range(1, 250);
            if (rng.Chance(50)) sector.limpetMines = rng.Range(1, 50);
            sector.minesOwner = "Rogue Mercenaries";
        }
        if (rng.Chance(3)) sector.navHaz = rng.Range(1, 25);
        sector.anomaly = rng.Chance(1);
    }
}

std::vector<int> Universe::ShortestPath(int from, int to) const {
    if (!Valid(from) || !Valid(to)) return {};
    // A parent of 0 marks a sector as unvisited, which works because sector 0 is never used. The
    // start is its own parent, so the walk back stops there.
    std::vector<int> parent(sectors_.size(), 0);
    std::deque<int> queue{from};
    parent[from] = from;
    // Stops as soon as the target is reached. Only outgoing warps are followed, so one-way lanes
    // are respected.
    while (!queue.empty() && parent[to] == 0) {
        const int s = queue.front();
        queue.pop_front();
        for (int next : sectors_[s].warps) {
            if (parent[next] == 0) {
                parent[next] = s;
                queue.push_back(next);
            }
        }
    }
    if (parent[to] == 0) return {};
    std::vector<int> path{to};
    while (path.back() != from) path.push_back(parent[path.back()]);
    std::reverse(path.begin(), path.end());
    return path;
}

int Universe::Density(int s) const {
    // No Valid check is made, so the caller must pass a real sector.
    const Sector& sector = sectors_[s];
    // A port adds 100, each planet 500, each fighter 1, each mine 2 and each navhaz percent 21. A
    // port, one planet, 40 fighters and 5% give 100 + 500 + 40 + 105 = 745.
    return (sector.port.present ? 100 : 0) + 500 * static_cast<int>(sector.planets.size()) + sector.fighters.count +
           2 * (sector.armidMines + sector.limpetMines) + 21 * sector.navHaz;
}

int Universe::PortCount() const {
    // Slot 0 holds a default Port that is not present, so it adds nothing to the count.
    return static_cast<int>(std::count_if(sectors_.begin(), sectors_.end(), [](const Sector& s) { return s.port.present; }));
}

int Universe::PlanetCount() const {
    int count = 0;
    for (const auto& sector : sectors_) count += static_cast<int>(sector.planets.size());
    return count;
}

}  // namespace practice
