// --run colonize, move-resources and move-colonists: the planet automations headless.
#pragma once

#include <memory>
#include <string>

#include "cli_run.h"

namespace morva::cli {

extern const char* const kPlanetRunHelp;

bool IsPlanetRun(const std::string& name);
// The form's checks and messages; "" when the request is good.
std::string CheckPlanetRun(const RunRequest& request);
// Throws std::invalid_argument with the message on bad input.
std::unique_ptr<HeadlessRun> MakePlanetRun(const RunRequest& request, StreamEngine& engine);

}  // namespace morva::cli
