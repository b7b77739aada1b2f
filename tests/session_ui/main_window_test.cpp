// The main window's own logic on the offscreen platform: the status panel, menu entries, keys,
// clipboard, terminal size, help and the capture log at close.
#include <gtest/gtest.h>

#include <QDialog>
#include <QVBoxLayout>

#include "messaging/fendra_loader.h"
#include "session_fixture.h"

using namespace morva;
using namespace session_test;

TEST_F(SessionWindows, MacroKeysInTheTerminal) {
    main->TerminalKeyDown(Qt::Key_F1, Qt::ShiftModifier);  // no macros at all
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(main->NoticeText().startsWith("Shift+F1 has no macro")) << main->NoticeText().toStdString();

    // Entry numbers follow the function keys in these tests: entry 2 with Shift+F2 and entry 3
    // with Shift+F3.
    main->Macros().SetEntry(2, (folder / "gone.zrx").string());
    main->TerminalKeyDown(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(messages, QStringList{"Sorry, that script no longer exists. Please update your macros"});
    // F2 without Shift goes nowhere: the message count stays at one.
    main->TerminalKeyDown(Qt::Key_F2, Qt::NoModifier);  // F2 alone is not a macro key
    EXPECT_EQ(messages.size(), 1);

    const fs::path script = folder / "here.zrx";
    // The script must exist on disk, or the key gives the "no longer exists" message instead of
    // reaching startScript.
    std::ofstream(script) << "say 'hi'\n";
    main->Macros().SetEntry(3, script.string());
    main->TerminalKeyDown(Qt::Key_F3, Qt::ShiftModifier);  // no script host: says so
    EXPECT_TRUE(main->NoticeText().contains("cannot run")) << main->NoticeText().toStdString();
    EXPECT_FALSE(state.scriptRunning);
    // startScript is the hook that runs a script. A false result leaves scriptRunning off and
    // names the key and the file's name in the notice.
    main->startScript = [&](const std::string&) { return false; };
    main->TerminalKeyDown(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(main->NoticeText(), "Shift+F3: the script here.zrx could not be started.");
    EXPECT_FALSE(state.scriptRunning);
    std::string started;
    main->startScript = [&](const std::string& path) {
        started = path;
        return true;
    };
    main->TerminalKeyDown(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(started, script.string());
    EXPECT_TRUE(state.scriptRunning);
    // Escape in the terminal ends the running script state that the successful start set.
    main->TerminalKeyDown(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(state.scriptRunning);
}

// The hide and show buttons swap: show is hidden while the panel is visible, and the fresh panel
// shows credits 0 and no script.
TEST_F(SessionWindows, StatusPanelHidesAndShows) {
    main->show();
    EXPECT_EQ(main->PanelLabelWidget(PanelLabel::mcCredits)->text(), "0");
    EXPECT_EQ(main->StatusLabel16()->text(), "No Script Running");
    auto* hide = main->findChild<QPushButton*>("cmdHide");
    auto* show = main->findChild<QPushButton*>("cmdShow");
    ASSERT_TRUE(hide && show);
    EXPECT_FALSE(show->isVisible());
    hide->click();
    EXPECT_FALSE(main->PanelVisible());
    EXPECT_TRUE(show->isVisible());
    show->click();
    EXPECT_TRUE(main->PanelVisible());
    EXPECT_FALSE(show->isVisible());
}

// Each trigger toggles the flag in the session's game state and writes it to the game database at
// once, as the reads through db::FindGame show.
TEST_F(SessionWindows, PayAllTollsFollowsTheGameAndIsStoredWithIt) {
    CreateGame("Alpha", "10.0.0.5", 2002);  // created with Pay All Tolls "No"
    main->OpenGame("Alpha");
    EXPECT_FALSE(main->PayAllTollsAction()->isChecked());
    main->PayAllTollsAction()->trigger();
    EXPECT_TRUE(state.game.payAllTolls);
    EXPECT_TRUE(db::FindGame(folder.string(), "Alpha")->payAllTolls);
    main->PayAllTollsAction()->trigger();
    EXPECT_FALSE(db::FindGame(folder.string(), "Alpha")->payAllTolls);
}

TEST_F(SessionWindows, CopyAndPasteGoToTheFocusedFieldOrTheTerminal) {
    main->show();
    QApplication::setActiveWindow(main.get());
    auto* field = new QLineEdit("sector 1234 warps", main.get());
    field->show();
    field->setFocus();
    // Focus changes arrive through events on the offscreen platform, so the test waits instead of
    // checking right away.
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == field; }, 1000));
    // Position 7 is the first digit of "sector 1234 warps", so four characters select "1234".
    field->setSelection(7, 4);
    main->Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "1234");
    field->setCursorPosition(field->text().size());
    main->Paste();
    EXPECT_EQ(field->text(), "sector 1234 warps1234");

    // In the terminal the text is for the game: without a connection nothing goes anywhere.
    main->Terminal()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == main->Terminal(); }, 1000));
    // A prompt on screen makes sure that only the game text is there, so a pasted "m 55" would be
    // visible if it were displayed locally.
    main->Terminal()->Disp(std::string_view("Command [TL=00:00:00]:[1] (?=Help)? "));
    QApplication::clipboard()->setText("m 55");
    main->Paste();
    EXPECT_FALSE(main->Terminal()->screenText().contains("m 55"));
    EXPECT_TRUE(main->NoticeText().startsWith("Not connected"));
}

