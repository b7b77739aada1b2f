/*
 * Runs the buy/dump cycle, driven by game prompts: buy one product at a port, land on a planet,
 * unload it there, and repeat until the count of loads reaches the times given. When the port runs
 * out, the cycle moves on to the next product. The Check functions validate the settings before
 * Start. Start sends the first command, and each later prompt that scanner_ recognises reaches
 * Handle through Pass. Handle acts on the prompt's id and on phase_, which moves through start,
 * port, optional travel, landing, dumping and leaving. The script shares its state with other code
 * through state_.scriptCount, the load count (-1 when stopped), and state_.cancelAll.
 */
#include "buy_dump.h"

#include <cmath>

#include "haggle.h"
#include "text_util.h"

namespace morva::planets {

using automation::PromptEvent;

// Presence checks come first; each Check function returns the first problem it finds, or nothing
// when all its checks pass.
std::optional<FormProblem> CheckPortCycleGiven(const PortCycleSettings& s) {
    if (text::Trim(s.planet).empty())
        return FormProblem{"Enter Planet Number", "Please enter in the planet number from which resources are to be moved from."};
    if (text::Trim(s.times).empty())
        return FormProblem{"Enter Planet Number", "Please enter in the planet number to which resources are to be moved to."};
    return std::nullopt;
}

std::optional<FormProblem> CheckPortCycleNumbers(const PortCycleSettings& s) {
    // Times may be 0: the count is compared only after a load, so 0 still runs one load.
    if (!text::ToWholeIn(s.planet, 1, 2147483647))
        return FormProblem{"Enter Planet Number", "The planet number must be a whole number from 1 to 2147483647."};
    if (!text::ToWholeIn(s.times, 0, 2147483647))
        return FormProblem{"Times to Buy/Dump", "The times must be a whole number from 0 to 2147483647."};
    return std::nullopt;
}

std::optional<FormProblem> CheckPortCycleSectors(const PortCycleSettings& s, const std::string& frame) {
    // Sectors are checked only for a port in another sector, and each must then be a whole number
    // from 1 to 32767.
    if (s.otherSector && (!text::ToWholeIn(s.portSector, 1, 32767) || !text::ToWholeIn(s.planetSector, 1, 32767)))
        return FormProblem{frame, "With the port in another sector, give the port's and the planet's sectors."};
    return std::nullopt;
}

// The order is: boxes filled in, a product from 1 to 3, the numbers, then the sectors under the
// given frame title.
std::optional<FormProblem> CheckBuyDumpForm(const BuyDumpSettings& s) {
    if (auto problem = CheckPortCycleGiven(s)) return problem;
    if (s.product < 1 || s.product > 3) return FormProblem{"Select resource to move", "Please select a resource to move."};
    if (auto problem = CheckPortCycleNumbers(s)) return problem;
    return CheckPortCycleSectors(s, "Port Is In:");
}

namespace {

std::optional<std::string> Answer(Haggling haggle, const BuyDumpSettings& s, const std::string& priceText, int round) {
    // A blank price text gives an empty answer, which the caller sends as a bare CR.
    if (text::Trim(priceText).empty()) return std::string();
    switch (haggle) {
        case Haggling::BestPrice: return automation::PurchaseAnswer(priceText, round);
        case Haggling::WorstPrice: {
            const auto price = automation::GamePrice(priceText);
            if (!price) return std::string();
            // Example: a price of 1000 with an overpay of 5 gives 1000 * 1.05 = 1050, rounded by
            // RoundEven.
            return std::to_string(static_cast<long long>(automation::RoundEven(*price * (1 + s.overpay / 100.0))));
        }
        // The asking price leaves the switch and is offered just as the game gave it.
        case Haggling::AskingPrice: break;
    }
    const auto price = automation::GamePrice(priceText);
    // A price that GamePrice cannot read gives an empty answer, as a blank text does.
    if (!price) return std::string();
    return std::to_string(static_cast<long long>(*price));
}

}  // namespace

std::optional<std::string> BuyDumpAnswer(const BuyDumpSettings& s, const std::string& priceText, int round) {
    return Answer(s.haggle, s, priceText, round);
}

BuyDump::BuyDump(ProgramState& state, UserSide& user, Send send)
    : state_(state), user_(user), send_(std::move(send)) {
    // Several game texts share one id where Handle treats them alike: two forms of the leave
    // question, and three ways of saying the planet is not here.
    scanner_.SetRules({
        {kCommand, "Command [TL=", "", 80, true},
        // "How many holds of Fuel Ore do you want to buy [50]? "
        {kBuyAsk, "Fuel Ore do you want to buy"},
        {kBuyAsk + 1, "Organics do you want to buy"},
        {kBuyAsk + 2, "Equipment do you want to buy"},
        {kSellAsk, "you want to sell"},
        {kOffer, "Your offer [", "]", 16},
        // "You have 374,974 credits and 18 empty cargo holds."
        {kEmptyHolds, "s and ", " empty cargo ", 8},
        {kNotInterested, "We're not intere"},
        {kNoCredits, "You don't have that many credits"},
        {kNothing, "You don't have anything they want,"},
        {kTransWarp, "Engage the Transwarp"},
        {kAutopilot, "the Autopilot?"},
        {kWhichPlanet, "which planet"},
        {kPlanetCommand, "Planet command ("},
        {kLeaveAsk, "do you want to leave ["},
        {kLeaveAsk, "do you want to leave (["},
        {kElsewhere, "That planet is not in this sector."},
        {kElsewhere, "Invalid registry number"},
        {kElsewhere, "There isn't a planet in this sector"},
        {kNoRoom, "There isn't room on the planet"},
    });
}

void BuyDump::Post(const std::string& text) { PostInfo(user_, text); }

bool BuyDump::Start() {
    // A form problem stops the start before any of the script's state is changed or anything is
    // sent.
    if (Refused(user_, CheckBuyDumpForm(settings_))) return false;
    killnext(state_);
    active_ = true;
    outcome_ = PlanetOutcome::Running;
    // scriptCount counts finished loads from 0.
    state_.scriptCount = 0;
    state_.cancelAll = false;
    // product_ is the working product; it can move past the chosen one when the port runs out.
    product_ = settings_.product;
    portRanOut_ = false;
    scanner_.Clear();
    send_("i");  // Starter
    phase_ = kStart;  // the info display's Command prompt, then the way to the port
    return true;
}

void BuyDump::killbuydump() {
    state_.scriptCount = -1;
    // Only a running script is marked Stopped; a Completed or Failed outcome is kept.
    if (active_ && outcome_ == PlanetOutcome::Running) outcome_ = PlanetOutcome::Stopped;
    active_ = false;
    killnext(state_);
}

void BuyDump::Fail(const std::string& text) {
    Post(text);
    outcome_ = PlanetOutcome::Failed;
    state_.cancelAll = true;
    active_ = false;
    state_.scriptCount = -1;
}

void BuyDump::Pass() {
    AnswerPrompts(scanner_, state_, active_, [this](const PromptEvent& e) { Handle(e); });
}

void BuyDump::Travel(const std::string& sector, Phase phase) {
    send_(SectorEntry(state_, sector));
    phase_ = phase;
}

void BuyDump::GoToPort() {
    send_("p");
    send_("t");
    // Each port visit starts with cleared flags; emptyAfter_ of -1 means no holds count has been
    // read during this visit.
    buying_ = bought_ = refused_ = nothing_ = shortOfCredits_ = false;
    emptyAfter_ = -1;
    phase_ = kPort;
}

// The port is done with the ship: dump what was bought, buy again, or move on.
void BuyDump::AfterPort() {
    // nothing_ is set when the port has nothing the ship wants; the holds count read after it
    // tells full holds (0) from an empty port (any other value).
    if (nothing_) {
        Fail(emptyAfter_ == 0 ? "Buy/Dump Error: Your holds are full.  Empty them and start buy dump again"
                              : "Buy/Dump Error. No Cargo left in port");
        return;
    }
    if (refused_ && !bought_) {
        GoToPort();  // a refused purchase starts over at the port
        return;
    }
    // If the holds are not all filled after a purchase, or their count is unknown, the port ran
    // short. Example: with 18 holds still empty after buying, the partial load is still taken to
    // the planet; with nothing bought, the cycle skips landing.
    if (!bought_ || emptyAfter_ != 0) {
        Post("Buy/Dump Error. No Cargo left in port");
        portRanOut_ = true;
        if (!bought_ || emptyAfter_ < 0) {
            CycleDone();  // nothing aboard to leave
            return;
        }
    }
    if (settings_.otherSector) {
        Travel(settings_.planetSector, kToPlanet);
        return;
    }
    send_("l");
    phase_ = kLanding;
}

// After a load (or a port that had none): the next product when the port ran out, the count,
// the way back to the port.
void BuyDump::CycleDone() {
    // Running out moves to the next product: Fuel Ore (1), then Organics (2), then Equipment (3);
    // running out of Equipment ends the script as failed.
    if (portRanOut_) {
        portRanOut_ = false;
        if (product_ == 3) {
            Fail("Buy/Dump Error. No Cargo left in port");
            return;
        }
        ++product_;
    }
    if (settings_.otherSector) {
        Travel(settings_.portSector, kToPort);
        return;
    }
    GoToPort();
}

void BuyDump::Handle(const PromptEvent& e) {
    // Prompts in the first switch mean the same in every phase; all other prompts are handled by
    // phase_ below.
    switch (e.id) {
        // Being asked to sell means there is cargo aboard.
        case kSellAsk: Fail("Buy/Dump Error. You must empty your holds before running Buy/Dump cycle"); return;
        case kNothing:
            // Full holds, or no credits left: the holds line that follows tells which.
            if (phase_ == kPort) nothing_ = true;
            return;
        case kTransWarp: send_("n"); return;
        case kAutopilot:
            // A same-sector cycle never travels, so this question ends it; a cycle through another
            // sector answers "e" and goes on.
            if (!settings_.otherSector) {
                state_.cancelAll = true;
                Fail("Buy/Dump Error. Please restart Buy/Dump");
                return;
            }
            send_("e");
            return;
        case kElsewhere: Fail("Buy/Dump Error. That planet is not in this sector"); return;
        case kNoRoom: Fail("Buy/Dump Error. There isn't room on the planet"); return;
        default: break;
    }
    switch (phase_) {
        case kStart:
            if (e.id != kCommand) return;
            if (settings_.otherSector) Travel(settings_.portSector, kToPort);
            else GoToPort();
            return;
        case kToPort:
            if (e.id == kCommand) GoToPort();
            return;
        case kPort:
            // The three buy questions map to products 1 to 3: the chosen product takes the default
            // amount, and the others are answered 0.
            if (e.id >= kBuyAsk && e.id <= kBuyAsk + 2) {
                if (e.id - kBuyAsk + 1 == product_) {
                    send_("\r");  // the default: as many as the port, the holds and the credits allow
                    buying_ = true;
                    haggleRound_ = 1;
                } else {
                    send_("0\r");
                }
            } else if (e.id == kOffer && buying_) {
                // An overpayment the credits cannot cover is refused and asked again: the asking
                // price then, which the load offered was sized by.
                const Haggling haggle = shortOfCredits_ ? Haggling::AskingPrice : settings_.haggle;
                if (auto answer = Answer(haggle, settings_, text::TrimCopy(e.value), haggleRound_)) send_(*answer + "\r");
                // haggleRound_ counts offers within this purchase from 1, so BestPrice can change
                // its answer from one round to the next.
                ++haggleRound_;
            } else if (e.id == kNoCredits && buying_) {
                shortOfCredits_ = true;
            } else if (e.id == kEmptyHolds && nothing_) {
                // An unreadable count becomes -1, which AfterPort treats as unknown.
                emptyAfter_ = text::ToWholeIn(text::Trim(e.value), 0, 1000000).value_or(-1);
            } else if (e.id == kEmptyHolds && buying_) {
                buying_ = false;
                // After a refusal the holds line does not record a purchase, and it is ignored.
                if (!refused_) {
                    bought_ = true;
                    emptyAfter_ = text::ToWholeIn(text::Trim(e.value), 0, 1000000).value_or(-1);
                }
            } else if (e.id == kNotInterested && buying_) {
                refused_ = true;
            } else if (e.id == kCommand) {
                AfterPort();
            }
            return;
        case kToPlanet:
            if (e.id == kCommand) {
                send_("l");
                phase_ = kLanding;
            }
            return;
        case kLanding:
            if (e.id == kWhichPlanet) {
                send_(Whole(settings_.planet) + "\r");
            } else if (e.id == kPlanetCommand) {
                // Example: product 2 sends "tnl2"; the digit is product_ added to '0'.
                send_("tnl" + std::string(1, static_cast<char>('0' + product_)));
                phase_ = kDumping;
            }
            return;
        case kDumping:
            if (e.id == kLeaveAsk) {
                send_("\r");
            } else if (e.id == kPlanetCommand) {
                send_("q");
                // A load is counted once the planet prompt returns after the unload.
                ++state_.scriptCount;
                phase_ = kLeaving;
            }
            return;
        case kLeaving:
            if (e.id != kCommand) return;
            // Example: times 3 completes on the third return to Command; times 0 or 1 completes
            // after the first load.
            if (state_.scriptCount >= text::ToWhole(settings_.times).value_or(0)) {
                send_("d");
                Post("Buy/Dump Complete");
                outcome_ = PlanetOutcome::Completed;
                active_ = false;
                state_.scriptCount = -1;
                return;
            }
            // Otherwise the next load begins: back to the port, through the port's sector when
            // another sector is set.
            CycleDone();
            return;
    }
}

}  // namespace morva::planets
