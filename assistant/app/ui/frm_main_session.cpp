// The main window's connection, key handlers, macros and clipboard.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QStatusBar>
#include <QTimer>

#include "app/connect_logic.h"
#include "app/key_filter.h"
#include "attention.h"
#include "cp437.h"
#include "database/game_registry.h"
#include "database/ui/game_dialogs.h"
#include "dialog_messenger.h"
#include "frm_connect.h"
#include "frm_main.h"
#include "team_watch.h"
#include "terminal_widget.h"

namespace morva {

namespace {

// True only for Shift with neither Control nor Alt, on F1 to F12; it relies on Qt::Key_F1 to
// Qt::Key_F12 being consecutive codes, which TerminalKeyDown also uses to get the macro number.
// Shift+F3 matches, but Ctrl+Shift+F3 and plain F3 do not.
bool IsMacroKey(int key, Qt::KeyboardModifiers modifiers) {
    return (modifiers & Qt::ShiftModifier) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)) &&
           key >= Qt::Key_F1 && key <= Qt::Key_F12;
}

// How long a notice stays in the status bar.
constexpr int kNoticeMs = 10000;

// Keys of a paste sent per timer tick.
constexpr std::size_t kPasteSlice = 128;

// Longest wait for a connection attempt; the system's own timeout can take minutes.
constexpr int kConnectWaitMs = 30000;

}  // namespace

// Built on first use and kept in connect_, parented to this window, so later calls return the same
// dialog with its callbacks already set.
frmConnect* frmMain::ConnectDialog() {
    if (connect_) return connect_;
    connect_ = new frmConnect(*this, this);
    connect_->newGame = [this](frmConnect& dialog) {
        DialogMessenger messenger(&dialog);
        // Creating a game does not open it: the open game keeps its folder and database.
        CurrentGameSettings scratch = state_.game;
        db::CreateGameDialog create(ProgramFolder().toStdString(), scratch, &messenger, &dialog);
        // A cancelled dialog gives an empty name back to the connect dialog.
        if (create.exec() != QDialog::Accepted) return QString();
        return QString::fromStdString(create.CreatedName());
    };
    connect_->editGame = [this](frmConnect& dialog) {
        DialogMessenger messenger(&dialog);
        // Edits the game named in the connect dialog, which need not be the game that is open.
        db::ModifyGameDialog modify(ProgramFolder().toStdString(), dialog.GameName().toStdString(),
                                    &messenger, &dialog);
        modify.exec();
    };
    return connect_;
}

void frmMain::ReleaseGameDatabase() { engine_->CloseDatabase(); }

// The team watch is reopened from state_.game after change runs, so a change to the game's
// database path or universe size is picked up; change itself runs while the game database is
// closed.
void frmMain::WhileGameDatabaseReleased(const std::function<void()>& change) {
    ReleaseGameDatabase();
    team_->Close();
    change();
    team_->Open(state_.game.gameDatabasePath, state_.game.universeSize);
}

// The database is released before the dialog and is not reopened here; the window is refreshed
// through GameOpened only when the dialog emits gameSwitched, whose flag is ignored.
void frmMain::ShowSwitchDatabases() {
    ReleaseGameDatabase();
    DialogMessenger messenger(this);
    db::SwitchDatabasesDialog dialog(ProgramFolder().toStdString(), state_.game, &messenger, this);
    connect(&dialog, &db::SwitchDatabasesDialog::gameSwitched, this, [this](bool) { GameOpened(); });
    dialog.exec();
}

