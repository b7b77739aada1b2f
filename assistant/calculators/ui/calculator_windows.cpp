/*
 * Builds the four calculator dialogs on a shared base. Each constructor lays out its inputs, a
 * result area and the Calculate/Close buttons. Each Calculate gets the open game's database path,
 * looks rows up and writes the numbers into labels. Port and citadel rows go through Reference,
 * which tries the game's database first and then the template. The ship-capture window refills its
 * ship lists from the catalog each time it is shown and keeps the chosen ships by ship number.
 * Errors and missing data go through Message, and typed numbers are checked with Numbers before
 * anything is computed.
 */
#include "calculator_windows.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "calculators.h"
#include "sqlite_db.h"

namespace morva {

namespace {

QString Num(std::int64_t v) { return QString::number(v); }
// An absent value shows as "unknown" rather than a number, so a missing column is told apart from
// a real 0.
QString Num(const std::optional<std::int64_t>& v) { return v ? Num(*v) : QString("unknown"); }

// The "Resources Needed" frame: one caption and value label per line.
QGroupBox* ResourceFrame(QWidget* parent, const QStringList& captions, QLabel** values) {
    auto* frame = new QGroupBox("Resources Needed", parent);
    auto* form = new QFormLayout(frame);
    // The caller's values array must have room for one pointer per caption. Labels are made in
    // caption order, so values[i] is the label beside captions[i].
    for (int i = 0; i < captions.size(); ++i) {
        values[i] = new QLabel(frame);
        values[i]->setMinimumWidth(90);
        form->addRow(captions[i], values[i]);
    }
    return frame;
}

const char* kNoGame = "Open a game first: the calculators read this game's own numbers from its database.";

}  // namespace

CalculatorWindow::CalculatorWindow(CalculatorContext context, const QString& caption, QWidget* parent)
    : QDialog(parent), context_(std::move(context)) {
    setWindowTitle(caption);
}

void CalculatorWindow::Message(const QString& title, const QString& text) {
    // When a hook is set it takes the message and no dialog is shown.
    if (context_.showMessage) context_.showMessage(title, text);
    else QMessageBox::information(this, title, text);
}

bool CalculatorWindow::Numbers(std::initializer_list<std::pair<const char*, QLineEdit*>> boxes) {
    // Boxes are checked in the order given, and the check stops at the first box that is not a
    // number. Only one message appears per Calculate, even when several boxes are wrong.
    for (const auto& [caption, box] : boxes) {
        // A null box lets callers include a box only in some cases, as the ship-capture window
        // does with the shield box whose choice is not selected.
        if (!box) continue;
        const std::string text = box->text().toStdString();
        if (calc::BoxNumber(text)) continue;
        Message("ATTENTION", QString::fromStdString(calc::NotANumber(caption, text)));
        box->setFocus();
        return false;
    }
    return true;
}

template <typename Row, typename LookUp>
std::optional<Row> CalculatorWindow::Reference(const std::string& db, LookUp lookUp) {
    // A throw from the game's own database is not caught here; it reaches Calculate, which reports
    // a database error.
    if (std::optional<Row> row = lookUp(db)) return row;
    const std::string templ = context_.templatePath ? context_.templatePath() : std::string();
    // With no template, or a template that is the game's own database, a second lookup would only
    // repeat the first one.
    if (templ.empty() || templ == db) return std::nullopt;
    // A template that cannot be read counts as lacking the row, unlike the game's database.
    try {
        return lookUp(templ);
    } catch (const sql::Error&) {
        return std::nullopt;  // no template: the game's own rows are all there is
    }
}

std::string CalculatorWindow::Database() {
    // An unset databasePath hook is handled the same way as having no open game.
    const std::string db = context_.databasePath ? context_.databasePath() : std::string();
    if (db.empty()) Message("ATTENTION", kNoGame);
    return db;
}

void CalculatorWindow::AddButtons(QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    auto* calculate = new QPushButton("Calculate", this);
    // Calculate is the default button, so Enter in a field runs it. Close has autoDefault off, so
    // giving it the focus does not make Enter close the window.
    calculate->setDefault(true);
    auto* close = new QPushButton("Close", this);
    close->setAutoDefault(false);
    row->addWidget(calculate);
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);
    // Calculate is virtual, so the lambda runs the derived window's override.
    connect(calculate, &QPushButton::clicked, this, [this] { Calculate(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// ---- Port builder

frmportbuilder::frmportbuilder(CalculatorContext context, QWidget* parent)
    : CalculatorWindow(std::move(context), "Port Builder", parent) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Combo1 = new QComboBox(this);
    for (const std::string& e : calc::PortClassEntries()) Combo1->addItem(QString::fromStdString(e));
    Combo1->setCurrentIndex(0);
    form->addRow("Port Type:", Combo1);
    layout->addLayout(form);
    layout->addWidget(ResourceFrame(this,
                                    {"Fuel per Day:", "Total Fuel:", "Organics per Day:", "Total Organics:",
                                     "Equipment per Day:", "Total Equipment:", "Days:", "Cost:"},
                                    values));
    AddButtons(layout);
}

void frmportbuilder::Calculate() {
    const std::string db = Database();
    if (db.empty()) return;
    // The port class is the list position plus one; for example, the third entry gives class 3.
    const int portClass = Combo1->currentIndex() + 1;
    std::optional<calc::PortBuildRow> row;
    try {
        // The lambda may run twice: once on the game's database and once on the template.
        row = Reference<calc::PortBuildRow>(db, [&](const std::string& path) { return calc::LookUpPortBuild(path, portClass); });
    } catch (const sql::Error& e) {
        Message("DATABASE ERROR", QString::fromStdString(std::string("The game database cannot be read: ") + e.what()));
        return;
    }
    if (!row) {
        Message("ATTENTION", QString::fromStdString(calc::NoPortBuildData(portClass)));
        return;
    }
    // The order matches the captions passed to ResourceFrame. Fields the row lacks show as
    // "unknown".
    const std::optional<std::int64_t> v[8] = {row->fuelPerDay,      row->totalFuel,      row->organicsPerDay,
                                              row->totalOrganics,   row->equipmentPerDay, row->totalEquipment,
                                              row->days,            row->cost};
    for (int i = 0; i < 8; ++i) values[i]->setText(Num(v[i]));
}

// ---- Citadel builder

frmcidatelcalculator::frmcidatelcalculator(CalculatorContext context, QWidget* parent)
    : CalculatorWindow(std::move(context), "Citadel Builder", parent) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Combo1 = new QComboBox(this);
    for (const std::string& e : calc::PlanetTypeEntries()) Combo1->addItem(QString::fromStdString(e));
    Combo2 = new QComboBox(this);
    // Levels are listed in order, so Calculate recovers the level as the index plus one.
    for (int i = 1; i <= 6; ++i) Combo2->addItem(QString("Level %1").arg(i));
    form->addRow("Planet Type:", Combo1);
    form->addRow("Citadel Level:", Combo2);
    layout->addLayout(form);
    layout->addWidget(ResourceFrame(this,
                                    {"Colonists:", "Fuel:", "Organics:", "Equipment:", "Days:",
                                     "Total Days                     (Level 1 => Current Level):"},
                                    values));
    AddButtons(layout);
}

void frmcidatelcalculator::Calculate() {
    const std::string db = Database();
    if (db.empty()) return;
    const QString entry = Combo1->currentText();
    // The planet code is the first character of the text before " - "; an entry such as "X - name"
    // gives 'X'. An empty entry gives '?', and the lookup goes ahead with it.
    const QByteArray code = entry.section(" - ", 0, 0).toLatin1();
    const char letter = code.isEmpty() ? '?' : code.at(0);
    const int level = Combo2->currentIndex() + 1;
    std::optional<calc::CitadelRow> row;
    try {
        row = Reference<calc::CitadelRow>(db, [&](const std::string& path) { return calc::LookUpCitadel(path, letter, level); });
    } catch (const sql::Error& e) {
        Message("DATABASE ERROR", QString::fromStdString(std::string("The game database cannot be read: ") + e.what()));
        return;
    }
    if (!row) {
        Message("ATTENTION", QString::fromStdString(calc::NoCitadelData(letter, level)));
        return;
    }
    // Citadel fields are plain numbers, so every label gets a value.
    const std::int64_t v[6] = {row->colonists, row->fuel, row->organics, row->equipment, row->days, row->totalDays};
    for (int i = 0; i < 6; ++i) values[i]->setText(Num(v[i]));
}

// ---- Quasar cannon

frmQuasarCalculator::frmQuasarCalculator(CalculatorContext context, QWidget* parent)
    : CalculatorWindow(std::move(context), "Quasar Cannon Calculator", parent) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    txtBlast1 = new QLineEdit(this);
    txtBlast2 = new QLineEdit(this);
    form->addRow("First Blast", txtBlast1);
    form->addRow("Second Blast", txtBlast2);
    layout->addLayout(form);
    auto* kind = new QGroupBox(this);
    auto* kindRow = new QHBoxLayout(kind);
    Option1 = new QRadioButton("Sector", kind);
    Option2 = new QRadioButton("Atmospheric", kind);
    kindRow->addWidget(Option1);
    kindRow->addWidget(Option2);
    layout->addWidget(kind);
    auto* results = new QFormLayout;
    lblNextBlast = new QLabel(this);
    lblQuasarSetting = new QLabel(this);
    lblFuelRemaining = new QLabel(this);
    results->addRow("Next Blast:", lblNextBlast);
    results->addRow("Quasar Setting:", lblQuasarSetting);
    results->addRow("Fuel remaining on Planet:", lblFuelRemaining);
    layout->addLayout(results);
    layout->addWidget(new QLabel("Note: These values are approximate and may be off by a point or two", this));
    AddButtons(layout);
}

void frmQuasarCalculator::Calculate() {
    // Both boxes are validated first, because Quasar is handed their raw text.
    if (!Numbers({{"First Blast", txtBlast1}, {"Second Blast", txtBlast2}})) return;
    // Neither button is checked when the window opens; in that case the kind is None.
    const calc::BlastKind kind = Option1->isChecked()   ? calc::BlastKind::Sector
                                 : Option2->isChecked() ? calc::BlastKind::Atmospheric
                                                        : calc::BlastKind::None;
    const calc::QuasarResult r = calc::Quasar(txtBlast1->text().toStdString(), txtBlast2->text().toStdString(), kind);
    // Both failure cases return before any label is set, so the previous results stay on screen.
    if (r.status == calc::QuasarResult::SecondLarger) {
        Message("ATTENTION", calc::kQuasarSecondLarger);
        return;
    }
    if (r.status == calc::QuasarResult::Incomplete) {
        Message("ATTENTION", calc::kQuasarIncomplete);
        return;
    }
    lblNextBlast->setText(Num(r.nextBlast));
    lblQuasarSetting->setText(Num(r.setting));
    lblFuelRemaining->setText(QString::fromStdString(calc::FuelText(r)));
}

// ---- Ship capture

frmShipCaptureCalculator::frmShipCaptureCalculator(CalculatorContext context, QWidget* parent)
    : CalculatorWindow(std::move(context), "Ship Capture Calculator", parent) {
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    Combo1 = new QComboBox(this);
    Combo2 = new QComboBox(this);
    txtFighters = new QLineEdit(this);
    form->addRow("Ship to Attack:", Combo1);
    form->addRow("Your Ship:", Combo2);
    form->addRow("Enemy Fighters:", txtFighters);
    layout->addLayout(form);

    auto* shields = new QGroupBox("Enemy Shields:", this);
    auto* grid = new QFormLayout(shields);
    Option3 = new QRadioButton("Number", shields);
    txtShieldNumber = new QLineEdit(shields);
    Option4 = new QRadioButton("Percentage of Max", shields);
    txtShieldPercent = new QLineEdit(shields);
    grid->addRow(Option3, txtShieldNumber);
    grid->addRow(Option4, txtShieldPercent);
    grid->addRow(new QLabel("Assume:", shields));
    Option1 = new QRadioButton("Max Shields", shields);
    Option2 = new QRadioButton("No Shields", shields);
    grid->addRow(Option1);
    grid->addRow(Option2);
    layout->addWidget(shields);
    // The four choices are one group: exactly one is chosen.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {Option3, Option4, Option1, Option2}) group->addButton(b);
    // With Number checked from the start, the exclusive group always has exactly one checked
    // button.
    Option3->setChecked(true);

    auto* result = new QFormLayout;
    lblFightersRequired = new QLabel(this);
    result->addRow("Fighters Required to Capture:", lblFightersRequired);
    layout->addLayout(result);
    AddButtons(layout);
}

void frmShipCaptureCalculator::showEvent(QShowEvent* event) {
    // The lists are reloaded before the base class shows the window, so the first paint already
    // has them.
    LoadShips();
    CalculatorWindow::showEvent(event);
}

void frmShipCaptureCalculator::LoadShips() {
    // The chosen ship numbers are saved before clear() empties the lists. After the reload,
    // findData restores them, and a ship no longer in the catalog falls back to the first entry.
    const QVariant attack = Combo1->currentData();
    const QVariant own = Combo2->currentData();
    Combo1->clear();
    Combo2->clear();
    // The path is read directly instead of through Database(), so showing the window with no game
    // open leaves the lists empty and pops no message.
    const std::string db = context_.databasePath ? context_.databasePath() : std::string();
    if (db.empty()) return;
    try {
        // Each entry carries its ship number: captured catalogs need not hold every ship.
        for (const calc::ShipRow& row : calc::ShipCatalog(db)) {
            Combo1->addItem(QString::fromStdString(row.name), QVariant::fromValue<qlonglong>(row.ship));
            Combo2->addItem(QString::fromStdString(row.name), QVariant::fromValue<qlonglong>(row.ship));
        }
    } catch (const sql::Error&) {
        // On a read failure, the lists stay empty or partly filled and the selection is not
        // restored.
        return;
    }
    const int a = Combo1->findData(attack), o = Combo2->findData(own);
    Combo1->setCurrentIndex(a >= 0 ? a : 0);
    Combo2->setCurrentIndex(o >= 0 ? o : 0);
}

void frmShipCaptureCalculator::Calculate() {
    const std::string db = Database();
    if (db.empty()) return;
    std::vector<calc::ShipRow> ships;
    try {
        // The catalog is read again on every Calculate, so ships captured since the window was
        // shown count.
        ships = calc::ShipCatalog(db);
    } catch (const sql::Error& e) {
        Message("DATABASE ERROR", QString::fromStdString(std::string("The game database cannot be read: ") + e.what()));
        return;
    }
    if (ships.empty()) {
        Message("ATTENTION", calc::kNoShipData);
        return;
    }
    // Lists left empty at show time (no game open then) are filled now that a database path is
    // known.
    if (Combo1->count() == 0) LoadShips();
    auto find = [&](QComboBox* box) -> const calc::ShipRow* {
        // An empty list gives an invalid QVariant, which reads as 0.
        const qlonglong ship = box->currentData().toLongLong();
        for (const calc::ShipRow& r : ships)
            if (r.ship == ship) return &r;
        return nullptr;
    };
    calc::CaptureInput in;
    const calc::ShipRow* mine = find(Combo2);
    const calc::ShipRow* enemy = find(Combo1);
    // A missing ship on either side gives the same message. An unknown own ship still goes on with
    // offense 0, while an unknown enemy stops below.
    if (!mine || !enemy) Message("ATTENTION", calc::kNoShipData);
    // Odds are stored in tenths: a stored 20 gives 2.0, the "2.0:1" of the specs screen.
    in.offense = mine ? static_cast<double>(mine->offensiveOdds) / 10.0 : 0.0;
    if (!enemy) return;
    // Only the shield box whose choice is selected is checked, so the other box may hold anything.
    if (!Numbers({{"Enemy Fighters:", txtFighters},
                  {"Number", Option3->isChecked() ? txtShieldNumber : nullptr},
                  {"Percentage of Max", Option4->isChecked() ? txtShieldPercent : nullptr}}))
        return;
    in.enemy = *enemy;
    // Number is the fallback when none of the other three buttons is checked.
    in.shields = Option1->isChecked()   ? calc::ShieldChoice::MaxShields
                 : Option2->isChecked() ? calc::ShieldChoice::NoShields
                 : Option4->isChecked() ? calc::ShieldChoice::PercentOfMax
                                        : calc::ShieldChoice::Number;
    // Both shield texts are always passed; in.shields decides which one is read.
    in.shieldNumber = txtShieldNumber->text().toStdString();
    in.shieldPercent = txtShieldPercent->text().toStdString();
    in.fighters = txtFighters->text().toStdString();
    // An offense of 0 (own ship unknown) leaves the label as it was.
    if (const auto n = calc::FightersRequired(in)) lblFightersRequired->setText(Num(*n));
}

}  // namespace morva
