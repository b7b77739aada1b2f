// Starter's key table, the terminal key filter and the host text rule, without windows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "session/ci_telnet.h"
#include "app/connect_logic.h"
#include "app/key_filter.h"
#include "app/starter.h"

using namespace morva;

namespace {

// Makes the expected key list from a plain string: one StarterKey per character, holding the byte
// as unsigned char so bytes above 127 do not turn negative, with an empty second member.
std::vector<StarterKey> Keys(const char* text) {
    std::vector<StarterKey> keys;
    for (const char* p = text; *p; ++p) keys.push_back({static_cast<unsigned char>(*p), {}});
    return keys;
}

}  // namespace

// Each case starts from default conditions, turns some flags on and names the key that must win.
// When several flags are on, the expected key shows the order. For example "secure" sets both
// secureChannelPending and movePlayerActive and expects "'", so the secure channel comes before
// move player. "colonizer" also sets cimStartPending but still expects "c".
TEST(StarterKeys, FirstConditionThatHoldsDecidesTheKey) {
    // name labels a failure, set changes a fresh StarterConditions, and key is the expected
    // string, which Keys turns into StarterKeys.
    const struct {
        const char* name;
        std::function<void(StarterConditions&)> set;
        const char* key;
    } cases[] = {
        {"nothing", [](StarterConditions&) {}, "/"},
        {"fedcomm beats all", [](StarterConditions& c) { c.fedCommPending = c.secureChannelPending = c.movePlayerActive = true; }, "`"},
        {"secure", [](StarterConditions& c) { c.secureChannelPending = c.movePlayerActive = true; }, "'"},
        {"move player", [](StarterConditions& c) { c.movePlayerActive = c.escapeActive = true; c.promptContext = 2; }, "m"},
        {"escape at computer prompt", [](StarterConditions& c) { c.escapeActive = true; c.promptContext = 2; }, "q"},
        {"computer prompt alone", [](StarterConditions& c) { c.promptContext = 2; }, "/"},
        {"corporate menu, any automation", [](StarterConditions& c) { c.promptContext = 3; c.buyDumpActive = true; }, "q"},
        {"landing sequence", [](StarterConditions& c) { c.promptContext = 4; }, "q"},
        {"escape", [](StarterConditions& c) { c.escapeActive = true; c.promptContext = 1; }, "m"},
        {"steal sell move", [](StarterConditions& c) { c.stealSellMoveActive = true; c.resourceMoverRunning = true; }, "i"},
        {"planet shields", [](StarterConditions& c) { c.planetShieldsActive = true; }, "i"},
        {"resource mover", [](StarterConditions& c) { c.resourceMoverRunning = true; c.etherProbeActive = true; }, "l"},
        {"multi colonist", [](StarterConditions& c) { c.multiColonistRunning = true; }, "l"},
        {"ether probe", [](StarterConditions& c) { c.etherProbeActive = c.autoExploreActive = true; }, "e"},
        {"auto explore", [](StarterConditions& c) { c.autoExploreActive = c.photonMoveActive = true; }, "i"},
        {"photon", [](StarterConditions& c) { c.photonMoveActive = c.megaJettisonActive = true; }, "c"},
        {"mega jettison", [](StarterConditions& c) { c.megaJettisonActive = c.colonizerRunning = true; }, "i"},
        {"colonizer", [](StarterConditions& c) { c.colonizerRunning = c.cimStartPending = true; }, "c"},
        {"paired port at step 17", [](StarterConditions& c) { c.pairedActive = c.next17 = true; }, "i"},
        {"paired port elsewhere", [](StarterConditions& c) { c.pairedActive = true; }, "/"},
    };
    // A new StarterConditions for each case, so flags set by one case cannot leak into the next.
    for (const auto& c : cases) {
        StarterConditions conditions;
        c.set(conditions);
        const StarterChoice choice = StarterKeys(conditions);
        EXPECT_EQ(choice.keys, Keys(c.key)) << c.name;
        // These cases never give the prompt-count reset. Even "colonizer", which sets
        // cimStartPending, keeps it false because the colonizer key wins.
        EXPECT_FALSE(choice.resetCimPromptCount) << c.name;
    }
}

// CIM start on its own gives two keys: 'c' with empty text, then code 200 with text "^". The
// session test below sees them go out as "c^". It is also the only choice here that asks for the
// CIM prompt count to be reset.
TEST(StarterKeys, CimStartOpensTheComputerAndItsInterrogationMode) {
    StarterConditions c;
    c.cimStartPending = true;
    const StarterChoice choice = StarterKeys(c);
    EXPECT_EQ(choice.keys, (std::vector<StarterKey>{{'c', ""}, {200, "^"}}));
    EXPECT_TRUE(choice.resetCimPromptCount);
}

