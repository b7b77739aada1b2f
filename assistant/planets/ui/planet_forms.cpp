/*
 * Builds the planet automation dialogs and passes their input to the runs. Each dialog creates its
 * widgets in the constructor. When its start button is clicked, it copies the widget values into
 * the run's Settings() and starts the run through StartHidden. The buy/dump and shields dialogs
 * share their port and planet boxes through PortCycleBoxes, which keeps both sector boxes enabled
 * only while the port is in another sector. The group-box helpers give their boxes a QFormLayout,
 * so callers can add rows later.
 */
#include "planet_forms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morva::planets {

namespace {

// These style sheets colour a line edit white when it is open and grey when it is closed,
// alongside its enabled state.
const char* const kGrey = "background: rgb(192, 192, 192);";
const char* const kWhite = "background: white;";

void SetBox(QLineEdit* box, bool on) {
    box->setEnabled(on);
    box->setStyleSheet(on ? kWhite : kGrey);
}

// out must have one slot per caption, and slot i gets the i-th button, so Chosen returns the
// caption's position counted from 1. The buttons share one parent frame, which makes them
// exclusive.
QGroupBox* Choices(const QString& title, std::initializer_list<const char*> captions, QRadioButton** out,
                   QWidget* parent) {
    auto* frame = new QGroupBox(title, parent);
    auto* box = new QVBoxLayout(frame);
    int i = 0;
    for (const char* caption : captions) {
        out[i] = new QRadioButton(caption, frame);
        box->addWidget(out[i++]);
    }
    return frame;
}

// "Port Is In:": the current sector or another, with the port's sector.
QGroupBox* PortPlace(const QString& title, PortCycleBoxes& b, QWidget* parent) {
    auto* place = new QGroupBox(title, parent);
    // This must stay a QFormLayout, because frmBuyShields casts place->layout() to one to add its
    // times row.
    auto* form = new QFormLayout(place);
    b.current = new QRadioButton("Current Sector", place);
    b.other = new QRadioButton("Other Sector", place);
    b.portSector = new QLineEdit(place);
    form->addRow(b.current);
    form->addRow(b.other, b.portSector);
    return place;
}

// Where the load goes: the planet's sector and number, then the form's own rows.
QGroupBox* DumpOn(const QString& title, PortCycleBoxes& b, QWidget* parent) {
    auto* dump = new QGroupBox(title, parent);
    // This must stay a QFormLayout, because frmBuyShields casts dump->layout() to one to add its
    // shield count row.
    auto* form = new QFormLayout(dump);
    b.planetSector = new QLineEdit(dump);
    b.planet = new QLineEdit(dump);
    form->addRow("Planet Sector", b.planetSector);
    form->addRow("Planet Number", b.planet);
    return dump;
}

// Checking Current Sector emits no toggled signal from Other, so PlaceChanged is called directly
// to grey both sector boxes at the start. The lambda holds b by reference, and b is a member of
// the dialog that owns the connection.
void StartInCurrentSector(QDialog* form, PortCycleBoxes& b) {
    b.current->setChecked(true);
    QObject::connect(b.other, &QRadioButton::toggled, form, [&b] { b.PlaceChanged(); });
    b.PlaceChanged();
}

// The form is hidden while the run starts; a refused start shows it again behind its message box.
template <typename Run>
bool StartHidden(QDialog* form, Run& run) {
    form->hide();
    if (run.Start()) return true;
    form->show();
    return false;
}

// Returns the 1-based position of the first checked button, or 0 when none is checked. Null slots
// are skipped, such as frmMover's toGroup_ for resources. If the second of three buttons is
// checked, the result is 2.
int Chosen(QRadioButton* const* options, int count) {
    for (int i = 0; i < count; ++i)
        if (options[i] && options[i]->isChecked()) return i + 1;
    return 0;
}

void Buttons(QDialog* form, QVBoxLayout* layout, const QString& ok, const QString& cancel, std::function<void()> start,
             std::function<void()> cancelled) {
    auto* row = new QHBoxLayout;
    auto* go = new QPushButton(ok, form);
    // This is the default button, so Enter in the dialog starts the run.
    go->setDefault(true);
    auto* stop = new QPushButton(cancel, form);
    row->addWidget(go);
    row->addWidget(stop);
    layout->addLayout(row);
    QObject::connect(go, &QPushButton::clicked, form, std::move(start));
    QObject::connect(stop, &QPushButton::clicked, form, std::move(cancelled));
}

}  // namespace

