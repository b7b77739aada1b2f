// What a team shares about one sector, and how two sightings of it merge.
//
// A sector travels in three parts, each merged on its own: its warps, its port and its contents
// (hazard, density, anomaly, fighters, mines, planets). A part is a fixed row of fields; fields
// that belong together (an amount and its percentage, a fighter count with its owner, kind and
// line, the six planet slots) form a group that is known or unknown as a whole.
//
// The merge rule, per group: the newer sighting's group wins when it is known; an unknown group
// never replaces a known one; at equal times what is already there stays (the player's own row
// on a pull, the server's row on a push), so a player's sighting is never replaced by an older
// or equally old teammate's. The visit and bust columns are the player's own and never travel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace morva::team {

enum class Part : int { Warps = 0, Port = 1, Contents = 2 };
constexpr int kPartCount = 3;

// Null, an integer or a text (UTF-8, as the game database holds it).
using Field = std::variant<std::monostate, std::int64_t, std::string>;

struct Sighting {
    int sector = 0;
    Part part = Part::Warps;
    std::int32_t seen = 0;   // game time of the sighting (MORVA_Time)
    std::string seenBy;      // the player who saw it; empty for this player
    std::vector<Field> fields;

    bool operator==(const Sighting&) const = default;
};

// Fields of each part, in order.
//   Warps:    WarpOne .. WarpSix
//   Port:     Type, FuelAmount, OrgAmount, EquipAmount, FuelPercent, OrgPercent, EquipPercent
//   Contents: navhaz, density, Anomoly, fighternumber, FighterOwner, fightertype, FighterText,
//             armids, ArmidOwner, limpits, LimpitOwner, planet1 .. planet6
int FieldCount(Part part);

// Makes a sighting from outside safe to store: the field count of its part, every value in its
// column's range (anything else becomes unknown), warps inside the universe without gaps,
// repeats or the sector itself, texts of valid UTF-8 without control characters and at most 200
// bytes. False when the sector or the part itself is out of range (the sighting is then dropped).
bool Normalize(Sighting& s, int universeSize);

// Whether a sighting knows anything at all.
bool Knows(const Sighting& s);

// The merge rule above: `mine` is what is already held, `theirs` what arrives (same sector and
// part). The result's time is the later of the two; its seenBy is the newer sighting's.
Sighting Merge(const Sighting& mine, const Sighting& theirs);

// The fields as one line of ASCII text for the server and back; Decode returns nothing for a
// malformed line.
std::string EncodeFields(const std::vector<Field>& fields);
std::optional<std::vector<Field>> DecodeFields(const std::string& text);

}  // namespace morva::team
