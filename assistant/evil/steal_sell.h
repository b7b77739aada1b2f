// What steal-sell-move and steal-sell-transport share: the steal amount from the experience,
// the sale haggle's markups, the ship's hold check and the game's phrases both wait for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "prompt_scanner.h"

namespace morva::evil {

// Holds to steal: experience / divisor, at most 250 once its tenth (rounded) is over 250,
// rounded to the even number. Nothing when the divisor is 0.
std::optional<std::int64_t> StealAmount(double experience, double divisor);
// The amount typed at "to swipe? [N]": the game's default when the steal amount is larger.
std::int64_t SwipeAmount(std::int64_t stealAmount, std::optional<std::int64_t> maxSteal);

// The sale haggle's answer in round 1 to 4 to an offer prompt showing `priceText`: the price
// raised by the markups (1.05, 1.03, 1.01, 1 for SST; 1.06, 1.04, 1.02, 1 for SSM), rounded
// to the even number, then CR; a CR alone when the price is not a number; nothing after round 4.
std::optional<std::string> SaleAnswer(const std::string& priceText, int round, bool sst);

// "Total Holds    : 50 - Equipment=50 Empty=0": whether the holds are full of the product
// (its name and the hold count in the cargo text).
bool HoldsFullOf(const std::string& holdsValue, int product);

// The phrases of the game both automations wait for.
enum StealSellEvent {
    kCommandPrompt = 1, kPortMenu, kSellPrompt, kBuyPrompt, kQuote, kOffer, kNotInterested, kYouHave,
    kThievery, kRobOrSteal, kWhichProduct, kSwipe, kSuccess, kHolds, kEmptyHolds, kFewHolds, kBusted,
    kNothingWanted, kSellingNone, kAttack, kReceive, kRankAndExp,
    kShipScan, kPasswordPrompt, kNotAvailable, kNoPort, kFerrengi, kBreach, kRange,
};
std::vector<automation::PromptRule> StealSellRules();

}  // namespace morva::evil
