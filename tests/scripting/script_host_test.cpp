// The runner and the host together: real REXX scripts run by Regina, answered on this thread.
#include <signal.h>

#include <filesystem>
#include <thread>

#include "morva_support.h"
#include "script_harness.h"
#include "sqlite_db.h"

namespace morva::test {
namespace {

namespace fs = std::filesystem;

// The fixture uses the real host and runner, and everything the runner posts is answered here
// through ui. The host is declared last, so it is built after the queue, state and side it uses
// and destroyed before them.
class ScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("morva_script_test_" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // A script that is still running is stopped, and its end is pumped, so no script is left
        // running while the next test starts or the folder is removed.
        if (host.Running()) {
            host.StopScript();
            ui.Pump([&] { return side.ended; }, 5000);
        }
        fs::remove_all(folder);
    }
    void Start(const std::string& text) {
        // Every start overwrites t.zrx, which lets a test run several scripts one after another.
        ASSERT_TRUE(host.StartScript(WriteScript(folder, "t.zrx", text)));
    }
    void Feed(const std::string& text) {
        // Text goes in one byte at a time, as bytes come from the game; responses can fire inside
        // this call without any pumping.
        for (char c : text) host.FeedScriptChar(c);
    }
    // The end is reported through a posted call, so the queue must be pumped until ScriptEnded
    // sets ended.
    bool Finish(int ms = 10000) { return ui.Pump([&] { return side.ended; }, ms); }
    // Until the script waits for text, a window or the end of a pause.
    bool UntilWaiting() { return ui.Pump([] { return MORVAScripting_StillWaiting() == 1; }); }

    fs::path folder;
    ProgramState state;
    RecordingSide side;
    UiQueue ui;
    ScriptHost host{state, side, ui.Poster()};
};

// ^(hh) gives the byte with the two hex digits hh, ^M gives CR (or LF when lf is true), ^^ gives a
// caret, and ^G through ^[ give control bytes; lower-case hex digits, an unknown letter and a
// trailing caret are all kept as typed.
TEST(DecodeCarets, Table) {
    const struct {
        const char* in;
        bool lf;
        std::string out;
    } cases[] = {
        {"^(41)^M", false, "A\r"},
        {"^M", true, "\n"},
        {"a^^b", false, "a^b"},
        {"^G^H^I^[^J^~", false, std::string("\x07\x08\x09\x1b\x0a\x1e")},
        {"^(4a)", false, "^(4a)"},  // lower-case hexadecimal digits are not read
        {"x^", false, "x^"},
        {"^q", false, "^q"},
    };
    for (const auto& c : cases) EXPECT_EQ(ScriptHost::DecodeCarets(c.in, c.lf), c.out) << c.in;
}

TEST_F(ScriptTest, WaitForTextAlreadyReceivedConsumesThroughFirstOccurrence) {
    Start("say 'W' ZocWait('sector')\ncall ZocWait 'never seen'\n");
    // The wait ignores case and consumes through the first match, "Sector"; what is left is kept
    // in upper case, " 1 SECTOR 2".
    Feed("xxSector 1 sector 2");  // before the wait is answered; matched in upper case
    ASSERT_TRUE(ui.Pump([&] { return side.shown.find("W 0") != std::string::npos; }));
    ui.Settle();
    EXPECT_EQ(host.ReceivedText(), " 1 SECTOR 2");
}

// In "xxBxxA", B starts at 2 and A at 5, so the first call answers 1. The remaining "xxA" starts
// both XXA and XX at 0; the tie goes to the first, and its longer match leaves nothing behind.
TEST_F(ScriptTest, WaitForOneOfTakesEarliestStartAndTieGoesToFirst) {
    Start("say 'M' ZocWaitMux('A', 'B')\nsay 'T' ZocWaitMux('XXA', 'XX')\ncall ZocWait 'never seen'\n");
    Feed("xxBxxA");
    ASSERT_TRUE(ui.Pump([&] { return side.shown.find("M 1") != std::string::npos; }));
    ASSERT_TRUE(ui.Pump([&] { return side.shown.find("T 0") != std::string::npos; }));
    ui.Settle();
    EXPECT_EQ(host.ReceivedText(), "");
}

TEST_F(ScriptTest, WaitAnsweredByLaterTextAndTimeoutAnswers640) {
    // The text arrives only after the wait is set up, and "quit?" matches "Quit?" ignoring case,
    // giving 1; then a one-second timeout makes the never-matched wait answer 640, and the script
    // still ends with code 0.
    Start("say 'M' ZocWaitMux('Command', 'Quit?')\ncall ZocTimeout 1\nsay 'T' ZocWait('never seen')\n");
    ui.Settle(200);
    Feed("Are you sure you want to quit? (Y/N)");
    ASSERT_TRUE(ui.Pump([&] { return side.shown.find("M 1") != std::string::npos; }));
    ASSERT_TRUE(Finish());
    EXPECT_NE(side.shown.find("T 640"), std::string::npos);
    EXPECT_EQ(side.endCode, 0);
}

// The runner times out before the host hears of it, and "late" then arrives. The script must still
// see 640, and the late text must not become the answer to ZocGetInfo, which gets its own reply.
TEST_F(ScriptTest, TextArrivingAsAWaitTimesOutAnswersNoOtherCommand) {
    Start("call ZocTimeout 1\nr1 = ZocWait('late')\nr2 = ZocGetInfo()\nsay r1 r2\n");
    ui.Settle(200);  // the wait is set up
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));  // it times out; the host has not heard yet
    Feed("late");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The host now hears of the timeout; the script then reads what it was told.
    ui.RunOne();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.shown, "640 WINNT 4.00\r\n");
}

