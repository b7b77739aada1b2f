// "Zero Turn Mapping (ZTM)": the three modes, the two sector boxes with their Reset buttons, the
// progress bar, Start, Stop and Close. It reads and writes the automation's own boxes.
#pragma once

#include <QDialog>

#include "zero_turn_mapping.h"

class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QGroupBox;

namespace morva::exploration {

class frmStartZTM : public QDialog {
    Q_OBJECT
public:
    frmStartZTM(ZeroTurnMapping& ztm, QWidget* parent = nullptr);
    ~frmStartZTM() override { ztm_.formChanged = nullptr; }
    // Shown from the menu: the boxes as the chosen mode leaves them.
    void ShowWindow();

protected:
    void reject() override;  // "Close"

private:
    void Refresh();
    void ReadBoxes();

    ZeroTurnMapping& ztm_;
    QGroupBox* options_ = nullptr;
    QGroupBox* sectors_ = nullptr;
    QRadioButton* mode_[3] = {};
    QLineEdit* txtBegin_ = nullptr;
    QLineEdit* txtEnd_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* start_ = nullptr;
    QPushButton* stop_ = nullptr;
};

}  // namespace morva::exploration
