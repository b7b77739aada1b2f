// Steal-sell-transport: up to eight ships, each parked at a port that buys the product and
// loaded with it. In each ship the run sells the load haggling the price up, steals it back
// through the port's robbery menu, and beams the player into the next ship of the list with the
// transporter (its password typed when the game asks for one), for a number of transports.
//
// Like steal-sell-move it reads the game's text through a PromptScanner and answers each prompt
// with the keys of its step (the shared step flags next1..next14):
//
//   1 "p" ─menu─▶ 2 "t" ─sell─▶ 3 CR ─offers─▶ 4 haggle ─"You have"─▶ (prompt) 5 "p" ─menu─▶
//   6 "r" ─<Thievery>─▶ 7 CR ─▶ 8 "s" ─▶ 9 product ─swipe─▶ 10 amount ─"Success!"─▶ (prompt)
//   11 "x" ─ship scan─▶ 12 ship number ─password prompt─▶ 13 password ─▶ (prompt) 14 CR, a
//   transport done ─▶ (prompt) 1
//
// Ship passwords are sent to the game only; nothing here writes them anywhere else.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "program_state.h"
#include "prompt_scanner.h"
#include "ssm.h"
#include "user_side.h"

namespace morva::evil {

struct SstSettings {
    std::array<std::string, 8> ships;      // txtship1..8: game ship numbers; #1 the ship flown
    std::array<std::string, 8> passwords;  // txtpass1..8
    std::string times = "100";             // txtAmount: transports
    std::string divisor = "100";           // txtexp
    int stealProduct = 3;                  // 1 Fuel Ore, 2 Organics, 3 Equipment
};

// "&GO"'s checks in their order (title "ATTENTION"): the message, or nothing.
std::optional<std::string> CheckSstForm(const SstSettings& s);

class StealSellTransport {
public:
    using Send = std::function<void(const std::string&)>;
    StealSellTransport(ProgramState& state, UserSide& user, Send send);

    SstSettings& Settings() { return settings_; }
    void Start();
    // RunSSTCode: the pass for one chunk; nothing while the run is idle.
    void RunSSTCode();
    void killsst();
    // A bust (seen by the bust capture) stops the run as failed.
    void Busted();

    bool Active() const { return sstActive_; }
    RunOutcome Outcome() const { return outcome_; }
    int ShipIndex() const { return shipIndex_; }
    const std::string& CurrentShip() const { return currentShip_; }
    // The ship boxes filled before the first empty one give the rotation; after the last of
    // them comes ship #1 again. The boxes are read at every call.
    void GetNextShipData();
    // After a theft: the next slot of the rotation.
    void NextShip() {
        ++shipIndex_;
        GetNextShipData();
    }

private:
    void Handle(const automation::PromptEvent& e);
    void AtCommandPrompt();
    void Fail(const std::string& message);
    bool Next(int n) const { return state_.next[n]; }

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    SstSettings settings_;
    automation::PromptScanner scanner_;
    bool sstActive_ = false;
    int shipIndex_ = 1;
    int shipCount_ = 0;
    std::string currentShip_;
    std::string currentPassword_;
    bool scanArmed_ = false;
    bool stealArmed_ = false;
    bool sellPending_ = false;
    bool transported_ = false;  // the ship number (and password) went out; the arrival follows
    int haggleRound_ = 0;
    std::string priceText_;
    std::string experienceText_;
    RunOutcome outcome_ = RunOutcome::Idle;
};

}  // namespace morva::evil
