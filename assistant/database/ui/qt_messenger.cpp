/*
 * Shows a registry operation's Message as a modal QMessageBox and turns the clicked button back
 * into a MessageAnswer. The title, text, icon and button set come from the message, the
 * preselected answer becomes the default button, and the cancelling button of a two-button set is
 * the one Escape picks.
 */
#include "qt_messenger.h"

#include <QMessageBox>
#include <QString>

namespace morva::db {

namespace {

// Maps the preselected answer to its QMessageBox button; a value outside the four listed falls
// back to Ok.
QMessageBox::StandardButton ToButton(MessageAnswer a) {
    switch (a) {
    case MessageAnswer::Ok: return QMessageBox::Ok;
    case MessageAnswer::Cancel: return QMessageBox::Cancel;
    case MessageAnswer::Yes: return QMessageBox::Yes;
    case MessageAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

}  // namespace

MessageAnswer QtMessenger::Show(const Message& message) {
    QMessageBox box(parent_);
    box.setWindowTitle(QString::fromStdString(message.title));
    // A carriage return in a message is a line break on screen.
    box.setText(QString::fromStdString(message.text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
    // Any icon other than Critical is shown as Information.
    box.setIcon(message.icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Information);
    switch (message.buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    box.setDefaultButton(ToButton(message.preselected));
    // Escape is bound to the refusing button of each two-button set, so that closing the box never
    // reads as consent.
    if (message.buttons == MessageButtons::YesNo) box.setEscapeButton(QMessageBox::No);
    if (message.buttons == MessageButtons::OkCancel) box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Ok: return MessageAnswer::Ok;
    // exec() can return a code outside the four buttons.
    default:
        // Closing the box with Escape counts as its cancelling answer.
        if (message.buttons == MessageButtons::YesNo) return MessageAnswer::No;
        if (message.buttons == MessageButtons::OkCancel) return MessageAnswer::Cancel;
        return MessageAnswer::Ok;
    }
}

}  // namespace morva::db
