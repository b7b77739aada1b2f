// The session windows' own logic on the offscreen platform: the connection dialog against a
// server on 127.0.0.1, the macro window, the options dialog and the log dialog.
#include <gtest/gtest.h>

#include "session_fixture.h"
#include "sqlite_db.h"
#include "team_local.h"
#include "team_watch.h"

using namespace morva;
using namespace session_test;

TEST_F(SessionWindows, ConnectWithoutHostIsRefusedAndTheDialogStays) {
    // The default game is shown with its address; the player then types a name no game has.
    QTcpServer server;
    // Listening only, so any connection attempt would show up as a pending connection.
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    CreateGame("Alpha", "127.0.0.1", server.serverPort());
    frmConnect* dialog = main->ConnectDialog();
    dialog->show();
    ASSERT_EQ(dialog->AddressField()->text(), "127.0.0.1");
    dialog->GameList()->setCurrentText("Nowhere");
    // "Nowhere" matches no game, so there is no host. Connect shows the exact refusal, keeps the
    // dialog open and never reaches the server.
    dialog->Connect();
    EXPECT_EQ(messages, QStringList{"You must specify a Host to connect to"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(main->Telnet().Connected());
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(SessionWindows, FailedConnectKeepsTheDialogForAnotherTry) {
    // The probe listens and is then destroyed at the end of the block, leaving a freed loopback
    // port. A connect to it is refused.
    quint16 deadPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        deadPort = probe.serverPort();
    }
    CreateGame("Alpha", "127.0.0.1", deadPort);
    frmConnect* dialog = main->ConnectDialog();
    dialog->show();
    dialog->Connect();
    ASSERT_EQ(messages.size(), 1);
    // The failure text names host and port and says refused. The status stays "No connection" and
    // the dialog stays open for another try.
    EXPECT_TRUE(messages.front().contains(QString("127.0.0.1 port %1").arg(deadPort)));
    EXPECT_TRUE(messages.front().contains("refused"));
    EXPECT_EQ(main->StatusText(), "No connection");
    EXPECT_TRUE(dialog->isVisible());
    // The game's fields take no typing: they are set by Edit Game.
    for (QLineEdit* field : {dialog->AddressField(), dialog->PortField(), dialog->SizeField()}) {
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_EQ(field->focusPolicy(), Qt::NoFocus);
    }
}

// Closing while connected asks first. Answer No keeps the window and the session. Answer Yes
// closes the window and disconnects.
TEST_F(SessionWindows, ExitWhileConnectedAsksFirst) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    main->show();
    ASSERT_TRUE(main->ConnectTo("127.0.0.1", QString::number(server.serverPort()), "ANSI", "Alpha"));
    // answer is what the question hook returns for the next close.
    answer = QMessageBox::No;
    main->close();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains("Disconnect and exit?"));
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(main->Telnet().Connected());
    answer = QMessageBox::Yes;
    main->close();
    EXPECT_FALSE(main->isVisible());
    EXPECT_FALSE(main->Telnet().Connected());
}

