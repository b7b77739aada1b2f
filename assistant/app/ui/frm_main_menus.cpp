// The menus and the toolbar of the main window.
#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QToolBar>

#include "attention.h"
#include "core/program_folder.h"
#include "database/game_registry.h"
#include "frm_macros.h"
#include "frm_main.h"
#include "frm_select_log.h"
#include "help_window.h"
#include "info_dialogs.h"
#include "options_dialog.h"
#include "team_options.h"
#include "team_watch.h"
#include "terminal_widget.h"

namespace morva {

namespace {

// A toolbar picture: a rounded tile with a short mark.
QIcon TileIcon(const QString& mark, const QColor& colour) {
    // A 32 × 32 transparent picture; the 29-pixel tile starts 1.5 pixels in so its outline stays
    // inside, and marks of three or more characters use 10-pixel text, e.g. "CIM", while "PP" gets
    // 14 pixels.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(140));
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(mark.size() > 2 ? 10 : 14);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, mark);
    return QIcon(pixmap);
}

}  // namespace

// Entries given a key are recorded in keyed_ and open that key's window with `arg` when triggered;
// entries without a key get no handler here. keyed_ is a multi-hash, so "frmPaired" holds two menu
// entries and a toolbar button.
QAction* frmMain::AddEntry(QMenu* menu, const QString& caption, const QString& key, int arg,
                           const QKeySequence& shortcut) {
    QAction* action = menu->addAction(caption);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    if (!key.isEmpty()) {
        action->setData(key);
        keyed_.insert(key, action);
        connect(action, &QAction::triggered, this, [this, key, arg] { Open(key, arg); });
    }
    return action;
}

// A key with no opener does nothing; an exception thrown by an opener is caught here so it does
// not leave this handler.
void frmMain::Open(const QString& key, int arg) {
    auto it = openers_.find(key);
    if (it == openers_.end()) return;
    try {
        it.value()(arg);
    } catch (const std::exception&) {
        // A window that fails to open leaves the main window as it was.
    }
}

// A second opener for the same key replaces the first; entry states are refreshed at once.
void frmMain::SetOpener(const QString& key, Opener open) {
    openers_.insert(key, std::move(open));
    UpdateEntries();
}

void frmMain::UpdateEntries() {
    // A window that does not exist yet is never opened empty: its entries stay disabled.
    for (auto it = keyed_.begin(); it != keyed_.end(); ++it)
        it.value()->setEnabled(openers_.contains(it.key()));
    // A submenu whose entries are all disabled is disabled too.
    std::function<bool(QMenu*)> update = [&](QMenu* menu) {
        bool any = false;
        for (QAction* a : menu->actions()) {
            if (QMenu* sub = a->menu()) a->setEnabled(update(sub));
            any = any || (a->isEnabled() && !a->isSeparator());
        }
        return any;
    };
    // The top-level menus themselves stay enabled; only their entries and submenus change.
    for (QAction* top : menuBar()->actions())
        if (QMenu* menu = top->menu()) update(menu);
}

