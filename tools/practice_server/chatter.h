#pragma once

#include <string>

#include "rng.h"

namespace practice {

// The text with, now and then after a line end, a message of another player,
// a turn recovery, a fighter report or a ship warping in or out.
// With hostileNames, half the senders are named with the game's prompts.
std::string Interject(const std::string& text, Rng& rng, bool hostileNames = false);

// One such message as it ends when the game draws its prompt again after it.
std::string MessageAtPrompt(Rng& rng, bool hostileNames = false);

}  // namespace practice
