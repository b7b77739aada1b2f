/*
 * Runs one user REXX script at a time in the support library's runner and answers the commands it
 * calls back with. Commands reach Callback through Trampoline, either directly or through the
 * poster. Game text arrives one character at a time through FeedScriptChar, which completes waits
 * and fires automatic responses. Both paths share the received text, the waits and the responses,
 * and each guards that state with the runner's data lock (Lock). A wait command either answers at
 * once from text already received or leaves a flag that FeedScriptChar later completes.
 */
#include "script_host.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <mutex>
#include <sstream>

#include "morva_support.h"
#include "sqlite_db.h"

namespace morva {

namespace {

// Guards gHost, which the runner's thread reads in Trampoline while the constructor and destructor
// set and clear it.
std::mutex gHostMutex;
// The one host callbacks reach: a newly constructed host replaces any earlier one, and a destroyed
// host clears it only if it is still the registered one.
ScriptHost* gHost = nullptr;

// Casting through unsigned char keeps bytes above 127 valid arguments to std::toupper.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A whole number as the forms read one: optional blanks and sign, then digits.
std::optional<long long> WholeNumber(const std::string& text) {
    // Only spaces count as blanks. " +42 " gives 42 and "-7" gives -7, because from_chars reads
    // the minus itself. "4 2", "" and all spaces give nothing, as does a value outside long long.
    std::size_t i = text.find_first_not_of(' ');
    if (i == std::string::npos) return std::nullopt;
    const std::size_t end = text.find_last_not_of(' ') + 1;
    if (text[i] == '+') ++i;
    long long value = 0;
    auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + end, value);
    if (ec != std::errc() || ptr != text.data() + end) return std::nullopt;
    return value;
}

// Holds the runner's data lock for one scope: WaitForData on construction and ReleaseData on
// destruction, so every exit from the scope releases it.
struct Lock {
    Lock() { MORVAScripting_WaitForData(0); }
    ~Lock() { MORVAScripting_ReleaseData(); }
};

// Sets the answer to the current command; Callback clears the answer first, so a command that
// never calls this answers an empty string.
void Result(const std::string& text) { MORVAScripting_SetResult(text.c_str(), 0); }

// Only uppercase hex is accepted; 'a' to 'f' give -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

ScriptHost::ScriptHost(ProgramState& state, ScriptSide& side, Poster poster)
    : state_(state), side_(side), poster_(std::move(poster)) {
    // Registers this host as the target of every runner callback.
    std::lock_guard lock(gHostMutex);
    gHost = this;
}

ScriptHost::~ScriptHost() {
    // A running script is killed and the runner cleaned up before the host unregisters itself.
    if (MORVAScripting_ScriptRunning() == 1) {
        MORVAScripting_KillScript();
        MORVAScripting_Cleanup();
    }
    std::lock_guard lock(gHostMutex);
    if (gHost == this) gHost = nullptr;
}

// Called on the runner's thread for each command the script issues.
void ScriptHost::Trampoline(int32_t command) {
    ScriptHost* host;
    {
        std::lock_guard lock(gHostMutex);
        host = gHost;
    }
    // With no registered host the command is dropped here.
    if (!host) return;
    // Without a poster the command is answered on the runner's own thread.
    if (!host->poster_) {
        host->Callback(command);
        return;
    }
    // gHost is read again when the posted function runs, so a host whose destructor cleared gHost
    // in the meantime is not called.
    host->poster_([command] {
        std::unique_lock lock(gHostMutex);
        ScriptHost* h = gHost;
        lock.unlock();
        if (h) h->Callback(command);
    });
}

void ScriptHost::Reset() {
    // Waits, capture, log and database are left as they are.
    receivedText_.clear();
    receivedRaw_.clear();
    responses_.clear();
    lastLine_.clear();
    keyboardLocked_ = false;
}

bool ScriptHost::Running() const { return MORVAScripting_ScriptRunning() == 1; }

bool ScriptHost::StartScript(const std::string& path, const std::string& argument) {
    // Already running: the running script is untouched and true is returned, since a script still
    // runs afterwards.
    if (MORVAScripting_ScriptRunning() == 1) {
        side_.Attention("Error!  Script already running!");
        return true;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        side_.Attention("Cannot read the script " + path);
        state_.scriptRunning = false;
        return false;
    }
    // Per-script state is reset before the text is read; the log name returns to the default and
    // any open log is closed.
    state_.scriptCount = 0;
    receivedText_.clear();
    receivedRaw_.clear();
    captureText_.clear();
    captureOn_ = false;
    logFileName_ = kDefaultLogName;
    CloseLog();

    std::string text, line;
    // Line ends become CR LF whatever the file used: "a\nb\r\n" becomes "a\r\nb\r\n", and a last
    // line without an end gets one.
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line + "\r\n";
    }
    // The game database is opened read-only only when a path is set; a failed open leaves db_
    // empty, and the database commands then answer their fallbacks.
    db_.reset();
    if (!state_.game.gameDatabasePath.empty()) {
        try {
            db_ = std::make_unique<sql::Database>(
                sql::Database::Open(state_.game.gameDatabasePath, sql::OpenMode::ReadOnly));
        } catch (const std::exception&) {
            db_.reset();  // commands 150 to 152 then leave their results as set
        }
    }
    keyboardLocked_ = false;
    state_.scriptRunning = true;
    // A new generation makes request windows still open from an earlier script ignore their
    // answers.
    ++generation_;
    MORVAScripting_Init(&ScriptHost::Trampoline);
    // An empty argument is passed as null rather than as an empty string.
    MORVAScripting_StartWithArg(path.c_str(), text.c_str(), argument.empty() ? nullptr : argument.c_str());
    return true;
}

