/*
 * Builds the connection dialog around an editable game list; picking a game fills read-only fields
 * from its registry row. Reload refills the list on every show and after New, Edit and Delete, and
 * FillFromGame is where the fields are set from a row. Connect and Work Offline are the paths here
 * that open a game in frmMain. Delete and Reset run while frmMain has released the game database.
 * New and Edit call the newGame and editGame callbacks, and their buttons are enabled only when
 * those callbacks are set.
 */
#include "frm_connect.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "database/game_registry.h"
#include "dialog_messenger.h"
#include "frm_main.h"

namespace morva {

frmConnect::frmConnect(frmMain& main, QWidget* parent) : QDialog(parent), main_(main) {
    setObjectName("frmConnect");
    setWindowTitle("Connect");

    cboGame_ = new QComboBox(this);
    cboGame_->setObjectName("cboGame");
    cboGame_->setEditable(true);
    // The player can type a name that is not in the list; NoInsert keeps Enter from adding it as
    // an item, and Connect uses the typed text.
    cboGame_->setInsertPolicy(QComboBox::NoInsert);
    cboGame_->setMinimumContentsLength(24);
    // textActivated comes from the player's pick, not from setCurrentText, so Reload's own
    // selection does not reach ChooseGame.
    connect(cboGame_, &QComboBox::textActivated, this, &frmConnect::ChooseGame);

    // The game's row sets these; they look read-only and take no typing, and say where they
    // are changed.
    auto readOnly = [this](const QString& text) {
        auto* field = new QLineEdit(text, this);
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
        field->setBackgroundRole(QPalette::Window);
        field->setStyleSheet("QLineEdit { background: palette(window); color: palette(text); }");
        field->setToolTip("Set by the game; change it with Edit Game");
        return field;
    };
    txtAddress_ = readOnly(QString());
    // "23" and "5000" stay shown until a game row fills them, and Delete puts them back.
    txtPort_ = readOnly("23");
    txtSize_ = readOnly("5000");
    cboEmulation_ = new QComboBox(this);
    cboEmulation_->addItems({"ANSI", "vt100", "DEC-VT100"});
    // Disabled, so only FillFromGame moves it, and only when the row's text matches one of the
    // three items; otherwise the earlier choice stays.
    cboEmulation_->setEnabled(false);
    cboEmulation_->setToolTip("Set by the game; change it with Edit Game");
    chkDefault_ = new QCheckBox(this);
    chkDefault_->setObjectName("chkDefault");
    // clicked fires on a click that unchecks the box too; MakeDefault then checks it again.
    connect(chkDefault_, &QCheckBox::clicked, this, &frmConnect::MakeDefault);

    auto* form = new QFormLayout;
    form->addRow("TW Game:", cboGame_);
    form->addRow("Address:", txtAddress_);
    form->addRow("Port #:", txtPort_);
    form->addRow("Emulation:", cboEmulation_);
    form->addRow("Size of Universe:", txtSize_);
    form->addRow("Default Game:", chkDefault_);

    auto* games = new QGroupBox("Games", this);
    auto* gameButtons = new QGridLayout(games);
    cmdNew_ = new QPushButton("New Game", games);
    cmdEdit_ = new QPushButton("Edit Game", games);
    auto* cmdDelete = new QPushButton("Delete Game", games);
    auto* cmdReset = new QPushButton("Reset Game To Empty/Clean Database", games);
    // None of these becomes the default button when focused, so Enter stays on Connect.
    for (QPushButton* b : {cmdNew_, cmdEdit_, cmdDelete, cmdReset}) b->setAutoDefault(false);
    gameButtons->addWidget(cmdNew_, 0, 0);
    gameButtons->addWidget(cmdEdit_, 0, 1);
    gameButtons->addWidget(cmdDelete, 0, 2);
    gameButtons->addWidget(cmdReset, 1, 0, 1, 3);
    connect(cmdNew_, &QPushButton::clicked, this, [this] {
        const QString created = newGame ? newGame(*this) : QString();
        // The list is refilled before the new name is selected, so the new game is already among
        // the items.
        Reload();
        if (!created.isEmpty()) {
            cboGame_->setCurrentText(created);
            ChooseGame(created);
        }
    });
    connect(cmdEdit_, &QPushButton::clicked, this, [this] {
        if (editGame) editGame(*this);
        // The name is read before Reload, which moves the selection to the open or default game;
        // the edited game's row is then refilled into the fields.
        const QString name = GameName();
        Reload();
        if (!name.isEmpty()) FillFromGame(name);
    });
    connect(cmdDelete, &QPushButton::clicked, this, &frmConnect::DeleteGame);
    connect(cmdReset, &QPushButton::clicked, this, &frmConnect::ResetGame);

    auto* cmdOffline = new QPushButton("Work Offline", this);
    auto* cmdConnect = new QPushButton("&Connect", this);
    auto* cmdCancel = new QPushButton("Cancel", this);
    cmdOffline->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    cmdConnect->setDefault(true);
    connect(cmdOffline, &QPushButton::clicked, this, &frmConnect::WorkOffline);
    connect(cmdConnect, &QPushButton::clicked, this, &frmConnect::Connect);
    // Cancel only hides the dialog; its fields and selection stay for the next show.
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::hide);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cmdOffline);
    bottom->addStretch();
    bottom->addWidget(cmdConnect);
    bottom->addWidget(cmdCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(games);
    layout->addLayout(bottom);
    // Right after construction the callbacks are empty, so New and Edit start disabled; showEvent
    // checks them again after the owner has set them.
    UpdateButtons();
}

