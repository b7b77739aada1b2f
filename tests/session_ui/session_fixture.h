// Shared by the session window tests: a scratch program folder with the template database, a
// main window, and recorders in place of the message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QTextBrowser>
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
#include "help_window.h"
#include "game_dialogs.h"
#include "options_dialog.h"
#include "terminal_widget.h"

namespace fs = std::filesystem;

namespace session_test {

using namespace morva;

// One QApplication for the whole test process, made on the first call and never deleted. argc and
// argv are static because Qt needs them to stay valid for the application's life. Widgets cannot
// be built before it exists, so SetUp calls this first.
inline QApplication& App() {
    static int argc = 1;
    static char name[] = "session_ui_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Reads the whole file in binary mode so "\r\n" endings compare exactly. If the file cannot be
// opened, nothing is read and the result is empty.
inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs events until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    // Processes events in slices of up to 20 ms. done is checked once more at the end, so a
    // condition that became true during the last slice still counts.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Answers every message with Ok and keeps its text. CreateGame uses it so no box appears and the
// first text can explain a failure.
class RecordingMessenger : public db::Messenger {
public:
    db::MessageAnswer Show(const db::Message& m) override {
        texts.push_back(m.text);
        return db::MessageAnswer::Ok;
    }
    std::vector<std::string> texts;
};

// Each test gets a folder named after it, removed and made again so files from an earlier run
// cannot affect it. The template database is copied in, and every attention, question and database
// message goes into messages.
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
        // The hooks capture this. TearDown resets main before clearing them, so messages raised
        // while the window is destroyed still land in this fixture.
        SetAttentionHook([this](const QString& text, QMessageBox::Icon) { messages << text; });
        SetQuestionHook([this](const QString& text, QMessageBox::StandardButtons) {
            messages << text;
            return answer;
        });
        DialogMessenger::TestHook() = [this](const db::Message& m) {
            messages << QString::fromStdString(m.text);
            // Messages that offer only Ok get Ok. All others get dbAnswer, which is Cancel unless
            // a test changes it, so deletes and resets are refused by default.
            return m.buttons == db::MessageButtons::Ok ? db::MessageAnswer::Ok : dbAnswer;
        };
        // Built last, once programFolder and the hooks are in place, because frmMain is given this
        // state.
        main = std::make_unique<frmMain>(state);
    }
    void TearDown() override {
        main.reset();
        SetAttentionHook({});
        SetQuestionHook({});
        DialogMessenger::TestHook() = {};
    }

    // Adds a game row and folder through db::CreateGame with a quiet messenger. If creation does
    // not finish, the assertion fails the test and shows the first message text.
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

}  // namespace session_test