TEST_F(SessionWindows, ConnectShowsTheGameAndTheWatchSeesTheServerLeave) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    CreateGame("Alpha", "127.0.0.1", server.serverPort());

    frmConnect* dialog = main->ConnectDialog();
    // Showing the dialog fills the fields from the default game: its name, address and port, with
    // the address field read-only.
    dialog->show();  // reloads: the only game is the default one
    EXPECT_EQ(dialog->GameName(), "Alpha");
    EXPECT_EQ(dialog->AddressField()->text(), "127.0.0.1");
    EXPECT_EQ(dialog->PortField()->text(), QString::number(server.serverPort()));
    EXPECT_TRUE(dialog->AddressField()->isReadOnly());

    // A successful Connect hides the dialog and makes the status from the looked-up host name and
    // the game name. It swaps which of the two actions is enabled and records the game's name and
    // its folder under the program folder.
    dialog->Connect();
    ASSERT_TRUE(main->Telnet().Connected()) << messages.join("|").toStdString();
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(main->Telnet().HostName().empty());
    EXPECT_EQ(main->StatusText(), QString::fromStdString("Connected to " + main->Telnet().HostName() +
                                                         " (TW Game: Alpha)"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(main->RemoteSystemAction()->isEnabled());
    EXPECT_TRUE(main->DisconnectAction()->isEnabled());
    EXPECT_EQ(state.game.currentGameName, "Alpha");
    EXPECT_EQ(state.game.gameFolder, (folder / "Alpha").string());

    // The accept and the data arrive through the event loop, so each step waits instead of
    // checking at once.
    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    // Waits for all six opening bytes so readAll gets the whole negotiation, not part of it.
    ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() >= 6; }));
    EXPECT_EQ(peer->readAll(), QByteArray("\xff\xfd\x01\xff\xfd\x03"));  // DO ECHO, DO SGA

    peer->write("Welcome to the game\r\n");
    ASSERT_TRUE(WaitFor([&] { return main->Terminal()->screenText().contains("Welcome to the game"); }))
        << main->Terminal()->Rows() << "x" << main->Terminal()->Columns() << " " << main->Terminal()->screenText().toStdString();

    peer->close();
    // Closing from the server side moves the status to "Disconnected". The screen keeps the game's
    // text, adds a closing line, and the actions swap back.
    ASSERT_TRUE(WaitFor([&] { return main->StatusText() == "Disconnected"; }, 3000));
    // As a terminal does: the game's text stays, with a line saying who ended it.
    EXPECT_TRUE(main->Terminal()->screenText().contains("Welcome"));
    EXPECT_TRUE(main->Terminal()->screenText().contains("Connection closed by the game server."));
    EXPECT_TRUE(main->RemoteSystemAction()->isEnabled());
    EXPECT_FALSE(main->DisconnectAction()->isEnabled());
}

TEST_F(SessionWindows, RefusedConnectionThenASecondAttemptSucceeds) {
    quint16 deadPort = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        deadPort = probe.serverPort();
    }
    // ConnectTo returns false on a refused port and shows this exact message once.
    EXPECT_FALSE(main->ConnectTo("127.0.0.1", QString::number(deadPort), "ANSI", "Alpha"));
    EXPECT_EQ(messages, QStringList{QString("Unable to connect to 127.0.0.1 port %1: the connection was "
                                            "refused (no game server on that port).")
                                        .arg(deadPort)});
    EXPECT_EQ(main->StatusText(), "No connection");

    // The refusal's error code must not end the next attempt's wait early.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    messages.clear();
    // The same window connects to a new listening server right after the refusal, with no message
    // shown.
    EXPECT_TRUE(main->ConnectTo("127.0.0.1", QString::number(server.serverPort()), "ANSI", "Alpha"));
    EXPECT_TRUE(messages.isEmpty());

    EXPECT_TRUE(main->Telnet().HostName().size() > 0);  // looked up from the address

    // A host text that does not start with a number is connected by name; the menu's
    // reconnect closes the first connection.
    EXPECT_TRUE(main->ConnectTo("localhost", QString::number(server.serverPort()), "ANSI", "Alpha"));
    EXPECT_EQ(main->Telnet().HostName(), "localhost");
    EXPECT_FALSE(main->Telnet().HostAddress().empty());
    EXPECT_EQ(main->StatusText(), "Connected to localhost (TW Game: Alpha)");

    // The status and the terminal line are checked straight away. The end of the connection itself
    // is awaited with WaitFor.
    main->DisconnectSession();
    EXPECT_EQ(main->StatusText(), "Disconnected");
    EXPECT_TRUE(main->Terminal()->screenText().contains("Disconnected."));
    EXPECT_TRUE(WaitFor([&] { return !main->Telnet().Connected(); }));
    EXPECT_TRUE(main->RemoteSystemAction()->isEnabled());
    EXPECT_FALSE(main->DisconnectAction()->isEnabled());

    // The watch ends with our own disconnect: it does not report it again a second later.
    main->Terminal()->Disp(std::string_view("offline notes"));
    main->SetStatusLine("Connecting to 10.0.0.9");
    QTest::qWait(1300);
    EXPECT_TRUE(main->Terminal()->screenText().contains("offline notes"));
    EXPECT_EQ(main->StatusText(), "Connecting to 10.0.0.9");
}