// Pasted text goes out as typed keys: CR LF and a lone LF each become CR, and é becomes the single
// byte 0x82. With 700 lines the paste is sent from a timer, so PastePending is true right after
// the key.
TEST_F(SessionWindows, PasteGoesToTheGameAsTypedKeysInOrder) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    ASSERT_TRUE(main->ConnectTo("127.0.0.1", QString::number(server.serverPort()), "ANSI", "Alpha"));
    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    // WILL ECHO makes the session send keys as they are typed instead of in line mode.
    peer->write("\xff\xfb\x01");  // WILL ECHO: keys go out as typed
    // Waits for the client's first six bytes and then drops them, so the received buffer below
    // starts with the paste.
    ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() >= 6; }));
    // Gives the session time to take in WILL ECHO before the paste starts.
    QTest::qWait(300);  // the session takes the WILL ECHO in
    peer->readAll();

    main->show();
    QApplication::setActiveWindow(main.get());
    main->Terminal()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == main->Terminal(); }, 1000));
    QString text;
    for (int i = 0; i < 700; ++i) text += QString("m %1\r\n").arg(i);
    text += "caf\u00e9\n";
    QApplication::clipboard()->setText(text);
    QTest::keyClick(main->Terminal(), Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_TRUE(main->PastePending());  // sent from a timer, not all at once
    // Example: "m 0\r\n" is expected as "m 0\r", and "café\n" is expected as "caf", 0x82, "\r".
    QByteArray expected = text.toUtf8().replace("\r\n", "\r").replace("\n", "\r").replace("\xc3\xa9", "\x82");
    QByteArray received;
    // readAll is called on every poll and its result accumulated, because the paste arrives over
    // many timer ticks within the ten-second limit.
    ASSERT_TRUE(WaitFor([&] {
        received += peer->readAll();
        return received.size() >= expected.size();
    }, 10000)) << received.size() << " of " << expected.size();
    EXPECT_EQ(received, expected);
    EXPECT_FALSE(main->PastePending());

    QApplication::clipboard()->setText("q\n");
    // Ctrl+V pastes like Shift+Insert; "q\n" arrives as "q\r".
    QTest::keyClick(main->Terminal(), Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() >= 2; }, 2000));
    EXPECT_EQ(peer->readAll(), QByteArray("q\r"));
}

