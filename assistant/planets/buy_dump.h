// Buy/dump: a load of one product bought at a port, haggling as chosen, and left on a planet;
// cycle after cycle, moving between the two sectors when the port is elsewhere. When the port
// sells less than a load, what was bought still goes to the planet and the run goes on with the
// next product.
//
// Every key group answers its own prompt, read across chunk cuts; a price is answered only at
// its own prompt.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "colonizer.h"
#include "program_state.h"
#include "prompt_scanner.h"
#include "resource_mover.h"
#include "user_side.h"

namespace morva::planets {

enum class Haggling { BestPrice, WorstPrice, AskingPrice };

// Where the port and the planet are and how many cycles: the part the buy/dump and shields forms share.
struct PortCycleSettings {
    bool otherSector = false;   // "Port Is In:" "Other Sector"
    std::string portSector;     // txtOtherSector
    std::string times;          // txtCounter
    std::string planetSector;   // txtCurrentSector
    std::string planet;         // txtPlanet
};

struct BuyDumpSettings : PortCycleSettings {
    int product = 0;            // 1 Fuel Ore, 2 Organics, 3 Equipment, 0 none chosen
    Haggling haggle = Haggling::BestPrice;
    int overpay = 35;           // percent, with "Worst Price"
};

// The checks both forms share, in the forms' order: the boxes given, their numbers, the sectors.
std::optional<FormProblem> CheckPortCycleGiven(const PortCycleSettings& s);
std::optional<FormProblem> CheckPortCycleNumbers(const PortCycleSettings& s);
std::optional<FormProblem> CheckPortCycleSectors(const PortCycleSettings& s, const std::string& frame);

std::optional<FormProblem> CheckBuyDumpForm(const BuyDumpSettings& s);

// The purchase answer to a quote, before the carriage return; nothing when nothing is sent.
std::optional<std::string> BuyDumpAnswer(const BuyDumpSettings& s, const std::string& priceText, int round);

class BuyDump {
public:
    using Send = std::function<void(const std::string&)>;
    BuyDump(ProgramState& state, UserSide& user, Send send);

    BuyDumpSettings& Settings() { return settings_; }
    bool Start();
    void Pass();
    void killbuydump();
    bool Active() const { return active_; }
    PlanetOutcome Outcome() const { return outcome_; }
    int Product() const { return product_; }

private:
    enum Phase { kStart, kToPort, kPort, kToPlanet, kLanding, kDumping, kLeaving };
    enum Event {
        kCommand = 1, kSellAsk, kOffer, kEmptyHolds, kNotInterested, kNothing, kTransWarp, kAutopilot,
        kWhichPlanet, kPlanetCommand, kLeaveAsk, kElsewhere, kNoRoom, kNoCredits,
        kBuyAsk  // and the two after it: Fuel Ore, Organics, Equipment
    };
    void Handle(const automation::PromptEvent& e);
    void Post(const std::string& text);
    void Fail(const std::string& text);
    void GoToPort();
    void Travel(const std::string& sector, Phase phase);
    void AfterPort();
    void CycleDone();

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    BuyDumpSettings settings_;
    automation::PromptScanner scanner_;
    bool active_ = false;
    PlanetOutcome outcome_ = PlanetOutcome::Idle;
    Phase phase_ = kPort;
    int product_ = 1;
    bool buying_ = false;
    bool bought_ = false;
    bool refused_ = false;
    bool nothing_ = false;
    bool shortOfCredits_ = false;
    long long emptyAfter_ = -1;
    bool portRanOut_ = false;
    int haggleRound_ = 0;
};

}  // namespace morva::planets
