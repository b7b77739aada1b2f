// "Move To Sector": the sector a list or the Message Center handed over, the autopilot answer
// ("Yes", "Single Step", "Express"), Move and Cancel.
#pragma once

#include <QDialog>
#include <functional>

#include "move_player.h"

class QLabel;
class QRadioButton;

namespace morva::exploration {

class frmMovePlayer : public QDialog {
    Q_OBJECT
public:
    frmMovePlayer(ProgramState& state, MovePlayer& mover, QWidget* parent = nullptr);
    // Opens for moveTargetSector with "Single Step" chosen.
    void ShowWindow();
    // After Move: the main window takes the focus back.
    std::function<void()> moved;

private:
    ProgramState& state_;
    MovePlayer& mover_;
    QLabel* caption_ = nullptr;
    QRadioButton* option_[3] = {};
};

}  // namespace morva::exploration
