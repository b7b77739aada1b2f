// morva-cli's games and headless sessions:
//
//   morva-cli game create [--folder PROGRAM_FOLDER] NAME --address HOST --port N --universe N
//   morva-cli session [--folder PROGRAM_FOLDER] [--echo] [--script FILE [ARG]]... GAME
//
// A session is the assistant's core on a real socket without a window: the telnet session, the
// stream engine recording into the game's database, a terminal screen and the script host.
// Exit codes: 0 every script ended normally (or, without scripts, the game closed the line),
// 1 a script ended with an error, 2 bad input, 3 no connection or the connection was lost.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace morva::cli {

int GameCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const std::string& ownFolder);
int SessionCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                   const std::string& ownFolder);

}  // namespace morva::cli
