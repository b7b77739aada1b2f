// Mega jettison fed game text: the purchases end by the holds left empty, a refusal throws the
// cargo overboard and starts again.
#include <gtest/gtest.h>

#include "mega_jettison.h"

namespace morva::trading {
namespace {

// Collects every key the run sends through its callback; Chunk hands one piece of game text to a
// single Pass and returns the keys sent during it.
class Jettison : public ::testing::Test {
protected:
    Jettison() : run(state, user, [this](const std::string& k) { keys += k; }) {
        // The total holds are set before any run starts, and the purchase amounts depend on them.
        state.Panel(PanelLabel::mcTotalHolds).text = "53";
    }
    std::string Chunk(const std::string& text) {
        keys.clear();
        state.gameChunk = text;
        run.Pass();
        return keys;
    }
    // Feeds a quote with its offer prompt and then the SOLD report, returning both answers joined
    // by '|'.
    std::string Purchase(const char* price, int emptyAfter) {
        std::string sent = Chunk(std::string("We'll sell them for ") + price + " credits.\r\nYour offer [" + price + "] ? ");
        sent += "|" + Chunk("\r\nSOLD!\r\n\r\nYou have 9,000 credits and " + std::to_string(emptyAfter) +
                            " empty cargo holds.\r\n");
        return sent;
    }
    ProgramState state;
    UserSide user;
    std::string keys;
    MegaJettison run;
};

TEST_F(Jettison, ThreePurchasesOn53HoldsEndAt26And10And0) {
    ASSERT_TRUE(run.Start());
    EXPECT_EQ(keys, "i");
    EXPECT_EQ(Chunk("Credits : 1\r\n"), "p");
    EXPECT_EQ(Chunk("Enter your choice [T] ? "), "t");
    // 27 of the 53 holds are asked for first; after each purchase the next amount follows from the
    // holds reported empty: 26 leaves room for 16, and 10 then for 10.
    EXPECT_EQ(Chunk("T\r\n<Port>\r\n"), "27\r");
    // The offer of 950 is 95 % of the 1,000 quote, as PurchaseAnswer gives for a first round.
    EXPECT_EQ(Purchase("1,000", 26), "950\r|16\r");
    EXPECT_EQ(Purchase("500", 10), "475\r|10\r");
    // With 0 holds empty, j starts the jettison instead of another purchase.
    EXPECT_EQ(Purchase("300", 0), "285\r|j");
    // y confirms the jettison and p goes back to the port, starting again.
    EXPECT_EQ(Chunk("J\r\nAre you sure? "), "yp");
    EXPECT_EQ(state.scriptCount, 1);
}

TEST_F(Jettison, CountersClimbAndARefusalStartsAgain) {
    // With only the first product enabled, every quote is for that one product.
    run.Settings().products[1].enabled = run.Settings().products[2].enabled = false;
    ASSERT_TRUE(run.Start());
    Chunk("Credits : 1\r\n");
    Chunk("Enter your choice [T] ? ");
    Chunk("<Port>\r\n");
    // Each counter raises the offer as PurchaseAnswer does for rounds 1, 2 and 3: 950, 970, 990.
    EXPECT_EQ(Chunk("We'll sell them for 1,000 credits.\r\nYour offer [1,000] ? "), "950\r");
    EXPECT_EQ(Chunk("We'll sell them for 1,000 credits.\r\nYour offer [1,000] ? "), "970\r");
    EXPECT_EQ(Chunk("Our final offer is 1,000 credits.\r\nYour offer [1,000] ? "), "990\r");
    // A refusal throws the cargo overboard, confirms, and returns to the port.
    EXPECT_EQ(Chunk("We're not interested.\r\n"), "jyp");
}

TEST_F(Jettison, DumpOnPlanetNeedsItsNumber) {
    // Dumping on a planet needs a planet number, which is not set, so Start fails and the run
    // stays inactive.
    run.Settings().dumpOnPlanet = true;
    EXPECT_FALSE(run.Start());
    EXPECT_FALSE(run.Active());
}

TEST(JettisonWindow, PreselectsWhatThePortSells) {
    // A class-1 port preselects only the third product; class 7 or an unknown class preselects all
    // three.
    EXPECT_EQ(JettisonPreselection(1), (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(JettisonPreselection(7), (std::array<bool, 3>{true, true, true}));
    EXPECT_EQ(JettisonPreselection(std::nullopt), (std::array<bool, 3>{true, true, true}));
}

}  // namespace
}  // namespace morva::trading
