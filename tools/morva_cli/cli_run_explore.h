// The exploration and tactical automations of morva-cli session --run: ztm, move, escape, photon,
// explore, probe-explore.
#pragma once

#include <memory>
#include <string>

#include "cli_run.h"

namespace morva::cli {

extern const char* const kExploreRunHelp;

bool IsExplorationRun(const std::string& automation);
// The message for a request its form would refuse, or "".
std::string CheckExplorationRun(const RunRequest& request, const std::string& gameDatabase, int universeSize);
// Throws std::invalid_argument with the message on bad input.
std::unique_ptr<HeadlessRun> MakeExplorationRun(const RunRequest& request, StreamEngine& engine);

}  // namespace morva::cli