void frmMain::BuildMenus() {
    QMenuBar* bar = menuBar();

    QMenu* mConnect = bar->addMenu("&Connect");
    mnuRemote_ = mConnect->addAction("&Remote System");
    // F9: Shift+F1 to Shift+F12 are the macro keys, and the game has no use for F9.
    mnuRemote_->setShortcut(QKeySequence(Qt::Key_F9));
    connect(mnuRemote_, &QAction::triggered, this, &frmMain::ShowConnectDialog);
    mnuDisconnect_ = mConnect->addAction("&Disconnect");
    connect(mnuDisconnect_, &QAction::triggered, this, &frmMain::DisconnectSession);
    mConnect->addSeparator();
    QAction* exit = mConnect->addAction("E&xit");
    // Closing asks first while connected, then disconnects and clears the status line.
    connect(exit, &QAction::triggered, this, [this] { close(); });

    QMenu* mEdit = bar->addMenu("&Edit");
    QAction* copy = mEdit->addAction("&Copy");
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copy, &QAction::triggered, this, &frmMain::Copy);
    QAction* paste = mEdit->addAction("&Paste");
    // Ctrl+V and Shift+Insert both paste.
    paste->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    connect(paste, &QAction::triggered, this, &frmMain::Paste);

    QMenu* mMorva = bar->addMenu("&MORVA");
    AddEntry(mMorva, "&Run User Scripts", "frmScripts", 0, QKeySequence(Qt::Key_F2));
    QMenu* mCalc = mMorva->addMenu("&Calculators");
    AddEntry(mCalc, "Port &Builder", "calcPortBuilder");
    AddEntry(mCalc, "Cit&adel Builder", "calcCitadelBuilder");
    AddEntry(mCalc, "Quasar Cannon", "calcQuasarCannon");
    AddEntry(mCalc, "Ship Capture", "calcShipCapture");
    AddEntry(mMorva, "&Photon and Move", "frmPhoton");
    AddEntry(mMorva, "&Escape to Predetermined Sector", "escape", 0,
             QKeySequence(Qt::CTRL | Qt::Key_F3));
    // Not keyed, so it stays enabled; its check mark starts from the open game's setting.
    mnuPayTolls_ = mMorva->addAction("Pay All Tolls");
    mnuPayTolls_->setCheckable(true);
    mnuPayTolls_->setChecked(state_.game.payAllTolls);
    connect(mnuPayTolls_, &QAction::triggered, this, &frmMain::TogglePayAllTolls);
    mnuBlindTwarp_ = mMorva->addAction("Blind T-Warp Protection");
    mnuBlindTwarp_->setCheckable(true);
    // Kept only in the program state; unlike Pay All Tolls it is not written to the game database.
    mnuBlindTwarp_->setChecked(state_.blindTwarpProtection);
    connect(mnuBlindTwarp_, &QAction::triggered, this,
            [this](bool on) { state_.blindTwarpProtection = on; });
    AddEntry(mMorva, "Show Message &Center", "messageCenter");
    // Macros and Options have no key, so they are always enabled.
    mMorva->addAction("Macros...", this, &frmMain::ShowMacros);
    mMorva->addAction("Options...", this, &frmMain::ShowOptions);

    QMenu* mInfo = bar->addMenu("&Game Info");
    AddEntry(mInfo, "&Dead End Sectors", "frmDeadEnds", 0, QKeySequence(Qt::Key_F4));
    AddEntry(mInfo, "Show &Bubbles", "frmBubbles");
    AddEntry(mInfo, "Query For Enemy &Location", "frmHops");
    AddEntry(mInfo, "&Known Planets", "knownPlanets");
    AddEntry(mInfo, "K&nown Fighters", "knownFighters");
    AddEntry(mInfo, "Graphical Map", "frmMap", 0, QKeySequence(Qt::Key_F7));
    AddEntry(mInfo, "&TreeView Map", "frmTreeMap");
    AddEntry(mInfo, "&Sector Information", "sectorInformation", 0, QKeySequence(Qt::Key_F8));
    AddEntry(mInfo, "Ma&x'ed Out Ports", "maxedPorts");
    AddEntry(mInfo, "&Ports Under Construction", "portsUnderConstruction");
    AddEntry(mInfo, "S&how Class &0 Ports", "class0Ports");

    QMenu* mPlanet = bar->addMenu("&Planet");
    AddEntry(mPlanet, "&Colonize Planet", "frmColonize");
    AddEntry(mPlanet, "&Buy/Dump", "frmBuyDump");
    AddEntry(mPlanet, "B&uy Planetary Shields", "frmPlanetShields");
    QMenu* mMover = mPlanet->addMenu("Resource Mover");
    AddEntry(mMover, "&Same Sector Move Resources", "resourceMover");
    AddEntry(mMover, "Same Sector Move &Colonists", "colonistMover");
    AddEntry(mMover, "Multi-Sector Move &Resources", "multiResource");
    AddEntry(mMover, "&Multi-Sector Move Colonists", "multiColonist");

    QMenu* mTrading = bar->addMenu("&Trading");
    AddEntry(mTrading, "&Paired Port Trading", "frmPaired", 0);
    // The same key with arg 0 or 1 selects the single or the multi-hop variant.
    AddEntry(mTrading, "Multi-Hop Paired Port Trading", "frmPaired", 1);
    AddEntry(mTrading, "Mega Jettison", "frmMegaJettison");
    QMenu* mPortType = mTrading->addMenu("Show Port &Type");
    static const char* kClasses[] = {"BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};
    // kClasses[c - 1] is the triplet of class c, e.g. c = 3 gives "Show all SBB ports - Class &3",
    // opened with arg 3.
    for (int c = 1; c <= 8; ++c)
        AddEntry(mPortType, QString("Show all %1 ports - Class &%2").arg(kClasses[c - 1]).arg(c),
                 "portTypeList", c);
    AddEntry(mTrading, "Show P&aired Ports", "pairedPortList", 0, QKeySequence(Qt::Key_F5));

    QMenu* mEvil = bar->addMenu("E&vil");
    AddEntry(mEvil, "S&ell Steal Move", "frmSSM");
    AddEntry(mEvil, "&Sell Steal Transport", "frmSST");
    AddEntry(mEvil, "&Bust List", "frmBustList");
    AddEntry(mEvil, "S&how Evil Pairs", "evilPairList", 0, QKeySequence(Qt::Key_F6));

    QMenu* mMapping = bar->addMenu("&Mapping");
    AddEntry(mMapping, "&Start CIM", "startCim");
    AddEntry(mMapping, "&Offline CIM Processing", "offlineCim");
    AddEntry(mMapping, "&Run Zero Turn Mapping (ZTM)", "frmStartZTM", 0,
             QKeySequence(Qt::CTRL | Qt::Key_Z));
    AddEntry(mMapping, "&Auto Explore Universe", "autoExplore", 0,
             QKeySequence(Qt::CTRL | Qt::Key_E));
    AddEntry(mMapping, "&Ether Probe Explore", "etherProbe");

    QMenu* mUtil = bar->addMenu("&Utilities");
    // The same key with arg 0 for import and 1 for export.
    AddEntry(mUtil, "Import TW file (*.twx)", "twx", 0);
    AddEntry(mUtil, "Export TW file (*.twx)", "twx", 1);
    AddEntry(mUtil, "Switch Databases", "switchDatabases");
    mUtil->addSeparator();
    mnuStartLog_ = mUtil->addAction("&Start Log File", this, &frmMain::ShowLogDialog);
    mnuStopLog_ = mUtil->addAction("S&top Log File", this, &frmMain::StopLog);
    // Disabled until StartLog succeeds.
    mnuStopLog_->setEnabled(false);

    QMenu* mHelp = bar->addMenu("&Help");
    QAction* docs = mHelp->addAction("&Documentation", this, &frmMain::ShowHelp);
    docs->setShortcut(QKeySequence(Qt::Key_F1));
    mHelp->addAction("Obtaining Technical &Support...", this, &frmMain::ShowSupport);
    mHelp->addAction("&About MORVA", this, &frmMain::ShowAbout);

    // Start CIM is the engine's own download; it needs no other window.
    SetOpener("startCim", [this](int) { StartCim(); });
    SetOpener("switchDatabases", [this](int) { ShowSwitchDatabases(); });
    SetOpener("offlineCim", [this](int) {
        // The choices window opens only after the engine's processing returns true, and only if a
        // "cimChoices" opener exists.
        if (engine_->OfflineCimProcessing()) Open("cimChoices", 0);
    });
    UpdateEntries();
}

