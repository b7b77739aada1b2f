// How the game management reaches the player: a message box with a title, text, buttons, an
// icon and the preselected answer. Windows implement it with QMessageBox, tests with a recorder.
//
// Texts may hold "\r" where the message breaks a line; a window shows each "\r" as a line break.
#pragma once

#include <stdexcept>
#include <string>

namespace morva::db {

enum class MessageIcon { Information, Critical };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct Message {
    std::string title;
    std::string text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::Information;
    MessageAnswer preselected = MessageAnswer::Ok;
};

class Messenger {
public:
    virtual ~Messenger() = default;
    // Shows the message and returns the answer (Ok for a box with one button).
    virtual MessageAnswer Show(const Message& message) = 0;
};

}  // namespace morva::db
