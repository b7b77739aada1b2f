/*
 * Drives a move to a sector as a chain of flags: Start arms the target and types "m" or calls the
 * starter, and each Pass reads the new chunk for the warp prompt, the TransWarp and autopilot
 * questions and the Command prompt, sending one key per prompt and clearing its flag. StartMove
 * and StartEscape differ only in which active flag they set and where the target and the answer
 * come from.
 */
#include "move_player.h"

namespace morva::exploration {

MovePlayer::MovePlayer(ProgramState& state, Send send) : state_(state), send_(std::move(send)) {
    scanner_.SetRules({
        {kWarpTo, "Warp to which Sector?"},
        {kWarpTo, "To which Sector ?"},
        {kTransWarp, "Transwarp"},
        // "Engage the Autopilot? (Y/N/Single step/Express) [Y] "
        {kAutopilot, "Engage the Autopilot?", "]", 40},
        {kCommand, "Command [TL=", "(?=Help)?", 80, true},
    });
}

void MovePlayer::Start(const std::string& sector, char answer) {
    target_ = sector;
    answer_ = answer;
    moveSendTarget_ = true;
    moveAwaitAnswer_ = arriving_ = false;
    moveKeySent_ = false;
    // Text from an earlier run is dropped so a stale prompt cannot send the sector.
    scanner_.Clear();
    if (starter) starter();
    else send_("m");
}

void MovePlayer::StartMove(int moveOption) {
    killmover();
    movePlayerActive_ = true;
    // Option 1 answers 'y', 3 answers 'e' and anything else 's', so 2 gives Single Step.
    Start(state_.moveTargetSector, moveOption == 1 ? 'y' : moveOption == 3 ? 'e' : 's');
}

void MovePlayer::StartEscape() {
    killescape();
    escapeActive_ = true;
    Start(std::to_string(state_.game.escapeSector), 'e');
}

void MovePlayer::killmover() {
    state_.scriptCount = -1;
    movePlayerActive_ = false;
    moveSendTarget_ = moveAwaitAnswer_ = arriving_ = false;
}

void MovePlayer::killescape() {
    escapeActive_ = false;
    moveSendTarget_ = moveAwaitAnswer_ = arriving_ = false;
    killnext(state_);
}

void MovePlayer::Finish() {
    movePlayerActive_ = escapeActive_ = false;
    moveSendTarget_ = moveAwaitAnswer_ = arriving_ = false;
}

void MovePlayer::Pass() {
    if (!Active() || state_.cancelAll) return;
    scanner_.Feed(state_.gameChunk);
    automation::PromptEvent e;
    // Active is checked before each event, so once Finish runs the rest of the chunk is ignored.
    while (Active() && scanner_.Next(e)) {
        switch (e.id) {
            case kWarpTo:
                // Only the first warp prompt after Start gets the sector, sent with a carriage
                // return.
                if (!moveSendTarget_) break;
                send_(target_ + "\r");
                moveSendTarget_ = false;
                moveAwaitAnswer_ = true;
                break;
            case kTransWarp:
                // Every TransWarp question that comes before the autopilot's is declined.
                if (moveAwaitAnswer_) send_("n");
                break;
            case kAutopilot:
                if (!moveAwaitAnswer_) break;
                send_(std::string(1, answer_));
                moveAwaitAnswer_ = false;
                arriving_ = true;
                break;
            case kCommand:
                // Starter left the computer or a menu first: the move starts at this prompt.
                if (moveSendTarget_ && !moveKeySent_) {
                    moveKeySent_ = true;
                    send_("m");
                    break;
                }
                // Arrived (by the autopilot, or at once in an adjacent sector), or the game refused:
                // nothing more is sent, and no answer is typed at the Command prompt.
                if (moveAwaitAnswer_ || arriving_) Finish();
                break;
        }
    }
}

}  // namespace morva::exploration
