// morva-cli twx-export / twx-import: TWX files from and into a game database.
//
//   morva-cli twx-export [--universe N] GAME_DB FILE   (N: the highest sector the database knows)
//   morva-cli twx-import [--universe N] GAME_DB FILE   (N: the file's own sector count)
//
// A bad file or bad arguments get one line "morva-cli: ..." and exit status 2; the database is
// untouched then.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace morva::cli {

// args[0] is "twx-export" or "twx-import".
int RunTwx(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const std::string& programFolder);

}  // namespace morva::cli