frmNewColonize::frmNewColonize(Colonizer& run, ProgramState& state, QWidget* parent)
    : QDialog(parent), run_(run), state_(state) {
    setObjectName("frmNewColonize");
    setWindowTitle("Colonization");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("To Begin Colonization, empty your holds and move to the sector where the planet is "
                                 "located. Hit ESC at anytime to stop.", this));
    auto* form = new QFormLayout;
    home_ = new QLineEdit(this);
    // Times defaults to 300. The buffer items are added as 0..10 in order, so the current index
    // equals the number shown, which StartRun relies on.
    times_ = new QLineEdit("300", this);
    planet_ = new QLineEdit(this);
    fuelCheck_ = new QCheckBox("Planet Number Taking Fuel Ore From:", this);
    fuelPlanet_ = new QLineEdit(this);
    jump_ = new QLineEdit("0", this);
    fuelAmount_ = new QLineEdit("AUTO", this);
    buffer_ = new QComboBox(this);
    for (int i = 0; i <= 10; ++i) buffer_->addItem(QString::number(i));
    form->addRow("Home Sector:", home_);
    form->addRow("Number of Times:", times_);
    form->addRow("Planet Number Leaving Colonists On:", planet_);
    form->addRow(fuelCheck_, fuelPlanet_);
    form->addRow("Transwarp Here before going to Terra:", jump_);
    form->addRow("Amount of Fuel To Take ---->> (Change Only if MORVA takes the wrong amount)", fuelAmount_);
    form->addRow("Number to Buffer your fuel by:", buffer_);
    layout->addLayout(form);
    auto* methods = new QHBoxLayout;
    methods->addWidget(Choices("Going to Terra ", {"Transwarp Drive", "Planetary Transport", "Just Warping"}, going_, this));
    methods->addWidget(Choices("Returning from Terra ", {"Transwarp Drive", "Just Warping"}, returning_, this));
    methods->addWidget(Choices("What you are colonizing ", {"Fuel Ore", "Organics", "Equipment"}, product_, this));
    layout->addLayout(methods);
    going_[0]->setChecked(true);
    returning_[0]->setChecked(true);
    product_[0]->setChecked(true);
    // Every toggle re-checks the fuel options. Switching a method fires once for the button turned
    // off and once for the button turned on.
    for (QRadioButton* r : going_) connect(r, &QRadioButton::toggled, this, [this] { MethodsChanged(); });
    for (QRadioButton* r : returning_) connect(r, &QRadioButton::toggled, this, [this] { MethodsChanged(); });
    // While unchecked the fuel planet is the colonist planet.
    connect(planet_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!fuelCheck_->isChecked()) fuelPlanet_->setText(text);
    });
    connect(fuelCheck_, &QCheckBox::toggled, this, [this](bool on) { FuelChecked(on); });
    // The check starts cleared, so the fuel planet box is closed and follows the colonist planet
    // number.
    FuelChecked(false);
    Buttons(this, layout, "Start", "Cancel", [this] { StartRun(); }, [this] { hide(); });
}

void frmNewColonize::FuelChecked(bool on) {
    SetBox(fuelPlanet_, on);
    if (!on) fuelPlanet_->setText(planet_->text());
}

void frmNewColonize::MethodsChanged() {
    // Only Just Warping in both directions counts as warping. In that case the check is cleared,
    // the fuel planet copies the colonist planet, and the check, the fuel planet and the fuel
    // amount are disabled. Clearing a checked box also runs FuelChecked(false) through the toggled
    // signal.
    const bool warping = going_[2]->isChecked() && returning_[1]->isChecked();
    if (warping) {
        fuelCheck_->setChecked(false);
        fuelPlanet_->setText(planet_->text());
    }
    fuelCheck_->setEnabled(!warping);
    SetBox(fuelPlanet_, !warping && fuelCheck_->isChecked());
    fuelAmount_->setEnabled(!warping);
}

void frmNewColonize::showEvent(QShowEvent* event) {
    // Home Sector is reset to the shared current sector each time the dialog is shown, replacing
    // any earlier entry.
    home_->setText(QString::fromStdString(state_.currentSector));
    QDialog::showEvent(event);
}

