/*
 * Builds the ether-probe dialog and passes the typed count to EtherProbeExplorer::Ok; Cancel hides
 * the form and stops the probe run.
 */
#include "frm_ether_explore.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace morva::exploration {

frmEtherExplore::frmEtherExplore(EtherProbeExplorer& probes, QWidget* parent) : QDialog(parent), probes_(probes) {
    setWindowTitle("Ether Probe Exploration");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Number of Probes to Send Out", this));
    box_ = new QLineEdit(this);
    box_->setObjectName("txtEtherTimes");
    row->addWidget(box_);
    layout->addLayout(row);
    auto* note = new QLabel("Hit ESC at any time to end Ether Probing It takes a  moment to start up as it finds the "
                            "sectors to probe. Please wait....",
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("Ok", this);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        // The form stays open only when Ok refuses and the box is empty or holds only blanks; a
        // refusal with text in the box hides it as well.
        if (probes_.Ok(box_->text().toStdString())) hide();
        else if (!box_->text().trimmed().isEmpty()) hide();  // no CIM data: the form goes too
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Cancel also kills a run already started, not just the form.
        hide();
        probes_.killether();
    });
}

void frmEtherExplore::ShowWindow() {
    show();
    raise();
    activateWindow();
    box_->setFocus();
}

}  // namespace morva::exploration
