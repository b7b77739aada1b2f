// The script windows' own logic: the start needs a browsed file; a request answers once.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include "script_windows.h"
#include "terminal_widget.h"

namespace morva::test {
namespace {

// One QApplication is made on the first call and shared by every test in the process; argc and
// argv are static because QApplication keeps references to them for as long as it lives.
QApplication& App() {
    static int argc = 1;
    static char name[] = "script_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(ScriptWindows, StartTakesATypedOrBrowsedScriptThatExists) {
    App();
    QTemporaryDir dir;
    const QString script = dir.filePath("hand.zrx");
    // Opening for writing creates the empty file; it is closed when the temporary QFile goes away.
    QFile(script).open(QIODevice::WriteOnly);
    std::vector<std::string> started;
    std::vector<QString> told;
    // The form gets the function that starts a script, and attention collects what it would tell
    // the player.
    frmZoc form([&](const std::string& path) { started.push_back(path); });
    form.attention = [&](const QString& text) { told.push_back(text); };
    // Start with an empty name, then with a file that does not exist: each gives a message, and
    // neither starts a script.
    form.StartClicked();
    form.NameBox()->setText(dir.filePath("missing.zrx"));
    form.StartClicked();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "Please enter a script name");
    EXPECT_TRUE(told[1].contains("missing.zrx"));
    form.NameBox()->setText(script);  // typed by hand
    form.StartClicked();
    EXPECT_EQ(started, std::vector<std::string>{script.toStdString()});
    // A successful start calls the callback once with the path and hides the form.
    EXPECT_FALSE(form.isVisible());
    // The next file dialog, here or in the macro window, opens where that script was.
    EXPECT_EQ(LastScriptFolder(), QFileInfo(script).absolutePath());
    // Browse puts whatever chooseFile returns into the name box, so no file dialog opens here.
    form.chooseFile = [&] { return script; };
    form.NameBox()->clear();
    form.Browse();
    EXPECT_EQ(form.NameBox()->text(), script);
}

TEST(ScriptWindows, SayStartsItsOwnLineInTheDefaultColour) {
    App();
    QTemporaryDir dir;
    TerminalWidget terminal;
    QtScriptSide side(nullptr, &terminal, [](const std::string&) {}, {});
    const QString capture = dir.filePath("shown.bin");
    // The capture file records the bytes the terminal displays; setting an empty name stops it
    // before the file is read.
    ASSERT_TRUE(terminal.setCaptureFile(capture));
    // The prompt leaves the cursor in the middle of a line, drawn in bright yellow.
    terminal.Disp("\x1b[1;33mCommand [TL=00:00:00]:[1] (?=Help)? : ");  // the game's prompt, in yellow
    side.Say("hello");
    side.Say("again");  // already at a line start: no empty line between
    terminal.setCaptureFile("");
    QFile shown(capture);
    ASSERT_TRUE(shown.open(QIODevice::ReadOnly));
    // The first Say adds CR LF and a colour reset before its text; the second already starts at a
    // line start, so it adds only the reset.
    EXPECT_TRUE(shown.readAll().endsWith("? : \r\n\x1b[0mhello\r\n\x1b[0magain\r\n"));
    // Screen rows are split at CR, with row 0 holding the prompt and rows 1 and 2 the two said
    // lines.
    const QList<QByteArray> rows = terminal.screenText().split('\r');
    EXPECT_TRUE(rows.value(1).startsWith("hello"));
    EXPECT_TRUE(rows.value(2).startsWith("again"));
}

TEST(ScriptWindows, RequestAnswersTheSelectedChoiceOnce) {
    App();
    std::vector<int> answers;
    auto* request = new frmZocRequest("Pick", [&](int c) { answers.push_back(c); });
    request->Add_Options({"one", "two"});
    request->show();
    // With no row selected, Ok gives no answer and the callback is not called.
    request->Ok();  // nothing selected
    EXPECT_TRUE(answers.empty());
    request->Answers()->setCurrentRow(1);
    // Row 1 is selected, so Ok answers 1, exactly once.
    request->Ok();
    EXPECT_EQ(answers, std::vector<int>{1});
}

TEST(ScriptWindows, EscapeOnARequestAnswersACancelOnce) {
    App();
    std::vector<int> answers;
    auto* request = new frmZocRequest("Pick", [&](int c) { answers.push_back(c); });
    request->Add_Options({"one", "two"});
    request->show();
    // Rejecting answers -1 once, and only once.
    request->reject();  // what Esc does
    EXPECT_EQ(answers, std::vector<int>{-1});
}

}  // namespace
}  // namespace morva::test