void frmMain::BuildToolbar() {
    // Each button shares its key with the menu entries through keyed_, so both are enabled and
    // disabled together.
    QToolBar* tools = addToolBar("Tools");
    tools->setObjectName("Toolbar");
    tools->setMovable(false);
    tools->setIconSize(QSize(28, 28));
    tools->setFocusPolicy(Qt::NoFocus);
    struct Button {
        const char* tip;
        const char* mark;
        QColor colour;
        const char* key;
        int arg;
    };
    const Button buttons[] = {
        {"Colonization", "Col", QColor(0x2e, 0x7d, 0x32), "frmColonize", 0},
        {"Paired Port", "PP", QColor(0x15, 0x65, 0xc0), "frmPaired", 0},
        {"Steal Sell Trade", "SST", QColor(0x8e, 0x24, 0xaa), "frmSST", 0},
        {"Bust List", "BL", QColor(0xc6, 0x28, 0x28), "frmBustList", 0},
        {"Start CIM", "CIM", QColor(0x00, 0x83, 0x8f), "startCim", 0},
        {"Quick Escape", "Esc", QColor(0xef, 0x6c, 0x00), "escape", 0},
    };
    for (const Button& b : buttons) {
        QAction* action = tools->addAction(TileIcon(b.mark, b.colour), b.tip);
        action->setToolTip(b.tip);
        keyed_.insert(b.key, action);
        // Key and arg are copied out of the loop's element, so the lambda holds values of its own.
        const QString key = b.key;
        const int arg = b.arg;
        connect(action, &QAction::triggered, this, [this, key, arg] {
            // Focus goes to the terminal first, so a window the opener shows takes it over.
            FocusTerminal();  // an opened window takes the focus after this
            Open(key, arg);
        });
    }
    // Not keyed, so the help button is always enabled.
    QAction* help = tools->addAction(TileIcon("?", QColor(0x45, 0x5a, 0x64)), "Help");
    help->setToolTip("Help");
    connect(help, &QAction::triggered, this, [this] {
        FocusTerminal();
        ShowHelp();
    });
    // BuildMenus has already registered its openers, so this gives the new buttons their states at
    // once, e.g. "Start CIM" enabled.
    UpdateEntries();
}

