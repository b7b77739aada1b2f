// Photon & invade: a photon missile through the ship's computer into a sector, then the move into
// that sector at once. Keys "P", "Y", the sector, "Q", the sector, each at its own prompt, read
// across chunks; "You do not have" (no missile) stops everything.
#pragma once

#include <functional>
#include <string>

#include "program_state.h"
#include "prompt_scanner.h"

namespace morva::exploration {

class PhotonInvade {
public:
    using Send = std::function<void(const std::string&)>;
    PhotonInvade(ProgramState& state, Send send);

    // "OK" of the Photon & Invade window after its check ("Please enter in a valid sector").
    void Start(int sector);
    void Pass();
    void killphoton();
    bool Running() const { return photonRunning_; }
    // The chain ran to the move into the sector.
    bool Moved() const { return moved_; }
    // The window's Starter ("c" at the Command prompt); "c" straight to the game when not set.
    std::function<void()> starter;

private:
    enum Event { kComputer = 1, kCommand, kAsk, kTarget, kNone };
    enum class Step { Computer, Ask, Target, Leave, Move, Arrive };

    ProgramState& state_;
    Send send_;
    automation::PromptScanner scanner_;
    bool photonRunning_ = false;
    bool moved_ = false;
    int photonSector_ = 0;
    Step step_ = Step::Computer;
};

}  // namespace morva::exploration
