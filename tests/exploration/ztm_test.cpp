// Zero-turn mapping: course plots read whole or not at all, the ZTM table's six warps, the keys of
// a plot at every chunk cut, completion and Stop with their resume points.
#include <gtest/gtest.h>

#include <optional>

#include "course_plot.h"
#include "shown_boxes.h"
#include "sqlite_db.h"
#include "test_support.h"
#include "zero_turn_mapping.h"

namespace morva::exploration {
namespace {

using db::test::ProgramFolder;

// The plot of the capture (full.log), as plain text after "The shortest path (".
const std::string kCapturePlot =
    "11 hops, 11 turns) from sector 1 to sector 993 is:\r\n"
    "1 > (2) > (10) > (4333) > (5921) > (9273) > (1598) > (9933) > (6231) > (7688) >\r\n"
    " (7368) > (993)\r\n\r\n";

// Each case holds the text that follows "The shortest path (" and is parsed against a
// 10,000-sector universe. A case with an empty expected path must be refused. A path wrapped
// across lines still parses, even with other traffic between its lines. A plot that is cut off,
// unterminated, out of range, short of sectors or aimed at another destination gives nothing.
TEST(CoursePlot, ReadsWholePathsOnly) {
    const struct {
        const char* name;
        std::string text;
        std::vector<int> path;  // empty: no plot
    } cases[] = {
        {"capture, wrapped", kCapturePlot, {1, 2, 10, 4333, 5921, 9273, 1598, 9933, 6231, 7688, 7368, 993}},
        {"explored and not", "3 hops, 3 turns) from sector 1 to sector 67 is:\r\n1 > 23 > (45) > 67\r\n", {1, 23, 45, 67}},
        {"traffic between the lines",
         "3 hops, 3 turns) from sector 1 to sector 67 is:\r\n1 > 23 >\r\nYou recover 3 of your turns.\r\n"
         "Incoming transmission from Vex on channel 1:\r\n\x1a\x1a\x1a\r\n\r\n (45) > 67\r\n",
         {1, 23, 45, 67}},
        {"cut after a wrapped line", "3 hops, 3 turns) from sector 1 to sector 67 is:\r\n1 > 23 >\r\n", {}},
        {"last line not ended", "3 hops, 3 turns) from sector 1 to sector 67 is:\r\n1 > 23 > (45) > 6", {}},
        {"a number cut short", "3 hops, 3 turns) from sector 1 to sector 67 is:\r\n1 > 23 > (45) > 6\r\n", {}},
        {"outside the universe", "1 hops, 1 turns) from sector 1 to sector 10001 is:\r\n1 > 10001\r\n", {}},
        {"fewer sectors than hops", "4 hops, 4 turns) from sector 1 to sector 67 is:\r\n1 > 23 > (45) > 67\r\n", {}},
        {"another destination", "3 hops, 3 turns) from sector 1 to sector 68 is:\r\n1 > 23 > (45) > 67\r\n", {}},
    };
    for (const auto& c : cases) {
        // The second argument is the universe size, so sector 10001 in the "outside the universe"
        // case is past its end.
        const auto plot = ParseCoursePlot(c.text, 10000);
        if (c.path.empty()) {
            EXPECT_FALSE(plot) << c.name;
        } else {
            ASSERT_TRUE(plot) << c.name;
            EXPECT_EQ(plot->path, c.path) << c.name;
            // A path lists one more sector than it has hops: the capture has 11 hops and 12
            // sectors, from 1 through 993.
            EXPECT_EQ(plot->hops + 1, static_cast<int>(c.path.size())) << c.name;
        }
    }
    // The same capture fails against 1,000 sectors because sectors such as 4333 and 5921 exceed
    // it.
    EXPECT_FALSE(ParseCoursePlot(kCapturePlot, 1000)) << "sectors past a 1,000-sector universe";
}

// Opens the "Practice" game in the fixture's program folder pf_ and builds a ZeroTurnMapping whose
// two send callbacks both append to keys, so each test reads exactly what the run typed.
class Ztm : public ProgramFolder {
protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        Create("Practice");
        state.game.programFolder = pf_;
        ASSERT_EQ(db::OpenGame(pf_, "Practice", state.game), db::OpenOutcome::Opened);
        // Set after OpenGame so every test starts from 1000 sectors; a test that needs a smaller
        // universe overrides it again.
        state.game.universeSize = 1000;
        // run is an optional so a test can rebuild the object in place and make it read the stored
        // resume point afresh.
        run.emplace(state, user, [this](const std::string& k) { keys += k; },
                    [this](std::uint16_t c) { keys += static_cast<char>(c); });
    }
    // Clears keys, hands text to the run as the latest server output in state.gameChunk, runs one
    // Pass and returns only what that pass sent.
    std::string Chunk(const std::string& text) {
        keys.clear();
        state.gameChunk = text;
        run->Pass();
        return keys;
    }
    // Reads the ZTM table back ordered by sector, turning NULL columns into -1 so whole rows
    // compare as plain vectors.
    std::vector<std::vector<std::int64_t>> Rows() {
        auto db = sql::Database::Open(state.game.gameDatabasePath);
        auto st = db.Prepare("SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix, hops FROM ZTM ORDER BY Sector");
        std::vector<std::vector<std::int64_t>> rows;
        while (st.Step()) {
            rows.emplace_back();
            // Eight columns: Sector, the six warps, then hops.
            for (int c = 0; c < 8; ++c) rows.back().push_back(st.IsNull(c) ? -1 : st.ColumnInt64(c));
        }
        return rows;
    }
    ShownBoxes user;
    ProgramState state;
    std::string keys;
    std::optional<ZeroTurnMapping> run;
};

// The computer prompt; each time it arrives the run sends f to ask for the next plot.
const std::string kPrompt = "\r\nComputer command [TL=00:00:00]:[1] (?=Help)? ";
// Builds one whole Find Distance exchange as the server echoes it: F, the FM and TO answers, the
// given path line and the prompt again. hops fills both the hops and the turns count, so Plot(1,
// "1 > 11", 1, 11) contains "(1 hops, 1 turns) from sector 1 to sector 11 is:\r\n1 > 11\r\n".
std::string Plot(int from, const std::string& path, int hops, int to) {
    return "F\r\n<Find Distance>\r\n  FM > " + std::to_string(from) + "\r\n  TO > " + std::to_string(to) +
           "\r\n\r\nThe shortest path (" + std::to_string(hops) + " hops, " + std::to_string(hops) +
           " turns) from sector " + std::to_string(from) + " to sector " + std::to_string(to) + " is:\r\n" + path +
           "\r\n" + kPrompt;
}

// Splits one session at every byte position, from an empty first chunk to an empty second one.
// Every split must send the same keys and record one plot, so the run has to carry partial text
// from one pass to the next.
TEST_F(Ztm, OnePlotGivesTheSameKeysAndWarpsAtEveryCut) {
    const std::string session = kPrompt + Plot(1, "1 > 23 > (45) > 67", 3, 67);
    // Mode 1 walks from one till the end and keeps its point in oneTillEnd.
    run->ChooseMode(1);
    for (std::size_t cut = 0; cut <= session.size(); ++cut) {
        // Reset on every round so each round asks for the same 1 to 67 plot.
        run->oneTillEnd = 67;
        keys.clear();
        run->Start();
        ASSERT_EQ(keys, std::string("c\xc8\xc9\xca\xcb\xcc\xcd")) << "the computer, then the six keys";
        std::string sent = Chunk(session.substr(0, cut));
        sent += Chunk(session.substr(cut));
        // f opens Find Distance, 1 and 67 answer FM and TO, each ended by a carriage return, and
        // the last f starts the next request once the prompt returns.
        ASSERT_EQ(sent, "f1\r67\rf") << "cut at " << cut;
        ASSERT_EQ(run->PlotsRecorded(), 1) << "cut at " << cut;
        EXPECT_EQ(state.scriptCount, -3);
        // Ends this round's run so the next Start begins from nothing.
        run->killztm();
    }
    // Each cut recorded the same plot again, which changes nothing.
    const std::vector<std::vector<std::int64_t>> want = {{1, 23, -1, -1, -1, -1, -1, -1},
                                                           {23, 45, -1, -1, -1, -1, -1, -1},
                                                           {45, 67, -1, -1, -1, -1, -1, -1},
                                                           {67, -1, -1, -1, -1, -1, -1, 3}};
    // Path 1 > 23 > (45) > 67 gives the warps 1-23, 23-45 and 45-67, and only the destination row
    // holds hops, 3; recording the same plot once per cut added no duplicate warps.
    EXPECT_EQ(Rows(), want);
}

// Records one-hop plots from sector 1 to each of 2 through 8, each twice. Sector 1 fills its six
// warp columns with 2 to 7, the warp to 8 finds no free column, and the repeats add nothing.
TEST_F(Ztm, ASectorKeepsSixWarpsAndNoSeventh) {
    for (int to = 2; to <= 8; ++to) {
        CoursePlot p{1, to, 1, {1, to}};
        ASSERT_TRUE(RecordZtmPlot(state.game.gameDatabasePath, p, false, 0));
        ASSERT_TRUE(RecordZtmPlot(state.game.gameDatabasePath, p, false, 0)) << "a known warp changes nothing";
    }
    // The row ends in -1 because hops stays NULL for sector 1.
    EXPECT_EQ(Rows().front(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, -1}));
    EXPECT_EQ(Rows().size(), 1u) << "without hops the last sector gets no row";
}

