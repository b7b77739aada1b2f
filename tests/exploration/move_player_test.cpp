// Move player and escape: the keys of the chain at every chunk cut, the TransWarp question
// refused, and no autopilot answer typed at the Command prompt of an adjacent move.
#include <gtest/gtest.h>

#include "move_player.h"
#include "photon.h"

namespace morva::exploration {
namespace {

// Prompts of a far move: the warp question, the non-adjacent lane with its TransWarp question, the
// autopilot route question and the arrival at 5.
const std::string kWarpTo = "\r\nWarp to which Sector? ";
const std::string kFar =
    "5\r\n<Move>\r\nWarping to Sector 5\r\n\r\nThat Warp Lane is not adjacent.\r\n\r\n"
    "Do you want to engage the TransWarp drive? (Y/N) [N] ";
const std::string kAutopilot =
    "No\r\n\r\nThe shortest path (3 hops, 9 turns) from sector 1 to sector 5 is:\r\n1 > 3 > 4 > 5\r\n\r\n"
    "Engage the Autopilot? (Y/N/Single step/Express) [Y] ";
const std::string kArrival = "E\r\n<Auto Pilot Engaging>\r\n\r\nCommand [TL=00:00:00]:[5] (?=Help)? ";

// Fixture whose Feed clears keys first and returns only the keys answered to the two chunks; cut
// must not exceed the text size, since substr throws past the end.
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
            // Both escapeSector and moveTargetSector name 5, so each starter aims at the same
            // sector.
            state.game.escapeSector = 5;
            state.moveTargetSector = "5";
            // Start sends m before any chunk, so the expected keys put it before the bar. Then
            // come 5 and a return, n to refuse TransWarp, and the autopilot answer: e for escape
            // and option 3, y for 1, s for 2.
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
    // Feed clears the m that StartMove sent, so only the typed 2 and return remain, and no
    // autopilot answer follows the arrival prompt.
    EXPECT_EQ(Feed(kWarpTo + "2\r\n<Move>\r\nWarping to Sector 2\r\n\r\nSector  : 2 in uncharted space.\r\n\r\n"
                   "Command [TL=00:00:00]:[2] (?=Help)? ", 20),
              "2\r");
    EXPECT_FALSE(mover.Active());
    EXPECT_EQ(Feed("Engage the Autopilot? (Y/N/Single step/Express) [Y] ", 0), "") << "the chain is over";
}

TEST_F(Chain, AStarterThatLeftTheComputerGetsItsMoveAtTheCommandPrompt) {
    std::string started;
    // The starter runs at once from StartEscape, and the move's m is expected only from the
    // Command prompt that follows.
    mover.starter = [&] { started += "q"; };
    state.game.escapeSector = 5;
    mover.StartEscape();
    EXPECT_EQ(started, "q");
    EXPECT_EQ(Feed("Q\r\n<Computer deactivated>\r\n\r\nCommand [TL=00:00:00]:[1] (?=Help)? ", 30), "m");
    // Cut 0 sends an empty chunk, then the rest of the chain as one.
    EXPECT_EQ(Feed(kWarpTo + kFar + kAutopilot + kArrival, 0), "5\rne");
}

}  // namespace
}  // namespace morva::exploration

namespace morva::exploration {
namespace {

// The photon chain as the edge case of its window lists it: after "c", "P", "Y", "123" + CR, "Q",
// "123" + CR, each at its prompt, wherever the chunks are cut.
TEST(Photon, KeysGoOutAtTheirPromptsAtEveryCut) {
    // The computer prompt appears twice: before the fire and before the Q that leaves the
    // computer.
    const std::string computer = "\r\nComputer command [TL=00:00:00]:[1] (?=Help)? ";
    const std::string text = "C\r\n<Computer activated>\r\n" + computer + "P\r\n<Photon Missile Launch>\r\n"
                             "Do you wish to launch a Photon Missile? (Y/N) [N] Yes\r\n"
                             "Which sector do you want to fire it into? 123\r\n\r\nPhoton Missile launched into sector 123!\r\n" +
                             computer + "Q\r\n<Computer deactivated>\r\n\r\nCommand [TL=00:00:00]:[1] (?=Help)? 123\r\n"
                             "<Move>\r\nWarping to Sector 123\r\n\r\nCommand [TL=00:00:00]:[123] (?=Help)? ";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        ProgramState state;
        std::string keys;
        PhotonInvade photon(state, [&](const std::string& k) { keys += k + "|"; });
        // Start sends c itself, before any chunk, which is why the echoed C opens the text.
        photon.Start(123);
        for (const std::string& piece : {text.substr(0, cut), text.substr(cut)}) {
            state.gameChunk = piece;
            photon.Pass();
        }
        // P and Y at the launch questions, 123 and a return as the target, Q to leave, then 123
        // and a return as the move into the sector, after which Moved is true.
        ASSERT_EQ(keys, "c|P|Y|123\r|Q|123\r|") << "cut at " << cut;
        EXPECT_FALSE(photon.Running());
        EXPECT_TRUE(photon.Moved());
    }
}

TEST(Photon, NoMissileStopsEverything) {
    ProgramState state;
    std::string keys;
    PhotonInvade photon(state, [&](const std::string& k) { keys += k; });
    photon.Start(7);
    // The missing-missile message comes between two computer prompts; the run must end with
    // cancelAll set and no Y sent.
    state.gameChunk = "\r\nComputer command [TL=00:00:00]:[1] (?=Help)? P\r\nYou do not have any Photon Missiles!\r\n"
                      "\r\nComputer command [TL=00:00:00]:[1] (?=Help)? ";
    photon.Pass();
    EXPECT_EQ(keys, "cP");
    EXPECT_FALSE(photon.Running());
    EXPECT_TRUE(state.cancelAll);
}

}  // namespace
}  // namespace morva::exploration