bool frmNewColonize::StartRun() {
    ColonizeSettings& s = run_.Settings();
    s.home = home_->text().toStdString();
    s.times = times_->text().toStdString();
    s.planet = planet_->text().toStdString();
    s.fuelPlanetChecked = fuelCheck_->isChecked();
    s.fuelPlanet = fuelPlanet_->text().toStdString();
    s.jumpPoint = jump_->text().toStdString();
    s.fuelAmount = fuelAmount_->text().toStdString();
    s.fuelBuffer = buffer_->currentIndex();
    // Method and product numbers are 1-based radio positions, or 0 when nothing is checked.
    s.goMethod = Chosen(going_, 3);
    s.returnMethod = Chosen(returning_, 2);
    s.product = Chosen(product_, 3);
    return StartHidden(this, run_);
}

frmMover::frmMover(ResourceMover& run, bool colonists, bool multi, QWidget* parent)
    : QDialog(parent), run_(run), colonists_(colonists), multi_(multi) {
    setObjectName(multi ? (colonists ? "frmMultiSectorColo" : "frmMultiSectorResources")
                        : (colonists ? "frmsectmovecolonists" : "frmmoveresources"));
    setWindowTitle(multi ? (colonists ? "Multi-Sector Colonization Mover" : "MultiSector Resource Mover")
                         : (colonists ? "Same Sector - Move Colonists" : "Same Sector - Move Resources"));
    auto* layout = new QVBoxLayout(this);
    const QString fromTitle = multi ? (colonists ? "From Where" : "Move From") : (colonists ? "Move Colonists From" : "Move From");
    const QString toTitle = multi ? (colonists ? "Where To" : "Move To") : (colonists ? "Move Colonists To" : "Move To");
    const QString planetCaption = !multi && colonists ? "Planet Number :" : "Planet Number";
    // Builds one side of the form. It adds a Sector Number row only for multi-sector, then the
    // planet row, then three product buttons only when groups is non-null.
    auto side = [&](const QString& title, QLineEdit*& planet, QLineEdit*& sector, QRadioButton** groups) {
        auto* frame = new QGroupBox(title, this);
        auto* form = new QFormLayout(frame);
        if (multi) {
            sector = new QLineEdit(frame);
            form->addRow("Sector Number", sector);
        }
        planet = new QLineEdit(frame);
        form->addRow(planetCaption, planet);
        if (groups) {
            const char* names[3] = {"Fuel Ore", "Organics", "Equipment"};
            for (int i = 0; i < 3; ++i) {
                groups[i] = new QRadioButton(names[i], frame);
                form->addRow(groups[i]);
            }
        }
        layout->addWidget(frame);
    };
    // On same-sector forms the sector reference binds to this local, so fromSector_ and toSector_
    // stay null. showEvent and Go read them only when multi_ is set.
    QLineEdit* unused = nullptr;
    side(fromTitle, from_, multi ? fromSector_ : unused, fromGroup_);
    // The target side gets group buttons only for colonists, so for resources toGroup_ keeps its
    // null slots.
    side(toTitle, to_, multi ? toSector_ : unused, colonists ? toGroup_ : nullptr);
    auto* form = new QFormLayout;
    times_ = new QLineEdit("30", this);
    form->addRow("Number of times to run:", times_);
    layout->addLayout(form);
    layout->addWidget(new QLabel(colonists ? (multi ? "Hit ESC at any time to end Move Colonists " : "Hit ESC at any time to end Move Colonists")
                                           : "Hit ESC at any time to end Move Resources",
                                 this));
    // Cancel on a multi-sector form also ends the mover. The same-sector form only hides.
    Buttons(this, layout, multi ? "GO" : "OK", multi ? "Cancel" : "C&ancel", [this] { Go(); }, [this] {
        if (multi_) run_.killresourcemover();
        hide();
    });
}

// Focus goes to the first box of the form: the source sector when multi_, otherwise the source
// planet.
void frmMover::showEvent(QShowEvent* event) {
    (multi_ ? fromSector_ : from_)->setFocus();
    QDialog::showEvent(event);
}

bool frmMover::Go() {
    MoverSettings& s = run_.Settings();
    s.from = from_->text().toStdString();
    s.to = to_->text().toStdString();
    // The same-sector form leaves any earlier sector values as they are, and its check doesn't
    // read them.
    if (multi_) {
        s.fromSector = fromSector_->text().toStdString();
        s.toSector = toSector_->text().toStdString();
    }
    s.fromGroup = Chosen(fromGroup_, 3);
    // Resources always send toGroup 0, which CheckMoverForm ignores when colonists is false.
    s.toGroup = colonists_ ? Chosen(toGroup_, 3) : 0;
    s.times = times_->text().toStdString();
    return StartHidden(this, run_);
}