// Nothing is pumped for the whole second, so the host never handles the timeout before "late"
// arrives; the wait then takes that text and answers 0.
TEST_F(ScriptTest, AWaitTheHostHearsOfLateStillTakesItsText) {
    Start("call ZocTimeout 1\nr1 = ZocWait('late')\nr2 = ZocGetInfo()\nsay r1 r2\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));  // the program was busy the whole second
    Feed("late");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.shown, "0 WINNT 4.00\r\n");
}

// A bare CR LF ends no line wait, because the line is empty, and unterminated text does not end it
// either; only the line feed after the sector line does.
TEST_F(ScriptTest, LineWaitEndsOnlyAtALineFeedAfterANonEmptyLine) {
    Start("call ZocWaitLine\nsay 'L[' || ZocLastLine() || ']'\n");
    ui.Settle(200);
    Feed("\r\n");
    ui.Settle(200);
    Feed("Sector  : 1 in uncharted space");
    ui.Settle(200);
    // No output yet: the sector line has no line feed so far.
    EXPECT_EQ(side.shown.find("L["), std::string::npos);
    Feed("\r\n");
    ASSERT_TRUE(Finish());
    // The line as received; only the waits ignore case.
    EXPECT_NE(side.shown.find("L[Sector  : 1 in uncharted space]"), std::string::npos) << side.shown;
}

TEST_F(ScriptTest, LineWaitTakesALineAlreadyReceivedWhereverTheChunksWereCut) {
    Start("call ZocWait 'Sector  :'\ncall ZocWaitLine\nsay 'L[' || ZocLastLine() || ']'\n");
    // All of the text is fed before the script sets even its first wait. The "Sector  :" wait
    // consumes through its match, and the line wait takes the rest of that line without its CR LF.
    Feed("Sector  : 1 in The Federation.\r\nBeacon  : FedSpace\r\n");  // one chunk, before the script reads it
    ASSERT_TRUE(Finish());
    EXPECT_NE(side.shown.find("L[ 1 in The Federation.]"), std::string::npos) << side.shown;
}

