// The pipeline's own steps: login answers, prompts split across chunks, blind-jump protection,
// the command prompt, the stop-all handling and the status label, chunk order.
#include <functional>

#include "stream_harness.h"

namespace morva::test {
namespace {

TEST(StreamEngine, RouteFoundWhenItsPromptIsSplitAcrossTwoChunks) {
    const std::string text =
        "\r\nThe shortest path (3 hops, 3 turns) from sector 1 to sector 993 is:\r\n"
        "1 > 2 > (10) >\r\n (993)\r\n\r\nEngage the Autopilot? (Y/N/Single step/Express) [Y] ";
    const std::size_t from = text.find("Engage");
    for (std::size_t cut = from; cut < text.size(); ++cut) {
        Harness h;
        h.state.currentSector = "1";  // the title stays while the player is not yet there
        h.Feed(text.substr(0, cut));
        h.Feed(text.substr(cut));
        ASSERT_FALSE(h.user.titles.empty()) << "cut at " << cut;
        EXPECT_EQ(h.user.titles.back(), "Route: 1 > 2 > (10) > (993)") << "cut at " << cut;
        EXPECT_EQ(h.state.routeDestination, "993");
    }
}

TEST(StreamEngine, RouteFoundInChunksOfAnySize) {
    // A course plot of the real session, its route wrapped over two lines.
    const std::string text =
        "Command [TL=11:41:59]:[1] (?=Help)? : 993\r\n<Move>\r\n"
        "\r\nThe shortest path (11 hops, 11 turns) from sector 1 to sector 993 is:\r\n"
        "1 > (2) > (10) > (4333) > (5921) > (9273) > (1598) > (9933) > (6231) > (7688) >\r\n"
        " (7368) > (993)\r\n\r\nEngage the Autopilot? (Y/N/Single step/Express) [Y] ";
    for (std::size_t size = 1; size <= 40; ++size) {
        Harness h;
        for (std::size_t p = 0; p < text.size(); p += size) h.Feed(text.substr(p, size));
        ASSERT_FALSE(h.user.titles.empty()) << "chunks of " << size;
        EXPECT_EQ(h.user.titles.back(),
                  "Route: 1 > (2) > (10) > (4333) > (5921) > (9273) > (1598) > (9933) > (6231) > (7688) > "
                  "(7368) > (993)")
            << "chunks of " << size;
        EXPECT_EQ(h.state.routeDestination, "993") << "chunks of " << size;
    }
    // A plot of the computer has no autopilot prompt: the next route is read on its own.
    Harness h;
    h.Feed("\r\nThe shortest path (1 hops, 1 turns) from sector 1 to sector 2 is:\r\n1 > 2\r\n\r\n"
           "Computer command [TL=00:00:00]:[1] (?=Help)? ");
    h.Feed("x");
    h.Feed("\r\nThe shortest path (1 hops, 1 turns) from sector 1 to sector 3 is:\r\n1 > 3\r\n");
    h.Feed("\r\n");
    h.Feed("Engage the Autopilot? (Y/N/Single step/Express) [Y] ");
    EXPECT_EQ(h.user.titles.back(), "Route: 1 > 3");
    EXPECT_EQ(h.state.routeDestination, " 3");  // the text after the last ">", as it stands
}

TEST(StreamEngine, RouteTakesOnlyItsOwnLinesWhateverComesBetween) {
    // Lines the game puts between any two others (as the practice server's chatter sends them).
    const std::vector<std::string> interjected = {
        "\x1b[1;36mGrell\x1b[0;32m warps into the sector.\r\x1b[0m\n",
        "\x1b[1;33mDeployed Fighters Report Sector \x1b[36m31\x1b[33m: \x1b[36mVex\x1b[33m's fighters sighted.\r\x1b[0m\n",
        "\x1b[35mYou recover \x1b[1;36m3\x1b[0;35m of your turns.\r\x1b[0m\n",
        "\x1b[1;33mIncoming transmission from \x1b[36mVex\x1b[33m on channel \x1b[36m1\x1b[33m:\r\x1b[0m\n"
        "\x1b[32m1 > 2 > 3\r\x1b[0m\n\r\n",
    };
    const std::vector<std::string> lines = {
        "\r\n", "The shortest path (4 hops, 4 turns) from sector 1 to sector 14 is:\r\n", "1 > (398) > (118) >\r\n",
        " (14)\r\n", "\r\n"};
    const std::string prompt = "Engage the Autopilot? (Y/N/Single step/Express) [Y] ";
    for (const std::string& line : interjected) {
        for (std::size_t at = 2; at < lines.size(); ++at) {  // after the header, inside and after the route
            std::string text;
            for (std::size_t i = 0; i < lines.size(); ++i) text += (i == at ? line : "") + lines[i];
            text += prompt;
            for (std::size_t size : {std::size_t(7), std::size_t(4096)}) {
                Harness h;
                h.state.currentSector = "1";  // the title stays while the player is not yet there
                for (std::size_t p = 0; p < text.size(); p += size) h.Feed(text.substr(p, size));
                ASSERT_FALSE(h.user.titles.empty()) << at << " " << size << " " << line;
                EXPECT_EQ(h.user.titles.back(), "Route: 1 > (398) > (118) > (14)") << at << " " << size << " " << line;
                EXPECT_EQ(h.state.routeDestination, "14") << at << " " << size << " " << line;
            }
        }
    }
}

TEST(StreamEngine, BlindJumpPromptAnsweredOnceWhereverItIsCut) {
    const std::string prompt = "Do you want to make this jump blind? ";
    for (std::size_t cut = 0; cut < prompt.size(); ++cut) {
        Harness h;
        h.Feed("<Move>\r\n");
        h.Feed(prompt.substr(0, cut));
        h.Feed(prompt.substr(cut));
        h.Feed("No\r\n");
        EXPECT_EQ(h.TakeSent(), "n") << "cut at " << cut;
        EXPECT_TRUE(h.state.moveHold);
        // A second blind prompt later is answered again, also right after the first.
        h.Feed(prompt);
        EXPECT_EQ(h.TakeSent(), "n") << "cut at " << cut;
        h.Feed(prompt);
        EXPECT_EQ(h.TakeSent(), "n") << "cut at " << cut;
        h.Feed("No\r\n");
        EXPECT_EQ(h.TakeSent(), "");
    }
}

TEST(StreamEngine, RefusedBlindJumpSaysWhyAndCostsNoTurn) {
    // The game prints "Warping to Sector" before it finds the jump blind; whether the question
    // comes in a later chunk or the same one, the turns come back and the status line says why.
    const std::string move = "<Move>\r\nWarping to Sector 993 \r\n\r\nThat Warp Lane is not adjacent.\r\n\r\n"
                             "Do you want to engage the TransWarp drive? (Y/N) [N] ";
    const std::string blind = "Yes\r\nYou do not have any fighters in Sector 993.\r\n"
                              "Do you want to make this jump blind? (Y/N) [N] ";
    for (bool together : {false, true}) {
        Harness h;
        h.Feed("Turns to Warp  : 3\r\nTurns left     : 100\r\n");
        if (together) {
            h.Feed(move + blind);
        } else {
            h.Feed(move);
            EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).text, "97");
            h.Feed(blind);
        }
        EXPECT_EQ(h.TakeSent(), "n");
        EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).text, "100") << together;
        EXPECT_NE(h.user.statusLine.find("no turn was used"), std::string::npos) << h.user.statusLine;
        // Only that move comes back: a later refusal finds nothing more to return.
        h.Feed("No\r\n\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ");
        h.Feed("Do you want to make this jump blind? (Y/N) [N] ");
        EXPECT_EQ(h.state.Panel(PanelLabel::mcTurns).text, "100");
    }
}

