#include "key_filter.h"

namespace morva {

KeyFilterResult FilterTerminalKey(int k, ProgramState& s, const KeyFilterInputs& in) {
    KeyFilterResult r;
    bool consumed = false;
    if (k == 27) {
        r.stopScript = true;
        s.cancelAll = true;
    }
    if (k == '=') s.commandPromptActive = false;
    if (k == '\'' && s.inGame == 1 && s.commandPromptActive && in.secureWindowAvailable) {
        r.openSecure = true;
        consumed = true;
    }
    if (k == '`' && s.inGame == 1 && in.fedCommWindowAvailable) {
        r.openFedComm = true;
        consumed = true;
    }
    s.prevKey = s.lastKey;
    s.lastKey = std::string(1, consumed ? '\0' : static_cast<char>(k));

    // Blind T-warp protection: "y" then "y" may answer a prompt that moves the ship into an
    // unexplored sector; hold the key and let the engine answer when the game reports the lock.
    const bool yy = s.prevKey == "y" && s.lastKey == "y";
    if ((yy && s.moveHold) ||
        (s.lastKey == "y" && s.transportHold && (s.prevKey == "y" || s.prevKey == "\r")) ||
        (yy && s.optionPromptSeen && !s.creditsPromptSeen)) {
        r.held = true;
        return r;
    }
    r.send = !consumed && !in.keyboardLocked;
    s.creditsPromptSeen = false;
    return r;
}

}  // namespace morva
