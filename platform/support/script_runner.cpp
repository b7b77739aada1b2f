// The REXX script runner: Regina runs the script on a worker thread; every command of the script
// becomes a call of the caller's callback, and the worker waits for the answer.
#define INCL_RXSYSEXIT
#define INCL_RXFUNC
#define INCL_RXARI
#include <rexxsaa.h>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "morva_support.h"
#include "script_runner.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kExitName = "MORVAEXIT";
// Bare command statements go to this environment, which the command exit answers.
constexpr const char* kEnvironment = "MORVA";
constexpr int kTimedOut = 640;
constexpr int32_t kHalted = 4;  // REXX error 4, "Program interrupted"
constexpr double kLongest = 366.0 * 24 * 3600;  // seconds: longer timeouts and delays are a year

// Commands of the host.
enum : int32_t {
    kEnded = 0, kSay = 2, kPull = 3, kDropWait = 4, kUnsupported = 5,
    kAsk = 100, kAskPassword = 101, kBeep = 102, kCls = 103, kWaitLine = 105, kLastLine = 106,
    kKeyboard = 107, kMsgBox = 108, kNotify = 109, kGetInfo = 110, kRequest = 111, kRespond = 112,
    kGetScreen = 113, kSend = 114, kSendRaw = 115, kWait = 117, kWaitMux = 118, kWrite = 119,
    kWriteln = 120, kLogname = 121, kLogging = 122, kClearReceived = 123, kDelay = 124, kQuietFor = 125,
    kRequestList = 126, kDisconnect = 127, kClipboard = 128,
    kWarps = 150, kZtmWarps = 151, kPortInfo = 152, kCount = 153, kUniverse = 154, kMessage = 155,
    kCaptureGet = 156, kCaptureDrop = 157, kCaptureStart = 158, kCaptureStop = 159,
};

struct Runner {
    std::mutex m;
    std::condition_variable cv;
    std::recursive_mutex data;  // WaitForData / ReleaseData
    MORVAScriptCallback callback = nullptr;
    std::thread worker;
    pthread_t workerHandle{};
    std::atomic<bool> running{false};
    std::atomic<bool> killed{false};
    // The command in progress (guarded by m).
    std::vector<std::string> args;
    std::string result;
    bool waiting = false;
    bool completed = false;
    // The command in progress is answered later, from the text feed or a window (105, 111,
    // 117, 118): only then does StillWaiting say 1, so the feed never answers another command.
    bool answerLater = false;
    // The host has begun this command's callback (its empty start-of-callback result): a wait
    // times out only once the host knows of it, so no answer of it can reach a later command.
    bool callbackStarted = false;
    int32_t errorCode = 0;
    int32_t exitValue = 0;
    // Script values the runner keeps itself.
    double timeoutSeconds = 60;
    std::string path, text, argument;
};

Runner g;
thread_local bool tScriptThread = false;

int HaltSignal() { return SIGRTMIN + 4; }

void OnHaltSignal(int) {
    // Regina halts only the thread that asks, so the request is made on the script's own thread.
    if (tScriptThread) RexxSetHalt(getpid(), 0);
}

void InstallHaltHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_handler = OnHaltSignal;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        sigaction(HaltSignal(), &sa, nullptr);
    });
}

// Regina sets its own handlers for these when a thread first uses it; the program's are put back.
constexpr int kProgramSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};
struct SavedSignals {
    struct sigaction actions[std::size(kProgramSignals)]{};
    void Save() {
        for (std::size_t i = 0; i < std::size(kProgramSignals); ++i) sigaction(kProgramSignals[i], nullptr, &actions[i]);
    }
    void Restore() const {
        for (std::size_t i = 0; i < std::size(kProgramSignals); ++i) sigaction(kProgramSignals[i], &actions[i], nullptr);
    }
};
thread_local SavedSignals tSignals;

#if defined(__x86_64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kAuditArch = AUDIT_ARCH_AARCH64;
#else
#error "the script runner's system call filter knows x86-64 and AArch64"
#endif

