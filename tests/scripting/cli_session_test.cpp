// morva-cli game create and session: a real REXX script plays on the practice server.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "background_server.h"
#include "cli.h"

namespace morva::test {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder named after the process id, so test processes running at
// the same time do not share one, and it is emptied both before and after the test.
class CliSession : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("morva_cli_session_" + std::to_string(::getpid()));
        // A folder left behind by an earlier run that stopped early is removed here, because game
        // create refuses a game folder that already exists.
        fs::remove_all(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    // The captured streams are cleared before every call, so the err.str() and out.str() checks
    // that follow see only the latest command's output.
    int Run(std::vector<std::string> args) {
        out.str("");
        err.str("");
        return cli::Run(args, out, err, MORVA_PROGRAM_DIR);
    }
    std::string Script(const std::string& name, const std::string& text) {
        // The folder may not exist yet, because SetUp removed it and nothing has created a game in
        // it.
        fs::create_directories(folder);
        const fs::path p = folder / name;
        std::ofstream(p) << text;
        return p.string();
    }
    int CreateGame(int port) {
        return Run({"game", "create", "--folder", folder.string(), "Practice", "--address", "127.0.0.1", "--port",
                    std::to_string(port), "--universe", "1000"});
    }

    fs::path folder;
    std::ostringstream out, err;
};

// Each bad input is expected to exit with status 2 and one message on err; a good create makes the
// game database, and creating the same game again is refused.
TEST_F(CliSession, GameCreateChecksAsTheDialogDoes) {
    EXPECT_EQ(Run({"game", "create", "--folder", folder.string(), "Bad.Name", "--address", "h", "--port", "23",
                   "--universe", "100"}), 2);
    EXPECT_EQ(err.str(), "morva-cli: You can not use periods in the name of the game\n");
    // Port 70000 is above 65535; find is used because this message may carry more text than the
    // line checked.
    EXPECT_EQ(Run({"game", "create", "--folder", folder.string(), "P", "--address", "h", "--port", "70000",
                   "--universe", "100"}), 2);
    EXPECT_NE(err.str().find("Telnet Port must be from 1 to 65535"), std::string::npos) << err.str();
    ASSERT_EQ(CreateGame(2002), 0) << err.str();
    EXPECT_TRUE(fs::exists(folder / "Practice" / "MORVADataBase.mdb"));
    // The second create of "Practice" in the same folder must fail, because its directory now
    // exists.
    EXPECT_EQ(CreateGame(2002), 2);
    EXPECT_EQ(err.str(), "morva-cli: Error Directory Already Exists\n");
    // Without --folder, --address, --port and --universe the command is still rejected as bad
    // input.
    EXPECT_EQ(Run({"game", "create", "NoAddress"}), 2);
}

TEST_F(CliSession, ScriptLogsInWaitsRespondsAndTimesOut) {
    practice::GameOptions options;
    options.seed = 11;
    options.traders = {"ellis"};
    options.split = true;  // replies cut at random places, as a real server's
    options.splitSeed = 11;
    // The server listens on a port of its own choosing, and CreateGame points the game at that
    // port.
    practice::BackgroundServer server(options);
    ASSERT_EQ(CreateGame(server.Port()), 0) << err.str();
    // ZocWaitMux counts from 0, so "prompt 1" means "Command [TL=" came before the quit prompt;
    // with a one-second timeout, ZocWait answers 640; the quoted command statement must not run,
    // so rc is -1.
    const std::string script = Script("login.zrx", R"rexx(/* log in, look around, leave */
parse arg who
call ZocTimeout 20
call ZocWait "enter your name"
call ZocSend who || "^M"
call ZocWait "Select a game :"
call ZocSend "a"
call ZocWait "[Pause]"
call ZocSend " "
call ZocWait "Enter your choice:"
call ZocSend "t"
call ZocWait "Show today's log?"
call ZocSend "n"
call ZocWait "[Pause]"
call ZocSend " "
call ZocWait "Who's Playing"
call ZocWait "[Pause]"
call ZocSend " "
/* from here the assistant answers the login and checks the settings itself */
call ZocWait "<Computer deactivated>"
say "prompt" ZocWaitMux("Quit (Disconnect)", "Command [TL=")
call ZocSend "d"
call ZocWait "Sector  :"
call ZocWaitLine
say "line[" || ZocLastLine() || "]"
call ZocWait "Command [TL="
call ZocTimeout 1
say "timeout" ZocWait("no such text")
'rm -rf ' || who
say "rc" rc
call ZocCls
call ZocWrite "abc"
say "screen[" || ZocGetScreen(0, 0, 3) || "]"
call ZocRespond "Confirmed? (Y/N)?", "y"
call ZocSend "q"
call ZocTimeout 10
say "bye" ZocWait("Enter your choice:")
)rexx");
    // Neither the timeout nor the refused command ends the script, so the session as a whole is
    // expected to exit with 0.
    const int status = Run({"session", "--folder", folder.string(), "--script", script, "ellis", "Practice"});
    EXPECT_EQ(status, 0) << out.str() << err.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("prompt 1"), std::string::npos) << text;
    // The "Sector  :" wait consumed the text up to its match, so the last line begins with the
    // sector number and its leading blank.
    EXPECT_NE(text.find("line[ 1 "), std::string::npos) << text;
    EXPECT_NE(text.find("timeout 640"), std::string::npos) << text;
    EXPECT_NE(text.find("rc -1"), std::string::npos) << text;
    // After "q", the game falls back to its menu, and a match answers 0.
    EXPECT_NE(text.find("bye 0"), std::string::npos) << text;
    EXPECT_NE(text.find("screen[abc]"), std::string::npos) << text;
    EXPECT_NE(text.find("Script Done!"), std::string::npos) << text;
    // The engine recorded what the game showed.
    EXPECT_GT(cli::CountKnown((folder / "Practice" / "MORVADataBase.mdb").string()).sectors, 0);
}

