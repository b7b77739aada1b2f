/*
 * Builds a modeless dialog with a word-wrapped label above a 0 to 100 progress bar; callers set
 * the text, show or hide the bar and set the value, which SetValue clamps, so 150 shows a full bar
 * and -5 an empty one.
 */
#include "frm_progress_bar.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace morva {

frmProgressBar::frmProgressBar(QWidget* parent) : QDialog(parent) {
    setObjectName("frmProgressBar");
    setModal(false);
    label_ = new QLabel(this);
    label_->setWordWrap(true);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    setMinimumWidth(380);
}

void frmProgressBar::SetLabel(const QString& text) { label_->setText(text); }
void frmProgressBar::SetBarVisible(bool visible) { bar_->setVisible(visible); }
void frmProgressBar::SetValue(int value) { bar_->setValue(std::clamp(value, 0, 100)); }

}  // namespace morva
