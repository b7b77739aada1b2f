/*
 * Runs a colonizing trip as a state machine driven by game prompts. Start checks the form, resets
 * the shared run state and, when a leg uses TransWarp, asks the ship's computer for course plots
 * whose jumps set how much fuel to take. RunColonizer is called for each chunk: it feeds the plot
 * scanner only while a plot is awaited, then the main scanner, and passes each event to Handle.
 * Handle acts on error phrases in any phase, then moves phase_ on. Travel stores in afterTravel_
 * where Arrived picks up, and state_.scriptCount counts the loads dropped.
 */
#include "colonizer.h"

#include "text_util.h"

namespace morva::planets {

using automation::PromptEvent;

// Returns the form's number as digits, or the text unchanged when ToWhole finds no number. Start
// and Handle both use it, so a box typed with spaces or separators is sent, and compared with
// currentSector, in one form.
std::string Whole(const std::string& number) {
    const auto n = text::ToWhole(number);
    return n ? std::to_string(*n) : number;
}

// A sector outside 0 to 32767, or one that is not a number, is passed to RequiresEnter as 0. The
// text sent is still Whole of the box.
std::string SectorEntry(const ProgramState& state, const std::string& sector) {
    const int n = static_cast<int>(text::ToWholeIn(sector, 0, 32767).value_or(0));
    return Whole(sector) + (RequiresEnter(state, n) ? "\r" : "");
}

// Each automation line gets the same tag and ends in CR LF, so every message from a run lands on
// its own line.
void PostInfo(UserSide& user, const std::string& text) { user.addText(5, "[MORVA INFO] " + text + "\r\n"); }

// The buy/dump and shield forms share this. The box appears only when there is a problem, and the
// return value lets Start bail out in one line.
bool Refused(UserSide& user, const std::optional<FormProblem>& problem) {
    if (problem) user.MessageBox(problem->title, problem->text, MessageButtons::Ok, MessageIcon::Exclamation);
    return problem.has_value();
}

// Checks run in the form's order, and the first failure is the only message: blank boxes, then the
// option groups, then each number's range. Home must be 1 to 32767, planet and fuel planet 1 to
// 2147483647, and times 0 upward. The fuel planet box is read only when its check is ticked.
std::optional<std::string> CheckColonizeForm(const ColonizeSettings& s) {
    if (text::Trim(s.home).empty() || text::Trim(s.planet).empty() || text::Trim(s.times).empty())
        return "You must enter the Home Sector, Planet Number and Times to Colonize Planet";
    if (s.goMethod < 1 || s.goMethod > 3 || s.returnMethod < 1 || s.returnMethod > 2 || s.product < 1 || s.product > 3)
        return "You must fill in your method of colonization and where you want to place your colonists";
    auto refused = [](const std::string& box, std::int64_t lo, std::int64_t hi) {
        return text::WholeNumberRefusal(box, lo, hi, "must be and integer");
    };
    if (auto why = refused(s.home, 1, 32767)) return "The value for the home sector " + *why;
    if (auto why = refused(s.planet, 1, 2147483647)) return "The value for the planet number " + *why;
    if (auto why = refused(s.times, 0, 2147483647)) return "The value for the amount of times " + *why;
    if (auto why = s.fuelPlanetChecked ? refused(s.fuelPlanet, 1, 2147483647) : std::nullopt)
        return "The value for the planet number " + *why;
    // Any sector from 0 to 32767 passes. 0 means no jump point, so Target goes straight to Terra.
    if (!text::ToWholeIn(s.jumpPoint, 0, 32767)) return "The value for the jump point must be a sector number";
    return std::nullopt;
}

// Counts '>' from where "is:" starts up to the first '?' after it; if either marker is missing,
// the fuel is 0. For "is: 5 > 3 > 1 ?", two arrows give 6.
int PlotFuel(const std::string& plotText) {
    const std::size_t is = plotText.find("is:");
    if (is == std::string::npos) return 0;
    const std::size_t end = plotText.find('?', is);
    if (end == std::string::npos) return 0;
    int fuel = 0;
    for (std::size_t i = is; i < end; ++i)
        if (plotText[i] == '>') fuel += 3;
    return fuel;
}

Colonizer::Colonizer(ProgramState& state, UserSide& user, Send send)
    : state_(state), user_(user), send_(std::move(send)) {
    // Several phrases share one event, so either wording the game prints leads to the same step.
    // kReady captures the count printed between its two phrases.
    scanner_.SetRules({
        // exact case: "Computer command [TL=" and "Citadel command" are other menus
        {kCommand, "Command [TL=", "", 80, true},
        {kWhichPlanet, "which planet"},
        {kPlanetCommand, "Planet command ("},
        {kTakeAmount, "do you want to take ["},
        {kTakeAmount, "do you want to take (["},
        {kEngageTransWarp, "engage the TransWarp"},
        {kShallWeEngage, "shall we engage?"},
        {kBlind, "make this jump blind"},
        {kAutopilot, "Engage the Autopilot?"},
        {kCitadelCommand, "Citadel command"},
        {kWhatSector, "what sector"},
        {kNoCitadel, "Do you wish to construct a Citadel?"},
        {kNoCitadel, "Do you wish to construct one?"},
        {kNoCitadel, "Citadels are not allowed in FedSpace."},
        {kReady, "There are currently ", " colonists ready to leave", 20},
        {kTerraShort, "There aren't that many on Terra"},
        {kNoRoom, "There isn't room on the planet"},
        {kNoRoom, "They don't have room for that many"},
        {kNoFuel, "You do not have enough Fuel Ore"},
        {kPlanetNoFuel, "planet does not have enough"},
        {kNoTransporter, "does not have a Transporter installed."},
        {kPlanetElsewhere, "That planet is not in this sector."},
        {kPlanetElsewhere, "Invalid registry number"},
        {kNoPlanet, "There isn't a planet in this sector"},
        {kPlanetShort, "There aren't that many on the planet!"},
        {kFerrengi, "Ferrengi Ship Encountered"},
        {kLeaveOrTake, "(L)eave or (T)ake"},
        {kColonistsTake, "Colonists do you want to take"},
    });
    // Read only while a plot is awaited: its value runs to the next "?" and would swallow prompts.
    // "The shortest path (4 hops, 8 turns) from sector 5 to sector 1 is:" ... the next prompt's "?"
    plotScanner_.SetRules({{kPlot, " is:", "?", 3000}});
}

// While both legs only warp, no separate fuel planet is used: the home planet serves even when the
// fuel box is ticked.
std::string Colonizer::FuelPlanet() const {
    return Whole(settings_.fuelPlanetChecked && !Warping() ? settings_.fuelPlanet : settings_.planet);
}

// A jump point of 0, or one that is not a number, sends the run to Terra's sector. If terraSector
// is not above 0, it goes to sector 1.
std::string Colonizer::Target() const {
    const long long jump = text::ToWhole(settings_.jumpPoint).value_or(0);
    if (jump != 0) return std::to_string(jump);
    return std::to_string(state_.game.terraSector > 0 ? state_.game.terraSector : 1);
}

// Returns -1 when the panel text is not a count from 1 to 1000000. The colonist step then keeps
// the game's full-holds default.
int Colonizer::Holds() const {
    return static_cast<int>(text::ToWholeIn(state_.Panel(PanelLabel::mcTotalHolds).text, 1, 1000000).value_or(-1));
}

void Colonizer::Post(const std::string& text) { PostInfo(user_, text); }

bool Colonizer::Start() {
    if (auto problem = CheckColonizeForm(settings_)) {
        user_.MessageBox("ATTENTION", *problem, MessageButtons::Ok, MessageIcon::Information);
        return false;
    }
    // This cuts any earlier run before the counters below are reset; killcolonization leaves
    // scriptCount at -1 until it is set to 0.
    killcolonization();
    // The form check has already accepted home as a whole number. The universe-size limit applies
    // only once universeSize is above 0.
    const long long home = *text::ToWhole(settings_.home);
    if (home > state_.game.universeSize && state_.game.universeSize > 0) {
        Post("Error, You must use a number smaller than or equal to " + std::to_string(state_.game.universeSize) +
             " as a sector");
        outcome_ = PlanetOutcome::Failed;
        return false;
    }
    fuelToTake_ = 0;
    colonizerRunning_ = true;
    outcome_ = PlanetOutcome::Running;
    noMoreColonists_ = false;
    // This stands until a "colonists ready to leave" line reports the real count, so an unreported
    // count never limits the load.
    colonistsReady_ = 10000;
    state_.scriptCount = 0;
    state_.cancelAll = false;
    state_.accumulatedText.clear();
    scanner_.Clear();
    plotScanner_.Clear();
    send_("c");  // Starter: the ship's computer
    // There are three openings. A TransWarp outbound leg plots home to target, and Handle then
    // plots the way back if needed. A TransWarp return alone plots Terra to home. With no
    // TransWarp leg, the computer is left at once and no fuel is counted. For example, goMethod 2
    // with returnMethod 1 plots only the return.
    if (settings_.goMethod == 1) {
        send_("f");
        send_(Whole(settings_.home) + "\r");
        send_(Target() + "\r");
        phase_ = kPlotOut;
    } else if (settings_.returnMethod == 1) {
        send_("f");
        send_(std::to_string(state_.game.terraSector > 0 ? state_.game.terraSector : 1) + "\r");
        send_(Whole(settings_.home) + "\r");
        phase_ = kPlotBack;
    } else {
        // Neither leg jumps: no plot at all.
        send_("q");
        phase_ = kToFuelPlanet;
    }
    return true;
}

// Leaves colonizerRunning_ and outcome_ untouched. killnewcolonizer is the stop that also ends the
// run.
void Colonizer::killcolonization() {
    killnext(state_);
    state_.scriptCount = -1;
}

// Stopped is recorded only for a run still Running, so a Completed or Failed outcome survives a
// later stop.
void Colonizer::killnewcolonizer() {
    killnext(state_);
    if (colonizerRunning_ && outcome_ == PlanetOutcome::Running) outcome_ = PlanetOutcome::Stopped;
    colonizerRunning_ = false;
}

// Setting cancelAll ends the reading loops in RunColonizer and AnswerPrompts in the same pass, so
// no later prompt is answered. An empty text posts nothing, as after the blind-jump box.
void Colonizer::Fail(const std::string& text) {
    if (!text.empty()) Post(text);
    outcome_ = PlanetOutcome::Failed;
    state_.cancelAll = true;
    colonizerRunning_ = false;
    killcolonization();
}

// The plot scanner reads only in plot phases because its value runs to the next '?'. It is emptied
// once plotting ends. The main scanner then reads the same chunk, so prompts printed after the
// plot are still answered.
void Colonizer::RunColonizer() {
    if (!colonizerRunning_) return;
    PromptEvent e;
    if (phase_ == kPlotOut || phase_ == kPlotBack) {
        plotScanner_.Feed(state_.gameChunk);
        while (colonizerRunning_ && !state_.cancelAll && (phase_ == kPlotOut || phase_ == kPlotBack) &&
               plotScanner_.Next(e))
            Handle(e);
        if (phase_ != kPlotOut && phase_ != kPlotBack) plotScanner_.Clear();
    }
    AnswerPrompts(scanner_, state_, colonizerRunning_, [this](const PromptEvent& ev) { Handle(ev); });
}

void Colonizer::SendSector(const std::string& sector) { send_(SectorEntry(state_, sector)); }

// Only records the choices. travelTranswarp_ answers the TransWarp questions on the way, and
// afterTravel_ tells Arrived what to do at the next Command prompt.
void Colonizer::Travel(const std::string& target, bool transwarp, Phase arrived) {
    travelTranswarp_ = transwarp;
    afterTravel_ = arrived;
    SendSector(target);
    phase_ = kTravel;
}

void Colonizer::AtFuelPlanet() {
    // A number typed in the fuel box replaces the computed amount.
    if (settings_.fuelAmount != "AUTO" && !Warping())
        if (auto n = text::ToWholeIn(settings_.fuelAmount, 0, 32767)) fuelToTake_ = static_cast<int>(*n);
    // With zero fuel (no plot and no typed amount), no fuel is taken and the ship departs at once.
    if (fuelToTake_ > 0) {
        send_("tnt1");
        phase_ = kFuelAmount;
        return;
    }
    Depart();
}

// Planetary transport starts from the citadel menu. Every other way leaves the planet and travels
// from the Command prompt.
void Colonizer::Depart() {
    if (settings_.goMethod == 2) {
        send_("c");
        phase_ = kCitadel;
    } else {
        send_("q");
        phase_ = kDepart;
    }
}

// The product digit picks the production group: product 2 sends "2" and Enter. scriptCount rises
// here, once per load.
void Colonizer::DropOff() {
    send_("snl");
    send_(std::string(1, static_cast<char>('0' + settings_.product)) + "\r");
    ++state_.scriptCount;
    phase_ = kDropped;
}

// A short Terra load fails the run after its drop. With times 0, the first drop already ends the
// run, since scriptCount is 1 by then. A separate fuel planet means leaving this one first; with
// the same planet, fuel is taken without leaving.
void Colonizer::AfterDrop() {
    if (noMoreColonists_) {
        send_("q");
        Fail("Colonization Error: Shutting down. No more colonists on Terra");
        return;
    }
    const long long times = text::ToWhole(settings_.times).value_or(0);
    if (state_.scriptCount != 0 && state_.scriptCount >= times) {
        colonizerRunning_ = false;
        Post("Colonization Message: Done Colonizing");
        outcome_ = PlanetOutcome::Completed;
        killcolonization();
        return;
    }
    if (FuelPlanet() != Whole(settings_.planet)) {
        send_("q");
        phase_ = kToFuelPlanet;
        return;
    }
    AtFuelPlanet();
}

void Colonizer::Handle(const PromptEvent& e) {
    // Error and count phrases act in any phase. kTerraShort only marks the shortage, and AfterDrop
    // ends the run once this load is down.
    switch (e.id) {
        case kNoCitadel:
            send_("n");
            send_("q");
            Fail("Colonization Error: Shutting Down. You must have a citadel to Planetary Warp to Terra");
            return;
        case kTerraShort: noMoreColonists_ = true; return;
        case kNoRoom: Fail("Colonization Error: Shutting Down. You cannot place your cargo there"); return;
        case kNoFuel:
        case kPlanetNoFuel: Fail("Colonization Error: Shutting down. Not enough fuel to transwarp"); return;
        case kNoTransporter: Fail("Colonization Error: Shutting down. No Planetary Transporter installed"); return;
        case kPlanetElsewhere:
        case kNoPlanet: Fail("Colonization Error: Shutting down. Planet is not is this sector"); return;
        case kPlanetShort: Fail("Colonization Error: Shutting down. Not enough fuel on planet"); return;
        case kFerrengi: Fail("Shutting down colonization. Ferrengi Ship Encountered"); return;
        case kReady:
            // An unreadable count falls back to 10000, which leaves the holds full.
            colonistsReady_ = text::ToWholeIn(text::Trim(e.value), 0, 1000000000).value_or(10000);
            return;
        default: break;
    }
    switch (phase_) {
        case kPlotOut:
        case kPlotBack:
            if (e.id != kPlot) return;
            // The value is wrapped in "is:" and "?" so PlotFuel can count it. Out and back plots
            // add up: 6 out and 6 back give 12.
            fuelToTake_ += PlotFuel("is:" + e.value + "?");
            if (phase_ == kPlotOut && settings_.returnMethod == 1) {
                send_("f");
                send_(std::to_string(state_.game.terraSector > 0 ? state_.game.terraSector : 1) + "\r");
                send_(Whole(settings_.home) + "\r");
                phase_ = kPlotBack;
                return;
            }
            send_("q");
            phase_ = kToFuelPlanet;
            return;
        case kToFuelPlanet:
            if (e.id != kCommand) return;
            // A run cut on the way leaves the ship elsewhere: home first, with whatever it carries.
            if (!state_.currentSector.empty() && state_.currentSector != Whole(settings_.home)) {
                Travel(settings_.home, settings_.returnMethod == 1, kLandFuel);
                return;
            }
            // If currentSector is empty, the ship is taken to be home and lands at once.
            send_("l");
            phase_ = kLandFuel;
            return;
        case kLandFuel:
            if (e.id == kWhichPlanet) {
                send_(FuelPlanet() + "\r");
            } else if (e.id == kPlanetCommand) {
                AtFuelPlanet();
            }
            return;
        case kFuelAmount:
            if (e.id == kTakeAmount) send_(std::to_string(fuelToTake_) + "\r");
            else if (e.id == kPlanetCommand) Depart();
            return;
        case kDepart:
            // TransWarp is used only for goMethod 1. Warping declines TransWarp and follows the
            // autopilot.
            if (e.id == kCommand) Travel(Target(), settings_.goMethod == 1, kToJump);
            return;
        case kCitadel:
            if (e.id == kCitadelCommand) {
                send_("b");
                phase_ = kTransportSector;
            }
            return;
        case kTransportSector:
            if (e.id == kWhatSector) {
                send_(Target() + "\r");
                phase_ = kTransportEngage;
            }
            return;
        case kTransportEngage:
            if (e.id == kShallWeEngage) {
                send_("y");
                // The transport jump is then followed like any travel, so the next Command prompt
                // goes through Arrived as a jump arrival.
                travelTranswarp_ = true;
                afterTravel_ = kToJump;
                phase_ = kTravel;
            }
            return;
        case kTravel:
            // Each travel question is answered from travelTranswarp_. A blind-jump offer is
            // declined, and after the box the run fails. The Command prompt means the ship has
            // arrived.
            if (e.id == kEngageTransWarp) {
                send_(travelTranswarp_ ? "y" : "n");
            } else if (e.id == kShallWeEngage && travelTranswarp_) {
                send_("y");
            } else if (e.id == kBlind) {
                send_("n");
                user_.MessageBox("", " go get a commision", MessageButtons::Ok, MessageIcon::Information);
                Fail("");
            } else if (e.id == kAutopilot) {
                send_("e");
            } else if (e.id == kCommand) {
                Arrived();
            }
            return;
        case kTerra:
            if (e.id == kWhichPlanet) {
                send_("1\r");
            } else if (e.id == kLeaveOrTake) {
                send_("\r");
            } else if (e.id == kColonistsTake) {
                // With holds 100 and 40 ready, it sends 40 and ends the run after this drop. With
                // holds unknown (-1), it sends the default.
                const int holds = Holds();
                if (holds > 0 && colonistsReady_ < holds) {
                    send_(std::to_string(colonistsReady_) + "\r");
                    noMoreColonists_ = true;
                } else {
                    send_("\r");  // the game's default: full holds
                }
                phase_ = kTerraDone;
            } else if (e.id == kCommand) {
                // Terra refused the landing: nothing aboard, home all the same.
                Travel(settings_.home, settings_.returnMethod == 1, kLandHome);
            }
            return;
        case kTerraDone:
            // The return uses TransWarp only when returnMethod is 1, and lands when it arrives.
            if (e.id == kCommand) Travel(settings_.home, settings_.returnMethod == 1, kLandHome);
            return;
        case kLandHome:
            if (e.id == kWhichPlanet) {
                send_(Whole(settings_.planet) + "\r");
            } else if (e.id == kPlanetCommand) {
                DropOff();
            }
            return;
        case kDropped:
            // Only the planet menu after the drop moves the run on.
            if (e.id == kPlanetCommand) AfterDrop();
            return;
        default: return;
    }
}

// Runs at the Command prompt that ends a Travel. A jump point other than 0 or 1 is a stop on the
// way: the run warps on to sector 1 without TransWarp, then lands on Terra.
void Colonizer::Arrived() {
    switch (afterTravel_) {
        case kToJump: {
            const long long jump = text::ToWhole(settings_.jumpPoint).value_or(0);
            if (jump != 0 && jump != 1) {
                Travel("1", false, kToTerra);  // on to sector 1 along the warp lanes
                return;
            }
            send_("l");
            phase_ = kTerra;
            return;
        }
        case kToTerra:
            send_("l");
            phase_ = kTerra;
            return;
        case kLandHome:
            send_("l");
            phase_ = kLandHome;
            return;
        case kLandFuel:
            send_("l");
            phase_ = kLandFuel;
            return;
        default: return;
    }
}

}  // namespace morva::planets