void frmMain::Starter() {
    starter_.Starter(state_, telnet_);
}

void frmMain::StartCim() {
    // The download starts with the next text the game sends. Requested while offline, it would
    // start on the login screens of the next connection and answer them with its keys.
    if (!telnet_.Connected()) {
        // Asks to connect instead of queuing the download.
        Attention(this, "The CIM download needs a connection to the game. Connect first, then "
                        "start it at the Command prompt.");
        return;
    }
    if (!engine_->StartCim()) return;  // not at the command prompt: the status line says so
    // Runs only after the engine accepted the start.
    Starter();
}

void frmMain::TogglePayAllTolls(bool checked) {
    state_.game.payAllTolls = checked;
    // The setting is saved to the registry only while a game is open; otherwise it lives in memory
    // only.
    if (!state_.game.currentGameName.empty())
        db::WriteGameColumn(ProgramFolder().toStdString(), state_.game.currentGameName,
                            db::GameColumn::PayAllTolls, checked ? 1 : 0);
}

void frmMain::ShowMacros() {
    // One window for the session: created on first use and raised on later calls; the QPointer
    // creates it anew after it was deleted.
    if (!macrosWindow_) macrosWindow_ = new frmMacros(macros_, MacrosIniPath(), this);
    macrosWindow_->show();
    macrosWindow_->raise();
    macrosWindow_->activateWindow();
}

void frmMain::ShowOptions() {
    if (!options_) {
        // The callbacks and the team tab are set up once, when the dialog is first created; the
        // Message Center sizes read 0 while it has no hooks.
        options_ = new OptionsDialog(state_, this);
        options_->terminalColumns = [this] { return terminal_->Columns(); };
        options_->terminalRows = [this] { return terminal_->Rows(); };
        options_->messageColumns = [this] { return messageCenterColumns ? messageCenterColumns() : 0; };
        options_->messageRows = [this] { return messageCenterRows ? messageCenterRows() : 0; };
        options_->resizeMain = [this] { ResizeForGame(); };
        options_->resizeMessageCenter = [this] {
            if (resizeMessageCenter) resizeMessageCenter();
        };
        teamTab_ = new TeamOptionsTab(options_);
        options_->Tabs()->addTab(teamTab_, "Team");
        options_->beforeSave = [this] {
            // A non-empty reason from the team tab is shown and the save is refused.
            if (const std::string why = teamTab_->Save(); !why.empty()) {
                Attention(options_, QString::fromStdString(why));
                return false;
            }
            // The team watch reopens only when team settings changed for the game that is open,
            // not for another game being edited.
            if (teamTab_->Changed() && options_->LoadedGame() == state_.game.currentGameName)
                team_->Open(state_.game.gameDatabasePath, state_.game.universeSize);
            return true;
        };
    }
    options_->Open();
    // The team tab reloads from the open game's database each time the dialog is shown.
    teamTab_->Load(state_.game.gameDatabasePath);
    options_->show();
    options_->raise();
    options_->activateWindow();
}

