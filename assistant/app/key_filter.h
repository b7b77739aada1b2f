// What a key typed in the main terminal does before it reaches the game: Escape stops
// everything, the radio keys open their windows, and the blind T-warp protection holds back a
// second "y" while the game may be about to move the ship blind.
#pragma once

#include "core/program_state.h"

namespace morva {

struct KeyFilterInputs {
    bool keyboardLocked = false;  // a running script has locked the keyboard
    bool secureWindowAvailable = false;
    bool fedCommWindowAvailable = false;
};

struct KeyFilterResult {
    bool send = false;         // pass the key to CITelnet.KeyPress
    bool stopScript = false;   // Escape: stop the running script
    bool openSecure = false;   // "'" at the command prompt
    bool openFedComm = false;  // "`" in the game
    bool held = false;         // held back by the T-warp protection
};

// Updates cancelAll, commandPromptActive, prevKey, lastKey and creditsPromptSeen.
KeyFilterResult FilterTerminalKey(int k, ProgramState& s, const KeyFilterInputs& in);

}  // namespace morva
