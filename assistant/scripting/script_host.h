// The script host (modREXX): starts user REXX scripts in the support library's runner, answers
// their commands (send, wait for text, dialogs, database queries, logging) and is fed every
// character of plain game text by the stream engine, so waits end and automatic responses fire
// as the text arrives. One script runs at a time.
//
// The runner calls back on its own thread; the host hands each command to the program's
// user-interface thread through the poster and answers it there (Callback). Windows, terminal and
// keys are reached through ScriptSide, so the host holds no window of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/program_state.h"

namespace morva {

namespace sql {
class Database;
}

class ScriptSide {
public:
    virtual ~ScriptSide() = default;
    // The terminal: write text (ANSI sequences interpreted), clear it, its screen text (every
    // row at full width followed by a CR) and its width.
    virtual void Write(const std::string& bytes) = 0;
    // A line of the script's SAY.
    virtual void Say(const std::string& line) { Write(line + "\r\n"); }
    virtual void ClearScreen() = 0;
    virtual std::string ScreenText() const = 0;
    virtual int Columns() const = 0;
    // One character to the game as typed (CITelnet.KeyPress with a text argument).
    virtual void KeyPress(const std::string& character) = 0;
    // Input box; nothing when cancelled.
    virtual std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                                const std::string& defaultText, bool password) = 0;
    enum class BoxStyle { Ok, Error, YesNo };
    // true for OK or Yes.
    virtual bool MessageBox(const std::string& text, const std::string& title, BoxStyle style) = 0;
    virtual void Beep() {}
    // The 100 ms pause after a beep (the window redrawn around it).
    virtual void Pause(int /*milliseconds*/) {}
    // The notification window ("ZocNotify"), closing itself after 3 s.
    virtual void Notify(const std::string& text) = 0;
    // The request window: the player picks one of the choices; `chosen` is called once, with its
    // index, or with -1 when the player closes the window without a choice.
    virtual void Request(const std::string& title, const std::vector<std::string>& choices,
                         std::function<void(int)> chosen) = 0;
    // Command 155: a line for the Message Center (colour 1).
    virtual void PostMessage(const std::string& text) = 0;
    // "ATTENTION" boxes of the start routine.
    virtual void Attention(const std::string& text) = 0;
    // "Script Done!" or "Script Done.  Error Code n": the end of a script.
    virtual void Done(const std::string& text) { MessageBox(text, "MORVA", BoxStyle::Ok); }
    // After the end of a script has been handled (the code as shown).
    virtual void ScriptEnded(int32_t /*code*/) {}
    // The terminal's cursor, counted from 0: column, row.
    virtual std::pair<int, int> Cursor() const { return {0, 0}; }
    // The connection to the game: up or not, the host it reaches, closing it.
    virtual bool Online() const { return false; }
    virtual std::string ConnectedTo() const { return {}; }
    virtual void Disconnect() {}
    // The clipboard's text; a side without a desktop keeps its own.
    virtual std::string Clipboard() const { return clipboard_; }
    virtual void SetClipboard(const std::string& text) { clipboard_ = text; }

private:
    std::string clipboard_;
};

class ScriptHost {
public:
    // Runs a function on the user-interface thread (queued, in order). Empty: run at once on the
    // caller's thread (only for a caller that answers from the runner's thread).
    using Poster = std::function<void(std::function<void()>)>;

    ScriptHost(ProgramState& state, ScriptSide& side, Poster poster = {});
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // Program start: clears the texts, the responses, lastLine and keyboardLocked.
    void Reset();

    // StartScript: the start routine. Returns whether a script runs afterwards (false when the
    // file could not be read); scriptRunning is set while it runs. argument is the script's ARG.
    bool StartScript(const std::string& path, const std::string& argument = {});
    // ESC: drops every wait and response, halts the script and releases a pending answer.
    void StopScript();
    bool Running() const;

    // The callback, on the user-interface thread.
    void Callback(int32_t command);
    // Step 8 of the stream engine: one character of plain game text.
    void FeedScriptChar(char c);

    bool KeyboardLocked() const { return keyboardLocked_; }
    const std::string& ReceivedText() const { return receivedText_; }
    const std::string& LastLine() const { return lastLine_; }
    const std::string& CaptureText() const { return captureText_; }

    // "^M" and the other caret escapes; lfMode makes ^M a line feed.
    static std::string DecodeCarets(std::string_view text, bool lfMode);
    // A text to look for in the received text, which holds no CR: carets decoded, a CR LF
    // (or a lone CR) becomes one LF.
    static std::string AsReceived(std::string_view text);
    // The value the last script gave EXIT or RETURN at its end (0 when none or not a number).
    int32_t ExitValue() const { return exitValue_; }

    static constexpr const char* kDefaultLogName = "morva_zoc.log";

private:
    struct Response {
        std::string key;
        std::string answer;
        std::size_t from = 0;  // where the next search starts (0-based)
    };

    void ConsumeReceived(std::size_t length, bool toLineEnd);
    bool FireResponses(bool newCharacterOnly);
    void SendKeys(const std::string& text);
    void ClearWaits();
    void EndOfScript();
    std::vector<std::string> ReadArgs() const;
    void Answer(const std::string& text);
    std::string WarpQuery(const char* table, const std::vector<std::string>& a);
    std::string PortQuery(const std::vector<std::string>& a);
    std::string GetInfo(const std::vector<std::string>& a) const;
    void Log(const std::string& rawText);
    void CloseLog();

    static void Trampoline(int32_t command);

    ProgramState& state_;
    ScriptSide& side_;
    Poster poster_;

    std::string receivedText_;
    std::string receivedRaw_;
    std::string lastLine_;
    std::vector<std::string> waitTexts_;
    bool waitingForAny_ = false;
    bool waitingForLine_ = false;
    std::vector<Response> responses_;
    std::string captureText_;
    bool captureOn_ = false;
    bool logOn_ = false;
    std::string logFileName_ = kDefaultLogName;
    std::ofstream logFile_;
    bool keyboardLocked_ = false;
    int32_t exitValue_ = 0;
    // When the last character of game text arrived (a wait for quiet measures from it).
    std::chrono::steady_clock::time_point lastReceived_ = std::chrono::steady_clock::now();
    std::unique_ptr<sql::Database> db_;
    // Counts starts and stops: a request window answered after its script was stopped is ignored.
    std::uint64_t generation_ = 0;
};

}  // namespace morva
