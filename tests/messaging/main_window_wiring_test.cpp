// The main window with the messaging windows registered: the menu entry, addText and the route
// caption reach the Message Center, and the "`" and "'" keys open the send windows, whose "OK"
// makes Starter send the radio key.
#include <QPushButton>

#include "frm_move_player.h"
#include "message_windows.h"
#include "session_fixture.h"
#include "window_hooks.h"

namespace session_test {
namespace {

TEST_F(SessionWindows, MessagingWindowsJoinTheMainWindow) {
    main.reset();
    fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "libfendra.so", folder / "libfendra.so");
    main = std::make_unique<frmMain>(state);
    RegisterWindows(*main);

    QAction* show = nullptr;
    for (QAction* a : main->findChildren<QAction*>())
        if (a->text() == "Show Message &Center") show = a;
    ASSERT_TRUE(show);
    EXPECT_TRUE(show->isEnabled());
    auto* center = main->findChild<frmMessageCenter*>();
    ASSERT_TRUE(center);
    main->addText(5, "[MORVA INFO] hidden\r\n");  // dropped while the window is hidden
    show->trigger();
    ASSERT_TRUE(center->isVisible());
    main->addText(5, "[MORVA INFO] Trading complete\r\n");
    EXPECT_TRUE(center->Display()->screenText().contains("[MORVA INFO] Trading complete"));
    EXPECT_FALSE(center->Display()->screenText().contains("hidden"));
    main->SetMessageCenterTitle("Route: 1 > 2 > 3");
    EXPECT_EQ(center->windowTitle(), "Route: 1 > 2 > 3");

    state.inGame = 1;
    int key = '`';
    main->TerminalKeyPressed(key);
    EXPECT_EQ(key, 0);  // not sent to the game
    auto* fedComm = main->findChild<frmSendMessage*>("frmFedComm");
    ASSERT_TRUE(fedComm);
    EXPECT_TRUE(fedComm->isVisible());
    fedComm->MessageBox()->setText("hello all");
    fedComm->OkButton()->click();
    EXPECT_FALSE(fedComm->isVisible());
    EXPECT_TRUE(main->Starters().Conditions(state).fedCommPending);

    state.commandPromptActive = true;
    key = '\'';
    main->TerminalKeyPressed(key);
    auto* secure = main->findChild<frmSendMessage*>("frmSecureChannel");
    ASSERT_TRUE(secure);
    EXPECT_TRUE(secure->isVisible());
    EXPECT_FALSE(state.commandPromptActive);  // loading the window clears it
}

// "Move" of Move To Sector, opened from a list: the open lists go and the Message Center's
// "Move To..." waits for the next fighter report.
TEST_F(SessionWindows, MoveHidesTheListsAndGreysTheMessageCentersMoveTo) {
    main.reset();
    fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "libfendra.so", folder / "libfendra.so");
    main = std::make_unique<frmMain>(state);
    RegisterWindows(*main);
    auto* center = main->findChild<frmMessageCenter*>();
    ASSERT_TRUE(center);
    center->SetMoveTo(42);
    ASSERT_TRUE(center->MoveToButton()->isEnabled());
    main->OpenWindow("frmHops", 0);
    QWidget* hops = nullptr;
    for (QWidget* w : main->findChildren<QWidget*>())
        if (QString(w->metaObject()->className()).endsWith("frmHops")) hops = w;
    ASSERT_TRUE(hops);
    ASSERT_TRUE(hops->isVisible());
    main->OpenWindow("frmMovePlayer", 42);
    auto* move = main->findChild<morva::exploration::frmMovePlayer*>();
    ASSERT_TRUE(move);
    ASSERT_TRUE(move->isVisible());
    QPushButton* go = nullptr;
    for (QPushButton* b : move->findChildren<QPushButton*>())
        if (b->text() == "Move") go = b;
    ASSERT_TRUE(go);
    go->click();
    EXPECT_FALSE(move->isVisible());
    EXPECT_FALSE(center->MoveToButton()->isEnabled());
    EXPECT_FALSE(hops->isVisible());
    EXPECT_EQ(state.moveTargetSector, "42");
}

}  // namespace
}  // namespace session_test