TEST_F(ScriptTest, RespondFiresOncePerOccurrenceAndSendDecodesCarets) {
    // A ZocRespond that has no reply text removes the earlier response for "X", so the "X" fed
    // later sends nothing.
    Start("call ZocRespond '[Pause]', '^M'\ncall ZocRespond 'X', 'y'\ncall ZocSend 'abc^M'\n"
          "call ZocWait 'done'\ncall ZocRespond 'X'\ncall ZocWait 'end'\n");
    ASSERT_TRUE(ui.Pump([&] { return side.sent == "abc\r"; }));
    ui.Settle(200);
    Feed("[Pause]XX");
    // No pumping since Feed: responses fire inside Feed, one for each occurrence ("XX" sends
    // "yy"), and the ^M reply sends CR.
    EXPECT_EQ(side.sent, "abc\r\ryy");
    Feed("done");
    ui.Settle(200);
    Feed("X end");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.sent, "abc\r\ryy");  // the response was removed
}

TEST_F(ScriptTest, MessageBoxAnswersAndUnsupportedNamesGoOn) {
    side.yes = false;
    // With yes false, the style-2 box answers ##NO##, while style 1 and no style answer ##OK##. An
    // unknown command name shows a box with that name in upper case, and the script carries on;
    // the request takes choice 0, "one".
    Start("say ZocMsgBox('Go on?', 2)\nsay ZocMsgBox('Oops', 1)\nsay ZocMsgBox('Plain')\n"
          "call ZocFrobnicate 1\nsay 'after' ZocRequest('Pick', 'one', 'two')\n");
    ASSERT_TRUE(Finish());
    EXPECT_NE(side.shown.find("##NO##\r\n##OK##\r\n##OK##\r\n"), std::string::npos) << side.shown;
    EXPECT_NE(std::find(side.boxes.begin(), side.boxes.end(), "Unsupported Zoc Command: ZOCFROBNICATE"),
              side.boxes.end());
    EXPECT_NE(side.shown.find("after one"), std::string::npos);
    EXPECT_EQ(side.boxes.back(), "Script Done!");
}

TEST_F(ScriptTest, CancelledDialogsAnswerCancel) {
    side.cancel = true;
    // On cancel, the text-answer commands give ##CANCEL## and ZocRequestList gives -1.
    Start("say ZocRequest('Pick', 'one', 'two')\nsay ZocAsk('Name?')\nsay ZocAskP('Password?')\n"
          "say ZocRequestList('Pick', 'a|b')\n");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.shown, "##CANCEL##\r\n##CANCEL##\r\n##CANCEL##\r\n-1\r\n");
}

TEST_F(ScriptTest, RequestListAnswersTheIndexOfTheChoice) {
    side.requestPick = 1;
    // Choices can be separate arguments or one argument split at bars; with requestPick 1, both
    // calls answer 1, and the second call's choices are "x" and "y".
    Start("say ZocRequestList('Pick', 'a', 'b', 'c') ZocRequestList('Pick', 'x|y')\n");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.shown, "1 1\r\n");
    EXPECT_EQ(side.lastChoices, (std::vector<std::string>{"x", "y"}));
}

TEST_F(ScriptTest, WaitForOneOfTakesTextsSeparatedByBars) {
    // Written as one argument, the text splits at the bar into two; "Quit? (Y/N)" matches the fed
    // text ignoring case and answers 1.
    Start("say ZocWaitMux('Command [TL=|Quit? (Y/N)')\n");
    ui.Settle(200);
    Feed("Are you sure you want to Quit? (Y/N)");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.shown, "1\r\n");
}

TEST_F(ScriptTest, ResponsesFireDuringADelay) {
    // Responses keep firing while the script sits in ZocDelay; shown stays empty because the say
    // after the delay has not run yet.
    Start("call ZocRespond '[Pause]', ' '\ncall ZocDelay 2\nsay 'after'\n");
    ASSERT_TRUE(UntilWaiting());  // in the delay
    Feed("[Pause]");
    EXPECT_EQ(side.sent, " ");
    EXPECT_EQ(side.shown, "");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.shown, "after\r\n");
}

