/*
 * Runs the steal-sell-transport cycle: sell the holds at the current port, steal them back, then
 * transport to the next of up to eight ships and repeat. Start takes ship #1 and sends "i". Each
 * RunSSTCode feeds the new game text to a scanner whose rules add "[Pause]", and Handle answers
 * each event, with AtCommandPrompt sending "p" or "x" by the step flags. Experience is read from
 * the rank line and grows with each reward received; it sets the swipe amount. The run ends after
 * the times count, on Fail, or on a bust.
 */
#include "sst.h"

#include "haggle.h"
#include "steal_sell.h"
#include "text_util.h"

namespace morva::evil {

using automation::PromptEvent;

namespace {
constexpr int kPause = 100;  // "[Pause]": a CR
}

std::optional<std::string> CheckSstForm(const SstSettings& s) {
    // Boxes 2 to 8 may be blank, and a gap passes here, though GetNextShipData counts ships only
    // up to the first blank box.
    for (int i = 0; i < 8; ++i) {
        const std::string box = text::TrimCopy(s.ships[i]);
        // Ship #1 is the ship flown: without it there is nothing to rotate.
        if ((box.empty() && i == 0) || (!box.empty() && !text::IsNumeric(box)))
            return "Ship #" + std::to_string(i + 1) + " must the Ship Number";
    }
    if (!text::IsNumeric(s.divisor)) return std::string("The Experience must be an integer");
    // value_or(1) keeps an unreadable divisor from tripping the zero test; the swipe stops the run
    // on it later.
    if (text::ToWhole(s.divisor).value_or(1) == 0)
        return std::string("You may not divide by zero. Please pick a different number with which to divide the Experience");
    return std::nullopt;
}

StealSellTransport::StealSellTransport(ProgramState& state, UserSide& user, Send send)
    : state_(state), user_(user), send_(std::move(send)) {
    auto rules = StealSellRules();
    rules.push_back({kPause, "[Pause]"});
    scanner_.SetRules(std::move(rules));
}

void StealSellTransport::Start() {
    killsst();
    // scriptCount starts at 1, counting the cycle in progress; scanArmed_ lets the first ship scan
    // be answered.
    state_.scriptCount = 1;
    sstActive_ = true;
    state_.next[1] = true;
    shipIndex_ = 1;
    shipCount_ = 0;
    currentShip_ = text::TrimCopy(settings_.ships[0]);
    currentPassword_ = settings_.passwords[0];
    state_.cancelAll = false;
    scanArmed_ = true;
    stealArmed_ = sellPending_ = transported_ = false;
    haggleRound_ = 0;
    priceText_.clear();
    scanner_.Clear();
    outcome_ = RunOutcome::Running;
    state_.accumulatedText.clear();
    send_("i");  // Starter
}

void StealSellTransport::killsst() {
    sstActive_ = false;
    state_.scriptCount = -1;
    killnext(state_);
    transported_ = false;
    // The password is dropped when the run stops.
    currentPassword_.clear();
    if (outcome_ == RunOutcome::Running) outcome_ = RunOutcome::Stopped;
}

void StealSellTransport::Busted() {
    // Called by the bust capture; an inactive run keeps its outcome.
    if (!sstActive_) return;
    killsst();
    outcome_ = RunOutcome::Failed;
}

void StealSellTransport::Fail(const std::string& message) {
    killsst();
    outcome_ = RunOutcome::Failed;
    user_.MessageBox("ATTENTION", message, MessageButtons::Ok, MessageIcon::Information);
}

void StealSellTransport::GetNextShipData() {
    // Ships are counted up to the first blank box, and an index past them wraps to 1. E.g. boxes
    // 1-3 filled and shipIndex_ 4: shipCount_ is 3, so ship #1 is taken again.
    shipCount_ = 8;
    for (int i = 0; i < 8; ++i) {
        if (text::Trim(settings_.ships[i]).empty()) {
            shipCount_ = i;
            break;
        }
    }
    if (shipIndex_ > shipCount_) shipIndex_ = 1;
    currentShip_ = text::TrimCopy(settings_.ships[shipIndex_ - 1]);
    currentPassword_ = settings_.passwords[shipIndex_ - 1];
}

void StealSellTransport::RunSSTCode() {
    if (!sstActive_) return;
    if (state_.cancelAll) {
        killsst();
        return;
    }
    scanner_.Feed(state_.gameChunk);
    PromptEvent e;
    while (sstActive_ && !state_.cancelAll && scanner_.Next(e)) Handle(e);
}

void StealSellTransport::AtCommandPrompt() {
    auto& next = state_.next;
    // E.g. times 5: each arrival raises scriptCount from 2 up to 6, and the run completes at 6,
    // after five transports.
    if (transported_) {
        // In the next ship: a CR redisplays its sector, and the cycle starts at that prompt.
        transported_ = false;
        send_("\r");
        next[14] = next[12] = false;
        ++state_.scriptCount;
        const auto times = text::ToWhole(settings_.times);
        if (times && *times < state_.scriptCount) {
            killsst();
            outcome_ = RunOutcome::Completed;
            user_.MessageBox("ATTENTION", "SST Complete", MessageButtons::Ok, MessageIcon::Information);
            send_("d");
            return;
        }
        next[1] = true;
        state_.stepChanged = true;
        return;
    }
    // "p" is sent only while next[2] isn't already set for this sale.
    if (next[1] && !next[2]) {
        send_("p");
        ChangeNext(state_, 2, 1);
    } else if (next[5]) {
        send_("p");
        scanArmed_ = true;
        ChangeNext(state_, 6, 5);
    } else if (next[11]) {
        send_("x");
        ChangeNext(state_, 12, 11);
    }
}

void StealSellTransport::Handle(const PromptEvent& e) {
    auto& next = state_.next;
    switch (e.id) {
        case kRankAndExp: {
            // "3,000": the separators are ignored.
            const auto v = automation::GamePrice(text::TrimCopy(e.value));
            // An unreadable rank line empties the text, and the swipe then takes 0 as the
            // experience.
            experienceText_ = v ? std::to_string(static_cast<std::int64_t>(*v)) : "";
            break;
        }
        case kReceive: {
            const auto now = text::ToInteger(experienceText_);
            const auto gained = automation::GamePrice(text::TrimCopy(e.value));
            // Rewards received are added, e.g. "3,000" then 150 received gives "3150".
            if (now && gained) experienceText_ = std::to_string(*now + static_cast<std::int64_t>(*gained));
            break;
        }
        case kHolds:
            if (!HoldsFullOf(e.value, settings_.stealProduct)) {
                static const char* const kFill[] = {"", "SST Error: To start, Fill you holds with Fuel Ore",
                                                    "SST Error: To start, Fill you holds with Organics",
                                                    "SST Error: To start, Fill you holds with equipment"};
                // A product outside 1-3 gets the equipment message.
                Fail(kFill[settings_.stealProduct >= 1 && settings_.stealProduct <= 3 ? settings_.stealProduct : 3]);
            }
            break;
        case kCommandPrompt: AtCommandPrompt(); break;
        case kPortMenu:
            if (next[2]) {
                send_("t");
                ChangeNext(state_, 3, 2);
            } else if (next[6]) {
                send_("r");
                ChangeNext(state_, 7, 6);
            }
            break;
        case kQuote:
            priceText_ = text::TrimCopy(e.value);
            sellPending_ = true;
            break;
        case kSellPrompt:
            sellPending_ = true;
            if (next[3]) {
                send_("\r");
                haggleRound_ = 1;
                ChangeNext(state_, 4, 3);
            }
            break;
        case kBuyPrompt: send_("0\r"); break;
        case kOffer:
            priceText_ = text::TrimCopy(e.value);
            if (next[4]) {
                if (auto answer = SaleAnswer(priceText_, haggleRound_, true)) send_(*answer);
                ++haggleRound_;
            }
            break;
        case kNotInterested:
            // A refusal drops the sale and robbery steps and restarts at next[1].
            if (next[4] || next[5]) {  // the sale starts over
                next[4] = next[5] = false;
                next[1] = true;
            }
            break;
        case kYouHave:
            if (sellPending_) {
                sellPending_ = false;
                // Only the "You have" that ends a sale moves on to the robbery step.
                if (next[4]) ChangeNext(state_, 5, 4);
            }
            break;
        case kThievery:
            if (next[7]) {
                send_("\r");
                ChangeNext(state_, 8, 7);
            }
            break;
        case kRobOrSteal:
            if (next[8]) {
                send_("s");
                ChangeNext(state_, 9, 8);
            }
            break;
        case kWhichProduct:
            if (next[9]) {
                // The product chosen on the form is the one stolen, and the one the holds check
                // expects.
                send_(std::to_string(settings_.stealProduct));
                next[9] = false;
                stealArmed_ = true;
            }
            break;
        case kSwipe: {
            if (!stealArmed_) break;
            stealArmed_ = false;
            // Experience comes from the rank line plus rewards, not from the panel as in the move
            // run.
            const auto experience = text::ToInteger(experienceText_);
            const auto divisor = text::ToWhole(settings_.divisor);
            if (!divisor) {
                Fail("SST Error: What you divide your Experience by must be an integer");
                break;
            }
            if (*divisor == 0) {
                user_.MessageBox("ATTENTION", "SST & Division Error: Cannot Divide Experience by Zero");
                killsst();
                outcome_ = RunOutcome::Failed;
                break;
            }
            const auto amount = StealAmount(static_cast<double>(experience.value_or(0)), static_cast<double>(*divisor));
            // An empty result from StealAmount gives 0 before SwipeAmount.
            send_(std::to_string(SwipeAmount(amount.value_or(0), text::ToWhole(e.value))) + "\r");
            break;
        }
        case kSuccess:
            // A success while a sale or robbery step or the cycle's start is still set isn't this
            // robbery's; otherwise the run moves to next[11] and the next ship.
            if (next[5] || next[6] || next[7] || next[8] || next[9] || next[1]) break;
            next[11] = true;
            state_.stepChanged = true;
            NextShip();
            break;
        case kShipScan:
            // The scan is answered once per cycle, only after "x" and only while armed.
            if (!scanArmed_ || !next[12]) break;
            scanArmed_ = false;
            send_(currentShip_ + "\r");
            next[12] = false;
            // With a password the ship waits for the password prompt; without one the transport
            // counts as done and the next command prompt starts the next cycle.
            if (!currentPassword_.empty()) next[13] = true;
            else transported_ = true;
            break;
        case kPasswordPrompt:
            if (!next[13]) break;
            send_(currentPassword_ + "\r");
            next[13] = false;
            transported_ = true;
            break;
        // Each "[Pause]" is answered with a CR, whatever the step.
        case kPause: send_("\r"); break;
        case kEmptyHolds: Fail("SST Error: Not enough empty holds. Shutting Down SST"); break;
        case kFewHolds: Fail("SST Error: Not enough equipment at port. Shutting Down SST"); break;
        case kNotAvailable: Fail("SST Error: Ship Number" + currentShip_ + " does not exist. Shutting Down SST"); break;
        case kNoPort: Fail("SST Error: No port in this sector"); break;
        case kFerrengi: Fail("SST Error: Ferrengi Ship Encountered"); break;
        case kBreach: Fail("SST Error: Wrong Password"); break;
        case kRange: Fail("SST Error: Ships are too far apart. Shutting Down SST"); break;
        case kBusted:
            // The bust capture has stopped the run and told the player.
            killsst();
            outcome_ = RunOutcome::Failed;
            break;
        default: break;
    }
}

}  // namespace morva::evil