// With 3 sectors and a saved point of 3, the first request is 1 to 3. The next target, 4, is past
// the universe. It is still sent, the completion box is shown once and the saved point stays 3.
// The run then leaves the computer with Q and sets cancelAll.
TEST_F(Ztm, TheLastPlotPastTheUniverseCompletesAndLeavesTheComputer) {
    state.game.universeSize = 3;
    ASSERT_TRUE(db::WriteGameColumn(pf_, "Practice", db::GameColumn::LastZTMFromOneTillEnd, 3));
    run->ChooseMode(1);
    run->Start();
    // The prompt alone is enough for the run to start a request.
    EXPECT_EQ(Chunk(kPrompt), "f");
    EXPECT_EQ(Chunk("F\r\n  FM > "), "1\r");
    EXPECT_EQ(Chunk("1\r\n  TO > "), "3\r");
    EXPECT_TRUE(user.shown.empty());
    // No box has been shown for the in-range plot; its prompt brings the next f.
    EXPECT_EQ(Chunk("3\r\n\r\nThe shortest path (1 hops, 1 turns) from sector 1 to sector 3 is:\r\n1 > 3\r\n" + kPrompt), "f");
    EXPECT_EQ(Chunk("F\r\n  FM > "), "1\r");
    EXPECT_EQ(Chunk("1\r\n  TO > "), "4\r") << "the request past the universe still goes out";
    EXPECT_EQ(user.shown, std::vector<std::string>{"This ZTM option has completed. Please select another ZTM option"});
    EXPECT_EQ(run->oneTillEnd, 3) << "the point last saved";
    // The server refuses sector 4, and the run answers this prompt with Q instead of another f.
    EXPECT_EQ(Chunk("4\r\nThat is not a valid sector.\r\n" + kPrompt), "Q");
    // Once the computer is deactivated and the main command prompt shows, nothing more is sent.
    EXPECT_EQ(Chunk("Q\r\n<Computer deactivated>\r\n\r\nCommand [TL=00:00:00]:[1] (?=Help)? "), "");
    EXPECT_TRUE(state.cancelAll) << "everything stops at the end of the pass";
    EXPECT_FALSE(run->Running());
    EXPECT_EQ(run->Outcome(), ZtmOutcome::Completed);
}