// The worker may not start programs: ADDRESS SYSTEM and its kin would reach a shell otherwise.
// A forked child inherits the filter and may not exec either; system calls of another
// architecture (32-bit ones on a 64-bit system) are refused whole.
bool ForbidPrograms() {
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execve, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_execveat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
    return syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// ---- calls into the host

// Runs one command through the callback and waits for its answer. timeoutSeconds > 0: gives up
// after that long (timedOut set) and has the host drop its wait.
std::string Call(int32_t command, std::vector<std::string> arguments, double timeoutSeconds = 0,
                 bool* timedOut = nullptr) {
    if (timedOut) *timedOut = false;
    if (g.killed) return {};
    {
        std::lock_guard lock(g.m);
        g.args = std::move(arguments);
        g.result.clear();
        g.completed = false;
        g.callbackStarted = false;
        g.waiting = true;
        g.answerLater = command == kWaitLine || command == kRequest || command == kWait || command == kWaitMux ||
                        command == kDelay || command == kRequestList;
    }
    if (g.callback) g.callback(command);
    std::unique_lock lock(g.m);
    auto done = [] { return g.completed || g.killed.load(); };
    if (timeoutSeconds > 0) {
        const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                               std::chrono::duration<double>(std::min(timeoutSeconds, kLongest)));
        // The time is up only once the host has begun the command, so no answer to it can reach
        // a later command.
        if (!g.cv.wait_until(lock, until, done)) g.cv.wait(lock, [&] { return done() || g.callbackStarted; });
        if (!done()) {
            // The host answers under the data lock: taking it settles whether the answer came.
            lock.unlock();
            {
                std::lock_guard dataLock(g.data);
                std::lock_guard again(g.m);
                if (!g.completed) {
                    g.waiting = false;
                    if (timedOut) *timedOut = true;
                }
            }
            if (timedOut && *timedOut) {
                Call(kDropWait, {});
                return {};
            }
            lock.lock();
        }
    } else {
        g.cv.wait(lock, done);
    }
    g.waiting = false;
    return g.killed ? std::string() : g.result;
}

// A pause the host takes part in: its automatic responses go on firing meanwhile.
void Delay(double seconds) {
    if (!(seconds > 0)) return;
    bool timedOut = false;
    Call(kDelay, {}, seconds, &timedOut);
}

// ---- REXX values

std::string Arg(ULONG argc, PRXSTRING argv, ULONG i) {
    if (i >= argc || !argv[i].strptr) return {};
    return std::string(argv[i].strptr, argv[i].strlength);
}

std::vector<std::string> Args(ULONG argc, PRXSTRING argv) {
    std::vector<std::string> out;
    for (ULONG i = 0; i < argc; ++i) out.push_back(Arg(argc, argv, i));
    return out;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void SetRx(RXSTRING& target, const std::string& value) {
    if (!target.strptr || target.strlength < value.size()) {
        target.strptr = static_cast<char*>(RexxAllocateMemory(static_cast<ULONG>(value.size() + 1)));
        if (!target.strptr) {
            target.strlength = 0;
            return;
        }
    }
    if (!value.empty()) std::memcpy(target.strptr, value.data(), value.size());
    target.strlength = static_cast<ULONG>(value.size());
}

double Number(const std::string& s, double fallback) {
    const char* p = s.c_str();
    char* end = nullptr;
    const double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return fallback;
    return v;
}

// The common forms of ZocString.
std::string ZocString(const std::vector<std::string>& a) {
    if (a.empty()) return {};
    const std::string op = Upper(a[0]);
    auto get = [&](std::size_t i) { return i < a.size() ? a[i] : std::string(); };
    auto split = [](const std::string& text, const std::string& sep) {
        std::vector<std::string> parts;
        if (sep.empty()) return std::vector<std::string>{text};
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = text.find(sep, from);
            if (at == std::string::npos) {
                parts.push_back(text.substr(from));
                return parts;
            }
            parts.push_back(text.substr(from, at - from));
            from = at + sep.size();
        }
    };
    auto lines = [&](const std::string& text) {
        std::vector<std::string> out = split(text, "\n");
        for (std::string& l : out)
            if (!l.empty() && l.back() == '\r') l.pop_back();
        return out;
    };
    if (op == "PART" || op == "PARTCOUNT") {
        const std::vector<std::string> parts = split(get(1), get(op == "PART" ? 3 : 2));
        if (op == "PARTCOUNT") return std::to_string(parts.size());
        const long n = static_cast<long>(Number(get(2), 0));
        return n >= 1 && n <= static_cast<long>(parts.size()) ? parts[n - 1] : std::string();
    }
    if (op == "LINE" || op == "LINECOUNT") {
        const std::vector<std::string> ls = lines(get(1));
        if (op == "LINECOUNT") return std::to_string(ls.size());
        const long n = static_cast<long>(Number(get(2), 0));
        return n >= 1 && n <= static_cast<long>(ls.size()) ? ls[n - 1] : std::string();
    }
    if (op == "REPLACE") {
        std::string text = get(1);
        const std::string from = get(2), to = get(3);
        if (from.empty()) return text;
        std::string out;
        std::size_t p = 0;
        for (std::size_t at; (at = text.find(from, p)) != std::string::npos; p = at + from.size())
            out += text.substr(p, at - p) + to;
        return out + text.substr(p);
    }
    if (op == "REMOVE") {
        std::string text = get(1);
        const std::string chars = get(2);
        std::erase_if(text, [&](char c) { return chars.find(c) != std::string::npos; });
        return text;
    }
    return {};
}