void frmMain::ShowConnectDialog() {
    frmConnect* dialog = ConnectDialog();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

// GameOpened runs even when the registry read throws, so the window is refreshed for whatever
// settings state_.game holds.
void frmMain::OpenGame(const QString& name) {
    ReleaseGameDatabase();
    try {
        db::OpenGame(ProgramFolder().toStdString(), name.toStdString(), state_.game);
    } catch (const std::exception&) {
        // Without a readable registry row the previous settings stay.
    }
    GameOpened();
}

// Everything that depends on the open game is refreshed here: window size, tolls menu, path
// arrays, graphical map, sector panel, title and team watch.
void frmMain::GameOpened() {
    ResizeForGame();
    mnuPayTolls_->setChecked(state_.game.payAllTolls);
    if (emptyPathArrays) emptyPathArrays();
    if (closeGraphicalMap) closeGraphicalMap();
    // Until the game shows the ship, distances count from where it was last seen in this game.
    const auto last = db::LastVisitedSector(state_.game.gameDatabasePath, state_.game.universeSize);
    // With no recorded visit the current sector is empty, while the panel still shows "0".
    state_.currentSector = last ? std::to_string(*last) : std::string();
    PanelValue& sector = state_.Panel(PanelLabel::mcSector);
    sector.text = last ? state_.currentSector : std::string("0");
    SetPanelValue(PanelLabel::mcSector, sector);
    UpdateTitle();
    team_->Open(state_.game.gameDatabasePath, state_.game.universeSize);
}

void frmMain::UpdateTitle() {
    QString title = "MORVA";
    const QString game = QString::fromStdString(state_.game.currentGameName);
    // "(offline)" follows only a game name, for example "MORVA - name (offline) - logging to
    // capture.log" when a game is open, not connected and logging.
    if (!game.isEmpty()) title += " - " + game + (telnet_.Connected() ? QString() : QString(" (offline)"));
    if (log_.Open()) title += " - logging to " + QFileInfo(QString::fromStdString(log_.Path())).fileName();
    setWindowTitle(title);
}

// Texts of the program itself (UTF-8), unlike the engine's game text.
void frmMain::ShowStatus(const std::string& text) { lblStatus_->setText(QString::fromStdString(text)); }

// Shown over the connection line for a while; the connection line comes back after it.
void frmMain::Notice(const std::string& text) {
    // Unlike ShowStatus, this is a temporary status bar message that vanishes after kNoticeMs (10
    // seconds).
    statusBar()->showMessage(QString::fromStdString(text), kNoticeMs);
}

// Empty once the notice has timed out or been replaced by nothing.
QString frmMain::NoticeText() const { return statusBar()->currentMessage(); }

void frmMain::SetConnectedMenus(bool connected) {
    mnuRemote_->setEnabled(!connected);
    mnuDisconnect_->setEnabled(connected);
}

bool frmMain::ConnectTo(const QString& host, const QString& port, const QString& emulation,
                        const QString& gameName) {
    // Port and emulation are stored before the host check, so they are kept even when the attempt
    // stops for lack of a host.
    if (!port.isEmpty()) telnet_.SetService(port.toStdString());
    if (!emulation.isEmpty()) telnet_.SetEmulation(emulation.toStdString());
    if (host.isEmpty()) {
        Attention(this, kNoHostMessage);
        return false;
    }
    // Only one of address and name is kept; the other is cleared so the previous host's value is
    // not used.
    if (HostTextIsAddress(host.toStdString())) {
        telnet_.SetHostAddress(host.toStdString());
        telnet_.SetHostName("");
    } else {
        telnet_.SetHostName(host.toStdString());
        telnet_.SetHostAddress("");
    }
    if (telnet_.Connected()) {
        ShowStatus(StatusDisconnecting(telnet_.HostName()));
        // Our own disconnect: the watch must not report it again while the new attempt waits.
        disconnectWatch_.stop();
        telnet_.Disconnect();
        SetConnectedMenus(false);
        ShowStatus(kStatusDisconnected);
        TerminalNote(kClosedByPlayer);
    }
    ShowStatus(StatusConnecting(host.toStdString()));
    // These defaults are what the failure message reports when telnet_.Connect() itself returns
    // false.
    ConnectFailure why = ConnectFailure::Other;
    std::string detail = "the session could not start";
    engine_->BeginSession();
    if (telnet_.Connect()) {  // clears the session's error code for this attempt
        // Events run while waiting, so the socket (and anything else) is served meanwhile.
        QEventLoop wait;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &wait, &QEventLoop::quit);
        connect(socket_.Socket(), &QTcpSocket::connected, &wait, &QEventLoop::quit);
        connect(socket_.Socket(), &QTcpSocket::errorOccurred, &wait, &QEventLoop::quit);
        limit.start(kConnectWaitMs);
        // Waits only while not yet connected and without an error, and ends at the connected
        // signal, an error signal or the 30 second limit, whichever comes first.
        if (!telnet_.Connected() && telnet_.ErrorCode() == 0) wait.exec();
        if (!telnet_.Connected()) {
            QTcpSocket* socket = socket_.Socket();
            // The single-shot timer is inactive only after it fired, so waitedOut is true just
            // when the full 30 seconds ran out.
            const bool waitedOut = !limit.isActive();
            // Refused, unknown host and socket timeout have their own messages; any other error
            // keeps the socket's own error text as detail.
            switch (socket->error()) {
            case QAbstractSocket::ConnectionRefusedError: why = ConnectFailure::Refused; break;
            case QAbstractSocket::HostNotFoundError: why = ConnectFailure::HostNotFound; break;
            case QAbstractSocket::SocketTimeoutError: why = ConnectFailure::TimedOut; break;
            default:
                why = waitedOut ? ConnectFailure::TimedOut : ConnectFailure::Other;
                detail = socket->errorString().toStdString();
                break;
            }
            // Abort drops the pending attempt at once so it cannot complete after the failure has
            // been reported.
            socket->abort();
        }
    }
    if (telnet_.Connected()) {
        const std::string status = StatusConnected(telnet_.HostName(), gameName.toStdString());
        ShowStatus(status);
        // The engine writes the last-visit note after it, as game text.
        state_.statusText = Utf8ToCp437(status);
        // The watch is started only on success; every disconnect path in this file stops it.
        disconnectWatch_.start();
        SetConnectedMenus(true);
        UpdateTitle();
        // A successful connection also opens the messageCenter window and gives the terminal the
        // keyboard.
        Open("messageCenter", 0);
        activateWindow();
        FocusTerminal();
        return true;
    }
    ShowStatus(kStatusNoConnection);
    Attention(this, QString::fromStdString(
                        UnableToConnectText(host.toStdString(), port.toStdString(), why, detail)));
    return false;
}

