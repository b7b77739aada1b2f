// morva-cli's analysis commands: pairs, deadends, bubbles, path.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace morva::cli {

// The usage lines of these commands.
extern const char* const kAnalysisUsage;

// Runs args (args[0] is the command) when it is one of these commands and returns its exit
// status; -1 when the command is not one of them. Bad input throws std::invalid_argument with
// the one-line message. A GAME_DB or GAME_FOLDER may be a game's name in the registry of
// gamesFolder.
int RunAnalysis(const std::vector<std::string>& args, std::ostream& out, const std::string& gamesFolder);

}  // namespace morva::cli
