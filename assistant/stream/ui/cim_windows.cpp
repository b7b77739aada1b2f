/*
 * Builds the two CIM dialogs and links them to the stream engine through callbacks rather than
 * signals. CimWindows drives the flow: ShowAnalyzeCim shows frmWhenCIM, and its chosen callback
 * asks the engine to analyze now. When that succeeds, frmChoices is filled with the engine's
 * summary and shown. frmChoices passes each checked list's key to the open callback given to
 * CimWindows, and every hide of it runs closed, which hides the engine's progress window. Both
 * dialogs are hidden rather than destroyed, so showEvent resets their controls on each opening.
 */
#include "cim_windows.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "stream_engine.h"

namespace morva {

frmWhenCIM::frmWhenCIM(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Analyze CIM");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Do you wish to analyze CIM now or later, when offline?", this));
    now_ = new QRadioButton("Now", this);
    offline_ = new QRadioButton("Offline", this);
    layout->addWidget(now_);
    layout->addWidget(offline_);
    auto* ok = new QPushButton("Ok", this);
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // The choice is read before hide() and the callback runs after it, so the handler sees this
    // dialog already closed and may open the next one.
    connect(ok, &QPushButton::clicked, this, [this] {
        const bool now = now_->isChecked();
        hide();
        if (chosen) chosen(now);
    });
}

// Each opening starts from "Now", whatever was chosen last time.
void frmWhenCIM::showEvent(QShowEvent* event) {
    now_->setChecked(true);
    QDialog::showEvent(event);
}

frmChoices::frmChoices(QWidget* parent) : QDialog(parent) {
    setWindowTitle("CIM Choices");
    auto* layout = new QVBoxLayout(this);
    caption_ = new QLabel(this);
    caption_->setObjectName("caption");
    caption_->setWordWrap(true);
    layout->addWidget(caption_);
    paired_ = new QCheckBox("Show Paired Ports", this);
    evil_ = new QCheckBox("Show Evil Pairs", this);
    deadEnds_ = new QCheckBox("Show Dead Ends", this);
    layout->addWidget(paired_);
    layout->addWidget(evil_);
    layout->addWidget(deadEnds_);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    auto* cancel = buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &frmChoices::Ok);
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

void frmChoices::SetSummary(const QString& summary) {
    caption_->setText(summary.isEmpty() ? QString("Which lists do you want to see?")
                                        : summary + ".\nWhich lists do you want to see?");
}

QString frmChoices::Caption() const { return caption_->text(); }

// Runs closed for OK, Cancel and the title-bar close alike, since all of them end in a hide.
void frmChoices::hideEvent(QHideEvent* event) {
    if (closed) closed();
    QDialog::hideEvent(event);
}

// Boxes are cleared on every opening; with no available callback set, all three stay enabled.
void frmChoices::showEvent(QShowEvent* event) {
    paired_->setChecked(false);
    evil_->setChecked(false);
    deadEnds_->setChecked(false);
    paired_->setEnabled(!available || available(kPairedPorts));
    evil_->setEnabled(!available || available(kEvilPairs));
    deadEnds_->setEnabled(!available || available(kDeadEnds));
    QDialog::showEvent(event);
}

void frmChoices::Ok() {
    // The states are read before hide(), which already runs closed; then each checked list opens
    // in order, and only the dead-end window gets kFromCimChoices.
    const bool paired = paired_->isChecked(), evil = evil_->isChecked(), dead = deadEnds_->isChecked();
    hide();
    if (!open) return;
    if (paired) open(kPairedPorts, 0);
    if (evil) open(kEvilPairs, 0);
    if (dead) open(kDeadEnds, kFromCimChoices);
}

CimWindows::CimWindows(QWidget* parent, StreamEngine& engine, std::function<void(const QString&, int)> open)
    : QObject(parent), engine_(engine) {
    when_ = new frmWhenCIM(parent);
    choices_ = new frmChoices(parent);
    choices_->open = std::move(open);
    // The progress window keeps the load's summary until the choice is made.
    choices_->closed = [this] { engine_.User().ShowProgress(false); };
    // When the engine's AnalyzeCimNow returns false, no choices dialog appears.
    when_->chosen = [this](bool now) {
        // "Offline": the capture stays in cim4.txt for later.
        if (now && engine_.AnalyzeCimNow()) ShowChoices();
    };
}

void CimWindows::ShowAnalyzeCim() {
    when_->show();
    when_->raise();
}

void CimWindows::ShowChoices() {
    choices_->SetSummary(QString::fromStdString(engine_.CimSummary()));
    choices_->show();
    choices_->raise();
}

}  // namespace morva
