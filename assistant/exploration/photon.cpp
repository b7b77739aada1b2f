/*
 * Runs Photon & Invade as a step machine: Start resets it and opens the computer, and each Pass
 * feeds the chunk to the scanner and moves step_ forward only when the prompt that step waits for
 * appears, so any other prompts in between are skipped.
 */
#include "photon.h"

namespace morva::exploration {

PhotonInvade::PhotonInvade(ProgramState& state, Send send) : state_(state), send_(std::move(send)) {
    scanner_.SetRules({
        {kComputer, "Computer command [", "(?=Help)?", 80},
        {kCommand, "Command [TL=", "(?=Help)?", 80, true},
        {kAsk, "Photon Missile? (Y/N)"},
        {kTarget, "fire it into?"},
        {kNone, "You do not have"},
    });
}

void PhotonInvade::Start(int sector) {
    killphoton();
    photonSector_ = sector;
    photonRunning_ = true;
    moved_ = false;
    step_ = Step::Computer;
    // Clearing the scanner keeps prompts from an earlier run out of the new chain.
    scanner_.Clear();
    if (starter) starter();
    else send_("c");
}

void PhotonInvade::killphoton() {
    photonRunning_ = false;
    killnext(state_);
}

void PhotonInvade::Pass() {
    if (!photonRunning_ || state_.cancelAll) return;
    scanner_.Feed(state_.gameChunk);
    automation::PromptEvent e;
    // Used twice: as the missile's target and as the sector typed at the Command prompt to move
    // there.
    const std::string sector = std::to_string(photonSector_) + "\r";
    while (photonRunning_ && scanner_.Next(e)) {
        // Once the move is typed, "You do not have" no longer ends the chain.
        if (e.id == kNone && step_ != Step::Arrive) {
            // No photon missile: the chain ends and every automation stops.
            killphoton();
            state_.cancelAll = true;
            return;
        }
        switch (step_) {
            case Step::Computer:
                if (e.id == kComputer) send_("P"), step_ = Step::Ask;
                break;
            case Step::Ask:
                if (e.id == kAsk) send_("Y"), step_ = Step::Target;
                break;
            case Step::Target:
                if (e.id == kTarget) send_(sector), step_ = Step::Leave;
                break;
            case Step::Leave:
                if (e.id == kComputer) send_("Q"), step_ = Step::Move;
                break;
            case Step::Move:
                if (e.id == kCommand) send_(sector), step_ = Step::Arrive, moved_ = true;
                break;
            case Step::Arrive:
                if (e.id == kCommand) photonRunning_ = false;  // in the sector: the chain ends
                break;
        }
    }
}

}  // namespace morva::exploration