void ScriptHost::ClearWaits() {
    waitingForAny_ = false;
    waitingForLine_ = false;
    waitTexts_.clear();
}

void ScriptHost::StopScript() {
    {
        // Waits and responses are dropped under the runner's lock and the received text is kept.
        // The kill comes after the lock is released, and a runner still waiting for an answer is
        // then released.
        Lock lock;
        ClearWaits();
        captureOn_ = false;
        responses_.clear();
    }
    ++generation_;
    MORVAScripting_KillScript();
    if (MORVAScripting_StillWaiting() == 1) MORVAScripting_SignalMORVAComplete();
    state_.scriptRunning = false;
}

std::vector<std::string> ScriptHost::ReadArgs() const {
    std::vector<std::string> args;
    const int32_t n = MORVAScripting_GetArgCount();
    for (int32_t i = 0; i < n; ++i) {
        // Each buffer is sized from GetArgSize, with a negative size counting as 0, and is filled
        // in place by GetArg.
        std::string buffer(static_cast<std::size_t>(std::max(0, MORVAScripting_GetArgSize(i))), ' ');
        MORVAScripting_GetArg(buffer.data(), i);
        args.push_back(std::move(buffer));
    }
    return args;
}

void ScriptHost::Answer(const std::string& text) { Result(text); }

void ScriptHost::SendKeys(const std::string& text) {
    // One KeyPress per byte, in order; no caret decoding happens here.
    for (char c : text) side_.KeyPress(std::string(1, c));
}

