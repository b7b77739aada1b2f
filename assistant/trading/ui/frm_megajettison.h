// frmMegajettison: what to buy each cycle and what to do with it; "GO" starts mega jettison.
#pragma once

#include <QDialog>

#include "mega_jettison.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace morva::trading {

class frmMegajettison : public QDialog {
    Q_OBJECT
public:
    frmMegajettison(MegaJettison& run, ProgramState& state, QWidget* parent = nullptr);
    QCheckBox* Check(int n) const { return checks_[n - 1]; }
    QLineEdit* Text(int n) const { return n == 4 ? planet_ : amounts_[n - 1]; }
    QRadioButton* DumpOnPlanet() const { return dump_; }
    // "GO": false when the run did not start (its message shown).
    bool Go();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Checked(int index, bool on);

    MegaJettison& run_;
    ProgramState& state_;
    QCheckBox* checks_[3];
    QLineEdit* amounts_[3];
    QRadioButton* jettison_;
    QRadioButton* dump_;
    QGroupBox* planetFrame_;
    QLineEdit* planet_;
};

}  // namespace morva::trading