TEST(StreamEngine, AreYouSureAnsweredOnceEachTimeItIsAsked) {
    const std::string question = "ARE YOU SURE CAPTAIN? (Y/N) ";
    for (std::size_t cut = 0; cut < question.size(); ++cut) {
        Harness h;
        h.Feed(question.substr(0, cut));
        h.Feed(question.substr(cut));
        h.Feed("No\r\n");
        EXPECT_EQ(h.TakeSent(), "n") << "cut at " << cut;
        h.Feed(question);
        EXPECT_EQ(h.TakeSent(), "n") << "cut at " << cut;
    }
}

TEST(StreamEngine, SessionsInOneProgramDoNotShareACutColourSequence) {
    // One session's chunk ends inside a colour sequence; the other's next chunk starts a line.
    Harness one, two;
    one.Feed("Command [TL=00:00:00]:[1] (?=Help)? : \x1b[3");
    two.Feed("\r\x1b[KIncoming transmission from Alice on channel 1:\r\n");
    EXPECT_EQ(two.state.plainChunk, "\rIncoming transmission from Alice on channel 1:\r\n");
    one.Feed("3mSector  : 5 in x.\r\n");
    EXPECT_EQ(one.state.plainChunk, "Sector  : 5 in x.\r\n");
}

TEST(StreamEngine, InactivityWarningAnsweredOnlyUnderProtection) {
    for (bool protection : {true, false}) {
        Harness h;
        h.state.blindTwarpProtection = protection;
        h.Feed("\r\x1b[KINACTIVITY WARNING: you will be disconnected.\r\n");
        EXPECT_EQ(h.TakeSent(), protection ? "#" : "");
    }
}

