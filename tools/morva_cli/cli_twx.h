// morva-cli twx-export / twx-import: TWX files from and into a game database.
//
//   morva-cli twx-export [--universe N] GAME_DB|GAME FILE   (N: the highest sector the database
//                                                            knows, or the game's size)
//   morva-cli twx-import [--universe N] GAME_DB|GAME FILE   (N: the file's own sector count, or
//                                                            the game's size)
//
// A bad file or bad arguments get one line "morva-cli: ..." and exit status 2; the database is
// untouched then (a missing one is not created). Records that could not be written give status 1.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace morva::cli {

// args[0] is "twx-export" or "twx-import".
int RunTwx(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& programFolder, const std::string& gamesFolder);

}  // namespace morva::cli
