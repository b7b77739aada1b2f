// frmConnect: the connection dialog. The player picks a game from the registry, manages games,
// and connects or opens the game offline.
#pragma once

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace morva {

class frmMain;

class frmConnect : public QDialog {
    Q_OBJECT
public:
    frmConnect(frmMain& main, QWidget* parent = nullptr);

    // Reloads the game list and selects the open game, else the default game.
    void Reload();
    // Fills the read-only fields from the named game's row; false when it has none.
    bool FillFromGame(const QString& name);
    // The player picked a game in the list: its fields are shown.
    void ChooseGame(const QString& name);

    void Connect();
    void WorkOffline();
    void DeleteGame();
    void ResetGame();
    void MakeDefault();
    // The Create New Game and Modify Game dialogs; newGame returns the name of the game
    // created, empty when none was.
    std::function<QString(frmConnect&)> newGame;
    std::function<void(frmConnect&)> editGame;

    QComboBox* GameList() { return cboGame_; }
    QLineEdit* AddressField() { return txtAddress_; }
    QLineEdit* PortField() { return txtPort_; }
    QComboBox* EmulationField() { return cboEmulation_; }
    QLineEdit* SizeField() { return txtSize_; }
    QCheckBox* DefaultOption() { return chkDefault_; }
    QString GameName() const;
    void UpdateButtons();

protected:
    void showEvent(QShowEvent* event) override;

private:
    frmMain& main_;
    QComboBox* cboGame_ = nullptr;
    QLineEdit* txtAddress_ = nullptr;
    QLineEdit* txtPort_ = nullptr;
    QComboBox* cboEmulation_ = nullptr;
    QLineEdit* txtSize_ = nullptr;
    QCheckBox* chkDefault_ = nullptr;
    QPushButton* cmdNew_ = nullptr;
    QPushButton* cmdEdit_ = nullptr;
};

}  // namespace morva