// "a|b|c" as one argument stands for the texts a, b and c.
std::vector<std::string> SplitBars(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('|', from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// Waits until no game text has come for `quiet` seconds: "0", or "640" when the timeout passes first.
std::string WaitIdle(double quiet) {
    const auto start = Clock::now();
    const double limit = g.timeoutSeconds;
    for (;;) {
        if (g.killed) return {};
        const double since = std::chrono::duration<double>(Clock::now() - start).count();
        // Quiet counts from the call at the earliest: text before it says nothing of what comes.
        const double still = std::min(Number(Call(kQuietFor, {}), 0) / 1000.0, since);
        if (still >= quiet) return "0";
        if (limit > 0 && since >= limit) return std::to_string(kTimedOut);
        double wait = quiet - still;
        if (limit > 0) wait = std::min(wait, limit - since);
        Delay(std::max(wait, 0.01));
    }
}

// ---- the ZOC names

struct Named {
    const char* name;
    int32_t command;
};
// Names whose arguments go to the host unchanged and whose answer is the host's result.
constexpr Named kPlain[] = {
    {"ZOCASK", kAsk}, {"ZOCASKP", kAskPassword}, {"ZOCBEEP", kBeep}, {"ZOCCLS", kCls},
    {"ZOCLASTLINE", kLastLine}, {"ZOCMSGBOX", kMsgBox}, {"ZOCNOTIFY", kNotify},
    {"ZOCGETINFO", kGetInfo}, {"ZOCREQUEST", kRequest}, {"ZOCRESPOND", kRespond},
    {"ZOCSEND", kSend}, {"ZOCSENDRAW", kSendRaw},
    {"ZOCWRITE", kWrite}, {"ZOCWRITELN", kWriteln}, {"ZOCLOGNAME", kLogname},
    {"ZOCLOGGING", kLogging}, {"ZOCDISCONNECT", kDisconnect}, {"ZOCCLIPBOARD", kClipboard},
    {"MORVACLEARRECEIVED", kClearReceived}, {"MORVAWARPS", kWarps}, {"MORVAZTMWARPS", kZtmWarps},
    {"MORVAPORT", kPortInfo}, {"MORVACOUNT", kCount}, {"MORVAUNIVERSE", kUniverse},
    {"MORVAMESSAGE", kMessage}, {"MORVACAPTURE", kCaptureGet}, {"MORVACAPTUREDROP", kCaptureDrop},
    {"MORVACAPTURESTART", kCaptureStart}, {"MORVACAPTURESTOP", kCaptureStop},
};
// Names the runner answers with more than one host command, or by itself.
constexpr const char* kOwn[] = {"ZOCWAIT", "ZOCWAITMUX", "ZOCWAITLINE", "ZOCKEYBOARD", "ZOCRECEIVEBUF",
                                "ZOCTIMEOUT", "ZOCDELAY", "ZOCSTRING", "ZOCGETSCREEN", "ZOCWAITIDLE",
                                "ZOCREQUESTLIST"};

int32_t PlainCommand(const std::string& upperName) {
    for (const Named& n : kPlain)
        if (upperName == n.name) return n.command;
    return -1;
}

bool Known(const std::string& upperName) {
    if (PlainCommand(upperName) >= 0) return true;
    for (const char* n : kOwn)
        if (upperName == n) return true;
    return false;
}

std::string Answer(const std::string& upperName, const std::vector<std::string>& a) {
    const int32_t plain = PlainCommand(upperName);
    if (plain >= 0) return Call(plain, a);
    bool timedOut = false;
    if (upperName == "ZOCWAIT" || upperName == "ZOCWAITMUX" || upperName == "ZOCWAITLINE") {
        const int32_t command = upperName == "ZOCWAIT" ? kWait : upperName == "ZOCWAITMUX" ? kWaitMux : kWaitLine;
        std::vector<std::string> args = a;
        if (command == kWait) args.resize(1);
        if (command == kWaitLine) args.clear();
        if (command == kWaitMux && args.size() == 1) args = SplitBars(args[0]);
        std::string r = Call(command, args, g.timeoutSeconds, &timedOut);
        if (timedOut) return std::to_string(kTimedOut);
        return command == kWaitLine ? "0" : r;
    }
    if (upperName == "ZOCKEYBOARD") return Call(kKeyboard, {Upper(a.empty() ? "" : a[0]) == "LOCK" ? "1" : "0"});
    if (upperName == "ZOCRECEIVEBUF") {
        std::string previous = Call(kCaptureGet, {});
        const bool on = !a.empty() && Number(a[0], 0) > 0;
        Call(on ? kCaptureStart : kCaptureStop, {});
        Call(kCaptureDrop, {});
        return previous;
    }
    if (upperName == "ZOCTIMEOUT") {
        if (!a.empty()) g.timeoutSeconds = Number(a[0], g.timeoutSeconds);
        return {};
    }
    if (upperName == "ZOCDELAY") {
        Delay(a.empty() || a[0].empty() ? 0.2 : Number(a[0], 0.2));
        return {};
    }
    if (upperName == "ZOCWAITIDLE") return WaitIdle(a.empty() || a[0].empty() ? 1 : Number(a[0], 1));
    if (upperName == "ZOCREQUESTLIST") {
        std::vector<std::string> args = a;
        if (args.size() == 2) {
            const std::vector<std::string> choices = SplitBars(args[1]);
            args.resize(1);
            args.insert(args.end(), choices.begin(), choices.end());
        }
        return args.size() >= 2 ? Call(kRequestList, args) : "-1";
    }
    if (upperName == "ZOCSTRING") return ZocString(a);
    if (upperName == "ZOCGETSCREEN" && a.size() == 3) {
        // The script counts columns and rows from 0; the host from 1.
        auto next = [](const std::string& s) { return std::to_string(static_cast<long long>(Number(s, 0)) + 1); };
        return Call(kGetScreen, {next(a[0]), next(a[1]), a[2]});
    }
    return {};
}

// After KillScript the halt is asked for again from here, on the script's own thread.
void HaltIfKilled() {
    if (g.killed) RexxSetHalt(getpid(), 0);
}

APIRET APIENTRY Function(PCSZ name, ULONG argc, PRXSTRING argv, PCSZ, PRXSTRING result) {
    SetRx(*result, Answer(Upper(name ? name : ""), Args(argc, argv)));
    HaltIfKilled();
    return 0;
}

LONG APIENTRY Exit(LONG function, LONG subfunction, PEXIT parameters) {
    HaltIfKilled();
    switch (function) {
    case RXINI:
        tSignals.Restore();
        return RXEXIT_HANDLED;
    case RXCMD: {
        // A command statement: never run, RC -1 (failure) and the script goes on.
        auto* p = reinterpret_cast<RXCMDHST_PARM*>(parameters);
        p->rxcmd_flags.rxfcfail = 1;
        SetRx(p->rxcmd_retc, "-1");
        return RXEXIT_HANDLED;
    }
    case RXFNC: {
        auto* p = reinterpret_cast<RXFNCCAL_PARM*>(parameters);
        const std::string name = Upper(std::string(reinterpret_cast<const char*>(p->rxfnc_name), p->rxfnc_namel));
        if (name.rfind("ZOC", 0) != 0 || Known(name)) return RXEXIT_NOT_HANDLED;
        Call(kUnsupported, {name});
        SetRx(p->rxfnc_retc, "");
        return RXEXIT_HANDLED;
    }
    case RXSIO:
        if (subfunction == RXSIOSAY || subfunction == RXSIOTRC) {
            auto* p = reinterpret_cast<RXSIOSAY_PARM*>(parameters);
            Call(kSay, {std::string(p->rxsio_string.strptr ? p->rxsio_string.strptr : "", p->rxsio_string.strlength)});
            return RXEXIT_HANDLED;
        }
        if (subfunction == RXSIOTRD) {
            SetRx(reinterpret_cast<RXSIOTRD_PARM*>(parameters)->rxsiotrd_retc, Call(kPull, {}));
            return RXEXIT_HANDLED;
        }
        if (subfunction == RXSIODTR) {
            SetRx(reinterpret_cast<RXSIODTR_PARM*>(parameters)->rxsiodtr_retc, "");
            return RXEXIT_HANDLED;
        }
        return RXEXIT_NOT_HANDLED;
    case RXENV:
        // The working folder is the whole program's: a script may not move it.
        return subfunction == RXCWDSET ? RXEXIT_HANDLED : RXEXIT_NOT_HANDLED;
    default:
        return RXEXIT_NOT_HANDLED;
    }
}

// Regina writes parse errors straight to standard error before any exit is active; they are
// caught in a pipe until the script's first clause, so the player sees the line and the code.
class ParseErrorCatcher {
public:
    ParseErrorCatcher() {
        if (pipe2(pipe_, O_CLOEXEC) != 0) return;
        fcntl(pipe_[1], F_SETFL, O_NONBLOCK);
        fcntl(pipe_[0], F_SETFL, O_NONBLOCK);
        fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        if (saved_ < 0 || dup2(pipe_[1], STDERR_FILENO) < 0) Stop();
    }
    ~ParseErrorCatcher() {
        Stop();
        if (pipe_[0] >= 0) close(pipe_[0]);
        if (pipe_[1] >= 0) close(pipe_[1]);
    }
    void Stop() {
        if (saved_ < 0) return;
        fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    std::string Text() {
        std::string out;
        char buffer[1024];
        for (ssize_t n; pipe_[0] >= 0 && (n = read(pipe_[0], buffer, sizeof buffer)) > 0;)
            out.append(buffer, static_cast<std::size_t>(n));
        return out;
    }

private:
    int pipe_[2] = {-1, -1};
    int saved_ = -1;
};
thread_local ParseErrorCatcher* tCatcher = nullptr;

LONG APIENTRY FirstClause(LONG function, LONG subfunction, PEXIT parameters) {
    if (function == RXINI && tCatcher) tCatcher->Stop();
    return Exit(function, subfunction, parameters);
}

void SayLines(const std::string& text) {
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) Call(kSay, {line});
        from = end + 1;
    }
}

// EXIT n: the whole number n (blanks around it allowed); anything else counts as 0.
int32_t ExitValue(const RXSTRING& result) {
    if (!result.strptr) return 0;
    std::string text(result.strptr, result.strlength);
    const std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos) return 0;
    text = text.substr(b, e - b + 1);
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || end != text.c_str() + text.size() || errno != 0) return 0;
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

