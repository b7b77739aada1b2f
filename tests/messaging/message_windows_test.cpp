// The windows' own logic: the key box shown with encryption, nothing sent in the clear when
// enciphering is impossible, "C&ancel", and "Move To..." taking a fighter report's sector.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>

#include "message_windows.h"
#include "messaging_support.h"
#include "terminal_widget.h"

namespace morva::test {
namespace {

// QApplication keeps a reference to argc and to argv for as long as it lives, so both are
// namespace-scope objects and not locals of App().
int argc = 1;
char name[] = "messaging_windows_test";
char* argv[] = {name, nullptr};
QApplication* App() {
    // It is created on the first call and never deleted, so every test in this binary shares one
    // application object, and no widget is built before it exists.
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

// The state, the Messaging bound to it with the shared Twofish library, and a count of how many
// times Messaging asked to start a radio send.
struct Windows {
    // messaging is built from state in the initialiser list. This works only because state is
    // declared first, since members are initialised in declaration order.
    Windows() : messaging(state, Twofish()) {
        // Creating the application here means every test that builds this fixture can make widgets
        // afterwards.
        App();
        state.game.universeSize = 1000;
        state.game.fedCommKey = "0123456789ABCDEF";
        // The starter only counts its calls, so a test can check whether OK launched a send
        // without any game connection.
        messaging.starter = [this] { ++starters; };
    }
    ProgramState state;
    Messaging messaging;
    int starters = 0;
};

// FedComm: the key box already holds the game's FedComm key but stays hidden until Encrypt is
// checked. An OK with an empty key must start nothing.
TEST(FedCommWindow, KeyBoxFollowsEncryptionAndNothingLeavesWithoutAKey) {
    Windows w;
    frmSendMessage window(w.messaging, Radio::FedComm);
    window.ShowWindow();
    EXPECT_EQ(window.windowTitle(), "Federation Communications Channel");
    EXPECT_FALSE(window.KeyBox()->isVisible());
    EXPECT_EQ(window.KeyBox()->text(), "0123456789ABCDEF");
    window.Encrypt()->setChecked(true);
    EXPECT_TRUE(window.KeyBox()->isVisible());

    window.MessageBox()->setText("Hello team");
    window.KeyBox()->clear();
    window.OkButton()->click();
    EXPECT_TRUE(window.isVisible());  // no key: stays open, nothing prepared
    EXPECT_TRUE(window.Hint()->isVisible());
    EXPECT_FALSE(w.messaging.Window(Radio::FedComm).pending);
    EXPECT_EQ(w.starters, 0);

    window.KeyBox()->setText("0123456789ABCDEF");
    window.OkButton()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(w.starters, 1);
    // The window state's box holds the enciphered form after the prefix. lastSentText keeps the
    // plain words under that prefix, and a fixed key and text make the enciphered form repeatable.
    EXPECT_EQ(w.messaging.Window(Radio::FedComm).messageBox, "[MORVA-SECURE] KkLLwTt5gz7szPljw9bapQ==");
    EXPECT_EQ(w.messaging.lastSentText, "[MORVA-SECURE] Hello team");
}

// With Encrypt unchecked, OK leaves the message pending at the command prompt. Cancelling the
// reopened dialog must clear both the pending flag and the box.
TEST(SecureWindow, CancelDropsTheWaitingMessage) {
    Windows w;
    frmSendMessage window(w.messaging, Radio::Secure);
    window.ShowWindow();
    EXPECT_EQ(window.windowTitle(), "Sending Secure Transmission");
    EXPECT_EQ(window.Encrypt()->text(), "Encrypt Private Channel");
    window.MessageBox()->setText("plain words");
    window.OkButton()->click();
    EXPECT_TRUE(w.messaging.Window(Radio::Secure).pending);
    EXPECT_TRUE(w.state.commandPromptActive);
    window.ShowWindow();
    static_cast<QDialog&>(window).reject();
    EXPECT_FALSE(w.messaging.Window(Radio::Secure).pending);
    EXPECT_TRUE(window.MessageBox()->text().isEmpty());
}

// A private key that is not hex digit pairs is not copied into the box. The box shows a
// placeholder explaining the format instead, and OK is refused.
TEST(SecureWindow, NewGameKeyLeavesTheBoxEmptyAndTheRefusalShowsWhole) {
    Windows w;
    w.state.game.privateKey = "KELPO-5318024679";  // what a new game starts with
    frmSendMessage window(w.messaging, Radio::Secure);
    window.ShowWindow();
    window.Encrypt()->setChecked(true);
    EXPECT_TRUE(window.KeyBox()->text().isEmpty());
    EXPECT_TRUE(window.KeyBox()->placeholderText().startsWith("hex digit pairs"));
    window.MessageBox()->setText("meet at 77");
    window.OkButton()->click();
    ASSERT_TRUE(window.Hint()->isVisible());
    // Running the queued events applies the layout, so the hint and the window have their final
    // sizes before they are measured.
    QApplication::processEvents();
    QLabel* hint = window.Hint();
    // The hint must be at least as tall as its wrapped text needs at its width, and the window as
    // tall as its layout needs, so no part of the refusal is clipped.
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << hint->text().toStdString();
    EXPECT_GE(window.height(), window.layout()->totalHeightForWidth(window.width()));
    EXPECT_FALSE(w.messaging.Window(Radio::Secure).pending);
}

TEST(MessageCenterWindow, LongLinesBreakBetweenWords) {
    const struct {
        const char* text;
        int columns;
        const char* wrapped;
    } cases[] = {
        {"short line\r\n", 20, "short line\r\n"},
        {"alpha beta gamma delta\r\n", 11, "alpha beta\r\ngamma delta\r\n"},
        {"alpha beta gamma\r\nsecond line here\r\n", 12, "alpha beta\r\ngamma\r\nsecond line\r\nhere\r\n"},
        {"averyveryverylongword end", 8, "averyveryverylongword\r\nend"},  // no space to break at
        {"exactly ten", 11, "exactly ten"},
    };
    // Each CRLF line breaks at the last space that fits. At 11 columns "alpha beta gamma delta"
    // becomes "alpha beta" (10) and "gamma delta" (11). A word wider than the limit stays whole,
    // and text without a final CRLF gets none added.
    for (const auto& c : cases) EXPECT_EQ(WrapAtWords(c.text, c.columns), c.wrapped) << c.text;
}

// SetView routes posted text to this center. A report posted while the center is hidden is
// dropped, so the button stays disabled.
TEST(MessageCenterWindow, MoveToTakesTheReportedSectorAndTheGameSizeApplies) {
    Windows w;
    frmMessageCenter center(w.state);
    w.messaging.SetView(&center);
    int opened = 0;
    center.moveTo = [&](int sector) { opened = sector; };
    EXPECT_EQ(center.windowTitle(), "MORVA Message Center");
    EXPECT_FALSE(center.MoveToButton()->isEnabled());
    w.messaging.addText("Report Sector 77: Bob entered.\r\n", 3);  // hidden: dropped
    EXPECT_FALSE(center.MoveToButton()->isEnabled());

    // The game's rows and columns are applied when the window is shown, and the test expects 120
    // history lines for 12 rows.
    w.state.game.messageRows = 12;
    w.state.game.messageColumns = 70;
    center.ShowWindow();
    EXPECT_EQ(center.Display()->Rows(), 12);
    EXPECT_EQ(center.Display()->Columns(), 70);
    EXPECT_EQ(center.Display()->historyLines(), 120);
    // Once the center is visible, the sector in the report line (77) labels the button and is
    // passed to moveTo on click.
    w.messaging.addText("Report Sector 77: Bob entered.\r\n", 3);
    EXPECT_TRUE(center.MoveToButton()->isEnabled());
    EXPECT_EQ(center.MoveToButton()->text(), "Move To 77");
    center.MoveToButton()->click();
    EXPECT_EQ(opened, 77);
    EXPECT_NE(center.Display()->screenText().indexOf("Report Sector 77"), -1);
}

}  // namespace
}  // namespace morva::test
