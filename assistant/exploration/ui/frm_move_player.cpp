/*
 * Builds the Move To Sector dialog, shows the sector from state_.moveTargetSector, and starts the
 * MovePlayer with the chosen autopilot answer.
 */
#include "frm_move_player.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morva::exploration {

frmMovePlayer::frmMovePlayer(ProgramState& state, MovePlayer& mover, QWidget* parent)
    : QDialog(parent), state_(state), mover_(mover) {
    setWindowTitle("Move To Sector");
    auto* layout = new QVBoxLayout(this);
    caption_ = new QLabel(this);
    layout->addWidget(caption_);
    const char* const kOptions[3] = {"Yes", "Single Step", "Express"};
    for (int i = 0; i < 3; ++i) {
        option_[i] = new QRadioButton(kOptions[i], this);
        layout->addWidget(option_[i]);
    }
    auto* buttons = new QHBoxLayout;
    auto* move = new QPushButton("Move", this);
    move->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(move);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(move, &QPushButton::clicked, this, [this] {
        // Option is 1-based by button order; 2, Single Step, stays when no button is checked.
        int option = 2;
        for (int i = 0; i < 3; ++i)
            if (option_[i]->isChecked()) option = i + 1;
        // Hidden before the move starts; then moved lets the caller take the focus back.
        hide();
        mover_.StartMove(option);
        if (moved) moved();
    });
}

void frmMovePlayer::ShowWindow() {
    caption_->setText("Click Move to warp to " + QString::fromStdString(state_.moveTargetSector));
    // Every opening resets the choice to Single Step, whatever was picked last time.
    option_[1]->setChecked(true);
    show();
    raise();
    activateWindow();
}

}  // namespace morva::exploration
