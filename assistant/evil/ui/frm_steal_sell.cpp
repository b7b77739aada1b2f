/*
 * Builds the steal-sell-move and steal-sell-transport forms and hands their text to the
 * automations. On OK or GO, each form copies its line edits into a settings struct and has the
 * automation's check function test it. The first problem is shown through Tell; with none, the
 * settings are copied into the automation, the form hides and Start is called. Cancel kills the
 * run and hides the form.
 */
#include "frm_steal_sell.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morva {

namespace {

// The form's showMessage hook is used when it is set; otherwise an information box parented to the
// form is shown.
void Tell(const FormMessage& show, QWidget* parent, const QString& title, const QString& text) {
    if (show) show(title, text);
    else QMessageBox::information(parent, title, text);
}

// Builds one captioned group box holding a single labelled line edit. The box and its layout are
// parented to parent and frame.
QGroupBox* Frame(const QString& title, const QString& label, QLineEdit* box, QWidget* parent) {
    auto* frame = new QGroupBox(title, parent);
    auto* form = new QFormLayout(frame);
    form->addRow(label, box);
    return frame;
}

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

}  // namespace

frmSSM::frmSSM(evil::StealSellMove& ssm, QWidget* parent) : QDialog(parent), ssm_(ssm) {
    setWindowTitle(QStringLiteral("Sell Steal Move"));
    auto* layout = new QVBoxLayout(this);
    txtPort1 = new QLineEdit(this);
    txtPort2 = new QLineEdit(this);
    txtHolds = new QLineEdit(QStringLiteral("30"), this);
    txtAmount = new QLineEdit(QStringLiteral("100"), this);
    auto* sectors = new QGroupBox(QStringLiteral("Sectors To Move To:"), this);
    auto* form = new QFormLayout(sectors);
    form->addRow(QStringLiteral("Sector Number (Current Sector)"), txtPort1);
    form->addRow(QStringLiteral("Sector Number (Second Port)"), txtPort2);
    layout->addWidget(sectors);
    // txtHolds is the box labelled as the experience divisor.
    layout->addWidget(Frame(QStringLiteral("Experience Ratio"), QStringLiteral("Number To Divide Experience By:"), txtHolds, this));
    layout->addWidget(Frame(QStringLiteral("Times To Steal"), QStringLiteral("How Many Times To Run SSM Cycle:"), txtAmount, this));
    layout->addWidget(new QLabel(QStringLiteral("Hit ESC at any time to end SSM"), this));
    auto* row = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    ok->setDefault(true);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        ssm_.killssm();
        hide();
    });
    txtPort1->setFocus();
}

void frmSSM::Ok() {
    // The four texts fill SsmSettings in its member order, so reordering either side changes which
    // value is which.
    evil::SsmSettings s{Text(txtPort1), Text(txtPort2), Text(txtHolds), Text(txtAmount)};
    if (auto problem = evil::CheckSsmForm(s)) {
        Tell(showMessage, this, QString::fromStdString(problem->title), QString::fromStdString(problem->text));
        // Focus follows the message text: one naming "1st" focuses the first sector box, and one
        // naming "2nd" the second. Any other problem leaves focus where it is.
        if (problem->text.find("1st") != std::string::npos) txtPort1->setFocus();
        else if (problem->text.find("2nd") != std::string::npos) txtPort2->setFocus();
        return;
    }
    // Only counts that passed the check get here. Any count five or more characters long, for
    // example "25000", becomes "1000" in both the settings and the box.
    if (s.times.size() >= 5) {
        s.times = "1000";
        txtAmount->setText(QStringLiteral("1000"));
    }
    // The settings are copied before Start so the run starts with them.
    ssm_.Settings() = s;
    hide();
    ssm_.Start();
}

frmSST::frmSST(evil::StealSellTransport& sst, QWidget* parent) : QDialog(parent), sst_(sst) {
    setWindowTitle(QStringLiteral("Sell Steal Transport (SST)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("To Begin, Move your ships to sectors that have ports of type XXB. Each ship must have full holds "
                       "of Equipment to start. The value of ship #1 is the ship number you are currently in. Ship #2 is "
                       "the second ship etc.."),
        this));
    // itemAt(0) is the introduction label added just above.
    static_cast<QLabel*>(layout->itemAt(0)->widget())->setWordWrap(true);
    auto* grid = new QFormLayout;
    for (int i = 0; i < 8; ++i) {
        txtship[i] = new QLineEdit(this);
        txtpass[i] = new QLineEdit(this);
        // A ship password is a secret: never shown in the clear.
        txtpass[i]->setEchoMode(QLineEdit::Password);
        grid->addRow(QStringLiteral("Ship #%1%2").arg(i + 1).arg(i == 3 ? " " : ""), txtship[i]);
        grid->addRow(QStringLiteral("Ship #%1 Password").arg(i + 1), txtpass[i]);
    }
    layout->addLayout(grid);
    txtAmount = new QLineEdit(QStringLiteral("100"), this);
    txtexp = new QLineEdit(QStringLiteral("100"), this);
    layout->addWidget(Frame(QStringLiteral("Times To SST"), QStringLiteral("Number of Times to Run SST"), txtAmount, this));
    layout->addWidget(Frame(QStringLiteral("Experience Ratio"), QStringLiteral("Number to Divide Experience by"), txtexp, this));
    auto* what = new QGroupBox(QStringLiteral("What To Steal"), this);
    auto* whatRow = new QHBoxLayout(what);
    const char* const names[] = {"Fuel Ore", "Organics", "Equipment"};
    // The three radio buttons share one group box, which makes them exclusive. Index i stands for
    // product i + 1.
    for (int i = 0; i < 3; ++i) whatRow->addWidget(product[i] = new QRadioButton(QString::fromLatin1(names[i]), what));
    product[2]->setChecked(true);
    layout->addWidget(what);
    layout->addWidget(new QLabel(QStringLiteral("Hit ESC at any time to end SST"), this));
    auto* row = new QHBoxLayout;
    auto* go = new QPushButton(QStringLiteral("&GO"), this);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    go->setDefault(true);
    row->addStretch();
    row->addWidget(go);
    row->addWidget(cancel);
    layout->addLayout(row);
    connect(go, &QPushButton::clicked, this, [this] { Go(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        sst_.killsst();
        hide();
    });
}

void frmSST::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Every time the form is shown, the divisor goes back to 100 and a product is checked. The
    // ship, password and count boxes keep their text.
    txtexp->setText(QStringLiteral("100"));
    if (!product[0]->isChecked() && !product[1]->isChecked()) product[2]->setChecked(true);
    txtship[0]->setFocus();
}

void frmSST::Go() {
    evil::SstSettings s;
    for (int i = 0; i < 8; ++i) {
        s.ships[i] = Text(txtship[i]);
        s.passwords[i] = Text(txtpass[i]);
    }
    s.times = Text(txtAmount);
    s.divisor = Text(txtexp);
    // Fuel Ore gives 1 and Organics 2; anything else, including nothing checked, gives 3.
    s.stealProduct = product[0]->isChecked() ? 1 : product[1]->isChecked() ? 2 : 3;
    if (auto problem = evil::CheckSstForm(s)) {
        // CheckSstForm returns only the text, so the title is always ATTENTION.
        Tell(showMessage, this, QStringLiteral("ATTENTION"), QString::fromStdString(*problem));
        return;
    }
    // The settings, passwords included, are copied into the automation before the form hides and
    // the run starts.
    sst_.Settings() = s;
    hide();
    sst_.Start();
}

}  // namespace morva