TEST(StreamEngine, LoginAnswersWhateverTheChunkLength) {
    // The login phrase hidden in a control string leaves only the plain text around it; the
    // login starts whatever the length of that plain text (2 and 4 characters included).
    for (const char* plain : {"", "ab", "abc", "abcd", "abcde"}) {
        Harness h;
        h.Feed(std::string("\x1b]For playing your turns today,\x07") + plain);
        EXPECT_EQ(h.TakeSent(), "\r\r") << plain;
    }
    Harness h;
    h.Feed("You have been on today.\r\n");
    EXPECT_EQ(h.TakeSent(), "\r\r");
    EXPECT_EQ(h.state.loginState, 3);
    EXPECT_EQ(h.state.inGame, 1);
    h.Feed("Created by: somebody\r\n");
    EXPECT_EQ(h.TakeSent(), "cicn");
    EXPECT_EQ(h.state.loginState, 2);
    h.Feed("Display mode - Compact\r\n");
    EXPECT_EQ(h.TakeSent(), "aqq");
    EXPECT_EQ(h.state.loginState, 0);
}

TEST(StreamEngine, FirstCommandPromptOfASessionTakesOverWithoutTheLoginPhrase) {
    // A new character goes from its creation straight to the Command prompt; wherever that
    // prompt is cut, it gets the known trader's answers once, and later prompts get nothing.
    const std::string prompt = "\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ";
    for (std::size_t cut = 1; cut < prompt.size(); ++cut) {
        Harness h;
        h.engine.BeginSession();
        h.Feed("Yes\r\n");
        h.Feed(prompt.substr(0, cut));
        h.Feed(prompt.substr(cut));
        EXPECT_EQ(h.TakeSent(), "icn") << "cut at " << cut;
        EXPECT_EQ(h.state.inGame, 1);
        h.Feed("Display mode - Long\r\n" + prompt);
        h.Feed(prompt);
        EXPECT_EQ(h.TakeSent(), "qq") << "cut at " << cut;
    }
    // A known trader's login has answered already; without a session (a replay) nothing is sent.
    Harness known;
    known.engine.BeginSession();
    known.Feed("You have been on today.\r\n");
    known.Feed("Created by: somebody\r\n");
    known.Feed("Display mode - Compact\r\n");
    known.TakeSent();
    known.Feed(prompt);
    EXPECT_EQ(known.TakeSent(), "");
    Harness replay;
    replay.Feed(prompt);
    EXPECT_EQ(replay.TakeSent(), "");
    EXPECT_EQ(replay.state.inGame, 0);
    // Another prompt with "command [TL=" in it is not the one to answer at.
    Harness computer;
    computer.engine.BeginSession();
    computer.Feed("\r\nComputer command [TL=00:00:00]:[1] (?=Help)? ");
    EXPECT_EQ(computer.TakeSent(), "");
    computer.Feed("Q\r\n" + prompt);
    EXPECT_EQ(computer.TakeSent(), "icn");
}

TEST(StreamEngine, PhraseCutAcrossChunksIsAnsweredOnce) {
    const struct {
        const char* text;
        std::function<void(ProgramState&)> setup;
        const char* sent;
    } cases[] = {
        {"You must pay their toll to remain in this sector.\r\n", [](ProgramState& s) { s.game.payAllTolls = true; }, "py"},
        {"INACTIVITY WARNING: you will be disconnected.\r\n", [](ProgramState&) {}, "#"},
        {"Stop in this sector (Y,N,E,I,R,S,D,P,?) (?=Help) [N] ? ",
         [](ProgramState& s) { s.prevKey = s.lastKey = "y"; }, "y"},
        {"Display mode - Compact\r\n", [](ProgramState& s) { s.loginState = 2; }, "aqq"},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        for (std::size_t cut = 1; cut < text.size(); ++cut) {
            Harness h;
            c.setup(h.state);
            h.Feed(text.substr(0, cut));
            h.Feed(text.substr(cut));
            h.Feed("\r\n");
            EXPECT_EQ(h.TakeSent(), c.sent) << text << " cut at " << cut;
        }
        for (std::size_t size = 1; size <= 8; ++size) {
            Harness h;
            c.setup(h.state);
            for (std::size_t p = 0; p < text.size(); p += size) h.Feed(text.substr(p, size));
            EXPECT_EQ(h.TakeSent(), c.sent) << text << " in chunks of " << size;
        }
    }
}