// A CITelnet wired to a recording socket and terminal, so tests read socket.sent instead of a
// network. ProgramState and StarterHub are new for each test.
class StarterOnSession : public ::testing::Test {
protected:
    void SetUp() override {
        // Create comes first so that OnConnected has a socket to write its opening bytes to. Those
        // bytes are then thrown away so each test compares only what it sent itself.
        telnet.Create(&socket, &terminal);
        telnet.OnConnected("127.0.0.1");
        socket.sent.clear();  // the negotiation bytes of the connection
    }
    RecordingSocket socket;
    RecordingTerminal terminal;
    CITelnet telnet;
    ProgramState state;
    StarterHub hub;
};

TEST_F(StarterOnSession, ClearsTheStepFlagAndTextThenSendsTheKey) {
    // After connecting the session is in line mode until the game echoes: keys collect until
    // Enter. Put it in character mode as a game does.
    telnet.OnDataArrival(std::string("\xff\xfb\x01", 3));
    // Cleared again so the comparison holds only the starter's key, whatever the session wrote
    // back after the arriving bytes.
    socket.sent.clear();
    state.stepChanged = true;
    state.accumulatedText = "Command [TL=00:00:00]:[1] (?=Help)? ";
    // Starter resets stepChanged and empties accumulatedText, then sends the chosen key. No
    // conditions are set, so it sends "/" as in the "nothing" case, whatever text had built up.
    hub.Starter(state, telnet);
    EXPECT_EQ(socket.sent, "/");
    EXPECT_FALSE(state.stepChanged);
    EXPECT_TRUE(state.accumulatedText.empty());
}

// The hub asks each contributor to fill in StarterConditions and also reads ProgramState fields.
// First call: the contributor reports colonizing, so "c". Second call: it reports false and
// state.cimStartPending is on, so "c^" goes out and the count drops from 4 to 0.
TEST_F(StarterOnSession, ContributorsAndStateDecide) {
    telnet.OnDataArrival(std::string("\xff\xfb\x01", 3));
    socket.sent.clear();
    bool colonizing = true;
    // colonizing is captured by reference. Changing it later alters what the next Starter call
    // sees without adding the contributor again.
    hub.AddContributor([&](StarterConditions& c) { c.colonizerRunning = colonizing; });
    hub.Starter(state, telnet);
    EXPECT_EQ(socket.sent, "c");

    colonizing = false;
    state.cimStartPending = true;
    state.cimPromptCount = 4;
    socket.sent.clear();
    hub.Starter(state, telnet);
    EXPECT_EQ(socket.sent, "c^");
    EXPECT_EQ(state.cimPromptCount, 0);
}

// Send writes its text as it is and SendCR adds a carriage return. In character mode both reach
// the socket at once, in call order.
TEST_F(StarterOnSession, SendAndSendCR) {
    telnet.OnDataArrival(std::string("\xff\xfb\x01", 3));
    socket.sent.clear();
    Send(telnet, "m1234");
    SendCR(telnet, "y");
    EXPECT_EQ(socket.sent, "m1234y\r");
}

namespace {

// Keeps the bytes the filter let through and every key's full result, so a test can check the
// output and the flags of one particular key.
struct Typed {
    std::string sent;
    std::vector<KeyFilterResult> results;
};

// Feeds the keys one at a time into FilterTerminalKey against the same state, so a hold or flag
// left by one key affects the next. A key is counted as sent only when its result says send. The
// inputs default to empty: keyboard unlocked, no windows.
Typed Type(ProgramState& s, const std::string& keys, KeyFilterInputs in = {}) {
    Typed t;
    for (char k : keys) {
        const KeyFilterResult r = FilterTerminalKey(static_cast<unsigned char>(k), s, in);
        if (r.send) t.sent += k;
        t.results.push_back(r);
    }
    return t;
}

}  // namespace

// Each case turns on one hold flag and types two keys. moveHold stops a lower-case y only straight
// after a y, so "YY" and "ny" pass. transportHold stops the y that follows a y or an Enter, so
// "\ry" sends only "\r". optionPromptSeen stops the second y.
TEST(KeyFilter, BlindTwarpHolds) {
    const struct {
        const char* name;
        std::function<void(ProgramState&)> set;
        const char* typed;
        const char* sent;
    } cases[] = {
        {"no hold", [](ProgramState&) {}, "yy", "yy"},
        {"move hold: second y held", [](ProgramState& s) { s.moveHold = true; }, "yy", "y"},
        {"move hold: upper case passes", [](ProgramState& s) { s.moveHold = true; }, "YY", "YY"},
        {"move hold: y after n passes", [](ProgramState& s) { s.moveHold = true; }, "ny", "ny"},
        {"transport hold after y", [](ProgramState& s) { s.transportHold = true; }, "yy", "y"},
        {"transport hold after Enter", [](ProgramState& s) { s.transportHold = true; }, "\ry", "\r"},
        {"transport hold: first y passes", [](ProgramState& s) { s.transportHold = true; }, "ny", "ny"},
        {"option prompt", [](ProgramState& s) { s.optionPromptSeen = true; }, "yy", "y"},
        // A key that goes out clears the credits flag, so it must be seen again after the first y.
        {"option prompt, credits flag from before",
         [](ProgramState& s) { s.optionPromptSeen = s.creditsPromptSeen = true; }, "yy", "y"},
    };
    // A new ProgramState for each case, because the filter changes the state as it goes.
    for (const auto& c : cases) {
        ProgramState s;
        c.set(s);
        EXPECT_EQ(Type(s, c.typed).sent, c.sent) << c.name;
    }
}