TEST_F(SessionWindows, PickingAGameAndCancelKeepsTheOpenGame) {
    // With no game open, the dialog shows the first game created.
    CreateGame("Alpha", "10.0.0.5", 2002);  // the first game is the default one
    CreateGame("Beta", "10.0.0.6", 23);
    frmConnect* dialog = main->ConnectDialog();
    dialog->show();
    EXPECT_EQ(dialog->GameName(), "Alpha");  // no game open: the default game
    dialog->hide();

    // Once Beta is open, the dialog shows Beta.
    main->OpenGame("Beta");
    dialog->show();
    EXPECT_EQ(dialog->GameName(), "Beta");  // the open game
    dialog->GameList()->setCurrentIndex(dialog->GameList()->findText("Alpha"));
    // Setting the index from code does not emit textActivated in Qt, so the signal is emitted by
    // hand to make the dialog fill in Alpha's fields.
    emit dialog->GameList()->textActivated("Alpha");
    EXPECT_EQ(dialog->AddressField()->text(), "10.0.0.5");
    dbAnswer = db::MessageAnswer::Yes;
    // The reset goes to the game chosen in the dialog. Beta's database path is not changed.
    dialog->ResetGame();  // resets Alpha's database without opening Alpha
    EXPECT_TRUE(messages.contains("Data for game 'Alpha' has been reset")) << messages.join("|").toStdString();
    EXPECT_EQ(state.game.gameDatabasePath, (folder / "Beta" / "MORVADataBase.mdb").string());
    // Finds the Cancel button by its caption and is null if there is none, which the assertion
    // then reports.
    auto* cancel = [&]() -> QPushButton* {
        for (auto* b : dialog->findChildren<QPushButton*>())
            if (b->text() == "Cancel") return b;
        return nullptr;
    }();
    ASSERT_TRUE(cancel);
    cancel->click();
    EXPECT_FALSE(dialog->isVisible());
    // Pay All Tolls, Options and every later write still go to Beta's row.
    EXPECT_EQ(state.game.currentGameName, "Beta");
    EXPECT_EQ(state.game.gameFolder, (folder / "Beta").string());
    // Toggling Pay All Tolls must reach Beta's row only. Alpha, last chosen in the dialog, stays
    // false.
    main->PayAllTollsAction()->trigger();
    EXPECT_TRUE(db::FindGame(folder.string(), "Beta")->payAllTolls);
    EXPECT_FALSE(db::FindGame(folder.string(), "Alpha")->payAllTolls);
}

TEST_F(SessionWindows, DeleteGameAsksAndClearsTheFields) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    CreateGame("Beta", "10.0.0.6", 23);
    frmConnect* dialog = main->ConnectDialog();
    dialog->show();
    ASSERT_EQ(dialog->GameList()->count(), 2);
    dialog->GameList()->setCurrentText("Beta");
    // setCurrentText alone does not refill the fields, so FillFromGame makes Beta the game the
    // delete will act on.
    dialog->FillFromGame("Beta");

    dbAnswer = db::MessageAnswer::Cancel;
    // With the Cancel answer, the game stays and "Deletion Canceled" is shown. With Ok, Beta's row
    // and folder are gone and the dialog falls back to the game that remains.
    dialog->DeleteGame();
    EXPECT_TRUE(messages.contains("Deletion Canceled"));
    EXPECT_EQ(dialog->GameList()->count(), 2);

    dbAnswer = db::MessageAnswer::Ok;
    dialog->DeleteGame();
    EXPECT_EQ(dialog->GameList()->count(), 1);
    EXPECT_FALSE(fs::exists(folder / "Beta"));
    EXPECT_EQ(dialog->GameName(), "Alpha");
}