// Entries for windows with no registered opener stay disabled. SetOpener registers a callback by
// form name and enables every entry that uses that name.
TEST_F(SessionWindows, EntriesOfMissingWindowsStayDisabledUntilRegistered) {
    auto entry = [&](const QString& text) -> QAction* {
        for (QAction* a : main->findChildren<QAction*>())
            if (a->text() == text) return a;
        return nullptr;
    };
    QAction* paired = entry("&Paired Port Trading");
    QAction* multiHop = entry("Multi-Hop Paired Port Trading");
    QAction* button = entry("Paired Port");
    QAction* calculators = entry("&Calculators");
    ASSERT_TRUE(paired && multiHop && button && calculators);
    EXPECT_FALSE(paired->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(calculators->isEnabled());
    EXPECT_TRUE(entry("Macros...")->isEnabled());
    EXPECT_TRUE(entry("&Start CIM")->isEnabled());

    std::vector<int> opened;
    main->SetOpener("frmPaired", [&](int arg) { opened.push_back(arg); });
    main->SetOpener("calcShipCapture", [](int) {});
    EXPECT_TRUE(paired->isEnabled());
    EXPECT_TRUE(multiHop->isEnabled());
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(calculators->isEnabled());
    // Both paired entries and the toolbar button use frmPaired: the multi-hop entry passes 1 and
    // the button passes 0.
    multiHop->trigger();
    button->trigger();
    EXPECT_EQ(opened, (std::vector<int>{1, 0}));
}

// With the terminal focused, Shift+F1 runs the macro path (here the missing-script message) and
// does not open the connect dialog.
TEST_F(SessionWindows, ShiftFunctionKeysInTheTerminalAreMacroKeys) {
    main->show();
    QApplication::setActiveWindow(main.get());
    main->Terminal()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == main->Terminal(); }, 1000));
    main->Macros().SetEntry(1, (folder / "gone.zrx").string());
    QTest::keyClick(main->Terminal(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(messages, QStringList{"Sorry, that script no longer exists. Please update your macros"});
    EXPECT_TRUE(!main->ConnectDialog()->isVisible());

    // "Remote System" has a key of its own that no macro uses, shown in the menu.
    const QKeySequence remote = main->RemoteSystemAction()->shortcut();
    EXPECT_EQ(remote, QKeySequence(Qt::Key_F9));
    // Qt::SHIFT with Key_F1 + n for n from 0 to 11 covers Shift+F1 through Shift+F12, so the
    // Remote System key never collides with a macro.
    for (int n = 0; n < 12; ++n) EXPECT_NE(remote, QKeySequence(Qt::SHIFT | (Qt::Key_F1 + n)));
    QTest::keyClick(main->Terminal(), Qt::Key_F9);
    EXPECT_TRUE(WaitFor([&] { return main->ConnectDialog()->isVisible(); }, 1000));
}

// Clicking or double-clicking a panel value leaves keyboard focus on the terminal, so typing still
// goes to the game.
TEST_F(SessionWindows, PanelValuesLeaveTheKeyboardWithTheTerminal) {
    main->show();
    QApplication::setActiveWindow(main.get());
    main->Terminal()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == main->Terminal(); }, 1000));
    QLabel* credits = main->PanelLabelWidget(PanelLabel::mcCredits);
    main->SetPanelValue(PanelLabel::mcCredits, PanelValue{"12,345"});
    QTest::mouseClick(credits, Qt::LeftButton);
    QTest::mouseDClick(credits, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), main->Terminal());
    // Copying the value stays possible through the label's context menu.
    ASSERT_EQ(credits->contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_FALSE(credits->actions().isEmpty());
    // The label's first action copies its value to the clipboard.
    credits->actions().front()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "12,345");
}

// ResizeForGame takes rows and columns from the open game's settings and also sets the terminal's
// history, which is 300 lines for this game.
TEST_F(SessionWindows, GameScreenSizeFixesTheTerminal) {
    state.game.screenRows = 30;
    state.game.screenColumns = 100;
    main->ResizeForGame();
    EXPECT_EQ(main->Terminal()->Rows(), 30);
    EXPECT_EQ(main->Terminal()->Columns(), 100);
    EXPECT_EQ(main->Terminal()->historyLines(), 300);
}

TEST_F(SessionWindows, HelpPagesOpenInsideTheProgram) {
    QAction* documentation = nullptr;
    for (QAction* a : main->findChildren<QAction*>())
        if (a->text() == "&Documentation") documentation = a;
    ASSERT_TRUE(documentation);
    // With no help folder, the action shows one message and creates no HelpWindow.
    documentation->trigger();  // no help folder beside this program
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(main->findChild<HelpWindow*>(), nullptr);

    // The help pages are copied into the scratch folder, which the fixture uses as the program
    // folder, so the second trigger finds them.
    fs::copy(fs::path(MORVA_PROGRAM_DIR) / "help", folder / "help");
    documentation->trigger();
    auto* help = main->findChild<HelpWindow*>();
    ASSERT_TRUE(help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->windowTitle(), "MORVA Help");
    // The pages link to each other by relative names.
    help->Browser()->setSource(QUrl("macros.html"));
    EXPECT_EQ(help->windowTitle(), "Macros - MORVA Help");
    EXPECT_TRUE(help->Browser()->toPlainText().contains("Add Macro"));
}

TEST_F(SessionWindows, ClosingTheWindowWritesTheLastPartOfTheLog) {
    const fs::path log = folder / "close.log";
    // Each chunk is written to disk as it arrives; closing the window stops the log and adds CR LF
    // after the last line.
    ASSERT_TRUE(main->StartLog(QString::fromStdString(log.string())));
    main->Engine().DataArrival("Command [TL=00:00:00]:[1] (?=Help)? ");
    EXPECT_EQ(ReadFile(log), "Command [TL=00:00:00]:[1] (?=Help)? ");  // on disk before the close
    main->close();
    EXPECT_FALSE(main->LogRunning());
    EXPECT_NE(ReadFile(log).find("Command [TL=00:00:00]:[1] (?=Help)? \r\n"), std::string::npos);
}

