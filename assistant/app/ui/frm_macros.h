// The macro window: binds a REXX script to Shift plus a function key.
#pragma once

#include <QDialog>
#include <QString>

#include "app/macro_list.h"

class QTreeWidget;

namespace morva {

class frmMacros : public QDialog {
    Q_OBJECT
public:
    // `macros` is the program's macro list, kept in step with `iniPath`.
    frmMacros(MacroList& macros, QString iniPath, QWidget* parent = nullptr);

    // Rereads macros.ini (when present) and lists the bound entries.
    void Reload();
    // The steps after the file and key have been asked for. False when nothing was stored.
    bool AddMacro(const QString& scriptPath, const QString& keyAnswer);
    // Removes the macro of the selected row.
    void DeleteSelected();

    QTreeWidget* List() { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void OnAdd();
    void Fill();
    void SaveIni();

    MacroList& macros_;
    QString iniPath_;
    QTreeWidget* list_ = nullptr;
};

}  // namespace morva