TEST(StreamEngine, PromptCutAnywhereGivesItsContextAndSector) {
    const std::string text = "\r\nCommand [TL=00:00:00]:[1234] (?=Help)? : ";
    const std::size_t field = text.find("1234");
    for (std::size_t cut = 1; cut < text.size(); ++cut) {
        Harness h;
        h.state.moveHold = true;
        h.Feed(text.substr(0, cut));
        // Cut inside the field, the prompt gives the digits it showed so far.
        if (cut > field && cut < field + 4) {
            EXPECT_EQ(h.state.currentSector, text.substr(field, cut - field));
        }
        h.Feed(text.substr(cut));
        EXPECT_EQ(h.state.currentSector, "1234") << "cut at " << cut;
        EXPECT_EQ(h.state.promptContext, 1) << "cut at " << cut;
        EXPECT_TRUE(h.state.commandPromptActive) << "cut at " << cut;
        EXPECT_FALSE(h.state.moveHold) << "cut at " << cut;
    }
    for (std::size_t size = 1; size <= 12; ++size) {
        Harness h;
        for (std::size_t p = 0; p < text.size(); p += size) h.Feed(text.substr(p, size));
        EXPECT_EQ(h.state.currentSector, "1234") << "chunks of " << size;
        EXPECT_EQ(h.state.promptContext, 1) << "chunks of " << size;
    }
    const std::string computer = "\r\nComputer command [TL=00:00:00]:[7] (?=Help)? ";
    for (std::size_t cut = 1; cut < computer.size(); ++cut) {
        Harness h;
        h.Feed(computer.substr(0, cut));
        h.Feed(computer.substr(cut));
        EXPECT_EQ(h.state.promptContext, 2) << "cut at " << cut;
    }
}

TEST(StreamEngine, CommandPromptSetsTheSectorAlsoWhenCutInItsField) {
    Harness h;
    h.Feed("\r\nCommand [TL=00:00:00]:[1234] (?=Help)? : ");
    EXPECT_EQ(h.state.currentSector, "1234");
    h.Feed("\r\nCommand [TL=00:00:00]:[12");
    EXPECT_EQ(h.state.currentSector, "12");
    EXPECT_EQ(h.user.panel[PanelLabel::mcSector].text, "12");
    h.Feed("34] (?=Help)? : ");  // the rest of the field completes it
    EXPECT_EQ(h.state.currentSector, "1234");
    h.Feed("\r\nCommand [TL=00:00:00]:[");  // cut before the field: nothing learned yet
    EXPECT_EQ(h.state.currentSector, "1234");
    h.Feed("56] (?=Help)? : ");
    EXPECT_EQ(h.state.currentSector, "56");
    // Two prompts in one chunk: the player is at the second.
    h.Feed("Command [TL=00:00:00]:[7] (?=Help)? : 8\r\n<Move>\r\nCommand [TL=00:00:00]:[8] (?=Help)? : ");
    EXPECT_EQ(h.state.currentSector, "8");
}

TEST(StreamEngine, StopAllRunsEveryKillRoutineInOrderAfterTheBanner) {
    Harness h;
    std::vector<int> order;
    for (int k = 0; k < PipelineHooks::KillCount; ++k) h.engine.Hooks().kills[k] = [&order, k] { order.push_back(k); };
    h.state.scriptCount = 12;
    h.state.cimRunning = true;
    h.state.accumulatedText = "old text";
    h.state.cancelAll = true;  // Escape between chunks
    h.Feed("Some text\r\n");
    EXPECT_NE(h.terminal.shown.find("\x1b[31m\r\n\r\n<<< Script Cancelled >>>\r\n\x1b[0m"), std::string::npos);
    std::vector<int> expected;
    for (int k = 0; k < PipelineHooks::KillCount; ++k)
        if (k != PipelineHooks::killcim) expected.push_back(k);
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(h.state.cancelAll);
    EXPECT_FALSE(h.state.cimRunning);
    EXPECT_EQ(h.state.scriptCount, -1);
    EXPECT_EQ(h.state.accumulatedText, "");
    EXPECT_EQ(h.user.statusLabel, "No Script Running");
}

