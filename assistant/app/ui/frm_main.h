// frmMain: the main window. The terminal, the "Current Status" panel, the menus and toolbar,
// the status line and the disconnect watch; it is also the stream engine's user side.
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>

#include "app/capture_log.h"
#include "session/ci_telnet.h"
#include "app/macro_list.h"
#include "app/paste_queue.h"
#include "app/starter.h"
#include "core/program_state.h"
#include "stream/stream_engine.h"
#include "stream/user_side.h"
#include "qt_socket_port.h"
#include "terminal_port.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;

namespace morva {

class TeamWatch;
class TeamOptionsTab;

class TerminalWidget;
class FendraLibrary;
class frmConnect;
class frmMacros;
class frmSelectLog;
class frmProgressBar;
class HelpWindow;
class OptionsDialog;

class frmMain : public QMainWindow, public UserSide {
    Q_OBJECT
public:
    // Opens another subsystem's window; `arg` selects a variant (port class, multi-hop ...).
    using Opener = std::function<void(int arg)>;

    explicit frmMain(ProgramState& state, QWidget* parent = nullptr);
    ~frmMain() override;

    // Start-up: font, placement on the screen, one second of events, then shown.
    void Display();

    ProgramState& State() { return state_; }
    CITelnet& Telnet() { return telnet_; }
    QtSocketPort& Socket() { return socket_; }
    TerminalWidget* Terminal() { return terminal_; }
    // The Twofish component loaded from the program folder; null when it is missing, and the
    // assistant then works without encipherment. The message windows make their objects from it.
    const std::shared_ptr<FendraLibrary>& Twofish() const { return twofish_; }
    QString TwofishStatus() const;
    StreamEngine& Engine() { return *engine_; }
    StarterHub& Starters() { return starter_; }
    MacroList& Macros() { return macros_; }
    QString ProgramFolder() const;
    QString MacrosIniPath() const;

    // Makes the menu entries and buttons bound to `key` open that window (they are disabled
    // while no window is registered for them).
    void SetOpener(const QString& key, Opener open);
    bool HasOpener(const QString& key) const { return openers_.contains(key); }
    // Opens a registered window; nothing happens for a key without one.
    void OpenWindow(const QString& key, int arg = 0) { Open(key, arg); }
    // Script host: starts a script file (true when started) and stops the running one.
    std::function<bool(const std::string& path)> startScript;
    std::function<void()> stopScript;
    std::function<bool()> keyboardLocked;
    // Message Center ("messageCenter" opener) and the graphical map, when they exist.
    std::function<void()> closeGraphicalMap;
    // Empties the path-search arrays and marks them stale.
    std::function<void()> emptyPathArrays;
    std::function<void()> resizeMessageCenter;
    std::function<void(const std::string&)> messageCenterTitle;
    std::function<void(int, const std::string&)> messageCenterText;
    std::function<int()> messageCenterColumns;
    std::function<int()> messageCenterRows;
    std::function<void()> analyzeCim;
    // Clears expired busts of the open game.
    std::function<void()> clearOldBusts;

    // Runs Starter for the automation whose flags were just set.
    void Starter();

    // Connection dialog and the connection itself.
    frmConnect* ConnectDialog();
    void ShowConnectDialog();
    void ShowSwitchDatabases();
    // Opens the named game (its registry row becomes the current game settings).
    void OpenGame(const QString& name);
    // After a game was opened or switched to: window, menus, where the ship is, the title.
    void GameOpened();
    // The open game's team (status line, background sync).
    TeamWatch* Team() { return team_; }
    // "MORVA - <game>", with " (offline)" while not connected and the log's name while it runs.
    void UpdateTitle();
    // Lets go of the open game database before its file is deleted, reset or replaced.
    void ReleaseGameDatabase();
    // Runs `change`, which may delete or reset game database files, with the open game's file let
    // go of by the engine and by the team sync; the sync then starts again on what the file holds
    // (nothing when it went or has no team any more).
    void WhileGameDatabaseReleased(const std::function<void()>& change);
    // Connects to host:port for the game; true when the connection came up.
    bool ConnectTo(const QString& host, const QString& port, const QString& emulation,
                   const QString& gameName);
    void DisconnectSession();
    QString StatusText() const;
    QString LogStatusText() const;
    // A passing notice of the status bar (macro keys, paste), empty when none shows.
    QString NoticeText() const;
    QAction* RemoteSystemAction() { return mnuRemote_; }
    QAction* DisconnectAction() { return mnuDisconnect_; }
    QAction* PayAllTollsAction() { return mnuPayTolls_; }

