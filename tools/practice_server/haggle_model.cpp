/*
 * Models a port's haggling. HaggleBest fixes the hidden best price, AnswerOffer replies to each
 * offer from the round and the last quote, and ProbeEstimate reports the ratio with noise.
 */
#include "haggle_model.h"

#include <algorithm>

namespace practice {

long long HaggleBest(long long firstQuote, int margin, bool traderSells) {
    // Margins 4..9 spread over 4.7..6.9 %, in hundredths of a percent.
    const long long basisPoints = 470 + (std::clamp(margin, 4, 9) - 4) * 44;
    return traderSells ? firstQuote + firstQuote * basisPoints / 10000
                       : std::max<long long>(1, firstQuote - firstQuote * basisPoints / 10000);
}

HaggleAnswer AnswerOffer(bool traderSells, long long firstQuote, long long quote, long long best, int round, bool final,
                         long long offer, Rng& rng) {
    HaggleAnswer a;
    const bool good = traderSells ? offer <= best : offer >= best;
    if (good) {
        a.kind = HaggleAnswer::Accept;
        return a;
    }
    const bool farOff = traderSells ? offer * 100 > best * 115 : offer * 100 < best * 85;
    // A fresh answer's kind is Refuse, so returning it here refuses the offer.
    if (farOff || final) return a;
    // To the nearest credit.
    const long long move = round == 0 ? std::max(1LL, (firstQuote * rng.Range(53, 143) + 5000) / 10000)
                                      : (firstQuote * rng.Range(0, 10) + 5000) / 10000;
    a.kind = HaggleAnswer::Counter;
    a.price = traderSells ? std::min(best, quote + move) : std::max(best, quote - move);
    a.final = round + 1 >= 2 || rng.Chance(23);
    return a;
}

double ProbeEstimate(long long offer, long long best, bool traderSells, Rng& rng) {
    const double exact = traderSells ? 100.0 * offer / best : 100.0 * best / offer;
    return exact + rng.Range(-50, 50) / 100.0;
}

}  // namespace practice
