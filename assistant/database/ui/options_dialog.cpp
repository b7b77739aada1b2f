/*
 * Edits the options row of one game and mirrors accepted values into the in-memory game settings.
 * Open must run before the dialog is shown: it records the game to edit in loadedGame_, fills the
 * boxes from its row and copies stored values into state_.game. Save and ResetScreen write to that
 * recorded game's row, but change state_.game and call the optional resize callbacks only while
 * LoadedGameIsCurrent holds. The two map checkboxes bypass Save and update the settings as soon as
 * they are clicked.
 */
#include "options_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "database/game_registry.h"

namespace morva {

namespace {

// Screen sizes are byte columns; anything outside 0..255 is taken as its nearest bound.
int SizeValue(const QLineEdit* box) {
    // For example, 300 is saved as 255 and a negative value as 0; zero keeps its meaning of no
    // stored size.
    return static_cast<int>(std::clamp<std::int64_t>(db::NumericValue(box->text().toStdString()), 0, 255));
}

// Clamping to 0..2147483647 keeps the cast to int from overflowing.
int SectorValue(const QLineEdit* box) {
    return static_cast<int>(
        std::clamp<std::int64_t>(db::NumericValue(box->text().toStdString()), 0, 2147483647));
}

}  // namespace

OptionsDialog::OptionsDialog(ProgramState& state, QWidget* parent) : QDialog(parent), state_(state) {
    setObjectName("frmOptions");
    setWindowTitle("MORVA Options");

    tabs_ = new QTabWidget(this);
    auto* comm = new QWidget(tabs_);
    auto* commForm = new QFormLayout(comm);
    txtFedComm_ = new QLineEdit(comm);
    txtFedComm_->setMaxLength(255);
    txtPrivate_ = new QLineEdit(comm);
    txtPrivate_->setMaxLength(255);
    commForm->addRow("FedComm Decryption Key:", txtFedComm_);
    commForm->addRow("Private Channel Decryption Key:", txtPrivate_);
    tabs_->addTab(comm, "Communication");

    auto* misc = new QWidget(tabs_);
    auto* miscForm = new QFormLayout(misc);
    // One validator, owned by the dialog, serves every number box; the lambda captures it by
    // reference only while the constructor runs.
    auto* numbers = new QIntValidator(0, 2147483647, this);
    auto numberBox = [&](QWidget* owner) {
        auto* box = new QLineEdit(owner);
        box->setValidator(numbers);
        return box;
    };
    txtEscape_ = numberBox(misc);
    chkUpdateMap_ = new QCheckBox(misc);
    chkPortTypes_ = new QCheckBox(misc);
    txtScreenCols_ = numberBox(misc);
    txtScreenRows_ = numberBox(misc);
    txtMsgCols_ = numberBox(misc);
    txtMsgRows_ = numberBox(misc);
    txtTerra_ = numberBox(misc);
    lblScreenCols_ = new QLabel("Number of Screen Columns:", misc);
    lblScreenRows_ = new QLabel("Number of Screen Rows:", misc);
    lblMsgCols_ = new QLabel("Number of Message Center Columns:", misc);
    lblMsgRows_ = new QLabel("Number of Message Center Rows:", misc);
    miscForm->addRow("Escape Sector:", txtEscape_);
    miscForm->addRow("Update Map when you move:", chkUpdateMap_);
    miscForm->addRow("Show Port Types on Map:", chkPortTypes_);
    miscForm->addRow(new QLabel("(Only update if the screen does not appear correctly)", misc));
    miscForm->addRow(lblScreenCols_, txtScreenCols_);
    miscForm->addRow(lblScreenRows_, txtScreenRows_);
    miscForm->addRow(lblMsgCols_, txtMsgCols_);
    miscForm->addRow(lblMsgRows_, txtMsgRows_);
    auto* reset = new QPushButton(" Reset Screen", misc);
    // Keeps Reset Screen from becoming the Enter button when it takes focus, so Enter stays with
    // OK.
    reset->setAutoDefault(false);
    miscForm->addRow(QString(), reset);
    miscForm->addRow("Sector containing Terra:", txtTerra_);
    tabs_->addTab(misc, "Miscellaneous");

    // Takes effect in memory on the click; Cancel does not undo it.
    connect(chkUpdateMap_, &QCheckBox::clicked, this, [this](bool on) {
        if (LoadedGameIsCurrent()) state_.game.updateMapFlag = on;
    });
    connect(chkPortTypes_, &QCheckBox::clicked, this, [this](bool on) {
        if (LoadedGameIsCurrent()) state_.game.showPortTypeOnMap = on;
    });
    connect(reset, &QPushButton::clicked, this, &OptionsDialog::ResetScreen);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    // accepted goes to Save, which closes the dialog itself; a beforeSave that returns false keeps
    // it open.
    connect(buttons, &QDialogButtonBox::accepted, this, &OptionsDialog::Save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

// An empty programFolder falls back to the process's current directory.
std::string OptionsDialog::Folder() const {
    return state_.game.programFolder.empty() ? QDir::currentPath().toStdString()
                                             : state_.game.programFolder;
}

// A stored size of 0 means none is saved, so the label shows the size in use in brackets, from the
// matching callback or 0 when that callback is unset; for example, 0 stored with terminalColumns
// returning 80 gives "Number of Screen Columns: [80]".
void OptionsDialog::Relabel(int storedScreenColumns, int storedScreenRows,
                            int storedMessageColumns, int storedMessageRows) {
    auto present = [](const std::function<int()>& f) { return f ? f() : 0; };
    lblScreenCols_->setText(storedScreenColumns == 0
                                ? QString("Number of Screen Columns: [%1]").arg(present(terminalColumns))
                                : QString("Number of Screen Columns:"));
    lblScreenRows_->setText(storedScreenRows == 0
                                ? QString("Number of Screen Rows: [%1]").arg(present(terminalRows))
                                : QString("Number of Screen Rows:"));
    lblMsgCols_->setText(storedMessageColumns == 0
                             ? QString("Number of Message Columns: [%1]").arg(present(messageColumns))
                             : QString("Number of Message Center Columns:"));
    lblMsgRows_->setText(storedMessageRows == 0
                             ? QString("Number of Message Rows: [%1]").arg(present(messageRows))
                             : QString("Number of Message Center Rows:"));
}

void OptionsDialog::Open() {
    // Captured here so that a later game switch does not redirect Save or ResetScreen.
    loadedGame_ = state_.game.currentGameName;
    const auto row = db::ReadGameOptions(Folder(), loadedGame_);
    // Without a row, the boxes keep whatever they showed before.
    if (row) {
        txtEscape_->setText(QString::number(row->escapeSector));
        txtFedComm_->setText(QString::fromStdString(row->fedCommKey));
        txtPrivate_->setText(QString::fromStdString(row->privateKey));
        txtTerra_->setText(QString::number(row->terra));
        // The map flags are copied to memory unconditionally, so a following showEvent can show
        // the row's values.
        state_.game.updateMapFlag = row->updatemap;
        state_.game.showPortTypeOnMap = row->showPortTypeOnMap;
        // A stored 0 leaves the setting in memory as it was, while the box shows 0.
        auto size = [](QLineEdit* box, int stored, int& setting) {
            box->setText(QString::number(stored));
            if (stored != 0) setting = stored;
        };
        size(txtScreenCols_, row->screenColumns, state_.game.screenColumns);
        size(txtScreenRows_, row->screenRows, state_.game.screenRows);
        size(txtMsgCols_, row->messageColumns, state_.game.messageColumns);
        size(txtMsgRows_, row->messageRows, state_.game.messageRows);
        Relabel(row->screenColumns, row->screenRows, row->messageColumns, row->messageRows);
    }
    // Every Open starts on the Communication tab.
    tabs_->setCurrentIndex(0);
}

void OptionsDialog::showEvent(QShowEvent* event) {
    // Syncs the checkboxes with memory, where clicks and Open may have changed them.
    if (LoadedGameIsCurrent()) {
        chkUpdateMap_->setChecked(state_.game.updateMapFlag);
        chkPortTypes_->setChecked(state_.game.showPortTypeOnMap);
    }
    QDialog::showEvent(event);
}

void OptionsDialog::Save() {
    // A veto returns before anything is read or written.
    if (beforeSave && !beforeSave()) return;
    db::GameOptions o;
    o.fedCommKey = txtFedComm_->text().toStdString();
    o.privateKey = txtPrivate_->text().toStdString();
    o.escapeSector = SectorValue(txtEscape_);
    o.updatemap = chkUpdateMap_->isChecked();
    o.showPortTypeOnMap = chkPortTypes_->isChecked();
    o.screenColumns = SizeValue(txtScreenCols_);
    o.screenRows = SizeValue(txtScreenRows_);
    o.messageColumns = SizeValue(txtMsgCols_);
    o.messageRows = SizeValue(txtMsgRows_);
    o.terra = SectorValue(txtTerra_);
    // The boxes hold the loaded game's values: they go into its row whatever game was opened
    // since, and into the settings in memory only while that game is still the open one.
    const auto stored = db::WriteGameOptions(Folder(), loadedGame_, o);
    const bool current = LoadedGameIsCurrent();
    // The returned escape sector replaces the box text, even when the game is no longer the open
    // one.
    if (stored) txtEscape_->setText(QString::number(*stored));
    if (!current) {
        accept();
        return;
    }
    // If the write returned nothing, the keys and flags in memory stay as they were, but the sizes
    // below still apply.
    if (stored) {
        auto& g = state_.game;
        g.escapeSector = *stored;
        g.fedCommKey = o.fedCommKey;
        g.privateKey = o.privateKey;
        g.terraSector = o.terra;
        g.updateMapFlag = o.updatemap;
        g.showPortTypeOnMap = o.showPortTypeOnMap;
    }
    // Each pair applies only when both values are non-zero: 80 columns with 0 rows is written to
    // the row but leaves memory and the window as they were.
    if (o.screenColumns != 0 && o.screenRows != 0) {
        state_.game.screenColumns = o.screenColumns;
        state_.game.screenRows = o.screenRows;
        if (resizeMain) resizeMain();
    }
    if (o.messageColumns != 0 && o.messageRows != 0) {
        state_.game.messageColumns = o.messageColumns;
        state_.game.messageRows = o.messageRows;
        if (resizeMessageCenter) resizeMessageCenter();
    }
    accept();
}

// Writes 0 to all four size columns at once, so Cancel afterwards does not restore them.
void OptionsDialog::ResetScreen() {
    const std::string& name = loadedGame_;
    for (auto column : {db::GameColumn::ScreenColumns, db::GameColumn::ScreenRows,
                        db::GameColumn::MessageColumns, db::GameColumn::MessageRows})
        db::WriteGameColumn(Folder(), name, column, 0);
    for (QLineEdit* box : {txtScreenCols_, txtScreenRows_, txtMsgCols_, txtMsgRows_}) box->setText("0");
    Relabel(0, 0, 0, 0);
    // The row and boxes are reset even when another game is open; memory and windows are reset
    // only for the loaded one.
    if (!LoadedGameIsCurrent()) return;
    auto& g = state_.game;
    g.screenColumns = g.screenRows = g.messageColumns = g.messageRows = 0;
    if (resizeMain) resizeMain();
    if (resizeMessageCenter) resizeMessageCenter();
}

}  // namespace morva