void RunScript() {
    // The program's threads take these signals, never the script's.
    sigset_t block;
    sigemptyset(&block);
    for (int s : kProgramSignals) sigaddset(&block, s);
    pthread_sigmask(SIG_BLOCK, &block, nullptr);

    int32_t code = 0, exitValue = 0;
    if (!ForbidPrograms()) {
        Call(kSay, {"Error: scripts cannot run here (starting programs could not be shut off)"});
        code = 48;
    } else {
        tSignals.Save();
        RexxRegisterExitExe(kExitName, reinterpret_cast<RexxExitHandler*>(FirstClause), nullptr);
        for (const Named& n : kPlain) RexxRegisterFunctionExe(n.name, reinterpret_cast<RexxFunctionHandler*>(Function));
        for (const char* n : kOwn) RexxRegisterFunctionExe(n, reinterpret_cast<RexxFunctionHandler*>(Function));
        tSignals.Restore();
        // From here Regina knows this thread, so asking it to halt allocates nothing.
        tScriptThread = true;

        RXSYSEXIT exits[] = {{const_cast<char*>(kExitName), RXINI}, {const_cast<char*>(kExitName), RXCMD},
                             {const_cast<char*>(kExitName), RXFNC}, {const_cast<char*>(kExitName), RXSIO},
                             {const_cast<char*>(kExitName), RXENV}, {nullptr, RXENDLST}};
        RXSTRING instore[2];
        MAKERXSTRING(instore[0], g.text.data(), static_cast<ULONG>(g.text.size()));
        MAKERXSTRING(instore[1], nullptr, 0);
        RXSTRING argument;
        MAKERXSTRING(argument, g.argument.data(), static_cast<ULONG>(g.argument.size()));
        SHORT returnCode = 0;
        RXSTRING result;
        MAKERXSTRING(result, nullptr, 0);
        std::string parseErrors;
        LONG rc;
        {
            ParseErrorCatcher catcher;
            tCatcher = &catcher;
            rc = RexxStart(g.argument.empty() ? 0 : 1, &argument, g.path.c_str(), instore, kEnvironment,
                           RXCOMMAND, exits, &returnCode, &result);
            tCatcher = nullptr;
            catcher.Stop();
            parseErrors = catcher.Text();
        }
        tSignals.Restore();
        exitValue = ExitValue(result);
        if (result.strptr) RexxFreeMemory(result.strptr);
        if (instore[1].strptr) RexxFreeMemory(instore[1].strptr);
        if (!parseErrors.empty()) SayLines(parseErrors);
        code = rc < 0 ? static_cast<int32_t>(-rc) : static_cast<int32_t>(rc);
        // Stopped, even when its last clause came before the interpreter looked at the halt.
        if (code == 0 && g.killed) code = kHalted;
    }
    {
        std::lock_guard lock(g.m);
        g.errorCode = code;
        g.exitValue = exitValue;
        g.waiting = false;
        g.args.clear();
    }
    if (g.callback) g.callback(kEnded);
}

}  // namespace