void frmMain::DisconnectSession() {
    // Stopped first so this deliberate disconnect is never reported as closed by the server.
    disconnectWatch_.stop();
    if (telnet_.Connected()) {
        ShowStatus(StatusDisconnecting(telnet_.HostName()));
        telnet_.Disconnect();
        ShowStatus(kStatusDisconnected);
        TerminalNote(kClosedByPlayer);
    }
    // Menus, pending paste and title are reset even when no session was up.
    SetConnectedMenus(false);
    paste_.Clear();
    UpdateTitle();
}

void frmMain::WatchConnection() {
    // Does nothing while the session is up; once it is down the watch stops, so the server's
    // closing is noted only once.
    if (telnet_.Connected()) return;
    disconnectWatch_.stop();
    ShowStatus(kStatusDisconnected);
    // As a terminal does: the game's last screen stays, with a line saying what happened.
    TerminalNote(kClosedByServer);
    SetConnectedMenus(false);
    paste_.Clear();
    UpdateTitle();
}

void frmMain::TerminalNote(const std::string& text) {
    // The leading line break starts the note on its own line, and ESC[0m resets the terminal's
    // text attributes so the note is not drawn in the game's last colours.
    terminal_->Disp(std::string_view("\r\n\x1b[0m" + text + "\r\n"));
}

// ---- keys ----

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    // Shift+F1 to Shift+F12 in the terminal are macro keys, ahead of any shortcut.
    if (watched == terminal_ && event->type() == QEvent::ShortcutOverride) {
        // Accepting ShortcutOverride tells Qt to deliver the key to the terminal as a key press
        // instead of firing a matching menu shortcut.
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsMacroKey(key->key(), key->modifiers())) {
            event->accept();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// code is passed by reference: it is set to 0 when the key opened the secure channel or FedComm
// window instead, and is then what KeyPress sends when r.send is set.
void frmMain::TerminalKeyPressed(int& code) {
    KeyFilterInputs in;
    // An unset keyboardLocked callback counts as unlocked.
    in.keyboardLocked = keyboardLocked && keyboardLocked();
    in.secureWindowAvailable = HasOpener("secureChannel");
    in.fedCommWindowAvailable = HasOpener("fedComm");
    const KeyFilterResult r = FilterTerminalKey(code, state_, in);
    // A stop key announces the stop, stops CIM and then, when the callback is set, stops the
    // running script, in that order.
    if (r.stopScript) engine_->AnnounceStop();
    if (r.stopScript) engine_->StopCim();
    if (r.stopScript && stopScript) stopScript();
    if (r.openSecure) Open("secureChannel", 0);
    if (r.openFedComm) Open("fedComm", 0);
    if (r.openSecure || r.openFedComm) code = 0;
    if (r.send) telnet_.KeyPress(static_cast<uint16_t>(code));
}

void frmMain::TerminalKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    // Escape clears the running flag and drops any queued paste whether or not a macro key
    // follows.
    if (key == Qt::Key_Escape) {
        state_.scriptRunning = false;
        paste_.Clear();  // Escape also ends a paste still being sent
    }
    if (!IsMacroKey(key, modifiers)) return;
    // Shift+F5 gives Key_F5 - Key_F1 + 1 = 5, so macro numbers run from 1 to 12.
    const int n = key - Qt::Key_F1 + 1;
    const std::string& path = macros_.Entry(n);
    // A macro key that cannot run says why, where the player looks while typing.
    const std::string keyName = "Shift+F" + std::to_string(n);
    // An empty entry means the key is unbound.
    if (path.empty()) {
        Notice(keyName + " has no macro (MORVA > Macros... binds a script to it).");
        return;
    }
    const std::string name = QFileInfo(QString::fromStdString(path)).fileName().toStdString();
    // Existence is checked at each key press, so a script moved away after binding gives both a
    // notice and a dialog.
    if (!QFileInfo::exists(QString::fromStdString(path))) {
        Notice(keyName + ": the script " + path + " no longer exists.");
        Attention(this, "Sorry, that script no longer exists. Please update your macros");
        return;
    }
    if (!startScript) {
        Notice(keyName + ": the script " + name + " cannot run: this version has no script host.");
        return;
    }
    // The flag is set before startScript runs and cleared again when the start fails.
    state_.scriptRunning = true;
    if (startScript(path)) {
        Notice(keyName + ": running " + name);
    } else {
        state_.scriptRunning = false;
        Notice(keyName + ": the script " + name + " could not be started.");
    }
}

