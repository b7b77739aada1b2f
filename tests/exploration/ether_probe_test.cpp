// Ether-probe exploration: the targets (no warps known, past the last target, not seen since),
// the loop with its restock at the StarDock at every chunk cut, the failure log and completion.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "ether_probe.h"
#include "shown_boxes.h"
#include "sqlite_db.h"
#include "test_support.h"

namespace morva::exploration {
namespace {

using db::test::ProgramFolder;

// Begins with a line break, so every prompt in the texts below starts on its own line.
const std::string kPrompt = "\r\nCommand [TL=00:00:00]:[993] (?=Help)? : ";
// As probe_test and full.log show them.
std::string Launch(int remaining) {
    return "E\r\nSubSpace Ether Probe loaded in launch tube, " + std::to_string(remaining) +
           " remaining.\r\nPlease enter a destination for this probe :  ";
}
// The typed destination echoed, the probe's path through 822 to it, its self-destruct and the next
// prompt.
std::string Flight(int to) {
    return std::to_string(to) + "\r\n\r\nProbe entering sector : 822\r\n\r\nSector  : 822 in uncharted space (unexplored).\r\n" +
           "\r\nProbe entering sector : " + std::to_string(to) + "\r\n\r\nSector  : " + std::to_string(to) +
           " in uncharted space (unexplored).\r\n\r\nProbe Self Destructs\r\n" + kPrompt;
}
// With no probes left, the run lands on the StarDock, passes the Pause with a return, buys one
// probe at the Hardware Emporium and leaves with q twice.
const std::string kRestock =
    "E\r\nYou do not have any Ether Probes.\r\n" + kPrompt +
    "P\r\n<A> Attack this Port\r\n<S> Land on the StarDock\r\n<T> Trade at this Port\r\n<Q> Quit, nevermind\r\n\r\n"
    "Enter your choice [T] ? S\r\nLanding on Federation StarDock.\r\n\r\n[Pause]\r\n"
    "One turn deducted, 2988 turns left.\r\n\r\n<StarDock> Where to? (?=Help) H\r\n\r\n"
    "You have 100,000 credits.\r\n<Hardware Emporium> So what are you looking for (?) ? E\r\n\r\n"
    "We sell them for 10,000 credits each.\r\n\r\nHow many Probes do you want (Max 10) [0] ? 1\r\n"
    "You have 90,000 credits.\r\n<Hardware Emporium> So what are you looking for (?) ? Q\r\nSee you later.\r\n\r\n"
    "<StarDock> Where to? (?=Help) Q\r\n\r\nYou return to your ship and blast off from the StarDock.\r\n" + kPrompt;

class Probes : public ProgramFolder {
protected:
    // Opens a fresh Practice game with a 20-sector universe and writes warps for 1, 2, 3 and 5,
    // which the targets below skip as known; the explorer is emplaced into the optional only after
    // this setup.
    void SetUp() override {
        ProgramFolder::SetUp();
        Create("Practice");
        state.game.programFolder = pf_;
        ASSERT_EQ(db::OpenGame(pf_, "Practice", state.game), db::OpenOutcome::Opened);
        state.game.universeSize = 20;
        auto db = sql::Database::Open(state.game.gameDatabasePath);
        for (int s : {1, 2, 3, 5}) db.Prepare("INSERT INTO WarpUniverse (Sector, WarpOne) VALUES (" + std::to_string(s) + ", 1)").Run();
        run.emplace(state, user, [this](const std::string& k) { keys += k + "|"; });
    }
    void Feed(const std::string& text, std::size_t cut) {
        cut = std::min(cut, text.size());
        for (const std::string& piece : {text.substr(0, cut), text.substr(cut)}) {
            state.gameChunk = piece;
            run->Pass();
        }
    }
    ShownBoxes user;
    ProgramState state;
    std::string keys;
    std::optional<EtherProbeExplorer> run;
};

TEST_F(Probes, TargetsSkipKnownSectorsThoseSeenAndThosePastTheLastTarget) {
    run->lastTarget = "3";
    ASSERT_TRUE(run->Ok("5"));
    run->ClearTarget(6);  // a display showed it
    std::vector<int> targets;
    // GetNextEtherProbeSector returns 0 when no target is left, which ends the loop.
    for (int t = run->GetNextEtherProbeSector(); t; t = run->GetNextEtherProbeSector()) targets.push_back(t);
    // One more than asked is marked: 4, 6, 7, 8, 9 and 10; 6 was seen since.
    EXPECT_EQ(targets, (std::vector<int>{4, 7, 8, 9, 10}));
}

TEST_F(Probes, RestocksAtTheStarDockAndCompletesAtEveryCut) {
    // With lastTarget 1 and two probes asked for, the probes go to 4 and 6, since 2, 3 and 5 have
    // warps; completion follows the second flight.
    const std::string text = Launch(1) + Flight(4) + kRestock + Launch(1) + Flight(6);
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        keys.clear();
        user.shown.clear();
        run->lastTarget = "1";
        ASSERT_TRUE(run->Ok("2"));
        Feed(text, cut);
        // e and 4 launch the first probe, e finds none left, p, s, return, h, e, 1, q and q
        // restock, then e and 6 launch the second.
        ASSERT_EQ(keys, "e|4\r|e|p|s|\r|h|e|1\r|q|q|e|6\r|") << "cut at " << cut;
        EXPECT_FALSE(run->Running());
        EXPECT_TRUE(run->Completed());
        ASSERT_EQ(user.shown.size(), 1u);
        EXPECT_EQ(user.shown[0], "Ether Probe Exploration Complete");
    }
    // After completion the target file must not exist in the game folder.
    EXPECT_FALSE(std::ifstream(state.game.gameFolder + "/EtherProbeSectors.txt").good());
}

TEST_F(Probes, AMaximumTooLargeForANumberBuysWhatIsNeeded) {
    std::string restock = kRestock;
    // The Max field is widened to a number too big for 32 bits; the run still buys the one probe
    // it needs and keeps running.
    restock.replace(restock.find("(Max 10)"), 8, "(Max 99999999999)");
    ASSERT_TRUE(run->Ok("2"));
    Feed(Launch(1) + Flight(4) + restock, std::string::npos);
    EXPECT_EQ(keys, "e|4\r|e|p|s|\r|h|e|1\r|q|q|e|");
    EXPECT_TRUE(run->Running());
}

TEST_F(Probes, ADestroyedProbeIsLoggedAndNoMoneyStops) {
    ASSERT_TRUE(run->Ok("3"));
    // The probe to 4 dies in 822, and the failure line read back keeps a trailing CR.
    Feed(Launch(3) + "4\r\n\r\nProbe entering sector : 822\r\n\r\nProbe Destroyed!\r\n" + kPrompt, 10);
    std::ifstream failures(state.game.gameFolder + "/EtherProbeFailures.txt");
    std::string line;
    std::getline(failures, line);
    EXPECT_EQ(line, "Ether Probe to 4 destroyed in 822\r");
    Feed(Launch(2) + "6\r\n" + "\r\nProbe Self Destructs\r\n" + kPrompt +
             "E\r\nYou do not have any Ether Probes.\r\n" + kPrompt + "P\r\nEnter your choice [T] ? S\r\n[Pause]\r\n" +
             "<StarDock> Where to? (?=Help) H\r\n<Hardware Emporium> So what are you looking for (?) ? E\r\n" +
             "How many Probes do you want (Max 0) [0] ? ",
         50);
    // With Max 0 nothing can be bought: 0 is typed, the run is cancelled and the money message is
    // shown.
    EXPECT_EQ(keys, "e|4\r|e|6\r|e|p|s|\r|h|e|0\r|");
    EXPECT_TRUE(state.cancelAll);
    EXPECT_EQ(user.shown.back(), "You dont have enough money to buy any more ether probes");
}

TEST_F(Probes, OkRefusesAnEmptyBoxAndAGameWithoutWarps) {
    // An empty count is refused, and no key goes out here or in the warp check below.
    EXPECT_FALSE(run->Ok(""));
    EXPECT_EQ(user.shown.back(), "Error. Please fill in the number of probes to send");
    // With the warps deleted the game has no CIM data, so Ok refuses again.
    sql::Database::Open(state.game.gameDatabasePath).Prepare("DELETE FROM WarpUniverse").Run();
    EXPECT_FALSE(run->Ok("3"));
    EXPECT_EQ(user.shown.back(), "Error! No CIM data. Please run CIM first");
    EXPECT_TRUE(keys.empty());
}

}  // namespace
}  // namespace morva::exploration
