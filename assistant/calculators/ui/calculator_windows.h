// The calculator windows: "Port Builder", "Citadel Builder", "Quasar Cannon Calculator" and
// "Ship Capture Calculator". Each looks its numbers up in the open game's database on every
// "Calculate" (the default button); "Close" hides it.
#pragma once

#include <QDialog>
#include <initializer_list>
#include <utility>
#include <functional>
#include <optional>
#include <string>

class QBoxLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace morva {

// What every calculator window needs from the program.
struct CalculatorContext {
    // The open game's database; "" while no game is open.
    std::function<std::string()> databasePath;
    // The template game database, whose reference rows stand in for ones a game's own database
    // lacks (a game made before they were shipped); empty: none.
    std::function<std::string()> templatePath;
    // Message boxes (title, text); tests replace them. Empty: a QMessageBox.
    std::function<void(const QString& title, const QString& text)> showMessage;
};

class CalculatorWindow : public QDialog {
    Q_OBJECT
public:
    CalculatorWindow(CalculatorContext context, const QString& caption, QWidget* parent);
    virtual void Calculate() = 0;

protected:
    void Message(const QString& title, const QString& text);
    // The database path, or a message and "" when no game is open.
    std::string Database();
    // A reference row from the game's database, else from the template; nothing when neither
    // has it. Throws sql::Error when the game's database cannot be read.
    template <typename Row, typename LookUp>
    std::optional<Row> Reference(const std::string& db, LookUp lookUp);
    // Adds the "Calculate" and "Close" buttons under the window's controls.
    void AddButtons(QBoxLayout* layout);
    // Every box given (caption, box; a null box is skipped) holds a number; else a message names
    // the first that does not, and the focus goes there.
    bool Numbers(std::initializer_list<std::pair<const char*, QLineEdit*>> boxes);
    CalculatorContext context_;
};

class frmportbuilder : public CalculatorWindow {
    Q_OBJECT
public:
    explicit frmportbuilder(CalculatorContext context, QWidget* parent = nullptr);
    void Calculate() override;
    QComboBox* Combo1 = nullptr;
    // Fuel per Day, Total Fuel, Organics per Day, Total Organics, Equipment per Day, Total
    // Equipment, Days, Cost.
    QLabel* values[8] = {};
};

class frmcidatelcalculator : public CalculatorWindow {
    Q_OBJECT
public:
    explicit frmcidatelcalculator(CalculatorContext context, QWidget* parent = nullptr);
    void Calculate() override;
    QComboBox* Combo1 = nullptr;
    QComboBox* Combo2 = nullptr;
    // Colonists, Fuel, Organics, Equipment, Days, Total Days.
    QLabel* values[6] = {};
};

class frmQuasarCalculator : public CalculatorWindow {
    Q_OBJECT
public:
    explicit frmQuasarCalculator(CalculatorContext context, QWidget* parent = nullptr);
    void Calculate() override;
    QLineEdit* txtBlast1 = nullptr;
    QLineEdit* txtBlast2 = nullptr;
    QRadioButton* Option1 = nullptr;  // Sector
    QRadioButton* Option2 = nullptr;  // Atmospheric
    QLabel* lblNextBlast = nullptr;
    QLabel* lblQuasarSetting = nullptr;
    QLabel* lblFuelRemaining = nullptr;
};

class frmShipCaptureCalculator : public CalculatorWindow {
    Q_OBJECT
public:
    explicit frmShipCaptureCalculator(CalculatorContext context, QWidget* parent = nullptr);
    void Calculate() override;
    // Fills both ship lists from the game's ship catalog (done whenever the window is shown, so
    // ships captured meanwhile appear).
    void LoadShips();
    QComboBox* Combo1 = nullptr;  // Ship to Attack
    QComboBox* Combo2 = nullptr;  // Your Ship
    QLineEdit* txtFighters = nullptr;
    QRadioButton* Option3 = nullptr;  // Number
    QLineEdit* txtShieldNumber = nullptr;
    QRadioButton* Option4 = nullptr;  // Percentage of Max
    QLineEdit* txtShieldPercent = nullptr;
    QRadioButton* Option1 = nullptr;  // Max Shields
    QRadioButton* Option2 = nullptr;  // No Shields
    QLabel* lblFightersRequired = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace morva
