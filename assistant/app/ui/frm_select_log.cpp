/*
 * Asks for a log file name inside the folder given by SetFolder; each time the dialog is shown,
 * the field is refilled with the suggested name and its stem selected. OK runs Accept, which
 * rejects names with a folder part, asks before replacing an existing file and then calls startLog
 * with the full path. The dialog closes only when startLog succeeds or is unset; a failure keeps
 * it open with the typed name.
 */
#include "frm_select_log.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "attention.h"

namespace morva {

bool LogNameIsPlain(const QString& name) {
    // Rejects empty, "." and "..", and any slash, backslash or NUL character, so QDir::filePath
    // cannot lead out of folder_; "a/b.log" fails while "b.log" passes.
    if (name.isEmpty() || name == "." || name == "..") return false;
    return !name.contains('/') && !name.contains('\\') && !name.contains(QChar(0));
}

frmSelectLog::frmSelectLog(QWidget* parent) : QDialog(parent) {
    setObjectName("frmSelectLog");
    setWindowTitle("Create Log File");
    name_ = new QLineEdit(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmSelectLog::Accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Name Of Log File:", this));
    layout->addWidget(name_);
    layout->addWidget(buttons);
    setMinimumWidth(360);
}

void frmSelectLog::ResetName() {
    const QString name = suggested_.isEmpty() ? QString(".log") : suggested_;
    name_->setText(name);
    // Typing replaces the name in front of the extension.
    const int stem = name.endsWith(".log") ? int(name.size()) - 4 : int(name.size());
    if (stem > 0)
        name_->setSelection(stem, -stem);
    else
        name_->setCursorPosition(0);
}

void frmSelectLog::showEvent(QShowEvent* event) {
    ResetName();
    QDialog::showEvent(event);
}

void frmSelectLog::Accept() {
    const QString name = name_->text();
    if (!LogNameIsPlain(name)) {
        Attention(this, "Please enter a file name without a folder.");
        return;
    }
    const QString path = QDir(folder_).filePath(name);
    if (QFileInfo::exists(path)) {
        if (AskAttention(this, "File " + name + " already exists. Overwrite it?",
                         QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
            // Declining the overwrite puts the suggested name back instead of keeping the typed
            // one.
            ResetName();
            return;
        }
        // The existing file is removed before startLog runs, so it is gone even when the new log
        // then cannot be created.
        QFile::remove(path);
    }
    if (startLog && !startLog(path)) {
        Attention(this, "The log file " + name + " could not be created.");
        return;
    }
    accept();
}

}  // namespace morva
