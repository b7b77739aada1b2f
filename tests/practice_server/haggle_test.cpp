// The ports' haggling against the captured game's: full.log's 71 trades, their offers made to
// our ports (as ratios of the first quote), 200 trades in all, and the answers compared with
// the answers the real ports gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "haggle_model.h"

namespace practice {
namespace {

struct CapturedTrade {
    bool traderSells = false;
    std::vector<long long> quotes;  // the port's first price and its counters
    std::vector<long long> offers;
};

// "We'll sell them for 327 credits." / "Your offer [327] ? 300" ... up to the next "Agreed, ".
std::vector<CapturedTrade> TradesOfFullLog() {
    std::ifstream in(std::string(MORVA_CAPTURES_DIR) + "/mrdon_twdata-objects_src__test__resources__full.log",
                     std::ios::binary);
    std::stringstream raw;
    raw << in.rdbuf();
    const std::string text = std::regex_replace(raw.str(), std::regex("\x1b\\[[0-9;]*[A-Za-z]"), "");
    const std::regex price("(We'll sell them for|We'll buy them for|Our final offer is) ([0-9,]+) credits");
    const std::regex offer("Your offer \\[[0-9,]+\\] \\? ([0-9]+)");
    std::vector<CapturedTrade> trades;
    std::istringstream lines(text);
    std::string line;
    CapturedTrade current;
    auto number = [](std::string s) {
        s.erase(std::remove(s.begin(), s.end(), ','), s.end());
        return std::atoll(s.c_str());
    };
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, price)) {
            if (current.quotes.empty()) current.traderSells = m[1].str() == "We'll buy them for";
            current.quotes.push_back(number(m[2].str()));
        } else if (std::regex_search(line, m, offer) && !current.quotes.empty()) {
            current.offers.push_back(number(m[1].str()));
        } else if (line.find("Agreed, ") != std::string::npos && !current.quotes.empty()) {
            trades.push_back(current);
            current = {};
        }
    }
    if (!current.quotes.empty()) trades.push_back(current);
    return trades;
}

TEST(Haggle, OurPortsAnswerTheCapturedOffersAsTheRealOnesDid) {
    const std::vector<CapturedTrade> captured = TradesOfFullLog();
    ASSERT_EQ(captured.size(), 71u);
    Rng rng(2053);
    int countered = 0, finalAtFirst = 0, acceptedAtBest = 0;
    double firstStepSum = 0, firstStepMin = 100, firstStepMax = 0, secondStepMax = 0;
    double bestMin = 100, bestMax = 0;
    const int trades = 200;
    for (int n = 0; n < trades; ++n) {
        const CapturedTrade& real = captured[n % captured.size()];
        const bool sells = real.traderSells;
        const long long first = 1000 + rng.Range(0, 40000);
        const long long best = HaggleBest(first, rng.Range(4, 9), sells);
        bestMin = std::min(bestMin, 100.0 * std::llabs(best - first) / first);
        bestMax = std::max(bestMax, 100.0 * std::llabs(best - first) / first);
        // The captured opening offer, about 8 % from the quote: every one was countered.
        const long long opening = first * real.offers[0] / real.quotes[0];
        const HaggleAnswer a = AnswerOffer(sells, first, first, best, 0, false, opening, rng);
        if (a.kind != HaggleAnswer::Counter) continue;
        ++countered;
        // Off by at most the credit a price is rounded to.
        const double credit = 100.0 / first;
        const double step = 100.0 * std::llabs(a.price - first) / first;
        EXPECT_GE(step, 0.53 - credit);
        EXPECT_LE(step, 1.43 + credit);
        firstStepSum += step;
        firstStepMin = std::min(firstStepMin, step);
        firstStepMax = std::max(firstStepMax, step);
        finalAtFirst += a.final;
        if (!a.final) {
            // The same offer again gets the second counter, its final offer.
            const HaggleAnswer b = AnswerOffer(sells, first, a.price, best, 1, false, opening, rng);
            EXPECT_EQ(b.kind, HaggleAnswer::Counter);
            EXPECT_TRUE(b.final);
            secondStepMax = std::max(secondStepMax, 100.0 * std::llabs(b.price - a.price) / first);
        }
        // The best price is taken even after the final offer: no refusal for a trader who finds it.
        acceptedAtBest += AnswerOffer(sells, first, a.price, best, 1, true, best, rng).kind == HaggleAnswer::Accept;
    }
    EXPECT_EQ(countered, trades) << "every captured opening offer is countered";
    EXPECT_EQ(acceptedAtBest, trades);
    // The first counter 0.53 to 1.43 % of the quote toward the trader (mean 1.01), the second
    // 0 to 0.10 %.
    EXPECT_LT(firstStepMin, 0.6);
    EXPECT_GT(firstStepMax, 1.35);
    EXPECT_NEAR(firstStepSum / trades, 1.0, 0.12);
    EXPECT_LE(secondStepMax, 0.11);
    // "Our final offer" at the first counter in 23 % of the trades (16 of 71).
    EXPECT_NEAR(static_cast<double>(finalAtFirst) / trades, 0.23, 0.08);
    // Accepted purchases ended 4.7 to 6.9 % under the quote: where the best sits.
    EXPECT_GE(bestMin, 4.6);
    EXPECT_LE(bestMax, 6.95);
}

TEST(Haggle, AnOfferAtTheQuoteIsTakenAtOnceAndTheProbeEstimates) {
    Rng rng(1);
    for (bool sells : {false, true}) {
        const long long best = HaggleBest(10000, 6, sells);
        EXPECT_EQ(AnswerOffer(sells, 10000, 10000, best, 0, false, 10000, rng).kind, HaggleAnswer::Accept);
        EXPECT_EQ(AnswerOffer(sells, 10000, 10000, best, 0, false, best, rng).kind, HaggleAnswer::Accept);
        // The probe tells an estimate near the true ratio, not the ratio itself.
        bool off = false;
        for (int i = 0; i < 20; ++i) {
            const double e = ProbeEstimate(best, best, sells, rng);
            EXPECT_NEAR(e, 100.0, 0.5);
            off = off || e != 100.0;
        }
        EXPECT_TRUE(off);
    }
}

}  // namespace
}  // namespace practice