// Delete and Reset take the team sync off the open game's file while they run; it starts again
// on what the file then holds.
TEST_F(SessionWindows, DeleteAndResetLetTheTeamSyncGoOfTheOpenGame) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    CreateGame("Beta", "10.0.0.6", 23);
    {
        // A team link is written into Beta's database before Beta is opened, so opening it shows
        // the team label.
        sql::Database db = sql::Database::Open((folder / "Beta" / "MORVADataBase.mdb").string());
        team::SetTeamLink(db, "postgresql://alice@127.0.0.1:1/morva", "Corp");
    }
    main->OpenGame("Beta");
    QLabel* team = main->Team()->Label();
    ASSERT_FALSE(team->isHidden());
    frmConnect* dialog = main->ConnectDialog();
    dialog->show();
    dialog->GameList()->setCurrentText("Alpha");
    dialog->FillFromGame("Alpha");
    dbAnswer = db::MessageAnswer::Ok;
    // Deleting Alpha while Beta is open leaves Beta's label showing.
    dialog->DeleteGame();
    ASSERT_FALSE(fs::exists(folder / "Alpha"));
    EXPECT_FALSE(team->isHidden()) << "another game went: the open game's sync goes on";

    dialog->GameList()->setCurrentText("Beta");
    dialog->FillFromGame("Beta");
    dbAnswer = db::MessageAnswer::Yes;
    // Resetting Beta replaces its database file. The sync restarts on the new file, which has no
    // team link, so the label hides.
    dialog->ResetGame();
    ASSERT_TRUE(messages.contains("Data for game 'Beta' has been reset")) << messages.join("|").toStdString();
    EXPECT_TRUE(team->isHidden()) << "the reset database has no team";
}

TEST_F(SessionWindows, MacroWindowStoresOneScriptPerKey) {
    const fs::path script = folder / "trade.zrx";
    std::ofstream(script) << "say 'hi'\n";
    // The window is given the main window's macro store and ini path, so each change is written to
    // macros.ini in the test folder.
    frmMacros window(main->Macros(), main->MacrosIniPath());
    window.Reload();
    EXPECT_EQ(window.List()->topLevelItemCount(), 0);

    EXPECT_TRUE(window.AddMacro(QString::fromStdString(script.string()), "f5"));
    // "f5" and "F5" are the same key. The second add replaces the first script, the list shows
    // "SHIFT + F5", and the ini line holds the path in field 5, counting from zero, with 13
    // comma-separated fields.
    EXPECT_TRUE(window.AddMacro("/elsewhere/other.zrx", "F5"));
    ASSERT_EQ(window.List()->topLevelItemCount(), 1);
    EXPECT_EQ(window.List()->topLevelItem(0)->text(0), "/elsewhere/other.zrx");
    EXPECT_EQ(window.List()->topLevelItem(0)->text(1), "SHIFT + F5");
    EXPECT_EQ(ReadFile(folder / "macros.ini"), ",,,,,/elsewhere/other.zrx,,,,,,,\r\n");

    // F10 is refused with a message listing the keys that are allowed.
    EXPECT_FALSE(window.AddMacro(QString::fromStdString(script.string()), "F10"));
    EXPECT_EQ(messages, QStringList{"Error! You may only enter F1,F2,F3,F4,F5,F6,F7,F8,F9,F11,F12\n\n"
                                    "F10 is NOT allowed"});
    // A path containing a comma is refused, and nothing is stored for F6. The ini file separates
    // its fields with commas.
    EXPECT_FALSE(window.AddMacro("/a,b/x.zrx", "F6"));
    EXPECT_EQ(main->Macros().Entry(6), "");

    window.List()->setCurrentItem(window.List()->topLevelItem(0));
    // Deleting the chosen entry rewrites the line with every field empty.
    window.DeleteSelected();
    EXPECT_EQ(window.List()->topLevelItemCount(), 0);
    EXPECT_EQ(ReadFile(folder / "macros.ini"), ",,,,,,,,,,,,\r\n");
}