// "^^" gives '^', "^M" gives CR or, in lfMode, LF, "^J" gives LF, and letters are accepted in
// either case. "AB^" keeps its trailing caret.
std::string ScriptHost::DecodeCarets(std::string_view t, bool lfMode) {
    std::string out;
    out.reserve(t.size());
    std::size_t i = 0;
    while (i < t.size()) {
        // A caret as the last character has no code after it, so it is copied as is.
        if (t[i] != '^' || i + 1 >= t.size()) {
            out += t[i++];
            continue;
        }
        const char n = t[i + 1];
        char decoded = 0;
        switch (n) {
        case '^': decoded = '^'; break;
        case 'G': case 'g': decoded = 7; break;
        case 'H': case 'h': decoded = 8; break;
        case 'I': case 'i': decoded = 9; break;
        case '[': decoded = 27; break;
        case 'M': case 'm': decoded = lfMode ? 10 : 13; break;
        case 'J': case 'j': decoded = 10; break;
        case '~': decoded = 30; break;
        case '(':
            // "^(hh)" takes exactly two uppercase hex digits: "^(1B)" adds one byte of value 27
            // and skips all five characters, while anything else only copies the caret.
            if (i + 4 < t.size() && t[i + 4] == ')' && HexDigit(t[i + 2]) >= 0 && HexDigit(t[i + 3]) >= 0) {
                out += static_cast<char>(HexDigit(t[i + 2]) * 16 + HexDigit(t[i + 3]));
                i += 5;
                continue;
            }
            break;
        default: break;
        }
        // Every known code decodes to a non-zero byte, so 0 marks an unknown one. Only the caret
        // is copied and the next character is read again as text, so "^x" stays "^x".
        if (n == '(' || (decoded == 0 && n != '^')) {
            out += t[i++];  // a lone caret is copied
            continue;
        }
        out += decoded;
        i += 2;
    }
    return out;
}

std::string ScriptHost::AsReceived(std::string_view text) {
    // "A^M^JB" and "A^MB" both give "A\nB": a CR before an LF is dropped, and a lone CR becomes an
    // LF.
    const std::string decoded = DecodeCarets(text, false);
    std::string out;
    for (std::size_t i = 0; i < decoded.size(); ++i) {
        if (decoded[i] != '\r') out += decoded[i];
        else if (i + 1 >= decoded.size() || decoded[i + 1] != '\n') out += '\n';
    }
    return out;
}

void ScriptHost::Log(const std::string& rawText) {
    // Only while logging is on and the file is open. Each LF is written as CR LF, and each call
    // flushes, so the file is current after every write.
    if (!logOn_ || !logFile_.is_open()) return;
    for (char c : rawText) {
        if (c == '\n') logFile_.put('\r');
        logFile_.put(c);
    }
    logFile_.flush();
}

void ScriptHost::CloseLog() {
    if (logFile_.is_open()) logFile_.close();
    logOn_ = false;
}

void ScriptHost::ConsumeReceived(std::size_t length, bool toLineEnd) {
    // receivedText_ and receivedRaw_ always change together, holding the same bytes with the first
    // upper-cased, so one length cuts both. With toLineEnd the cut extends through the next LF at
    // or after length, or to the end.
    length = std::min(length, receivedText_.size());
    if (toLineEnd) {
        const std::size_t lf = receivedText_.find('\n', length);
        length = lf == std::string::npos ? receivedText_.size() : lf + 1;
    }
    Log(receivedRaw_.substr(0, length));
    // The line keeps the case it was received in; only the matching ignores case.
    std::string consumed = receivedRaw_.substr(0, length);
    receivedText_.erase(0, length);
    receivedRaw_.erase(0, length);
    // Response search positions shift left with the text; a position inside the consumed part goes
    // to 0.
    for (Response& r : responses_) r.from = r.from > length ? r.from - length : 0;
    // The part after the last line feed; a line feed at the very end does not count.
    std::string_view body(consumed);
    // Consumed "abc\ndef\n" and "abc\ndef" both leave "def", "abc\n" leaves "abc", and a lone "\n"
    // leaves an empty line.
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    const std::size_t lf = body.rfind('\n');
    lastLine_ = std::string(lf == std::string_view::npos ? body : body.substr(lf + 1));
}

