// Paired-port trading: the ship goes back and forth between two ports that each buy what the
// other sells, sells what it carries, buys what the other port buys, and moves on, for a set
// number of round trips. With a psychic probe it haggles: the first visit to each port trades at
// the quoted prices and learns the probe's estimates; later offers start from them.
//
// The pass runs for every chunk while pairedActive is set. It reads the game's text through a
// PromptScanner, so each phrase counts once, in the order printed, whatever the chunk cuts, and
// every offer is computed from the price of the very prompt it answers. The keystroke steps are
// the shared step flags next1..next17; a step that waits for nothing runs on the chunk after the
// one that armed it (a higher step armed in the same pass runs at once), so the keys go out in
// the game's order, typed ahead where the game takes them so.
//
//   17 "i" sent ──"Credits"──▶ 1 "p" ─▶ 2 "t" ─"<Port>"─▶ 3 CR ─▶ 4 offer ─"you have"─▶ 5 product
//   answer (─▶ 6 CR) ─▶ 7 offer ─"you have"─▶ 8 second sector ─arrival─▶ 9 "p" ─▶ 10 "t" ─"<Port>"─▶
//   11 CR ─▶ 12 offer ─▶ 13 product answer (─▶ 14 CR) ─▶ 15 offer ─▶ 16 first sector ─arrival─▶ 1
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "haggle.h"
#include "program_state.h"
#include "prompt_scanner.h"
#include "user_side.h"

namespace morva::trading {

// What the form (or a headless run) hands over. The sectors and the amount are read on every
// pass, as the form's boxes are.
struct PairedSettings {
    std::string port1;   // first sector, where the run starts
    std::string port2;   // second sector
    std::string amount = "100";  // round trips
    int port1Product = 0;  // what port 1 buys: 1 Fuel Ore, 2 Organics, 3 Equipment, 0 none chosen
    int port2Product = 0;
    bool forceNoHaggle = false;
};

// How a run ended, for a headless caller.
enum class PairedOutcome { Idle, Running, Completed, Failed, Stopped };

class PairedTrading {
public:
    using Send = std::function<void(const std::string&)>;
    PairedTrading(ProgramState& state, UserSide& user, Send send);

    PairedSettings& Settings() { return settings_; }
    bool& MultiHopRequested() { return multiHopRequested_; }

    // "&OK" after its checks: everything reset, the port flags from the two ports' classes
    // (nothing when unknown), then Starter's "i".
    void Start(std::optional<int> class1, std::optional<int> class2);
    // The per-chunk pass (the stream engine's paired-port slot).
    void Pass();
    void killpairedport();
    // The form was shown during a run: the run is no longer driven.
    void Pause() { pairedActive_ = false; }

    bool Active() const { return pairedActive_; }
    bool MultiHop() const { return multiHop_; }
    PairedOutcome Outcome() const { return outcome_; }
    // The message of the error that stopped the run, or the completion message.
    const std::string& LastMessage() const { return lastMessage_; }

    // Read-only views for tests.
    const automation::HaggleState& Haggle() const { return haggle_; }
    double Margin(int port, int product) const { return (port == 1 ? port1Margin_ : port2Margin_)[product - 1]; }
    bool HaggleOn() const { return haggleOn_; }
    int TotalHolds() const { return totalHolds_; }

private:
    enum Event {
        kHolds = 1, kProbeYes, kNotInterested, kCommerce, kProbeEstimate, kQuoteBuy, kQuoteSell, kQuoteFinal,
        kAutopilot, kNothingWanted, kStopHere, kTransWarp, kArriving, kWarpsTo, kPort, kSellingNone, kAttack,
        kOffer, kYouHave, kCredits, kFuelRow, kOrganicsRow, kEquipmentRow
    };
    void Handle(const automation::PromptEvent& e);
    void RunSteps();
    void PriceAnswer(int step, bool learning, const std::string& promptPrice);
    void ProductAnswer(bool atPort1);
    void SendSector(const std::string& sectorText);
    void Fail(int error);
    void Learn(const std::string& percent);
    void PortRow(int product, const std::string& rest);
    bool Next(int n) const { return state_.next[n]; }

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    PairedSettings settings_;
    automation::PromptScanner scanner_;

    bool pairedActive_ = false;
    bool multiHop_ = false;
    bool multiHopRequested_ = false;
    std::array<bool, 3> port1Buys_{};
    std::array<bool, 3> port2Buys_{};
    bool atFirstPort_ = true;
    int visitCount1_ = 0;
    int visitCount2_ = 0;
    int probeTradeCount_ = 0;
    std::array<double, 3> port1Margin_{};
    std::array<double, 3> port2Margin_{};
    automation::HaggleState haggle_;
    int quoteSide_ = -1;       // side of the last quote line: 0 "We'll buy", 1 "We'll sell"
    bool quoteFresh_ = false;  // a quote line came since the last answer
    bool haggleOn_ = false;
    int totalHolds_ = 0;
    std::array<bool, 5> offerWatch_{};  // 1..4
    bool portWait1_ = false;
    bool portWait2_ = false;
    // A move was sent and its arrival not seen yet; the autopilot took over that move.
    bool moving_ = false;
    bool autopilot_ = false;
    PairedOutcome outcome_ = PairedOutcome::Idle;
    std::string lastMessage_;
};

// The messages of the errors E1 to E8.
const char* PairedErrorMessage(int error);

}  // namespace morva::trading