// The label is refreshed without any game chunk, so WaitFor polls. As traced here, 1234 shows as
// 1K and -1 shows as no script running.
TEST_F(SessionWindows, ScriptCountLabelFollowsTheCountWithoutGameText) {
    // A script counts and ends between chunks: the label follows without waiting for the game.
    for (const auto& [count, label] : std::vector<std::pair<int, QString>>{
             {0, "Script Count: 0"}, {1234, "Script Count: 1K"}, {-1, "No Script Running"}}) {
        state.scriptCount = count;
        EXPECT_TRUE(WaitFor([&] { return main->StatusLabel16()->text() == label; }, 2000)) << count;
    }
}

TEST_F(SessionWindows, WindowsOpenApartAndBelowTheMenus) {
    // The three lists offered after a CIM download open together: none on another, none over
    // the menus; a window that chose its own place keeps it.
    main->show();
    // The top of the central widget in screen coordinates is where the menus end; no new window
    // may start above it.
    const int menusEnd = main->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
    std::vector<std::unique_ptr<QDialog>> lists;
    for (int i = 0; i < 3; ++i) {
        lists.push_back(std::make_unique<QDialog>(main.get()));
        lists.back()->resize(400, 300);
        lists.back()->show();
    }
    for (std::size_t i = 0; i < lists.size(); ++i) {
        EXPECT_GE(lists[i]->y(), menusEnd) << i;
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(lists[i]->pos(), lists[j]->pos()) << i << " " << j;
    }
    QDialog own(main.get());
    own.move(5, 6);
    own.show();
    // An explicit move is kept instead of being replaced by the automatic placement.
    EXPECT_EQ(own.pos(), QPoint(5, 6));
    // Hidden and shown again, a window stays where it was.
    const QPoint first = lists[0]->pos();
    lists[0]->hide();
    lists[0]->show();
    EXPECT_EQ(lists[0]->pos(), first);
}

// Without a connection, Start CIM only shows a message and leaves nothing pending for a later
// login.
TEST_F(SessionWindows, StartCimWaitsForAConnection) {
    main->OpenWindow("startCim");
    EXPECT_FALSE(state.cimStartPending);  // nothing left to fire on the next session's login
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains("Connect first"));
}

TEST_F(SessionWindows, TwofishComponentIsLoadedFromTheProgramFolderWhenThere) {
    // The scratch program folder has no component: the assistant still runs, and says so.
    EXPECT_EQ(main->Twofish(), nullptr);
    EXPECT_TRUE(main->TwofishStatus().contains("not available")) << main->TwofishStatus().toStdString();

    // The old window is destroyed first, and the new one loads the component in its constructor
    // from the copied library.
    main.reset();
    fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "libfendra.so", folder / "libfendra.so");
    main = std::make_unique<frmMain>(state);
    ASSERT_NE(main->Twofish(), nullptr);
    clsTwofish cipher(main->Twofish());
    ASSERT_TRUE(cipher.Available());
    // A round trip with a 128-bit key must give back the plain text exactly.
    cipher.bKey(128, std::string("team key"));
    EXPECT_EQ(cipher.bDecrypt(cipher.bEncrypt(std::string("meet at 993"))), "meet at 993");
}