// Returns whether any response fired; callers repeat it until none does.
bool ScriptHost::FireResponses(bool newCharacterOnly) {
    bool fired = false;
    const std::size_t size = receivedText_.size();
    for (Response& r : responses_) {
        // Firing moves from to the end of its match, so the same text cannot fire a key twice and
        // the callers' repeat loops end.
        if (r.key.empty() || r.from >= size || size - r.from < r.key.size()) continue;
        // As text arrives, only a match ending at the new character can be new; searching the
        // whole unconsumed text each time would grow with its square.
        const std::size_t at = newCharacterOnly
                                   ? (receivedText_.compare(size - r.key.size(), r.key.size(), r.key) == 0
                                          ? size - r.key.size()
                                          : std::string::npos)
                                   : receivedText_.find(r.key, r.from);
        // A match ending at the newest character is checked in one compare; otherwise the first
        // match at or after from is found.
        if (at == std::string::npos) continue;
        SendKeys(r.answer);
        // Past the match, so one text answers once.
        r.from = at + r.key.size();
        fired = true;
    }
    return fired;
}

void ScriptHost::FeedScriptChar(char c) {
    Lock lock;
    // The arrival time lets command 125 measure how long the game has been quiet.
    lastReceived_ = std::chrono::steady_clock::now();
    // The script's own buffer holds the text as received, line ends and all.
    if (captureOn_) captureText_ += c;
    // When the runner no longer waits, for example after a timeout, stale waits are dropped so a
    // late match answers nothing.
    if (MORVAScripting_StillWaiting() != 1) ClearWaits();
    // The LF is not yet stored here, so consuming everything leaves lastLine_ as the line it ends.
    // A blank line keeps the wait going, and the LF is then stored like any other character.
    if (c == '\n' && waitingForLine_) {
        ConsumeReceived(receivedText_.size(), false);
        if (!lastLine_.empty()) {
            waitingForLine_ = false;
            Result("");
            MORVAScripting_SignalMORVAComplete();
            return;
        }
    }
    // A CR is never stored in the matched text or the raw copy, although the capture above kept
    // it.
    if (c == '\r') return;
    receivedText_ += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    receivedRaw_ += c;
    // Responses fire only while the runner waits for an answer, and each pass checks only matches
    // ending at this character.
    if (MORVAScripting_StillWaiting() == 1)
        while (FireResponses(true)) {
        }
    if (waitingForAny_) {
        // The first wait text in list order that ends at this character wins. Its index is the
        // answer and all received text is consumed.
        for (std::size_t i = 0; i < waitTexts_.size(); ++i) {
            const std::string& w = waitTexts_[i];
            if (receivedText_.size() >= w.size() &&
                receivedText_.compare(receivedText_.size() - w.size(), w.size(), w) == 0) {
                ConsumeReceived(receivedText_.size(), false);
                Result(std::to_string(i));
                MORVAScripting_SignalMORVAComplete();
                waitingForAny_ = false;
                break;
            }
        }
    }
}

std::string ScriptHost::WarpQuery(const char* table, const std::vector<std::string>& a) {
    const std::optional<long long> sector = WholeNumber(a[0]);
    // "0" stands for every failure: no database, a sector that is not a number, no row, or an
    // exception.
    if (!db_ || !sector) return "0";
    try {
        sql::Statement s = db_->Prepare(std::string("SELECT WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM ") +
                                        table + " WHERE Sector = ?");
        s.Bind(1, static_cast<std::int64_t>(*sector));
        if (!s.Step()) return "0";
        // A NULL or 0 column counts as no warp.
        auto filled = [&](int i) {
            const std::optional<std::int64_t> v = s.ColumnOptionalInt64(i);
            return v && *v != 0 ? v : std::nullopt;
        };
        // One argument asks how many warps there are, taken as the highest filled column: WarpOne
        // to WarpThree set with the rest 0 or NULL gives "3".
        if (a.size() == 1) {
            for (int i = 5; i >= 0; --i)
                if (filled(i)) return std::to_string(i + 1);
            return "0";
        }
        const std::optional<long long> field = WholeNumber(a[1]);
        // Two arguments ask for the warp in column 1 to 6; a field outside that range or not a
        // number gives "0".
        if (!field || *field < 1 || *field > 6) return "0";
        const auto v = filled(static_cast<int>(*field) - 1);
        return v ? std::to_string(*v) : "0";
    } catch (const std::exception&) {
        return "0";
    }
}

