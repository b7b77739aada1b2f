/*
 * Holds the numbers and phrase list that steal-sell-move and steal-sell-transport share.
 * StealAmount turns experience into a hold count, and SwipeAmount lowers that count to the game's
 * default. SaleAnswer builds each reply in the sale haggle, and HoldsFullOf reads the "Total
 * Holds" line. StealSellRules is what both runs load into their PromptScanner to turn the game's
 * text into StealSellEvent ids.
 */
#include "steal_sell.h"

#include <algorithm>
#include <cstdio>

#include "haggle.h"
#include "text_util.h"

namespace morva::evil {

std::optional<std::int64_t> StealAmount(double experience, double divisor) {
    // A zero divisor gives no amount rather than a division by zero.
    if (divisor == 0) return std::nullopt;
    double amount = experience / divisor;
    // The cap is tested on the rounded tenth. For example, experience 300000 over divisor 100
    // gives 3000, whose tenth 300 is over 250, so the amount becomes 250. An amount of 2505 has a
    // tenth of 250.5, which rounds to 250 and is not over 250, so 2505 stays.
    if (automation::RoundEven(amount / 10) > 250) amount = 250;
    const double rounded = automation::RoundEven(amount);
    // A negative quotient gives 0, and anything above 1e9 is held at 1e9 so the cast to int64
    // cannot overflow.
    if (rounded < 0) return 0;
    return rounded > 1e9 ? static_cast<std::int64_t>(1e9) : static_cast<std::int64_t>(rounded);
}

std::int64_t SwipeAmount(std::int64_t stealAmount, std::optional<std::int64_t> maxSteal) {
    // With no default read, the steal amount goes out unchanged. A steal amount of 300 against a
    // default of 50 swipes 50.
    return maxSteal && stealAmount > *maxSteal ? *maxSteal : stealAmount;
}

std::optional<std::string> SaleAnswer(const std::string& priceText, int round, bool sst) {
    static const double kSst[] = {1.05, 1.03, 1.01, 1.0};
    static const double kSsm[] = {1.06, 1.04, 1.02, 1.0};
    // Both tables are indexed by round - 1, so round 1 takes the largest markup and round 4 offers
    // the price itself.
    if (round < 1 || round > 4) return std::nullopt;
    const auto price = automation::GamePrice(priceText);
    if (!price) return std::string("\r");
    // For example, a price of 1000 in round 1 of SST gives 1000 * 1.05 = 1050, sent as "1050\r".
    // SSM's round 2 gives 1040.
    const double offer = automation::RoundEven(*price * (sst ? kSst : kSsm)[round - 1]);
    char buf[32];
    // %.0f prints the already rounded value with no decimals and no thousands separators.
    std::snprintf(buf, sizeof buf, "%.0f", offer);
    return std::string(buf) + "\r";
}

bool HoldsFullOf(const std::string& holdsValue, int product) {
    // The count is the text up to the next space; the cargo text the 15 characters after " - ".
    const std::string v = text::TrimCopy(holdsValue);
    // Trace for "50 - Equipment=50 Empty=0": the count is "50" and the cargo text is "Equipment=50
    // Em". That text holds both the product name and "50", so the result is true.
    const std::size_t space = v.find(' ');
    // The count is at most three characters, and with no space at all the first three characters
    // are taken.
    const std::string count = v.substr(0, std::min<std::size_t>(space, 3));
    const std::size_t dash = v.find(" - ");
    if (count.empty() || dash == std::string::npos) return false;
    const std::string cargo = v.substr(dash + 3, 15);
    return text::IHas(cargo, automation::ProductName(product)) && cargo.find(count) != std::string::npos;
}

std::vector<automation::PromptRule> StealSellRules() {
    // Several rules share an id, so either wording raises the same event. Rules with an end text
    // carry the text between start and end as the event's value, which the runs read as e.value.
    return {
        // The command prompt, not the computer's ("Computer command [TL=").
        {kCommandPrompt, "Command [TL=", "", 80, true},
        // "Enter your choice [T] ?" of the port menu.
        {kPortMenu, "Enter your choice [T]"},
        // "How many holds of Equipment do you want to sell [50]?"
        {kSellPrompt, "do you want to sell [", "]", 12},
        {kBuyPrompt, "do you want to buy [", "]", 12},
        {kQuote, "We'll buy them for ", " credits", 16},
        {kQuote, "We'll sell them for ", " credits", 16},
        {kQuote, "Our final offer is ", " credits", 16},
        // "Your offer [1,001] ? "
        {kOffer, "Your offer [", "]", 16},
        {kNotInterested, "We're not interested."},
        {kYouHave, "You have "},
        {kThievery, "<Thievery>"},
        {kRobOrSteal, "teal product?"},
        {kRobOrSteal, "(R)ob this port, (S)teal product"},
        {kWhichProduct, "Which product?"},
        // "How many holds of Equipment do you want to swipe? [50]"
        {kSwipe, "to swipe? [", "]", 12},
        {kSuccess, "Success!"},
        {kHolds, "Total Holds    : ", "\r", 60},
        {kEmptyHolds, "have that many empty holds!"},
        {kFewHolds, "aren't that many holds of "},
        {kBusted, "you're Bust"},
        {kBusted, "caught stealing here before"},
        {kBusted, "the guards saw you last time"},
        {kNothingWanted, "You don't have anything they want,"},
        {kSellingNone, "Selling   0"},
        {kAttack, "is powering up weapons systems!"},
        // "... and you receive 5 experience point(s)."
        {kReceive, "and you receive ", " exper", 12},
        // "Rank and Exp   : 3,000 points, Alignment=-1000"
        {kRankAndExp, "Rank and Exp   : ", " poi", 16},
        {kShipScan, "--<  Available Ship Scan  >--"},
        {kPasswordPrompt, "password"},
        {kNotAvailable, "not an available ship."},
        {kNoPort, "no port in this sector"},
        {kFerrengi, "Ferrengi Ship Encountered"},
        {kBreach, "SECURITY BREACH!"},
        {kRange, " only has a transport range of "},
    };
}

}  // namespace morva::evil
