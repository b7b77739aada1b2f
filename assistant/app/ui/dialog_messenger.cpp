/*
 * Shows a db::Message as a modal box and maps the clicked button back to a MessageAnswer. When the
 * static test hook is set, the message goes to the hook instead and no box is built.
 */
#include "dialog_messenger.h"

#include <QMessageBox>

namespace morva {

std::function<db::MessageAnswer(const db::Message&)>& DialogMessenger::TestHook() {
    static std::function<db::MessageAnswer(const db::Message&)> hook;
    return hook;
}

db::MessageAnswer DialogMessenger::Show(const db::Message& m) {
    if (TestHook()) return TestHook()(m);
    QString text = QString::fromStdString(m.text);
    // Carriage returns in the message text are turned into line feeds for the box.
    text.replace('\r', '\n');
    // Every icon other than Critical is shown as Information.
    QMessageBox box(m.icon == db::MessageIcon::Critical ? QMessageBox::Critical
                                                        : QMessageBox::Information,
                    QString::fromStdString(m.title), text, QMessageBox::NoButton, parent_);
    // Ok and any answer not listed here map to the Ok button.
    auto button = [](db::MessageAnswer a) {
        switch (a) {
        case db::MessageAnswer::Cancel: return QMessageBox::Cancel;
        case db::MessageAnswer::Yes: return QMessageBox::Yes;
        case db::MessageAnswer::No: return QMessageBox::No;
        default: return QMessageBox::Ok;
        }
    };
    // The box is made with NoButton, so the buttons come only from this switch.
    switch (m.buttons) {
    case db::MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case db::MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case db::MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    }
    box.setDefaultButton(button(m.preselected));
    switch (box.exec()) {
    case QMessageBox::Cancel: return db::MessageAnswer::Cancel;
    case QMessageBox::Yes: return db::MessageAnswer::Yes;
    case QMessageBox::No: return db::MessageAnswer::No;
    // Any result other than Cancel, Yes or No reads as Ok.
    default: return db::MessageAnswer::Ok;
    }
}

}  // namespace morva