std::string ScriptHost::PortQuery(const std::vector<std::string>& a) {
    static const std::pair<const char*, const char*> kFields[] = {
        {"TYPE", "Type"}, {"FUEL AMOUNT", "FuelAmount"}, {"FUEL PERCENT", "FuelPercent"},
        {"ORG AMOUNT", "OrgAmount"}, {"ORG PERCENT", "OrgPercent"}, {"EQUIP AMOUNT", "EquipAmount"},
        {"EQUIP PERCENT", "EquipPercent"}};
    const char* column = nullptr;
    // a[1] must match a keyword exactly, upper case with single spaces, because it is not
    // upper-cased.
    for (const auto& [keyword, name] : kFields)
        if (a[1] == keyword) column = name;
    const std::optional<long long> sector = WholeNumber(a[0]);
    // An empty result makes command 152 leave the answer empty; a sector with no port row answers
    // "Unknown".
    if (!column || !db_ || !sector) return "";
    try {
        sql::Statement s = db_->Prepare(std::string("SELECT ") + column + " FROM Port WHERE Sector = ?");
        s.Bind(1, static_cast<std::int64_t>(*sector));
        if (!s.Step()) return "Unknown";
        return s.ColumnText(0);
    } catch (const std::exception&) {
        return "";
    }
}

std::string ScriptHost::GetInfo(const std::vector<std::string>& a) const {
    // The keyword is compared upper-cased; an unknown keyword or a missing argument answers "WINNT
    // 4.00".
    const std::string what = a.empty() ? std::string() : Upper(a[0]);
    if (what == "CURSOR-X") return std::to_string(side_.Cursor().first);
    if (what == "CURSOR-Y") return std::to_string(side_.Cursor().second);
    if (what == "ONLINE") return side_.Online() ? "##YES##" : "##NO##";
    if (what == "CONNECTEDTO") return side_.Online() ? side_.ConnectedTo() : std::string();
    if (what == "VERSION") return MORVA_VERSION;
    return "WINNT 4.00";
}

void ScriptHost::EndOfScript() {
    // The error code and exit value are read before cleanup. The done notice comes before the lock
    // is taken, and ScriptEnded after the lock is released.
    const int32_t code = MORVAScripting_GetErrorCode();
    exitValue_ = MORVAScripting_GetExitValue();
    side_.Done(code == 0 ? "Script Done!" : "Script Done.  Error Code " + std::to_string(code));
    {
        Lock lock;
        db_.reset();
        ClearWaits();
        receivedText_.clear();
        receivedRaw_.clear();
        captureText_.clear();
        captureOn_ = false;
        CloseLog();
        responses_.clear();
        lastLine_.clear();
        keyboardLocked_ = false;
        // scriptCount is set to -1 once no script is running.
        state_.scriptCount = -1;
        state_.scriptRunning = false;
        MORVAScripting_Cleanup();
    }
    side_.ScriptEnded(code);
}

