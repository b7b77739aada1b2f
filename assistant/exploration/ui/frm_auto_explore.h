// "Auto Explore": what to avoid, how to meet fighters, holo scan, trading and the toll fighter.
// The explorer reads the boxes at every change, so a change made while it runs counts at once.
#pragma once

#include <QDialog>

#include "auto_explore.h"

class QCheckBox;
class QRadioButton;

namespace morva::exploration {

class frmAutoExplore : public QDialog {
    Q_OBJECT
public:
    frmAutoExplore(AutoExplorer& explorer, QWidget* parent = nullptr);
    void ShowWindow();
    // "GO": the options handed over and the explorer started.
    void Go();

    QCheckBox* Avoid(int i) const { return avoid_[i]; }
    QCheckBox* OnlyEmpty() const { return onlyEmpty_; }
    QCheckBox* OnlyPorts() const { return onlyPorts_; }
    QCheckBox* CorpToll() const { return corpToll_; }
    QCheckBox* PersonalToll() const { return personalToll_; }

private:
    void Apply();

    AutoExplorer& explorer_;
    QCheckBox* avoid_[6] = {};
    QCheckBox* onlyEmpty_ = nullptr;
    QCheckBox* onlyPorts_ = nullptr;
    QRadioButton* fighters_[4] = {};
    QCheckBox* holo_ = nullptr;
    QCheckBox* trade_ = nullptr;
    QCheckBox* haggle_ = nullptr;
    QCheckBox* corpToll_ = nullptr;
    QCheckBox* personalToll_ = nullptr;
};

}  // namespace morva::exploration
