// The game management windows: "Create New Game", "Modify Game" and "Switch Databases". They
// hold no rules of their own: every check, message and write is the registry core's.
#pragma once

#include <QDialog>

#include <memory>
#include <string>

#include "game_registry.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace morva::db {

// The boxes shared by Create and Modify.
class GameFormWidgets {
public:
    QLineEdit* txtName = nullptr;     // Create only
    QComboBox* cboName = nullptr;     // Modify only
    QLineEdit* txtAddress = nullptr;
    QLineEdit* txtPort = nullptr;
    QComboBox* cboEmulation = nullptr;
    QLineEdit* txtSize = nullptr;
    QLineEdit* txtEscape = nullptr;
    QLineEdit* txtDays = nullptr;
    QRadioButton* optYes = nullptr;
    QRadioButton* optNo = nullptr;
    QButtonGroup* tollGroup = nullptr;
    QCheckBox* chkDefault = nullptr;

    GameForm Read() const;
};

// "Create New Game". Accepted when the game was created; settings.gameFolder and
// settings.gameDatabasePath follow the core's rules.
class CreateGameDialog : public QDialog {
    Q_OBJECT
public:
    CreateGameDialog(std::string programFolder, CurrentGameSettings& settings, Messenger* messenger = nullptr,
                     QWidget* parent = nullptr);
    ~CreateGameDialog() override;
    const GameFormWidgets& Widgets() const { return w_; }
    // The name of the game created (valid once accepted).
    std::string CreatedName() const { return created_; }

public slots:
    void OnCreate();

private:
    std::string programFolder_;
    CurrentGameSettings& settings_;
    Messenger* messenger_;
    std::unique_ptr<Messenger> ownMessenger_;
    GameFormWidgets w_;
    QPushButton* cmdCreate_ = nullptr;
    std::string created_;
};

// "Modify Game". initialName is the game name typed in the connection dialog.
class ModifyGameDialog : public QDialog {
    Q_OBJECT
public:
    ModifyGameDialog(std::string programFolder, const std::string& initialName, Messenger* messenger = nullptr,
                     QWidget* parent = nullptr);
    ~ModifyGameDialog() override;
    const GameFormWidgets& Widgets() const { return w_; }

public slots:
    void OnModify();
    void OnNamePicked(int index);
    void OnDefaultClicked();

private:
    void FillFrom(const std::string& name);

    std::string programFolder_;
    Messenger* messenger_;
    std::unique_ptr<Messenger> ownMessenger_;
    GameFormWidgets w_;
};

// "Switch Databases": opens another game without touching the connection. gameSwitched() is
// emitted after every Switch, found or not: the main window then empties the path arrays, marks
// them stale and closes the graphical map.
class SwitchDatabasesDialog : public QDialog {
    Q_OBJECT
public:
    SwitchDatabasesDialog(std::string programFolder, CurrentGameSettings& settings, Messenger* messenger = nullptr,
                          QWidget* parent = nullptr);
    ~SwitchDatabasesDialog() override;
    QComboBox* NameList() const { return cboName_; }

signals:
    void gameSwitched(bool opened);

public slots:
    void OnSwitch();

private:
    std::string programFolder_;
    CurrentGameSettings& settings_;
    Messenger* messenger_;
    std::unique_ptr<Messenger> ownMessenger_;
    QComboBox* cboName_ = nullptr;
};

}  // namespace morva::db
