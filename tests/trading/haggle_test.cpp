// The haggle arithmetic: the counter step by how far the port moved, the rounds, the 750-credit
// rule, and the purchase answer of the buying automations.
#include <gtest/gtest.h>

#include "haggle.h"

namespace morva::automation {
namespace {

TEST(Haggle, CounterStepGrowsWithHowFarThePortMoved) {
    const struct {
        double moved, step;
    } cases[] = {{0, 17}, {37, 17}, {37.5, 50}, {49, 50}, {50, 100}, {99, 100}, {100, 150},
                 {249, 250}, {250, 300}, {299, 300}, {300, 0}, {1000, 0}};
    for (const auto& c : cases) EXPECT_EQ(CounterStep(c.moved, 50), c.step) << "moved " << c.moved;
}

TEST(Haggle, RoundsOfSendBestPrice) {
    HaggleState h;
    h.side = 0;  // the port buys: the ship's offer comes down
    h.quoteCount = 1;
    h.quote = 5000;
    BestPrice b = SendBestPrice(h, OpeningWhenPortBuys(5000, 7), true, 50);
    EXPECT_EQ(b.offer, 5350);
    h.lastOffer = b.offer;
    h.quoteCount = 2;
    h.quote = 5060;  // moved 60: between one and two times the holds
    b = SendBestPrice(h, std::nullopt, true, 50);
    EXPECT_EQ(b.offer, 5250);
    h.quoteCount = 3;
    h.quote = 5070;  // moved 10: a third of the holds
    b = SendBestPrice(h, std::nullopt, true, 50);
    EXPECT_EQ(b.offer, 5233);
    h.quoteCount = 4;  // a port that counters four times: its price is taken
    EXPECT_TRUE(SendBestPrice(h, std::nullopt, true, 50).acceptQuote);
}

TEST(Haggle, AnOfferFarFromTheQuoteIsTheQuote) {
    // No probe estimate for the product: its margin is 100 after learning.
    HaggleState h;
    h.quoteCount = 1;
    h.quote = 2000;
    h.side = 1;
    EXPECT_EQ(SendBestPrice(h, OpeningWhenPortSells(2000, 100), true, 50).offer, 2000);
    h.side = 0;
    EXPECT_EQ(SendBestPrice(h, OpeningWhenPortBuys(2000, 100), true, 50).offer, 2000);
    // Without a chosen product nothing is computed: the previous offer stands, the 750 rule too.
    h.offer = 2500;
    EXPECT_EQ(SendBestPrice(h, OpeningWhenPortBuys(2000, 7), false, 50).offer, 2500);
    h.offer = 2751;
    EXPECT_EQ(SendBestPrice(h, std::nullopt, false, 50).offer, 2000);
}

TEST(Haggle, TiesRoundToEven) {
    EXPECT_EQ(RoundEven(2.5), 2);
    EXPECT_EQ(RoundEven(3.5), 4);
    EXPECT_EQ(RoundEven(-2.5), -2);
}

TEST(Haggle, PurchaseAnswerOnAQuoteOf1000) {
    EXPECT_EQ(PurchaseAnswer("1,000", 1), "950");
    EXPECT_EQ(PurchaseAnswer("1,000", 2), "970");
    EXPECT_EQ(PurchaseAnswer("1,000", 3), "990");
    EXPECT_EQ(PurchaseAnswer("1,000", 4), "1,000");
    EXPECT_EQ(PurchaseAnswer("1,000", 5), std::nullopt);
    EXPECT_EQ(PurchaseAnswer("50", 1), "48");  // 47.5: a tie, to the even number
}

TEST(Haggle, PortClassesAndPrices) {
    const bool buys[9][3] = {{}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}};
    for (int c = 1; c <= 8; ++c)
        for (int p = 1; p <= 3; ++p) EXPECT_EQ(ClassBuys(c, p), buys[c][p - 1]) << c << " " << p;
    EXPECT_EQ(GamePrice("1,001"), 1001);
    EXPECT_EQ(GamePrice("93.46"), 93.46);
    EXPECT_EQ(GamePrice("12a"), std::nullopt);
}

}  // namespace
}  // namespace morva::automation
