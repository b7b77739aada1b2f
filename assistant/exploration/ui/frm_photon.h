// "Photon & Invade": "Sector Number :", OK and Cancel.
#pragma once

#include <QDialog>

#include "photon.h"

class QLineEdit;

namespace morva::exploration {

class frmphoton : public QDialog {
    Q_OBJECT
public:
    frmphoton(PhotonInvade& photon, QWidget* parent = nullptr);
    // Each showing empties the box and clears the last run.
    void ShowWindow();

private:
    PhotonInvade& photon_;
    QLineEdit* box_ = nullptr;
};

}  // namespace morva::exploration