    // Terminal sizes: the game's rows and columns, or what the window leaves room for.
    void ResizeForGame();
    void ApplyPanelVisible(bool visible);
    bool PanelVisible() const;

    // Key handlers of the terminal.
    void TerminalKeyPressed(int& code);
    void TerminalKeyDown(int key, Qt::KeyboardModifiers modifiers);

    void Copy();
    // Into the focused field; in the terminal the clipboard's text goes to the game as typed keys.
    void Paste();
    bool PastePending() const { return !paste_.Empty(); }
    // Capture log.
    bool StartLog(const QString& path);
    void StopLog();
    // The log's path in the title and the status bar while it runs; empty when it stops.
    void ShowLogging(const QString& path);
    bool LogRunning() const { return log_.Open(); }

    QLabel* PanelLabelWidget(PanelLabel label) { return mc_[static_cast<int>(label)]; }
    QLabel* StatusLabel16() { return label16_; }

    // UserSide.
    void SetStatusLabel(const std::string& text) override;
    void SetPanelValue(PanelLabel label, const PanelValue& value) override;
    void SetStatusLine(const std::string& text) override;
    void SetMessageCenterTitle(const std::string& title) override;
    void addText(int category, const std::string& text) override;
    MessageAnswer MessageBox(const std::string& title, const std::string& text,
                             MessageButtons buttons, MessageIcon icon) override;
    void SetCaptureFile(const std::string& path) override;
    bool LogFileOpen() const override { return log_.Open(); }
    void AppendLog(const std::string& text) override { log_.Append(text); }
    void WriteLogLine(const std::string& text) override { log_.WriteLine(text); }
    void SetProgressTitle(const std::string& title) override;
    void SetProgressLabel(const std::string& label) override;
    void SetProgressBarVisible(bool visible) override;
    void SetProgressValue(int value) override;
    void ShowProgress(bool visible) override;
    void SetBusy(bool busy) override;
    void ProcessEvents() override;
    void ShowAnalyzeCim() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildPanel();
    void BuildMenus();
    void BuildToolbar();
    QAction* AddEntry(QMenu* menu, const QString& caption, const QString& key = {}, int arg = 0,
                      const QKeySequence& shortcut = {});
    void Open(const QString& key, int arg);
    void UpdateEntries();
    void ShowMacros();
    void ShowOptions();
    void ShowLogDialog();
    void StartCim();
    void TogglePayAllTolls(bool checked);
    void ShowHelp();
    void ShowSupport();
    void ShowAbout();
    void WatchConnection();
    void SendPasteSlice();
    void SetConnectedMenus(bool connected);
    void ShowStatus(const std::string& text);
    void Notice(const std::string& text);
    // A line of the program's own below the game's text.
    void TerminalNote(const std::string& text);
    void FitTerminalToWindow();
    void FocusTerminal();
    frmProgressBar* Progress();

    ProgramState& state_;
    QtSocketPort socket_;
    TerminalWidget* terminal_ = nullptr;
    std::unique_ptr<TerminalWidgetPort> termPort_;
    CITelnet telnet_;
    std::unique_ptr<StreamEngine> engine_;
    std::shared_ptr<FendraLibrary> twofish_;
    std::string twofishError_;
    StarterHub starter_;
    MacroList macros_;
    CaptureLog log_;
    QTimer disconnectWatch_;
    QTimer labelWatch_;
    PasteQueue paste_;
    QTimer pasteTimer_;

    QGroupBox* panel_ = nullptr;
    QPushButton* showButton_ = nullptr;
    QLabel* lblStatus_ = nullptr;
    QLabel* lblLog_ = nullptr;
    TeamWatch* team_ = nullptr;
    TeamOptionsTab* teamTab_ = nullptr;
    QLabel* label16_ = nullptr;
    std::array<QLabel*, kPanelLabelCount> mc_{};

    QAction* mnuRemote_ = nullptr;
    QAction* mnuDisconnect_ = nullptr;
    QAction* mnuPayTolls_ = nullptr;
    QAction* mnuBlindTwarp_ = nullptr;
    QAction* mnuStartLog_ = nullptr;
    QAction* mnuStopLog_ = nullptr;
    QMultiHash<QString, QAction*> keyed_;
    QHash<QString, Opener> openers_;

    QPointer<frmConnect> connect_;
    QPointer<frmMacros> macrosWindow_;
    QPointer<frmSelectLog> logDialog_;
    QPointer<frmProgressBar> progress_;
    QPointer<OptionsDialog> options_;
    QPointer<HelpWindow> help_;
    bool closing_ = false;
};

}  // namespace morva