TEST_F(ScriptTest, CaretMMatchesTheLineEndAsReceived) {
    // In match texts, ^M stands for a received CR and ^J for LF, so "Quit?^M" matches "Quit?\r"
    // and the wait on "A\r\nB" answers 0.
    Start("call ZocRespond 'Quit?^M', 'y'\ncall ZocRespond 'Go^M^J', 'g'\nsay ZocWait('A^M^JB')\n");
    ui.Settle(200);
    Feed("Quit?\r\nGo\r\nA\r\nB");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.sent, "yg");
    EXPECT_EQ(side.shown, "0\r\n");
}

TEST_F(ScriptTest, ReceiveBufKeepsTheTextAsReceived) {
    // c2x prints the buffer as hex, so the expected text shows that the CR LF bytes (0D0A) were
    // kept: 9 bytes, "a", CR, LF, "b", CR, LF, "end".
    Start("call ZocReceiveBuf 4096\ncall ZocWaitLine\ncall ZocWait 'end'\nsay c2x(ZocReceiveBuf(0))\n");
    ASSERT_TRUE(UntilWaiting());
    Feed("a\r\nb\r\nend");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.shown, "610D0A620D0A656E64\r\n");
}

TEST_F(ScriptTest, GetInfoAnswersWhatItIsAsked) {
    // The info names ignore case ("cursor-y"). After ZocDisconnect, ONLINE answers ##NO## and
    // CONNECTEDTO answers empty, even though the side still returns a name.
    side.cursor = {5, 3};
    Start("asks = 'CURSOR-X cursor-y ONLINE CONNECTEDTO OSYS VERSION'\n"
          "do i = 1 to words(asks)\n  say word(asks, i) ZocGetInfo(word(asks, i))\nend\n"
          "call ZocDisconnect\nsay ZocGetInfo('ONLINE') '[' || ZocGetInfo('CONNECTEDTO') || ']'\n");
    ASSERT_TRUE(Finish());
    EXPECT_NE(side.shown.find("CURSOR-X 5\r\ncursor-y 3\r\nONLINE ##YES##\r\nCONNECTEDTO game.example.net\r\n"
                              "OSYS WINNT 4.00\r\nVERSION " MORVA_VERSION "\r\n##NO## []\r\n"),
              std::string::npos)
        << side.shown;
    EXPECT_EQ(side.disconnects, 1);
}

TEST_F(ScriptTest, ClipboardIsWrittenAndRead) {
    // Text written to the clipboard is read back by the script and also reaches the side.
    Start("call ZocClipboard 'WRITE', 'sector 42'\nsay ZocClipboard('READ')\n");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.shown, "sector 42\r\n");
    EXPECT_EQ(side.Clipboard(), "sector 42");
}

TEST_F(ScriptTest, WaitIdleEndsOnlyAfterQuietAndTimesOut) {
    // A byte every 50 ms for 1.2 s keeps ZocWaitIdle(1) from ending; once a quiet second has
    // passed it answers 0. A 0.3 s timeout is shorter than the 5 s idle wait, so that wait answers
    // 640.
    Start("say 'I' ZocWaitIdle(1)\ncall ZocTimeout 0.3\nsay 'T' ZocWaitIdle(5)\n");
    for (int i = 0; i < 24; ++i) {  // text keeps coming for 1.2 s
        Feed("x");
        ui.Settle(50);
    }
    EXPECT_EQ(side.shown, "");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.shown, "I 0\r\nT 640\r\n");
}

TEST_F(ScriptTest, ExitValueIsKept) {
    const std::pair<const char*, int32_t> cases[] = {
        {"exit 1\n", 1}, {"exit\n", 0}, {"exit ' 7 '\n", 7}, {"exit 'no'\n", 0}, {"say 'x'\n", 0}};
    for (const auto& [text, value] : cases) {
        // The same fixture runs each case, so the end flag is cleared before each start.
        side.ended = false;
        Start(text);
        ASSERT_TRUE(Finish()) << text;
        EXPECT_EQ(host.ExitValue(), value) << text;
        EXPECT_EQ(side.endCode, 0) << text;
    }
}

