// The port and sector lists and the enemy-location query, as lines of text for the windows and
// morva-cli.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morva::analysis {

// Spaces that right-align a number of up to five digits placed after them.
std::string AddSpaces(const std::string& text);

// The move-to target of a list line: its first word.
std::string FirstWord(const std::string& line);

// One sector's lines in a list and where they sort in it, so that an open list can take in the
// sightings of a few sectors without being read again. side: the lines of the right-hand column
// of the lists of two columns.
struct ListEntry {
    std::int64_t order = 0;
    int sector = 0;
    std::vector<std::string> lines, side;
};
// The sectors whose entries the *Entries functions below read (null: every sector).
using SectorSet = const std::vector<int>*;

// Port-class list of class 1..8: caption "BBS Ports" .. "BBB Ports" and its lines in sector order;
// a port with an unknown amount is left out.
std::string PortClassCaption(int portClass);
extern const char* const kPortClassHeading;
std::vector<std::string> PortClassLines(const std::string& gameDb, int portClass);
std::vector<ListEntry> PortClassEntries(const std::string& gameDb, int portClass, SectorSet sectors = nullptr);

// "Find Max'ed Out Ports": product 0 Fuel Ore, 1 Organics, 2 Equipment; the ports holding at
// least the minimum. Nothing when the minimum text is empty or not a number (the list stays).
std::optional<std::vector<std::string>> MaxedOutLines(const std::string& gameDb, int product,
                                                      const std::string& minimumText);
std::optional<std::vector<ListEntry>> MaxedOutEntries(const std::string& gameDb, int product,
                                                      const std::string& minimumText, SectorSet sectors = nullptr);

std::vector<std::string> BuildingPortLines(const std::string& gameDb);
std::vector<std::string> Class0Lines(const std::string& gameDb);

// Two lists side by side, line for line.
struct SideBySide {
    std::vector<std::string> sectors;
    std::vector<std::string> items;
};
SideBySide KnownPlanets(const std::string& gameDb);
SideBySide KnownFighters(const std::string& gameDb);
std::vector<ListEntry> KnownPlanetEntries(const std::string& gameDb, SectorSet sectors = nullptr);
std::vector<ListEntry> KnownFighterEntries(const std::string& gameDb, SectorSet sectors = nullptr);

struct SectorRecord {
    int sector = 0;
    std::string port = "None";
    std::string fighters = "None";
    std::array<std::string, 6> planets{"None"};
    bool hasPort = false;
    std::array<std::string, 3> amount, percent, type;  // Fuel, Organics, Equipment
};
// The record of a sector given as text; nothing when the text is not a 16-bit number.
std::optional<SectorRecord> GetSectorData(const std::string& gameDb, const std::string& sectorText);

// The ZTM sectors that many hops from Terra, in table order.
std::vector<std::string> EnemyLocations(const std::string& gameDb, int hops);
// How many sectors of the zero-turn map know their hops from Terra (what the enemy-location
// query can find).
int ZtmHopsKnown(const std::string& gameDb);

}  // namespace morva::analysis
