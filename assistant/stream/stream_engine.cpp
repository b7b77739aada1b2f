#include "stream_engine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "cim.h"
#include "morva_support.h"
#include "session/ci_telnet.h"
#include "session/session_ports.h"
#include "text_util.h"

namespace morva {

using text::npos;

StreamEngine::StreamEngine(ProgramState& state, UserSide& user)
    : state_(state), user_(user), sectors_(state, store_), status_(state, user, store_),
      portReports_(state, store_) {}

StreamEngine::~StreamEngine() {
    if (telnet_) {
        telnet_->chunkStarted = nullptr;
        telnet_->displayTextReady = nullptr;
    }
}

void StreamEngine::Attach(CITelnet& telnet, SocketPort& socket, TerminalPort& /*terminal*/) {
    telnet_ = &telnet;
    socket_ = &socket;
    telnet.chunkStarted = [this] { ChunkStarted(); };
    telnet.displayTextReady = [this](const std::string& text) { ProcessChunk(text); };
}

void StreamEngine::Send(const std::string& text) {
    if (socket_) socket_->Send(text);
}

void StreamEngine::DataArrival(const std::string& bytes) {
    // A chunk that comes while a step lets events run (a question box, a CIM load) is shown at
    // once; its text waits for the steps of the chunks before it.
    if (busy_ && telnet_ && pendingData_.empty()) {
        telnet_->OnDataArrival(bytes);
        return;
    }
    if (!busy_ && !draining_ && telnet_ && pendingData_.empty()) {  // nothing waits: no copy to queue
        draining_ = true;
        telnet_->OnDataArrival(bytes);
        draining_ = false;
        DrainQueue();
        return;
    }
    pendingData_.push_back(bytes);
    DrainQueue();
}

void StreamEngine::DrainQueue() {
    // Text already shown comes first: it arrived before anything still undelivered.
    while (!busy_ && !pendingText_.empty()) {
        std::string next = std::move(pendingText_.front());
        pendingText_.pop_front();
        ProcessChunk(next);
    }
    if (busy_ || draining_ || !telnet_) return;
    draining_ = true;
    while (!busy_ && !pendingData_.empty()) {
        std::string bytes = std::move(pendingData_.front());
        pendingData_.pop_front();
        telnet_->OnDataArrival(bytes);
    }
    draining_ = false;
}

void StreamEngine::ChunkStarted() {
    // Step 1: Escape (or a stop button) was pressed since the last chunk.
    if (state_.cancelAll && telnet_) telnet_->ShowAtLineStart("\x1b[31m\r\n\r\n<<< Script Cancelled >>>\r\n\x1b[0m");
}

void StreamEngine::ProcessChunk(const std::string& displayText) {
    if (busy_) {  // delivered straight to the session while a step let events run
        pendingText_.push_back(displayText);
        return;
    }
    busy_ = true;
    state_.rawChunk = displayText;
    store_.SetPath(state_.game.gameDatabasePath);
    RunPipeline();
    BoundAccumulatedText();
    store_.Commit();
    if (store_.Batched() && (batchBytes_ += displayText.size()) >= kBatchBytes) {
        batchBytes_ = 0;
        store_.CommitBatch();
    }
    if (const std::string failure = store_.TakeNewFailure(); !failure.empty()) user_.SetStatusLine(failure);
    busy_ = false;
    DrainQueue();
}

void StreamEngine::Finish() {
    store_.SetPath(state_.game.gameDatabasePath);
    sectors_.Flush(*map_, MORVA_Time());
    store_.Commit();
    store_.CommitBatch();
    batchBytes_ = 0;
}

void StreamEngine::RunTextSteps() {
    StepLogin();                                                              // 4, 5
    StepStarDock();                                                           // 6
    if (Shows("-=- danger warning overridde")) state_.lastKey.assign(1, ' ');  // 7
    if (state_.scriptRunning && hooks_.scriptFeed)                            // 8
        for (char c : state_.plainChunk) hooks_.scriptFeed(c);
    if (state_.game.payAllTolls && Shows("pay their toll to remain")) {  // 9
        Send("p");
        Send("y");
    }
    status_.CompressData1(window_, tail_, &windowFilter_);  // 10
    StepRoute();                         // 11
    if (state_.blindTwarpProtection) StepBlindTwarp();  // 12
    Run(hooks_.zeroTurnMapping);  // 13
}

void StreamEngine::RunPipeline() {
    // While a CIM download starts or runs the chunk is not translated. Steps 4 to 13 would only
    // see the text of the last translated chunk again (and answer its prompts once more, feed it
    // to the script again), so they wait as well; so does everything after the CIM steps, also
    // in the chunk that ends the download.
    const bool cim = state_.cimStartPending || state_.cimRunning;
    if (!cim) {
        TranslateAndBuffer();  // 3
        RunTextSteps();        // 4 to 13
    }
    if (state_.cancelAll) {  // 14
        if (cim) {  // stopped during the download: only the stop-all handling runs
            StopCim();
            UpdateStatus(false);
            return;
        }
        killcim();
    }
    if (state_.cimRunning) StepCimRunning();                        // 15
    if (state_.cimStartPending) StepCimStart();                     // 16
    if (cim || state_.cimStartPending || state_.cimRunning) return;  // 17
    Run(hooks_.messageSend);        // 18
    Run(hooks_.messageCapture);     // 19
    Run(hooks_.etherProbeExplore);  // 20
    Run(hooks_.photon);             // 21
    Run(hooks_.buyDump);            // 22
    Run(hooks_.planetShields);
    Run(hooks_.autoExplore);
    Run(hooks_.megaJettison);
    Run(hooks_.colonistMover);  // 23
    Run(hooks_.resourceMover);  // 24
    Run(hooks_.multiResource);  // 25
    Run(hooks_.multiColonist);  // 26
    Run(hooks_.escape);         // 27
    Run(hooks_.movePlayer);     // 28
    Run(hooks_.pairedPort);     // 29
    // "Success!" may open its line: no space before it is needed.
    if (Shows("success!")) state_.lastRobSector = state_.currentSector;  // 30
    sectors_.CaptureDisplays(*map_, MORVA_Time(), &windowFilter_);
    StepCommandPrompt();  // 31
    portReports_.Capture(state_.gameChunk, MORVA_Time(), &windowFilter_);
    Run(hooks_.bustWarnings);  // 32
    // A bust message counts once, wherever the chunks cut it.
    // "Suddenly you're Busted!" where the game prints it: a line's start. Other players' names
    // and beacons may hold the words.
    if (ShowsAtLineStart("suddenly you're busted")) Run(hooks_.bustRecorded);  // 33
    Run(hooks_.stealSellMove);       // 34
    Run(hooks_.stealSellTransport);  // 35
    Run(hooks_.colonizer);
    sectors_.CaptureWarpLists(*map_);  // 36
    Run(hooks_.referenceCapture);
    UpdateStatus();                    // 37
}

namespace {

// Where a control sequence cut at the end of the text starts (ESC, or ESC "[" without its final
// byte); npos when the text ends outside one.
std::size_t CutSequenceStart(std::string_view raw) {
    const std::size_t esc = raw.rfind('\x1b');
    if (esc == std::string_view::npos) return esc;
    if (esc + 1 == raw.size()) return esc;
    if (raw[esc + 1] != '[') return std::string_view::npos;
    for (std::size_t i = esc + 2; i < raw.size(); ++i)
        if (raw[i] >= 0x40 && raw[i] <= 0x7e) return std::string_view::npos;
    return esc;
}

}  // namespace

void StreamEngine::TranslateAndBuffer() {
    // The support library's text filter is one for the whole program. A sequence cut at the end
    // of this chunk waits here for its tail, so the filter ends every call outside a sequence and
    // several sessions in one program never share its state.
    std::string_view raw = state_.rawChunk;
    if (!sequenceCarry_.empty()) {
        rawBuffer_.assign(sequenceCarry_);
        rawBuffer_ += state_.rawChunk;
        sequenceCarry_.clear();
        raw = rawBuffer_;
    }
    if (const std::size_t cut = CutSequenceStart(raw); cut != std::string::npos && raw.size() - cut <= kMaxSequenceCarry) {
        sequenceCarry_.assign(raw.substr(cut));
        raw = raw.substr(0, cut);
    }
    // Every buffer below keeps its storage from chunk to chunk.
    std::string& plain = state_.plainChunk;
    if (raw.empty()) {
        plain.clear();
    } else {
        const std::int32_t n = MORVA_Translate_Packet(raw.data(), static_cast<std::int32_t>(raw.size()));
        plain.assign(static_cast<std::size_t>(n > 0 ? n : 0), ' ');
        if (n > 0) MORVA_Get_Packet(plain.data());
    }
    radio_.Apply(plain, state_.gameChunk);
    state_.twoChunkText.assign(state_.previousChunk);
    state_.twoChunkText += state_.gameChunk;
    window_.erase(0, window_.size() > kLookBack ? window_.size() - kLookBack : 0);
    tail_ = window_.size();
    window_ += state_.gameChunk;
    windowFilter_.Build(std::string_view(window_).substr(tail_ > kMaxShown ? tail_ - kMaxShown : 0));
    TrackPhrases();
    state_.previousChunk.assign(state_.gameChunk);
    state_.accumulatedText += state_.gameChunk;
}

void StreamEngine::TrackPhrases() {
    for (int t = 0; t < kTrackedCount; ++t) {
        mayNow_[t] = MayShow(kTrackedPhrases[t]);
        sinceMay_[t] = sinceMayAfter_[t];
        sinceMayAfter_[t] = mayNow_[t] ? 0 : std::min(sinceMayAfter_[t] + state_.gameChunk.size(), std::size_t(-1) / 2);
    }
}

void StreamEngine::StepCimRunning() {
    // The first prompt counts once a line of the sector report came before it: the prompt that
    // opens the interrogation mode ("^", CR LF, ": ") comes first, in this chunk or a later one.
    // After "r" any prompt ends the download, since a player who knows no port gets an empty
    // report.
    bool ended = false;
    cimPrompts_.Feed(state_.rawChunk, [&](bool reportBefore) {
        if (ended || (state_.cimPromptCount == 0 && !reportBefore)) return;
        if (state_.cimPromptCount++ == 0) {
            Send("r");
            return;
        }
        ended = true;
    });
    if (!ended) return;
    user_.SetCaptureFile("");
    if (!state_.game.gameFolder.empty()) RepairCIM(state_.game.gameFolder);
    state_.cimPromptCount = 0;
    Send("q");
    Send("q");
    Send("\r");
    Send("d");
    state_.cimRunning = false;
    user_.ShowAnalyzeCim();
    user_.ShowProgress(false);
}

void StreamEngine::StepCimStart() {
    const std::string path = JoinPath(state_.game.gameFolder, kCimCaptureFile);
    if (!state_.game.gameFolder.empty() && CreateCimCapture(path, MORVA_Time())) {
        // The start chunk holds the computer prompt that RepairCIM looks for; the capture only
        // begins with the next chunk, so it is written here.
        std::FILE* f = std::fopen(path.c_str(), "ab");
        if (f) {
            std::fwrite(state_.rawChunk.data(), 1, state_.rawChunk.size(), f);
            std::fclose(f);
        }
        user_.SetCaptureFile(path);
    }
    state_.cimStartPending = false;
    cimPrompts_.Reset();
    user_.SetProgressBarVisible(false);
    user_.SetProgressLabel("Running CIM. Please Wait...");
    user_.ShowProgress(true);
    Send("i");
    state_.cimRunning = true;
}

void StreamEngine::UpdateStatus(bool readShipStatus) {
    StopAllNow();

    if (state_.scriptCount != labelCount_) RefreshStatusLabel();

    if (state_.stepChanged) {
        state_.accumulatedText.clear();
        state_.stepChanged = false;
    }

    const std::string& dest = state_.routeDestination;
    const std::string& cur = state_.currentSector;
    const bool destNumber = destNumber_.IsNumeric(dest), curNumber = curNumber_.IsNumeric(cur);
    if (Shows("command [tl=") || !destNumber || !curNumber ||
        destNumber_.ToInteger(dest) == curNumber_.ToInteger(cur)) {
        static const std::string kTitle = "MORVA Message Center";
        if (messageTitle_ != kTitle) {
            messageTitle_ = kTitle;
            user_.SetMessageCenterTitle(kTitle);
        }
    }

    if (readShipStatus) status_.CaptureShipStatus(&windowFilter_);
    if (refundWarp_) {
        refundWarp_ = false;
        status_.RefundLastWarp();
    }
}

std::string ScriptCountLabel(std::int32_t count) {
    if (count == -1) return "No Script Running";
    if (count == -2) return "Auto Explorer....";
    if (count == -3) return "Running ZTM  ....";
    const std::string s = std::to_string(count);
    if (s.size() < 4) return "Script Count: " + s;
    if (s.size() <= 6) return "Script Count: " + s.substr(0, 1) + "K";
    return "Script Count: " + s.substr(0, 3) + "M";
}

void StreamEngine::RefreshStatusLabel() {
    labelCount_ = state_.scriptCount;
    std::string label = ScriptCountLabel(state_.scriptCount);
    if (label == statusLabel_) return;
    statusLabel_ = std::move(label);
    user_.SetStatusLabel(statusLabel_);
}

void StreamEngine::killcim() {
    state_.cimStartPending = false;
    state_.cimRunning = false;
}

void StreamEngine::StopCim() {
    if (!state_.cimStartPending && !state_.cimRunning) return;
    killcim();
    user_.SetCaptureFile("");
    user_.ShowProgress(false);
    user_.SetStatusLine("CIM download stopped.");
}

bool StreamEngine::AutomationIdle() const {
    if (state_.scriptCount != -1) return false;
    for (int i = 1; i <= 22; ++i)
        if (state_.next[i]) return false;
    return !(hooks_.anyAutomationActive && hooks_.anyAutomationActive());
}

void StreamEngine::BoundAccumulatedText() {
    std::string& a = state_.accumulatedText;
    if (a.size() > 2 * kAccumulatedLimit && AutomationIdle()) a.erase(0, a.size() - kAccumulatedLimit);
}

void StreamEngine::IncrementProgressBar(int value) {
    user_.SetProgressValue(value);
    user_.ProcessEvents();
}

std::string StreamEngine::RunningAutomation() const {
    for (const auto& name : hooks_.runningNames)
        if (std::string running = name ? name() : std::string(); !running.empty()) return running;
    return {};
}

void StreamEngine::AnnounceStop() {
    stopping_ = RunningAutomation();
    if (!stopping_.empty()) user_.SetStatusLine("Stopping " + stopping_ + "...");
}

void StreamEngine::StopAllNow() {
    if (!state_.cancelAll) return;
    if (!stopping_.empty()) user_.SetStatusLine(stopping_ + " stopped.");
    stopping_.clear();
    state_.scriptCount = -1;
    state_.stepChanged = true;
    state_.accumulatedText.clear();
    state_.cancelAll = false;
    for (int k = 0; k < PipelineHooks::KillCount; ++k) {
        if (k == PipelineHooks::killcim) killcim();
        else Run(hooks_.kills[k]);
    }
}

bool StreamEngine::StartCim() {
    // Its keys ("c", "^", then "i" and "r") mean something else at any other prompt: at a port
    // they would leave it and ask for the info display.
    if (state_.promptContext != 1) {
        user_.SetStatusLine("Start CIM at the Command prompt.");
        return false;
    }
    // An Esc pressed while nothing ran is handled now, so that it does not stop this download.
    StopAllNow();
    user_.SetProgressTitle("CIM Progress");
    user_.SetProgressLabel("Running CIM. Please Wait...");
    state_.cimStartPending = true;
    state_.cimRunning = false;
    return true;
}

bool StreamEngine::LoadCim() {
    const bool wasBusy = busy_;
    busy_ = true;  // chunks arriving while the load lets events run wait for it
    store_.SetPath(state_.game.gameDatabasePath);
    store_.Commit();
    bool ok = false;
    const auto start = std::chrono::steady_clock::now();
    cimSummary_.clear();
    const CimRepair repair = state_.game.gameFolder.empty() ? CimRepair{} : RepairCIM(state_.game.gameFolder);
    if (repair) {
        user_.ProcessEvents();
        const CimLoad load = updateMORVA(state_.game.gameFolder, store_, state_.game.universeSize, user_);
        ok = load.ok;
        user_.ProcessEvents();
        Run(hooks_.computePairs);
        if (ok) {
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            char buf[96];
            std::snprintf(buf, sizeof buf, "%d sectors, %d ports loaded in %.1f s", load.sectors, load.ports, seconds);
            cimSummary_ = buf;
            if (const int skipped = repair.skipped + load.skipped; skipped > 0)
                cimSummary_ += skipped == 1 ? std::string("; 1 line that is not a CIM row was skipped")
                                            : "; " + std::to_string(skipped) + " lines that are not CIM rows were skipped";
        } else if (!load.message.empty()) {
            cimSummary_ = "The CIM capture was not loaded: " + load.message + ".";
        }
    }
    if (cimSummary_.empty()) cimSummary_ = "The CIM capture could not be loaded into the game database.";
    user_.SetProgressValue(100);
    user_.SetProgressLabel(cimSummary_);
    busy_ = wasBusy;
    if (!busy_) DrainQueue();
    return ok;
}

bool StreamEngine::AnalyzeCimNow() {
    user_.SetProgressBarVisible(true);
    user_.ShowProgress(true);
    LoadCim();
    return true;
}

bool StreamEngine::OfflineCimProcessing() {
    std::error_code ec;
    if (state_.game.gameFolder.empty() ||
        !std::filesystem::is_regular_file(JoinPath(state_.game.gameFolder, kCimCaptureFile), ec)) {
        user_.MessageBox("ATTENTION", "Error. No CIM data. Please Run CIM first");
        return false;
    }
    // An Esc pressed while nothing ran is handled now, so that it does not stop this download.
    StopAllNow();
    user_.SetProgressTitle("CIM Progress");
    user_.SetProgressLabel("Running CIM. Please Wait...");
    user_.SetProgressBarVisible(true);
    user_.ShowProgress(true);
    user_.ProcessEvents();
    LoadCim();
    return true;
}

}  // namespace morva