// The pairedPort hook runs once for each chunk and can open a modal box. The first box only
// informs: later game text is still shown and captured while it is open. The second asks a
// question, and while it waits, new text is shown but its steps wait for the answer.
TEST_F(SessionWindows, ChunksThatComeWhileABoxIsOpenAreShownAndCapturedAtOnce) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    main->show();
    ASSERT_TRUE(main->ConnectTo("127.0.0.1", QString::number(server.serverPort()), "ANSI", "Alpha"));
    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    // An automation's step opens a box on these lines: a run's completion, and a question.
    MessageAnswer answered = MessageAnswer::Ok;
    main->Engine().Hooks().pairedPort = [&] {
        if (state.plainChunk.find("Run over") != std::string::npos)
            main->MessageBox("", "Paired Porting Complete", MessageButtons::Ok, MessageIcon::Information);
        if (state.plainChunk.find("Ask me") != std::string::npos)
            answered = main->MessageBox("", "Go on?", MessageButtons::YesNo, MessageIcon::Question);
    };
    auto openBox = [&](const QString& text) -> QMessageBox* {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text() == text) return box;
        return nullptr;
    };
    auto shows = [&](const char* text) { return main->Terminal()->screenText().contains(text); };

    peer->write("Run over\r\nCommand [TL=00:00:00]:[118] (?=Help)? : ");
    ASSERT_TRUE(WaitFor([&] { return openBox("Paired Porting Complete") != nullptr; }));
    peer->write("14\r\nCommand [TL=00:00:00]:[14] (?=Help)? : ");
    EXPECT_TRUE(WaitFor([&] { return shows("[14]") && state.currentSector == "14"; }))
        << state.currentSector << " " << main->Terminal()->screenText().toStdString();
    EXPECT_TRUE(openBox("Paired Porting Complete")) << "the notice stays for the player";

    // A question waits for its answer: what comes meanwhile is shown at once, and its steps run
    // as soon as the answer is given, with nothing more from the game.
    bool shownWhileOpen = false, capturedWhileOpen = true;
    // Polls every 20 ms while the question is open: the first tick sends the sector 77 lines once,
    // with a property on the peer as the flag, and once [77] is on screen it records that the
    // sector is not yet captured and answers No.
    QTimer driver;
    driver.setInterval(20);
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QMessageBox* box = openBox("Go on?");
        if (!box) return;
        if (waited.elapsed() > 5000) {
            box->done(QMessageBox::No);  // never shown: the test fails rather than waits for ever
        } else if (!peer->property("sent").toBool()) {
            peer->setProperty("sent", true);
            peer->write("77\r\nCommand [TL=00:00:00]:[77] (?=Help)? : ");
        } else if (shows("[77]")) {
            shownWhileOpen = true;
            capturedWhileOpen = state.currentSector == "77";
            box->done(QMessageBox::No);
        }
    });
    driver.start();
    peer->write("Ask me\r\n");
    // After No, the held chunk's steps run with no further game text, so the sector becomes 77.
    EXPECT_TRUE(WaitFor([&] { return state.currentSector == "77"; })) << state.currentSector;
    EXPECT_TRUE(shownWhileOpen);
    EXPECT_FALSE(capturedWhileOpen) << "the steps take each chunk in turn";
    EXPECT_EQ(answered, MessageAnswer::No);
}

TEST_F(SessionWindows, EscapeSaysAtOnceWhatStopsAndTheStopComesWithTheNextChunk) {
    bool running = true;
    int kills = 0;
    // A runningNames hook returns the name of the running automation, or an empty string when
    // nothing runs; Escape uses it to word the status at once.
    main->Engine().Hooks().runningNames.push_back([&] { return std::string(running ? "Paired Port Trading" : ""); });
    main->Engine().Hooks().kills[PipelineHooks::killpairedport] = [&] {
        ++kills;
        running = false;
    };
    main->show();
    QTest::keyClick(main->Terminal(), Qt::Key_Escape);  // the game waits at a prompt: nothing comes
    EXPECT_EQ(main->StatusText(), "Stopping Paired Port Trading...");
    EXPECT_EQ(kills, 0);
    // The kill hook runs only when the next chunk arrives, and the status then reports the stop.
    main->Engine().DataArrival("\r\nCommand [TL=00:00:00]:[1] (?=Help)? ");
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(main->StatusText(), "Paired Port Trading stopped.");

    // With nothing running, Escape leaves the status line as it was.
    QTest::keyClick(main->Terminal(), Qt::Key_Escape);
    EXPECT_EQ(main->StatusText(), "Paired Port Trading stopped.");
}

// A window is at least as wide as its title in bold plus 100 pixels, both when shown and as its
// minimum width, and a later longer title widens it again. A window already wider than that keeps
// its own width.
TEST_F(SessionWindows, WindowsAreWideEnoughForTheirTitles) {
    auto titleWidth = [](const QWidget& w) {
        QFont font = w.font();
        font.setBold(true);
        return QFontMetrics(font).horizontalAdvance(w.windowTitle());
    };
    QDialog narrow(main.get());
    narrow.setWindowTitle("Move To Sector");
    auto* layout = new QVBoxLayout(&narrow);
    layout->addWidget(new QPushButton("Move", &narrow));
    narrow.resize(60, 40);
    narrow.show();
    EXPECT_GE(narrow.width(), titleWidth(narrow) + 100);
    EXPECT_GE(narrow.minimumWidth(), titleWidth(narrow) + 100) << "the player cannot cut it either";
    // A longer title later (a form's other mode) widens it too.
    narrow.setWindowTitle("Multi-Sector Paired Port Trading");
    EXPECT_GE(narrow.width(), titleWidth(narrow) + 100);
    // A window wider than its title keeps its own size.
    QDialog wide(main.get());
    wide.setWindowTitle("Bust List");
    wide.resize(700, 300);
    wide.show();
    EXPECT_EQ(wide.width(), 700);
}
