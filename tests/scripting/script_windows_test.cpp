// The script windows' own logic: the start needs a browsed file; a request answers once.
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <gtest/gtest.h>

#include "script_windows.h"

namespace morva::test {
namespace {

QApplication& App() {
    static int argc = 1;
    static char name[] = "script_windows_test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

TEST(ScriptWindows, StartNeedsABrowsedScript) {
    App();
    std::vector<std::string> started;
    std::vector<QString> told;
    frmZoc form([&](const std::string& path) { started.push_back(path); });
    form.attention = [&](const QString& text) { told.push_back(text); };
    form.NameBox()->setText("/typed/by/hand.zrx");
    form.StartClicked();
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Please enter a script name");
    form.chooseFile = [] { return QString("/scripts/trade.zrx"); };
    form.Browse();
    EXPECT_EQ(form.NameBox()->text(), "/scripts/trade.zrx");
    form.StartClicked();
    EXPECT_EQ(started, std::vector<std::string>{"/scripts/trade.zrx"});
    EXPECT_FALSE(form.isVisible());
}

TEST(ScriptWindows, RequestAnswersTheSelectedChoiceOnce) {
    App();
    std::vector<int> answers;
    auto* request = new frmZocRequest("Pick", [&](int c) { answers.push_back(c); });
    request->Add_Options({"one", "two"});
    request->show();
    request->Ok();  // nothing selected
    EXPECT_TRUE(answers.empty());
    request->Answers()->setCurrentRow(1);
    request->Ok();
    EXPECT_EQ(answers, std::vector<int>{1});
}

TEST(ScriptWindows, EscapeOnARequestAnswersACancelOnce) {
    App();
    std::vector<int> answers;
    auto* request = new frmZocRequest("Pick", [&](int c) { answers.push_back(c); });
    request->Add_Options({"one", "two"});
    request->show();
    request->reject();  // what Esc does
    EXPECT_EQ(answers, std::vector<int>{-1});
}

}  // namespace
}  // namespace morva::test
