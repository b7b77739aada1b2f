// The messaging windows:
//   frmMessageCenter "MORVA Message Center": a second terminal display that shows the posted
//     lines in their colours, "Move To..." (the sector of the last deployed-fighter report) and
//     "Stay On Top".
//   frmFedComm "Federation Communications Channel" and frmSecureChannel "Sending Secure
//     Transmission": a message box, "Encrypt Fed-Comm" / "Encrypt Private Channel", the key box,
//     "OK" and "C&ancel". They stay loaded once shown; their text lives in the messaging core.
#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>

#include "messaging/message_center.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace morva {

class TerminalWidget;

// The text with each line that runs past `columns` broken (CR LF) at its last space before.
std::string WrapAtWords(std::string_view text, int columns);

class frmMessageCenter : public QWidget, public MessageCenterView {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "MORVA Message Center";

    frmMessageCenter(const ProgramState& state, QWidget* parent = nullptr);

    // Shows the window (at the top left corner the first time) without taking the focus away
    // from the main window.
    void ShowWindow();
    // The game's MessageRows x MessageColumns when both are set, else what fills the window.
    void ResizeDisplay();

    // MessageCenterView.
    bool Visible() const override { return isVisible(); }
    void Write(int category, const std::string& text, const std::string& line) override;
    void SetMoveTo(int sector) override;

    // "Move To...": opens the move-player window for the sector.
    std::function<void(int sector)> moveTo;

    TerminalWidget* Display() const { return terminal_; }
    QPushButton* MoveToButton() const { return moveButton_; }
    QCheckBox* StayOnTop() const { return stayOnTop_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    const ProgramState& state_;
    TerminalWidget* terminal_ = nullptr;
    QPushButton* moveButton_ = nullptr;
    QCheckBox* stayOnTop_ = nullptr;
    int moveSector_ = 0;
    bool placed_ = false;
};

// frmFedComm and frmSecureChannel: one class, told apart by the radio.
class frmSendMessage : public QDialog {
    Q_OBJECT
public:
    frmSendMessage(Messaging& messaging, Radio radio, QWidget* parent = nullptr);

    // Shows the window with the core's text, the message box focused.
    void ShowWindow();

    QLineEdit* MessageBox() const { return message_; }
    QLineEdit* KeyBox() const { return key_; }
    QCheckBox* Encrypt() const { return encrypt_; }
    QPushButton* OkButton() const { return ok_; }
    QLabel* Hint() const { return hint_; }

protected:
    void reject() override;

private:
    void Ok();
    void ShowKey(bool on);

    Messaging& messaging_;
    Radio radio_;
    QLineEdit* message_ = nullptr;
    QCheckBox* encrypt_ = nullptr;
    QLabel* keyLabel_ = nullptr;
    QLineEdit* key_ = nullptr;
    QPushButton* ok_ = nullptr;
    QLabel* hint_ = nullptr;
    // The game whose key filled the key box; another game's window loads afresh.
    std::string loadedFor_;
};

}  // namespace morva
