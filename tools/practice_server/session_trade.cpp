// Ports: the port menu, docking, the commerce report, trading with haggling,
// the class 0 shop and the StarDock.
//
// Haggling follows haggle_model.h (fitted to the captured game's trades); the psychic probe
// judges every offer. Prices follow the port's stock, which recovers with time.
#include <algorithm>
#include <cstdio>
#include <iterator>

#include "format.h"
#include "haggle_model.h"
#include "screens.h"
#include "session.h"

namespace practice {

namespace {

// Credits per unit at a full port: what the port pays, and what it asks.
constexpr int kBuyPrice[3] = {30, 45, 120};
// Indexed by product 0 to 2. Quote uses this table when the trader buys from the port, and
// kBuyPrice when the trader sells to it.
constexpr int kSellPrice[3] = {11, 20, 59};

// Prices a whole lot from the port's Percent for the product. Selling 10 of product 0 at 50 gives
// 30*10*950/1000 = 285; buying 10 of product 0 at 50 gives 11*10*1050/1000 = 115 after integer
// truncation. The 1LL keeps the product in long long.
long long Quote(const Port& port, int product, bool traderSells, int quantity) {
    const int pct = port.Percent(product);
    const long long raw = traderSells ? 1LL * kBuyPrice[product] * quantity * (900 + pct) / 1000
                                      : 1LL * kSellPrice[product] * quantity * (1100 - pct) / 1000;
    // The floor of 1 credit keeps a tiny lot or a zero quantity from being quoted as free.
    return std::max<long long>(1, raw);
}

// What ports say when they take an offer: the phrases of the captures, port
// buying and port selling.
const char* const kPortBuys[] = {
    "Agreed! We'll purchase them!",
    "Done, we'll take the lot.",
    "FINE, we'll take them, just leave!",
    "If only more honest traders would port here, we'll take them though.",
    "Oh well, maybe I can sell these to some other fool, we'll take them.",
    "Very well, we'll buy them.",
    "You are a rogue! We'll take them anyway.",
    "You are robbing me, but we'll buy them anyway.",
    "You drive a hard bargain, but we'll take them."};
// Settle picks one entry from this list (or kPortBuys) with a deterministic index modulo the array
// size, so adding phrases changes which line a given trade shows.
const char* const kPortSells[] = {
    "(Sigh) Very well, pay up and take them away.",
    "Agreed, and a pleasure doing business with you!",
    "Cheapskate.  Here, take them and leave me alone.",
    "I PAID more than that!  But we'll sell them to you anyway.",
    "I could have twice that much in the Androcan Empire, but they're yours.",
    "I hate haggling, they're all yours.",
    "SOLD!  Come back anytime!",
    "Very well, we'll take that offer.",
    "You are a shrewd trader, they're all yours.",
    "You will put me out of business, I'll take your offer."};

// This is the limit a haggle is judged against. Haggle accepts any offer on the right side of it,
// and AnswerOffer and ProbeEstimate both take it.
long long Best(const Port& port, int product, bool traderSells, long long quote) {
    return HaggleBest(quote, port.margin[product], traderSells);
}

}  // namespace

// Stock comes back by a hundredth of the port's capacity every ten seconds of
// the game clock since the last trade there.
void Session::Recover(Port& port) {
    // Example: maxAmount 2000, lastTrade 100, now 355 gives 25 steps, adding 2000*25/100 = 500,
    // capped at maxAmount.
    const std::int64_t now = game_.Clock();
    // A port that has never been stamped (lastTrade 0) recovers nothing; this visit only stamps
    // it.
    const std::int64_t steps = port.lastTrade > 0 ? (now - port.lastTrade) / 10 : 0;
    if (steps > 0) {
        for (int p = 0; p < 3; ++p)
            port.amount[p] = static_cast<int>(
                std::min<std::int64_t>(port.maxAmount[p], port.amount[p] + port.maxAmount[p] * steps / 100));
    }
    // The stamp moves only when at least one step has passed, so visits less than ten seconds
    // apart still add up. When it moves, the leftover seconds after the last whole step are
    // dropped.
    if (port.lastTrade == 0 || steps > 0) port.lastTrade = now;
}

void Session::PortMenu() {
    Out(Echo('P'));
    const Port& port = game_.World().At(player_->sector).port;
    // With no port, this returns with no prompt of its own, and control goes back to whatever
    // called the menu.
    if (!port.present) {
        Out(std::string("\x1b[1;31mThere is no port in this sector!") + kEol + kCrLf);
        return;
    }
    // Class 9 is the only class that offers the StarDock entry; an S at any other port falls
    // through to the quit branch.
    const bool dock = port.portClass == 9;
    auto item = [](char key, const std::string& text) {
        return std::string("\x1b[35m<\x1b[32m") + key + "\x1b[35m>\x1b[32m " + text + kEol;
    };
    // phrases.md: scripts take a missing "<R> Rob this Port" for a port that cannot be robbed. The
    // captures' traders, none of them evil, never see it: here it shows to evil ones.
    const bool robbable = port.portClass >= 1 && port.portClass <= 8 && player_->alignment < 0;
    Out(kCrLf + item('A', "Attack this Port") + (robbable ? item('R', "Rob this Port") : "") +
        (dock ? item('S', "Land on the \x1b[33mStarDock") : "") +
        item('T', "Trade at this Port") + item('Q', "Quit, nevermind") + kCrLf);
    AskKey("\x1b[35mEnter your choice \x1b[1;33m[T] \x1b[0;35m? ", [this, dock](char key) {
        const char choice = Upper(key);
        // Enter takes the [T] default; only a typed T is echoed.
        if (choice == 'T' || choice == '\r') {
            Out(std::string(choice == 'T' ? "T" : "") + kEol);
            Dock();
        } else if (choice == 'S' && dock) {
            Out(Echo(key));
            StarDock();
        } else if (choice == 'R') {
            Robbery();
        } else if (choice == 'A') {
            Out(Echo(key) + "\x1b[1;31mThe port's defences are far beyond a practice ship." + kEol + kCrLf);
        } else {
            // Any key not handled above is echoed as Q and leaves the menu.
            Out(std::string("Q") + kEol + kCrLf);
        }
    });
}

void Session::Dock() {
    // Docking is refused outright at zero turns, before the turn or the ported count changes.
    if (player_->turns < 1) {
        Out(std::string("\x1b[1;31mYou don't have enough turns left to dock.") + kEol + kCrLf);
        return;
    }
    --player_->turns;
    ++player_->ported;
    Out(std::string("\x1b[1;44m<Port>") + kEol + kCrLf + "\x1b[1;5;31mDocking..." + kEol +
        "\x1b[1;33mOne turn deducted, \x1b[36m" + std::to_string(player_->turns) + "\x1b[33m turns left." + kEol + kCrLf);
    Port& port = game_.World().At(player_->sector).port;
    // Stock recovers before the report and quotes, so prices reflect the time since the last
    // trade.
    Recover(port);
    // Class 0 ports skip the commerce report, the docking log and trading entirely.
    if (port.portClass == 0) {
        SpecialPort();
        return;
    }
    // This is a reference into the game's per-sector record, so the assignment below is what the
    // next trader to dock here will see.
    std::string& lastTrader = game_.LastTraderAt(player_->sector);
    Out("\x1b[1;33mCommerce report for \x1b[36m" + port.name + "\x1b[33m: " + game_.Now() + kEol + kCrLf +
        "\x1b[35m-=-=-        Docking Log        -=-=-" + kEol +
        (lastTrader.empty() || lastTrader == player_->name ? "\x1b[32mNo current ship docking log on file." + std::string(kEol)
                                                           : "\x1b[1;36m" + lastTrader + "\x1b[0;32m just left." + kEol));
    lastTrader = player_->name;
    // insert().second is true only the first time this player docks at this sector, so the
    // experience point is given once per port.
    if (player_->portsDocked.insert(player_->sector).second) {
        ++player_->experience;
        Out(std::string("\x1b[32mFor finding this unused port you receive \x1b[1;33m1\x1b[0;32m experience point(s).") +
            kEol);
    }
    Out(kCrLf + screens::CommerceTable(port, *player_) + kCrLf);
    TradeSteps steps;
    // Sales come first in the sequence, and only for goods the player carries and the port still
    // takes. Purchases follow below for every good the port has in stock.
    for (int p = 0; p < 3; ++p) {
        if (port.Buys(p) && player_->cargo[p] > 0 && port.amount[p] > 0) steps.push_back({p, true});
    }
    for (int p = 0; p < 3; ++p) {
        if (!port.Buys(p) && port.amount[p] > 0) steps.push_back({p, false});
    }
    // The "nothing to trade" message also covers the case where every step has a Most of 0, since
    // Last(steps, 0) checks the steps after the first.
    if (steps.empty() || (Most(steps[0]) <= 0 && Last(steps, 0))) {
        Out(std::string("\x1b[1;36mYou don't have anything they want, and they don't have anything you can buy.") + kEol +
            kCrLf + screens::YouHave(*player_, true) + kCrLf);
        return;
    }
    Out(kCrLf + screens::YouHave(*player_, false) + kCrLf);
    TradeStep(std::move(steps), 0);
}

// Whether the step after `index` asks nothing more, so the "You have" line is
// the one before the command prompt and takes its colours.
bool Session::Last(const TradeSteps& steps, std::size_t index) const {
    // A later step with Most of 0 is skipped by TradeStep without a prompt, so it does not count
    // as asking anything.
    for (std::size_t next = index + 1; next < steps.size(); ++next) {
        if (Most(steps[next]) > 0) return false;
    }
    return true;
}

int Session::Most(const std::pair<int, bool>& step) const {
    const auto [product, sells] = step;
    const Port& port = game_.World().At(player_->sector).port;
    // A sale is limited by both the cargo held and how much the port will still take.
    if (sells) return std::min(player_->cargo[product], port.amount[product]);
    // Pricing 100 units and dividing keeps more precision than a one-unit quote would. Example:
    // product 1 at Percent 100 gives 2000/100 = 20 a unit; with 500 credits, 30 empty holds and 40
    // in stock, Most is 25.
    const long long unitCost = std::max<long long>(1, Quote(port, product, false, 100) / 100);
    return static_cast<int>(std::min<long long>({player_->EmptyHolds(), port.amount[product], player_->credits / unitCost}));
}

void Session::TradeStep(TradeSteps steps, std::size_t index) {
    // Each step's prompt callback calls the next index, so running past the end ends the trade
    // chain.
    if (index >= steps.size()) return;  // the command prompt follows
    const auto [product, sells] = steps[index];
    const Port& port = game_.World().At(player_->sector).port;
    const char* name = kProductNames[product];
    const int most = Most(steps[index]);
    if (sells) {
        Out("\x1b[35mWe are buying up to \x1b[1;33m" + std::to_string(port.amount[product]) +
            "\x1b[0;35m.  You have \x1b[1;33m" + std::to_string(player_->cargo[product]) + "\x1b[0;35m in your holds." + kEol);
    } else {
        // A purchase the player cannot afford or hold is skipped without a prompt. Sales always
        // prompt, since they were added only with cargo and stock on hand.
        if (most <= 0) {
            TradeStep(std::move(steps), index + 1);
            return;
        }
        Out("\x1b[35mWe are selling up to \x1b[1;33m" + std::to_string(port.amount[product]) +
            "\x1b[0;35m.  You have \x1b[1;33m" + std::to_string(player_->cargo[product]) + "\x1b[0;35m in your holds." + kEol);
    }
    const std::string prompt = std::string("\x1b[35mHow many holds of \x1b[1;36m") + name + "\x1b[0;35m do you want to " +
                               (sells ? "sell" : "buy") + " [\x1b[1;33m" + std::to_string(most) + "\x1b[0;35m]? ";
    AskLine(prompt, [this, steps, index, most, product, sells](const std::string& typed) {
        // Empty input takes the bracketed default (most). Anything larger is cut to most, and zero
        // or less skips to the next step.
        const int quantity = static_cast<int>(std::min<long long>(Number(typed, most), most));
        if (quantity <= 0) {
            Out(kCrLf + screens::YouHave(*player_, Last(steps, index)) + kCrLf);
            TradeStep(steps, index + 1);
            return;
        }
        Out("\x1b[1;36mAgreed, \x1b[33m" + std::to_string(quantity) + "\x1b[36m units." + kEol + kCrLf);
        const Port& p = game_.World().At(player_->sector).port;
        const long long quote = Quote(p, product, sells, quantity);
        // Round 0 is not final, and the opening quote is passed along as firstQuote so every later
        // counter can be measured from it.
        Haggle(steps, index, quantity, quote, Best(p, product, sells, quote), 0, false, quote);
    }, 6, true);
}

void Session::Haggle(TradeSteps steps, std::size_t index, int quantity, long long quote, long long best, int round,
                     bool final, long long firstQuote) {
    const bool sells = steps[index].second;
    // The header wording depends on whether the current price is final and on which side the port
    // is on.
    Out(std::string(final ? "\x1b[32mOur final offer is" : sells ? "\x1b[32mWe'll buy them for" : "\x1b[32mWe'll sell them for") +
        " \x1b[1;33m" + Commas(quote) + "\x1b[0;32m credits." + kEol);
    AskLine("\x1b[35mYour offer [\x1b[1;33m" + Commas(quote) + "\x1b[0;35m] ? ",
            [this, steps, index, quantity, quote, best, round, sells, final, firstQuote](const std::string& typed) {
                // Pressing Enter offers the current price, which always passes the best test only
                // when the price is already on the right side of best.
                const long long offer = Number(typed, quote);
                const int product = steps[index].first;
                // When the trader sells, the port accepts any offer up to best; when the trader
                // buys, the port accepts any offer of at least best.
                const bool good = sells ? offer <= best : offer >= best;
                // An acceptable bid the player cannot pay for repeats the same round unchanged,
                // with no refusal and no round used.
                if (good && !sells && offer > player_->credits) {
                    Out(std::string("\x1b[1;31mYou don't have that many credits!") + kEol);
                    Haggle(steps, index, quantity, quote, best, round, final, firstQuote);
                    return;
                }
                auto record = [&](const char* result) {
                    game_.Events().Write(player_->name, "haggle",
                                         Record::Field("sector", player_->sector) + ", " +
                                             Record::Field("product", std::string(RecordProduct(product))) + ", " +
                                             Record::Field("side", std::string(sells ? "sell" : "buy")) + ", " +
                                             Record::Field("quote", quote) + ", " + Record::Field("offer", offer) + ", " +
                                             Record::Field("best", best) + ", " + Record::Field("result", std::string(result)));
                };
                if (good) {
                    record("accepted");
                    Settle(steps, index, quantity, offer, best, round);
                    return;
                }
                // The probe's estimate is shown for each rejected offer here, before the port
                // answers.
                Probe(offer, best, sells);
                // game_.Chance() supplies the randomness. AnswerOffer decides between a
                // counter-offer (with its price and finality) and a refusal.
                const HaggleAnswer answer =
                    AnswerOffer(sells, firstQuote, quote, best, round, final, offer, game_.Chance());
                // Any answer other than a counter ends this product's trade, and the chain moves
                // to the next step.
                if (answer.kind != HaggleAnswer::Counter) {
                    record("refused");
                    Out(std::string("\x1b[1;31mWe're not interested.") + kEol + kCrLf +
                        screens::YouHave(*player_, Last(steps, index)) + kCrLf);
                    TradeStep(steps, index + 1);
                    return;
                }
                record("countered");
                Out(kCrLf);
                // The counter becomes the new quote and the round count goes up, while best and
                // firstQuote stay fixed for the whole haggle.
                Haggle(steps, index, quantity, answer.price, best, round + 1, answer.final, firstQuote);
            },
            9, false);
}

// "<P-Probe estimates your offer was 91.55% of best price>" when the ship has one.
void Session::Probe(long long offer, long long best, bool sells) {
    // Nothing is printed without a psychic probe or for an offer of zero or less.
    if (!player_->psychicProbe || offer <= 0) return;
    char text[24];
    // snprintf truncates within the 24 bytes rather than overrunning.
    std::snprintf(text, sizeof text, "%.2f", ProbeEstimate(offer, best, sells, game_.Chance()));
    Out(std::string("\x1b[1;36m<P-Probe estimates your offer was \x1b[33m") + text + "\x1b[36m% of best price>" + kEol);
}

void Session::Settle(const TradeSteps& steps, std::size_t index, int quantity, long long offer, long long best, int round) {
    const auto [product, sells] = steps[index];
    Port& port = game_.World().At(player_->sector).port;
    // This is recomputed with the same inputs as the opening quote, so below it tests whether the
    // player simply took the port's first price.
    const long long quote = Quote(port, product, sells, quantity);
    // Worked example for a sale: best 1000 and offer 980 gives 98%. For a purchase: best 500 and
    // offer 520 gives about 96.15%.
    const double percent = sells ? 100.0 * offer / best : 100.0 * best / offer;
    // The phrase is deterministic. Offer 285, quantity 10 and round 0 give 355, and 355 % 9 = 4
    // picks the fifth phrase in kPortBuys.
    const std::size_t pick = static_cast<std::size_t>(offer + 7 * quantity + round);
    if (sells) {
        player_->credits += offer;
        player_->cargo[product] -= quantity;
        Out(std::string("\x1b[32m") + kPortBuys[pick % std::size(kPortBuys)] + kEol);
    } else {
        player_->credits -= offer;
        player_->cargo[product] += quantity;
        Out(std::string("\x1b[32m") + kPortSells[pick % std::size(kPortSells)] + kEol);
    }
    // Stock falls on both sides: for a sale it is how many more the port will take, and for a
    // purchase it is how many it has left.
    port.amount[product] -= quantity;
    game_.Events().Write(player_->name, "trade",
                         Record::Field("sector", player_->sector) + ", " +
                             Record::Field("product", std::string(RecordProduct(product))) + ", " +
                             Record::Field("side", std::string(sells ? "sell" : "buy")) + ", " +
                             Record::Field("qty", quantity) + ", " + Record::Field("credits", offer) + ", " +
                             Record::Field("credits_after", player_->credits));
    Probe(offer, best, sells);
    // The port's own first price earns nothing.
    if (!(round == 0 && offer == quote)) {
        // Only 97% or better earns 2 points; every other accepted haggle earns 1.
        const int points = percent >= 97 ? 2 : 1;
        // The rank name is read before the points are added, so a change in name afterwards means
        // a promotion.
        const std::string rank = screens::RankName(player_->experience);
        player_->experience += points;
        Out(std::string("\x1b[32mFor your ") + (points == 2 ? "great" : "good") + " trading you receive \x1b[1;33m" +
            std::to_string(points) + "\x1b[0;32m experience point(s)." + kEol);
        if (rank != screens::RankName(player_->experience)) {
            Out(std::string("\x1b[1;5;31mYou have been promoted to ") + screens::RankName(player_->experience) + "!" + kEol);
        }
    }
    Out(kCrLf + screens::YouHave(*player_, Last(steps, index)) + kCrLf);
    TradeStep(steps, index + 1);
}

// Sol, Alpha Centauri and Rylos sell holds, fighters and shields.
void Session::SpecialPort() {
    AskKey(screens::SpecialPortReport(game_, *player_), [this](char key) {
        struct Item {
            char key;
            int price;
            const char* question;
        };
        // Fixed prices per unit, independent of the port's stock.
        static const Item kItems[] = {{'A', 785, "How many Cargo Holds do you want installed"},
                                      {'B', 224, "How many K-3A fighters do you want to buy"},
                                      {'C', 125, "How many shield points do you want to buy"}};
        const char choice = Upper(key);
        // Enter is echoed as Q and leaves, like any key not in the table.
        Out((choice == '\r' ? std::string("Q") : std::string(1, choice)) + kEol);
        for (const Item& item : kItems) {
            if (item.key != choice) continue;
            // The cap comes only from credits; holds and other limits are not checked here.
            const long long most = player_->credits / item.price;
            AskLine("\x1b[32m" + std::string(item.question) + " \x1b[1;36m(Max " + Commas(most) + ")\x1b[33m [0] \x1b[0;32m? ",
                    [this, item, most](const std::string& typed) {
                        const int count = static_cast<int>(std::min<long long>(Number(typed, 0), most));
                        player_->credits -= 1LL * count * item.price;
                        if (item.key == 'A') player_->holds += count;
                        if (item.key == 'B') player_->fighters += count;
                        if (item.key == 'C') player_->shields += count;
                        Out("\x1b[32mYou have \x1b[1;33m" + Commas(player_->credits) + "\x1b[0;32m credits." + kEol + kCrLf);
                        // After each purchase the shop report and menu are shown again, until the
                        // player picks a key not in the table.
                        SpecialPort();
                    },
                    6, true);
            // This stops the loop once the matching item has set up its question.
            return;
        }
        Out(kCrLf + screens::YouHave(*player_, true) + kCrLf);
    });
}

// Captured: "Landing on Federation StarDock.", the dock's pictures with a "[Pause]" between
// them, then "One turn deducted".
void Session::StarDock() {
    // The turn is taken before landing, but the count is shown only after the pause.
    --player_->turns;
    Out(std::string("\x1b[1;44mLanding on Federation StarDock.") + kEol + kCrLf);
    // Any key ends the pause.
    AskKey(std::string("\x1b[35m[Pause]"), [this](char) {
        Out(std::string(kEol) + "\x1b[1;33mOne turn deducted, \x1b[36m" + std::to_string(player_->turns) +
            "\x1b[33m turns left." + kEol + kCrLf);
        StarDockPrompt();
    });
}

// The StarDock's own prompt is not in the captures ("Landing on Federation
// StarDock." is): unverified.
void Session::StarDockPrompt() {
    // Q returns to the ship and H opens the emporium; any other key reprints the notice and asks
    // again.
    AskKey("\x1b[35m<\x1b[33mStarDock\x1b[35m> Where to? (\x1b[1;33m?=Help\x1b[0;35m) ", [this](char key) {
        if (Upper(key) == 'Q') {
            Out(Echo(key) + kCrLf + "\x1b[35mYou return to your ship and blast off from the StarDock." + kEol + kCrLf);
            return;
        }
        if (Upper(key) == 'H') {
            Out(Echo(key) + kCrLf);
            HardwareEmporium();
            return;
        }
        Out(Echo(key) + "\x1b[32mThe shops of this StarDock are closed for the practice run; \x1b[1;33mQ\x1b[0;32m "
                        "takes you back to your ship." + kEol + kCrLf);
        StarDockPrompt();
    });
}

}  // namespace practice