void frmConnect::UpdateButtons() {
    cmdNew_->setEnabled(static_cast<bool>(newGame));
    cmdEdit_->setEnabled(static_cast<bool>(editGame));
}

QString frmConnect::GameName() const { return cboGame_->currentText(); }

void frmConnect::showEvent(QShowEvent* event) {
    UpdateButtons();
    Reload();
    QDialog::showEvent(event);
}

void frmConnect::Reload() {
    const std::string folder = main_.ProgramFolder().toStdString();
    std::vector<std::string> names;
    try {
        names = db::ListGameNames(folder);
    } catch (const std::exception&) {
        // An unreadable registry shows an empty list; opening a game reports it.
    }
    // Sorted by byte order, so "Zeta" comes before "alpha".
    std::sort(names.begin(), names.end());
    cboGame_->clear();
    for (const auto& n : names) cboGame_->addItem(QString::fromStdString(n));
    // The open game first, else the default game.
    std::optional<std::string> preferred;
    const std::string& open = main_.State().game.currentGameName;
    // The open game is preferred only while the registry still lists it; otherwise the default
    // game is used.
    if (!open.empty() && std::find(names.begin(), names.end(), open) != names.end()) {
        preferred = open;
    } else {
        try {
            // When the default cannot be read, preferred stays empty and the first name is
            // selected.
            preferred = db::DefaultGameName(folder);
        } catch (const std::exception&) {
        }
    }
    if (preferred) {
        cboGame_->setCurrentText(QString::fromStdString(*preferred));
        // A default name with no row leaves the fields as they were.
        FillFromGame(QString::fromStdString(*preferred));
    } else {
        // With no games, nothing is selected and the fields keep their values.
        cboGame_->setCurrentIndex(names.empty() ? -1 : 0);
        if (!names.empty()) FillFromGame(cboGame_->currentText());
    }
}

bool frmConnect::FillFromGame(const QString& name) {
    std::optional<db::GameRow> row;
    try {
        // A registry error and a missing row both return false and leave every field unchanged.
        row = db::FindGame(main_.ProgramFolder().toStdString(), name.toStdString());
    } catch (const std::exception&) {
        return false;
    }
    if (!row) return false;
    txtAddress_->setText(QString::fromStdString(row->telnetAddress));
    txtPort_->setText(QString::number(row->telnetPort));
    txtSize_->setText(QString::number(row->sizeOfUniverse));
    const int emulation = cboEmulation_->findText(QString::fromStdString(row->terminalEmulation));
    if (emulation >= 0) cboEmulation_->setCurrentIndex(emulation);
    chkDefault_->setChecked(row->defaultGame);
    return true;
}

void frmConnect::ChooseGame(const QString& name) {
    // Only shows the game: the open game changes by Connect, Work Offline or Switch Databases,
    // never by a pick that ends in Cancel.
    FillFromGame(name);
}

void frmConnect::Connect() {
    const QString name = GameName();
    // The game is opened under this name before the connection is tried, and nothing here undoes
    // that when ConnectTo fails.
    main_.OpenGame(name);
    // The host and port of the game's row. A typed name without a row has no host: the address
    // still shown from the game chosen before must not be connected under this name.
    if (!FillFromGame(name)) txtAddress_->clear();
    const QString host = txtAddress_->text();
    // Without a host or a connection the dialog stays for another try.
    if (!main_.ConnectTo(host, txtPort_->text(), cboEmulation_->currentText(), name)) return;
    hide();
    // clearOldBusts runs only when it is set and the opened game has a database path.
    if (!main_.State().game.gameDatabasePath.empty() && main_.clearOldBusts) main_.clearOldBusts();
}

void frmConnect::WorkOffline() {
    DialogMessenger messenger(this);
    const QString name = GameName();
    // db::OpenGame writes into probe, a copy, so a failed open leaves main's game settings as they
    // were; only on success does main_.OpenGame open the game.
    CurrentGameSettings probe = main_.State().game;
    const db::OpenOutcome outcome =
        db::OpenGame(main_.ProgramFolder().toStdString(), name.toStdString(), probe);
    if (outcome != db::OpenOutcome::Opened) {
        db::ReportOpenFailure(outcome, messenger);
        return;
    }
    main_.OpenGame(name);
    hide();
    if (!main_.State().game.gameDatabasePath.empty() && main_.clearOldBusts) main_.clearOldBusts();
}

void frmConnect::DeleteGame() {
    DialogMessenger messenger(this);
    db::DeleteOutcome outcome = db::DeleteOutcome::Canceled;
    // The delete runs while main has released the game database, and the outcome is passed out by
    // reference.
    main_.WhileGameDatabaseReleased([&] {
        outcome = db::DeleteGame(main_.ProgramFolder().toStdString(), GameName().toStdString(), messenger);
    });
    // A canceled or failed delete leaves the fields and the list unchanged.
    if (outcome != db::DeleteOutcome::Deleted) return;
    // The fields return to the constructor's values before Reload selects the open or default
    // game.
    txtAddress_->clear();
    txtPort_->setText("23");
    txtSize_->setText("5000");
    Reload();
}

void frmConnect::ResetGame() {
    DialogMessenger messenger(this);
    // Resetting a game does not open it: the open game keeps its folder and database.
    CurrentGameSettings scratch = main_.State().game;
    main_.WhileGameDatabaseReleased(
        [&] { db::ResetGame(main_.ProgramFolder().toStdString(), GameName().toStdString(), messenger, scratch); });
}

void frmConnect::MakeDefault() {
    db::SetDefaultGame(main_.ProgramFolder().toStdString(), GameName().toStdString());
    // The box is always checked again, so a click that clears it still leaves this game the
    // default.
    chkDefault_->setChecked(true);
}

}  // namespace morva
