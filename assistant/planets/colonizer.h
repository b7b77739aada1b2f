// Colonising: fuel ore from a planet at home, the trip to Terra (TransWarp, the planet's
// TransPort or the warp lanes), colonists aboard, the trip back and the colonists left in one
// production group of the home planet; a given number of loads.
//
// Every key group answers its own prompt, read across chunk cuts with other players' traffic
// between the lines: a phrase cut in two, or printed once, is acted on once.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "program_state.h"
#include "prompt_scanner.h"
#include "user_side.h"

namespace morva::planets {

enum class PlanetOutcome { Idle, Running, Completed, Failed, Stopped };

struct ColonizeSettings {
    std::string home;          // txtHome
    std::string times = "300";  // txtTimes
    int goMethod = 1;          // 1 Transwarp Drive, 2 Planetary Transport, 3 Just Warping
    int returnMethod = 1;      // 1 Transwarp Drive, 2 Just Warping
    int product = 1;           // 1 Fuel Ore, 2 Organics, 3 Equipment
    std::string planet;        // txtnumber
    bool fuelPlanetChecked = false;
    std::string fuelPlanet;    // txtfuelnumber (mirrors the planet while unchecked)
    std::string jumpPoint = "0";
    std::string fuelAmount = "AUTO";
    int fuelBuffer = 0;
};

struct FormProblem {
    std::string title;
    std::string text;
};

// Shows a refused form's message box: true when there was a problem.
bool Refused(UserSide& user, const std::optional<FormProblem>& problem);

// The chunk's game text read on from the last chunk, each phrase answered in the order printed
// while the run goes on.
template <typename Handle>
void AnswerPrompts(automation::PromptScanner& scanner, const ProgramState& state, const bool& running, Handle handle) {
    if (!running || state.cancelAll) return;
    scanner.Feed(state.gameChunk);
    automation::PromptEvent e;
    while (running && !state.cancelAll && scanner.Next(e)) handle(e);
}

// A number from a form as the game is to read it: the digits alone, as the form's check read the
// box (" 1,001" is 1001); text that is no number stays as it stands.
std::string Whole(const std::string& number);
// A sector typed at a prompt: followed by Enter unless the game completes the number itself.
std::string SectorEntry(const ProgramState& state, const std::string& sector);
// A line of the automations in the Message Center.
void PostInfo(UserSide& user, const std::string& text);

// The form's checks in order: the message, or nothing when the settings may start.
std::optional<std::string> CheckColonizeForm(const ColonizeSettings& s);

// Fuel ore for the jumps a course plot shows: three holds for every ">" between "is:" and the
// first "?" after it.
int PlotFuel(const std::string& plotText);

class Colonizer {
public:
    using Send = std::function<void(const std::string&)>;
    Colonizer(ProgramState& state, UserSide& user, Send send);

    ColonizeSettings& Settings() { return settings_; }
    // "Start": false (with the form's message box) when the settings are refused.
    bool Start();
    void RunColonizer();
    void killcolonization();
    void killnewcolonizer();
    bool Active() const { return colonizerRunning_; }
    PlanetOutcome Outcome() const { return outcome_; }
    int FuelToTake() const { return fuelToTake_; }

private:
    enum Phase {
        kPlotOut, kPlotBack, kToFuelPlanet, kLandFuel, kFuelAmount, kDepart, kCitadel, kTransportSector,
        kTransportEngage, kTravel, kToJump, kToTerra, kTerra, kTerraDone, kLandHome, kDropped
    };
    enum Event {
        kCommand = 1, kPlot, kWhichPlanet, kPlanetCommand, kTakeAmount, kEngageTransWarp, kShallWeEngage,
        kBlind, kAutopilot, kCitadelCommand, kWhatSector, kNoCitadel, kReady, kTerraShort, kNoRoom, kNoFuel,
        kPlanetNoFuel, kNoTransporter, kPlanetElsewhere, kPlanetShort, kFerrengi, kLeaveOrTake, kColonistsTake,
        kNoPlanet
    };
    void Handle(const automation::PromptEvent& e);
    void Post(const std::string& text);
    void Fail(const std::string& text);
    void Travel(const std::string& target, bool transwarp, Phase arrived);
    void SendSector(const std::string& sector);
    void AtFuelPlanet();
    void Depart();
    void Arrived();
    void DropOff();
    void AfterDrop();
    int Holds() const;
    std::string Target() const;
    bool Warping() const { return settings_.goMethod == 3 && settings_.returnMethod == 2; }
    std::string FuelPlanet() const;

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    ColonizeSettings settings_;
    automation::PromptScanner scanner_;
    automation::PromptScanner plotScanner_;
    bool colonizerRunning_ = false;
    PlanetOutcome outcome_ = PlanetOutcome::Idle;
    Phase phase_ = kToFuelPlanet;
    Phase afterTravel_ = kToTerra;
    bool travelTranswarp_ = false;
    int fuelToTake_ = 0;
    bool noMoreColonists_ = false;
    long long colonistsReady_ = 10000;
};

}  // namespace morva::planets