TEST_F(ScriptTest, CommandStatementsNeverReachAShell) {
    const fs::path a = folder / "by_default", b = folder / "by_system", c = folder / "by_popen";
    // A bare command string, "address system" and popen are all tried; no file may appear, rc must
    // be -1, and the script must go on to its end.
    Start("'touch " + a.string() + "'\nsay 'rc' rc\naddress system 'touch " + b.string() +
          "'\nsay 'rc2' rc\nx = popen('touch " + c.string() + "')\nsay 'still here'\n");
    ASSERT_TRUE(Finish());
    EXPECT_FALSE(fs::exists(a));
    EXPECT_FALSE(fs::exists(b));
    EXPECT_FALSE(fs::exists(c));
    EXPECT_NE(side.shown.find("rc -1"), std::string::npos) << side.shown;
    EXPECT_NE(side.shown.find("still here"), std::string::npos);
    EXPECT_EQ(side.endCode, 0);
}

TEST_F(ScriptTest, EscapeStopsAScriptBlockedInAWait) {
    Start("call ZocWait 'never seen'\nsay 'not reached'\n");
    ui.Settle(300);
    // StopScript must also end a script that is blocked inside a wait; the test expects code 4, no
    // later statements run and the running flag cleared.
    host.StopScript();
    ASSERT_TRUE(Finish(5000));
    EXPECT_EQ(side.endCode, 4);
    EXPECT_EQ(side.shown.find("not reached"), std::string::npos);
    EXPECT_FALSE(state.scriptRunning);
}

TEST_F(ScriptTest, EscapeStopsAnEndlessLoopAndTheNextScriptRuns) {
    // The loop makes no host calls at all and must still stop, and the host then accepts a new
    // script.
    Start("i = 0\ndo forever\n  i = i + 1\nend\n");
    ui.Settle(300);
    host.StopScript();
    ASSERT_TRUE(Finish(5000));
    EXPECT_EQ(side.boxes.back(), "Script Done.  Error Code 4");
    side.ended = false;
    Start("say 'again'\n");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.endCode, 0);
}

TEST_F(ScriptTest, SyntaxErrorIsReportedWithItsLineAndCode) {
    Start("say 'a'\nx = 1 +\nsay 'b'\n");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.endCode, 64);
    EXPECT_NE(side.shown.find("line 2"), std::string::npos) << side.shown;
    EXPECT_EQ(side.boxes.back(), "Script Done.  Error Code 64");
}

// The handler does nothing, so a signal that arrives during the test cannot end it.
void OwnHandler(int) {}

TEST_F(ScriptTest, ProgramSignalHandlersStayDuringAndAfterARun) {
    struct sigaction own {}, seen {};
    own.sa_handler = OwnHandler;
    sigemptyset(&own.sa_mask);
    struct sigaction before[3];
    const int signals[] = {SIGINT, SIGTERM, SIGHUP};
    // The handlers in place before are saved and put back at the end, so later tests see them
    // again.
    for (int i = 0; i < 3; ++i) sigaction(signals[i], &own, &before[i]);
    // The script blocks in its wait, so the handlers are checked while it is running; after "go",
    // 1/0 ends it with the error code 42 this test expects.
    Start("say 'running'\ncall ZocWait 'go'\nsay 'x' 1/0\n");
    ASSERT_TRUE(ui.Pump([&] { return side.shown.find("running") != std::string::npos; }));
    ui.Settle(100);
    for (int s : signals) {
        sigaction(s, nullptr, &seen);
        EXPECT_EQ(seen.sa_handler, &OwnHandler) << "during, signal " << s;
    }
    Feed("go");
    ASSERT_TRUE(Finish());
    EXPECT_EQ(side.endCode, 42);
    for (int i = 0; i < 3; ++i) {
        sigaction(signals[i], nullptr, &seen);
        EXPECT_EQ(seen.sa_handler, &OwnHandler) << "after, signal " << signals[i];
        sigaction(signals[i], &before[i], nullptr);
    }
}