// When a script exits with a value, the run stops with status 1, and later --script files never
// start.
TEST_F(CliSession, AScriptExitingWithAValueEndsTheRunWithStatus1) {
    practice::GameOptions options;
    practice::BackgroundServer server(options);
    ASSERT_EQ(CreateGame(server.Port()), 0) << err.str();
    // The script waits for the login prompt first, so it is connected before it says anything and
    // exits.
    const std::string fails = Script("fails.zrx", "call ZocWait 'enter your name'\nsay 'giving up'\nexit 1\n");
    const std::string next = Script("next.zrx", "say 'next ran'\n");
    EXPECT_EQ(Run({"session", "--folder", folder.string(), "--script", fails, "--script", next, "Practice"}), 1);
    EXPECT_NE(out.str().find("giving up"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("next ran"), std::string::npos) << out.str();
}

TEST_F(CliSession, CtrlCStopsAnEndlessLoop) {
    practice::GameOptions options;
    practice::BackgroundServer server(options);
    ASSERT_EQ(CreateGame(server.Port()), 0) << err.str();
    const std::string script = Script("loop.zrx", "call ZocWait 'enter your name'\nsay 'looping'\ndo forever\nend\n");
    // This thread sends SIGINT to the test's own process after 1.5 s, which is time enough to
    // connect and print "looping"; the test expects the CLI to turn the signal into a stopped
    // script rather than let it end the process.
    std::thread interrupt([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ::kill(::getpid(), SIGINT);
    });
    const int status = Run({"session", "--folder", folder.string(), "--script", script, "Practice"});
    // The thread is joined only after Run returns, so the signal is always sent before the checks.
    interrupt.join();
    EXPECT_EQ(status, 1);
    EXPECT_NE(out.str().find("looping"), std::string::npos) << out.str();
    // A stopped script reports error code 4, the same code the window tests expect after ESC.
    EXPECT_NE(out.str().find("Script Done.  Error Code 4"), std::string::npos) << out.str();
}

// Input errors (an unknown game, a missing script file) are expected to give status 2, and a
// failed connection status 3.
TEST_F(CliSession, BadInputAndNoConnection) {
    ASSERT_EQ(CreateGame(1), 0) << err.str();  // nothing listens on port 1
    EXPECT_EQ(Run({"session", "--folder", folder.string(), "Nowhere"}), 2);
    EXPECT_EQ(err.str(), "morva-cli: no game Nowhere in " + folder.string() + "\n");
    EXPECT_EQ(Run({"session", "--folder", folder.string(), "--script", "/no/such.zrx", "Practice"}), 2);
    // Only after the game and script checks pass is a connection tried, and its failure has a
    // status of its own.
    EXPECT_EQ(Run({"session", "--folder", folder.string(), "Practice"}), 3);
    EXPECT_EQ(err.str(), "morva-cli: cannot connect to 127.0.0.1:1\n");
}

}  // namespace
}  // namespace morva::test
