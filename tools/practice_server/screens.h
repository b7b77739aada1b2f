// The game's screens, one function each, in the bytes the game sends: colour
// sequences where the captured servers put them and CR ESC "[0m" LF line ends.
#pragma once

#include <string>
#include <vector>

#include "game.h"
#include "universe.h"

namespace practice::screens {

// Prompts: "Command [TL=00:00:00]:[1] (?=Help)? : " and its computer twin.
std::string CommandPrompt(int sector);
std::string ComputerPrompt(int sector);

// Sector display from "Sector  : " to the warp list; `traders` are the other
// traders parked there. A holo or probe view leaves the warps out.
std::string SectorDisplay(const Universe& world, const Player& viewer, int sector,
                          const std::vector<std::string>& traders, bool withWarps = true);
std::string WarpsLine(const Universe& world, const Player& viewer, int sector);
// "Relative Density Scan" block with one line per neighbour.
std::string DensityScan(const Universe& world, const Player& viewer, int sector);
// "The shortest path (n hops, n turns) from sector a to sector b is" (no colon:
// callers add it so a course plot can be split where the game splits it).
std::string PathHeader(const std::vector<int>& path, int turnsPerWarp = 1);
// "*** Error - No route within 1000 warps from sector 1 to sector 9" (phrases.md's words, the
// rest of the line as a helper's lexer gives it; the reach is the universe's size here).
std::string NoRoute(int reach, int from, int to);
// ":" and the path, wrapped under 80 columns, unexplored sectors in parentheses.
std::string PathLines(const Player& viewer, const std::vector<int>& path);

// The game module's title screen, ending where its "[Pause]" follows.
std::string Splash();

// Ship and game. Ranks have one to three words: "Private 1st Class".
const char* RankName(int experience);
std::string InfoDisplay(const Player& player, const Game& game);
std::string QuickStats(const Player& player);
std::string GameSettings(const Game& game);
std::string PersonalSettings(const Player& player);
std::string WhosPlaying(const Game& game);
std::string Help();

// Ports. The commerce table and the "You have ... credits and ... empty cargo
// holds." line; `final` uses the colours of the line before the command prompt.
std::string CommerceTable(const Port& port, const Player& player);
std::string YouHave(const Player& player, bool final);
std::string SpecialPortReport(const Game& game, const Player& player);

// Computer interrogation mode: plain lines, no colour.
std::string CimSectorReport(const Universe& world, const Player& player);
std::string CimPortReport(const Universe& world, const Player& player);

}  // namespace practice::screens