// Stop is pressed after 1 to 10 was asked. It stores 11 at once, yet the pending answer still
// leads to one more request, 1 to 11. oneTillEnd is set back to 9, and the run then quits the
// computer.
TEST_F(Ztm, StopWhileWaitingForThePromptPlotsOnceMoreAndResumesTwoBack) {
    ASSERT_TRUE(db::WriteGameColumn(pf_, "Practice", db::GameColumn::LastZTMFromOneTillEnd, 10));
    run->ChooseMode(1);
    run->Start();
    Chunk(kPrompt);
    Chunk("F\r\n  FM > ");
    Chunk("1\r\n  TO > ");  // 1 -> 10 asked; the point is 11
    run->Stop();
    EXPECT_EQ(db::FindGame(pf_, "Practice")->lastZTMFromOneTillEnd, 11) << "the point when Stop was pressed";
    // The 1 to 10 answer arrives after Stop, and the run still opens the next request.
    EXPECT_EQ(Chunk("10\r\n" + kPrompt), "f") << "the next pair is still asked";
    EXPECT_EQ(run->oneTillEnd, 9) << "11 chosen, set back two";
    EXPECT_EQ(Chunk("F\r\n  FM > "), "1\r");
    EXPECT_EQ(Chunk("1\r\n  TO > "), "11\r");
    // After the 1 to 11 plot the run quits rather than going on.
    EXPECT_EQ(Chunk("11\r\n" + kPrompt), "Q");
    EXPECT_EQ(Chunk("Q\r\n" + kPrompt), "Q") << "a second Q while the computer still shows";
    EXPECT_EQ(Chunk("Q\r\n" + kPrompt), "") << "never a third";
    // The main command prompt lets the stopped run finish.
    Chunk("\r\nCommand [TL=00:00:00]:[1] (?=Help)? ");
    EXPECT_FALSE(run->Running());
    EXPECT_EQ(run->Outcome(), ZtmOutcome::Stopped);
}

