// The session windows' own logic on the offscreen platform: the connection dialog against a
// server on 127.0.0.1, the macro window and keys, the options dialog and the log dialog.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "attention.h"
#include "database/game_registry.h"
#include "dialog_messenger.h"
#include "frm_connect.h"
#include "frm_macros.h"
#include "frm_main.h"
#include "frm_select_log.h"
#include "game_dialogs.h"
#include "options_dialog.h"
#include "terminal_widget.h"

namespace fs = std::filesystem;
using namespace morva;

namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "session_ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs events until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class RecordingMessenger : public db::Messenger {
public:
    db::MessageAnswer Show(const db::Message& m) override {
        texts.push_back(m.text);
        return db::MessageAnswer::Ok;
    }
    std::vector<std::string> texts;
};

class SessionWindows : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::temp_directory_path() / ("morva_session_ui_" + std::string(info->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", folder / "MORVADataBase.mdb");
        state.game.programFolder = folder.string();
        SetAttentionHook([this](const QString& text, QMessageBox::Icon) { messages << text; });
        SetQuestionHook([this](const QString& text, QMessageBox::StandardButtons) {
            messages << text;
            return answer;
        });
        DialogMessenger::TestHook() = [this](const db::Message& m) {
            messages << QString::fromStdString(m.text);
            return m.buttons == db::MessageButtons::Ok ? db::MessageAnswer::Ok : dbAnswer;
        };
        main = std::make_unique<frmMain>(state);
    }
    void TearDown() override {
        main.reset();
        SetAttentionHook({});
        SetQuestionHook({});
        DialogMessenger::TestHook() = {};
    }

    void CreateGame(const std::string& name, const std::string& address, int port) {
        db::GameForm form;
        form.name = name;
        form.telnetAddress = address;
        form.telnetPort = std::to_string(port);
        RecordingMessenger quiet;
        CurrentGameSettings settings;
        ASSERT_EQ(db::CreateGame(folder.string(), form, quiet, settings, 100).outcome,
                  db::FormOutcome::Done)
            << (quiet.texts.empty() ? "" : quiet.texts.front());
    }

    fs::path folder;
    ProgramState state;
    std::unique_ptr<frmMain> main;
    QStringList messages;
    QMessageBox::StandardButton answer = QMessageBox::No;
    db::MessageAnswer dbAnswer = db::MessageAnswer::Cancel;
};

}  // namespace