void ScriptHost::Callback(int32_t command) {
    // A wait may time out in the runner: it decides under the lock, so it sees this callback
    // either not begun or finished, never half done with the arguments read or the answer given.
    std::optional<Lock> hold;
    // Commands 105, 117, 118 and 124 are the waits, so they hold the lock for the whole callback.
    if (command == 105 || command == 117 || command == 118 || command == 124) hold.emplace();
    MORVAScripting_SetResult("", 1);
    const std::vector<std::string> a = ReadArgs();
    const std::size_t n = a.size();
    // Whether the argument count lies in low..high; commands with a count outside their range do
    // nothing, but they are still completed.
    auto count = [&](std::size_t low, std::size_t high) { return n >= low && n <= high; };
    // Set by commands whose completion is signalled elsewhere (a later character, a request
    // window, or the runner's clock).
    bool answerLater = false;

    switch (command) {
    case 0:
        // The end of the script: it is cleaned up and never signalled complete.
        EndOfScript();
        break;
    case 2:
        if (count(1, 1)) side_.Say(a[0]);
        break;
    case 3:
        if (count(0, 0)) {
            const std::string answer = side_.InputBox("REXX PULL", "MORVA Prompt", "", false).value_or("");
            // An empty or cancelled answer leaves the answer empty.
            if (!answer.empty()) Answer(answer);
        }
        break;
    case 4: {
        Lock lock;
        ClearWaits();
        break;
    }
    case 5:
        side_.MessageBox(n >= 1 && !a[0].empty() ? "Unsupported Zoc Command: " + a[0] : "Unsupported Zoc Command",
                         "MORVA", ScriptSide::BoxStyle::Ok);
        break;
    case 100:
    case 101:
        if (count(1, 2)) {
            const std::optional<std::string> answer =
                side_.InputBox(a[0], "MORVA Prompt", n > 1 ? a[1] : "", command == 101);
            // Cancel answers "##CANCEL##"; an empty entry leaves the answer empty. Command 101
            // masks the typing.
            if (!answer) Answer("##CANCEL##");
            else if (!answer->empty()) Answer(*answer);
        }
        break;
    case 102:
        if (count(0, 1)) {
            // A value that is not a number counts as 1, and the count is kept to 1..100, so "0"
            // beeps once and "500" a hundred times.
            long long times = n == 1 ? WholeNumber(a[0]).value_or(1) : 1;
            times = std::clamp<long long>(times, 1, 100);
            for (long long i = 0; i < times; ++i) {
                side_.Beep();
                side_.Pause(100);
            }
        }
        break;
    case 103:
        side_.ClearScreen();
        break;
    case 105:
        if (count(0, 0)) {
            Lock lock;
            // A line already complete in the received text answers at once, as a wait for text
            // does: the answer must not depend on where the game's chunks were cut.
            while (FireResponses(false)) {
            }
            bool found = false;
            // Whole lines are consumed one at a time and blank ones skipped: received
            // "\nHELLO\nWOR" answers at once with HELLO and leaves "WOR".
            for (std::size_t lf; !found && (lf = receivedText_.find('\n')) != std::string::npos;) {
                ConsumeReceived(lf + 1, false);
                found = !lastLine_.empty();
            }
            // Answered under the lock, as the feed answers: the script's timeout is decided under it.
            if (found) MORVAScripting_SignalMORVAComplete();
            else waitingForLine_ = true;
            answerLater = true;
        }
        break;
    case 106:
        if (count(0, 0)) Answer(lastLine_);
        break;
    case 107:
        // Only "1" locks the keyboard; any other value unlocks it.
        if (count(1, 1)) keyboardLocked_ = a[0] == "1";
        break;
    case 108:
        if (count(1, 2)) {
            const std::string style = n > 1 ? a[1] : "";
            // Style "2" asks yes or no, style "1" shows an error box, and any other style shows a
            // plain box answering "##OK##".
            if (style == "2") {
                Answer(side_.MessageBox(a[0], "MORVA Script Message", ScriptSide::BoxStyle::YesNo) ? "##YES##" : "##NO##");
            } else {
                side_.MessageBox(a[0], "MORVA Script Message",
                                 style == "1" ? ScriptSide::BoxStyle::Error : ScriptSide::BoxStyle::Ok);
                Answer("##OK##");
            }
        }
        break;
    case 109:
        if (count(1, 1)) side_.Notify(a[0]);
        break;
    case 110:
        Answer(GetInfo(a));
        break;
    case 111:
    case 126:
        if (n >= 2) {
            answerLater = true;
            // The request answers the choice's text, the list its index; both tell a cancel.
            std::vector<std::string> choices(a.begin() + 1, a.end());
            side_.Request(a[0], choices, [this, generation = generation_, command, choices](int index) {
                // An answer that arrives after a stop or a new start belongs to an earlier script
                // and is dropped.
                if (generation != generation_) return;
                const bool chosen = index >= 0 && index < static_cast<int>(choices.size());
                if (command == 126) Result(std::to_string(chosen ? index : -1));
                else Result(chosen ? choices[static_cast<std::size_t>(index)] : "##CANCEL##");
                MORVAScripting_SignalMORVAComplete();
            });
        }
        break;
    case 112:
        if (count(1, 2)) {
            Lock lock;
            // The key is stored in matching form: carets decoded, line ends as LF, then
            // upper-cased.
            const std::string key = Upper(AsReceived(a[0]));
            auto it = std::find_if(responses_.begin(), responses_.end(), [&](const Response& r) { return r.key == key; });
            // A non-empty second argument adds the response or replaces its answer, and an
            // existing key keeps its search position. A missing or empty one removes the key. A
            // new key searches from 0, so text already received can set it off.
            if (n == 2 && !a[1].empty()) {
                const std::string answer = DecodeCarets(a[1], false);
                if (it != responses_.end()) it->answer = answer;
                else responses_.push_back({key, answer, 0});
            } else if (it != responses_.end()) {
                responses_.erase(it);
            }
        }
        break;
    case 113:
        if (count(3, 3)) {
            // Each CR ends a screen row, and short rows are padded with spaces to full width, so a
            // position maps directly to an index.
            const int columns = std::max(1, side_.Columns());
            std::string flat;
            std::size_t rowStart = 0;
            for (char c : side_.ScreenText()) {
                if (c == '\r') {
                    const std::size_t used = flat.size() - rowStart;
                    if (used < static_cast<std::size_t>(columns)) flat.append(columns - used, ' ');
                    rowStart = flat.size();
                } else {
                    flat += c;
                }
            }
            const long long column = WholeNumber(a[0]).value_or(0), row = WholeNumber(a[1]).value_or(0) - 1,
                            length = WholeNumber(a[2]).value_or(0);
            // Positions count from 1; reading goes on into the next row after the last column.
            const long long start = column + row * columns - 1;
            std::string out;
            for (long long i = 0; i < length && start + i < static_cast<long long>(flat.size()); ++i)
                if (start + i >= 0) out += flat[static_cast<std::size_t>(start + i)];
            Answer(out);
        }
        break;
    case 114:
        // Command 114 decodes carets before sending; command 115 sends its text exactly as given.
        if (count(1, 1)) SendKeys(DecodeCarets(a[0], false));
        break;
    case 115:
        if (count(1, 1)) SendKeys(a[0]);
        break;
    case 117:
    case 118:
        // Command 117 takes exactly one text and command 118 one or more.
        if ((command == 117 && count(1, 1)) || (command == 118 && n >= 1)) {
            Lock lock;
            waitTexts_.clear();
            // Upper-casing comes before decoding, so "^(1b)" becomes "^(1B)" and its hex is read.
            for (const std::string& t : a) waitTexts_.push_back(AsReceived(Upper(t)));
            while (FireResponses(false)) {
            }
            std::size_t best = std::string::npos, bestIndex = 0;
            // The earliest match wins and ties go to the lower index: waits "A" and "B" on "XBYA"
            // answer "1" and consume "XB".
            for (std::size_t i = 0; i < waitTexts_.size(); ++i) {
                const std::size_t at = receivedText_.find(waitTexts_[i]);
                if (at != std::string::npos && (best == std::string::npos || at < best)) {
                    best = at;
                    bestIndex = i;
                }
            }
            if (best != std::string::npos) {
                ConsumeReceived(best + waitTexts_[bestIndex].size(), false);
                waitTexts_.clear();
                Answer(std::to_string(bestIndex));
                MORVAScripting_SignalMORVAComplete();
            } else {
                waitingForAny_ = true;
            }
            answerLater = true;
        }
        break;
    case 119:
        if (count(1, 1)) side_.Write(DecodeCarets(a[0], false));
        break;
    case 120:
        if (count(1, 1)) side_.Write(DecodeCarets(a[0], false) + "\r\n");
        break;
    case 121:
        if (count(1, 1)) logFileName_ = a[0];
        break;
    case 122:
        if (count(1, 1)) {
            // Any value but "0" starts logging to the current name, truncating the file; while
            // logging is on, the name change of command 121 has no effect.
            if (a[0] != "0") {
                if (!logOn_) {
                    logFile_.open(logFileName_, std::ios::binary | std::ios::trunc);
                    logOn_ = logFile_.is_open();
                }
            } else {
                CloseLog();
            }
        }
        break;
    case 123:
        // Received text is dropped without being logged, and response positions are left as they
        // are.
        receivedText_.clear();
        receivedRaw_.clear();
        break;
    case 150:
        if (count(1, 2)) Answer(WarpQuery("WarpUniverse", a));
        break;
    case 151:
        if (count(1, 2)) Answer(WarpQuery("ZTM", a));
        break;
    case 152:
        if (count(2, 2)) {
            const std::string r = PortQuery(a);
            if (!r.empty()) Answer(r);
        }
        break;
    case 153:
        if (count(0, 1)) {
            // The default step is 1 and the total is kept to 0..2147483647: a count of 5 given
            // "-10" becomes 0.
            const long long add = n == 1 ? WholeNumber(a[0]).value_or(1) : 1;
            state_.scriptCount = static_cast<std::int32_t>(
                std::clamp<long long>(state_.scriptCount + add, 0, 2147483647LL));
        }
        break;
    case 154:
        Answer(std::to_string(state_.game.universeSize));
        break;
    case 155:
        if (count(1, 1)) side_.PostMessage(DecodeCarets(a[0], false) + "\r\n");
        break;
    case 156:
        Answer(captureText_);
        break;
    case 157:
        if (count(0, 1)) {
            // With no argument the whole capture is dropped. A value that is not a number drops
            // nothing, and a count larger than the capture drops all of it.
            std::size_t drop = captureText_.size();
            if (n == 1) drop = static_cast<std::size_t>(std::clamp<long long>(WholeNumber(a[0]).value_or(0), 0,
                                                                               static_cast<long long>(drop)));
            captureText_.erase(0, drop);
        }
        break;
    case 158:
        // Capture starts from the unconsumed matched text, upper-cased and without CR, and
        // FeedScriptChar then appends raw characters.
        captureText_ = receivedText_;
        captureOn_ = true;
        break;
    case 159:
        captureOn_ = false;
        break;
    case 124: {
        // A pause: never answered here (the runner's clock ends it), so responses fire meanwhile.
        Lock lock;
        while (FireResponses(false)) {
        }
        answerLater = true;
        break;
    }
    case 125: {
        Lock lock;
        // Milliseconds since the last character of game text arrived, or since the host was
        // constructed if none has.
        const auto quiet = std::chrono::steady_clock::now() - lastReceived_;
        Answer(std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(quiet).count()));
        break;
    }
    case 127:
        side_.Disconnect();
        break;
    case 128:
        if (count(1, 2)) {
            const std::string what = Upper(a[0]);
            // "READ" and "WRITE" are compared upper-cased; any other action answers "##ERROR##". A
            // write with no text clears the clipboard.
            if (what == "READ") Answer(side_.Clipboard());
            else if (what == "WRITE") side_.SetClipboard(n > 1 ? a[1] : "");
            else Answer("##ERROR##");
        }
        break;
    default:
        break;
    }
    // Every other command is completed here, answered or not.
    if (!answerLater && command != 0) MORVAScripting_SignalMORVAComplete();
}

}  // namespace morva
