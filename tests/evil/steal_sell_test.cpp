/*
 * Checks the steal-sell arithmetic and the steal-sell-transport ship rotation as plain functions.
 * It then runs the steal-sell move through a stream harness that feeds game text and collects the
 * keys sent. The move tests follow the machine prompt by prompt: a sale at the first port, then a
 * steal that is refused because its port is the one robbed last, and an Escape that stops the move
 * within a chunk.
 */
#include <gtest/gtest.h>

#include "evil_hooks.h"
#include "steal_sell.h"
#include "stream_harness.h"

namespace morva::test {
namespace {

// Each row gives experience, divisor and the expected amount. The rows show the quotient kept
// unless a tenth of it, rounded half to even, is over 250, in which case 250 is returned.
TEST(StealAmount, ExperienceOverDivisorCappedAndRoundedToEven) {
    const struct {
        double experience, divisor;
        std::int64_t amount;
    } cases[] = {
        {1000, 100, 10},
        {30000, 10, 250},   // a tenth of 3,000 is over 250
        {20000, 10, 2000},  // a tenth of 2,000 is not
        {25050, 10, 2505},  // 250.5 rounds to 250, not over
        {25150, 10, 250},   // 251.5 rounds to 252
        {250, 100, 2},      // 2.5 to the even 2
        {350, 100, 4},      // 3.5 to the even 4
    };
    for (const auto& c : cases)
        EXPECT_EQ(evil::StealAmount(c.experience, c.divisor), c.amount) << c.experience << " / " << c.divisor;
    // A zero divisor yields a result that tests false.
    EXPECT_FALSE(evil::StealAmount(1000, 0));
    EXPECT_EQ(evil::SwipeAmount(10, 8), 8) << "the game's default limits it";
    EXPECT_EQ(evil::SwipeAmount(10, 50), 10);
    EXPECT_EQ(evil::SwipeAmount(2000, 1200), 1200) << "a default of four digits is read whole";
}

TEST(SaleAnswer, MarkupsByRound) {
    // Answers end in a carriage return, and the price loses its comma first: with the flag true,
    // 1,000 gives 1050 in round 1 and 1030 in round 2; with it false, the answer falls to the
    // price itself by round 4, and round 5 gives nothing.
    EXPECT_EQ(evil::SaleAnswer("1,000", 1, true), "1050\r");
    EXPECT_EQ(evil::SaleAnswer("1,000", 2, true), "1030\r");
    EXPECT_EQ(evil::SaleAnswer("1,000", 1, false), "1060\r");
    EXPECT_EQ(evil::SaleAnswer("1,000", 3, false), "1020\r");
    EXPECT_EQ(evil::SaleAnswer("1,000", 4, false), "1000\r");
    EXPECT_EQ(evil::SaleAnswer("250", 1, true), "262\r") << "262.5 to the even 262";
    // An empty price still answers, with a bare return.
    EXPECT_EQ(evil::SaleAnswer("", 2, true), "\r");
    EXPECT_FALSE(evil::SaleAnswer("1,000", 5, true));
}

TEST(SstRotation, StopsAtTheFirstEmptyBoxAndWraps) {
    ProgramState state;
    UserSide user;
    evil::StealSellTransport sst(state, user, [](const std::string&) {});
    // Nine ships are read, Start's current one and then eight NextShip calls, so an eight-box list
    // shows its wrap back to the first.
    auto order = [&](std::array<std::string, 8> ships) {
        sst.Settings().ships = ships;
        sst.Start();
        std::string seen = sst.CurrentShip();
        for (int i = 0; i < 8; ++i) {
            sst.NextShip();
            seen += sst.CurrentShip();
        }
        return seen;
    };
    EXPECT_EQ(order({"1", "2", "3"}), "123123123");
    EXPECT_EQ(order({"1", "2", "", "4"}), "121212121") << "a gap ends the rotation";
    EXPECT_EQ(order({"1", "2", "3", "4", "5", "6", "7", "8"}), "123456781");
}

// The game's words around a robbery, as the practice server writes them.
const std::string kPrompt = "Command [TL=00:00:00]:[77] (?=Help)? : ";
const std::string kMenu = "\r\n<T> Trade at this Port\r\n<Q> Quit, nevermind\r\n\r\nEnter your choice [T] ? ";

TEST(StealSellMove, RefusesToRobThePortRobbedLast) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    evil::EvilAutomations evil(h.engine);
    h.Feed(kPrompt);
    h.Feed("\r\nSuccess! You slip away with 20 holds of Equipment.\r\n" + kPrompt);
    // The success message followed by a Command prompt at [77] is what must record the last robbed
    // sector.
    ASSERT_EQ(h.state.lastRobSector, "77");
    evil.ssm.Settings() = {"77", "78", "30", "5"};
    evil.ssm.Start();
    // Keys sent by Start are discarded, so each later check sees only the answer to one prompt.
    h.TakeSent();
    h.Feed(kPrompt);  // after the info display: the sale at port 1
    EXPECT_EQ(h.TakeSent(), "p");
    h.Feed(kMenu);
    EXPECT_EQ(h.TakeSent(), "t");
    h.Feed("\r\nHow many holds of Equipment do you want to sell [50]? ");
    EXPECT_EQ(h.TakeSent(), "\r");
    h.Feed("\r\nWe'll buy them for 1,000 credits.\r\nYour offer [1,000] ? ");
    EXPECT_EQ(h.TakeSent(), "1060\r");
    // Sold: the steal starts at the port menu.
    h.Feed("\r\nYou have 101,060 credits and 50 empty cargo holds.\r\n\r\n" + kPrompt);
    EXPECT_EQ(h.TakeSent(), "p");
    h.user.messages.clear();
    h.Feed(kMenu);
    EXPECT_EQ(h.TakeSent(), "") << "no robbery at the port robbed last";
    EXPECT_EQ(h.user.messages, std::vector<std::string>{": STOP! You just robbed here. Use another port"});
    EXPECT_FALSE(evil.ssm.Active());
    EXPECT_EQ(evil.ssm.Outcome(), evil::RunOutcome::Failed);
}

TEST(StealSellMove, EscapeStopsWithinTheChunkAndNothingMoreIsSent) {
    Harness h;
    evil::EvilAutomations evil(h.engine);
    evil.ssm.Settings() = {"77", "78", "30", "5"};
    evil.ssm.Start();
    h.Feed(kPrompt);
    EXPECT_EQ(h.TakeSent(), "ip");
    // cancelAll is set between chunks, so the next chunk must end the move before it answers the
    // menu.
    h.state.cancelAll = true;  // Escape
    h.Feed(kMenu);
    EXPECT_EQ(h.TakeSent(), "");
    EXPECT_FALSE(evil.ssm.Active());
    // The script count is expected back at -1 once the move is cancelled.
    EXPECT_EQ(h.state.scriptCount, -1);
    h.Feed(kPrompt + kMenu);
    EXPECT_EQ(h.TakeSent(), "");
}

}  // namespace
}  // namespace morva::test
