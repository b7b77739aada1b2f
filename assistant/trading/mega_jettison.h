// Mega jettison: at the port of the sector the ship is in, buy set amounts of the chosen
// products, haggling for each, then throw the cargo overboard or leave it on a planet of the
// sector; again and again until stopped.
//
// Steps (shared flags next1..next17): 1 "p", 2 "t" (at "Enter your choice [T]"), 3 the first
// amount, 4 its price answers, 5 the second amount, 6 its answers, 7 the third, 8 its answers,
// each purchase ending when the holds left empty show it; 9 "j" or "l", 10 "y" (next cycle);
// on a planet 11 its number, 12 "t", 13 "n", 14 "l", 15 the product's digit, 16 its amount,
// 17 the next product or "q" (next cycle). A price is answered only at its own prompt.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "program_state.h"
#include "prompt_scanner.h"
#include "user_side.h"

namespace morva::trading {

struct JettisonSettings {
    struct Product {
        bool enabled = true;  // the amount box is enabled (its check box checked)
        std::string amount;
    };
    std::array<Product, 3> products{{{true, "27"}, {true, "16"}, {true, "10"}}};
    bool dumpOnPlanet = false;
    std::string planet;
};

// The window's preselection: the products the port of the class sells stay checked.
std::array<bool, 3> JettisonPreselection(std::optional<int> portClass);

class MegaJettison {
public:
    using Send = std::function<void(const std::string&)>;
    MegaJettison(ProgramState& state, UserSide& user, Send send);

    JettisonSettings& Settings() { return settings_; }
    // "GO": false (with its message) when "Dump On Planet" has no planet number.
    bool Start();
    void Pass();
    void killmegajettison();
    bool Active() const { return active_; }

private:
    enum Event { kMove = 1, kQuote, kOffer, kNoPlanet, kPlanetElsewhere, kEmptyHolds, kNotInterested, kPlanetCommand,
                 kLeaveOrTake, kChoice };
    void Handle(const automation::PromptEvent& e);
    void PurchaseDone(long long emptyHolds);
    void RunSteps();
    void Stop(const std::string& message);
    long long Amount(int product) const;
    int FirstPending() const;

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    JettisonSettings settings_;
    automation::PromptScanner scanner_;
    bool active_ = false;
    std::array<bool, 3> chosen_{};
    std::array<bool, 3> pending_{};
    bool planetPromptWait_ = false;
    bool leavePromptWait_ = false;
    bool quoteFresh_ = false;
    int haggleRound_ = 0;
};

}  // namespace morva::trading
