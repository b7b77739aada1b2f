// "MORVA Options": the current game's message keys, escape sector, map flags, terminal and
// Message Center sizes and the sector of Terra. Changes reach the current game settings at once.
#pragma once

#include <QDialog>
#include <functional>

#include "core/program_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace morva {

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OptionsDialog(ProgramState& state, QWidget* parent = nullptr);

    // Present sizes of the terminals and how to resize them.
    std::function<int()> terminalColumns, terminalRows, messageColumns, messageRows;
    std::function<void()> resizeMain, resizeMessageCenter;
    // Asked first by "OK": false keeps the dialog open with nothing written (another part of
    // the dialog, such as the team's, refused its input).
    std::function<bool()> beforeSave;

    // Fills the inputs from the current game's registry row; that game is the one OK writes.
    void Open();
    // The game whose values the dialog shows.
    const std::string& LoadedGame() const { return loadedGame_; }
    // "OK" and " Reset Screen".
    void Save();
    void ResetScreen();

    QLineEdit* FedCommKey() { return txtFedComm_; }
    QLineEdit* PrivateKey() { return txtPrivate_; }
    QLineEdit* EscapeSector() { return txtEscape_; }
    QCheckBox* UpdateMap() { return chkUpdateMap_; }
    QCheckBox* ShowPortTypes() { return chkPortTypes_; }
    QLineEdit* ScreenColumns() { return txtScreenCols_; }
    QLineEdit* ScreenRows() { return txtScreenRows_; }
    QLineEdit* MessageColumns() { return txtMsgCols_; }
    QLineEdit* MessageRows() { return txtMsgRows_; }
    QLineEdit* Terra() { return txtTerra_; }
    QLabel* ScreenColumnsLabel() { return lblScreenCols_; }
    QLabel* ScreenRowsLabel() { return lblScreenRows_; }
    QLabel* MessageColumnsLabel() { return lblMsgCols_; }
    QLabel* MessageRowsLabel() { return lblMsgRows_; }
    QTabWidget* Tabs() { return tabs_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string Folder() const;
    void Relabel(int storedScreenColumns, int storedScreenRows, int storedMessageColumns,
                 int storedMessageRows);

    // The settings in memory belong to the loaded game only while it is still the open one.
    bool LoadedGameIsCurrent() const { return state_.game.currentGameName == loadedGame_; }

    ProgramState& state_;
    std::string loadedGame_;
    QTabWidget* tabs_ = nullptr;
    QLineEdit* txtFedComm_ = nullptr;
    QLineEdit* txtPrivate_ = nullptr;
    QLineEdit* txtEscape_ = nullptr;
    QCheckBox* chkUpdateMap_ = nullptr;
    QCheckBox* chkPortTypes_ = nullptr;
    QLineEdit* txtScreenCols_ = nullptr;
    QLineEdit* txtScreenRows_ = nullptr;
    QLineEdit* txtMsgCols_ = nullptr;
    QLineEdit* txtMsgRows_ = nullptr;
    QLineEdit* txtTerra_ = nullptr;
    QLabel* lblScreenCols_ = nullptr;
    QLabel* lblScreenRows_ = nullptr;
    QLabel* lblMsgCols_ = nullptr;
    QLabel* lblMsgRows_ = nullptr;
};

}  // namespace morva