TEST_F(SessionWindows, OptionsStoreTheEscapeSectorWithinTheUniverse) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    state.game.currentGameName = "Alpha";
    OptionsDialog options(state);
    // The dialog asks these callbacks for the terminal's current size to build its labels.
    // resizeMain counts the times it asks the main window to resize.
    options.terminalColumns = [] { return 80; };
    options.terminalRows = [] { return 24; };
    int mainResizes = 0;
    options.resizeMain = [&] { ++mainResizes; };
    options.Open();
    EXPECT_EQ(options.Tabs()->currentIndex(), 0);
    EXPECT_EQ(options.EscapeSector()->text(), "1");
    EXPECT_EQ(options.ScreenColumnsLabel()->text(), "Number of Screen Columns: [80]");
    EXPECT_EQ(options.ScreenRowsLabel()->text(), "Number of Screen Rows: [24]");
    EXPECT_EQ(options.MessageRowsLabel()->text(), "Number of Message Rows: [0]");

    options.EscapeSector()->setText("6000");
    options.ScreenColumns()->setText("100");  // rows stay 0: the pair is not applied
    options.FedCommKey()->setText("team-key");
    // 6000 is brought back to 5000 in the field, in the state and in the stored row. The screen
    // size is stored as typed, but the state takes it only when both columns and rows are nonzero:
    // 100 by 0 leaves the state at 0 and causes no resize.
    options.Save();
    EXPECT_EQ(options.EscapeSector()->text(), "5000");
    EXPECT_EQ(state.game.escapeSector, 5000);
    EXPECT_EQ(state.game.fedCommKey, "team-key");
    EXPECT_EQ(state.game.screenColumns, 0);
    EXPECT_EQ(mainResizes, 0);
    const auto stored = db::ReadGameOptions(folder.string(), "Alpha");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->escapeSector, 5000);
    EXPECT_EQ(stored->screenColumns, 100);

    options.ScreenRows()->setText("30");
    // Once rows are 30, the pair 100 by 30 is applied to the state and the main window is resized
    // once.
    options.Save();
    EXPECT_EQ(state.game.screenColumns, 100);
    EXPECT_EQ(state.game.screenRows, 30);
    EXPECT_EQ(mainResizes, 1);

    // ResetScreen sets the columns and rows to zero in the state, the stored row and the field.
    options.ResetScreen();
    EXPECT_EQ(state.game.screenColumns, 0);
    EXPECT_EQ(db::ReadGameOptions(folder.string(), "Alpha")->screenRows, 0);
    EXPECT_EQ(options.ScreenColumns()->text(), "0");
}

TEST_F(SessionWindows, OptionsOkWritesTheGameItLoadedAfterASwitch) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    CreateGame("Beta", "10.0.0.6", 23);
    main->OpenGame("Alpha");
    OptionsDialog options(state);
    options.Open();
    options.show();
    options.EscapeSector()->setText("77");
    options.Terra()->setText("3");
    options.FedCommKey()->setText("alpha-key");
    options.ScreenColumns()->setText("100");
    options.ScreenRows()->setText("30");
    options.ShowPortTypes()->click();
    // Beta's stored options are read before the switch, so it can be shown later that Save left
    // them unchanged.
    const auto betaBefore = db::ReadGameOptions(folder.string(), "Beta");
    ASSERT_TRUE(betaBefore);

    main->OpenGame("Beta");  // Switch Databases while the dialog is open
    // Save writes to the game the dialog loaded, Alpha, even though Beta is open now. The open
    // game's settings in the state are left as Beta's.
    options.Save();
    const auto beta = db::ReadGameOptions(folder.string(), "Beta");
    EXPECT_EQ(beta->escapeSector, betaBefore->escapeSector);
    EXPECT_EQ(beta->terra, betaBefore->terra);
    EXPECT_EQ(beta->fedCommKey, betaBefore->fedCommKey);
    EXPECT_EQ(beta->showPortTypeOnMap, betaBefore->showPortTypeOnMap);
    EXPECT_EQ(beta->screenColumns, betaBefore->screenColumns);
    EXPECT_EQ(beta->screenRows, betaBefore->screenRows);
    const auto alpha = db::ReadGameOptions(folder.string(), "Alpha");
    EXPECT_EQ(alpha->escapeSector, 77);
    EXPECT_EQ(alpha->terra, 3);
    EXPECT_EQ(alpha->fedCommKey, "alpha-key");
    EXPECT_TRUE(alpha->showPortTypeOnMap);
    EXPECT_EQ(alpha->screenColumns, 100);
    // Beta stays open with its own settings.
    EXPECT_EQ(state.game.currentGameName, "Beta");
    EXPECT_NE(state.game.escapeSector, 77);
    EXPECT_NE(state.game.fedCommKey, "alpha-key");
    EXPECT_EQ(state.game.screenColumns, 0);
}

