// The program-wide state shared by the stream engine, the automations and the windows. One
// object is created at start-up and passed by reference; nothing here is a global.
//
// Game text is 8-bit, one byte a character (code page 437); every buffer below holds it as is.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace morva {

// The current game's settings, copied from its registry row when a game is opened.
struct CurrentGameSettings {
    std::string currentGameName;
    int universeSize = 5000;
    int escapeSector = 1;
    int daysToClearBust = 14;
    int lastBustClear = 0;
    bool payAllTolls = false;
    std::string fedCommKey;
    std::string privateKey;
    bool updateMapFlag = true;
    bool showPortTypeOnMap = false;
    int screenRows = 0;
    int screenColumns = 0;
    int messageRows = 0;
    int messageColumns = 0;
    int terraSector = 0;
    std::string programFolder;
    std::string gameFolder;
    // Full path of the game's MORVADataBase.mdb; empty while no game is open.
    std::string gameDatabasePath;
};

// Labels of the main window's status panel. The core keeps their text (automations read values
// such as the total holds back); the window only shows them.
enum class PanelLabel {
    mcSector,
    mcTurns,
    mcExp,
    mcAlign,
    mcCredits,
    mcFigs,
    mcShields,
    mcTotalHolds,
    mcEmpty,
    mcFuel,
    mcOrganics,
    mcEquipment,
    mcColonists,
    mcCloaks,
    mcPhotons,
    mcProbes,
    mcMines,
    Count
};
constexpr int kPanelLabelCount = static_cast<int>(PanelLabel::Count);

// Colours the capture gives panel values; Default leaves the label's colour as it was.
enum class PanelColour { Default, Red, Green, Blue, DarkGreen };

struct PanelValue {
    std::string text = "0";
    PanelColour colour = PanelColour::Default;
};

struct ProgramState {
    CurrentGameSettings game;

    // Stream buffers: the chunk's display text, its plain text, the plain text of the chunk
    // before, both joined, and everything since the last clear.
    std::string rawChunk;
    std::string plainChunk;
    // plainChunk with the bodies of radio messages masked: the text the game itself wrote, which
    // the captures, answers and automations read (see RadioMask).
    std::string gameChunk;
    std::string previousChunk;
    std::string twoChunkText;
    std::string accumulatedText;

    // Automation machinery. next[1] .. next[22] are the shared step flags (next[0] unused).
    bool cancelAll = false;
    std::int32_t scriptCount = -1;
    std::array<bool, 23> next{};
    bool stepChanged = false;
    bool scriptRunning = false;

    // Where the player is and what the game showed last.
    std::string currentSector;
    std::string routeDestination;
    // The sector a move-to action of a list hands to the "Move To Sector" dialog.
    std::string moveTargetSector;
    std::string lastRobSector;
    std::int16_t loginState = 0;
    bool createdBySeen = false;
    std::int16_t inGame = 0;

    // Keys typed in the terminal and the holds of the blind T-warp protection.
    std::string prevKey;
    std::string lastKey;
    bool moveHold = false;
    bool transportHold = false;
    bool optionPromptSeen = false;
    bool creditsPromptSeen = false;
    // 1 when this chunk answered a blind-jump or blind-transport prompt.
    int blindPromptToggle = 0;
    // The "Blind T-Warp Protection" menu entry (checked at start).
    bool blindTwarpProtection = true;

    // Prompt context: 1 command, 2 computer, 3 corporate, 4 landing sequence, 5 docking.
    std::int16_t promptContext = 0;
    bool commandPromptActive = false;
    // Status line text saved when the connection was made; prefix of the last-visit note.
    std::string statusText;

    // CIM download.
    bool cimStartPending = false;
    bool cimRunning = false;
    int cimPromptCount = 0;

    // Status panel values and the trade bookkeeping that adjusts the holds.
    std::array<PanelValue, kPanelLabelCount> panel{};
    std::int16_t tradeProduct = 0;
    bool tradePending = false;
    std::string tradeQuantity;
    std::int16_t tradePendingProduct = 0;
    // Turns one warp costs ("Turns to Warp  : 3" of the info display); 0 until it was shown.
    int turnsPerWarp = 0;

    PanelValue& Panel(PanelLabel label) { return panel[static_cast<int>(label)]; }
    const PanelValue& Panel(PanelLabel label) const { return panel[static_cast<int>(label)]; }
};

// ChangeNext(to, from): next[to] := true, next[from] := false, stepChanged := true. A number
// outside 1..22 is ignored on its side only.
void ChangeNext(ProgramState& state, int to, int from);
// killnext: scriptCount := -1 and next[1] .. next[20] := false (21 and 22 stay).
void killnext(ProgramState& state);
// Whether a sector typed at a game prompt must be followed by a carriage return.
bool RequiresEnter(const ProgramState& state, int sector);
// The text unless it is empty, else the replacement.
std::string nz(const std::string& text, const std::string& replacement);

}  // namespace morva
