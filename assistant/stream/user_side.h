// The stream engine's view of the user's side: the main window, its status panel, the Message
// Center, the terminal's capture file and the CIM windows. The program implements it with Qt;
// tests and morva-cli use a quiet or recording implementation. Every member has a harmless
// default so that a partial implementation still runs the pipeline.
#pragma once

#include <string>

#include "program_state.h"

namespace morva {

enum class MessageIcon { Information, Exclamation, Critical, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

class UserSide {
public:
    virtual ~UserSide() = default;

    // Automation status label (Label16): "No Script Running", "Script Count: 1K" ...
    virtual void SetStatusLabel(const std::string& /*text*/) {}
    // One panel label changed; the value (text and colour) is also in ProgramState::panel.
    // Text is game text (code page 437 digits and letters only in practice).
    virtual void SetPanelValue(PanelLabel /*label*/, const PanelValue& /*value*/) {}
    // Bottom status line (lblStatus); the last-visit note is written here.
    virtual void SetStatusLine(const std::string& /*text*/) {}
    // Message Center: window title ("Route: ..." / "MORVA Message Center") and a line of text in
    // one of the five display categories (5 = "[MORVA INFO] " lines of the automations).
    virtual void SetMessageCenterTitle(const std::string& /*title*/) {}
    virtual void addText(int /*category*/, const std::string& /*text*/) {}
    // A message box with a title; returns the player's answer (Ok when there is no window). A box
    // with only Ok waits for nobody: the program shows it and the pipeline goes on at once.
    virtual MessageAnswer MessageBox(const std::string& /*title*/, const std::string& /*text*/,
                                     MessageButtons /*buttons*/ = MessageButtons::Ok,
                                     MessageIcon /*icon*/ = MessageIcon::Information) {
        return MessageAnswer::Ok;
    }

    // The terminal's capture file: a path starts appending every received byte to it (keeping
    // what it holds); "" stops and closes it.
    virtual void SetCaptureFile(const std::string& /*path*/) {}
    // Capture log of the player (menu "Start Log File"): whether one is open, a chunk's plain
    // text to append to it, and a line to end with CR LF.
    virtual bool LogFileOpen() const { return false; }
    virtual void AppendLog(const std::string& /*text*/) {}
    virtual void WriteLogLine(const std::string& /*text*/) {}

    // Progress window (frmProgressBar): title, label, bar 0..100, shown or hidden.
    virtual void SetProgressTitle(const std::string& /*title*/) {}
    virtual void SetProgressLabel(const std::string& /*label*/) {}
    virtual void SetProgressBarVisible(bool /*visible*/) {}
    virtual void SetProgressValue(int /*value*/) {}
    virtual void ShowProgress(bool /*visible*/) {}
    // Busy mouse pointer on or off.
    virtual void SetBusy(bool /*busy*/) {}

    // Lets pending window and socket events run once. A chunk that arrives meanwhile is shown,
    // and its steps wait for the current one's.
    virtual void ProcessEvents() {}

    // "Analyze CIM" (frmWhenCIM) after a finished download; shown without waiting.
    virtual void ShowAnalyzeCim() {}
};

}  // namespace morva