TEST_F(SessionWindows, OptionsMapFlagChangesBeforeOk) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    state.game.currentGameName = "Alpha";
    OptionsDialog options(state);
    options.Open();
    options.show();
    ASSERT_TRUE(options.UpdateMap()->isChecked());
    // Clicking the map box changes the state at once. reject does not undo that and writes
    // nothing, so the stored flag stays true.
    options.UpdateMap()->click();
    options.reject();
    EXPECT_FALSE(state.game.updateMapFlag);
    EXPECT_TRUE(db::ReadGameOptions(folder.string(), "Alpha")->updatemap);
}

TEST_F(SessionWindows, LogDialogAsksBeforeOverwriting) {
    std::ofstream(folder / "game.log") << "earlier session";
    frmSelectLog dialog;
    dialog.SetFolder(QString::fromStdString(folder.string()));
    dialog.startLog = [&](const QString& path) { return main->StartLog(path); };
    dialog.show();
    EXPECT_EQ(dialog.NameField()->text(), ".log");
    // The name field starts as ".log" with the cursor at 0, so typing goes before the extension.
    EXPECT_EQ(dialog.NameField()->cursorPosition(), 0);  // the name goes in front of ".log"

    dialog.NameField()->setText("game.log");
    answer = QMessageBox::No;
    // The file exists and the answer is No. The question is asked once, the field goes back to
    // ".log", the dialog stays open and no log starts.
    dialog.Accept();
    EXPECT_EQ(messages, QStringList{"File game.log already exists. Overwrite it?"});
    EXPECT_EQ(dialog.NameField()->text(), ".log");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(main->LogRunning());

    dialog.NameField()->setText("../outside.log");
    // A name that points outside the folder creates no file there and starts no log.
    dialog.Accept();
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside.log"));
    EXPECT_FALSE(main->LogRunning());

    dialog.NameField()->setText("game.log");
    answer = QMessageBox::Yes;
    // The answer is Yes, so the log starts and the earlier content is wiped at once.
    dialog.Accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(main->LogRunning());
    EXPECT_EQ(ReadFile(folder / "game.log"), "");

    main->WriteLogLine("Command [TL=00:00:00]:[1] (?=Help)? ");
    messages.clear();
    main->StopLog();
    EXPECT_EQ(messages, QStringList{"Log file " + QString::fromStdString((folder / "game.log").string()) +
                                    " has been closed"});
    EXPECT_FALSE(main->LogRunning());
    // rfind with position 0 checks that the file begins with the written line ending in "\r\n".
    EXPECT_EQ(ReadFile(folder / "game.log").rfind("Command [TL=00:00:00]:[1] (?=Help)? \r\n", 0), 0u);
}

TEST_F(SessionWindows, LogStartsWithTheGameAndDateAndShowsWhileItRuns) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    main->OpenGame("Alpha");
    main->show();
    QAction* start = nullptr;
    // Finds the menu action by its caption. If no action matches, start stays null and the
    // assertion fails.
    for (QAction* a : main->findChildren<QAction*>())
        if (a->text() == "&Start Log File") start = a;
    ASSERT_TRUE(start);
    start->trigger();
    auto* dialog = main->findChild<frmSelectLog*>();
    ASSERT_TRUE(dialog && dialog->isVisible());
    const QString name = "Alpha-" + QDate::currentDate().toString("yyyy-MM-dd") + ".log";
    EXPECT_EQ(dialog->NameField()->text(), name);
    // Only the game and date part is selected, without ".log", so typing replaces the name but
    // keeps the extension.
    EXPECT_EQ(dialog->NameField()->selectedText(), name.chopped(4));  // typing replaces the name
    dialog->Accept();
    const QString path = QString::fromStdString((folder / "Alpha" / name.toStdString()).string());
    ASSERT_TRUE(main->LogRunning());
    EXPECT_TRUE(main->windowTitle().contains("logging to " + name));
    // While logging, the title shows the file name and the log status shows the full path under
    // the game folder. After StopLog the title goes back to the offline form and the log status is
    // empty.
    EXPECT_EQ(main->LogStatusText(), "Logging to " + path);
    main->StopLog();
    EXPECT_EQ(main->windowTitle(), "MORVA - Alpha (offline)");
    EXPECT_TRUE(main->LogStatusText().isEmpty());
    EXPECT_EQ(messages.back(), "Log file " + path + " has been closed");
}