// Two setups check the credits flag around the second y. With optionPromptSeen, the flag set after
// the first y lets the second y out and is cleared by it. With moveHold, the second y is held and
// the flag stays set.
TEST(KeyFilter, HeldKeyLeavesTheCreditsFlag) {
    ProgramState s;
    s.optionPromptSeen = true;
    // Keys are typed in separate calls here so the credits flag can be set between them.
    Type(s, "y");
    s.creditsPromptSeen = true;  // seen after the first y: the second y goes out and clears it
    EXPECT_EQ(Type(s, "y").sent, "y");
    EXPECT_FALSE(s.creditsPromptSeen);

    ProgramState held;
    held.moveHold = true;
    held.creditsPromptSeen = true;
    Type(held, "y");
    // Set again because the first y went out, and a key that goes out clears the flag.
    held.creditsPromptSeen = true;
    EXPECT_TRUE(Type(held, "y").results[0].held);
    EXPECT_TRUE(held.creditsPromptSeen);  // nothing further happens for a held key
}

// After "=" and Escape the command-prompt flag is off and cancelAll is on, and both keys still go
// out. Only Escape's result asks to stop the script.
TEST(KeyFilter, EscapeAndEqualsAndLock) {
    ProgramState s;
    s.commandPromptActive = true;
    Typed t = Type(s, "=\x1b");
    EXPECT_FALSE(s.commandPromptActive);
    EXPECT_TRUE(s.cancelAll);
    EXPECT_TRUE(t.results[1].stopScript);
    EXPECT_EQ(t.sent, "=\x1b");

    // Reuses s. While locked, no key goes out, but lastKey still follows each key and ends at "c".
    KeyFilterInputs locked;
    locked.keyboardLocked = true;
    EXPECT_EQ(Type(s, "abc", locked).sent, "");
    EXPECT_EQ(s.lastKey, "c");
}

// "'" and "`" open the secure and fed-comm windows instead of going out. This needs all three:
// inGame 1, the command prompt active, and the window available. Each of the three states below
// lacks one of these and sends the keys as typed.
TEST(KeyFilter, RadioKeysOpenTheirWindowsOnlyInTheGame) {
    KeyFilterInputs windows;
    windows.secureWindowAvailable = windows.fedCommWindowAvailable = true;

    ProgramState s;
    s.inGame = 1;
    s.commandPromptActive = true;
    Typed t = Type(s, "'`", windows);
    EXPECT_TRUE(t.results[0].openSecure);
    EXPECT_TRUE(t.results[1].openFedComm);
    EXPECT_EQ(t.sent, "");
    // After a key opened a window, lastKey holds a one-character string containing a zero byte,
    // not an empty string.
    EXPECT_EQ(s.lastKey, std::string(1, '\0'));

    ProgramState notAtPrompt;
    notAtPrompt.inGame = 1;
    EXPECT_EQ(Type(notAtPrompt, "'", windows).sent, "'");

    ProgramState outside;  // inGame 0: typed to the BBS as they are
    EXPECT_EQ(Type(outside, "'`", windows).sent, "'`");

    ProgramState noWindows;
    noWindows.inGame = 1;
    noWindows.commandPromptActive = true;
    EXPECT_EQ(Type(noWindows, "'`").sent, "'`");
}

TEST(ConnectLogic, HostTextIsAnAddressWhenItStartsWithANumber) {
    const struct {
        const char* host;
        bool address;
    } cases[] = {
        {"127.0.0.1", true}, {"10.0.0.5", true},  {"2002.example.org", true},
        {" 12", true},       {"0.0.0.0", false},  {"game.example.org", false},
        {"", false},         {"localhost", false}, {".5x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(HostTextIsAddress(c.host), c.address) << c.host;
}

// These exact formats are what the window tests compare the status bar against. The connected text
// takes the host name, then the game name inside the parentheses.
TEST(ConnectLogic, StatusTexts) {
    EXPECT_EQ(StatusConnecting("10.0.0.5"), "Connecting to 10.0.0.5");
    EXPECT_EQ(StatusConnected("localhost", "Alpha"), "Connected to localhost (TW Game: Alpha)");
    EXPECT_EQ(StatusDisconnecting("localhost"), "Disconnecting from localhost");
}
