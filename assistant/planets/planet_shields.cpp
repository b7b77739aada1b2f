/*
 * Buys shield points at a port and moves them into a planet's shield system through its citadel,
 * once per cycle, for the number of cycles in the times box. Start checks the form, resets the
 * count and sends the starter key. Each Pass reads the chunk, and Handle answers the error phrases
 * in any phase, then the step in phase_. A cycle runs port, landing, citadel transfer and leaving,
 * travelling between sectors when the port is elsewhere.
 */
#include "planet_shields.h"

#include <cmath>

#include "haggle.h"
#include "text_util.h"

namespace morva::planets {

using automation::PromptEvent;

// Follows the buy/dump order: the shared boxes, their numbers, the shield count from 1 to 1000000,
// then the sectors. Only the first failure is shown.
std::optional<FormProblem> CheckShieldForm(const ShieldSettings& s) {
    if (auto problem = CheckPortCycleGiven(s)) return problem;
    if (auto problem = CheckPortCycleNumbers(s)) return problem;
    if (!text::ToWholeIn(s.shields, 1, 1000000))
        return FormProblem{"Number Of Shields", "The number of shields to buy must be a whole number from 1 to 1000000."};
    return CheckPortCycleSectors(s, "Class 0 Port Is In:");
}

PlanetShields::PlanetShields(ProgramState& state, UserSide& user, Send send)
    : state_(state), user_(user), send_(std::move(send)) {
    scanner_.SetRules({
        {kCommand, "Command [TL=", "", 80, true},
        // "Which item do you wish to buy? (A,B,C,Q,?)"
        {kItemMenu, "buy? (A"},
        {kShieldAsk, "shield points do you want to buy"},
        {kSellAsk, "you want to sell"},
        {kNothing, "You don't have anything they want,"},
        {kTransWarp, "Engage the Transwarp"},
        {kAutopilot, "the Autopilot?"},
        {kWhichPlanet, "which planet"},
        {kPlanetCommand, "Planet command ("},
        {kCitadelCommand, "Citadel command"},
        {kTransferAsk, "ransfer shields to the planet"},
        {kTransferAsk, "Transfer To or From the Planetary Shield System"},
        {kUnitsAsk, "shield units do you want to put on the planet"},
        {kNoCitadel, "Do you wish to construct a Citadel?"},
        {kNoCitadel, "Do you wish to construct one?"},
        {kNoCitadel, "Citadels are not allowed in FedSpace."},
        {kElsewhere, "That planet is not in this sector."},
        {kElsewhere, "There isn't a planet in this sector"},
    });
}

bool PlanetShields::Start() {
    if (Refused(user_, CheckShieldForm(settings_))) return false;
    killbuyshields();
    active_ = true;
    outcome_ = PlanetOutcome::Running;
    state_.scriptCount = 0;
    state_.cancelAll = false;
    scanner_.Clear();
    send_("i");  // Starter
    phase_ = kStart;  // the info display's Command prompt, then the way to the port
    return true;
}

// Stopped is recorded only when the run was Running, so Failed or Completed outcomes stay.
void PlanetShields::killbuyshields() {
    state_.scriptCount = -1;
    if (active_ && outcome_ == PlanetOutcome::Running) outcome_ = PlanetOutcome::Stopped;
    active_ = false;
    killnext(state_);
}

// A completed run leaves cancelAll alone. Any other outcome sets it, so the loop in AnswerPrompts
// stops after this prompt.
void PlanetShields::Stop(const std::string& text, PlanetOutcome outcome) {
    outcome_ = outcome;
    active_ = false;
    state_.scriptCount = -1;
    if (outcome != PlanetOutcome::Completed) state_.cancelAll = true;
    user_.MessageBox("ATTENTION", text, MessageButtons::Ok, MessageIcon::Information);
}

void PlanetShields::Pass() {
    AnswerPrompts(scanner_, state_, active_, [this](const PromptEvent& e) { Handle(e); });
}

void PlanetShields::Travel(const std::string& sector, Phase phase) {
    send_(SectorEntry(state_, sector));
    phase_ = phase;
}

void PlanetShields::GoToPort() {
    send_("p");
    send_("t");
    phase_ = kPort;
}

// A same-sector run goes straight to the port. Otherwise it enters the port sector first, and
// kToPort waits for arrival.
void PlanetShields::NextCycle() {
    if (settings_.otherSector) Travel(settings_.portSector, kToPort);
    else GoToPort();
}

void PlanetShields::Handle(const PromptEvent& e) {
    switch (e.id) {
        // A sell question, or having nothing the port wants, stops the run before any buying.
        case kSellAsk: Stop("Error. You must empty your shields before running Buy Shield cycle", PlanetOutcome::Failed); return;
        case kNothing:
            Stop("Buy Shield Error: Your shields are full.  Empty them and start buy shields again.", PlanetOutcome::Failed);
            return;
        case kTransWarp: send_("n"); return;
        // The autopilot is expected only between sectors; in the same sector it stops the run.
        case kAutopilot:
            if (!settings_.otherSector) {
                Stop("Buy Shield Error. Please restart Buy Shield", PlanetOutcome::Failed);
                return;
            }
            send_("e");
            return;
        case kNoCitadel:
            send_("n");
            send_("q");
            Stop("Buy Shield Error. The planet has no Citadel", PlanetOutcome::Failed);
            return;
        case kElsewhere: Stop("Buy Shield Error. That planet is not in this sector", PlanetOutcome::Failed); return;
        default: break;
    }
    // A value that is not a number reads as 0, though the form check allows only 1 to 1000000.
    const long long shields = text::ToWhole(settings_.shields).value_or(0);
    switch (phase_) {
        case kStart:
            if (e.id != kCommand) return;
            if (settings_.otherSector) Travel(settings_.portSector, kToPort);
            else GoToPort();
            return;
        case kToPort:
            if (e.id == kCommand) GoToPort();
            return;
        case kPort:
            // Picks the shield item from the port menu and buys the whole count. kBought then
            // leaves when the menu returns.
            if (e.id == kItemMenu) {
                send_("c");
            } else if (e.id == kShieldAsk) {
                send_(std::to_string(shields) + "\r");
                phase_ = kBought;
            }
            return;
        case kBought:
            if (e.id == kItemMenu) {
                send_("q");
            } else if (e.id == kCommand) {
                if (settings_.otherSector) {
                    Travel(settings_.planetSector, kToPlanet);
                } else {
                    send_("l");
                    phase_ = kLanding;
                }
            }
            return;
        case kToPlanet:
            if (e.id == kCommand) {
                send_("l");
                phase_ = kLanding;
            }
            return;
        case kLanding:
            if (e.id == kWhichPlanet) {
                send_(Whole(settings_.planet) + "\r");
            } else if (e.id == kPlanetCommand) {
                send_("c");
                phase_ = kCitadel;
            }
            return;
        case kCitadel:
            if (e.id == kCitadelCommand) {
                send_("g");
            } else if (e.id == kTransferAsk) {
                send_("t");
            } else if (e.id == kUnitsAsk) {
                // A tenth of the points bought goes to the planet: buying 250 gives 25 units.
                // RoundEven rounds the tenth when it is not whole.
                send_(std::to_string(static_cast<long long>(automation::RoundEven(shields / 10.0))) + "\r");
                phase_ = kMoved;
            }
            return;
        case kMoved:
            if (e.id == kCitadelCommand) {
                send_("q");
                phase_ = kLeaving;
            }
            return;
        case kLeaving:
            if (e.id == kPlanetCommand) {
                send_("q");
                // A cycle is counted only once the ship has left the planet.
                ++state_.scriptCount;
                phase_ = kLeft;
            }
            return;
        case kLeft:
            if (e.id != kCommand) return;
            // If times is 0 or not a number, the run finishes after the first cycle, since
            // scriptCount is 1 by then.
            if (state_.scriptCount >= text::ToWhole(settings_.times).value_or(0)) {
                send_("d");
                Stop("Buy Shield Complete", PlanetOutcome::Completed);
                return;
            }
            NextCycle();
            return;
    }
}

}  // namespace morva::planets
