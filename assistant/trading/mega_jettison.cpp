/*
 * Automates buying at a port and then getting rid of the cargo, in a loop driven by the game's
 * text. The cargo is jettisoned, or dumped on a planet when dumpOnPlanet is set. The scanner turns
 * prompts into events. Handle raises numbered step flags in state_.next, and RunSteps sends keys
 * for each raised step and hands on through ChangeNext. Steps 3 to 8 buy and haggle up to three
 * products, 9 and 10 jettison, 11 to 17 visit the planet for each pending product, and step 1
 * starts the next cycle. Pass does nothing until Start has run.
 */
#include "mega_jettison.h"

#include "haggle.h"
#include "text_util.h"

namespace morva::trading {

using automation::PromptEvent;

std::array<bool, 3> JettisonPreselection(std::optional<int> portClass) {
    // With no class, or one outside 1 to 8, all three products are checked.
    std::array<bool, 3> checked{true, true, true};
    if (portClass && *portClass >= 1 && *portClass <= 8)
        for (int p = 1; p <= 3; ++p) checked[p - 1] = !automation::ClassBuys(*portClass, p);
    return checked;
}

MegaJettison::MegaJettison(ProgramState& state, UserSide& user, Send send)
    : state_(state), user_(user), send_(std::move(send)) {
    scanner_.SetRules({
        {kMove, "<Move>"},
        {kQuote, "We'll sell them for ", " credits", 16},
        {kQuote, "We'll buy them for ", " credits", 16},
        {kQuote, "Our final offer is ", " credits", 16},
        // "Your offer [1,001] ? "
        {kOffer, "Your offer [", "]", 16},
        {kNoPlanet, "There isn't a planet in this sector"},
        {kPlanetElsewhere, "That planet is not in this sector."},
        {kPlanetElsewhere, "Invalid registry number"},
        // "You have 374,974 credits and 18 empty cargo holds."
        {kEmptyHolds, "s and ", " empty cargo ", 8},
        {kNotInterested, "We're not interested."},
        {kPlanetCommand, "Planet command ("},
        {kLeaveOrTake, "(L)eave or (T)"},
        {kChoice, "Enter your choice [T]"},
    });
}

long long MegaJettison::Amount(int product) const {
    const auto& p = settings_.products[product - 1];
    if (!p.enabled) return 0;
    // Disabled products, and amounts that do not read as 0 to 1,000,000, count as 0.
    return text::ToWholeIn(p.amount, 0, 1000000).value_or(0);
}

int MegaJettison::FirstPending() const {
    for (int p = 1; p <= 3; ++p)
        if (pending_[p - 1]) return p;
    return 0;
}

bool MegaJettison::Start() {
    chosen_ = {};
    // The only refusal: dumping on a planet needs a planet number.
    if (settings_.dumpOnPlanet && text::Trim(settings_.planet).empty()) {
        user_.MessageBox("MORVA", "Please fill in planet number", MessageButtons::Ok, MessageIcon::Information);
        return false;
    }
    for (int p = 0; p < 3; ++p) chosen_[p] = settings_.products[p].enabled;
    active_ = true;
    killnext(state_);
    state_.next[1] = true;
    planetPromptWait_ = leavePromptWait_ = quoteFresh_ = false;
    haggleRound_ = 0;
    scanner_.Clear();
    state_.stepChanged = false;
    state_.accumulatedText.clear();
    send_("i");  // Starter: the info display refreshes the total holds
    return true;
}

void MegaJettison::killmegajettison() {
    // -1 so that step 1's increment brings the count back to 0 for a new cycle.
    state_.scriptCount = -1;
    active_ = false;
    killnext(state_);
    planetPromptWait_ = leavePromptWait_ = false;
}

void MegaJettison::Stop(const std::string& message) {
    // cancelAll ends Pass's event loop and keeps RunSteps from running.
    state_.cancelAll = true;
    state_.stepChanged = true;
    user_.MessageBox("", message, MessageButtons::Ok, MessageIcon::Information);
}

void MegaJettison::Pass() {
    if (!active_) return;
    state_.stepChanged = false;
    scanner_.Feed(state_.gameChunk);
    PromptEvent e;
    while (active_ && !state_.cancelAll && scanner_.Next(e)) Handle(e);
    if (active_ && !state_.cancelAll) RunSteps();
}

void MegaJettison::Handle(const PromptEvent& e) {
    auto& next = state_.next;
    switch (e.id) {
        case kMove:
            Stop("where are you going. You need to first jettison holds before running mega-jettison");
            break;
        case kNoPlanet: Stop("No planet in sector"); break;
        case kPlanetElsewhere: Stop("That planet in not in this sector"); break;
        case kQuote: quoteFresh_ = true; break;
        case kOffer: {
            // Each quote sets quoteFresh_ and each answer clears it, so one answer goes out per
            // quote.
            if (!quoteFresh_) break;  // a prompt drawn again was answered already
            // The highest raised haggling step wins, and offers with none of 4, 6 or 8 raised are
            // ignored. haggleRound_ starts at 1 from steps 3, 5 and 7 and grows with each answer.
            const int step = next[8] ? 8 : next[6] ? 6 : next[4] ? 4 : 0;
            if (!step) break;
            quoteFresh_ = false;
            const std::optional<std::string> answer = automation::PurchaseAnswer(text::TrimCopy(e.value), haggleRound_);
            if (answer) send_(*answer + "\r");
            ++haggleRound_;
            break;
        }
        case kEmptyHolds:
            if (auto n = text::ToWholeIn(e.value, 0, 1000000)) PurchaseDone(*n);
            break;
        case kNotInterested:
            // What was bought goes overboard whatever the disposal, and a new cycle starts.
            killmegajettison();
            send_("j");
            send_("y");
            // Reactivates the run that killmegajettison just ended, with step 1 raised, so this
            // Pass's RunSteps starts a new purchase.
            state_.stepChanged = true;
            active_ = true;
            next[1] = true;
            break;
        case kPlanetCommand:
            // The planet prompts count only while steps 11 or 13 are waiting for them.
            if (planetPromptWait_) next[12] = true;
            break;
        case kLeaveOrTake:
            if (leavePromptWait_) next[14] = true;
            break;
        case kChoice:
            next[2] = true;
            break;
        default: break;
    }
}

// The holds left empty after a purchase tell which purchase ended.
void MegaJettison::PurchaseDone(long long n) {
    // Example with 100 total holds and amounts 30 and 20: 70 empty holds after the first purchase
    // raise step 5 for the second, and 50 after the second raise step 9 to dispose. A panel that
    // does not read as a number leaves the steps as they are.
    const long long t = text::ToWholeIn(state_.Panel(PanelLabel::mcTotalHolds).text, 0, 1000000).value_or(-1);
    if (t < 0) return;
    std::vector<long long> amounts;
    for (int p = 1; p <= 3; ++p)
        if (Amount(p) > 0) amounts.push_back(Amount(p));
    if (amounts.empty()) return;
    if (amounts.size() == 1) {
        if (n == t - amounts[0]) ChangeNext(state_, 9, 4);
        return;
    }
    if (n == t - amounts[0]) ChangeNext(state_, 5, 4);
    if (amounts.size() == 2) {
        if (n == t - (amounts[0] + amounts[1])) ChangeNext(state_, 9, 6);
        return;
    }
    if (n == t - (amounts[0] + amounts[1])) ChangeNext(state_, 7, 6);
    if (n == t - (amounts[0] + amounts[1] + amounts[2])) ChangeNext(state_, 9, 8);
}

void MegaJettison::RunSteps() {
    auto& next = state_.next;
    const auto& box = settings_.products;
    // Steps are checked from 17 down to 1. A step handed to a higher number waits for the next
    // Pass, while 17 to 12 or 1, and 10 to 1, run in this same pass.
    if (next[17]) {
        if (FirstPending()) {
            ChangeNext(state_, 12, 17);
        } else {
            send_("q");
            ChangeNext(state_, 1, 17);
        }
    }
    // Each planet round handles the lowest pending product and clears it; step 17 goes back to 12
    // until none are left.
    if (next[16]) {
        if (const int p = FirstPending()) {
            send_(box[p - 1].amount + "\r");
            pending_[p - 1] = false;
        }
        ChangeNext(state_, 17, 16);
    }
    if (next[15]) {
        if (const int p = FirstPending()) send_(std::string(1, static_cast<char>('0' + p)));
        ChangeNext(state_, 16, 15);
    }
    if (next[14]) {
        send_("l");
        ChangeNext(state_, 15, 14);
        leavePromptWait_ = false;
    }
    // Steps 11 and 13 clear themselves and wait for the planet prompts that Handle turns into
    // steps 12 and 14.
    if (next[13]) {
        send_("n");
        next[13] = false;
        leavePromptWait_ = true;
    }
    if (next[12]) {
        send_("t");
        ChangeNext(state_, 13, 12);
        planetPromptWait_ = false;
    }
    if (next[11]) {
        send_(settings_.planet + "\r");
        next[11] = false;
        planetPromptWait_ = true;
    }
    if (next[10]) {
        send_("y");
        ChangeNext(state_, 1, 10);
    }
    if (next[9]) {
        send_(settings_.dumpOnPlanet ? "l" : "j");
        ChangeNext(state_, settings_.dumpOnPlanet ? 11 : 10, 9);
    }
    if (next[7]) {
        send_(box[2].amount + "\r");
        haggleRound_ = 1;
        ChangeNext(state_, 8, 7);
    }
    // The second amount is product 2's when products 1 and 2 are enabled, else product 3's when it
    // and one other are enabled. With neither, nothing is sent but the step still moves on.
    if (next[5]) {
        if (box[0].enabled && box[1].enabled) send_(box[1].amount + "\r");
        else if (box[2].enabled && (box[0].enabled || box[1].enabled)) send_(box[2].amount + "\r");
        haggleRound_ = 1;
        ChangeNext(state_, 6, 5);
    }
    if (next[3]) {
        // The first enabled product's amount is the first purchase.
        for (int p = 0; p < 3; ++p) {
            if (!box[p].enabled) continue;
            send_(box[p].amount + "\r");
            break;
        }
        haggleRound_ = 1;
        ChangeNext(state_, 4, 3);
    }
    if (next[2]) {
        send_("t");
        ChangeNext(state_, 3, 2);
    }
    if (next[1]) {
        // Each cycle starts with every chosen product pending again; step 1 then waits for the
        // choice prompt to raise step 2.
        pending_ = chosen_;
        send_("p");
        ++state_.scriptCount;
        next[1] = false;
        state_.stepChanged = true;
    }
}

}  // namespace morva::trading
