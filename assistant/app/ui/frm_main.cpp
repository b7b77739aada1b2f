/*
 * Builds the main window: the terminal, the "Current Status" panel of captioned values, the status
 * bar and its timers, and wires the socket, the telnet session, the terminal port and the stream
 * engine into one path. Bytes the socket receives go to the engine's DataArrival; the engine,
 * attached to the session, socket and terminal port, calls back the UserSide methods here to fill
 * the panel, the status labels, message boxes, the progress window and the log. Panel labels live
 * in mc_ at the integer value of their PanelLabel, so the row tables, LabelName and
 * PanelLabelWidget all depend on that numbering. Closing runs a one-time shutdown guarded by
 * closing_.
 */
#include "frm_main.h"
#include "team_watch.h"

#include "messaging/fendra_loader.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

#include "core/program_folder.h"
#include "cp437.h"
#include "attention.h"
#include "frm_progress_bar.h"
#include "window_placer.h"
#include "terminal_widget.h"
#include "morva_support.h"

namespace morva {

namespace {

// Pairs the caption shown left of a value with the PanelLabel whose integer value indexes both mc_
// and LabelName; each row yields one caption label and one value label.
struct PanelRow {
    const char* caption;
    PanelLabel label;
};

// Caption and label of each value of the "Current Status" frame, top to bottom.
constexpr PanelRow kShipRows[] = {
    {"Sector", PanelLabel::mcSector},   {"Turns", PanelLabel::mcTurns},
    {"Exp.", PanelLabel::mcExp},        {"Align.", PanelLabel::mcAlign},
    {"Credits", PanelLabel::mcCredits}, {"Figs.", PanelLabel::mcFigs},
    {"Shields", PanelLabel::mcShields},
};
// Rows of the "Holds Status" box; the captions, the trailing space of "Total " included, are shown
// exactly as written.
constexpr PanelRow kHoldRows[] = {
    {"Total ", PanelLabel::mcTotalHolds}, {"Empty", PanelLabel::mcEmpty},
    {"Fuel Ore", PanelLabel::mcFuel},     {"Orgs.", PanelLabel::mcOrganics},
    {"Equip.", PanelLabel::mcEquipment},  {"Colos.", PanelLabel::mcColonists},
};
// Device rows, placed below the holds box in a grid of their own.
constexpr PanelRow kDeviceRows[] = {
    {"Cloaks", PanelLabel::mcCloaks},
    {"Photon", PanelLabel::mcPhotons},
    {"Probes", PanelLabel::mcProbes},
    {"Mines", PanelLabel::mcMines},
};

// Object name of each value label, looked up by position: the names must stay in the order of
// PanelLabel's values, and the label must be one of these 17, since its int value is the array
// index.
const char* LabelName(PanelLabel label) {
    static const char* names[] = {"mcSector", "mcTurns",     "mcExp",       "mcAlign",
                                  "mcCredits", "mcFigs",     "mcShields",   "mcTotalHolds",
                                  "mcEmpty",   "mcFuel",     "mcOrganics",  "mcEquipment",
                                  "mcColonists", "mcCloaks", "mcPhotons",   "mcProbes",
                                  "mcMines"};
    return names[static_cast<int>(label)];
}

// Game text is code page 437.
QString FromGame(const std::string& text) { return QString::fromStdString(Cp437ToUtf8(text)); }

// A long paste goes out a slice per tick, so the window and the game's replies keep flowing.
constexpr int kPasteIntervalMs = 10;

// How soon the status label shows a script's new count.
constexpr int kLabelWatchMs = 200;

// Puts each character on a line of its own, so "SHOW  INTERFACE" reads top to bottom on the narrow
// show button; each of the two spaces becomes a line holding a space, which sets the words apart.
QString Vertical(const QString& text) {
    QStringList chars;
    for (QChar c : text) chars << QString(c);
    return chars.join('\n');
}

}  // namespace

frmMain::frmMain(ProgramState& state, QWidget* parent)
    : QMainWindow(parent), state_(state), socket_(this) {
    setObjectName("frmMain");
    setWindowTitle("MORVA");

    terminal_ = new TerminalWidget(this);
    terminal_->setObjectName("Terminal");
    // The port wraps the widget for the session and the engine, so it must exist before
    // telnet_.Create and engine_->Attach are handed it.
    termPort_ = std::make_unique<TerminalWidgetPort>(terminal_);
    // The window itself is the engine's UserSide, so every panel, label, log and progress update
    // the engine makes comes back to the methods of this file.
    engine_ = std::make_unique<StreamEngine>(state_, *this);

    // Window load: the session bound to the terminal, the engine on its hooks, the support
    // library started.
    socket_.Bind(&telnet_);
    // The socket is bound to the session before the session is created on that socket, and both
    // exist before the engine attaches to them.
    telnet_.Create(&socket_, termPort_.get());
    engine_->Attach(telnet_, socket_, *termPort_);
    // Set after Attach, so the handler always finds the engine hooked up; every chunk received
    // goes to the engine unchanged.
    socket_.onData = [this](const std::string& bytes) { engine_->DataArrival(bytes); };

    // BuildPanel creates panel_ and showButton_, which the row below adds; BuildMenus and
    // BuildToolbar fill keyed_ with the entries that openers later enable.
    BuildPanel();
    BuildMenus();
    BuildToolbar();

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(4);
    // Stretch 1 gives the terminal all spare width; the panel is held between 170 and 230 pixels
    // by BuildPanel.
    row->addWidget(terminal_, 1);
    row->addWidget(showButton_);
    row->addWidget(panel_);
    setCentralWidget(central);

    lblStatus_ = new QLabel(this);
    lblStatus_->setObjectName("lblStatus");
    statusBar()->addWidget(lblStatus_, 1);
    lblLog_ = new QLabel(this);
    lblLog_->setObjectName("lblLog");
    lblLog_->hide();
    statusBar()->addPermanentWidget(lblLog_);
    team_ = new TeamWatch(statusBar(), this);

    // The window starts with the panel shown, so its counterpart, the show button, starts hidden.
    showButton_->hide();
    // The scrollback holds ten screens, e.g. 240 lines for 24 rows; every place that changes the
    // row count sets it again.
    terminal_->setHistoryLines(terminal_->Rows() * 10);
    terminal_->installEventFilter(this);
    // keyPressed hands the key code by reference, so the handler has to run inside the emit for
    // any change it makes to the code to reach the terminal; a queued call would come too late.
    connect(terminal_, &TerminalWidget::keyPressed, this, &frmMain::TerminalKeyPressed,
            Qt::DirectConnection);
    connect(terminal_, &TerminalWidget::keyDown, this, &frmMain::TerminalKeyDown);
    // Sequences such as cursor keys go to the session as key 27 followed by the bytes; they are
    // dropped only when a keyboardLocked hook is set and returns true, and an unset hook counts as
    // unlocked.
    connect(terminal_, &TerminalWidget::keySequence, this, [this](const QByteArray& seq) {
        if (!keyboardLocked || !keyboardLocked())
            telnet_.KeyPress(27, std::string(seq.constData(), seq.size()));
    });
    connect(terminal_, &TerminalWidget::resized, this, &frmMain::FitTerminalToWindow);

    pasteTimer_.setInterval(kPasteIntervalMs);
    connect(&pasteTimer_, &QTimer::timeout, this, &frmMain::SendPasteSlice);

    // Checks the connection once a second while the timer runs; it is stopped in the destructor
    // and in closeEvent.
    disconnectWatch_.setInterval(1000);
    connect(&disconnectWatch_, &QTimer::timeout, this, &frmMain::WatchConnection);

    // A script counts its cycles and ends between chunks, also while the game is silent.
    labelWatch_.setInterval(kLabelWatchMs);
    connect(&labelWatch_, &QTimer::timeout, this, [this] { engine_->RefreshStatusLabel(); });
    // Runs for the window's whole life, so a script's count and end show even while no game text
    // arrives to trigger an update.
    labelWatch_.start();

    new WindowPlacer(this);

    // The support library is started here and shut down once, by MORVA_Done in closeEvent.
    MORVA_Init();
    // The component of the program folder, else the one installed with the program.
    std::string fendraFolder = ProgramFolder().toStdString();
    // When the component is neither in the program folder nor found with the installed files, the
    // program folder stays the search place, so the load error names it.
    if (!QFileInfo::exists(QDir(ProgramFolder()).filePath("libfendra.so"))) {
        const auto installed = FindInstalledFile(ExecutableFolder(), "libfendra.so");
        if (!installed.empty()) fendraFolder = installed.parent_path().string();
    }
    // A failed load leaves twofish_ null and the reason in twofishError_, which TwofishStatus
    // reports.
    twofish_ = FendraLibrary::Load(fendraFolder, &twofishError_);
    // Menus start in their disconnected state.
    SetConnectedMenus(false);
}

frmMain::~frmMain() {
    team_->Close();
    disconnectWatch_.stop();
    // telnet_ is declared after socket_ and so is destroyed first; unbinding here leaves the
    // socket without a pointer to the session that is about to go.
    socket_.Bind(nullptr);
}

QString frmMain::ProgramFolder() const {
    // An empty program folder in the game settings falls back to the process's current directory.
    return state_.game.programFolder.empty() ? QDir::currentPath()
                                             : QString::fromStdString(state_.game.programFolder);
}

QString frmMain::MacrosIniPath() const { return QDir(ProgramFolder()).filePath("macros.ini"); }

void frmMain::BuildPanel() {
    panel_ = new QGroupBox("Current Status", this);
    panel_->setObjectName("CurrentStatus");
    auto* layout = new QVBoxLayout(panel_);
    // A generic lambda, so each table can be passed with its own length; rows count from 0 in each
    // grid.
    auto addRows = [this](QGridLayout* grid, const auto& rows) {
        int r = 0;
        for (const PanelRow& row : rows) {
            auto* value = new QLabel("0", panel_);
            value->setObjectName(LabelName(row.label));
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A click must leave the keyboard with the terminal; the value is copied through
            // the label's context menu instead of by selecting it.
            value->setTextInteractionFlags(Qt::NoTextInteraction);
            value->setFocusPolicy(Qt::NoFocus);
            value->setContextMenuPolicy(Qt::ActionsContextMenu);
            auto* copy = new QAction("Copy", value);
            connect(copy, &QAction::triggered, value,
                    [value] { QApplication::clipboard()->setText(value->text()); });
            value->addAction(copy);
            // Stored at the label's integer value, where PanelLabelWidget and SetPanelValue look
            // it up.
            mc_[static_cast<int>(row.label)] = value;
            grid->addWidget(new QLabel(row.caption, panel_), r, 0);
            grid->addWidget(value, r, 1);
            ++r;
        }
    };
    auto* ship = new QGridLayout;
    addRows(ship, kShipRows);
    layout->addLayout(ship);
    auto* holds = new QGroupBox("Holds Status", panel_);
    auto* holdGrid = new QGridLayout(holds);
    addRows(holdGrid, kHoldRows);
    layout->addWidget(holds);
    auto* devices = new QGridLayout;
    addRows(devices, kDeviceRows);
    layout->addLayout(devices);

    // Script status, replaced through SetStatusLabel.
    label16_ = new QLabel("No Script Running", panel_);
    label16_->setObjectName("Label16");
    label16_->setAlignment(Qt::AlignCenter);
    label16_->setWordWrap(true);
    label16_->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(label16_);
    layout->addStretch();

    auto* hide = new QPushButton("H  I  D E", panel_);
    hide->setObjectName("cmdHide");
    hide->setFocusPolicy(Qt::NoFocus);
    connect(hide, &QPushButton::clicked, this, [this] { ApplyPanelVisible(false); });
    layout->addWidget(hide);
    panel_->setMinimumWidth(170);
    panel_->setMaximumWidth(230);

    showButton_ = new QPushButton(Vertical("SHOW  INTERFACE"), this);
    showButton_->setObjectName("cmdShow");
    showButton_->setAccessibleName("SHOW INTERFACE");
    showButton_->setToolTip("Show the status panel");
    showButton_->setFocusPolicy(Qt::NoFocus);
    showButton_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Room for one column of characters: two widths of 'W' plus 6 pixels, e.g. 2 × 9 + 6 = 24
    // pixels.
    showButton_->setFixedWidth(showButton_->fontMetrics().horizontalAdvance('W') * 2 + 6);
    connect(showButton_, &QPushButton::clicked, this, [this] { ApplyPanelVisible(true); });
}

// Showing or hiding the panel changes the terminal's width, so the terminal is refitted, and the
// keyboard goes back to it because the button took the click.
void frmMain::ApplyPanelVisible(bool visible) {
    panel_->setVisible(visible);
    showButton_->setVisible(!visible);
    FitTerminalToWindow();
    FocusTerminal();
}

// isHidden reflects the panel's own setting, also before the window is first shown, where
// isVisible would be false.
bool frmMain::PanelVisible() const { return !panel_->isHidden(); }

void frmMain::Display() {
    // Without a screen for the window the primary one is used, and without any screen a 1024 × 768
    // area is assumed.
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QFont font = TerminalWidget::fontForScreenWidth(area.width());
    font.setBold(false);
    terminal_->setTerminalFont(font);
    terminal_->setNumbered(TerminalWidget::kSetting36, 4);

    // Left edge, full width, from 14.7 % down to 95.95 % of the screen height.
    const int top = area.top() + qRound(area.height() * 0.147);
    // With a screen area 1000 pixels high starting at 0: top = 147 and height = qRound(812.5) =
    // 813, so the window ends at 960, the 95.95 %.
    const int height = qRound(area.height() * 0.8125);
    resize(area.width(), height);
    move(area.left(), top);

    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 1000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    show();
    // Fitted after show(), because FitTerminalToWindow does nothing while the terminal is not
    // visible.
    FitTerminalToWindow();
    FocusTerminal();
}

void frmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A minimized or full-screen window keeps the terminal's sizes as they are.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowFullScreen)) return;
    ResizeForGame();
}

