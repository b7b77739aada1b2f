/*
 * Builds the mega jettison dialog: three cargo rows, each a check box and an amount, a choice
 * between jettisoning the cargo and dumping it on a planet, and GO and Cancel. Ticking a row
 * enables its amount through Checked. Go copies those enabled states, the amounts, the choice and
 * the planet number into the run's settings, then starts the run. Each showing re-ticks the rows
 * from the class of the port in the current sector.
 */
#include "frm_megajettison.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "paired_form.h"
#include "text_util.h"

namespace morva::trading {

namespace {
// Starting amounts of the fuel ore, organics and equipment rows, in that order; Default Values
// puts them back.
constexpr const char* kDefaults[3] = {"27", "16", "10"};
}

frmMegajettison::frmMegajettison(MegaJettison& run, ProgramState& state, QWidget* parent)
    : QDialog(parent), run_(run), state_(state) {
    setObjectName("frmMegajettison");
    setWindowTitle("Mega Jettison");
    setWindowFlags(windowFlags() & ~Qt::WindowMinMaxButtonsHint);
    auto* layout = new QVBoxLayout(this);
    auto* cargo = new QGroupBox("Cargo", this);
    auto* grid = new QGridLayout(cargo);
    const char* captions[3] = {"Fuel Ore to buy:", "Organics to buy:", "Equipment to buy:"};
    for (int i = 0; i < 3; ++i) {
        checks_[i] = new QCheckBox(captions[i], cargo);
        checks_[i]->setObjectName(QString("Check%1").arg(i + 1));
        amounts_[i] = new QLineEdit(kDefaults[i], cargo);
        amounts_[i]->setObjectName(QString("Text%1").arg(i + 1));
        grid->addWidget(checks_[i], i, 0);
        grid->addWidget(amounts_[i], i, 1);
        connect(checks_[i], &QCheckBox::toggled, this, [this, i](bool on) { Checked(i, on); });
        // Ticked after the connect, so Checked runs and gives the field its white background.
        checks_[i]->setChecked(true);
    }
    auto* defaults = new QPushButton("Default Values", cargo);
    grid->addWidget(defaults, 3, 0, 1, 2);
    connect(defaults, &QPushButton::clicked, this, [this] {
        for (int i = 0; i < 3; ++i) amounts_[i]->setText(kDefaults[i]);
    });
    layout->addWidget(cargo);
    planetFrame_ = new QGroupBox("Planet", this);
    auto* planetRow = new QGridLayout(planetFrame_);
    planetRow->addWidget(new QLabel("Planet Number:", planetFrame_), 0, 0);
    planet_ = new QLineEdit(planetFrame_);
    planet_->setObjectName("Text4");
    planetRow->addWidget(planet_, 0, 1);
    layout->addWidget(planetFrame_);
    jettison_ = new QRadioButton("Jettison Cargo", this);
    jettison_->setObjectName("Option1");
    dump_ = new QRadioButton("Dump On Planet", this);
    dump_->setObjectName("Option2");
    jettison_->setChecked(true);
    // Jettison is the starting choice, so the planet number stays hidden until Dump On Planet is
    // picked.
    planetFrame_->hide();
    layout->addWidget(jettison_);
    layout->addWidget(dump_);
    // Showing or hiding the planet frame resizes the dialog to fit.
    connect(dump_, &QRadioButton::toggled, this, [this](bool on) {
        planetFrame_->setVisible(on);
        adjustSize();
    });
    auto* go = new QPushButton("GO", this);
    go->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    layout->addWidget(go);
    layout->addWidget(cancel);
    connect(go, &QPushButton::clicked, this, [this] { Go(); });
    // Cancel only hides the window: a running mega jettison goes on.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

void frmMegajettison::Checked(int i, bool on) {
    amounts_[i]->setEnabled(on);
    amounts_[i]->setStyleSheet(on ? "background: white;" : "background: rgb(192, 192, 192);");
}

void frmMegajettison::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    std::optional<int> portClass;
    // A current sector that is not a whole number in 1..32767 leaves the port class empty for the
    // preselection.
    if (const auto sector = text::ToWholeIn(text::Trim(state_.currentSector), 1, 32767))
        portClass = PortClass(state_.game.gameDatabasePath, static_cast<int>(*sector));
    const auto checked = JettisonPreselection(portClass);
    for (int i = 0; i < 3; ++i) {
        // Ticking first means an unticked result always arrives as a toggle, so Checked greys that
        // amount field.
        checks_[i]->setChecked(true);
        checks_[i]->setChecked(checked[i]);
    }
}

bool frmMegajettison::Go() {
    JettisonSettings& s = run_.Settings();
    // A product counts as chosen when its amount field is enabled, which follows its check box;
    // the amount goes on as typed text.
    for (int i = 0; i < 3; ++i) s.products[i] = {amounts_[i]->isEnabled(), amounts_[i]->text().toStdString()};
    s.dumpOnPlanet = dump_->isChecked();
    s.planet = planet_->text().toStdString();
    // When Start refuses, the dialog stays open with the entries unchanged.
    if (!run_.Start()) return false;
    hide();
    return true;
}

}  // namespace morva::trading