namespace morva::support {

void StopScriptRunner() {
    if (g.running) MORVAScripting_KillScript();
    if (g.worker.joinable()) {
        if (g.worker.get_id() == std::this_thread::get_id()) g.worker.detach();
        else g.worker.join();
    }
    g.running = false;
}

}  // namespace morva::support

extern "C" {

void MORVAScripting_Init(MORVAScriptCallback callback) { g.callback = callback; }

int32_t MORVAScripting_Start(const char* path, const char* scriptText) {
    return MORVAScripting_StartWithArg(path, scriptText, nullptr);
}

int32_t MORVAScripting_StartWithArg(const char* path, const char* scriptText, const char* argument) {
    if (g.running.exchange(true)) return 0;
    if (g.worker.joinable()) g.worker.join();
    InstallHaltHandler();
    g.killed = false;
    g.path = path && *path ? path : "script";
    g.text = scriptText ? scriptText : "";
    g.argument = argument ? argument : "";
    g.timeoutSeconds = 60;
    {
        std::lock_guard lock(g.m);
        g.errorCode = 0;
        g.exitValue = 0;
        g.waiting = false;
        g.completed = false;
        g.result.clear();
        g.args.clear();
    }
    g.worker = std::thread(RunScript);
    g.workerHandle = g.worker.native_handle();
    return 1;
}

int32_t MORVAScripting_ScriptRunning(void) { return g.running ? 1 : 0; }

void MORVAScripting_KillScript(void) {
    if (!g.running) return;
    {
        std::lock_guard lock(g.m);
        g.killed = true;
    }
    g.cv.notify_all();
    if (g.worker.joinable()) pthread_kill(g.workerHandle, HaltSignal());
}

int32_t MORVAScripting_GetArgCount(void) {
    std::lock_guard lock(g.m);
    return static_cast<int32_t>(g.args.size());
}

int32_t MORVAScripting_GetArgSize(int32_t index) {
    std::lock_guard lock(g.m);
    return index >= 0 && index < static_cast<int32_t>(g.args.size()) ? static_cast<int32_t>(g.args[index].size()) : 0;
}

void MORVAScripting_GetArg(char* buffer, int32_t index) {
    std::lock_guard lock(g.m);
    if (buffer && index >= 0 && index < static_cast<int32_t>(g.args.size()) && !g.args[index].empty())
        std::memcpy(buffer, g.args[index].data(), g.args[index].size());
}

void MORVAScripting_SetResult(const char* text, int32_t flag) {
    {
        std::lock_guard lock(g.m);
        g.result = text ? text : "";
        if (flag == 1) g.callbackStarted = true;
    }
    if (flag == 1) g.cv.notify_all();
}

void MORVAScripting_SignalMORVAComplete(void) {
    {
        std::lock_guard lock(g.m);
        // An answer after the script stopped waiting (it timed out) belongs to nothing.
        if (!g.waiting) return;
        g.completed = true;
    }
    g.cv.notify_all();
}

int32_t MORVAScripting_StillWaiting(void) {
    std::lock_guard lock(g.m);
    return g.waiting && !g.completed && g.answerLater ? 1 : 0;
}

void MORVAScripting_WaitForData(int32_t) { g.data.lock(); }

void MORVAScripting_ReleaseData(void) { g.data.unlock(); }

int32_t MORVAScripting_GetErrorCode(void) {
    std::lock_guard lock(g.m);
    return g.errorCode;
}

int32_t MORVAScripting_GetExitValue(void) {
    std::lock_guard lock(g.m);
    return g.exitValue;
}

void MORVAScripting_Cleanup(void) {
    if (g.worker.joinable()) {
        if (g.worker.get_id() == std::this_thread::get_id()) g.worker.detach();
        else g.worker.join();
    }
    g.running = false;
}

}  // extern "C"
