// frmPaired: the two sectors, what each port buys, the round trips and "Force NO Haggling";
// "&OK" checks them and starts the paired-trading pass.
#pragma once

#include <QDialog>

#include <functional>
#include <utility>

#include "paired_trading.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace morva::trading {

class frmPaired : public QDialog {
    Q_OBJECT
public:
    frmPaired(PairedTrading& trading, ProgramState& state, QWidget* parent = nullptr);
    // The menu entries: multi-hop or not, then shown (the activation fills the first sector).
    void ShowForMode(bool multiHop);
    // A pair handed over by the paired-port or evil-pair list.
    void ShowPair(int sector1, int sector2, bool multiHop);

    QLineEdit* Port1() const { return port1_; }
    QComboBox* Port2() const { return port2_; }
    QLineEdit* Amount() const { return amount_; }
    QRadioButton* Option(int n) const { return options_[n - 1]; }
    QCheckBox* NoHaggle() const { return noHaggle_; }
    void SetOptions(int first, int second);
    void SwapPorts();
    // "&OK": false (after its message) when a check fails.
    bool Ok();
    // The check messages (an information box unless replaced).
    std::function<void(const QString& title, const QString& text)> attention;
    void SecondSectorChosen();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Activate();
    // The products of the checked buttons (port 1 buys, port 2 buys), 0 where none is checked.
    std::pair<int, int> CheckedProducts() const;

    PairedTrading& trading_;
    ProgramState& state_;
    QLineEdit* port1_;
    QComboBox* port2_;
    QLineEdit* amount_;
    QRadioButton* options_[6];
    QCheckBox* noHaggle_;
};

}  // namespace morva::trading
