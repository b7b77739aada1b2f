/*
 * Picks prompt-like strings at random and writes them into the universe's planet names and empty
 * beacons, drawing from one random stream in sector order.
 */
#include "hostile_names.h"

#include <iterator>

#include "universe.h"

namespace practice {

namespace {

// The prompts and result lines the assistant's automations wait for (phrases.md and the
// captures), cut to what a name of the game holds.
const char* const kPromptNames[] = {
    "Command [TL=00:00:00]:[1] (?=Help)? :",
    "Your offer [1000] ?",
    "How many holds of Fuel Ore do you want to buy [50]?",
    "Enter your choice [T] ?",
    "Planet command (?=help) [D]",
    "Land on which planet <Q to abort> ?",
    "Option? (A,D,I,R,P,?):?",
    "Stop in this sector (Y,N,E,I,R,S,D,P,?) (?=Help) [N] ?",
    "Computer command [TL=00:00:00]:[1] (?=Help)?",
    "Do you want to engage the TransWarp drive?",
    "Citadel command (?=help)",
    "Agreed, 50 units.",
    "Suddenly you're Busted!",
    "We'll sell them for 1,000 credits.",
    "Which product? (1)Fuel Ore",
    "Beam to which ship number (Q=Quit)?",
};

}  // namespace

std::string HostileName(Rng& rng) { return kPromptNames[rng.Range(0, static_cast<int>(std::size(kPromptNames)) - 1)]; }

void NameHostile(Universe& universe, Rng& rng) {
    // FedSpace sectors and the StarDock keep their names. Each other planet is renamed when
    // Chance(50) holds, and an empty beacon is set when Chance(5) holds. A rename draws again for
    // the string, so every later name depends on the order of the sectors and planets.
    for (int s = Universe::kFedSpaceEnd + 1; s <= universe.Size(); ++s) {
        Sector& sector = universe.At(s);
        if (s == universe.StarDock()) continue;
        for (Planet& planet : sector.planets)
            if (rng.Chance(50)) planet.name = HostileName(rng);
        if (sector.beacon.empty() && rng.Chance(5)) sector.beacon = HostileName(rng);
    }
}

}  // namespace practice
