// The four calculators' arithmetic and their reference look-ups (no Qt).
//
// Roundings go to the nearest whole number, a tie to the even one (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
// Input boxes: an empty box counts as 0; digits may be grouped by commas ("1,200"). A box that is
// not a number counts as 0 here; the windows refuse it with a message naming the box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morva::calc {

double RoundHalfEven(double value);
// A box's text as a number: 0 when empty, nothing when it is not a number.
std::optional<double> BoxNumber(const std::string& text);
// The same, 0 when not a number.
double BoxValue(const std::string& text);
// The message for a box whose text is not a number, naming the box by its caption.
std::string NotANumber(const std::string& caption, const std::string& text);

// ---- Port builder: reference rows of PortBuild, by class 1..8; a figure nobody has published
// is stored empty and stays unknown.
struct PortBuildRow {
    std::optional<std::int64_t> fuelPerDay, totalFuel, organicsPerDay, totalOrganics;
    std::optional<std::int64_t> equipmentPerDay, totalEquipment, days, cost;
};
std::optional<PortBuildRow> LookUpPortBuild(const std::string& gameDb, int portClass);
// "Class 1 - BBS" .. "Class 8 - BBB".
std::vector<std::string> PortClassEntries();
std::string NoPortBuildData(int portClass);

// ---- Citadel builder: reference rows of citadel, by planet class letter and level 1..6.
struct CitadelRow {
    std::int64_t colonists = 0, fuel = 0, organics = 0, equipment = 0, days = 0, totalDays = 0;
};
std::optional<CitadelRow> LookUpCitadel(const std::string& gameDb, char planetClass, int level);
// "C - Glacial" .. "U - Vaporous/Gaseous".
std::vector<std::string> PlanetTypeEntries();
std::string NoCitadelData(char planetClass, int level);

// ---- Quasar cannon.
enum class BlastKind { None, Sector, Atmospheric };
struct QuasarResult {
    enum Status { Ok, SecondLarger, Incomplete } status = Incomplete;
    std::int64_t setting = 0;    // percent of the planet's fuel each blast uses
    std::int64_t nextBlast = 0;
    // The fuel still on the planet; nothing when the setting comes out as 0 (the blasts are
    // too close to tell it).
    std::optional<double> fuelRemaining;
};
QuasarResult Quasar(const std::string& firstBlast, const std::string& secondBlast, BlastKind kind);
// The fuel label's text: the number as a plain decimal, or the note for a setting of 0.
std::string FuelText(const QuasarResult& result);
constexpr const char* kQuasarSecondLarger = "The second quasar blast cannot be larger than the first";
constexpr const char* kQuasarIncomplete = "Please fill the form out completely and hit Calculate again";
constexpr const char* kQuasarSettingUnknown = "Unknown: the two blasts are too close to tell the setting";

// ---- Ship capture: the ship catalog (ShipCapture) in table order.
struct ShipRow {
    std::int64_t ship = 0;
    std::string name;
    std::int64_t offensiveOdds = 0;  // ten times the odds (2.0:1 is 20)
    std::int64_t defensiveOdds = 0;
    std::int64_t maxShields = 0;
};
std::vector<ShipRow> ShipCatalog(const std::string& gameDb);
constexpr const char* kNoShipData =
    "No ship data for this game yet. It is filled in from the game's own ship catalog: at the "
    "StarDock, enter the Shipyards and choose \"Examine Ship Specs\" for each ship you want here.";

enum class ShieldChoice { MaxShields, NoShields, Number, PercentOfMax };
struct CaptureInput {
    double offense = 0;  // O: the player's ship's offensive odds (0 when unknown)
    ShipRow enemy;
    ShieldChoice shields = ShieldChoice::Number;
    std::string shieldNumber, shieldPercent, fighters;
};
// Fighters required; nothing when O is 0.
std::optional<std::int64_t> FightersRequired(const CaptureInput& input);
// Enemy shields S of the input.
std::int64_t EnemyShields(const CaptureInput& input);

}  // namespace morva::calc
