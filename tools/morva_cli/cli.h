// morva-cli: the assistant's core without windows.
//
//   morva-cli replay [--universe N] [--chunk BYTES] [--sent FILE] [--quiet] GAME_DB|GAME CAPTURE_FILE...
//   morva-cli cim [--universe N] GAME_FOLDER|GAME|CIM_FILE [CIM_FILE]
//   morva-cli pairs | deadends | bubbles | path ... (cli_analysis.h)
//   morva-cli secure encode|decode --key HEX TEXT|LINE   (cli_messages.h)
//   morva-cli twx-export | twx-import ...   (cli_twx.h)
//   morva-cli game create ... / morva-cli session ...   (cli_session.h)
//   morva-cli game list / --version   (cli_games.h)
//
// A GAME is a game's name in the registry of --folder PROGRAM_FOLDER (by default the program
// folder). Bad input gets a one-line message on err and a non-zero result; no file is touched
// before every input has been checked.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace morva::cli {

// Folder holding the template MORVADataBase.mdb (the program folder: the executable's own).
std::string ProgramFolder();

// Runs one command line (args without the program name); returns the exit status.
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::string& programFolder = ProgramFolder());

// How many bytes replay reads from a capture file at a time (a megabyte); tests make it small
// to cut captures at many places without huge files.
void SetReplayBlockSize(std::size_t bytes);

// What a game database knows, for the summaries.
struct Known {
    long long sectors = 0, warps = 0, ports = 0, planets = 0, fighters = 0;
};
Known CountKnown(const std::string& gameDb);

}  // namespace morva::cli
