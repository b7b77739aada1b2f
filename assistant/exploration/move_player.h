// Move player and escape to sector: "m", the sector, and the autopilot's question answered with
// the chosen option ("y" Yes, "s" Single Step, "e" Express; escape always Express). The
// TransWarp drive's question is answered "n". Each key waits for its prompt across chunks; the
// chain ends at the Command prompt of the arrival. A move to an adjacent sector asks no autopilot
// question, so no answer is ever typed at the Command prompt.
#pragma once

#include <functional>
#include <string>

#include "program_state.h"
#include "prompt_scanner.h"

namespace morva::exploration {

class MovePlayer {
public:
    using Send = std::function<void(const std::string&)>;
    MovePlayer(ProgramState& state, Send send);

    // "Move" of the Move To Sector dialog: moveTargetSector with MoveOption 1, 2 or 3.
    void StartMove(int moveOption);
    // "Escape to Predetermined Sector": the game's escape sector by express warp.
    void StartEscape();
    void Pass();
    void killmover();
    // The window's Starter (its key depends on the prompt: "q" leaves the computer first); "m"
    // straight to the game when not set.
    std::function<void()> starter;
    void killescape();
    bool Active() const { return movePlayerActive_ || escapeActive_; }
    bool movePlayerActive() const { return movePlayerActive_; }
    bool escapeActive() const { return escapeActive_; }

private:
    enum Event { kWarpTo = 1, kTransWarp, kAutopilot, kCommand };
    void Start(const std::string& sector, char answer);
    void Finish();

    ProgramState& state_;
    Send send_;
    automation::PromptScanner scanner_;
    bool movePlayerActive_ = false;
    bool escapeActive_ = false;
    bool moveSendTarget_ = false;
    bool moveAwaitAnswer_ = false;
    bool arriving_ = false;
    bool moveKeySent_ = false;  // "m" typed at a Command prompt after Starter left another  // the answer went out; the ship is on its way
    std::string target_;
    char answer_ = 's';
};

}  // namespace morva::exploration