TEST_F(SessionWindows, ConnectWithoutHostIsRefusedAndTheDialogStays) {
    frmConnect* dialog = main->ConnectDialog();
    dialog->show();
    dialog->GameList()->setCurrentText("Nowhere");
    dialog->Connect();
    EXPECT_EQ(messages, QStringList{"You must specify a Host to connect to"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(main->Telnet().Connected());
}

TEST_F(SessionWindows, ConnectShowsTheGameAndTheWatchSeesTheServerLeave) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    CreateGame("Alpha", "127.0.0.1", server.serverPort());

    frmConnect* dialog = main->ConnectDialog();
    dialog->show();  // reloads: the only game is the default one
    EXPECT_EQ(dialog->GameName(), "Alpha");
    EXPECT_EQ(dialog->AddressField()->text(), "127.0.0.1");
    EXPECT_EQ(dialog->PortField()->text(), QString::number(server.serverPort()));
    EXPECT_TRUE(dialog->AddressField()->isReadOnly());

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

    ASSERT_TRUE(WaitFor([&] { return server.hasPendingConnections(); }));
    QTcpSocket* peer = server.nextPendingConnection();
    ASSERT_TRUE(WaitFor([&] { return peer->bytesAvailable() >= 6; }));
    EXPECT_EQ(peer->readAll(), QByteArray("\xff\xfd\x01\xff\xfd\x03"));  // DO ECHO, DO SGA

    peer->write("Welcome to the game\r\n");
    ASSERT_TRUE(WaitFor([&] { return main->Terminal()->screenText().contains("Welcome to the game"); }))
        << main->Terminal()->Rows() << "x" << main->Terminal()->Columns() << " " << main->Terminal()->screenText().toStdString();

    peer->close();
    ASSERT_TRUE(WaitFor([&] { return main->StatusText() == "Disconnected"; }, 3000));
    EXPECT_FALSE(main->Terminal()->screenText().contains("Welcome"));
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
    EXPECT_FALSE(main->ConnectTo("127.0.0.1", QString::number(deadPort), "ANSI", "Alpha"));
    EXPECT_EQ(messages, QStringList{"Unable to connect"});
    EXPECT_EQ(main->StatusText(), "No connection");

    // The refusal's error code must not end the next attempt's wait early.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    messages.clear();
    EXPECT_TRUE(main->ConnectTo("127.0.0.1", QString::number(server.serverPort()), "ANSI", "Alpha"));
    EXPECT_TRUE(messages.isEmpty());

    EXPECT_TRUE(main->Telnet().HostName().size() > 0);  // looked up from the address

    // A host text that does not start with a number is connected by name; the menu's
    // reconnect closes the first connection.
    EXPECT_TRUE(main->ConnectTo("localhost", QString::number(server.serverPort()), "ANSI", "Alpha"));
    EXPECT_EQ(main->Telnet().HostName(), "localhost");
    EXPECT_FALSE(main->Telnet().HostAddress().empty());
    EXPECT_EQ(main->StatusText(), "Connected to localhost (TW Game: Alpha)");

    main->DisconnectSession();
    EXPECT_EQ(main->StatusText(), "Disconnected");
    EXPECT_TRUE(WaitFor([&] { return !main->Telnet().Connected(); }));
    EXPECT_TRUE(main->RemoteSystemAction()->isEnabled());
    EXPECT_FALSE(main->DisconnectAction()->isEnabled());
}

TEST_F(SessionWindows, DeleteGameAsksAndClearsTheFields) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    CreateGame("Beta", "10.0.0.6", 23);
    frmConnect* dialog = main->ConnectDialog();
    dialog->show();
    ASSERT_EQ(dialog->GameList()->count(), 2);
    dialog->GameList()->setCurrentText("Beta");
    dialog->FillFromGame("Beta");

    dbAnswer = db::MessageAnswer::Cancel;
    dialog->DeleteGame();
    EXPECT_TRUE(messages.contains("Deletion Canceled"));
    EXPECT_EQ(dialog->GameList()->count(), 2);

    dbAnswer = db::MessageAnswer::Ok;
    dialog->DeleteGame();
    EXPECT_EQ(dialog->GameList()->count(), 1);
    EXPECT_FALSE(fs::exists(folder / "Beta"));
    EXPECT_EQ(dialog->GameName(), "Alpha");
}

TEST_F(SessionWindows, MacroWindowStoresOneScriptPerKey) {
    const fs::path script = folder / "trade.zrx";
    std::ofstream(script) << "say 'hi'\n";
    frmMacros window(main->Macros(), main->MacrosIniPath());
    window.Reload();
    EXPECT_EQ(window.List()->topLevelItemCount(), 0);

    EXPECT_TRUE(window.AddMacro(QString::fromStdString(script.string()), "f5"));
    EXPECT_TRUE(window.AddMacro("/elsewhere/other.zrx", "F5"));
    ASSERT_EQ(window.List()->topLevelItemCount(), 1);
    EXPECT_EQ(window.List()->topLevelItem(0)->text(0), "/elsewhere/other.zrx");
    EXPECT_EQ(window.List()->topLevelItem(0)->text(1), "SHIFT + F5");
    EXPECT_EQ(ReadFile(folder / "macros.ini"), ",,,,,/elsewhere/other.zrx,,,,,,,\r\n");

    EXPECT_FALSE(window.AddMacro(QString::fromStdString(script.string()), "F10"));
    EXPECT_EQ(messages, QStringList{"Error! You may only enter F1,F2,F3,F4,F5,F6,F7,F8,F9,F11,F12\n\n"
                                    "F10 is NOT allowed"});
    EXPECT_FALSE(window.AddMacro("/a,b/x.zrx", "F6"));
    EXPECT_EQ(main->Macros().Entry(6), "");

    window.List()->setCurrentItem(window.List()->topLevelItem(0));
    window.DeleteSelected();
    EXPECT_EQ(window.List()->topLevelItemCount(), 0);
    EXPECT_EQ(ReadFile(folder / "macros.ini"), ",,,,,,,,,,,,\r\n");
}

