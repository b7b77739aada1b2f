/*
 * Shows the macro list as rows of script path and shortcut, and edits the MacroList held by
 * reference. Each add or delete changes that list and then rewrites macros.ini whole. Each show
 * reloads the list from the file when the file exists, replacing what is in memory.
 */
#include "frm_macros.h"

#include "script_windows.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "attention.h"

namespace morva {

frmMacros::frmMacros(MacroList& macros, QString iniPath, QWidget* parent)
    : QDialog(parent), macros_(macros), iniPath_(std::move(iniPath)) {
    setObjectName("frmMacros");
    setWindowTitle("Macros");
    auto* frame = new QGroupBox("Macro Setting", this);
    list_ = new QTreeWidget(frame);
    list_->setColumnCount(2);
    list_->setHeaderLabels({"Macro (script) to run", "Shortcut Key"});
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->addWidget(list_);

    auto* add = new QPushButton("Add Macro", this);
    auto* del = new QPushButton("Delete Macro", this);
    auto* close = new QPushButton("Close", this);
    add->setDefault(true);
    connect(add, &QPushButton::clicked, this, &frmMacros::OnAdd);
    connect(del, &QPushButton::clicked, this, &frmMacros::DeleteSelected);
    // Changes are saved as they are made, so closing has nothing left to write.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);  // Escape does the same

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);
    resize(620, 340);
}

void frmMacros::showEvent(QShowEvent* event) {
    Reload();
    QDialog::showEvent(event);
}

void frmMacros::Reload() {
    // Without the file, the list in memory is shown as it is.
    if (QFileInfo::exists(iniPath_)) macros_ = MacroList::Load(iniPath_.toStdString());
    Fill();
}

void frmMacros::Fill() {
    // A full rebuild in the order Rows gives, by text, for example F9, F2, F12, F11, F1, since
    // "SHIFT + F12" sorts below "SHIFT + F2".
    list_->clear();
    for (const auto& [path, shortcut] : macros_.Rows())
        list_->addTopLevelItem(new QTreeWidgetItem(
            QStringList{QString::fromStdString(path), QString::fromStdString(shortcut)}));
}

// Writes every entry of macros_ to the file in one go.
void frmMacros::SaveIni() { macros_.Save(iniPath_.toStdString()); }

void frmMacros::OnAdd() {
    const QString path = ChooseScriptFile(this);
    // An empty path ends the add without a message.
    if (path.isEmpty()) return;
    if (!QFileInfo::exists(path)) {
        Attention(this, "That file does not exist. Please enter a valid path for that script");
        return;
    }
    QInputDialog ask(this);
    ask.setWindowTitle("Macros");
    ask.setLabelText(
        "Please enter a function key to associate with the Macro. You may only enter one function "
        "key. Your macro will be associated with SHIFT.\n\nValid Keys Are: F1, F2, F3, F4, F5, "
        "F6, F7, F8, F9, F11, F12");
    // Accepting "NONE" unchanged is refused by ParseMacroKey, since it names no function key.
    ask.setTextValue("NONE");
    // The prompt wraps, so the box stays narrow enough for a small screen.
    if (auto* label = ask.findChild<QLabel*>()) {
        label->setWordWrap(true);
        label->setMinimumWidth(380);
    }
    if (ask.exec() != QDialog::Accepted) return;
    AddMacro(path, ask.textValue());
}

bool frmMacros::AddMacro(const QString& scriptPath, const QString& keyAnswer) {
    // For example, "f11" gives entry 11, while "F10" and "NONE" are refused.
    const auto n = ParseMacroKey(keyAnswer.toStdString());
    if (!n) {
        Attention(this, "Error! You may only enter F1,F2,F3,F4,F5,F6,F7,F8,F9,F11,F12\n\n"
                        "F10 is NOT allowed");
        return false;
    }
    // macros.ini separates entries with commas, so such a path would split into two entries.
    if (scriptPath.contains(',')) {
        Attention(this, "That script's path contains a comma and cannot be stored as a macro.");
        return false;
    }
    // An earlier path for the same key is overwritten.
    macros_.SetEntry(*n, scriptPath.toStdString());
    Fill();  // one row per key, so an earlier row for this key is replaced
    SaveIni();
    return true;
}

void frmMacros::DeleteSelected() {
    QTreeWidgetItem* item = list_->currentItem();
    if (!item) return;
    // The entry number is read back from the shortcut column, for example "SHIFT + F7" gives 7; a
    // row whose text does not parse is left in place.
    const auto n = MacroNumberFromShortcut(item->text(1).toStdString());
    if (!n) return;
    macros_.Clear(*n);
    // Only this row is removed; the list is not refilled.
    delete item;
    SaveIni();
}

}  // namespace morva