// ---- clipboard ----

void frmMain::Copy() {
    QClipboard* clipboard = QApplication::clipboard();
    // Cleared first, so a focused list with no current item leaves the clipboard empty instead of
    // holding older content.
    clipboard->clear();
    QWidget* focus = QApplication::focusWidget();
    // The focused widget's type picks what is copied; any focus not matched below, including a
    // label without a pixmap, copies the terminal's selection.
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        clipboard->setText(edit->selectedText());
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        clipboard->setText(text->textCursor().selectedText());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        clipboard->setText(plain->textCursor().selectedText());
    } else if (auto* combo = qobject_cast<QComboBox*>(focus)) {
        // A combo box copies its whole current text, not a selection.
        clipboard->setText(combo->currentText());
    } else if (auto* label = qobject_cast<QLabel*>(focus); label && !label->pixmap().isNull()) {
        clipboard->setPixmap(label->pixmap());
    } else if (auto* list = qobject_cast<QListWidget*>(focus)) {
        if (list->currentItem()) clipboard->setText(list->currentItem()->text());
    } else {
        clipboard->setText(terminal_->selectedText());
    }
}

void frmMain::Paste() {
    QClipboard* clipboard = QApplication::clipboard();
    QWidget* focus = QApplication::focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
        edit->insert(clipboard->text());
    } else if (auto* text = qobject_cast<QTextEdit*>(focus)) {
        text->insertPlainText(clipboard->text());
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        plain->insertPlainText(clipboard->text());
    } else if (auto* combo = qobject_cast<QComboBox*>(focus)) {
        // A combo box that is not editable ignores the paste.
        if (combo->isEditable()) combo->setEditText(clipboard->text());
    } else if (auto* label = qobject_cast<QLabel*>(focus); label && !clipboard->pixmap().isNull()) {
        label->setPixmap(clipboard->pixmap());
    } else if (auto* list = qobject_cast<QListWidget*>(focus)) {
        // A list gets the clipboard text as a new item at its end.
        list->addItem(clipboard->text());
    } else {
        const QString text = clipboard->text();
        // An empty clipboard sends nothing and gives no notice.
        if (text.isEmpty()) return;
        if (!telnet_.Connected()) {
            Notice("Not connected: the clipboard was not sent to the game.");
            return;
        }
        paste_.Add(text.toStdString());
        // The first slice goes out at once; for 300 characters that is 128 now, and the timer
        // sends 128 and then 44 on later ticks.
        SendPasteSlice();
        if (!paste_.Empty()) pasteTimer_.start();
    }
}

// Each timer tick: a closed session drops the queue, a locked keyboard sends nothing and keeps it
// for a later tick, and the timer stops once the queue is empty.
void frmMain::SendPasteSlice() {
    if (!telnet_.Connected()) {
        paste_.Clear();
    } else if (!keyboardLocked || !keyboardLocked()) {
        // The cast through unsigned char maps bytes of 0x80 and above to 128 to 255 instead of
        // sign-extending them into large uint16_t values.
        for (char c : paste_.TakeSlice(kPasteSlice))
            telnet_.KeyPress(static_cast<uint16_t>(static_cast<unsigned char>(c)));
    }
    if (paste_.Empty()) pasteTimer_.stop();
}

}  // namespace morva
