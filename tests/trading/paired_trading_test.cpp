// The paired-trading pass fed game text chunk by chunk, with a recording of the keys it sends.
#include <gtest/gtest.h>

#include "paired_form.h"
#include "paired_trading.h"

namespace morva::trading {
namespace {

// Records each message as "title|text" and answers Ok, so tests can check what the user was shown.
class Boxes : public UserSide {
public:
    MessageAnswer MessageBox(const std::string& title, const std::string& text, MessageButtons, MessageIcon) override {
        shown.push_back(title + "|" + text);
        return MessageAnswer::Ok;
    }
    std::vector<std::string> shown;
};

class Pass : public ::testing::Test {
protected:
    // The callback collects the keys sent; the settings pair sectors 10 and 11, five rounds, with
    // port 1 buying Fuel Ore and port 2 Organics.
    Pass() : paired(state, user, [this](const std::string& k) { keys += k; }) {
        state.game.universeSize = 1000;
        auto& s = paired.Settings();
        s.port1 = "10";
        s.port2 = "11";
        s.amount = "5";
        s.port1Product = 1;  // port 1 buys Fuel Ore
        s.port2Product = 2;  // port 2 buys Organics
    }
    // One chunk of game text (radio already masked); returns the keys the pass sent.
    std::string Chunk(const std::string& text) {
        keys.clear();
        state.gameChunk = text;
        paired.Pass();
        return keys;
    }
    // Builds the info screen lines the pass reads: total holds, an optional probe line, and
    // credits.
    static std::string Info(const char* holds, bool probe = true) {
        return std::string("Total Holds    : ") + holds + "\r\n" + (probe ? "Psychic Probe  : Yes\r\n" : "") +
               "Credits        : 10,000\r\n";
    }
    // Port 1 buys Fuel Ore and sells Organics; the first visit, the price taken as quoted.
    void FirstVisitAtPort1() {
        // The holds are full of Fuel Ore, which port 1 buys, so the pass answers with p.
        EXPECT_EQ(Chunk(Info("50 - Fuel Ore=50 Empty=0")), "p");
        EXPECT_EQ(Chunk("\r\nEnter your choice [T] ? "), "t");
        EXPECT_EQ(Chunk("T\r\n<Port>\r\n"), "\r");
        Chunk("Commerce report for X:\r\nFuel Ore   Buying    2030    100%      50\r\n"
              "Organics   Selling   2970    100%       0\r\nEquipment  Buying    2800    100%       0\r\n");
        Chunk("Agreed, 50 units.\r\n\r\nWe'll buy them for 1,500 credits.\r\n");
        EXPECT_EQ(Chunk("Your offer [1,500] ? "), "1500\r") << "learning: the quote itself";
        Chunk("\r\nDone, we'll take the lot.\r\n<P-Probe estimates your offer was 93.46% of best price>\r\n");
        // The sale leaves the holds empty; the next key is sent only after this line.
        EXPECT_EQ(Chunk("\r\nYou have 11,500 credits and 50 empty cargo holds.\r\n"), "\r");
    }