void frmMain::ResizeForGame() {
    const auto& g = state_.game;
    if (g.screenRows > 0 && g.screenColumns > 0) {
        // Auto-size is off while the game's rows and columns are set and back on afterwards; while
        // it is on, FitTerminalToWindow leaves the terminal alone.
        terminal_->setAutoSize(false);
        terminal_->setRows(g.screenRows);
        terminal_->setColumns(g.screenColumns);
        terminal_->setAutoSize(true);
        if (resizeMessageCenter) resizeMessageCenter();
    } else {
        // Without game sizes, auto-size stays off and the rows and columns follow the window.
        terminal_->setAutoSize(false);
        FitTerminalToWindow();
    }
    terminal_->setHistoryLines(terminal_->Rows() * 10);
}

void frmMain::FitTerminalToWindow() {
    const auto& g = state_.game;
    // A hidden terminal has no real size yet; it keeps its rows and columns until shown.
    if ((g.screenRows > 0 && g.screenColumns > 0) || terminal_->autoSize() || !terminal_->isVisible())
        return;
    const QSize cell = terminal_->cellSize();
    const QSize area = terminal_->viewport()->size();
    if (cell.width() <= 0 || cell.height() <= 0 || area.isEmpty()) return;
    // E.g. a viewport of 800 × 480 with 10 × 20 cells gives 24 rows and 80 columns; max keeps at
    // least one of each when the viewport is smaller than a cell.
    const int rows = std::max(1, area.height() / cell.height());
    const int columns = std::max(1, area.width() / cell.width());
    // Only a changed count is set, so a resize that keeps the count leaves the terminal untouched.
    if (rows != terminal_->Rows()) terminal_->setRows(rows);
    if (columns != terminal_->Columns()) terminal_->setColumns(columns);
    terminal_->setHistoryLines(terminal_->Rows() * 10);
}

