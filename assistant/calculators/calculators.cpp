/*
 * Arithmetic and reference look-ups behind the four calculator windows. Input box text passes
 * through BoxNumber, which checks comma grouping before parsing, and derived figures are rounded
 * with RoundHalfEven. The port, citadel and ship look-ups each open the game database read-only
 * for the one call and read one table. The port rows keep empty columns as unknown, while the
 * citadel and ship rows turn them into 0.
 */
#include "calculators.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sqlite_db.h"

namespace morva::calc {

double RoundHalfEven(double value) {
    const double lower = std::floor(value);
    const double diff = value - lower;
    if (diff > 0.5) return lower + 1;
    if (diff < 0.5) return lower;
    // Ties only: an odd floor moves up, so 2.5 stays 2, 3.5 becomes 4, and -2.5 (floor -3) becomes
    // -2.
    return std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
}

std::optional<double> BoxNumber(const std::string& text) {
    const std::size_t b = text.find_first_not_of(" \t");
    // A box of only blanks is 0, not a failure.
    if (b == std::string::npos) return 0.0;
    const std::size_t e = text.find_last_not_of(" \t");
    std::string t = text.substr(b, e - b + 1);
    // Digit groups: commas only between groups of three digits before any decimal point.
    const std::size_t point = t.find('.');
    const std::size_t whole = point == std::string::npos ? t.size() : point;
    if (t.find(',', whole) != std::string::npos) return std::nullopt;
    std::size_t digits = 0, lastComma = std::string::npos;
    for (std::size_t i = 0; i < whole; ++i) {
        if (t[i] == ',') {
            // The first comma must follow one to three digits, and each later comma must come four
            // characters after the previous one, so "1234,567" and ",123" fail.
            if (digits == 0 || (lastComma != std::string::npos && i - lastComma != 4)) return std::nullopt;
            if (lastComma == std::string::npos && digits > 3) return std::nullopt;
            lastComma = i;
        } else if (t[i] >= '0' && t[i] <= '9') {
            ++digits;
        }
    }
    if (lastComma != std::string::npos) {
        // The last group must be exactly three digits: in "12,00" the comma stands three from the
        // end, so it fails.
        if (whole - lastComma != 4) return std::nullopt;
        // With grouping, only a leading sign may stand beside the digits and commas; text without
        // commas is left to strtod alone.
        const std::size_t from = t[0] == '+' || t[0] == '-' ? 1 : 0;
        for (std::size_t i = from; i < whole; ++i)
            if (t[i] != ',' && (t[i] < '0' || t[i] > '9')) return std::nullopt;
    }
    std::erase(t, ',');
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (t.empty() || end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

double BoxValue(const std::string& text) { return BoxNumber(text).value_or(0); }

std::string NotANumber(const std::string& caption, const std::string& text) {
    return caption + " \"" + text + "\" is not a number.";
}

namespace {

// Col keeps SQL NULL as nothing, for the port rows' unknown figures; Num turns it into 0, for the
// citadel and ship rows.
std::optional<std::int64_t> Col(sql::Statement& s, int c) { return s.ColumnOptionalInt64(c); }
std::int64_t Num(sql::Statement& s, int c) { return Col(s, c).value_or(0); }

const char* const kPortClasses[8] = {"BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};
struct PlanetType {
    char letter;
    const char* name;
};
const PlanetType kPlanetTypes[7] = {{'C', "Glacial"}, {'H', "Volcanic"}, {'K', "Desert"}, {'L', "Mountain"},
                                    {'M', "Earth"},   {'O', "Oceanic"},  {'U', "Vaporous/Gaseous"}};

}  // namespace

std::vector<std::string> PortClassEntries() {
    std::vector<std::string> out;
    for (int i = 0; i < 8; ++i) out.push_back("Class " + std::to_string(i + 1) + " - " + kPortClasses[i]);
    return out;
}

std::vector<std::string> PlanetTypeEntries() {
    std::vector<std::string> out;
    for (const PlanetType& p : kPlanetTypes) out.push_back(std::string(1, p.letter) + " - " + p.name);
    return out;
}

std::optional<PortBuildRow> LookUpPortBuild(const std::string& gameDb, int portClass) {
    sql::Database db = sql::Database::Open(gameDb, sql::OpenMode::ReadOnly);
    sql::Statement s = db.Prepare(
        "SELECT FuelRequired, TotalFuelRequired, OrganicsRequired, TotalOrganicsRequired, EquipmentRequired, "
        "TotalEquipmentRequired, DaysRequired, Cost FROM PortBuild WHERE PortType = ?");
    s.Bind(1, portClass);
    // Only the first matching row is read; no row gives nothing.
    if (!s.Step()) return std::nullopt;
    return PortBuildRow{Col(s, 0), Col(s, 1), Col(s, 2), Col(s, 3), Col(s, 4), Col(s, 5), Col(s, 6), Col(s, 7)};
}

std::string NoPortBuildData(int portClass) {
    // A class outside 1..8 is named by its number alone.
    const std::string name = portClass >= 1 && portClass <= 8 ? PortClassEntries()[portClass - 1] : std::to_string(portClass);
    return "No building data for a " + name + " port in this game's database. This game's own numbers are "
           "needed (game servers set them); none have been recorded for this class yet.";
}

std::optional<CitadelRow> LookUpCitadel(const std::string& gameDb, char planetClass, int level) {
    sql::Database db = sql::Database::Open(gameDb, sql::OpenMode::ReadOnly);
    sql::Statement s = db.Prepare(
        "SELECT ColonistsRequired, FuelRequired, OrganicsRequired, EquipmentRequired, DaysRequired, TotalDaysRequired "
        "FROM citadel WHERE PlanetClass = ? AND CidatelLevel = ?");
    s.Bind(1, std::string(1, planetClass));
    s.Bind(2, level);
    if (!s.Step()) return std::nullopt;
    return CitadelRow{Num(s, 0), Num(s, 1), Num(s, 2), Num(s, 3), Num(s, 4), Num(s, 5)};
}

std::string NoCitadelData(char planetClass, int level) {
    return "No data for a level " + std::to_string(level) + " citadel on a class " + std::string(1, planetClass) +
           " planet in this game's database. This game's own numbers are needed (game servers set them); none "
           "have been recorded for this planet type and level yet.";
}

QuasarResult Quasar(const std::string& firstBlast, const std::string& secondBlast, BlastKind kind) {
    QuasarResult r;
    const double b1 = RoundHalfEven(BoxValue(firstBlast));
    const double b2 = RoundHalfEven(BoxValue(secondBlast));
    // This is checked before completeness, so a first blast of 0 with a second of 5 reports
    // SecondLarger.
    if (b1 < b2) {
        r.status = QuasarResult::SecondLarger;
        return r;
    }
    if (b1 <= 0 || b2 <= 0 || kind == BlastKind::None) {
        r.status = QuasarResult::Incomplete;
        return r;
    }
    r.status = QuasarResult::Ok;
    // Sector blasts of 1000 then 800 give a ratio of 0.80, a setting of 20, a next blast of 640
    // and fuel of 640 × 3 / 0.20 = 9600; atmospheric blasts use 2 in place of 3. Blasts of 1000
    // and 996 round the ratio to 1.00, which gives a setting of 0.
    const double ratio = RoundHalfEven(b2 / b1 * 100.0) / 100.0;
    r.setting = static_cast<std::int64_t>(RoundHalfEven(100.0 - 100.0 * ratio));
    r.nextBlast = static_cast<std::int64_t>(RoundHalfEven(b2 * b2 / b1));
    // Equal (or nearly equal) blasts give a setting of 0: the formula would divide by zero.
    if (r.setting != 0) {
        const double factor = kind == BlastKind::Sector ? 3.0 : 2.0;
        r.fuelRemaining = static_cast<double>(r.nextBlast) * factor / (static_cast<double>(r.setting) / 100.0);
    }
    return r;
}

std::string FuelText(const QuasarResult& result) {
    if (!result.fuelRemaining) return kQuasarSettingUnknown;
    char buffer[64];
    // %.15g prints up to fifteen significant digits without trailing zeros, so 9600 shows as
    // "9600".
    std::snprintf(buffer, sizeof buffer, "%.15g", *result.fuelRemaining);
    return buffer;
}

std::vector<ShipRow> ShipCatalog(const std::string& gameDb) {
    std::vector<ShipRow> out;
    sql::Database db = sql::Database::Open(gameDb, sql::OpenMode::ReadOnly);
    sql::Statement s = db.Prepare(
        "SELECT Ship, ShipName, OffensiveCombatOdds, DefensiveCombatOdds, Maxshields FROM ShipCapture ORDER BY Ship");
    while (s.Step()) {
        ShipRow row;
        row.ship = Num(s, 0);
        // A NULL name becomes empty text; NULL numbers become 0 through Num.
        row.name = s.IsNull(1) ? std::string() : s.ColumnText(1);
        row.offensiveOdds = Num(s, 2);
        row.defensiveOdds = Num(s, 3);
        row.maxShields = Num(s, 4);
        out.push_back(std::move(row));
    }
    return out;
}

std::int64_t EnemyShields(const CaptureInput& in) {
    switch (in.shields) {
        case ShieldChoice::MaxShields:
            return in.enemy.maxShields;
        case ShieldChoice::NoShields:
            return 0;
        case ShieldChoice::Number:
            return static_cast<std::int64_t>(RoundHalfEven(BoxValue(in.shieldNumber)));
        case ShieldChoice::PercentOfMax:
            // E.g. 50 percent of 5000 maximum shields gives 2500. The percent box is read through
            // BoxValue, so text that is not a number counts as 0.
            return static_cast<std::int64_t>(
                RoundHalfEven(BoxValue(in.shieldPercent) / 100.0 * static_cast<double>(in.enemy.maxShields)));
    }
    // Reached only for a value outside the four enumerators.
    return 0;
}

std::optional<std::int64_t> FightersRequired(const CaptureInput& in) {
    if (in.offense == 0) return std::nullopt;
    // The arithmetic is done in float, and only the result is rounded to whole fighters.
    const float s = static_cast<float>(EnemyShields(in));
    const float d = static_cast<float>(in.enemy.defensiveOdds) / 10.0f;
    const float f = static_cast<float>(RoundHalfEven(BoxValue(in.fighters) - 1.0));
    const float o = static_cast<float>(in.offense);
    // E.g. a fighters box of 1001 (f = 1000), defensive odds of 40 (d = 4), shields of 2500 and
    // offense of 2 give (4000 + 10000) / 2 = 7000.
    const float fighters = (f * d + s * d) / o;
    return static_cast<std::int64_t>(RoundHalfEven(static_cast<double>(fighters)));
}

}  // namespace morva::calc