    ProgramState state;
    Boxes user;
    std::string keys;
    PairedTrading paired;
};

// With an amount of 0 the pass still sends p, then completes, shows a single message, and leaves
// scriptCount at -1.
TEST_F(Pass, AnAmountOf0SendsPThenCompletes) {
    paired.Settings().amount = "0";
    paired.Start(std::nullopt, std::nullopt);
    EXPECT_EQ(keys, "i");
    EXPECT_EQ(Chunk(Info("50 - Fuel Ore=50 Empty=0")), "p");
    EXPECT_EQ(paired.Outcome(), PairedOutcome::Completed);
    EXPECT_EQ(user.shown, std::vector<std::string>{"|Paired Porting Complete"});
    EXPECT_EQ(state.scriptCount, -1);
}

// A five-character amount is replaced by "1000" once the run starts; the four-character "9999"
// stays as it is.
TEST_F(Pass, AnAmountOfFiveCharactersBecomes1000) {
    for (const char* amount : {"12345", "9999"}) {
        paired.Settings().amount = amount;
        paired.Start(std::nullopt, std::nullopt);
        Chunk("Command [TL=00:00:00]:[10] (?=Help)? : ");
        EXPECT_EQ(paired.Settings().amount, std::string(amount) == "12345" ? "1000" : "9999");
    }
}

// Empty holds stop the run before any key: product 1 gives error 6 and product 3 gives error 7.
TEST_F(Pass, EmptyHoldsStopWithTheirError) {
    for (int product : {1, 3}) {
        user.shown.clear();
        paired.Settings().port1Product = product;
        paired.Start(std::nullopt, std::nullopt);
        EXPECT_EQ(Chunk(Info("50 - Empty=50")), "");
        ASSERT_EQ(user.shown.size(), 1u);
        EXPECT_EQ(user.shown[0], std::string("ATTENTION|") + PairedErrorMessage(product == 3 ? 7 : 6));
        EXPECT_FALSE(paired.Active());
    }
}

TEST_F(Pass, TheOfferAnswersThePriceOfItsOwnPrompt) {
    paired.Start(std::nullopt, std::nullopt);
    FirstVisitAtPort1();
    // The probe estimate from the first visit is stored as the margin for product 1 at port 1.
    EXPECT_DOUBLE_EQ(paired.Margin(1, 1), 93.46);
    // A quote line in one chunk, its prompt in the next, radio traffic between.
    Chunk("Agreed, 50 units.\r\n\r\nWe'll sell them for 2,000 credits.\r\n");
    Chunk("\x1a\x1a\x1a\r\nYou recover 3 of your turns.\r\n");
    // The prompt arrives cut in two; nothing is sent until "] ? " completes it.
    EXPECT_EQ(Chunk("Your offer [2,0"), "");
    EXPECT_EQ(Chunk("00] ? "), "2000\r");
    // The prompt drawn again after a message was answered already.
    EXPECT_EQ(Chunk("\r\x1b[KIncoming transmission from Vex on channel 1:\r\n\x1a\x1a\r\n\r\nYour offer [2,000] ? "), "");
}

// Each visit's probe estimate is recorded; by the return to port 1 the margins turn into how far
// each quote was from the best price.
TEST_F(Pass, HagglingAfterLearningAndAFourthCounterTakenAsIs) {
    paired.Start(std::nullopt, std::nullopt);
    FirstVisitAtPort1();
    Chunk("We'll sell them for 2,000 credits.\r\nYour offer [2,000] ? ");
    Chunk("\r\nSOLD!\r\n<P-Probe estimates your offer was 91.00% of best price>\r\n\r\nYou have 9,500 credits and 0 empty cargo holds.\r\n");
    EXPECT_EQ(Chunk("Command [TL=00:00:00]:[10] (?=Help)? : "), "");
    EXPECT_EQ(keys, "");
    // ... the move to port 2, its learning visit ...
    EXPECT_EQ(Chunk("<Move>\r\nSector  : 11 in uncharted space.\r\nWarps to Sector(s) :  10\r\n"), "p");
    Chunk("Enter your choice [T] ? ");
    Chunk("<Port>\r\n");
    Chunk("Commerce report for Y:\r\nFuel Ore   Selling   2030    100%       0\r\nOrganics   Buying    2970    100%      50\r\n"
          "Equipment  Selling   2800    100%       0\r\n");
    Chunk("We'll buy them for 3,000 credits.\r\nYour offer [3,000] ? ");
    Chunk("<P-Probe estimates your offer was 95.00% of best price>\r\nYou have 1 credits and 50 empty cargo holds.\r\n");
    Chunk("We'll sell them for 1,000 credits.\r\nYour offer [1,000] ? ");
    Chunk("<P-Probe estimates your offer was 92.00% of best price>\r\nYou have 1 credits and 0 empty cargo holds.\r\n");
    EXPECT_EQ(Chunk("Warps to Sector(s) :  11\r\n"), "p");
    Chunk("Enter your choice [T] ? ");
    Chunk("<Port>\r\nCommerce report for X:\r\n");
    // Port 1's margin becomes 100 - 93.46 = 6.54, and port 2's becomes 100 - 95 = 5.
    EXPECT_DOUBLE_EQ(paired.Margin(1, 1), 100 - 93.46);
    EXPECT_DOUBLE_EQ(paired.Margin(2, 2), 5.0);
    // Port 1 buys: quote 1,500 raised by the margin 6.54 %.
    Chunk("We'll buy them for 1,500 credits.\r\n");
    // 1,500 raised by 6.54 % is 1,598.1, sent as 1598.
    EXPECT_EQ(Chunk("Your offer [1,500] ? "), "1598\r");
    for (const char* counter : {"1,510", "1,512"}) {
        Chunk(std::string("<P-Probe estimates your offer was 104.00% of best price>\r\nWe'll buy them for ") + counter +
              " credits.\r\n");
        // The second and third counters each get a new offer, not a bare Enter accepting the
        // quote.
        EXPECT_NE(Chunk(std::string("Your offer [") + counter + "] ? "), "\r");
    }
    Chunk("Our final offer is 1,513 credits.\r\n");
    EXPECT_EQ(Chunk("Your offer [1,513] ? "), "\r") << "the fourth quote is taken";
}

TEST_F(Pass, NotInterestedStopsTheRun) {
    paired.Start(std::nullopt, std::nullopt);
    Chunk(Info("50 - Fuel Ore=50 Empty=0"));
    // The refusal arrives split across two chunks and is still recognised, giving error 1.
    Chunk("We're not interes");
    Chunk("ted.\r\n");
    EXPECT_EQ(user.shown, std::vector<std::string>{"ATTENTION|" + std::string(PairedErrorMessage(1))});
}

TEST_F(Pass, EscapeStopsWithinOneChunk) {
    paired.Start(std::nullopt, std::nullopt);
    Chunk(Info("50 - Fuel Ore=50 Empty=0"));
    // Cancel is raised between chunks; the next pass sends nothing, stops the run and reports
    // Stopped.
    state.cancelAll = true;
    EXPECT_EQ(Chunk("\r\nEnter your choice [T] ? "), "");
    EXPECT_FALSE(paired.Active());
    EXPECT_EQ(paired.Outcome(), PairedOutcome::Stopped);
}

TEST(PairedForm, TheLastRuleThatHoldsDecides) {
    // Port 1 of class 2 (buys Fuel Ore and Equipment), port 2 of class 5 (buys Organics only):
    // rules 4 and 5 hold; rule 5 (Equipment, Organics) is the later one.
    EXPECT_EQ(PairProducts(2, 5), std::make_pair(3, 2));
    // Class 6 buys only Fuel Ore, class 4 only Equipment: rule 4.
    EXPECT_EQ(PairProducts(6, 4), std::make_pair(1, 3));
    // Class 6 and class 3: rules 1 and 4 both hold; the later, rule 4, decides.
    EXPECT_EQ(PairProducts(6, 3), std::make_pair(1, 3));
    // Two ports of the same class give no pair, shown as (0, 0).
    EXPECT_EQ(PairProducts(6, 6), std::make_pair(0, 0));
    // An unknown class for either port also gives (0, 0).
    EXPECT_EQ(PairProducts(std::nullopt, 5), std::make_pair(0, 0));
}

TEST(PairedForm, ChecksInTheirOrder) {
    const struct {
        const char *a, *b, *n, *message;
    } cases[] = {{"", "", "", "Please enter 1st Sector to pair port trade at"},
                 {"5", " ", "", "Please enter 2nd Sector to pair port trade at"},
                 {"x", "6", "", "Please enter the Number of Times to Pair Port"},
                 {"x", "y", "z", "Port #1 must be an integer"},
                 {"5", "y", "z", "Port #2 must be an integer"},
                 {"5", "6", "z", "The Number of Times to Pair Port must be an integer"},
                 // A whole number out of its box's range is told the range.
                 {"-5", "6", "1", "Port #1 must be from 1 to 32767"},
                 {"5", "40000", "1", "Port #2 must be from 1 to 32767"},
                 {"5", "6", "-5", "The Number of Times to Pair Port must be 0 or more"}};
    // Each case must fail on the first check in order: empty boxes, then whole numbers, then
    // ranges, each reported with its own message.
    for (const auto& c : cases) {
        const auto m = CheckPairedForm(c.a, c.b, c.n);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->text, c.message);
    }
    // A valid form gives no message.
    EXPECT_FALSE(CheckPairedForm("5", "6", "100"));
}

TEST(PairedForm, StartsOnlyWithTwoDifferentProducts) {
    const struct {
        int first, second;
        const char* message;  // "" when the run may start
    } cases[] = {{0, 0, "Please choose what each port is Buying"},
                 {3, 0, "Please choose what each port is Buying"},
                 {0, 2, "Please choose what each port is Buying"},
                 {2, 2, "The two ports must be Buying different products"},
                 {3, 2, ""},
                 {1, 3, ""}};
    for (const auto& c : cases) {
        const auto m = CheckPairedProducts(c.first, c.second);
        // Only the start of the message is compared, up to the length of the expected text.
        EXPECT_EQ(m ? m->text.substr(0, std::string(c.message).size()) : "", c.message) << c.first << c.second;
        if (m) {
            // Every refusal has the same title.
            EXPECT_EQ(m->title, "Choose Products");
        }
    }
}

}  // namespace
}  // namespace morva::trading