TEST_F(ScriptTest, ScreenTextCountsFromZeroAndReadsOnIntoTheNextRow) {
    // The screen rows are separated by CR, 5 columns wide, and ZocGetScreen counts from 0. (1,0,3)
    // gives "bc "; (3,0,4) takes the 2 blank columns at the end of row 0 and then "de" from row 1.
    side.columns = 5;
    side.screen = "abc\rdefgh\r";
    Start("say '[' || ZocGetScreen(1, 0, 3) || ']'\nsay '[' || ZocGetScreen(3, 0, 4) || ']'\n");
    ASSERT_TRUE(Finish());
    EXPECT_NE(side.shown.find("[bc ]"), std::string::npos) << side.shown;
    EXPECT_NE(side.shown.find("[  de]"), std::string::npos) << side.shown;
}

TEST_F(ScriptTest, DatabaseCommandsReadTheGameDatabase) {
    const fs::path db = folder / "MORVADataBase.mdb";
    // The program's database file is copied, so the test has the tables it needs; sector 5 gets
    // warps 2 and 9 and a port of type 3 with 2400 fuel.
    fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", db);
    {
        sql::Database d = sql::Database::Open(db.string());
        d.Exec("INSERT INTO WarpUniverse (Sector, WarpOne, WarpTwo, WarpThree) VALUES (5, 2, 9, 0)");
        d.Exec("INSERT INTO Port (Sector, Type, FuelAmount) VALUES (5, 3, 2400)");
    }
    // The host is expected to take the database path and universe size from the program state.
    state.game.gameDatabasePath = db.string();
    state.game.universeSize = 1000;
    // Answers expected: MorvaWarps(5) is 2, warp 2 is 9, warp 3 and an unknown sector give 0; an
    // unknown sector's port is "Unknown" and an unknown field is empty; arguments that are not
    // plain numbers give 0, and the Port table can still be read afterwards.
    Start("say MorvaWarps(5) MorvaWarps(5, 2) MorvaWarps(5, 3) MorvaWarps(6)\n"
          "say MorvaPort(5, 'FUEL AMOUNT') MorvaPort(5, 'TYPE') MorvaPort(6, 'TYPE') '[' || MorvaPort(5, 'fuel') || ']'\n"
          "say MorvaWarps('5 OR 1=1') MorvaWarps('5; DROP TABLE Port') MorvaUniverse()\n"
          "call MorvaCount 3\nsay MorvaPort(5, 'TYPE')\n");
    ASSERT_TRUE(Finish());
    EXPECT_NE(side.shown.find("2 9 0 0\r\n2400 3 Unknown []\r\n0 0 1000\r\n3\r\n"), std::string::npos) << side.shown;
}

TEST_F(ScriptTest, LogWritesConsumedTextWithLineEnds) {
    const fs::path log = folder / "session.log";
    // Only text consumed while logging is on goes to the log, with its CR LF kept; logging stops
    // right after the "Command" match, so "[TL=" is never written.
    Start("call ZocLogname '" + log.string() + "'\ncall ZocLogging 1\ncall ZocWait 'Command'\ncall ZocLogging 0\n");
    ui.Settle(200);
    Feed("Sector 1\r\nCommand [TL=");
    ASSERT_TRUE(Finish());
    std::ifstream in(log, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Sector 1\r\nCommand");
}

TEST_F(ScriptTest, SecondStartWhileRunningIsRefused) {
    Start("call ZocWait 'never seen'\n");
    // StartScript still returns true; the refusal is shown only through the attention message.
    EXPECT_TRUE(host.StartScript(WriteScript(folder, "u.zrx", "say 'second'\n")));
    EXPECT_EQ(side.attention.back(), "Error!  Script already running!");
}

}  // namespace
}  // namespace morva::test
