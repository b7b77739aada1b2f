// How a port answers an offer, fitted to the 71 trades of full.log (the captured game):
//   - the hidden best price sits 4.7 to 6.9 % better for the trader than the first quote (the
//     port's margin decides where); an offer at or inside it is taken, an offer at the quote
//     at once;
//   - an offer beyond it is countered: the first counter moves 0.53 to 1.43 % of the first quote
//     toward the trader, the second 0 to 0.10 % (the same price now and then); the port speaks
//     at most three times, and says "Our final offer" at its first counter in about a quarter
//     of the trades, else at its second;
//   - an offer more than 15 % beyond the best, or beyond it after the final offer, is refused.
#pragma once

#include "rng.h"

namespace practice {

struct HaggleAnswer {
    enum Kind { Accept, Counter, Refuse } kind = Refuse;
    long long price = 0;  // the counter
    bool final = false;   // the counter is "Our final offer"
};

// The best price a port takes, from its first quote and its margin for the product (4 to 9).
long long HaggleBest(long long firstQuote, int margin, bool traderSells);

// The port's answer to an offer made at its quote `quote` after `round` counters; `final`
// when that quote was its final offer.
HaggleAnswer AnswerOffer(bool traderSells, long long firstQuote, long long quote, long long best, int round, bool final,
                         long long offer, Rng& rng);

// What the psychic probe prints of an offer: the ratio to the best price in percent, as an
// estimate (within half a point of the true ratio; no capture shows how far off the game's is).
double ProbeEstimate(long long offer, long long best, bool traderSells, Rng& rng);

}  // namespace practice
