// The script host's windows: "User Defined Scripts" (frmZoc), the notification window
// (frmZocNotify), the request window (frmZocRequest), and the host's view of the program's
// terminal, keys and message boxes (QtScriptSide).
#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "script_host.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace morva {

class TerminalWidget;

// "Open REXX Script" for the script window and the macro window: opens in the folder a script
// was last chosen from (during this run) and remembers the new one. "" when cancelled.
QString ChooseScriptFile(QWidget* parent);
// The folder ChooseScriptFile starts in; a chosen or typed script's path moves it there.
QString LastScriptFolder();
void RememberScriptFolder(const QString& scriptPath);

class frmZoc : public QDialog {
    Q_OBJECT
public:
    // start: the start routine with the chosen path.
    frmZoc(std::function<void(const std::string&)> start, QWidget* parent = nullptr);
    // "&Browse": the file dialog; the chosen path becomes Script_Name and fills the box.
    void Browse();
    // "&Start Script": the box's path, browsed or typed, when that file exists.
    void StartClicked();
    QLineEdit* NameBox() { return nameBox_; }
    std::string scriptName;  // Script_Name
    // Replace the file dialog and the message box (tests); chooseFile returns the path or "".
    std::function<QString()> chooseFile;
    std::function<void(const QString&)> attention;

private:
    std::function<void(const std::string&)> start_;
    QLineEdit* nameBox_ = nullptr;
};

class frmZocNotify : public QWidget {
    Q_OBJECT
public:
    frmZocNotify(const QString& text, QWidget* parent = nullptr);
    QLabel* Notify() { return notify_; }

private:
    QLabel* notify_ = nullptr;
};

class frmZocRequest : public QDialog {
    Q_OBJECT
public:
    // chosen: the index of the choice, or -1 when the window is closed without one (Esc).
    frmZocRequest(const QString& title, std::function<void(int)> chosen, QWidget* parent = nullptr);
    void Add_Options(const std::vector<std::string>& choices);
    // "OK": the selected choice, if any, is the answer.
    void Ok();
    void reject() override;
    QListWidget* Answers() { return answers_; }

private:
    void Choose(int row);
    std::function<void(int)> chosen_;
    std::size_t count_ = 0;
    QListWidget* answers_ = nullptr;
    bool answered_ = false;
};

class QtScriptSide : public ScriptSide {
public:
    QtScriptSide(QWidget* window, TerminalWidget* terminal, std::function<void(const std::string&)> keyPress,
                 std::function<void(const std::string&)> message);
    void Write(const std::string& bytes) override;
    // On a line of its own, in the terminal's default colour, whatever the game left.
    void Say(const std::string& line) override;
    void ClearScreen() override;
    std::string ScreenText() const override;
    int Columns() const override;
    void KeyPress(const std::string& character) override;
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText, bool password) override;
    bool MessageBox(const std::string& text, const std::string& title, BoxStyle style) override;
    void Beep() override;
    void Pause(int milliseconds) override;
    void Notify(const std::string& text) override;
    void Request(const std::string& title, const std::vector<std::string>& choices,
                 std::function<void(int)> chosen) override;
    void PostMessage(const std::string& text) override;
    void Attention(const std::string& text) override;
    // Shown without waiting: the game goes on behind it.
    void Done(const std::string& text) override;
    std::pair<int, int> Cursor() const override;
    bool Online() const override { return online && online(); }
    std::string ConnectedTo() const override { return connectedTo ? connectedTo() : std::string(); }
    void Disconnect() override {
        if (disconnect) disconnect();
    }
    std::string Clipboard() const override;
    void SetClipboard(const std::string& text) override;

    // The connection, as the main window has it.
    std::function<bool()> online;
    std::function<std::string()> connectedTo;
    std::function<void()> disconnect;

private:
    QWidget* window_;
    TerminalWidget* terminal_;
    std::function<void(const std::string&)> keyPress_;
    std::function<void(const std::string&)> message_;
};

// Runs f on the user-interface thread, queued behind what is there.
void PostToUi(std::function<void()> f);

}  // namespace morva