// For each mode, two plots are recorded after a saved point of 10. Then the run is rebuilt in
// place, with no Stop and no kill. ChooseMode must read 12, one past the 11 of the last stored
// plot.
TEST_F(Ztm, AKilledRunResumesAfterItsLastStoredPlot) {
    // No Stop, no Ctrl+C: the run ends with the process, its connection or a crash.
    const struct {
        int mode;
        db::GameColumn column;
        std::string plots;
        std::int64_t resume;
    } cases[] = {
        {1, db::GameColumn::LastZTMFromOneTillEnd, Plot(1, "1 > 23 > 10", 2, 10) + Plot(1, "1 > 11", 1, 11), 12},
        {2, db::GameColumn::LastZTMFromEndTillOne, Plot(10, "10 > 1", 1, 1) + Plot(11, "11 > 1", 1, 1), 12},
    };
    for (const auto& c : cases) {
        // Both modes start at 10: mode 1 plots 1 to 10, and mode 2 plots 10 to 1.
        ASSERT_TRUE(db::WriteGameColumn(pf_, "Practice", c.column, 10));
        run->ChooseMode(c.mode);
        run->Start();
        Chunk(kPrompt);
        Chunk(c.plots);
        EXPECT_EQ(run->PlotsRecorded(), 2) << "mode " << c.mode;
        // emplace destroys the old run and builds a new one, which has only the stored column to
        // go by.
        run.emplace(state, user, [this](const std::string& k) { keys += k; },
                    [this](std::uint16_t k) { keys += static_cast<char>(k); });
        run->ChooseMode(c.mode);
        // Mode 1 keeps its point in oneTillEnd, and mode 2 in endTillOne.
        EXPECT_EQ(c.mode == 1 ? run->oneTillEnd : run->endTillOne, c.resume) << "mode " << c.mode;
    }
}

// A stored point of 0 makes the first request 1 to 1, while txtEnd already reads 2.
TEST_F(Ztm, AFreshResumePointOfZeroPlotsOneToOneFirst) {
    ASSERT_TRUE(db::WriteGameColumn(pf_, "Practice", db::GameColumn::LastZTMFromOneTillEnd, 0));
    run->ChooseMode(1);
    EXPECT_EQ(run->txtEnd, "2");
    run->Start();
    Chunk(kPrompt);
    Chunk("F\r\n  FM > ");
    EXPECT_EQ(Chunk("1\r\n  TO > "), "1\r");
}

// cancelAll set after Start makes the very next pass send nothing.
TEST_F(Ztm, EscapeStopsWithinTheChunk) {
    run->ChooseMode(2);
    run->Start();
    state.cancelAll = true;
    EXPECT_EQ(Chunk(kPrompt), "") << "nothing more is sent";
    run->killztm();
    EXPECT_EQ(state.scriptCount, -1);
}

}  // namespace
}  // namespace morva::exploration