TEST_F(SessionWindows, WorkOfflineOpensTheGameWithoutConnecting) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    frmConnect* dialog = main->ConnectDialog();
    dialog->show();
    dialog->GameList()->setCurrentText("Nobody");
    dialog->WorkOffline();
    // An unknown game gives this error, with "\r" inside the message, keeps the dialog open and
    // opens no database.
    EXPECT_EQ(messages, QStringList{"Error! No Database Exists\rPlease select New Game"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(state.game.gameDatabasePath.empty());

    {  // the ship was in 12, then in 7; 40 was only seen in a CIM load
        sql::Database db = sql::Database::Open((folder / "Alpha" / "MORVADataBase.mdb").string());
        // Sector 7 has the latest visit date and time, ahead of 3 on the same day at an earlier
        // time and 12 on an earlier day. Sector 40 has only LastUpdated, so it is not a visit.
        db.Exec("INSERT INTO SectorInfo(Sector, lastvisitdate, lastvisittime) VALUES"
                "(12, '2026-12-01', '23:59:59'), (7, '2026-12-02', '08:00:00'), (3, '2026-12-02', '07:59:59')");
        db.Exec("INSERT INTO SectorInfo(Sector, LastUpdated) VALUES(40, 999999)");
    }
    // The value from an earlier game must be replaced. Opening offline takes the sector of the
    // latest visit.
    state.currentSector = "55";  // from the game played before
    dialog->GameList()->setCurrentText("Alpha");
    dialog->WorkOffline();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(main->Telnet().Connected());
    EXPECT_EQ(state.game.currentGameName, "Alpha");
    EXPECT_EQ(state.game.gameDatabasePath, (folder / "Alpha" / "MORVADataBase.mdb").string());
    // Distances count from where the ship was last seen; the title says what is open, offline.
    EXPECT_EQ(state.currentSector, "7");
    EXPECT_EQ(main->PanelLabelWidget(PanelLabel::mcSector)->text(), "7");
    EXPECT_EQ(main->windowTitle(), "MORVA - Alpha (offline)");
}

namespace {

// Runs `act` on the modal dialog of type T once it is open.
template <typename T>
void WhenOpen(std::function<void(T&)> act) {
    // A zero-delay timer runs the action inside the event loop that the modal dialog opens. It
    // acts on the first visible top-level widget of type T, and records a failure if there is
    // none.
    QTimer::singleShot(0, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) return act(*dialog);
        ADD_FAILURE() << "dialog not open";
    });
}

}  // namespace

TEST_F(SessionWindows, NewGameIsCreatedAndChosen) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    frmConnect* dialog = main->ConnectDialog();
    dialog->show();
    // Queued before the click, because the click blocks inside the dialog's modal loop until
    // OnCreate closes it.
    WhenOpen<db::CreateGameDialog>([](db::CreateGameDialog& create) {
        create.Widgets().txtName->setText("Beta");
        create.Widgets().txtAddress->setText("127.0.0.1");
        create.Widgets().txtPort->setText("2003");
        create.OnCreate();
    });
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "New Game") b->click();
    // After the modal dialog returns, the list holds both games and the new one is chosen with its
    // port.
    EXPECT_EQ(dialog->GameList()->count(), 2);
    EXPECT_EQ(dialog->GameName(), "Beta");
    EXPECT_EQ(dialog->PortField()->text(), "2003");
    EXPECT_TRUE(fs::exists(folder / "Beta" / "MORVADataBase.mdb"));
}

TEST_F(SessionWindows, SwitchDatabasesOpensTheOtherGame) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    CreateGame("Beta", "10.0.0.6", 23);
    main->OpenGame("Alpha");
    WhenOpen<db::SwitchDatabasesDialog>([](db::SwitchDatabasesDialog& sw) {
        sw.NameList()->setCurrentText("Beta");
        sw.OnSwitch();
    });
    bool arraysEmptied = false;
    // Set before ShowSwitchDatabases. The switch calls it once Beta is chosen, to empty the path
    // arrays.
    main->emptyPathArrays = [&] { arraysEmptied = true; };
    main->ShowSwitchDatabases();
    EXPECT_EQ(state.game.currentGameName, "Beta");
    EXPECT_EQ(state.game.gameDatabasePath, (folder / "Beta" / "MORVADataBase.mdb").string());
    EXPECT_TRUE(arraysEmptied);
}