void frmMain::ShowLogDialog() {
    if (!logDialog_) {
        logDialog_ = new frmSelectLog(this);
        logDialog_->startLog = [this](const QString& path) { return StartLog(path); };
    }
    const std::string& folder = state_.game.gameFolder;
    // The folder is the game's own, else the program folder; the suggested name comes from the
    // game name and today's date.
    logDialog_->SetFolder(folder.empty() ? ProgramFolder() : QString::fromStdString(folder));
    const QDate today = QDate::currentDate();
    logDialog_->SetSuggestedName(QString::fromStdString(
        SuggestedLogName(state_.game.currentGameName, today.year(), today.month(), today.day())));
    logDialog_->show();
    logDialog_->raise();
    logDialog_->activateWindow();
}

bool frmMain::StartLog(const QString& path) {
    // On failure the menu states stay as they were and the dialog gets false.
    if (!log_.Start(path.toStdString())) return false;
    engine_->EndLogLine();
    mnuStartLog_->setEnabled(false);
    mnuStopLog_->setEnabled(true);
    // Absolute path, so the title and the status bar show where the file really is.
    ShowLogging(QFileInfo(path).absoluteFilePath());
    return true;
}

void frmMain::StopLog() {
    if (log_.Open()) {
        // The path is taken while the log is still open, before Stop.
        const QString path = QFileInfo(QString::fromStdString(log_.Path())).absoluteFilePath();
        log_.Stop();
        engine_->EndLogLine();
        mnuStartLog_->setEnabled(true);
        mnuStopLog_->setEnabled(false);
        ShowLogging({});
        Attention(this, "Log file " + path + " has been closed");
        return;
    }
    // With no log open, only the menu states are reset.
    mnuStartLog_->setEnabled(true);
    mnuStopLog_->setEnabled(false);
}

void frmMain::ShowLogging(const QString& path) {
    UpdateTitle();
    lblLog_->setText(path.isEmpty() ? QString() : "Logging to " + path);
    // The label is hidden when there is no path, which LogStatusText relies on.
    lblLog_->setVisible(!path.isEmpty());
}

void frmMain::ShowHelp() {
    // The program folder's own pages, else those installed with the program.
    QString page = QDir(ProgramFolder()).filePath("help/index.html");
    // The same search as for libfendra.so: the program folder first, then the installed files.
    if (!QFileInfo::exists(page)) {
        const auto installed = FindInstalledFile(ExecutableFolder(), "help/index.html");
        if (installed.empty()) {
            Attention(this, "The help pages are missing. They belong in " +
                                QDir(ProgramFolder()).filePath("help"));
            return;
        }
        page = QString::fromStdString(installed.string());
    }
    if (!help_) help_ = new HelpWindow(this);
    help_->ShowPage(page);
    help_->show();
    help_->raise();
    help_->activateWindow();
}

void frmMain::ShowSupport() {
    QString folder = QDir(ProgramFolder()).filePath("help");
    if (!QFileInfo::exists(folder + "/index.html")) {
        const auto installed = FindInstalledFile(ExecutableFolder(), "help/index.html");
        // An empty folder goes to the dialog when no help pages are found.
        folder = installed.empty() ? QString() : QString::fromStdString(installed.parent_path().string());
    }
    TechnicalSupport dialog(folder, this);
    dialog.exec();
}

QString frmMain::TwofishStatus() const {
    // The text names the error kept from the load when the component is missing.
    return twofish_ ? "Twofish component: libfendra.so loaded; team messages can be enciphered."
                    : "Twofish component not available (" + QString::fromStdString(twofishError_) +
                          "); team messages cannot be enciphered.";
}

void frmMain::ShowAbout() {
    AboutDialog dialog(TwofishStatus(), this);
    dialog.exec();
}

}  // namespace morva
