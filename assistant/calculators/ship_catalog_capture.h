// Captures the game's ship catalog into ShipCapture whenever the player views a ship's specs
// (StarDock, Shipyards, "Examine Ship Specs"). Game servers configure their ships, so the
// numbers the game prints are the ones the ship-capture calculator uses.
//
// The screen, in plain text:
//   Merchant Cruiser  <picture>            (or "Interdictor CruiserShip Category #16" on one line)
//   Ship Category #1  <picture>
//   ...
//        Basic Hold Cost:   19,633   Initial Holds:     30 Maximum Shields: 5,000
//        Main Drive Cost:   17,793    Max Fighters:  5,000  Offensive Odds: 2.0:1
//          Computer Cost:   67,806  Turns Per Warp:      1  Defensive Odds: 4.0:1
// The three values are read only from the lines that start with the table's own first labels,
// and only within a few lines of the "Ship Category #" line; text is taken in whole lines, so
// where chunks are cut does not matter.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calculators.h"

namespace morva {
class StreamEngine;
namespace sql {
class Database;
}
}  // namespace morva

namespace morva::calc {

class ShipCatalogCapture {
public:
    // Plain text of one chunk; returns the ships whose specs were completed by it.
    std::vector<ShipRow> Feed(std::string_view plainText);
    void Reset();

private:
    void Line(std::string_view line, std::vector<ShipRow>& done);

    std::string partial_;
    std::string previousLine_;
    bool open_ = false;
    int linesSinceCategory_ = 0;
    ShipRow ship_;
    std::optional<long long> shields_, offense_, defense_;
};

// Adds or replaces the ship's row (keyed by its category number).
void SaveShip(sql::Database& db, const ShipRow& ship);

// Hooks the capture into the stream engine: each chunk's plain text is read and completed ships
// are written through the engine's game database connection.
void AttachShipCatalogCapture(StreamEngine& engine);

}  // namespace morva::calc
