// --run ssm and --run sst: steal-sell-move and steal-sell-transport headless.
#pragma once

#include <memory>
#include <string>

#include "cli_run.h"

namespace morva::cli {

extern const char* const kEvilRunHelp;

bool IsEvilAutomation(const std::string& name);
// The form's checks and messages; "" when the request is good.
std::string CheckEvilRun(const RunRequest& request);
// Throws std::invalid_argument with the message on bad input.
std::unique_ptr<HeadlessRun> MakeEvilRun(const RunRequest& request, StreamEngine& engine);

}  // namespace morva::cli
