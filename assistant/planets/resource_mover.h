// The movers: in the same sector or, multi-sector, between planets of two sectors.
// The same-sector movers: one product (resources) or one production group's colonists
// (colonists) from planet A to planet B of the sector the ship is in, as much as the holds take
// each time, a given number of times.
//
// Each key group answers its own prompt, read across chunk cuts; what the ship carries when a
// run is cut stays where the game says it is, and a new start assumes nothing about it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "colonizer.h"
#include "program_state.h"
#include "prompt_scanner.h"
#include "user_side.h"

namespace morva::planets {

struct MoverSettings {
    std::string from;     // source planet number
    std::string to;       // target planet number
    int fromGroup = 0;    // product (resources) or source group (colonists): 1..3, 0 none chosen
    int toGroup = 0;      // colonists only: the target group
    std::string times = "30";
    // Multi-sector movers only: the planets' sectors; the ship starts in the source sector and
    // travels by autopilot (express) between them.
    std::string fromSector;
    std::string toSector;
};

// The form's checks in order; nothing when the settings may start.
std::optional<FormProblem> CheckMoverForm(const MoverSettings& s, bool colonists);
// The multi-sector forms: both sectors, both planets and what to move.
std::optional<FormProblem> CheckMultiMoverForm(const MoverSettings& s, bool colonists);

class ResourceMover {
public:
    using Send = std::function<void(const std::string&)>;
    ResourceMover(ProgramState& state, UserSide& user, Send send, bool colonists = false, bool multi = false);

    MoverSettings& Settings() { return settings_; }
    // "OK": false (with the form's message box) when the settings are refused.
    bool Start();
    void Pass();
    // killresourcemover / killcolonistmover
    void killresourcemover();
    bool Active() const { return running_; }
    PlanetOutcome Outcome() const { return outcome_; }

private:
    enum Phase { kLandSource, kTakeAmount, kLeavingSource, kToTarget, kLandTarget, kLeaveAmount, kLeavingTarget, kToSource };
    enum Event {
        kCommand = 1, kWhichPlanet, kPlanetCommand, kTakeAsk, kLeaveAsk, kElsewhere, kShort, kTransWarp, kAutopilot,
        kStopHere
    };
    void Travel(const std::string& sector);
    void Handle(const automation::PromptEvent& e);
    void Stop(const std::string& box, PlanetOutcome outcome);

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    bool colonists_;
    bool multi_;
    MoverSettings settings_;
    automation::PromptScanner scanner_;
    bool running_ = false;
    PlanetOutcome outcome_ = PlanetOutcome::Idle;
    Phase phase_ = kLandSource;
};

}  // namespace morva::planets
