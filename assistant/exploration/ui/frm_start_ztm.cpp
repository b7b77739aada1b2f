/*
 * Builds the Zero Turn Mapping dialog as a view over ZeroTurnMapping: the boxes are copied into
 * ztm_.txtBegin and ztm_.txtEnd before any call that uses them, and ztm_.formChanged calls Refresh
 * so the form redraws mode, boxes, progress and button states from the automation. Mode buttons,
 * Reset, Start and Stop each call straight into ztm_.
 */
#include "frm_start_ztm.h"

#include <algorithm>

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morva::exploration {

frmStartZTM::frmStartZTM(ZeroTurnMapping& ztm, QWidget* parent) : QDialog(parent), ztm_(ztm) {
    setWindowTitle("Zero Turn Mapping (ZTM)");
    auto* layout = new QVBoxLayout(this);

    options_ = new QGroupBox("ZTM Options", this);
    auto* optionsLayout = new QVBoxLayout(options_);
    const char* const kModes[3] = {"Map Universe From One Till End", "Map Universe From End Till One",
                                   "Map Random Sectors"};
    for (int m = 0; m < 3; ++m) {
        mode_[m] = new QRadioButton(kModes[m], options_);
        mode_[m]->setObjectName(QString("mode%1").arg(m + 1));
        optionsLayout->addWidget(mode_[m]);
        // Modes are 1-based: the first button chooses mode 1.
        connect(mode_[m], &QRadioButton::clicked, this, [this, m] { ztm_.ChooseMode(m + 1); });
    }
    layout->addWidget(options_);

    sectors_ = new QGroupBox(this);
    auto* grid = new QGridLayout(sectors_);
    txtBegin_ = new QLineEdit(sectors_);
    txtBegin_->setObjectName("txtBegin");
    txtEnd_ = new QLineEdit(sectors_);
    txtEnd_->setObjectName("txtEnd");
    auto* resetBegin = new QPushButton("Reset", sectors_);
    resetBegin->setObjectName("resetBegin");
    auto* resetEnd = new QPushButton("Reset", sectors_);
    resetEnd->setObjectName("resetEnd");
    grid->addWidget(new QLabel("Start Sector", sectors_), 0, 0);
    grid->addWidget(new QLabel("End Sector", sectors_), 0, 2);
    grid->addWidget(txtBegin_, 1, 0);
    grid->addWidget(new QLabel(QString::fromUtf8("\u2192"), sectors_), 1, 1);
    grid->addWidget(txtEnd_, 1, 2);
    grid->addWidget(resetBegin, 2, 0);
    grid->addWidget(resetEnd, 2, 2);
    // The boxes are read first so the reset works from the text as typed, not from values stored
    // earlier.
    connect(resetBegin, &QPushButton::clicked, this, [this] { ReadBoxes(); ztm_.ResetStart(); });
    connect(resetEnd, &QPushButton::clicked, this, [this] { ReadBoxes(); ztm_.ResetEnd(); });
    layout->addWidget(sectors_);

    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    layout->addWidget(progress_);

    auto* buttons = new QHBoxLayout;
    start_ = new QPushButton("Start", this);
    start_->setDefault(true);
    stop_ = new QPushButton("Stop", this);
    auto* close = new QPushButton("Close", this);
    buttons->addWidget(start_);
    buttons->addWidget(stop_);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(start_, &QPushButton::clicked, this, [this] {
        ReadBoxes();
        ztm_.Start();
    });
    connect(stop_, &QPushButton::clicked, this, [this] { ztm_.Stop(); });
    connect(close, &QPushButton::clicked, this, &frmStartZTM::reject);

    // From here the automation can redraw the form whenever it changes; the first Refresh fills
    // the boxes from ztm_.
    ztm_.formChanged = [this] { Refresh(); };
    Refresh();
}

void frmStartZTM::ShowWindow() {
    // When idle, the current mode is chosen again before the form is drawn.
    if (!ztm_.Running()) ztm_.ChooseMode(ztm_.mode);
    Refresh();
    show();
    raise();
    activateWindow();
}

// The boxes may have been edited: the automation reads them as they stand.
void frmStartZTM::ReadBoxes() {
    ztm_.txtBegin = txtBegin_->text().toStdString();
    ztm_.txtEnd = txtEnd_->text().toStdString();
}

void frmStartZTM::Refresh() {
    // Idle, or asked to stop: the frames and Start are free again.
    const bool running = ztm_.Running() && !ztm_.StopRequested();
    for (int m = 0; m < 3; ++m) mode_[m]->setChecked(ztm_.mode == m + 1);
    // The boxes are overwritten from ztm_, so edits not yet read are lost; hence ReadBoxes comes
    // before Start and Reset.
    txtBegin_->setText(QString::fromStdString(ztm_.txtBegin));
    txtEnd_->setText(QString::fromStdString(ztm_.txtEnd));
    // Progress outside 0 to 100 is pinned, e.g. 130 shows as 100 and -5 as 0.
    progress_->setValue(std::clamp(ztm_.progress, 0, 100));
    options_->setEnabled(!running);
    sectors_->setEnabled(!running);
    start_->setEnabled(!running);
    stop_->setEnabled(running);
}

// Close and Escape both land here: a running map is asked to stop, otherwise SavePoints runs;
// either way the dialog is hidden, not destroyed.
void frmStartZTM::reject() {
    if (ztm_.Running()) ztm_.Stop();
    else ztm_.SavePoints();
    hide();
}

}  // namespace morva::exploration
