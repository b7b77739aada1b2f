/*
 * Checks the mover forms and runs one mover by answering game prompts. Start validates the
 * settings and sends the first land command, Pass hands scanned prompts to Handle, and Handle
 * steps through a fixed cycle: land on the source, take, travel if multi-sector, land on the
 * target, leave, and go back. The run shares ProgramState with other automations. scriptCount
 * counts finished deliveries during a run and is set to -1 when it ends. cancelAll is cleared on
 * start and set by every Stop.
 */
#include "resource_mover.h"

#include "text_util.h"

namespace morva::planets {

using automation::PromptEvent;

// The checks run in order and the first failure wins, so an empty planet number is reported before
// a missing group. For resources toGroup is never read.
std::optional<FormProblem> CheckMoverForm(const MoverSettings& s, bool colonists) {
    const std::string what = colonists ? "colonists" : "resources";
    if (text::Trim(s.from).empty())
        return FormProblem{"Enter Planet Number", "Please enter in the planet number from which " + what + " are to be moved from."};
    if (text::Trim(s.to).empty())
        return FormProblem{"Enter Planet Number", "Please enter in the planet number to which " + what + " are to be moved to."};
    if (!colonists && (s.fromGroup < 1 || s.fromGroup > 3))
        return FormProblem{"Select resource to move", "Please select a resource to move."};
    if (colonists && (s.fromGroup < 1 || s.fromGroup > 3))
        return FormProblem{"Select colonists to move from", "Please select where to pick up colonists."};
    if (colonists && (s.toGroup < 1 || s.toGroup > 3))
        return FormProblem{"Select colonists to move to", "Please select where to move colonists to."};
    // If only the target number is bad, the message names Move To. A bad source, alone or together
    // with a bad target, names Move From.
    const bool fromOk = text::ToWholeIn(s.from, 1, 2147483647).has_value();
    if (!fromOk || !text::ToWholeIn(s.to, 1, 2147483647)) {
        if (fromOk)
            return FormProblem{"Move To Sector Invalid",
                               "Please make sure you enter in a valid sector number for Move To Planet Number."};
        return FormProblem{"Move From Sector Invalid",
                           "Please make sure you enter in a valid sector number for Move From Planet Number."};
    }
    if (!text::ToWholeIn(s.times, 0, 2147483647)) return FormProblem{"ATTENTION", "The number of times must be a whole number from 0 to 2147483647."};
    return std::nullopt;
}

// Unlike the same-sector check, the sectors are checked first and limited to 1..32767, and a
// single message covers both planets.
std::optional<FormProblem> CheckMultiMoverForm(const MoverSettings& s, bool colonists) {
    if (!text::ToWholeIn(s.fromSector, 1, 32767) || !text::ToWholeIn(s.toSector, 1, 32767))
        return FormProblem{"Sector Number", "Please enter the sector numbers of both planets."};
    // A planet number is typed into the game: nothing else may go with it.
    if (!text::ToWholeIn(s.from, 1, 2147483647) || !text::ToWholeIn(s.to, 1, 2147483647))
        return FormProblem{"Planet Number", "Please enter the numbers of both planets."};
    if (s.fromGroup < 1 || s.fromGroup > 3 || (colonists && (s.toGroup < 1 || s.toGroup > 3)))
        return FormProblem{"Select resource to move", "Please select what to move."};
    if (!text::ToWholeIn(s.times, 0, 2147483647)) return FormProblem{"ATTENTION", "The number of times must be a whole number from 0 to 2147483647."};
    return std::nullopt;
}

ResourceMover::ResourceMover(ProgramState& state, UserSide& user, Send send, bool colonists, bool multi)
    : state_(state), user_(user), send_(std::move(send)), colonists_(colonists), multi_(multi) {
    // Several texts map to one event, so either form of the take and leave questions, and any of
    // the three not-here replies, get the same handling.
    scanner_.SetRules({
        {kCommand, "Command [TL=", "", 80, true},
        {kWhichPlanet, "which planet"},
        {kPlanetCommand, "Planet command ("},
        {kTakeAsk, "do you want to take ["},
        {kTakeAsk, "do you want to take (["},
        {kLeaveAsk, "do you want to leave ["},
        {kLeaveAsk, "do you want to leave (["},
        {kElsewhere, "not in this sector"},
        {kElsewhere, "Invalid registry number"},
        {kElsewhere, "There isn't a planet in this sector"},
        {kShort, "There aren't that many"},
        {kTransWarp, "engage the TransWarp"},
        {kAutopilot, "Engage the Autopilot"},
        {kStopHere, "Stop in this Sector"},
    });
}

// When the check finds a problem, Start returns false and nothing is sent to the game.
bool ResourceMover::Start() {
    if (Refused(user_, multi_ ? CheckMultiMoverForm(settings_, colonists_) : CheckMoverForm(settings_, colonists_)))
        return false;
    killnext(state_);
    running_ = true;
    outcome_ = PlanetOutcome::Running;
    // scriptCount restarts at 0 so the count in Handle covers this run only, and the scanner is
    // cleared so earlier text can't match a rule.
    state_.cancelAll = false;
    state_.scriptCount = 0;
    scanner_.Clear();
    phase_ = kLandSource;
    // The ship must already be in the source planet's sector, because the first phase only lands.
    send_("L");  // Starter
    return true;
}

void ResourceMover::killresourcemover() {
    // The outcome becomes Stopped only while the run is still going, so a Completed or Failed
    // result is kept.
    state_.scriptCount = -1;
    if (running_ && outcome_ == PlanetOutcome::Running) outcome_ = PlanetOutcome::Stopped;
    running_ = false;
    killnext(state_);
}

// A Completed run gets a message box with an empty title, and every other outcome gets an
// ATTENTION title.
void ResourceMover::Stop(const std::string& box, PlanetOutcome outcome) {
    outcome_ = outcome;
    state_.cancelAll = true;
    running_ = false;
    state_.scriptCount = -1;
    user_.MessageBox(outcome == PlanetOutcome::Completed ? "" : "ATTENTION", box, MessageButtons::Ok,
                     MessageIcon::Information);
}

void ResourceMover::Pass() {
    AnswerPrompts(scanner_, state_, running_, [this](const PromptEvent& e) { Handle(e); });
}

void ResourceMover::Travel(const std::string& sector) { send_(SectorEntry(state_, sector)); }

void ResourceMover::Handle(const PromptEvent& e) {
    // Travel questions, a planet that isn't there and an empty source are answered before the
    // phase switch, so they are handled in any phase and the travel replies leave the phase
    // unchanged.
    if (e.id == kTransWarp) {
        send_("n");  // the warp lanes, not the drive
        return;
    }
    if (e.id == kAutopilot) {
        send_("e");
        return;
    }
    if (e.id == kStopHere) {
        send_("\r");
        return;
    }
    if (e.id == kElsewhere) {
        Stop("One of the planets entered is not in the sector", PlanetOutcome::Failed);
        return;
    }
    if (e.id == kShort) {
        Stop("No More Left On Planet", PlanetOutcome::Failed);
        return;
    }
    const std::string menu = colonists_ ? "S" : "T";
    // Each phase waits for its own prompt, answers it and moves on, and prompts that don't belong
    // to the phase are ignored. The Command prompt after leaving a planet starts travel in
    // multi-sector mode, or the next landing in the same sector.
    switch (phase_) {
        case kLeavingTarget:
            if (e.id == kCommand) {
                Travel(settings_.fromSector);
                phase_ = kToSource;
            }
            return;
        case kToSource:
            if (e.id == kCommand) {
                send_("L");
                phase_ = kLandSource;
            }
            return;
        case kLandSource:
            if (e.id == kWhichPlanet) {
                send_(Whole(settings_.from) + "\r");
            } else if (e.id == kPlanetCommand) {
                // The group is added as a digit: '0' + 2 gives '2', so resources from group 2 send
                // TNT2.
                send_(menu + "NT" + std::string(1, static_cast<char>('0' + settings_.fromGroup)));
                phase_ = kTakeAmount;
            }
            return;
        case kTakeAmount:
            if (e.id == kTakeAsk) {
                send_("\r");  // as many as fit
            } else if (e.id == kPlanetCommand) {
                send_("Q");
                phase_ = multi_ ? kLeavingSource : kToTarget;
            }
            return;
        case kLeavingSource:
            if (e.id == kCommand) {
                Travel(settings_.toSector);
                phase_ = kToTarget;
            }
            return;
        case kToTarget:
            if (e.id == kCommand) {
                send_("L");
                phase_ = kLandTarget;
            }
            return;
        case kLandTarget:
            if (e.id == kWhichPlanet) {
                send_(Whole(settings_.to) + "\r");
            } else if (e.id == kPlanetCommand) {
                // For resources the product left is the product taken, so fromGroup is used on
                // both planets.
                const int group = colonists_ ? settings_.toGroup : settings_.fromGroup;
                send_(menu + "NL" + std::string(1, static_cast<char>('0' + group)));
                phase_ = kLeaveAmount;
            }
            return;
        case kLeaveAmount:
            if (e.id == kLeaveAsk) {
                send_("\r");
            } else if (e.id == kPlanetCommand) {
                send_("Q");
                // One delivery is done. With times 3 the count reaches 3 on the third delivery and
                // the run stops. With times 0 the first delivery already passes the test, and a
                // value that can't be parsed counts as 0.
                ++state_.scriptCount;
                if (state_.scriptCount >= text::ToWhole(settings_.times).value_or(0)) {
                    send_("d");
                    Stop(multi_ ? (colonists_ ? "Multi Sector Colonists Mover is done" : "Multi Sector Resource Mover is done")
                                : (colonists_ ? "Same Sector Colonist Mover is done" : "Same Sector Resource Mover is done"),
                         PlanetOutcome::Completed);
                    return;
                }
                phase_ = multi_ ? kLeavingTarget : kToSource;
            }
            return;
    }
}

}  // namespace morva::planets
