// Screens of the evil side of the game: the ship scan.
#pragma once

#include <string>
#include <vector>

namespace practice::screens {

struct ScannedShip {
    int number = 1;
    int sector = 1;
    bool flown = false;  // the ship the trader is in: a blinking "+" after the sector
    std::string name;
    int fighters = 0;
    int shields = 0;
    int hops = 0;
    std::string type;
};
std::string ShipScan(const std::vector<ScannedShip>& ships);

}  // namespace practice::screens
