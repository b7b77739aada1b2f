/*
 * Builds the Photon & Invade dialog, checks the typed sector and hands it to PhotonInvade::Start;
 * a failed check shows a warning and keeps the dialog open.
 */
#include "frm_photon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "text_util.h"

namespace morva::exploration {

frmphoton::frmphoton(PhotonInvade& photon, QWidget* parent) : QDialog(parent), photon_(photon) {
    setWindowTitle("Photon & Invade");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Sector Number :", this));
    box_ = new QLineEdit(this);
    box_->setObjectName("txtSector");
    row->addWidget(box_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    auto* cancel = new QPushButton("C&ancel", this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The text must be numeric and ToWholeIn, given the bounds 1 and 32767, must return a
        // value; otherwise the warning comes up.
        const auto sector = text::ToWholeIn(box_->text().toStdString(), 1, 32767);
        if (!text::IsNumeric(box_->text().toStdString()) || !sector) {
            QMessageBox::warning(this, "Invalid Sector", "Please enter in a valid sector");
            return;
        }
        hide();
        photon_.Start(static_cast<int>(*sector));
    });
}

void frmphoton::ShowWindow() {
    // Any chain still running is stopped before the box is emptied for a new sector.
    photon_.killphoton();
    box_->clear();
    show();
    raise();
    activateWindow();
    box_->setFocus();
}

}  // namespace morva::exploration
