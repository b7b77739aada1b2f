// morva-cli's map commands: map and tree draw the windows' pictures into PNG files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace morva::cli {

extern const char* const kMapsUsage;

// Runs args (args[0] is the command) when it is map or tree and returns its exit status; -1 when
// it is neither. Bad input throws std::invalid_argument with the one-line message.
// A GAME_DB may be a game's name in the registry of gamesFolder.
int RunMaps(const std::vector<std::string>& args, std::ostream& out, const std::string& gamesFolder);

}  // namespace morva::cli