TEST_F(SessionWindows, MacroKeysInTheTerminal) {
    main->TerminalKeyDown(Qt::Key_F1, Qt::ShiftModifier);  // no macros at all
    EXPECT_TRUE(messages.isEmpty());

    main->Macros().SetEntry(2, (folder / "gone.zrx").string());
    main->TerminalKeyDown(Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(messages, QStringList{"Sorry, that script no longer exists. Please update your macros"});
    main->TerminalKeyDown(Qt::Key_F2, Qt::NoModifier);  // F2 alone is not a macro key
    EXPECT_EQ(messages.size(), 1);

    const fs::path script = folder / "here.zrx";
    std::ofstream(script) << "say 'hi'\n";
    main->Macros().SetEntry(3, script.string());
    std::string started;
    main->startScript = [&](const std::string& path) {
        started = path;
        return true;
    };
    main->TerminalKeyDown(Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(started, script.string());
    EXPECT_TRUE(state.scriptRunning);
    main->TerminalKeyDown(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(state.scriptRunning);
}

TEST_F(SessionWindows, OptionsStoreTheEscapeSectorWithinTheUniverse) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    state.game.currentGameName = "Alpha";
    OptionsDialog options(state);
    options.terminalColumns = [] { return 80; };
    options.terminalRows = [] { return 24; };
    int mainResizes = 0;
    options.resizeMain = [&] { ++mainResizes; };
    options.Open();
    EXPECT_EQ(options.Tabs()->currentIndex(), 0);
    EXPECT_EQ(options.EscapeSector()->text(), "1");
    EXPECT_EQ(options.ScreenColumnsLabel()->text(), "Number of Screen Columns: [80]");
    EXPECT_EQ(options.ScreenRowsLabel()->text(), "Number of Screen Rows: [24]");
    EXPECT_EQ(options.MessageRowsLabel()->text(), "Number of Messsage Rows: [0]");

    options.EscapeSector()->setText("6000");
    options.ScreenColumns()->setText("100");  // rows stay 0: the pair is not applied
    options.FedCommKey()->setText("team-key");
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
    options.Save();
    EXPECT_EQ(state.game.screenColumns, 100);
    EXPECT_EQ(state.game.screenRows, 30);
    EXPECT_EQ(mainResizes, 1);

    options.ResetScreen();
    EXPECT_EQ(state.game.screenColumns, 0);
    EXPECT_EQ(db::ReadGameOptions(folder.string(), "Alpha")->screenRows, 0);
    EXPECT_EQ(options.ScreenColumns()->text(), "0");
}

TEST_F(SessionWindows, OptionsMapFlagChangesBeforeOk) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    state.game.currentGameName = "Alpha";
    OptionsDialog options(state);
    options.Open();
    options.show();
    ASSERT_TRUE(options.UpdateMap()->isChecked());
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

    dialog.NameField()->setText("game.log");
    answer = QMessageBox::No;
    dialog.Accept();
    EXPECT_EQ(messages, QStringList{"File game.log already exists. Overwrite it?"});
    EXPECT_EQ(dialog.NameField()->text(), ".log");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(main->LogRunning());

    dialog.NameField()->setText("../outside.log");
    dialog.Accept();
    EXPECT_FALSE(fs::exists(folder.parent_path() / "outside.log"));
    EXPECT_FALSE(main->LogRunning());

    dialog.NameField()->setText("game.log");
    answer = QMessageBox::Yes;
    dialog.Accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(main->LogRunning());
    EXPECT_EQ(ReadFile(folder / "game.log"), "");

    main->WriteLogLine("Command [TL=00:00:00]:[1] (?=Help)? ");
    messages.clear();
    main->StopLog();
    EXPECT_EQ(messages, QStringList{" Log file game.log has been closed"});
    EXPECT_FALSE(main->LogRunning());
    EXPECT_EQ(ReadFile(folder / "game.log").rfind("Command [TL=00:00:00]:[1] (?=Help)? \r\n", 0), 0u);
}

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
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == field; }, 1000));
    field->setSelection(7, 4);
    main->Copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "1234");
    field->setCursorPosition(field->text().size());
    main->Paste();
    EXPECT_EQ(field->text(), "sector 1234 warps1234");

    main->Terminal()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == main->Terminal(); }, 1000));
    main->Terminal()->Disp(std::string_view("Command [TL=00:00:00]:[1] (?=Help)? "));
    QApplication::clipboard()->setText("m 55");
    main->Paste();
    EXPECT_TRUE(main->Terminal()->screenText().contains("(?=Help)? m 55"));
}