frmBuyDump::frmBuyDump(BuyDump& run, QWidget* parent) : QDialog(parent), run_(run) {
    setObjectName("frmBuyDump");
    setWindowTitle("Buy/Dump");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Move to sector with planet, empty your holds, fill out the form and hit OK. Hit ESC at "
                                 "any time to stop the Buy/Dump cycle",
                                 this));
    layout->addWidget(PortPlace("Port Is In:", place_, this));
    auto* form = new QFormLayout;
    place_.times = new QLineEdit(this);
    form->addRow("Times to Buy/Dump", place_.times);
    layout->addLayout(form);
    layout->addWidget(DumpOn("Dump Products On", place_, this));
    layout->addWidget(Choices("", {"Fuel Ore", "Organics", "Equipment"}, product_, this));
    auto* haggling = new QFormLayout;
    haggle_ = new QComboBox(this);
    haggle_->addItems({"Best Price", "Worst Price", "Asking Price"});
    overpay_ = new QComboBox(this);
    // This gives seven items, 5, 10, … 35, so index 6 selects 35.
    for (int p = 5; p <= 35; p += 5) overpay_->addItem(QString::number(p));
    overpay_->setCurrentIndex(6);
    haggling->addRow("Haggle At:", haggle_);
    haggling->addRow("Over Pay by:", overpay_);
    layout->addLayout(haggling);
    // Overpay is open only at index 1, Worst Price. It starts closed because index 0, Best Price,
    // is selected first.
    connect(haggle_, &QComboBox::currentIndexChanged, this, [this](int i) { overpay_->setEnabled(i == 1); });
    overpay_->setEnabled(false);
    StartInCurrentSector(this, place_);
    // Cancel ends any buy/dump run before hiding the dialog.
    Buttons(this, layout, "OK", "Cancel", [this] { Ok(); }, [this] {
        run_.killbuydump();
        hide();
    });
}

void PortCycleBoxes::PlaceChanged() {
    SetBox(portSector, other->isChecked());
    SetBox(planetSector, other->isChecked());
}

// The sector texts are copied even while their boxes are disabled.
void PortCycleBoxes::Read(PortCycleSettings& s) const {
    s.otherSector = other->isChecked();
    s.portSector = portSector->text().toStdString();
    s.times = times->text().toStdString();
    s.planetSector = planetSector->text().toStdString();
    s.planet = planet->text().toStdString();
}

bool frmBuyDump::Ok() {
    BuyDumpSettings& s = run_.Settings();
    place_.Read(s);
    s.product = Chosen(product_, 3);
    // The combo index is cast straight to Haggling, so the item order has to match that enum.
    s.haggle = static_cast<Haggling>(haggle_->currentIndex());
    // The chosen text is read as a number, so "35" gives 35.
    s.overpay = overpay_->currentText().toInt();
    return StartHidden(this, run_);
}

frmBuyShields::frmBuyShields(PlanetShields& run, QWidget* parent) : QDialog(parent), run_(run) {
    setObjectName("frmBuyShields");
    setWindowTitle("Buy Planetary Shields");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Move to sector with planet, empty your shields, fill out the form and hit OK. Hit ESC at "
                                 "any time to stop the Buy Shield cycle",
                                 this));
    auto* place = PortPlace("Class 0 Port Is In:", place_, this);
    // Here the times row goes inside the port group, added through the QFormLayout that PortPlace
    // created.
    place_.times = new QLineEdit(place);
    static_cast<QFormLayout*>(place->layout())->addRow("Times to Buy/Dump", place_.times);
    layout->addWidget(place);
    auto* dump = DumpOn("Dump Shields On:", place_, this);
    // The shield count row goes under the planet rows in the same group.
    shields_ = new QLineEdit(dump);
    static_cast<QFormLayout*>(dump->layout())->addRow("Number Of Shields to Buy from Port:", shields_);
    layout->addWidget(dump);
    StartInCurrentSector(this, place_);
    // Cancel ends any shields run before hiding the dialog.
    Buttons(this, layout, "OK", "Cancel", [this] { Ok(); }, [this] {
        run_.killbuyshields();
        hide();
    });
}

bool frmBuyShields::Ok() {
    ShieldSettings& s = run_.Settings();
    place_.Read(s);
    s.shields = shields_->text().toStdString();
    return StartHidden(this, run_);
}

}  // namespace morva::planets
