// Move player and escape: the keys of the chain at every chunk cut, the TransWarp question
// refused, and no autopilot answer typed at the Command prompt of an adjacent move.
#include <gtest/gtest.h>

#include "move_player.h"

namespace morva::exploration {
namespace {

const std::string kWarpTo = "\r\nWarp to which Sector? ";
const std::string kFar =
    "5\r\n<Move>\r\nWarping to Sector 5\r\n\r\nThat Warp Lane is not adjacent.\r\n\r\n"
    "Do you want to engage the TransWarp drive? (Y/N) [N] ";
const std::string kAutopilot =
    "No\r\n\r\nThe shortest path (3 hops, 9 turns) from sector 1 to sector 5 is:\r\n1 > 3 > 4 > 5\r\n\r\n"
    "Engage the Autopilot? (Y/N/Single step/Express) [Y] ";
const std::string kArrival = "E\r\n<Auto Pilot Engaging>\r\n\r\nCommand [TL=00:00:00]:[5] (?=Help)? ";

struct Chain : ::testing::Test {
    Chain() : mover(state, [this](const std::string& k) { keys += k; }) {}
    std::string Feed(const std::string& text, std::size_t cut) {
        keys.clear();
        for (const std::string& piece : {text.substr(0, cut), text.substr(cut)}) {
            state.gameChunk = piece;
            mover.Pass();
        }
        return keys;
    }
    ProgramState state;
    std::string keys;
    MovePlayer mover;
};

TEST_F(Chain, EscapeAndMoveSendTheirKeysAtEveryCut) {
    const std::string text = kWarpTo + kFar + kAutopilot + kArrival;
    const struct {
        int option;  // 0: escape
        const char* keys;
    } cases[] = {{0, "m|5\rne"}, {1, "m|5\rny"}, {2, "m|5\rns"}, {3, "m|5\rne"}};
    for (const auto& c : cases) {
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            keys.clear();
            state.game.escapeSector = 5;
            state.moveTargetSector = "5";
            if (c.option == 0) mover.StartEscape();
            else mover.StartMove(c.option);
            const std::string start = keys;
            ASSERT_EQ(start + "|" + Feed(text, cut), c.keys) << "option " << c.option << ", cut at " << cut;
            EXPECT_FALSE(mover.Active());
        }
    }
}

TEST_F(Chain, AnAdjacentMoveEndsAtItsArrivalWithoutAnAnswer) {
    state.moveTargetSector = "2";
    mover.StartMove(3);
    EXPECT_EQ(Feed(kWarpTo + "2\r\n<Move>\r\nWarping to Sector 2\r\n\r\nSector  : 2 in uncharted space.\r\n\r\n"
                   "Command [TL=00:00:00]:[2] (?=Help)? ", 20),
              "2\r");
    EXPECT_FALSE(mover.Active());
    EXPECT_EQ(Feed("Engage the Autopilot? (Y/N/Single step/Express) [Y] ", 0), "") << "the chain is over";
}

TEST_F(Chain, AStarterThatLeftTheComputerGetsItsMoveAtTheCommandPrompt) {
    std::string started;
    mover.starter = [&] { started += "q"; };
    state.game.escapeSector = 5;
    mover.StartEscape();
    EXPECT_EQ(started, "q");
    EXPECT_EQ(Feed("Q\r\n<Computer deactivated>\r\n\r\nCommand [TL=00:00:00]:[1] (?=Help)? ", 30), "m");
    EXPECT_EQ(Feed(kWarpTo + kFar + kAutopilot + kArrival, 0), "5\rne");
}

}  // namespace
}  // namespace morva::exploration