TEST(StreamEngine, StatusLabelForTheScriptCount) {
    const std::pair<int, const char*> cases[] = {
        {-1, "No Script Running"},     {-2, "Auto Explorer...."},     {-3, "Running ZTM  ...."},
        {0, "Script Count: 0"},        {999, "Script Count: 999"},    {1234, "Script Count: 1K"},
        {123456, "Script Count: 1K"},  {1234567, "Script Count: 123M"}};
    for (auto [count, label] : cases) {
        Harness h;
        h.state.scriptCount = count;
        h.Feed("x");
        EXPECT_EQ(h.user.statusLabel, label) << count;
    }
}

TEST(StreamEngine, StepHelpers) {
    ProgramState s;
    ChangeNext(s, 3, 2);
    EXPECT_TRUE(s.next[3]);
    EXPECT_TRUE(s.stepChanged);
    s.next[2] = true;
    ChangeNext(s, 23, 2);  // out of range on one side only
    EXPECT_FALSE(s.next[2]);
    s.next[21] = s.next[22] = s.next[20] = true;
    s.scriptCount = 5;
    killnext(s);
    EXPECT_EQ(s.scriptCount, -1);
    EXPECT_FALSE(s.next[3]);
    EXPECT_FALSE(s.next[20]);
    EXPECT_TRUE(s.next[21] && s.next[22]);
    const struct {
        int universe, sector;
        bool enter;
    } cases[] = {{5000, 599, true}, {5000, 600, false}, {5001, 600, true}, {20000, 5, true}};
    for (auto c : cases) {
        s.game.universeSize = c.universe;
        EXPECT_EQ(RequiresEnter(s, c.sector), c.enter) << c.universe << " " << c.sector;
    }
    EXPECT_EQ(nz("", "0"), "0");
    EXPECT_EQ(nz("12", "0"), "12");
}

TEST(StreamEngine, TollsStarDockAndChunkCommit) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    h.state.game.payAllTolls = true;
    h.Feed("You must pay their toll to remain in this sector.\r\n");
    EXPECT_EQ(h.TakeSent(), "py");
    h.Feed("         The StarDock is located in sec");
    h.Feed("tor 993.\r\n");
    // Committed at the end of the chunk: another connection sees it at once.
    EXPECT_EQ(One(h.state.game.gameDatabasePath, "SELECT Type FROM Port WHERE Sector=993"), "9");
}

TEST(StreamEngine, GameDatabaseReplacedWhileOpenIsReopened) {
    TempDir dir;
    Harness h;
    h.UseDatabase(dir.Path());
    const std::string db = h.state.game.gameDatabasePath;
    const std::string display = "\r\nSector  : 8 in space.\r\nWarps to Sector(s) :  9\r\n\r\n";
    h.Feed(display);
    EXPECT_EQ(One(db, "SELECT COUNT(*) FROM WarpUniverse"), "1");
    // "Reset Game To Empty/Clean Database": a fresh copy renamed over the file.
    const fs::path fresh = dir.Path() / "fresh.mdb";
    fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", fresh);
    fs::rename(fresh, db);
    h.Feed(display);
    EXPECT_EQ(One(db, "SELECT * FROM WarpUniverse"), "8|9|NULL|NULL|NULL|NULL|NULL");
}

TEST(StreamEngine, ChunksAreProcessedOneAtATimeInArrivalOrder) {
    Harness h;
    std::vector<std::string> seen;
    h.engine.Hooks().pairedPort = [&] {
        seen.push_back(h.state.plainChunk);
        // A chunk delivered while a step lets events run waits for the current one.
        if (seen.size() == 1) {
            h.Feed("second");
            EXPECT_EQ(h.state.plainChunk, "first");
            h.Feed("third");
        }
    };
    h.Feed("first");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second", "third"}));
}

TEST(StreamEngine, AccumulatedTextBoundedOnlyWhileNothingRuns) {
    Harness h;
    const std::string line(1000, 'x');
    for (int i = 0; i < 400; ++i) h.Feed(line);
    EXPECT_LE(h.state.accumulatedText.size(), 2 * StreamEngine::kAccumulatedLimit);
    EXPECT_GE(h.state.accumulatedText.size(), StreamEngine::kAccumulatedLimit);
    h.state.accumulatedText.clear();
    h.state.scriptCount = 0;  // an automation waits: everything since its last step stays
    for (int i = 0; i < 400; ++i) h.Feed(line);
    EXPECT_EQ(h.state.accumulatedText.size(), 400u * 1000u);
}

}  // namespace
}  // namespace morva::test
