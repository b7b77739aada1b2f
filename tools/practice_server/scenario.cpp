/*
 * Checks a JSON scenario and writes it into a Game. ApplyScenario parses the text, then handles
 * traders, planets, terra colonists, fighters and busts in that order. Every object's keys are
 * checked against a fixed list and every number against a range. The first problem throws
 * std::runtime_error through Bad, with a path such as traders.NAME.cargo.fuel naming the spot, and
 * changes already made to the game stay. LoadScenario reads a file whole for ApplyScenario.
 * UniverseJson goes the other way and writes the universe's sectors, StarDock, FedSpace, warps and
 * ports as one JSON object.
 */
#include "scenario.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "json.h"

namespace practice {

namespace {

using json::Value;

// Every validation failure goes through here, so callers see one exception type with a one-line
// message.
[[noreturn]] void Bad(const std::string& what) { throw std::runtime_error(what); }

// Checks only that v is an object and returns it unchanged; it looks nothing up.
const Value& Member(const Value& v, const std::string& where) {
    if (v.kind != Value::Kind::Object) Bad(where + " must be an object");
    return v;
}

// Any key not in the list is an error, so a misspelled key stops the load instead of being
// ignored.
void OnlyKeys(const Value& v, const std::string& where, std::initializer_list<const char*> keys) {
    for (const auto& [key, value] : v.members) {
        bool known = false;
        for (const char* k : keys) known = known || key == k;
        if (!known) Bad(where + ": unknown key \"" + key + "\"");
    }
}

// Rejects non-numbers, values flagged as fractions and values outside [low, high]: 1.5 gives "must
// be a whole number", and a sector of 0 gives "must be from 1 to N".
long long Number(const Value& v, const std::string& where, long long low, long long high) {
    if (v.kind != Value::Kind::Number || v.fraction) Bad(where + " must be a whole number");
    if (v.number < low || v.number > high)
        Bad(where + " must be from " + std::to_string(low) + " to " + std::to_string(high));
    return v.number;
}

// A missing key leaves the target at its default; a present key must pass Number before apply
// runs, so nothing is written from a bad value.
template <typename Apply>
void IfNumber(const Value& v, const char* key, const std::string& where, long long low, long long high, Apply apply) {
    if (const Value* m = v.Find(key)) apply(Number(*m, where + "." + key, low, high));
}

// Strings are capped at 40 characters; trader names have their own tighter limit in Trader.
std::string Text(const Value& v, const std::string& where) {
    if (v.kind != Value::Kind::String) Bad(where + " must be a string");
    if (v.text.size() > 40) Bad(where + " is longer than 40 characters");
    return v.text;
}

// {"fuel": .., "organics": .., "equipment": .., "colonists": ..}
void Cargo(const Value& v, const std::string& where, std::array<int, 3>& cargo, int* colonists) {
    // The colonists pointer decides whether "colonists" is an allowed key: traders and their ships
    // pass one, planets pass nullptr.
    Member(v, where);
    if (colonists) OnlyKeys(v, where, {"fuel", "organics", "equipment", "colonists"});
    else OnlyKeys(v, where, {"fuel", "organics", "equipment"});
    static const char* const kKeys[3] = {"fuel", "organics", "equipment"};
    for (int p = 0; p < 3; ++p)
        IfNumber(v, kKeys[p], where, 0, 1000000, [&](long long n) { cargo[p] = static_cast<int>(n); });
    if (colonists) IfNumber(v, "colonists", where, 0, 1000000, [&](long long n) { *colonists = static_cast<int>(n); });
}

// Fills the Player that Enlist returns for this name, one optional field at a time, then the
// trader's other ships.
void Trader(const std::string& name, const Value& v, Game& game) {
    const std::string where = "traders." + name;
    // Name length 1 to 30, the same cap main puts on --trader.
    if (name.empty() || name.size() > 30) Bad("a trader's name must have 1 to 30 characters");
    Member(v, where);
    OnlyKeys(v, where, {"sector", "credits", "holds", "cargo", "ship", "experience", "alignment", "fighters", "probes",
                        "photons", "ships"});
    Player& p = game.Enlist(name);
    const int size = game.World().Size();
    // The sector becomes the previous sector as well, and its upper bound is the universe size.
    IfNumber(v, "sector", where, 1, size, [&](long long n) { p.sector = p.previousSector = static_cast<int>(n); });
    IfNumber(v, "credits", where, 0, 2000000000LL, [&](long long n) { p.credits = n; });
    IfNumber(v, "holds", where, 1, 10000, [&](long long n) { p.holds = static_cast<int>(n); });
    IfNumber(v, "experience", where, 0, 2000000000LL, [&](long long n) { p.experience = static_cast<int>(n); });
    IfNumber(v, "alignment", where, -2000000000LL, 2000000000LL, [&](long long n) { p.alignment = static_cast<int>(n); });
    IfNumber(v, "fighters", where, 0, 2000000000LL, [&](long long n) { p.fighters = static_cast<int>(n); });
    IfNumber(v, "probes", where, 0, 100000, [&](long long n) { p.etherProbes = static_cast<int>(n); });
    IfNumber(v, "photons", where, 0, 100000, [&](long long n) { p.photons = static_cast<int>(n); });
    if (const Value* ship = v.Find("ship")) {
        const std::string kind = Text(*ship, where + ".ship");
        if (kind != "full" && kind != "basic") Bad(where + ".ship must be \"full\" or \"basic\"");
        // One "ship" value switches all four devices together: all on for "full", all off for
        // "basic".
        p.transWarp = p.holoScanner = p.planetScanner = p.psychicProbe = kind == "full";
    }
    if (const Value* cargo = v.Find("cargo")) Cargo(*cargo, where + ".cargo", p.cargo, &p.colonists);
    // Checked after holds and cargo are both applied, so the order of keys in the JSON does not
    // change the result.
    if (p.EmptyHolds() < 0) Bad(where + ": the cargo does not fit in the holds");
    // Each entry is appended to the list ShipsOf returns for this trader; ship numbers start at 2.
    if (const Value* ships = v.Find("ships")) {
        if (ships->kind != Value::Kind::Array) Bad(where + ".ships must be a list");
        auto& list = game.ShipsOf(name);
        for (std::size_t i = 0; i < ships->items.size(); ++i) {
            const std::string w = where + ".ships[" + std::to_string(i) + "]";
            const Value& s = Member(ships->items[i], w);
            OnlyKeys(s, w, {"number", "sector", "holds", "cargo", "password"});
            OtherShip other;
            IfNumber(s, "number", w, 2, 100000, [&](long long n) { other.number = static_cast<int>(n); });
            IfNumber(s, "sector", w, 1, size, [&](long long n) { other.sector = static_cast<int>(n); });
            IfNumber(s, "holds", w, 1, 10000, [&](long long n) { other.holds = static_cast<int>(n); });
            if (const Value* c = s.Find("cargo")) Cargo(*c, w + ".cargo", other.cargo, &other.colonists);
            if (const Value* pw = s.Find("password")) other.password = Text(*pw, w + ".password");
            list.push_back(other);
        }
    }
}

// Reads one planet entry: the id is required and must not match any planet already in
// game.Planets(), earlier entries of this list included.
void AddPlanet(const Value& v, std::size_t index, Game& game) {
    const std::string where = "planets[" + std::to_string(index) + "]";
    Member(v, where);
    OnlyKeys(v, where, {"id", "sector", "name", "owner", "fuel", "organics", "equipment", "colonists", "citadel",
                        "shields", "room"});
    ScenarioPlanet planet;
    const Value* id = v.Find("id");
    if (!id) Bad(where + " needs an id");
    planet.id = static_cast<int>(Number(*id, where + ".id", 1, 100000));
    for (const ScenarioPlanet& other : game.Planets())
        if (other.id == planet.id) Bad(where + ": planet " + std::to_string(planet.id) + " is given twice");
    IfNumber(v, "sector", where, 1, game.World().Size(), [&](long long n) { planet.sector = static_cast<int>(n); });
    // A missing name becomes "Planet " and the id, so id 7 is called "Planet 7".
    planet.name = v.Find("name") ? Text(*v.Find("name"), where + ".name") : "Planet " + std::to_string(planet.id);
    if (const Value* owner = v.Find("owner")) planet.owner = Text(*owner, where + ".owner");
    static const char* const kKeys[3] = {"fuel", "organics", "equipment"};
    for (int p = 0; p < 3; ++p)
        IfNumber(v, kKeys[p], where, 0, 100000000, [&](long long n) { planet.products[p] = static_cast<int>(n); });
    // A planet's colonists are an object with one count per product; nullptr keeps "colonists" out
    // of its keys.
    if (const Value* c = v.Find("colonists")) Cargo(*c, where + ".colonists", planet.colonists, nullptr);
    IfNumber(v, "citadel", where, 0, 6, [&](long long n) { planet.citadel = static_cast<int>(n); });
    IfNumber(v, "shields", where, 0, 100000000, [&](long long n) { planet.shields = static_cast<int>(n); });
    IfNumber(v, "room", where, 0, 100000000, [&](long long n) { planet.room = static_cast<int>(n); });
    // Id 1 passes the range check but is rejected here, after every other field has been checked.
    if (planet.id == kTerraId) Bad(where + ": planet 1 is Terra");
    game.Planets().push_back(planet);
}

}  // namespace

// Sections are handled in a fixed order whatever their order in the text; every sector bound is
// the current universe size.
void ApplyScenario(const std::string& text, Game& game) {
    const Value root = json::Parse(text);
    Member(root, "the scenario");
    OnlyKeys(root, "the scenario", {"traders", "planets", "busts", "terra", "fighters"});
    if (const Value* traders = root.Find("traders")) {
        Member(*traders, "traders");
        // Each member of "traders" is one trader, the key being the name.
        for (const auto& [name, v] : traders->members) Trader(name, v, game);
    }
    if (const Value* planets = root.Find("planets")) {
        if (planets->kind != Value::Kind::Array) Bad("planets must be a list");
        for (std::size_t i = 0; i < planets->items.size(); ++i) AddPlanet(planets->items[i], i, game);
    }
    if (const Value* terra = root.Find("terra")) {
        Member(*terra, "terra");
        OnlyKeys(*terra, "terra", {"colonists"});
        // TerraColonists returns a reference, so the value is stored straight into the game.
        IfNumber(*terra, "colonists", "terra", 0, 100000000, [&](long long n) { game.TerraColonists() = n; });
    }
    // [{"sector": 1, "owner": NAME, "count": 10}]: fighters that lock a TransWarp jump.
    if (const Value* fighters = root.Find("fighters")) {
        if (fighters->kind != Value::Kind::Array) Bad("fighters must be a list");
        for (std::size_t i = 0; i < fighters->items.size(); ++i) {
            const Value& f = fighters->items[i];
            const std::string where = "fighters[" + std::to_string(i) + "]";
            Member(f, where);
            OnlyKeys(f, where, {"sector", "owner", "count"});
            const Value* sector = f.Find("sector");
            if (!sector) Bad(where + " needs a sector");
            // The entry replaces whatever fighters the sector held, so a later entry for the same
            // sector overwrites an earlier one.
            Fighters& there = game.World().At(static_cast<int>(Number(*sector, where + ".sector", 1, game.World().Size()))).fighters;
            there = Fighters{};
            // Count is 1 unless "count" is given; the owner stays as a default Fighters has it
            // unless "owner" is given.
            there.count = 1;
            if (const Value* owner = f.Find("owner")) there.owner = Text(*owner, where + ".owner");
            IfNumber(f, "count", where, 1, 1000000, [&](long long n) { there.count = static_cast<int>(n); });
        }
    }
    if (const Value* busts = root.Find("busts")) {
        if (busts->kind != Value::Kind::Array) Bad("busts must be a list");
        // Each bust is a bare sector number inserted into the game's busts.
        for (const Value& b : busts->items)
            game.Busts().insert(static_cast<int>(Number(b, "busts", 1, game.World().Size())));
    }
}

void LoadScenario(const std::string& path, Game& game) {
    // Binary mode keeps the bytes unchanged, and the whole file goes through rdbuf into one
    // string.
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened throws like any other scenario error; main reports it with
    // status 2.
    if (!in) Bad("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    ApplyScenario(text.str(), game);
}

// Shape: {"sectors": 3, "stardock": 2, "fedspace": [1], "warps": {"1": [2, 3], "2": [1], "3": []},
// "ports": {"2": {"class": 9, "name": "..."}}}. Every sector from 1 to Size appears under warps,
// even with an empty list, while fedspace and ports list only matching sectors.
std::string UniverseJson(const Universe& world) {
    std::string out = "{\"sectors\": " + std::to_string(world.Size()) +
                      ", \"stardock\": " + std::to_string(world.StarDock()) + ", \"fedspace\": [";
    bool first = true;
    for (int s = 1; s <= world.Size(); ++s) {
        if (!world.At(s).fedSpace) continue;
        out += (first ? "" : ", ") + std::to_string(s);
        first = false;
    }
    out += "], \"warps\": {";
    for (int s = 1; s <= world.Size(); ++s) {
        // Sector 1 always comes first, so s > 1 decides whether a separator is needed.
        out += (s > 1 ? ", \"" : "\"") + std::to_string(s) + "\": [";
        const auto& warps = world.At(s).warps;
        for (std::size_t i = 0; i < warps.size(); ++i) out += (i ? ", " : "") + std::to_string(warps[i]);
        out += "]";
    }
    out += "}, \"ports\": {";
    first = true;
    for (int s = 1; s <= world.Size(); ++s) {
        const Port& port = world.At(s).port;
        if (!port.present) continue;
        out += (first ? "\"" : ", \"") + std::to_string(s) + "\": {\"class\": " + std::to_string(port.portClass) +
               ", \"name\": " + json::Quote(port.name) + "}";
        first = false;
    }
    return out + "}}\n";
}

}  // namespace practice
