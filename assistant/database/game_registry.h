// The registry of games (GameData.mdb in the program folder) and game management: create,
// modify, delete, reset, the default game, switching and opening a game into the current game
// settings. No Qt; the player is reached through the Messenger interface.
//
// Every operation opens the registry, works and closes it before returning. Game names reach SQL
// only as bound parameters; a name is also a folder name, so CheckGameName() refuses anything that
// could leave the program folder before a file is touched.
//
// Paths are built with '/' (the platform's separator); `gameFolder` is programFolder + "/" + name
// and `gameDatabasePath` is gameFolder + "/MORVADataBase.mdb".
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "messenger.h"
#include "program_state.h"

namespace morva::db {

inline constexpr const char* kRegistryFileName = "GameData.mdb";
inline constexpr const char* kGameDatabaseFileName = "MORVADataBase.mdb";  // template and game database
inline constexpr const char* kDefaultFedCommKey = "8642097531-QUVEX";
inline constexpr const char* kDefaultPrivateKey = "KELPO-5318024679";
inline constexpr const char* kAttention = "ATTENTION";

std::string RegistryPath(const std::string& programFolder);
std::string TemplatePath(const std::string& programFolder);
std::string GameFolderPath(const std::string& programFolder, const std::string& name);
std::string GameDatabasePath(const std::string& programFolder, const std::string& name);

// Creates an empty GameData.mdb from the registry schema when the program folder has none.
// Returns false when the registry is missing and could not be created.
bool EnsureRegistry(const std::string& programFolder);

// Day number used for bust expiry: 30 x month + month correction + day + 1 in years divisible
// by 4 (31 January gives 62, 1 February 61).
int TotalDaysInYear(int year, int month, int day);
int TodayDayNumber();

// The numeric value of a text box as the forms read it: leading blanks, an optional sign and
// the digits that follow; 0 when there are none.
std::int64_t NumericValue(const std::string& text);

// One registry row, every column.
struct GameRow {
    std::string nameOfGame;
    std::string telnetAddress;
    int telnetPort = 23;
    std::string terminalEmulation = "ANSI";
    int sizeOfUniverse = 5000;
    int escapeSector = 1;
    int daysToClearBust = 14;
    int lastBustClear = 0;
    bool payAllTolls = false;
    std::string fedCommKey = kDefaultFedCommKey;
    std::string privateKey = kDefaultPrivateKey;
    bool updatemap = true;
    bool showPortTypeOnMap = false;
    int screenRows = 0;
    int screenColumns = 0;
    int messageRows = 0;
    int messageColumns = 0;
    std::int32_t terra = 1;
    bool defaultGame = false;
    std::int32_t lastZTMFromOneTillEnd = 2;
    std::int32_t lastZTMFromEndTillOne = 2;
    std::int32_t lastUpdated = 0;
};

// Thrown by the read functions when the registry cannot be opened or read.
struct RegistryError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Every registered name in stored order (empty when the registry has no rows or is missing).
std::vector<std::string> ListGameNames(const std::string& programFolder);
// The row of a name (matched without regard to case); nothing when there is none.
// Throws RegistryError when the registry cannot be read.
std::optional<GameRow> FindGame(const std::string& programFolder, const std::string& name);
// The name of the row whose DefaultGame is yes, if any.
std::optional<std::string> DefaultGameName(const std::string& programFolder);
// The Default Game option: DefaultGame := no in every row, then yes in the row of name (if any).
void SetDefaultGame(const std::string& programFolder, const std::string& name);

// The first refusal message for a name, or nothing when the name is fine: periods, single and
// double quotes, slashes, backslashes, control characters, an empty or blank name.
struct NameProblem {
    std::string text;
    MessageIcon icon = MessageIcon::Critical;
};
std::optional<NameProblem> CheckGameName(const std::string& name);

// ---- Create New Game / Modify Game

// The boxes of the Create and Modify dialogs as typed.
struct GameForm {
    std::string name;
    std::string telnetAddress;
    std::string telnetPort = "23";
    std::string terminalEmulation = "ANSI";
    std::string sizeOfUniverse = "5000";
    std::string escapeSector = "1";
    std::string daysToClearBust = "14";
    // "Pay All Tolls": yes, no, or neither option selected (Modify of a row without a value).
    std::optional<bool> payAllTolls = false;
    bool defaultGame = false;
};

enum class FormOutcome {
    Done,        // the row was written; the dialog closes
    StayOpen,    // refused with a message, or failed part-way; the dialog stays open
    CloseDialog, // refused with a message after which the dialog closes
};

struct FormResult {
    FormOutcome outcome = FormOutcome::StayOpen;
    // Set when the escape sector box was lowered to the size of the universe.
    std::optional<std::string> escapeSectorShown;
};

// "Create": the checks and steps of the Create New Game dialog in their order. Sets
// settings.gameFolder and settings.gameDatabasePath to the new game (they keep these values
// whatever follows). todayDayNumber is stored as LastBustClear.
FormResult CreateGame(const std::string& programFolder, const GameForm& form, Messenger& messenger,
                      CurrentGameSettings& settings, int todayDayNumber);

// "Modify": writes the row of form.name. Changes reach the current game settings the next time
// the game is opened.
FormResult ModifyGame(const std::string& programFolder, const GameForm& form, Messenger& messenger);

// Fills the Modify form from a row (Pay All Tolls yes/no as stored).
GameForm FormFromRow(const GameRow& row);

// ---- Delete Game / Reset Game

enum class DeleteOutcome { Deleted, Canceled, NoGames, NotFound, Refused };
// Asks, then deletes the files of the game's folder, the folder and the registry row. On
// Deleted the caller clears its address box, sets port 23 and size 5000 and refills its list.
DeleteOutcome DeleteGame(const std::string& programFolder, const std::string& name, Messenger& messenger);

enum class ResetOutcome { Reset, Canceled, Missing, NoName, Failed };
// Asks, then empties the game folder and puts a fresh copy of the template in place. The
// registry row is not touched. Sets settings.gameFolder/gameDatabasePath for a non-empty name.
ResetOutcome ResetGame(const std::string& programFolder, const std::string& name, Messenger& messenger,
                       CurrentGameSettings& settings);

// ---- Opening a game

// RegistryError also covers a row whose stored name cannot be a game folder (edited by hand).
enum class OpenOutcome { Opened, NotFound, RegistryError };
// Copies the registry row of name into settings (currentGameName, the settings of the row,
// gameFolder, gameDatabasePath). Without a row the settings stay as they were. The caller then
// resizes the main window, sets the Pay All Tolls check mark, empties the path arrays and closes
// the graphical map; Connect and Work Offline clear the expired busts.
OpenOutcome OpenGame(const std::string& programFolder, const std::string& name, CurrentGameSettings& settings);
// The messages of Work Offline for an outcome other than Opened.
void ReportOpenFailure(OpenOutcome outcome, Messenger& messenger);
// Where the ship was last seen in that game: the sector with the latest visit in its database
// (1 to universeSize); nothing when no visit is stored or the database cannot be read.
std::optional<int> LastVisitedSector(const std::string& gameDatabasePath, int universeSize);

// ---- Options and other per-game registry columns

// The columns the options dialog edits.
struct GameOptions {
    std::string fedCommKey;
    std::string privateKey;
    int escapeSector = 1;
    bool updatemap = true;
    bool showPortTypeOnMap = false;
    int screenColumns = 0;
    int screenRows = 0;
    int messageColumns = 0;
    int messageRows = 0;
    std::int32_t terra = 1;
};

// The options of a game's row; nothing when there is no row or the registry cannot be read.
std::optional<GameOptions> ReadGameOptions(const std::string& programFolder, const std::string& name);
// Writes the options into the game's row, lowering the escape sector to SizeOfUniverse first.
// Returns the escape sector stored, or nothing when there is no row (nothing written).
std::optional<int> WriteGameOptions(const std::string& programFolder, const std::string& name,
                                    const GameOptions& options);

// Integer and yes/no columns other parts keep in the game's row.
enum class GameColumn {
    EscapeSector, DaysToClearBust, LastBustClear, PayAllTolls, updatemap, ShowPortTypeOnMap,
    ScreenRows, ScreenColumns, MessageRows, MessageColumns, Terra,
    LastZTMFromOneTillEnd, LastZTMFromEndTillOne, LastUpdated,
};
// Sets one column of the game's row; false when there is no row or the write failed.
bool WriteGameColumn(const std::string& programFolder, const std::string& name, GameColumn column,
                     std::int64_t value);

}  // namespace morva::db
