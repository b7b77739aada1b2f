// Planetary shields: shields bought at a class 0 port and moved into the planet's citadel,
// cycle after cycle, moving between the two sectors when the port is elsewhere.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "buy_dump.h"
#include "colonizer.h"
#include "program_state.h"
#include "prompt_scanner.h"
#include "resource_mover.h"
#include "user_side.h"

namespace morva::planets {

struct ShieldSettings : PortCycleSettings {
    std::string shields;       // txtShields: shields to buy each cycle
};

std::optional<FormProblem> CheckShieldForm(const ShieldSettings& s);

class PlanetShields {
public:
    using Send = std::function<void(const std::string&)>;
    PlanetShields(ProgramState& state, UserSide& user, Send send);

    ShieldSettings& Settings() { return settings_; }
    bool Start();
    void Pass();
    void killbuyshields();
    bool Active() const { return active_; }
    PlanetOutcome Outcome() const { return outcome_; }

private:
    enum Phase { kStart, kToPort, kPort, kBought, kToPlanet, kLanding, kCitadel, kMoved, kLeaving, kLeft };
    enum Event {
        kCommand = 1, kItemMenu, kShieldAsk, kSellAsk, kNothing, kTransWarp, kAutopilot, kWhichPlanet, kPlanetCommand,
        kCitadelCommand, kTransferAsk, kUnitsAsk, kNoCitadel, kElsewhere
    };
    void Handle(const automation::PromptEvent& e);
    void Stop(const std::string& text, PlanetOutcome outcome);
    void Travel(const std::string& sector, Phase phase);
    void GoToPort();
    void NextCycle();

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    ShieldSettings settings_;
    automation::PromptScanner scanner_;
    bool active_ = false;
    PlanetOutcome outcome_ = PlanetOutcome::Idle;
    Phase phase_ = kToPort;
};

}  // namespace morva::planets
