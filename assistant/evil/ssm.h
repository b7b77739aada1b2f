// Steal-sell-move: with one ship full of Equipment, sell it at port 1 haggling the price up,
// steal it back through the port's robbery menu, move to port 2 and do the same there, move
// back, for a number of round trips.
//
// The pass reads the game's text through a PromptScanner, so each phrase counts once, in the
// order printed, whatever the chunk cuts and other players' messages between them. Every key
// answers the prompt it belongs to; the keys and their order are those of the steps below
// (the shared step flags next1..next22; ssmPhase tells what the next command prompt means):
//
//   port 1: 1 "p" ─menu─▶ 2 "t" ─sell─▶ 3 CR ─offers─▶ 4 haggle ─"You have"─▶ (prompt, phase 1)
//           5 "p" ─menu─▶ 6 "r" ─<Thievery>─▶ 7 CR ─▶ 8 "s" ─▶ 9 "3" ─swipe─▶ 10 amount
//           (prompt, phase 2) 11 port 2's sector
//   port 2: (arrival) 12 "p" ─▶ 13 "t" ─▶ 14 CR ─▶ 15 haggle ─▶ (phase 4) 16 "p" ─▶ 17 "r" ─▶
//           18 CR ─▶ 19 "s" ─▶ 20 "3" ─▶ 21 amount ─▶ (phase 5) 22 port 1's sector, a cycle done
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "program_state.h"
#include "prompt_scanner.h"
#include "user_side.h"

namespace morva::evil {

struct SsmSettings {
    std::string port1;        // txtPort1: the sector where the cycle starts (the ship is there)
    std::string port2;        // txtPort2
    std::string divisor = "30";  // txtHolds: experience divisor
    std::string times = "100";   // txtAmount: round trips
};

// The form's checks in their order: the message and its title, or nothing when all is well.
struct FormProblem {
    std::string title;
    std::string text;
};
std::optional<FormProblem> CheckSsmForm(const SsmSettings& s);

enum class RunOutcome { Idle, Running, Completed, Failed, Stopped };

class StealSellMove {
public:
    using Send = std::function<void(const std::string&)>;
    StealSellMove(ProgramState& state, UserSide& user, Send send);

    SsmSettings& Settings() { return settings_; }
    // "OK" after the form's checks: killssm, the run state, Starter's "i".
    void Start();
    // The pass (after the bust capture); stops itself first when cancelAll is set.
    void Pass();
    void killssm();

    bool Active() const { return ssmActive_; }
    RunOutcome Outcome() const { return outcome_; }
    int Phase() const { return ssmPhase_; }

private:
    void Handle(const automation::PromptEvent& e);
    void AtCommandPrompt();
    void Fail(const std::string& message);
    void SendSector(const std::string& sector);
    bool RobbedHere();
    bool Next(int n) const { return state_.next[n]; }
    std::optional<std::int64_t> Amount();

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    SsmSettings settings_;
    automation::PromptScanner scanner_;
    bool ssmActive_ = false;
    int ssmPhase_ = 0;
    bool stealArm1_ = false;
    bool stealArm2_ = false;
    bool sellPending_ = false;
    int haggleRound_ = 0;
    std::string priceText_;
    RunOutcome outcome_ = RunOutcome::Idle;
};

}  // namespace morva::evil
