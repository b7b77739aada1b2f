// The practice universe: sectors, warps, ports, planets and hazards, generated
// from a seed. Nothing here knows about sessions or screens.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace practice {

enum Product { kFuelOre = 0, kOrganics = 1, kEquipment = 2 };
extern const char* const kProductNames[3];

struct Port {
    bool present = false;
    int portClass = 0;  // 1..8 trading, 9 StarDock, 0 special (Sol, Alpha Centauri, Rylos)
    std::string name;
    std::array<int, 3> amount{};     // units the port can still trade
    std::array<int, 3> maxAmount{};  // amount at 100%
    std::array<int, 3> margin{};     // hidden haggling room in percent, 4..9
    std::int64_t lastTrade = 0;      // game clock of the last stock recovery
    int Percent(int product) const;
    bool Buys(int product) const;    // from the class letters
};

struct Planet {
    char planetClass = 'M';
    std::string name;
};

enum class FighterMode { kToll, kDefensive, kOffensive };

struct Fighters {
    int count = 0;
    std::string owner;  // "" when none
    FighterMode mode = FighterMode::kToll;
};

struct Federal {
    std::string rank;  // "Captain", "Fleet Admiral"
    std::string name;
    int fighters = 0;
    std::string ship;  // "The U.S.S. Intrepid"
};

struct Sector {
    int number = 0;
    std::vector<int> warps;  // outgoing, ascending
    bool fedSpace = false;
    std::string nebula;      // the space's name, "" for uncharted space
    std::vector<Federal> federals;
    std::string beacon;
    Port port;
    std::vector<Planet> planets;
    Fighters fighters;
    int armidMines = 0;
    int limpetMines = 0;
    std::string minesOwner;
    int navHaz = 0;  // percent
    bool anomaly = false;
};

// Class letters: B = the port buys the product, S = it sells it.
const char* ClassLetters(int portClass);  // "BBS" for 1 ... "BBB" for 8

class Universe {
public:
    static constexpr int kMinSectors = 50;
    static constexpr int kMaxSectors = 32767;
    static constexpr int kFedSpaceEnd = 10;

    Universe(int sectorCount, std::uint64_t seed);

    int Size() const { return static_cast<int>(sectors_.size()) - 1; }
    std::uint64_t Seed() const { return seed_; }
    int StarDock() const { return starDock_; }
    bool Valid(int sector) const { return sector >= 1 && sector <= Size(); }
    const Sector& At(int sector) const { return sectors_[sector]; }
    Sector& At(int sector) { return sectors_[sector]; }
    bool Adjacent(int from, int to) const;

    // Shortest path by warps, both ends included; empty when unreachable.
    std::vector<int> ShortestPath(int from, int to) const;

    // Relative density as the long range scanner reports it.
    int Density(int sector) const;
    int PortCount() const;
    int PlanetCount() const;

private:
    void BuildWarps(class Rng& rng);
    void PlaceContents(class Rng& rng);
    void NameNebulae(class Rng& rng);
    bool Link(int a, int b);  // one-way, false when full or already there

    std::uint64_t seed_;
    int starDock_ = 0;
    std::vector<Sector> sectors_;  // index 0 unused
};

}  // namespace practice
