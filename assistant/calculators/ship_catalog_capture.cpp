/*
 * Picks ship statistics out of the game's ship-spec screens as they stream in and stores them in
 * the ShipCapture table. Feed joins chunk text into lines for Line. A "Ship Category #" line opens
 * a record with the ship's number and name, and the stats lines after it fill in maximum shields
 * and both odds; the row is returned once all three are known. The partial line, previous line and
 * record state persist between Feed calls, so a screen split across chunks still completes.
 */
#include "ship_catalog_capture.h"

#include <memory>

#include "sqlite_db.h"
#include "stream_engine.h"

namespace morva::calc {
namespace {

// Characters past this length are dropped until the line ends, so only the first 1024 of a line
// are kept.
constexpr std::size_t kMaxLine = 1024;
// The stats table follows the category line within the picture's rows.
constexpr int kMaxLinesToStats = 40;

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    return s;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The ship's name at the start of a line: up to the picture (non-ASCII), two spaces or the
// category label.
std::string NameAt(std::string_view line) {
    line = TrimLeft(line);
    std::string name;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        if (c >= 0x80 || c < 0x20) break;
        if (c == ' ' && i + 1 < line.size() && line[i + 1] == ' ') break;
        if (StartsWith(line.substr(i), "Ship Category")) break;
        name += static_cast<char>(c);
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    // A name over 40 characters counts as none, so Line falls back to the previous line or leaves
    // the record closed.
    return name.size() <= 40 ? name : std::string();
}

// A whole number with thousands commas after the label on the line ("Maximum Shields: 5,000").
std::optional<long long> NumberAfter(std::string_view line, std::string_view label) {
    const std::size_t at = line.find(label);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = TrimLeft(line.substr(at + label.size()));
    long long v = 0;
    int digits = 0;
    for (char c : rest) {
        if (c >= '0' && c <= '9') {
            // Commas count only after the first digit, so "5,000" gives 5000, while a leading
            // comma stops with no number; more than twelve digits give nothing.
            v = v * 10 + (c - '0');
            if (++digits > 12) return std::nullopt;
        } else if (c != ',' || digits == 0) {
            break;
        }
    }
    if (digits == 0) return std::nullopt;
    return v;
}

// Odds "2.0:1" after the label, as ten times the odds (20).
std::optional<long long> OddsAfter(std::string_view line, std::string_view label) {
    const std::size_t at = line.find(label);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = TrimLeft(line.substr(at + label.size()));
    long long whole = 0, tenths = 0;
    int digits = 0;
    std::size_t i = 0;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9' && digits < 4) whole = whole * 10 + (rest[i++] - '0'), ++digits;
    if (digits == 0) return std::nullopt;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        // Only the first decimal digit is kept: "2.25:1" gives 22 and "2:1" gives 20. The colon
        // must follow at once, so "2.0 :1" gives nothing.
        if (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') tenths = rest[i++] - '0';
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
    }
    if (i >= rest.size() || rest[i] != ':') return std::nullopt;
    return whole * 10 + tenths;
}

}  // namespace

void ShipCatalogCapture::Reset() {
    partial_.clear();
    previousLine_.clear();
    open_ = false;
    shields_.reset();
    offense_.reset();
    defense_.reset();
}

std::vector<ShipRow> ShipCatalogCapture::Feed(std::string_view text) {
    std::vector<ShipRow> done;
    for (char c : text) {
        if (c == '\r' || c == '\n') {
            // In a CR LF pair the first character ends the line and the second meets an empty
            // buffer, so blank lines never reach Line and previousLine_ is the last non-empty
            // line.
            if (!partial_.empty()) Line(partial_, done);
            partial_.clear();
        } else if (partial_.size() < kMaxLine) {
            partial_ += c;
        }
    }
    return done;
}

void ShipCatalogCapture::Line(std::string_view line, std::vector<ShipRow>& done) {
    const std::size_t category = line.find("Ship Category #");
    if (category != std::string_view::npos) {
        // "Ship Category #16" or "Ship Category # 14".
        std::string_view rest = TrimLeft(line.substr(category + 15));
        long long number = 0;
        int digits = 0;
        while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9' && digits < 4)
            number = number * 10 + (rest.front() - '0'), rest.remove_prefix(1), ++digits;
        std::string name = NameAt(line.substr(0, category));
        if (name.empty()) name = NameAt(previousLine_);
        // No digits, a number outside 1..255, or no name found here or on the previous line leaves
        // the record closed, so stats lines are ignored until the next category line. A new
        // category line also abandons any record not yet complete.
        open_ = digits > 0 && number >= 1 && number <= 255 && !name.empty();
        ship_ = ShipRow{};
        ship_.ship = number;
        ship_.name = name;
        shields_.reset();
        offense_.reset();
        defense_.reset();
        linesSinceCategory_ = 0;
    } else if (open_) {
        // After 40 lines without all three stats, the record closes with nothing emitted.
        if (++linesSinceCategory_ > kMaxLinesToStats) {
            open_ = false;
        } else {
            // A later stats line with the same label replaces the earlier value, and one that
            // fails to parse resets it to nothing.
            const std::string_view t = TrimLeft(line);
            // "Basic Hold Cost: ... Maximum Shields: 5,000"
            if (StartsWith(t, "Basic Hold Cost:")) shields_ = NumberAfter(t, "Maximum Shields:");
            // "Main Drive Cost: ... Offensive Odds: 2.0:1"
            else if (StartsWith(t, "Main Drive Cost:")) offense_ = OddsAfter(t, "Offensive Odds:");
            // "Computer Cost: ... Defensive Odds: 4.0:1"
            else if (StartsWith(t, "Computer Cost:")) defense_ = OddsAfter(t, "Defensive Odds:");
            if (shields_ && offense_ && defense_) {
                ship_.maxShields = *shields_;
                ship_.offensiveOdds = *offense_;
                ship_.defensiveOdds = *defense_;
                done.push_back(ship_);
                open_ = false;
            }
        }
    }
    previousLine_.assign(line);
}

void SaveShip(sql::Database& db, const ShipRow& ship) {
    sql::Statement s = db.Prepare(
        "INSERT INTO ShipCapture(Ship, ShipName, OffensiveCombatOdds, DefensiveCombatOdds, Maxshields) "
        "VALUES(?,?,?,?,?) ON CONFLICT(Ship) DO UPDATE SET ShipName=excluded.ShipName, "
        "OffensiveCombatOdds=excluded.OffensiveCombatOdds, DefensiveCombatOdds=excluded.DefensiveCombatOdds, "
        "Maxshields=excluded.Maxshields");
    // The upsert keyed on Ship replaces the name and stats of a ship seen again.
    s.Bind(1, ship.ship).Bind(2, ship.name).Bind(3, ship.offensiveOdds).Bind(4, ship.defensiveOdds).Bind(5, ship.maxShields);
    s.Run();
}

void AttachShipCatalogCapture(StreamEngine& engine) {
    auto capture = std::make_shared<ShipCatalogCapture>();
    // The capture sits in a shared pointer held by the hook, so its partial line and open record
    // survive between chunks.
    engine.Hooks().referenceCapture = [capture, &engine] {
        for (const ShipRow& ship : capture->Feed(engine.State().gameChunk)) {
            GameStore& store = engine.Store();
            // The path is taken from the current game state for each ship, and a store that fails
            // to open skips that ship.
            store.SetPath(engine.State().game.gameDatabasePath);
            if (!store.Open()) continue;
            try {
                SaveShip(store.Db(), ship);
            } catch (const sql::Error&) {
                // A failed write skips this ship; the next view of its specs writes it.
            }
        }
    };
}

}  // namespace morva::calc
