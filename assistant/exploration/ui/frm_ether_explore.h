// "Ether Probe Exploration": the number of probes to send out, "Ok" and "Cancel".
#pragma once

#include <QDialog>

#include "ether_probe.h"

class QLineEdit;

namespace morva::exploration {

class frmEtherExplore : public QDialog {
    Q_OBJECT
public:
    frmEtherExplore(EtherProbeExplorer& probes, QWidget* parent = nullptr);
    void ShowWindow();
    QLineEdit* Box() const { return box_; }

private:
    EtherProbeExplorer& probes_;
    QLineEdit* box_ = nullptr;
};

}  // namespace morva::exploration
