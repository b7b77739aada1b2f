// Message capture and addText: every kind of radio message posted once, whole, wherever the
// chunks are cut; enciphered messages deciphered with the right key and shown as received with
// another; the hidden Message Center; sending and its echo; the hooks in the real pipeline.
#include <gtest/gtest.h>

#include <random>

#include "messaging/message_codec.h"
#include "messaging_support.h"
#include "stream_harness.h"

namespace morva::test {
namespace {

// Fed only into the key field of the radio that carries the line; the other field stays empty or
// holds a different key, so the same secret tests both the right key and the wrong one.
constexpr const char* kTeamKey = "0123456789ABCDEF";
// "Hello team" enciphered under kTeamKey (the wire format is pinned in codec_test).
constexpr const char* kSecret = "[MORVA-SECURE] KkLLwTt5gz7szPljw9bapQ==";

// Members are built in declaration order, so state and view exist before messaging is built over
// the state with the Twofish component, and messaging is destroyed first.
struct Center {
    // Universe size 5000 is the bound the fighter-report test checks against, where 5001 falls
    // outside. SetView routes every post into view.posted.
    Center() : messaging(state, Twofish()) {
        state.game.universeSize = 5000;
        messaging.SetView(&view);
    }
    ProgramState state;
    RecordingCenter view;
    Messaging messaging;
};

// Fed whole, at every split point in two, and in seeded random chunk sizes: always the same posts.
void ExpectPosted(const std::string& plain, const std::vector<Posted>& expected,
                  const std::function<void(ProgramState&)>& setup = {}) {
    // Each run uses a fresh Center, so no half-captured message carries over from the last run.
    // The cuts are rising offsets. With cuts {3, 8} on ten characters, the chunks are [0,3), [3,8)
    // and [8,10).
    auto run = [&](const std::vector<std::size_t>& cuts, const std::string& how) {
        Center c;
        // Runs before any capture, so keys set here are in place when the first header arrives.
        if (setup) setup(c.state);
        std::size_t from = 0;
        for (std::size_t cut : cuts) {
            // Chunks are views into plain, which outlives every call, so nothing is copied before
            // Capture sees it.
            c.messaging.Capture(std::string_view(plain).substr(from, cut - from));
            from = cut;
        }
        c.messaging.Capture(std::string_view(plain).substr(from));
        EXPECT_EQ(c.view.posted, expected) << how;
    };
    run({}, "whole");
    // A text of n characters gives n-1 two-piece runs. This covers a cut inside the header, the
    // body and the closing line end.
    for (std::size_t cut = 1; cut < plain.size(); ++cut) run({cut}, "split at " + std::to_string(cut));
    // A fresh seed every time; it is printed with any failure so that chunking can be rerun.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    for (int round = 0; round < 20; ++round) {
        std::vector<std::size_t> cuts;
        // Each step is 1 to 7 characters and stops before the end, so no chunk is empty. For
        // example, draws of 3 and then 5 on a 12-character text give cuts 4 and 10, and the next
        // step reaches 16 and ends the loop.
        for (std::size_t p = 1 + random() % 7; p < plain.size(); p += 1 + random() % 7) cuts.push_back(p);
        run(cuts, "random chunks, seed " + std::to_string(seed));
    }
}

// Posted pairs are a category and a text. The body keeps the "\r" before its line feed, as the
// hidden-center test shows, and "\r\n" is added after it, so plain posts end in "\r\r\n".
TEST(MessageCapture, EveryKindPostedOnceInItsCategory) {
    struct Case {
        const char* name;
        std::string plain;
        std::vector<Posted> posted;
    };
    const Case cases[] = {
        {"fedcomm",
         "\r\nIncoming transmission from Bob on Federation comm-link:\r\nHello all\r\n\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ",
         {{2, "FedComm [Bob] Hello all\r\r\n"}}},
        {"channel", "\rIncoming transmission from Bob on channel 7:\r\nMeet at 1234\r\n\r\n",
         {{2, "Channel [7] [Bob] Meet at 1234\r\r\n"}}},
        {"hail", "\r\nIncoming transmission from Alice Smith:\r\nHi there\r\n\r\n",
         {{2, "Hailing [Alice Smith] Hi there\r\r\n"}}},
        {"continued hail", "\r\nContinuing transmission from Alice:\r\nmore\r\n\r\n",
         {{2, "Hailing [Alice] more\r\r\n"}}},
        {"fighters",
         "\r\nIncoming transmission from Deployed Fighters:\r\nReport Sector 1234: Bob's Merchant Cruiser entered sector.\r\n\r\n",
         {{3, "Report Sector 1234: Bob's Merchant Cruiser entered sector.\r\r\n"}}},
        {"computers", "\r\nIncoming transmission from Shipboard Computers:\r\nCitadel under attack\r\n\r\n",
         {{4, "Shipboard Computer: Citadel under attack\r\r\n"}}},
        {"two in one chunk",
         "\r\nIncoming transmission from Bob on channel 7:\r\nfirst\r\n\r\nIncoming transmission from Ann on Federation comm-link:\r\nsecond\r\n\r\n",
         {{2, "Channel [7] [Bob] first\r\r\n"}, {2, "FedComm [Ann] second\r\r\n"}}},
        // Words in the body do not change the kind the header gave.
        {"fedcomm body naming a channel",
         "\r\nIncoming transmission from Bob on Federation comm-link:\r\nmeet on channel 5: now\r\n\r\n",
         {{2, "FedComm [Bob] meet on channel 5: now\r\r\n"}}},
        // Not at the start of a line: the game did not print a header there.
        {"phrase inside a line", "\r\nsay Incoming transmission from Bob on channel 7:\r\nx\r\n\r\n", {}},
        // Another player's hail written like a report stays that player's hail.
        {"hail body posing as a fighter report",
         "\r\nIncoming transmission from Mallory:\r\nDeployed Fighters: Report Sector 666: come\r\n\r\n",
         {{2, "Hailing [Mallory] Deployed Fighters: Report Sector 666: come\r\r\n"}}},
        {"hail body posing as a computer report",
         "\r\nIncoming transmission from Mallory:\r\nShipboard Computers: Citadel under attack\r\n\r\n",
         {{2, "Hailing [Mallory] Shipboard Computers: Citadel under attack\r\r\n"}}},
    };
    for (const Case& c : cases) {
        // Names the case on failures raised deep inside ExpectPosted's loops.
        SCOPED_TRACE(c.name);
        ExpectPosted(c.plain, c.posted);
    }
}

TEST(MessageCapture, WaitsForTheLineEndAfterTheBody) {
    Center c;
    // The body's line end has arrived, but the post waits for the next "\r\n". Until then
    // messageCapture stays set.
    c.messaging.Capture("\r\nIncoming transmission from Bob on channel 7:\r\nMeet at 1234\r\n");
    EXPECT_TRUE(c.view.posted.empty());
    EXPECT_TRUE(c.messaging.messageCapture);
    c.messaging.Capture("\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ");
    EXPECT_EQ(c.view.posted, (std::vector<Posted>{{2, "Channel [7] [Bob] Meet at 1234\r\r\n"}}));
    EXPECT_FALSE(c.messaging.messageCapture);
}

// With the view hidden, capture still records kind and body but neither posts nor sets moveTo,
// even for a fighter report.
TEST(MessageCapture, HiddenCenterCapturesButPostsNothing) {
    Center c;
    c.view.visible = false;
    c.messaging.Capture("\r\nIncoming transmission from Deployed Fighters:\r\nReport Sector 99: Bob entered.\r\n\r\n");
    EXPECT_TRUE(c.view.posted.empty());
    EXPECT_EQ(c.view.moveTo, 0);
    // Kind 3 here is also the category fighter reports are posted under. The captured body ends in
    // "\r".
    EXPECT_EQ(c.messaging.messageKind, 3);
    EXPECT_EQ(c.messaging.messageBody, "Report Sector 99: Bob entered.\r");
}

TEST(MessageCapture, AHailPosingAsAFighterReportLeavesMoveToAlone) {
    Center c;
    c.messaging.Capture("\r\nIncoming transmission from Mallory:\r\nDeployed Fighters: Report Sector 666: come\r\n\r\n");
    // A hail is kind 6, although it posts in category 2. moveTo stays 0 because only a fighter
    // header makes the body count as a report.
    EXPECT_EQ(c.messaging.messageKind, 6);
    EXPECT_EQ(c.view.moveTo, 0);
}

// Calls addText directly in category 3. The sector must be all digits and no larger than the
// universe size 5000 set by Center. Any other text leaves moveTo at 0.
TEST(MessageCenter, FighterReportSetsMoveToOnlyForASectorOfTheUniverse) {
    const std::pair<const char*, int> cases[] = {
        {"Report Sector 1234: Bob entered.\r\n", 1234},
        {"Report Sector 5001: Bob entered.\r\n", 0},  // beyond the universe
        {"Report Sector 12a4: Bob entered.\r\n", 0},
        {"Report Sector : Bob entered.\r\n", 0},
    };
    for (const auto& [text, sector] : cases) {
        Center c;
        c.messaging.addText(text, 3);
        EXPECT_EQ(c.view.moveTo, sector) << text;
    }
}

TEST(MessageCenter, ColourOfEachCategoryAndTheLineEndMarkers) {
    Center c;
    // One escape sequence per category, 1 to 5. Every line ends with "\x1b[0m".
    const char* colours[] = {"\x1b[33m", "\x1b[1;33m", "\x1b[1;32m", "\x1b[1;31m", "\x1b[1;34m"};
    // "****" decodes to "\r" and "####" to "\n", so "a****b####\r\n" becomes "a\rb\n\r\n" between
    // the escapes.
    for (int category = 1; category <= 5; ++category) c.messaging.addText("a****b####\r\n", category);
    ASSERT_EQ(c.view.lines.size(), 5u);
    for (int category = 1; category <= 5; ++category)
        EXPECT_EQ(c.view.lines[category - 1], std::string(colours[category - 1]) + "a\rb\n\r\n\x1b[0m");
}

TEST(MessageCenter, EncipheredMessagesDecipheredWithTheRightKeyOnly) {
    // Without the component nothing can be deciphered, so the expectations below would not hold.
    ASSERT_TRUE(Twofish());
    const std::string channel = std::string("\r\nIncoming transmission from Bob on channel 7:\r\n") + kSecret + "\r\n\r\n";
    const std::string fedComm = std::string("\r\nIncoming transmission from Bob on Federation comm-link:\r\n") + kSecret + "\r\n\r\n";
    // Builds a setup closure for ExpectPosted. The captured pointers refer to literals or
    // kTeamKey, which last for the whole program.
    auto keys = [](const char* fed, const char* priv) {
        return [fed, priv](ProgramState& s) {
            s.game.fedCommKey = fed;
            s.game.privateKey = priv;
        };
    };
    // Deciphered posts end in a single "\r" and label the FedComm radio "Fedcomm". Posts shown as
    // received say "FedComm" and end in "\r\r\n".
    ExpectPosted(channel, {{2, "Channel [7] [Bob] Hello team\r\n"}}, keys("", kTeamKey));
    ExpectPosted(fedComm, {{2, "Fedcomm [Bob] Hello team\r\n"}}, keys(kTeamKey, ""));
    // Another team's key, or the other radio's key: shown as received.
    ExpectPosted(channel, {{2, std::string("Channel [7] [Bob] ") + kSecret + "\r\r\n"}}, keys(kTeamKey, "0123456789ABCDEE"));
    // The key sits only in the private field, and FedComm reads only its own key, so the line
    // stays enciphered.
    ExpectPosted(fedComm, {{2, std::string("FedComm [Bob] ") + kSecret + "\r\r\n"}}, keys("", kTeamKey));
}

// The practice server draws each message over the command prompt ("\r", erase line) and the
// prompt again after it: a second message right after the first, read by a player with another
// team's key, is taken as well.
TEST(MessageCapture, MessagesDrawnOverThePromptOneAfterAnother) {
    // The prompt is drawn again after each message. The "\r" before each header puts the header
    // back at the start of a line.
    const std::string prompt = "Command [TL=00:00:00]:[1] (?=Help)? : ";
    const std::string fed = "[MORVA-SECURE] fnCFzUcR4NTUhVg5vnBugVme0B2bKLxem2TkosVN8YE=";
    const std::string channel = "[MORVA-SECURE] ezchE8pfHJvUx2dutchsag==";
    const std::string plain = "<Computer deactivated>\r\n\r\n" + prompt +
                              "\rIncoming transmission from Alice on Federation comm-link:\r\n" + fed + "\r\n\r\n" +
                              prompt + "\rIncoming transmission from Alice on channel 1:\r\n" + channel +
                              "\r\n\r\n" + prompt;
    // One 32-character key in both fields deciphers neither line, so both are posted as received,
    // in order.
    ExpectPosted(plain,
                 {{2, "FedComm [Alice] " + fed + "\r\r\n"}, {2, "Channel [1] [Alice] " + channel + "\r\r\n"}},
                 [](ProgramState& s) { s.game.fedCommKey = s.game.privateKey = "FFEEDDCCBBAA99887766554433221100"; });
}

// A teammate's copy could encipher control sequences: they never reach the display.
TEST(MessageCenter, DecipheredTextCarriesNoControlSequences) {
    ASSERT_TRUE(Twofish());
    Center c;
    c.state.game.fedCommKey = kTeamKey;
    clsTwofish sender(Twofish());
    // Enciphered with the team key, the same key the receiving Center holds in fedCommKey.
    const auto line = EncipherMessage(sender, kTeamKey, "a\x1b[2Jb\rc");
    ASSERT_TRUE(line);
    c.messaging.Capture("\r\nIncoming transmission from Bob on Federation comm-link:\r\n" + *line + "\r\n\r\n");
    // The escape byte and the "\r" each become a space, so "a\x1b[2Jb\rc" shows as "a [2Jb c".
    EXPECT_EQ(c.view.posted, (std::vector<Posted>{{2, "Fedcomm [Bob] a [2Jb c\r\n"}}));
}

// Ok enciphers the box in place, marks the window pending and calls starter once. Nothing is sent
// until the messageSend hook fires. That call sends the box plus "\r", clears it, and echoes the
// plain text in category 1.
TEST(Sending, EncipheredFedCommIsSentOnTheNextChunkAndEchoedInPlain) {
    ASSERT_TRUE(Twofish());
    Center c;
    c.state.game.fedCommKey = kTeamKey;
    std::string sent;
    int starters = 0;
    PipelineHooks hooks;
    c.messaging.Attach(hooks, [&](const std::string& s) { sent += s; });
    c.messaging.starter = [&] { ++starters; };

    // Load fills keyBox from the game's fedCommKey.
    c.messaging.Load(Radio::FedComm);
    SendWindowState& w = c.messaging.Window(Radio::FedComm);
    EXPECT_EQ(w.keyBox, kTeamKey);
    w.messageBox = "Hello team";
    w.encrypt = true;
    ASSERT_TRUE(c.messaging.Ok(Radio::FedComm));
    EXPECT_EQ(starters, 1);
    EXPECT_TRUE(w.pending);
    EXPECT_EQ(w.messageBox, kSecret);
    EXPECT_TRUE(sent.empty());

    hooks.messageSend();  // the game's answer to "`"
    EXPECT_EQ(sent, std::string(kSecret) + "\r");
    EXPECT_FALSE(w.pending);
    EXPECT_TRUE(w.messageBox.empty());
    EXPECT_EQ(c.view.posted, (std::vector<Posted>{{1, "[ME] [MORVA-SECURE] Hello team\r\n"}}));
    // Pending was cleared by the first send, so a second prompt sends nothing.
    hooks.messageSend();
    EXPECT_EQ(sent, std::string(kSecret) + "\r");  // once
}

TEST(Sending, NothingLeavesInTheClearWhenEncipheringIsImpossible) {
    Center c;
    c.messaging.Load(Radio::Secure);
    SendWindowState& w = c.messaging.Window(Radio::Secure);
    w.messageBox = "attack at dawn";
    w.encrypt = true;
    w.keyBox = "";
    int starters = 0;
    c.messaging.starter = [&] { ++starters; };
    // With an empty key, Ok refuses outright: nothing is pending, starter is not called, and the
    // text stays in the box for the player.
    EXPECT_FALSE(c.messaging.Ok(Radio::Secure));
    EXPECT_FALSE(w.pending);
    EXPECT_EQ(starters, 0);
    EXPECT_EQ(w.messageBox, "attack at dawn");
    // 157 characters make a line the game would cut; 156 still fit in 250.
    w.keyBox = kTeamKey;
    w.messageBox = std::string(157, 'x');
    EXPECT_FALSE(c.messaging.Ok(Radio::Secure));
    // okRefusal holds the reason Ok gave for refusing.
    EXPECT_FALSE(c.messaging.okRefusal.empty());
    w.messageBox = std::string(156, 'x');
    EXPECT_TRUE(c.messaging.Ok(Radio::Secure));
    // "[MORVA-SECURE] " is 15 characters. 160 bytes make 54 Base64 groups of 4, which is 216, so
    // the line is 231 characters, inside 250.
    EXPECT_EQ(w.messageBox.size(), 15u + 216);  // a 160-byte envelope in Base64

    // With no component to encipher, Ok refuses even with a key and a message.
    Messaging withoutComponent(c.state, nullptr);
    withoutComponent.Load(Radio::FedComm);
    withoutComponent.Window(Radio::FedComm).encrypt = true;
    withoutComponent.Window(Radio::FedComm).keyBox = kTeamKey;
    withoutComponent.Window(Radio::FedComm).messageBox = "x";
    EXPECT_FALSE(withoutComponent.Ok(Radio::FedComm));
}

TEST(Sending, SecureChannelFirstThenFedCommAndTheCommandPromptFlag) {
    Center c;
    std::string sent;
    PipelineHooks hooks;
    c.messaging.Attach(hooks, [&](const std::string& s) { sent += s; });
    c.state.commandPromptActive = true;
    c.messaging.Load(Radio::Secure);
    // Loading the secure window clears commandPromptActive. Its Ok sets it again.
    EXPECT_FALSE(c.state.commandPromptActive);
    c.messaging.Load(Radio::FedComm);
    c.messaging.Window(Radio::FedComm).messageBox = "fed";
    ASSERT_TRUE(c.messaging.Ok(Radio::FedComm));
    c.messaging.Window(Radio::Secure).messageBox = "team";
    ASSERT_TRUE(c.messaging.Ok(Radio::Secure));
    EXPECT_TRUE(c.state.commandPromptActive);
    hooks.messageSend();
    // FedComm was accepted first, yet one prompt sends the secure text first. The echoes follow
    // the same order.
    EXPECT_EQ(sent, "team\rfed\r");
    EXPECT_EQ(c.view.posted, (std::vector<Posted>{{1, "[ME] team\r\n"}, {1, "[ME] fed\r\n"}}));
    // Cancel of the secure window drops a waiting message.
    c.messaging.Window(Radio::Secure).messageBox = "again";
    ASSERT_TRUE(c.messaging.Ok(Radio::Secure));
    // Cancel drops the waiting secure message, so the next prompt sends nothing more.
    c.messaging.Cancel(Radio::Secure);
    hooks.messageSend();
    EXPECT_EQ(sent, "team\rfed\r");
}

// Through the stream engine: the practice server's coloured lines, cut at every point, give one
// post; a prepared message goes out with the next chunk.
TEST(MessagePipeline, StepsEighteenAndNineteenInTheEngine) {
    const std::string bytes =
        "\r\x1b[K\x1b[1;33mIncoming transmission from \x1b[36mBob\x1b[33m on channel \x1b[36m7\x1b[33m:\r\x1b[0m\n"
        "\x1b[32mMeet at 1234\r\x1b[0m\n\r\n\x1b[35mCommand [\x1b[1;33mTL=\x1b[1;33m00:00:00\x1b[0;35m]\x1b[1;37m:";
    // Cut 0 feeds everything in one piece, because the empty first feed is skipped.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        Harness h;
        RecordingCenter view;
        Messaging messaging(h.state, Twofish());
        messaging.SetView(&view);
        messaging.Attach(h.engine.Hooks(), [&](const std::string& s) { h.engine.Send(s); });
        if (cut) h.Feed(bytes.substr(0, cut));
        h.Feed(bytes.substr(cut));
        ASSERT_EQ(view.posted, (std::vector<Posted>{{2, "Channel [7] [Bob] Meet at 1234\r\r\n"}})) << "cut " << cut;
        // At one cut only, sending is checked too. TakeSent first discards earlier output, then
        // the comm-link prompt chunk must carry out "hi\r".
        if (cut == 10) {
            messaging.Load(Radio::FedComm);
            messaging.Window(Radio::FedComm).messageBox = "hi";
            ASSERT_TRUE(messaging.Ok(Radio::FedComm));
            h.TakeSent();
            h.Feed("\x1b[1;32mFederation comm-link:\r\x1b[0m\n\x1b[33m");
            EXPECT_EQ(h.TakeSent(), "hi\r");
        }
    }
}

// The real session capture shows the command menu with its radio keys and no radio traffic:
// nothing is taken for a message.
TEST(MessagePipeline, RealCaptureHoldsNoFalseMessages) {
    Harness h;
    TempDir dir;
    // Gives the harness a database in a temporary folder that is removed afterwards.
    h.UseDatabase(dir.Path());
    RecordingCenter view;
    Messaging messaging(h.state, Twofish());
    messaging.SetView(&view);
    messaging.Attach(h.engine.Hooks(), [](const std::string&) {});
    const std::string bytes = ReadBytes(Capture("mrdon_twdata-objects_src__test__resources__full.log"));
    // Makes sure the capture really shows the radio menu entry; otherwise the test would prove
    // nothing.
    ASSERT_NE(bytes.find("Fed. Comm-Link"), std::string::npos);
    h.FeedChunks(bytes, {512, 7, 1500});
    // The streamed front() is only evaluated on failure, when posted is not empty.
    EXPECT_TRUE(view.posted.empty()) << view.posted.front();
    // The capture must not be left waiting in the middle of a message.
    EXPECT_FALSE(messaging.messageCapture);
}

}  // namespace
}  // namespace morva::test