void frmMain::FocusTerminal() { terminal_->setFocus(Qt::OtherFocusReason); }

void frmMain::closeEvent(QCloseEvent* event) {
    // A game left by accident costs the player: leaving a connected game is confirmed.
    if (!closing_ && telnet_.Connected() &&
        AskAttention(this,
                     "You are connected to " + QString::fromStdString(telnet_.HostName()) +
                         ". Disconnect and exit?",
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        event->ignore();
        return;
    }
    // Runs once: after the first accepted close, further close events skip both the question and
    // this shutdown.
    if (!closing_) {
        closing_ = true;
        if (telnet_.Connected()) DisconnectSession();
        lblStatus_->clear();
        // The log is stopped before the engine ends its log line.
        if (log_.Open()) log_.Stop();  // ends the last, partial line
        engine_->EndLogLine();
        disconnectWatch_.stop();
        MORVA_Done();
    }
    event->accept();
    QApplication::quit();
}

// ---- UserSide ----

void frmMain::SetStatusLabel(const std::string& text) {
    label16_->setText(FromGame(text));
}

// A label with no widget is ignored. PanelColour::Default leaves the style sheet untouched, so the
// label keeps the colour it last had.
void frmMain::SetPanelValue(PanelLabel label, const PanelValue& value) {
    QLabel* l = PanelLabelWidget(label);
    if (!l) return;
    l->setText(FromGame(value.text));
    switch (value.colour) {
    case PanelColour::Default: break;
    case PanelColour::Red: l->setStyleSheet("color: #d00000;"); break;
    case PanelColour::Green: l->setStyleSheet("color: #00a000;"); break;
    case PanelColour::Blue: l->setStyleSheet("color: #0000d0;"); break;
    case PanelColour::DarkGreen: l->setStyleSheet("color: #006000;"); break;
    }
}

void frmMain::SetStatusLine(const std::string& text) {
    lblStatus_->setText(FromGame(text));
}

QString frmMain::StatusText() const { return lblStatus_->text(); }

// Empty while the log label is hidden, i.e. while no log runs.
QString frmMain::LogStatusText() const { return lblLog_->isHidden() ? QString() : lblLog_->text(); }

void frmMain::SetMessageCenterTitle(const std::string& title) {
    // Forwarded only when the Message Center has set its hook; otherwise the title is dropped.
    if (messageCenterTitle) messageCenterTitle(title);
}

void frmMain::addText(int category, const std::string& text) {
    // Forwarded only when the Message Center has set its hook; otherwise the text is dropped.
    if (messageCenterText) messageCenterText(category, text);
}

MessageAnswer frmMain::MessageBox(const std::string& title, const std::string& text,
                                  MessageButtons buttons, MessageIcon icon) {
    QMessageBox::Icon qicon = QMessageBox::Information;
    switch (icon) {
    case MessageIcon::Information: qicon = QMessageBox::Information; break;
    case MessageIcon::Exclamation: qicon = QMessageBox::Warning; break;
    case MessageIcon::Critical: qicon = QMessageBox::Critical; break;
    case MessageIcon::Question: qicon = QMessageBox::Question; break;
    }
    QMessageBox::StandardButtons b = QMessageBox::Ok;
    switch (buttons) {
    case MessageButtons::Ok: b = QMessageBox::Ok; break;
    case MessageButtons::OkCancel: b = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MessageButtons::YesNo: b = QMessageBox::Yes | QMessageBox::No; break;
    case MessageButtons::YesNoCancel:
        b = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    // An Ok-only box is modeless and the answer is always Ok, returned at once.
    if (buttons == MessageButtons::Ok) {
        // Nothing waits for the answer: the box stays up while the game goes on and every chunk
        // is shown and captured as it comes.
        auto* notice = new QMessageBox(qicon, FromGame(title), FromGame(text), b, this);
        notice->setObjectName("gameNotice");
        // The box deletes itself when closed, since nothing keeps its pointer.
        notice->setAttribute(Qt::WA_DeleteOnClose);
        notice->show();
        return MessageAnswer::Ok;
    }
    // Other button sets block until answered; any result that is not Cancel, Yes or No maps to Ok.
    QMessageBox box(qicon, FromGame(title), FromGame(text), b, this);
    switch (box.exec()) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return MessageAnswer::Ok;
    }
}

void frmMain::SetCaptureFile(const std::string& path) {
    terminal_->setCaptureFile(QString::fromStdString(path));
}

frmProgressBar* frmMain::Progress() {
    // Created on first use; progress_ is a QPointer, so a deleted window is created again and
    // reconnected.
    if (!progress_) {
        progress_ = new frmProgressBar(this);
        // Escape or the close button of the CIM window ends the download.
        connect(progress_, &QDialog::rejected, this, [this] { engine_->StopCim(); });
    }
    return progress_;
}

void frmMain::SetProgressTitle(const std::string& title) {
    Progress()->setWindowTitle(FromGame(title));
}
void frmMain::SetProgressLabel(const std::string& label) {
    Progress()->SetLabel(FromGame(label));
}
void frmMain::SetProgressBarVisible(bool visible) { Progress()->SetBarVisible(visible); }
void frmMain::SetProgressValue(int value) { Progress()->SetValue(value); }
void frmMain::ShowProgress(bool visible) { Progress()->setVisible(visible); }

void frmMain::SetBusy(bool busy) {
    // Override cursors stack, so each SetBusy(true) needs a matching SetBusy(false) to bring the
    // normal cursor back.
    if (busy)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void frmMain::ProcessEvents() { QCoreApplication::processEvents(); }

void frmMain::ShowAnalyzeCim() {
    // Only when the analysis window has registered its hook.
    if (analyzeCim) analyzeCim();
}

}  // namespace morva
