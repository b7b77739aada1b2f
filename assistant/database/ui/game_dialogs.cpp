/*
 * Builds the three game management dialogs on top of the registry core: each collects fields,
 * hands them to a core call and reacts to the returned outcome. Create and Modify share one form,
 * built by BuildForm into a GameFormWidgets, whose Read turns the boxes into a GameForm. The core
 * may send back an escape sector to show, which is written into its box before the dialog decides
 * whether to close. Each dialog uses the Messenger it is given or, when none is passed, creates
 * and owns a QtMessenger.
 */
#include "game_dialogs.h"

#include "qt_messenger.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace morva::db {

namespace {

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

// Returns given when set; otherwise own takes a new QtMessenger, and the returned pointer lives as
// long as own does.
Messenger* Pick(Messenger* given, std::unique_ptr<Messenger>& own, QWidget* parent) {
    if (given) return given;
    own = std::make_unique<QtMessenger>(parent);
    return own.get();
}

// Builds the boxes of the form in the documented order; nameWidget is the name box or list.
QFormLayout* BuildForm(GameFormWidgets& w, QWidget* parent, QWidget* nameWidget, const QStringList& emulations) {
    // Every widget is parented to parent; the form layout itself is left unparented for the caller
    // to install.
    auto* form = new QFormLayout;
    w.txtAddress = new QLineEdit(parent);
    w.txtPort = new QLineEdit(parent);
    w.cboEmulation = new QComboBox(parent);
    w.cboEmulation->addItems(emulations);
    w.txtSize = new QLineEdit(parent);
    w.txtEscape = new QLineEdit(parent);
    w.txtDays = new QLineEdit(parent);
    w.optYes = new QRadioButton(QStringLiteral("Yes"), parent);
    w.optNo = new QRadioButton(QStringLiteral("No"), parent);
    // Exclusive only while one is chosen, so a row without a value can show neither.
    w.tollGroup = new QButtonGroup(parent);
    w.tollGroup->addButton(w.optYes);
    w.tollGroup->addButton(w.optNo);
    w.chkDefault = new QCheckBox(parent);
    auto* tolls = new QHBoxLayout;
    tolls->addWidget(w.optYes);
    tolls->addWidget(w.optNo);
    tolls->addStretch();
    form->addRow(QStringLiteral("Name Of Game:"), nameWidget);
    form->addRow(QStringLiteral("Telnet Address:"), w.txtAddress);
    form->addRow(QStringLiteral("Telnet Port:"), w.txtPort);
    form->addRow(QStringLiteral("Terminal Emulation:"), w.cboEmulation);
    form->addRow(QStringLiteral("Size Of Universe"), w.txtSize);
    form->addRow(QStringLiteral("Escape Sector:"), w.txtEscape);
    form->addRow(QStringLiteral("Days To Clear Busts:"), w.txtDays);
    form->addRow(QStringLiteral("Pay All Tolls"), tolls);
    form->addRow(QStringLiteral("Default Game:"), w.chkDefault);
    return form;
}

// Only rejected is wired to reject, so the action button closes nothing by itself and the caller's
// clicked handler chooses whether to accept. actionButton may be null when the caller needs no
// handle.
QDialogButtonBox* Buttons(QDialog* dialog, const QString& action, QPushButton** actionButton) {
    auto* box = new QDialogButtonBox(dialog);
    QPushButton* go = box->addButton(action, QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    go->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    if (actionButton) *actionButton = go;
    return box;
}

}  // namespace

GameForm GameFormWidgets::Read() const {
    GameForm f;
    // Only one of txtName and cboName is set, depending on which dialog built the form.
    f.name = txtName ? Text(txtName) : cboName->currentText().toStdString();
    f.telnetAddress = Text(txtAddress);
    f.telnetPort = Text(txtPort);
    f.terminalEmulation = cboEmulation->currentText().toStdString();
    f.sizeOfUniverse = Text(txtSize);
    f.escapeSector = Text(txtEscape);
    f.daysToClearBust = Text(txtDays);
    // With neither radio checked, payAllTolls is empty, which Modify shows for a row without a
    // value.
    if (optYes->isChecked())
        f.payAllTolls = true;
    else if (optNo->isChecked())
        f.payAllTolls = false;
    else
        f.payAllTolls.reset();
    f.defaultGame = chkDefault->isChecked();
    return f;
}

// ---- Create New Game

CreateGameDialog::CreateGameDialog(std::string programFolder, CurrentGameSettings& settings, Messenger* messenger,
                                   QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), settings_(settings) {
    messenger_ = Pick(messenger, ownMessenger_, this);
    setWindowTitle(QStringLiteral("Create New Game"));
    w_.txtName = new QLineEdit(this);
    auto* form = BuildForm(w_, this, w_.txtName,
                           {QStringLiteral("ANSI"), QStringLiteral("DEC-VT100"), QStringLiteral("vt100")});
    w_.txtPort->setText(QStringLiteral("23"));
    w_.txtSize->setText(QStringLiteral("5000"));
    w_.txtEscape->setText(QStringLiteral("1"));
    w_.txtDays->setText(QStringLiteral("14"));
    // The group is still exclusive here, so Pay All Tolls starts at No.
    w_.optNo->setChecked(true);
    auto* buttons = Buttons(this, QStringLiteral("Create"), &cmdCreate_);
    connect(cmdCreate_, &QPushButton::clicked, this, &CreateGameDialog::OnCreate);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

CreateGameDialog::~CreateGameDialog() = default;

void CreateGameDialog::OnCreate() {
    const GameForm form = w_.Read();
    FormResult r = CreateGame(programFolder_, form, *messenger_, settings_, TodayDayNumber());
    if (r.escapeSectorShown) w_.txtEscape->setText(QString::fromStdString(*r.escapeSectorShown));
    // Any outcome other than Done or CloseDialog leaves the dialog open with the entered values
    // for another try.
    if (r.outcome == FormOutcome::Done) {
        // The name is taken from the form read before the call, as typed.
        created_ = form.name;
        accept();
    } else if (r.outcome == FormOutcome::CloseDialog) {
        reject();
    }
}

// ---- Modify Game

ModifyGameDialog::ModifyGameDialog(std::string programFolder, const std::string& initialName, Messenger* messenger,
                                   QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)) {
    messenger_ = Pick(messenger, ownMessenger_, this);
    setWindowTitle(QStringLiteral("Modify Game"));
    w_.cboName = new QComboBox(this);
    auto* form = BuildForm(w_, this, w_.cboName,
                           {QStringLiteral("ANSI"), QStringLiteral("vt100"), QStringLiteral("DEC-VT100")});
    w_.tollGroup->setExclusive(false);  // a row may select neither; clicks keep one of two below
    // In a non-exclusive group a click on the checked radio would clear it; these handlers make
    // the clicked one checked and the other clear.
    connect(w_.optYes, &QRadioButton::clicked, this, [this] { w_.optNo->setChecked(false); w_.optYes->setChecked(true); });
    connect(w_.optNo, &QRadioButton::clicked, this, [this] { w_.optYes->setChecked(false); w_.optNo->setChecked(true); });
    for (const auto& n : ListGameNames(programFolder_)) w_.cboName->addItem(QString::fromStdString(n));
    QPushButton* modify = nullptr;
    auto* buttons = Buttons(this, QStringLiteral("Modify"), &modify);
    connect(modify, &QPushButton::clicked, this, &ModifyGameDialog::OnModify);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The row of the name typed in the connection dialog fills the boxes.
    int index = w_.cboName->findText(QString::fromStdString(initialName), Qt::MatchFixedString);
    if (index >= 0) {
        w_.cboName->setCurrentIndex(index);
        FillFrom(initialName);
    } else {
        w_.cboName->setCurrentIndex(-1);
    }
    connect(w_.cboName, &QComboBox::activated, this, &ModifyGameDialog::OnNamePicked);
    connect(w_.chkDefault, &QCheckBox::clicked, this, &ModifyGameDialog::OnDefaultClicked);
}

ModifyGameDialog::~ModifyGameDialog() = default;

// A registry error or an unknown name leaves the boxes as they were, with no message.
void ModifyGameDialog::FillFrom(const std::string& name) {
    std::optional<GameRow> row;
    try {
        row = FindGame(programFolder_, name);
    } catch (const RegistryError&) {
        return;
    }
    if (!row) return;
    const GameForm f = FormFromRow(*row);
    w_.txtAddress->setText(QString::fromStdString(f.telnetAddress));
    w_.txtPort->setText(QString::fromStdString(f.telnetPort));
    w_.txtSize->setText(QString::fromStdString(f.sizeOfUniverse));
    w_.txtEscape->setText(QString::fromStdString(f.escapeSector));
    w_.txtDays->setText(QString::fromStdString(f.daysToClearBust));
    // An empty payAllTolls compares unequal to both true and false, so neither radio is checked.
    w_.optYes->setChecked(f.payAllTolls == true);
    w_.optNo->setChecked(f.payAllTolls == false);
    int e = w_.cboEmulation->findText(QString::fromStdString(f.terminalEmulation));
    // An emulation not in the list falls back to the first item.
    w_.cboEmulation->setCurrentIndex(e >= 0 ? e : 0);
    w_.chkDefault->setChecked(f.defaultGame);
}

void ModifyGameDialog::OnNamePicked(int index) {
    // A negative index is ignored.
    if (index >= 0) FillFrom(w_.cboName->itemText(index).toStdString());
}

// The checkbox's new state is not read, and the write does not wait for Modify or Cancel.
void ModifyGameDialog::OnDefaultClicked() {
    // Either way the click makes the shown game the default at once.
    SetDefaultGame(programFolder_, w_.cboName->currentText().toStdString());
}

void ModifyGameDialog::OnModify() {
    // No CurrentGameSettings is passed to ModifyGame.
    FormResult r = ModifyGame(programFolder_, w_.Read(), *messenger_);
    if (r.escapeSectorShown) w_.txtEscape->setText(QString::fromStdString(*r.escapeSectorShown));
    if (r.outcome == FormOutcome::Done)
        accept();
    else if (r.outcome == FormOutcome::CloseDialog)
        reject();
}

// ---- Switch Databases

SwitchDatabasesDialog::SwitchDatabasesDialog(std::string programFolder, CurrentGameSettings& settings,
                                             Messenger* messenger, QWidget* parent)
    : QDialog(parent), programFolder_(std::move(programFolder)), settings_(settings) {
    messenger_ = Pick(messenger, ownMessenger_, this);
    setWindowTitle(QStringLiteral("Switch Databases"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Select a database to switch to without disconnecting and reconnecting."), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    cboName_ = new QComboBox(this);
    for (const auto& n : ListGameNames(programFolder_)) cboName_->addItem(QString::fromStdString(n));
    // The default game, if one is set and found in the list, is preselected; otherwise the first
    // name stays current.
    if (auto def = DefaultGameName(programFolder_)) {
        int i = cboName_->findText(QString::fromStdString(*def), Qt::MatchFixedString);
        if (i >= 0) cboName_->setCurrentIndex(i);
    }
    layout->addWidget(cboName_);
    auto* note = new QLabel(QStringLiteral("Graphical Map will unload itself when you switch databases"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* box = new QDialogButtonBox(this);
    // Switch is not connected to accept; OnSwitch closes the dialog itself.
    QPushButton* sw = box->addButton(QStringLiteral("Switch"), QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    sw->setDefault(true);
    connect(sw, &QPushButton::clicked, this, &SwitchDatabasesDialog::OnSwitch);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

SwitchDatabasesDialog::~SwitchDatabasesDialog() = default;

void SwitchDatabasesDialog::OnSwitch() {
    // An empty list gives OpenGame an empty name.
    OpenOutcome outcome = OpenGame(programFolder_, cboName_->currentText().toStdString(), settings_);
    // An unreadable registry is said so; the previous game's settings stay in force.
    if (outcome == OpenOutcome::RegistryError) ReportOpenFailure(outcome, *messenger_);
    // Emitted whatever the outcome, after any message and before the dialog closes; opened tells
    // listeners whether the game was opened.
    emit gameSwitched(outcome == OpenOutcome::Opened);
    accept();
}

}  // namespace morva::db
