// What morva-cli's commands share about games: the GAME argument (a game database, a game
// folder or a game's name in the registry), the checks of a game database that must pass before
// anything is written, `game list` and the version.
//
// Bad input is thrown as std::invalid_argument: one line naming the cause, exit status 2.
#pragma once

#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace morva::cli {

// Where a GAME argument leads.
struct GameRef {
    std::string database;  // the game database file
    std::string folder;    // its folder
    // Set when the argument named a game of the registry.
    std::optional<std::string> name;
    std::optional<int> universe;
    std::string fedCommKey, privateKey;
};

// Takes "--folder DIR" (before any "--") out of args; empty when not given.
std::string TakeFolderOption(std::vector<std::string>& args);

// A GAME argument: an existing file or folder stands for itself (for a command on a game folder,
// a folder for the game database in it); a word without "/" that names a game in the registry of
// programFolder leads to that game; anything else is a path as given.
GameRef ResolveGame(const std::string& arg, const std::string& programFolder, bool gameFolder = false);

// The checks of a game database a command reads, in read-only mode so that a refused file stays
// as it was: a file (not a folder or a device), not empty, a database holding the tables, not
// locked by another program.
void CheckGameDatabaseFile(const std::string& path, std::initializer_list<const char*> tables);

// morva-cli game list [--folder PROGRAM_FOLDER]: one line a game.
int GameList(const std::vector<std::string>& args, std::ostream& out, const std::string& programFolder);

// "morva-cli 3.1.1"
std::string VersionText();

}  // namespace morva::cli
