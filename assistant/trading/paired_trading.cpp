/*
 * Runs a paired-port session as one state machine fed chunk by chunk. Pass hands each chunk to the
 * scanner, and Handle reacts to every matched phrase by arming step flags, failing the run or
 * answering a price prompt. RunSteps then sends the keys of the armed steps. The pieces share
 * state_.next, state_.scriptCount (round trips, raised at step 16) and the visit counters that
 * mark a trade as a learning one. Start must come first; killpairedport or Fail ends the run, and
 * Pause only stops Pass from driving it.
 */
#include "paired_trading.h"

#include "text_util.h"

namespace morva::trading {

using automation::PromptEvent;
using automation::PromptRule;

namespace {

// The table is indexed directly by error number, so entry 0 only pads it.
constexpr const char* kErrors[] = {
    "",
    "Pair Port Error: Offer not accepted. Shutting Down Paired Port. Please restart Paired Port",
    "Pair Port Error: Please select Mulit-Hops Paired Port",
    "Pair Port Error: Port does not have what you are buying",
    "Pair Port Error: Port has run out of what you were buying",
    "Pair Port Error: WE'RE UNDER ATTACK!! Shutting Down Paired Port",
    "Pair Port Error: To start to Pair Port, Put in your holds what the first port buys. Shutting Down Paired Port",
    "Pair Port Error: To start to Pair Port, FILL your holds with what the first port buys. Shutting Down Paired Port",
    "you must choose multisector PP"};

// The step a price answer belongs to, by trading point 1..4, and the step after a finished trade.
constexpr int kOfferStep[5] = {0, 4, 7, 12, 15};
// Points 1 and 2 are the sale and the purchase at port 1, and points 3 and 4 the same at port 2.
// For example, point 3 answers at step 12 and its "you have" arms step 13.
constexpr int kAfterStep[5] = {0, 5, 8, 13, 16};

bool IsProduct(int p) { return p >= 1 && p <= 3; }

}  // namespace

const char* PairedErrorMessage(int error) { return error >= 1 && error <= 8 ? kErrors[error] : ""; }

PairedTrading::PairedTrading(ProgramState& state, UserSide& user, Send send)
    : state_(state), user_(user), send_(std::move(send)) {
    // Each rule's id is the case Handle takes when its phrase appears. The cases that parse
    // e.value belong to the rules that give a closing text.
    scanner_.SetRules({
        // "Total Holds    : 50 - Fuel Ore=50 Empty=0" of the info display.
        {kHolds, "Total Holds    : ", "\r", 60},
        {kProbeYes, "Psychic Probe  : Yes"},
        {kNotInterested, "We're not interested."},
        {kCommerce, "Commerce"},
        // "<P-Probe estimates your offer was 93.46% of best price>"
        {kProbeEstimate, "<P-Probe estimates your offer was ", "%", 12},
        // "We'll buy them for 1,001 credits." and its twins; the final offer counts as a quote too.
        {kQuoteBuy, "We'll buy them for ", " credits", 16},
        {kQuoteSell, "We'll sell them for ", " credits", 16},
        {kQuoteFinal, "Our final offer is ", " credits", 16},
        {kAutopilot, "Engage the Autopilot?"},
        {kNothingWanted, "You don't have anything they want,"},
        {kStopHere, "Stop in this Sector"},
        {kTransWarp, "engage the TransWarp drive?"},
        {kArriving, "Arriving sector"},
        {kWarpsTo, "Warps to S"},
        {kPort, "<Port>"},
        {kSellingNone, "Selling   0"},
        {kAttack, "is powering up weapons systems!"},
        // "Your offer [1,001] ? "
        {kOffer, "offer [", "]", 16},
        {kYouHave, "you have"},
        {kCredits, "Credits", "", 80, true},
        // Rows of the port report: "Fuel Ore   Buying    2030    100%       0".
        {kFuelRow, "Fuel Ore", "\r", 60},
        {kOrganicsRow, "Organics", "\r", 60},
        {kEquipmentRow, "Equipment", "\r", 60},
    });
}

void PairedTrading::Start(std::optional<int> class1, std::optional<int> class2) {
    // Stopping first clears the previous run's flags, waits and movement. outcome_ is set to
    // Running further down, replacing the Stopped that killpairedport may have set.
    killpairedport();
    // The request is consumed: killpairedport clears multiHop_, so multi-hop lasts for this run
    // only.
    if (multiHopRequested_) {
        multiHop_ = true;
        multiHopRequested_ = false;
    }
    pairedActive_ = true;
    state_.cancelAll = false;
    state_.scriptCount = 0;
    visitCount1_ = visitCount2_ = 0;
    state_.next[17] = true;
    atFirstPort_ = true;
    port1Buys_ = {};
    port2Buys_ = {};
    probeTradeCount_ = 0;
    port1Margin_ = {};
    port2Margin_ = {};
    haggle_ = {};
    quoteSide_ = -1;
    quoteFresh_ = false;
    haggleOn_ = false;
    totalHolds_ = 0;
    // For an unknown class all three flags stay false until a learning visit reads that port's
    // report rows.
    for (int p = 1; p <= 3; ++p) {
        if (class1) port1Buys_[p - 1] = automation::ClassBuys(*class1, p);
        if (class2) port2Buys_[p - 1] = automation::ClassBuys(*class2, p);
    }
    scanner_.Clear();
    outcome_ = PairedOutcome::Running;
    lastMessage_.clear();
    // Starter: the info display brings the hold check, the probe and "Credits".
    state_.stepChanged = false;
    state_.accumulatedText.clear();
    send_("i");
}

void PairedTrading::killpairedport() {
    // Only a running run becomes Stopped here, so Fail and the completion path can set their own
    // outcome after calling this.
    if (pairedActive_ && outcome_ == PairedOutcome::Running) outcome_ = PairedOutcome::Stopped;
    state_.scriptCount = -1;
    pairedActive_ = false;
    multiHop_ = false;
    killnext(state_);
    offerWatch_ = {};
    portWait1_ = portWait2_ = false;
    moving_ = autopilot_ = false;
}

void PairedTrading::Fail(int error) {
    const std::string message = PairedErrorMessage(error);
    // Error 8 shows its untitled box before stopping, while the others stop first. In both cases
    // Failed overwrites the Stopped that killpairedport set.
    if (error == 8) {
        user_.MessageBox("", message, MessageButtons::Ok, MessageIcon::Information);
        killpairedport();
    } else {
        killpairedport();
        user_.MessageBox("ATTENTION", message, MessageButtons::Ok, MessageIcon::Information);
    }
    outcome_ = PairedOutcome::Failed;
    lastMessage_ = message;
}

void PairedTrading::Pass() {
    if (!pairedActive_) return;
    if (state_.cancelAll) {
        killpairedport();
        return;
    }
    // A run count of five or more characters, such as "12345", is replaced by "1000".
    if (text::Trim(settings_.amount).size() >= 5) settings_.amount = "1000";
    scanner_.Feed(state_.gameChunk);
    PromptEvent e;
    while (pairedActive_ && scanner_.Next(e)) Handle(e);
    if (!pairedActive_) return;
    RunSteps();
    if (!pairedActive_) return;
    // scriptCount rises when the ship leaves port 2, so with amount "100" the run completes once
    // the 100th return move goes out. An amount of "0" completes on the first pass, and a
    // non-number never completes by count.
    const auto amount = text::ToWhole(settings_.amount);
    // The autopilot still asks its questions on the way back: in multi-hop mode the run ends on
    // the arrival at port 1, not with the ship left at a prompt.
    if (amount && state_.scriptCount >= *amount && !(multiHop_ && moving_)) {
        killpairedport();
        outcome_ = PairedOutcome::Completed;
        lastMessage_ = "Paired Porting Complete";
        user_.MessageBox("", lastMessage_, MessageButtons::Ok, MessageIcon::Information);
    }
}

void PairedTrading::Handle(const PromptEvent& e) {
    switch (e.id) {
        case kHolds: {
            // The count up to the next space (three digits at most), then the cargo after " - ".
            const std::string& v = e.value;
            const std::size_t space = v.find(' ');
            const std::string count = v.substr(0, std::min<std::size_t>(space, 3));
            // With "50 - Fuel Ore=50 Empty=0" the count is "50", so totalHolds_ becomes 50, and
            // the cargo is "Fuel Ore=50 Emp". A count that is not a number leaves totalHolds_
            // unchanged.
            if (auto n = text::ToWholeIn(count, 0, 99999)) totalHolds_ = static_cast<int>(*n);
            const std::size_t dash = v.find(" - ");
            const std::string cargo = dash == std::string::npos ? "" : v.substr(dash + 3, 15);
            const int p = settings_.port1Product;
            // The cargo must name port 1's product and contain the hold count, so "Fuel Ore=30" in
            // 50 holds fails with E6 (E7 for product 3). With no product chosen nothing is
            // checked.
            if (IsProduct(p) && (!text::IHas(cargo, automation::ProductName(p)) || !text::IHas(cargo, count)))
                Fail(p == 3 ? 7 : 6);
            break;
        }
        case kProbeYes:
            // Without the probe line haggleOn_ stays false, and every price prompt is answered
            // with Enter.
            haggleOn_ = !settings_.forceNoHaggle;
            break;
        case kNotInterested: Fail(1); break;
        case kCommerce:
            // The first "Commerce" sets visitCount1_ to 1 (learning at port 1), the second sets
            // visitCount2_ to 1 (learning at port 2), and the third makes visitCount2_ 2.
            if (visitCount1_ >= 1) ++visitCount2_;
            ++visitCount1_;
            if (visitCount2_ == 2) {  // the second visit to port 1: learning ends
                // Jumping to 5 keeps both counters off 1 and 2 from here on, so learning and this
                // flip happen once. A probe estimate of 93.46% is then kept as 6.54.
                visitCount1_ = visitCount2_ = 5;
                for (double& m : port1Margin_) m = 100 - m;
                for (double& m : port2Margin_) m = 100 - m;
            }
            break;
        case kProbeEstimate:
            if (visitCount1_ == 1 || visitCount2_ == 1) Learn(e.value);
            break;
        case kQuoteBuy:
        case kQuoteSell:
        case kQuoteFinal:
            // quoteCount counts the quote lines of one trade and is reset where a trade opens.
            // PriceAnswer treats a count of 1 as the trade's first quote.
            ++haggle_.quoteCount;
            if (auto q = automation::GamePrice(e.value)) haggle_.quote = *q;
            // A final offer keeps the side of the earlier quote in the same trade.
            if (e.id != kQuoteFinal) quoteSide_ = e.id == kQuoteBuy ? 0 : 1;
            quoteFresh_ = true;
            break;
        case kAutopilot:
            if (!multiHop_) {
                Fail(2);
            } else {
                send_("e");  // express
                autopilot_ = true;
            }
            break;
        case kNothingWanted: Fail(3); break;
        case kStopHere:
            if (multiHop_) send_("n");
            break;
        case kTransWarp:
            if (multiHop_) send_("\r");
            else Fail(8);
            break;
        case kArriving:
        case kWarpsTo: {
            // Only the move sent counts: a redisplay, or a hop of the autopilot, is no arrival. In
            // multi-hop mode a port next door is reached by one warp, without the autopilot.
            const bool arrival = moving_ && (multiHop_ ? e.id == kArriving || !autopilot_ : e.id == kWarpsTo);
            if (!arrival) break;
            moving_ = autopilot_ = false;
            // atFirstPort_ still names the port just left. Leaving port 1 arms step 9 at port 2,
            // and leaving port 2 arms step 1 back at port 1.
            if (atFirstPort_) {
                state_.next[9] = true;
                atFirstPort_ = false;
            } else {
                state_.next[1] = true;
                atFirstPort_ = true;
            }
            break;
        }
        case kPort:
            // Each wait is consumed by the first "<Port>" after its "t", so later port displays
            // arm nothing.
            if (portWait1_) {
                state_.next[3] = true;
                portWait1_ = false;
            } else if (portWait2_) {
                state_.next[11] = true;
                portWait2_ = false;
            }
            break;
        case kSellingNone: Fail(4); break;
        case kAttack: Fail(5); break;
        case kOffer: {
            // Every watched point has its offer step re-armed, so a redrawn prompt can still be
            // answered once a new quote line arrives.
            for (int w = 1; w <= 4; ++w)
                if (offerWatch_[w]) state_.next[kOfferStep[w]] = true;
            // A prompt drawn again (after a message) has no new quote: it was answered already.
            if (!quoteFresh_) break;
            // Searching from point 4 down answers for the latest armed point when several step
            // flags are set. Only one answer goes out per prompt.
            for (int w = 4; w >= 1; --w) {
                const int step = kOfferStep[w];
                if (!Next(step)) continue;
                const bool learning = w <= 2 ? visitCount1_ == 1 : visitCount2_ == 1;
                PriceAnswer(w, learning, e.value);
                break;
            }
            break;
        }
        case kYouHave:
            // The line ends the watched trade and arms the step after it; point 2, for example,
            // arms step 8, the move to port 2.
            for (int w = 1; w <= 4; ++w)
                if (offerWatch_[w]) state_.next[kAfterStep[w]] = true;
            break;
        case kCredits:
            // Only the first "Credits" after Start's "i" counts, because step 17 is cleared by it.
            if (Next(17)) ChangeNext(state_, 1, 17);
            break;
        case kFuelRow: PortRow(1, e.value); break;
        case kOrganicsRow: PortRow(2, e.value); break;
        case kEquipmentRow: PortRow(3, e.value); break;
        default: break;
    }
}

// findporttype: a row of the port report during a learning visit ("Buying" or "Selling").
void PairedTrading::PortRow(int product, const std::string& rest) {
    const std::string_view status = text::Trim(rest);
    // Lines with these names that are not report rows are ignored.
    if (status.rfind("Buying", 0) != 0 && status.rfind("Selling", 0) != 0) return;
    // For an eight-letter name the column starts at rest[1]. In "Fuel Ore   Buying    2030" it
    // reads "  Buying ", which holds a B, so the port buys; a "Selling" row has no B.
    const std::size_t nameLength = std::string(automation::ProductName(product)).size();
    // The nine characters that begin nine after the product's name starts.
    const std::string column = rest.substr(std::min(rest.size(), 9 - nameLength), 9);
    const bool buys = column.find_first_of("Bb") != std::string::npos;
    if (visitCount1_ == 1) port1Buys_[product - 1] = buys;
    else if (visitCount2_ == 1) port2Buys_[product - 1] = buys;
}

void PairedTrading::Learn(const std::string& percentText) {
    const auto percent = automation::GamePrice(percentText);
    if (!percent) return;
    // The next quote line counts as a first quote again.
    haggle_.quoteCount = 0;
    ++probeTradeCount_;
    auto store = [](std::array<double, 3>& margins, int product, double value) {
        if (IsProduct(product)) margins[product - 1] = value;
    };
    // The learning trades come in order. At port 1 the ship sells port1Product and then buys
    // port2Product; at port 2 it sells port2Product and then buys port1Product. probeTradeCount_
    // picks the slot.
    if (visitCount1_ == 1) {
        if (probeTradeCount_ == 1) store(port1Margin_, settings_.port1Product, *percent);
        if (probeTradeCount_ == 2) store(port1Margin_, settings_.port2Product, *percent);
    } else {
        if (probeTradeCount_ == 3) store(port2Margin_, settings_.port2Product, *percent);
        if (probeTradeCount_ == 4) store(port2Margin_, settings_.port1Product, *percent);
    }
}

// The price answer at trading point w (1, 2 at port 1; 3, 4 at port 2).
void PairedTrading::PriceAnswer(int w, bool learning, const std::string& promptPrice) {
    // The step is disarmed and the point is watched, so Handle can re-arm the step on a redrawn
    // prompt and arm the after-step on "you have".
    quoteFresh_ = false;
    state_.next[kOfferStep[w]] = false;
    offerWatch_[w] = true;
    if (!haggleOn_) {
        send_("\r");
        return;
    }
    // getprice: the price of this very prompt.
    if (auto q = automation::GamePrice(promptPrice)) haggle_.quote = *q;
    // A learning trade offers the prompt's price itself, rounded by RoundEven, with no haggling.
    if (learning) {
        send_(std::to_string(static_cast<long long>(automation::RoundEven(haggle_.quote))) + "\r");
        return;
    }
    std::optional<double> opening;
    int product = 0;
    // The side is taken from the quote line only on the trade's first quote; later counter-quotes
    // keep it.
    if (haggle_.quoteCount == 1 && quoteSide_ >= 0) haggle_.side = quoteSide_;
    const bool portBuys = haggle_.side == 0;
    // At port 1 the port buys port1Product and sells port2Product; at port 2 the roles swap.
    if (atFirstPort_) product = portBuys ? settings_.port1Product : settings_.port2Product;
    else product = portBuys ? settings_.port2Product : settings_.port1Product;
    // An opening offer from the learned margin is built only for the first quote. Later rounds
    // pass no opening to SendBestPrice.
    if (haggle_.quoteCount == 1 && quoteSide_ >= 0 && IsProduct(product)) {
        const double m = (atFirstPort_ ? port1Margin_ : port2Margin_)[product - 1];
        opening = portBuys ? automation::OpeningWhenPortBuys(haggle_.quote, m)
                           : automation::OpeningWhenPortSells(haggle_.quote, m);
    }
    const automation::BestPrice best =
        automation::SendBestPrice(haggle_, opening, IsProduct(product), static_cast<double>(totalHolds_));
    if (best.acceptQuote) {
        send_("\r");
        return;
    }
    send_(std::to_string(static_cast<long long>(best.offer)) + "\r");
    haggle_.lastOffer = best.offer;
}

// The port offers what it sells in product order: a first product not wanted gets "0".
void PairedTrading::ProductAnswer(bool atPort1) {
    // At port 1 the ship buys what port 2 buys, and at port 2 it buys what port 1 buys.
    const int wanted = atPort1 ? settings_.port2Product : settings_.port1Product;
    const std::array<bool, 3>& buys = atPort1 ? port1Buys_ : port2Buys_;
    // A false flag means the port sells that product. Take buys {false, false, true} with 2
    // wanted: product 1 is offered first, so "0" declines it and step 6 (or 14) sends the Enter
    // for the next offer.
    const bool skipFirst = (wanted == 2 && !buys[0] && !buys[1]) || (wanted == 3 && !buys[0] && !buys[2]) ||
                           (wanted == 3 && !buys[1] && !buys[2]);
    if (skipFirst) {
        send_("0\r");
        ChangeNext(state_, atPort1 ? 6 : 14, atPort1 ? 5 : 13);
    } else {
        send_("\r");
        // Enter takes the first offer at once, so the trade opens here and the offer step follows
        // directly.
        haggle_.quoteCount = 0;
        ChangeNext(state_, atPort1 ? 7 : 15, atPort1 ? 5 : 13);
    }
}

void PairedTrading::SendSector(const std::string& sectorText) {
    const std::string sector = text::TrimCopy(sectorText);
    const auto n = text::ToWhole(sector);
    // A sector that is not a whole number is sent without Enter.
    send_(sector + (n && RequiresEnter(state_, static_cast<int>(*n)) ? "\r" : ""));
    moving_ = true;
    autopilot_ = false;
}

// Steps 16 down to 1; the four price answers wait for their prompt (Handle).
void PairedTrading::RunSteps() {
    // Every step armed here has a higher number than the one arming it. Checking from 16 down
    // therefore makes the new step wait for the next pass. Steps 4, 7, 12, 15 and 17 never run
    // here.
    auto& next = state_.next;
    if (next[16]) {
        SendSector(settings_.port1);
        next[16] = false;
        // Clearing point 4's watch keeps a price prompt at port 1 from re-arming step 15.
        offerWatch_[4] = false;
        ++state_.scriptCount;
    }
    if (next[14]) {
        send_("\r");
        haggle_.quoteCount = 0;  // a new trade opens
        ChangeNext(state_, 15, 14);
    }
    if (next[13]) {
        offerWatch_[3] = false;
        ProductAnswer(false);
    }
    if (next[11]) {
        send_("\r");
        haggle_.quoteCount = 0;
        ChangeNext(state_, 12, 11);
    }
    if (next[10]) {
        // Step 11 waits for "<Port>": armed here too, its Enter would go out twice.
        send_("t");
        ChangeNext(state_, 0, 10);
        portWait2_ = true;
    }
    if (next[9]) {
        send_("p");
        ChangeNext(state_, 10, 9);
    }
    if (next[8]) {
        SendSector(settings_.port2);
        next[8] = false;
        // Likewise, point 2's watch must not re-arm step 7 at port 2.
        offerWatch_[2] = false;
    }
    if (next[6]) {
        send_("\r");
        haggle_.quoteCount = 0;
        ChangeNext(state_, 7, 6);
    }
    if (next[5]) {
        offerWatch_[1] = false;
        ProductAnswer(true);
    }
    if (next[3]) {
        send_("\r");
        haggle_.quoteCount = 0;
        ChangeNext(state_, 4, 3);
    }
    if (next[2]) {
        send_("t");
        ChangeNext(state_, 0, 2);
        // Step 3 is armed by "<Port>" in Handle, not by a later pass.
        portWait1_ = true;
    }
    if (next[1]) {
        send_("p");
        ChangeNext(state_, 2, 1);
    }
}

}  // namespace morva::trading
