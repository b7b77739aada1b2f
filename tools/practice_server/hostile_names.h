// Other players choose their names, their planets' and their beacons' words: real games hold
// names made of the very prompts a client waits for. --hostile-names gives them such names.
#pragma once

#include <string>

#include "rng.h"

namespace practice {

class Universe;

// A name that reads like a prompt or a result line of the game.
std::string HostileName(Rng& rng);

// Renames a share of the universe's planets and puts beacons of such words in a share of the
// sectors outside FedSpace.
void NameHostile(Universe& universe, Rng& rng);

}  // namespace practice
