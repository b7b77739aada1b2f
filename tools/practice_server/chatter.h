#pragma once

#include <string>

#include "rng.h"

namespace practice {

// The text with, now and then after a line end, a message of another player,
// a turn recovery, a fighter report or a ship warping in or out.
std::string Interject(const std::string& text, Rng& rng);

}  // namespace practice