TEST_F(SessionWindows, WorkOfflineOpensTheGameWithoutConnecting) {
    CreateGame("Alpha", "10.0.0.5", 2002);
    frmConnect* dialog = main->ConnectDialog();
    dialog->show();
    dialog->GameList()->setCurrentText("Nobody");
    dialog->WorkOffline();
    EXPECT_EQ(messages, QStringList{"Error! No Databases Exists \rPlease select New Game"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(state.game.gameDatabasePath.empty());

    dialog->GameList()->setCurrentText("Alpha");
    dialog->WorkOffline();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(main->Telnet().Connected());
    EXPECT_EQ(state.game.currentGameName, "Alpha");
    EXPECT_EQ(state.game.gameDatabasePath, (folder / "Alpha" / "MORVADataBase.mdb").string());
}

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
    multiHop->trigger();
    button->trigger();
    EXPECT_EQ(opened, (std::vector<int>{1, 0}));
}

TEST_F(SessionWindows, ShiftFunctionKeysInTheTerminalAreMacroKeys) {
    main->show();
    QApplication::setActiveWindow(main.get());
    main->Terminal()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == main->Terminal(); }, 1000));
    main->Macros().SetEntry(1, (folder / "gone.zrx").string());
    // Shift+F1 is also the shortcut of "Remote System"; in the terminal the macro wins.
    QTest::keyClick(main->Terminal(), Qt::Key_F1, Qt::ShiftModifier);
    EXPECT_EQ(messages, QStringList{"Sorry, that script no longer exists. Please update your macros"});
    EXPECT_TRUE(!main->ConnectDialog()->isVisible());
}

TEST_F(SessionWindows, GameScreenSizeFixesTheTerminal) {
    state.game.screenRows = 30;
    state.game.screenColumns = 100;
    main->ResizeForGame();
    EXPECT_EQ(main->Terminal()->Rows(), 30);
    EXPECT_EQ(main->Terminal()->Columns(), 100);
    EXPECT_EQ(main->Terminal()->historyLines(), 300);
}

namespace {

// Runs `act` on the modal dialog of type T once it is open.
template <typename T>
void WhenOpen(std::function<void(T&)> act) {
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
    WhenOpen<db::CreateGameDialog>([](db::CreateGameDialog& create) {
        create.Widgets().txtName->setText("Beta");
        create.Widgets().txtAddress->setText("127.0.0.1");
        create.Widgets().txtPort->setText("2003");
        create.OnCreate();
    });
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == "New Game") b->click();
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
    main->emptyPathArrays = [&] { arraysEmptied = true; };
    main->ShowSwitchDatabases();
    EXPECT_EQ(state.game.currentGameName, "Beta");
    EXPECT_EQ(state.game.gameDatabasePath, (folder / "Beta" / "MORVADataBase.mdb").string());
    EXPECT_TRUE(arraysEmptied);
}
