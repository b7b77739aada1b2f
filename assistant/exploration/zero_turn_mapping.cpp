/*
 * Runs a zero-turn mapping session as a state machine driven by the game's text. Start resets the
 * run's flags and the scanner, sends its keypresses and marks the run as running. Each Pass feeds
 * the latest chunk to the scanner and gives every whole event to Handle, which answers the
 * computer's prompts with "f", the start and the destination, and stores plots that match the
 * current pair. Stop only asks the run to end: the run then leaves the computer with "Q", and Done
 * ends it when the command prompt appears. killztm tears everything down at once.
 */
#include "zero_turn_mapping.h"

#include "course_plot.h"
#include "morva_support.h"

namespace morva::exploration {

using automation::PromptEvent;

ZeroTurnMapping::ZeroTurnMapping(ProgramState& state, UserSide& user, Send send, KeyPress keyPress)
    : state_(state), user_(user), send_(std::move(send)), keyPress_(std::move(keyPress)) {
    // kFm and kTo each have two rules, so either the short prompt or the longer question counts;
    // because Handle checks wait_, a second match for the same step is ignored.
    scanner_.SetRules({
        // "Computer command [TL=00:00:00]:[1] (?=Help)? ": whole once its question mark came.
        {kPrompt, "Computer command [", "(?=Help)?", 80},
        {kCommand, "Command [TL=", "(?=Help)?", 80, true},
        {kFm, "FM >", "", 80, true},
        {kTo, "TO >", "", 80, true},
        {kFm, "What is the starting sector"},
        {kTo, "What is the destination sector"},
        // The plot runs up to the computer prompt after it.
        {kPlot, "The shortest path (", "Computer command [", 16000},
        {kClearAvoids, "Clear Avoids?"},
    });
}

void ZeroTurnMapping::Start() {
    // Done sets cancelAll, and Pass returns early while it is set, so a new run must clear it
    // first.
    state_.cancelAll = false;
    ztmStopRequested_ = false;
    leaving_ = false;
    quits_ = 0;
    completed_ = false;
    wait_ = Wait::Prompt;
    plotsRecorded_ = 0;
    // Drops text left over from an earlier run, so that its old prompts are not answered again.
    scanner_.Clear();
    keyPress_('c');
    for (std::uint16_t code = 200; code <= 205; ++code) keyPress_(code);
    killnext(state_);
    state_.scriptCount = -3;
    // Set before formChanged runs, so the form sees the running state.
    ztmRunning_ = true;
    outcome_ = ZtmOutcome::Running;
    if (formChanged) formChanged();
}

void ZeroTurnMapping::Stop() {
    // Only a request: GetZTMSectors moves the resume points back while it is set, and the kTo step
    // turns it into leaving_.
    ztmStopRequested_ = true;
    SavePoints();
    if (formChanged) formChanged();
}

void ZeroTurnMapping::killztm() {
    // A run still in progress is marked Stopped; an outcome already decided stays.
    if (ztmRunning_ && outcome_ == ZtmOutcome::Running) outcome_ = ZtmOutcome::Stopped;
    state_.scriptCount = -1;
    ztmRunning_ = false;
    ztmStopRequested_ = false;
    leaving_ = false;
    db_.Close();
    killnext(state_);
    if (formChanged) formChanged();
}

void ZeroTurnMapping::Done() {
    // Everything stops at the end of this pass.
    state_.cancelAll = true;
    ztmRunning_ = false;
    leaving_ = false;
    db_.Close();
}

void ZeroTurnMapping::Pass() {
    // A stop from anywhere ends the run at the end of this pass; nothing more goes out.
    if (!ztmRunning_ || state_.cancelAll) return;
    scanner_.Feed(state_.gameChunk);
    PromptEvent e;
    while (ztmRunning_ && scanner_.Next(e)) Handle(e);
}

void ZeroTurnMapping::Handle(const PromptEvent& e) {
    switch (e.id) {
        case kClearAvoids:
            send_("n");
            return;
        case kPlot: {
            const auto plot = ParseCoursePlot(e.value, state_.game.universeSize);
            // A plot that does not parse, or whose ends differ from the pair just sent, is not
            // stored.
            if (!plot || plot->from != ztmBegin_ || plot->to != ztmEnd_) return;
            try {
                // The database is opened on the first matching plot and stays open until Done or
                // killztm.
                if (!db_.IsOpen()) db_ = sql::Database::Open(state_.game.gameDatabasePath);
            } catch (const std::exception&) {
                return;  // the next plot tries again
            }
            // Only a plot the store accepts is counted and moves the saved resume point.
            if (RecordZtmPlot(db_, *plot, mode == 1, MORVA_Time())) {
                ++plotsRecorded_;
                SavePlace(*plot);
            }
            return;
        }
        case kCommand:
            // Out of the computer: the run is over (the game may also have left it on its own).
            if (outcome_ == ZtmOutcome::Running) outcome_ = leaving_ && completed_ ? ZtmOutcome::Completed : ZtmOutcome::Stopped;
            Done();
            return;
        case kPrompt:
            if (leaving_) {
                // "Q" is sent at most twice; any further computer prompts are ignored.
                if (++quits_ <= 2) send_("Q");
                return;
            }
            // Each computer prompt starts a new pair: its sectors are chosen before "f" goes out.
            wait_ = Wait::Fm;
            GetZTMSectors();
            send_("f");
            return;
        case kFm:
            if (wait_ != Wait::Fm) return;
            wait_ = Wait::To;
            send_(std::to_string(ztmBegin_) + "\r");
            return;
        case kTo:
            if (wait_ != Wait::To) return;
            wait_ = Wait::Prompt;
            send_(std::to_string(ztmEnd_) + "\r");
            // The destination is still sent. Example: universe 1000, mode 1, with the point
            // advanced to 1001: the end is past the universe, so the saved points are reloaded and
            // the run ends.
            if (ztmEnd_ > state_.game.universeSize || ztmBegin_ > state_.game.universeSize) {
                const int keep = mode;
                ChooseMode(keep);  // the resume points as last saved, the boxes to match
                user_.MessageBox("ATTENTION", "This ZTM option has completed. Please select another ZTM option",
                                 MessageButtons::Ok, MessageIcon::Information);
                ztmStopRequested_ = true;
                completed_ = true;
            }
            // Whether it came from the user or from completion, the request becomes leaving_, so
            // the next computer prompt gets "Q" instead of a new pair.
            if (ztmStopRequested_) {
                leaving_ = true;
                ztmStopRequested_ = false;
            }
            if (formChanged) formChanged();
            return;
        default:
            return;
    }
}

}  // namespace morva::exploration
