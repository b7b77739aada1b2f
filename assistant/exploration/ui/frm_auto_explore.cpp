/*
 * Builds the Auto Explore dialog and keeps the explorer's options in step with it: each toggle,
 * and ShowWindow and Go, run Apply, which copies every box and button into explorer_.options. The
 * two "only" boxes exclude each other, as do the two toll boxes. GO hides the dialog before
 * starting the explorer; Cancel only hides it, so options already applied stay.
 */
#include "frm_auto_explore.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morva::exploration {

frmAutoExplore::frmAutoExplore(AutoExplorer& explorer, QWidget* parent) : QDialog(parent), explorer_(explorer) {
    setWindowTitle("Auto Explore");
    auto* layout = new QVBoxLayout(this);
    auto* avoid = new QGroupBox("Avoid Sectors That Only Have", this);
    auto* avoidLayout = new QVBoxLayout(avoid);
    const char* const kAvoid[6] = {"NavHaz", "Planets", "1 Fighter", "1 Player/Alien", "1 Port", "1 Limpit Mine"};
    // By default NavHaz, 1 Fighter and 1 Limpit Mine are avoided; Planets, 1 Player/Alien and 1
    // Port are not.
    const bool kChecked[6] = {true, false, true, false, false, true};
    for (int i = 0; i < 6; ++i) {
        avoid_[i] = new QCheckBox(kAvoid[i], avoid);
        avoid_[i]->setChecked(kChecked[i]);
        avoidLayout->addWidget(avoid_[i]);
    }
    layout->addWidget(avoid);
    onlyEmpty_ = new QCheckBox("Only Enter Empty Sectors, otherwise STOP", this);
    onlyPorts_ = new QCheckBox("Enter Only With Ports, Beaconsor Nothing in Sector", this);
    layout->addWidget(onlyEmpty_);
    layout->addWidget(onlyPorts_);
    auto* figs = new QGroupBox("How to Handle Fighters", this);
    auto* figsLayout = new QVBoxLayout(figs);
    const char* const kFighters[4] = {"Pay ALL Tolls", "Attack ALL Tolls", "If less then 10 Fighters, Pay, else Attack",
                                      "If less than 100 fighters, Pay, else Attack"};
    // The four buttons share one group box, so Qt's auto-exclusion leaves at most one checked; the
    // first is checked below.
    for (int i = 0; i < 4; ++i) {
        fighters_[i] = new QRadioButton(kFighters[i], figs);
        figsLayout->addWidget(fighters_[i]);
    }
    fighters_[0]->setChecked(true);
    layout->addWidget(figs);
    holo_ = new QCheckBox("Holo-Scan While Exploring", this);
    trade_ = new QCheckBox("Port and Trade While Exploring", this);
    haggle_ = new QCheckBox("Haggle for Exp.", this);
    corpToll_ = new QCheckBox("Drop Corp Toll Fig", this);
    personalToll_ = new QCheckBox("Drop Personal Toll Fig", this);
    for (QCheckBox* b : {holo_, trade_, haggle_}) b->setChecked(true);
    for (QCheckBox* b : {holo_, trade_, haggle_, corpToll_, personalToll_}) layout->addWidget(b);
    auto* buttons = new QHBoxLayout;
    auto* go = new QPushButton("GO", this);
    go->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // The two "only" boxes exclude each other and set the avoid boxes aside (their values stay).
    auto exclusive = [this](QCheckBox* changed, QCheckBox* other) {
        // Unchecking the other box emits its own toggled, which runs this lambda the other way
        // round; that pass finds its box unchecked and sets nothing, so the recursion stops after
        // one step.
        if (changed->isChecked()) other->setChecked(false);
        const bool either = onlyEmpty_->isChecked() || onlyPorts_->isChecked();
        // Disabled avoid boxes keep their checks, and Apply still copies them into the options.
        for (QCheckBox* b : avoid_) b->setEnabled(!either);
        Apply();
    };
    connect(onlyEmpty_, &QCheckBox::toggled, this, [=] { exclusive(onlyEmpty_, onlyPorts_); });
    connect(onlyPorts_, &QCheckBox::toggled, this, [=] { exclusive(onlyPorts_, onlyEmpty_); });
    // Checking one toll box unchecks the other; unchecking changes nothing else, so both may be
    // off, giving TollFighter::None.
    connect(corpToll_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) personalToll_->setChecked(false);
        Apply();
    });
    connect(personalToll_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) corpToll_->setChecked(false);
        Apply();
    });
    for (QCheckBox* b : {avoid_[0], avoid_[1], avoid_[2], avoid_[3], avoid_[4], avoid_[5], holo_, trade_, haggle_})
        connect(b, &QCheckBox::toggled, this, [this] { Apply(); });
    for (QRadioButton* r : fighters_) connect(r, &QRadioButton::toggled, this, [this] { Apply(); });
    connect(go, &QPushButton::clicked, this, [this] { Go(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

void frmAutoExplore::Apply() {
    ExploreOptions& o = explorer_.options;
    o.avoidNavHaz = avoid_[0]->isChecked();
    o.avoidPlanets = avoid_[1]->isChecked();
    o.avoidFighter = avoid_[2]->isChecked();
    o.avoidPlayer = avoid_[3]->isChecked();
    o.avoidPort = avoid_[4]->isChecked();
    o.avoidLimpet = avoid_[5]->isChecked();
    o.onlyEmpty = onlyEmpty_->isChecked();
    o.onlyPortsBeacons = onlyPorts_->isChecked();
    const FighterHandling kHandling[4] = {FighterHandling::PayAll, FighterHandling::AttackAll,
                                          FighterHandling::PayBelow10, FighterHandling::PayBelow100};
    // If no button is checked, the previous fighters value stays.
    for (int i = 0; i < 4; ++i)
        if (fighters_[i]->isChecked()) o.fighters = kHandling[i];
    o.holoScan = holo_->isChecked();
    o.portAndTrade = trade_->isChecked();
    o.haggle = haggle_->isChecked();
    // Corporate wins if both were checked at once, though the toggle handlers keep them apart.
    o.tollFighter = corpToll_->isChecked()       ? TollFighter::Corporate
                    : personalToll_->isChecked() ? TollFighter::Personal
                                                 : TollFighter::None;
}

void frmAutoExplore::Go() {
    Apply();
    hide();
    explorer_.Go();
}

void frmAutoExplore::ShowWindow() {
    // Applied at once so the options match the boxes even when nothing is toggled before the
    // explorer reads them.
    Apply();
    show();
    raise();
    activateWindow();
}

}  // namespace morva::exploration
