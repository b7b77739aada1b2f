// The planet automations fed game text: the fuel a plot shows, the purchase answers, the move to
// the next product, and keys that do not depend on where the chunks are cut.
#include <gtest/gtest.h>

#include "buy_dump.h"
#include "colonizer.h"

namespace morva::planets {
namespace {

// Everything the automation posts to the user is gathered into one string that tests search.
class Messages : public UserSide {
public:
    void addText(int, const std::string& text) override { lines += text; }
    std::string lines;
};

TEST(PlotFuel, ThreeHoldsForEveryJumpBetweenIsAndTheNextQuestionMark) {
    const struct {
        const char* text;
        int fuel;
    } cases[] = {
        {"from sector 5 to sector 1 is:\r\n5 > 4 > 3 > 2 > 1\r\n\r\nComputer command [TL=00:00:00]:[5] (?=Help)? ", 12},
        {"is:\r\n8 > (2) > (1)\r\n?", 6},
        {"is:\r\n8 > 2 > 1 > 7 > 3 > 9 > 10\r\n?> >", 18},  // a ">" after the "?" is the next screen's
        {"8 > 2 > 1 ?", 0},                                   // no "is:"
        {"is: 8 > 2 > 1", 0},                                 // the plot is not over
    };
    // Fuel is three per ">" between the first "is:" and the next "?". Five sectors make four
    // jumps, so 12, and bracketed sectors still count. No "is:", or no "?" after it, gives 0.
    for (const auto& c : cases) EXPECT_EQ(PlotFuel(c.text), c.fuel) << c.text;
}

// With default settings the offer rises each round: 950, 970, 990, then the quote exactly as
// printed, comma included. A fifth round has no answer.
TEST(BuyDumpAnswer, BestWorstAndAskingPriceOnAQuoteOf1000) {
    BuyDumpSettings s;
    const char* best[] = {"950", "970", "990", "1,000"};  // the price as the game printed it
    for (int round = 1; round <= 4; ++round) EXPECT_EQ(BuyDumpAnswer(s, "1,000", round), best[round - 1]);
    EXPECT_FALSE(BuyDumpAnswer(s, "1,000", 5)) << "nothing after the fourth round";
    s.haggle = Haggling::WorstPrice;
    // Worst Price opens far above the quote: 1350 on a quote of 1000.
    EXPECT_EQ(BuyDumpAnswer(s, "1,000", 1), "1350");
    s.overpay = 5;
    // With overpay 5 the worst-price answer is 1050, 5 percent over 1000, here in round 7.
    EXPECT_EQ(BuyDumpAnswer(s, "1,000", 7), "1050");
    s.haggle = Haggling::AskingPrice;
    // Asking Price answers with the quote as a plain number, with no comma.
    EXPECT_EQ(BuyDumpAnswer(s, "1,000", 3), "1000");
    EXPECT_EQ(BuyDumpAnswer(s, "", 1), "") << "no price: Enter alone";
}

// Only the first problem is reported, in order: empty home, planet or times; no method; home not
// an integer; times not an integer; times negative. A complete form gives nothing.
TEST(ColonizeForm, ChecksInTheFormsOrder) {
    ColonizeSettings s;
    EXPECT_EQ(CheckColonizeForm(s), "You must enter the Home Sector, Planet Number and Times to Colonize Planet");
    s.home = "8";
    s.planet = "101";
    s.goMethod = 0;
    EXPECT_EQ(CheckColonizeForm(s), "You must fill in your method of colonization and where you want to place your colonists");
    s.goMethod = 3;
    s.home = "x";
    EXPECT_EQ(CheckColonizeForm(s), "The value for the home sector must be and integer");
    s.home = "8";
    s.times = "3.5";
    EXPECT_EQ(CheckColonizeForm(s), "The value for the amount of times must be and integer");
    s.times = "-5";
    EXPECT_EQ(CheckColonizeForm(s), "The value for the amount of times must be 0 or more");
    s.times = "3";
    EXPECT_FALSE(CheckColonizeForm(s));
}

TEST(BuyDumpForm, ANumberOutOfRangeIsToldItsRange) {
    const struct {
        const char* planet;
        const char* times;
        const char* message;
    } cases[] = {
        {"101", "99999999999", "The times must be a whole number from 0 to 2147483647."},
        {"0", "3", "The planet number must be a whole number from 1 to 2147483647."},
        {"101", "-1", "The times must be a whole number from 0 to 2147483647."},
    };
    // Each bad number names its allowed range. 99999999999 exceeds int, planet 0 is below its
    // minimum of 1, and times -1 is below 0.
    for (const auto& c : cases) {
        BuyDumpSettings s;
        s.planet = c.planet;
        s.times = c.times;
        s.product = 2;
        const auto problem = CheckBuyDumpForm(s);
        ASSERT_TRUE(problem) << c.planet << " " << c.times;
        EXPECT_EQ(problem->text, c.message);
    }
}

// One load warping both ways, as the game prints it after "c".
const char* const kOneLoad =
    "Computer command [TL=00:00:00]:[8] (?=Help)? Q\r\n\r\nCommand [TL=00:00:00]:[8] (?=Help)? : L\r\n"
    "Registry# and Planet Name\r\n   <101> Home\r\n\r\nLand on which planet <Q to abort> ? 101\r\n"
    "Planet command (?=help) [D] Q\r\nBlasting off from the planet.\r\n\r\n"
    "Command [TL=00:00:00]:[8] (?=Help)? : 1\r\nThat Warp Lane is not adjacent.\r\n"
    "Do you want to engage the TransWarp drive? (Y/N) [N] No\r\n"
    "Engage the Autopilot? (Y/N/Single step/Express) [Y] E\r\nArriving sector :1  Autopilot disengaging.\r\n"
    "Command [TL=00:00:00]:[1] (?=Help)? : L\r\nLand on which planet <Q to abort> ? 1\r\n"
    "There are currently 100,000 colonists ready to leave Terra.\r\n"
    "Do you wish to (L)eave or (T)ake Colonists? [T] T\r\n"
    "How many groups of Colonists do you want to take ([50] empty holds) ? \r\nThe Colonists file aboard your ship.\r\n"
    "\r\nCommand [TL=00:00:00]:[1] (?=Help)? : 8\r\nDo you want to engage the TransWarp drive? (Y/N) [N] No\r\n"
    "Engage the Autopilot? (Y/N/Single step/Express) [Y] E\r\nArriving sector :8  Autopilot disengaging.\r\n"
    "Command [TL=00:00:00]:[8] (?=Help)? : L\r\nLand on which planet <Q to abort> ? 101\r\n"
    "Planet command (?=help) [D] S\r\nDo you wish to (L)eave or (T)ake Colonists? [T] L\r\n"
    "You leave 50 groups of Colonists on the planet.\r\nPlanet command (?=help) [D] ";

// Starts a colonising run, feeds each chunk as gameChunk to one RunColonizer pass and returns
// every key sent. Each key is followed by "|", so separate sends stay distinct.
std::string Colonise(const std::vector<std::string>& chunks, Messages& user, PlanetOutcome& outcome) {
    ProgramState state;
    std::string keys;
    Colonizer run(state, user, [&keys](const std::string& k) { keys += k + "|"; });
    run.Settings() = {"8", "1", 3, 2, 2, "101"};
    EXPECT_TRUE(run.Start());
    for (const std::string& chunk : chunks) {
        state.gameChunk = chunk;
        run.RunColonizer();
    }
    outcome = run.Outcome();
    return keys;
}

TEST(Colonizer, OneLoadByWarpingSendsTheSameKeysWhereverTheChunksAreCut) {
    Messages user;
    PlanetOutcome outcome;
    const std::string whole = Colonise({kOneLoad}, user, outcome);
    EXPECT_EQ(whole, "c|q|l|101\r|q|1\r|n|e|l|1\r|\r|\r|8\r|n|e|l|101\r|snl|2\r|");
    EXPECT_EQ(outcome, PlanetOutcome::Completed);
    EXPECT_NE(user.lines.find("[MORVA INFO] Colonization Message: Done Colonizing"), std::string::npos);
    const std::string text = kOneLoad;
    // Every split into two chunks, at each byte position, must send the same keys. A prompt
    // straddling the cut may be neither missed nor answered twice.
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        Messages u;
        ASSERT_EQ(Colonise({text.substr(0, cut), text.substr(cut)}, u, outcome), whole) << "cut at " << cut;
    }
}

TEST(Colonizer, TerraShortOfColonistsTakesWhatThereIsAndEndsAtTheDropOff) {
    std::string text = kOneLoad;
    // Terra now offers 30 colonists, fewer than the 50 holds set on the panel below.
    text.replace(text.find("100,000"), 7, "30");
    Messages user;
    PlanetOutcome outcome;
    ProgramState probe;
    // A separate state gets the 50-hold panel, and the whole text arrives as one chunk.
    const std::string keys = [&] {
        ProgramState state;
        state.Panel(PanelLabel::mcTotalHolds).text = "50";
        std::string sent;
        Colonizer run(state, user, [&sent](const std::string& k) { sent += k + "|"; });
        run.Settings() = {"8", "5", 3, 2, 2, "101"};
        run.Start();
        state.gameChunk = text;
        run.RunColonizer();
        outcome = run.Outcome();
        return sent;
    }();
    // Answering the Take prompt with 30 instead of Enter shows the run took what Terra had.
    EXPECT_NE(keys.find("|1\r|\r|30\r|"), std::string::npos) << keys;
    EXPECT_EQ(outcome, PlanetOutcome::Failed);
    EXPECT_NE(user.lines.find("Colonization Error: Shutting down. No more colonists on Terra"), std::string::npos);
}

// A buy/dump run fed one chunk at a time; each chunk gives the keys it sent.
class BuyDumpKeys : public ::testing::Test {
protected:
    // The settings must be set before Start, which each test asserts succeeds.
    void Start(const std::string& planet, const std::string& times, int product) {
        run.Settings().planet = planet;
        run.Settings().times = times;
        run.Settings().product = product;
        ASSERT_TRUE(run.Start());
    }
    // The recorded keys are cleared first, so the result is only what this single Pass sent for
    // this chunk.
    std::string chunk(const std::string& text) {
        keys.clear();
        state.gameChunk = text;
        run.Pass();
        return keys;
    }
    ProgramState state;
    Messages user;
    std::string keys;
    // It is declared after state, user and keys, so they already exist when the run is built with
    // them.
    BuyDump run{state, user, [this](const std::string& k) { keys += k + "|"; }};
};

// A port that sells fewer Fuel Ore than the holds: the load still goes to the planet, then Organics.
TEST_F(BuyDumpKeys, APortRunningOutMovesToTheNextProductAfterLeavingWhatWasBought) {
    Start("101", "5", 1);
    EXPECT_EQ(chunk("Credits : 1\r\nCommand [TL=00:00:00]:[8] (?=Help)? : "), "p|t|");
    EXPECT_EQ(chunk("How many holds of Fuel Ore do you want to buy [20]? "), "\r|");
    // The first offer is 95 percent of the 400 asked, as on the quote of 1,000.
    EXPECT_EQ(chunk("We'll sell them for 400 credits.\r\nYour offer [400] ? "), "380\r|");
    // While product 1 (Fuel Ore) is being bought, Organics is refused with 0.
    EXPECT_EQ(chunk("SOLD!\r\nYou have 9,000 credits and 30 empty cargo holds.\r\n\r\n"
                    "How many holds of Organics do you want to buy [30]? "),
              "0\r|");
    EXPECT_EQ(chunk("Command [TL=00:00:00]:[8] (?=Help)? : "), "l|");
    EXPECT_NE(user.lines.find("[MORVA INFO] Buy/Dump Error. No Cargo left in port"), std::string::npos);
    EXPECT_EQ(chunk("Land on which planet <Q to abort> ? "), "101\r|");
    // On the planet, "tnl1" leaves product 1, and Enter accepts the 20 held.
    EXPECT_EQ(chunk("Planet command (?=help) [D] "), "tnl1|");
    EXPECT_EQ(chunk("How many holds of Fuel Ore do you want to leave [20]? "), "\r|");
    EXPECT_EQ(chunk("Planet command (?=help) [D] "), "q|");
    EXPECT_EQ(chunk("Command [TL=00:00:00]:[8] (?=Help)? : "), "p|t|");
    // This port had no more Fuel Ore, so the run moved to Organics: now Fuel Ore gets 0 and
    // Organics its default.
    EXPECT_EQ(run.Product(), 2);
    EXPECT_EQ(chunk("How many holds of Fuel Ore do you want to buy [50]? "), "0\r|");
    EXPECT_EQ(chunk("How many holds of Organics do you want to buy [50]? "), "\r|");
}

// Worst Price offers more than the credits cover for the load the game sized by the asking price:
// the game refuses and asks again, and the same offer again would go round for ever.
TEST_F(BuyDumpKeys, AnOverpaymentTheCreditsCannotCoverIsFollowedByTheAskingPrice) {
    run.Settings().haggle = Haggling::WorstPrice;
    run.Settings().overpay = 10;
    Start("101", "5", 2);
    EXPECT_EQ(chunk("Credits : 678\r\nCommand [TL=00:00:00]:[8] (?=Help)? : "), "p|t|");
    EXPECT_EQ(chunk("How many holds of Fuel Ore do you want to buy [32]? 0\r\n"), "0\r|");
    // One chunk can hold two prompts, and both answers are sent in order. The overpay of 10 turns
    // 675 into 743 (742.5 sent as 743).
    EXPECT_EQ(chunk("How many holds of Organics do you want to buy [32]? \r\nAgreed, 32 units.\r\n"
                    "We'll sell them for 675 credits.\r\nYour offer [675] ? "),
              "\r|743\r|");
    // Once the credits are refused, the asking price follows; repeating 743 would loop.
    EXPECT_EQ(chunk("743\r\nYou don't have that many credits!\r\nWe'll sell them for 675 credits.\r\nYour offer [675] ? "),
              "675\r|");
    EXPECT_EQ(chunk("675\r\nYou have 3 credits and 18 empty cargo holds.\r\n\r\nCommand [TL=00:00:00]:[8] (?=Help)? : "),
              "l|");
}

// The box is read as a number; the game is typed that number, not the box's commas or spaces.
TEST_F(BuyDumpKeys, ThePlanetIsTypedAsTheNumberTheFormRead) {
    Start(" 1,001", "1", 1);
    // A single chunk holding every prompt up to landing is answered in one pass, ending with the
    // planet as read.
    EXPECT_EQ(chunk("Credits : 1\r\nCommand [TL=00:00:00]:[8] (?=Help)? : p\r\n"
                    "How many holds of Fuel Ore do you want to buy [50]? \r\n"
                    "You have 9,000 credits and 0 empty cargo holds.\r\n\r\nCommand [TL=00:00:00]:[8] (?=Help)? : l\r\n"
                    "Land on which planet <Q to abort> ? "),
              "p|t|\r|l|1001\r|");
}

}  // namespace
}  // namespace morva::planets
