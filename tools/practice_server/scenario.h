// --scenario FILE and --dump-universe FILE.
#pragma once

#include <string>

#include "game.h"

namespace practice {

// Sets the game up from a scenario (JSON) before anyone logs in. Throws
// std::runtime_error with one line saying what is wrong.
void LoadScenario(const std::string& path, Game& game);
void ApplyScenario(const std::string& text, Game& game);

// The universe as JSON: sectors, StarDock, FedSpace, warps and ports.
std::string UniverseJson(const Universe& world);

}  // namespace practice
