/*
 * Runs the steal-sell-move cycle laid out with its class. Start resets the run and sends "i". Each
 * Pass feeds the new game text to the scanner and handles its events in order. Handle answers the
 * port menu, the sale, robbery, product and swipe prompts, while AtCommandPrompt reads ssmPhase_
 * to decide what the next command prompt means. The step flags live in the shared state_.next and
 * are moved with ChangeNext; killssm clears them. Fail, the holds checks and the divisor checks
 * stop the run and set the outcome.
 */
#include "ssm.h"

#include "haggle.h"
#include "steal_sell.h"
#include "text_util.h"

namespace morva::evil {

using automation::PromptEvent;

std::optional<FormProblem> CheckSsmForm(const SsmSettings& s) {
    // Blank checks come before the numeric ones, so an empty box is reported as missing, not as
    // non-integer.
    auto blank = [](const std::string& t) { return text::Trim(t).empty(); };
    if (blank(s.port1)) return FormProblem{"Enter Sector Number", "Please enter 1st Sector to steal sell at"};
    if (blank(s.port2)) return FormProblem{"Enter Sector Number", "Please enter 2nd Sector to steal sell at"};
    if (blank(s.times) || blank(s.divisor))
        return FormProblem{"ATTENTION", "Please enter the Number of Times to Steal Sell"};
    if (!text::IsNumeric(s.port1)) return FormProblem{"ATTENTION", "Port #1 must be an integer"};
    if (!text::IsNumeric(s.port2)) return FormProblem{"ATTENTION", "Port #2 must be an integer"};
    if (!text::IsNumeric(s.times) || !text::IsNumeric(s.divisor))
        return FormProblem{"ATTENTION", "The Number of Times to Steal Sell must be an integer"};
    return std::nullopt;
}

StealSellMove::StealSellMove(ProgramState& state, UserSide& user, Send send)
    : state_(state), user_(user), send_(std::move(send)) {
    scanner_.SetRules(StealSellRules());
}

void StealSellMove::Start() {
    // killssm first clears whatever step flags an earlier run left behind; scriptCount then starts
    // at 0 and counts round trips.
    killssm();
    ssmActive_ = true;
    state_.cancelAll = false;
    state_.scriptCount = 0;
    ssmPhase_ = 0;
    // next[1] makes the first command prompt open the port menu at port 1.
    state_.next[1] = true;
    sellPending_ = false;
    haggleRound_ = 0;
    priceText_.clear();
    scanner_.Clear();
    outcome_ = RunOutcome::Running;
    state_.accumulatedText.clear();
    send_("i");  // Starter: the info display shows the holds and the experience
}

void StealSellMove::killssm() {
    ssmActive_ = false;
    stealArm1_ = stealArm2_ = false;
    ssmPhase_ = 0;
    state_.scriptCount = -1;
    killnext(state_);
    state_.next[21] = state_.next[22] = false;
    // A run that already completed or failed keeps that outcome.
    if (outcome_ == RunOutcome::Running) outcome_ = RunOutcome::Stopped;
}

void StealSellMove::Fail(const std::string& message) {
    killssm();
    outcome_ = RunOutcome::Failed;
    user_.MessageBox("ATTENTION", message, MessageButtons::Ok, MessageIcon::Information);
}

// The panel's experience, taken as 0 when it doesn't parse, is divided through StealAmount by the
// divisor box, which is read again at each swipe.
std::optional<std::int64_t> StealSellMove::Amount() {
    // The panel shows "3,000".
    const auto experience = automation::GamePrice(text::TrimCopy(state_.Panel(PanelLabel::mcExp).text));
    const auto divisor = text::ToWhole(settings_.divisor);
    if (!divisor) {  // the box changed since the start
        Fail("SSM Error: What you divide your Experience by must be an integer");
        return std::nullopt;
    }
    // A zero divisor stops the run like Fail does, but with its own message.
    if (*divisor == 0) {
        user_.MessageBox("ATTENTION", "SSM & Division Error: Cannot Divide Experience by Zero");
        killssm();
        outcome_ = RunOutcome::Failed;
        return std::nullopt;
    }
    return StealAmount(static_cast<double>(experience.value_or(0)), static_cast<double>(*divisor));
}

void StealSellMove::SendSector(const std::string& sector) {
    const auto s = text::ToWhole(sector);
    send_(text::TrimCopy(sector));
    // A sector text that isn't a whole number, or one that RequiresEnter asks for, is followed by
    // a CR.
    if (!s || RequiresEnter(state_, static_cast<int>(*s))) send_("\r");
}

// The port robbed last, by the run or by hand: no second robbery there.
bool StealSellMove::RobbedHere() {
    if (state_.lastRobSector.empty() || state_.lastRobSector != state_.currentSector) return false;
    killssm();
    outcome_ = RunOutcome::Failed;
    user_.MessageBox("", "STOP! You just robbed here. Use another port", MessageButtons::Ok, MessageIcon::Information);
    return true;
}

void StealSellMove::Pass() {
    if (!ssmActive_) return;
    if (state_.cancelAll) {
        killssm();
        return;
    }
    // Five or more characters in the times box cap the run at 1000 round trips, e.g. "12345"
    // becomes "1000".
    if (settings_.times.size() >= 5) settings_.times = "1000";
    scanner_.Feed(state_.gameChunk);
    PromptEvent e;
    while (ssmActive_ && !state_.cancelAll && scanner_.Next(e)) Handle(e);
}

void StealSellMove::AtCommandPrompt() {
    auto& next = state_.next;
    // Phase 6 is set when the move back to port 1 is sent, and next[1] at the start or after a
    // refused sale there. E.g. with times 3, scriptCount is 3 after the third move back, and the
    // next prompt completes the run. At the start the count is not checked.
    if (ssmPhase_ == 6 || next[1]) {
        // Back at port 1 after a round trip (or at the start): done, or sell again.
        const auto times = text::ToWhole(settings_.times);
        if (ssmPhase_ == 6 && times && state_.scriptCount >= *times) {
            killssm();
            outcome_ = RunOutcome::Completed;
            user_.MessageBox("", "Steal Sell Complete", MessageButtons::Ok, MessageIcon::Information);
            send_("d");
            return;
        }
        send_("p");
        next[1] = false;
        ChangeNext(state_, 2, 1);
        ssmPhase_ = 0;
        return;
    }
    switch (ssmPhase_) {
        // Phase 1 was set at port 1's sell prompt; this prompt follows the end of the haggling.
        case 1:  // sold at port 1: steal there
            send_("p");
            ChangeNext(state_, 6, 5);
            break;
        case 2:  // stolen at port 1: to port 2
            SendSector(settings_.port2);
            ssmPhase_ = 3;
            ChangeNext(state_, 12, 11);
            break;
        case 3:  // arrived at port 2: sell there
            // Only a prompt with next[12] set starts the sale at port 2; a refused sale there sets
            // next[12] and phase 3 again to retry.
            if (!next[12]) break;
            send_("p");
            ChangeNext(state_, 13, 12);
            ssmPhase_ = 4;
            break;
        case 4:  // sold at port 2: steal there
            // A prompt while port 2's sale steps are still set is passed over.
            if (next[13] || next[14] || next[15]) break;
            send_("p");
            ChangeNext(state_, 17, 16);
            break;
        case 5:  // stolen at port 2: back to port 1
            SendSector(settings_.port1);
            next[22] = false;
            ssmPhase_ = 6;
            // The round trip is counted when the move back is sent, before the arrival.
            ++state_.scriptCount;
            next[1] = false;
            break;
        default: break;
    }
}

void StealSellMove::Handle(const PromptEvent& e) {
    auto& next = state_.next;
    switch (e.id) {
        case kHolds:
            // The holds shown by the starter's "i" must be full of product 3, or the run cannot
            // start.
            if (!HoldsFullOf(e.value, 3))
                Fail("Steal Sell Error: To start to Steal Sell, FILL your holds with equipment. Shutting Down Steal Sell");
            break;
        case kQuote:
            priceText_ = text::TrimCopy(e.value);
            sellPending_ = true;
            break;
        case kSellPrompt:
            sellPending_ = true;
            if (next[2] || next[13]) break;  // "t" not sent yet: not this run's sale
            // CR takes the offered amount and moves to haggling; haggleRound_ restarts at 1 for
            // each sale.
            if (next[3]) {
                send_("\r");
                ssmPhase_ = 1;
                haggleRound_ = 1;
                ChangeNext(state_, 4, 3);
            } else if (next[14]) {
                send_("\r");
                ssmPhase_ = 4;
                haggleRound_ = 1;
                ChangeNext(state_, 15, 14);
            }
            break;
        case kBuyPrompt:
            send_("0\r");  // nothing bought of what the port sells
            break;
        case kOffer:
            priceText_ = text::TrimCopy(e.value);
            if (next[4] || next[15]) {
                // SaleAnswer may give nothing for a round; the round still counts.
                if (auto answer = SaleAnswer(priceText_, haggleRound_, false)) send_(*answer);
                ++haggleRound_;
            }
            break;
        case kNotInterested:
            // A refusal at port 1 returns to phase 6 with next[1], so the next prompt sells there
            // again, after the times check, which can end the run.
            if (next[15]) {  // the sale at port 2 starts over
                next[15] = false;
                next[12] = true;
                ssmPhase_ = 3;
            } else if (next[4]) {  // the sale at port 1 starts over
                next[4] = false;
                next[1] = true;
                ssmPhase_ = 6;
            }
            break;
        case kYouHave:
            // Only a "You have" that follows a quote or sell prompt ends the haggling flags.
            if (sellPending_) {
                sellPending_ = false;
                next[4] = next[15] = false;
            }
            break;
        case kCommandPrompt:
            AtCommandPrompt();
            break;
        case kPortMenu:
            if (next[2]) {
                send_("t");
                ChangeNext(state_, 3, 2);
            } else if (next[13]) {
                send_("t");
                ChangeNext(state_, 14, 13);
            } else if (next[6] || next[17]) {
                // No robbery at the port robbed last, whether this run robbed it or the player did
                // by hand.
                if (RobbedHere()) break;
                send_("r");
                if (next[6]) ChangeNext(state_, 7, 6);
                else ChangeNext(state_, 18, 17);
            }
            break;
        case kThievery:
            if (next[7] || next[18]) {
                send_("\r");
                if (next[7]) ChangeNext(state_, 8, 7);
                else ChangeNext(state_, 19, 18);
            }
            break;
        case kRobOrSteal:
            if (next[8] || next[19]) {
                send_("s");
                if (next[8]) ChangeNext(state_, 9, 8);
                else ChangeNext(state_, 20, 19);
            }
            break;
        case kWhichProduct:
            if (next[9]) {
                // Product 3 is stolen; phase 2 or 5 makes the next command prompt move on to the
                // other port.
                send_("3");
                next[9] = false;
                stealArm1_ = true;
                ssmPhase_ = 2;
            } else if (next[20]) {
                send_("3");
                next[20] = false;
                stealArm2_ = true;
                ssmPhase_ = 5;
            }
            break;
        case kSwipe:
            // Only a swipe prompt after this run picked the product is answered, with the amount
            // combined through SwipeAmount with the number the prompt shows.
            if (stealArm1_ || stealArm2_) {
                stealArm1_ = stealArm2_ = false;
                const auto amount = Amount();
                // Amount has already stopped the run when the divisor is bad.
                if (!amount) break;
                send_(std::to_string(SwipeAmount(*amount, text::ToWhole(e.value))) + "\r");
            }
            break;
        case kEmptyHolds: Fail("Steal Sell Error: Not enough empty holds. Shutting Down Steal Sell"); break;
        case kFewHolds: Fail("Steal Sell Error: Not enough equipment at port. Shutting Down Steal Sell"); break;
        case kBusted:
            // The bust capture has written the record already.
            Fail("Steal Sell Error: You are busted. Shutting Down Steal Sell. Adding info to bust list");
            break;
        case kNothingWanted: Fail("Steal Sell Error: Port does not have equipment"); break;
        case kSellingNone: Fail("Sell Steal Error: Port has run out of equipment"); break;
        case kAttack: Fail("Sell Steal Error: WE'RE UNDER ATTACK!! Shutting Down Steal Sell"); break;
        default: break;
    }
}

}  // namespace morva::evil
