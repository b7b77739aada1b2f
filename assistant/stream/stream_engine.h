// The stream engine: ProcessChunk and its fixed sequence of steps over every received chunk.
//
// Chunks are processed strictly one at a time in arrival order. The program hands socket data
// to DataArrival (not straight to CITelnet): while a chunk is being processed, or a CIM load runs
// (both may let events run), new data goes through the session at once, so the terminal shows it,
// and its display text waits in a queue for the steps, which take it as soon as they are free.
//
// The database writes of one chunk form one transaction, opened at the first write and committed
// at the end of the chunk (in a replay, the chunks of each megabyte of text share one); a CIM
// load is one transaction of its own. The capture steps do not
// let events run per sector display or warp list (a chunk holds a few at most); the CIM load
// does, about every 15 ms.
//
// While a CIM download starts or runs, chunks are not translated and the pipeline stops after
// its CIM steps; the text steps before them wait too rather than act on the last translated
// chunk a second time.
//
// accumulatedText is bounded: while no automation runs (scriptCount -1, no step flag set, the
// anyAutomationActive hook false) nothing reads it before Starter or a kill clears it, so only
// its last kAccumulatedLimit bytes are kept then.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cim_prompts.h"
#include "game_store.h"
#include "pipeline_hooks.h"
#include "program_state.h"
#include "port_report_capture.h"
#include "radio_mask.h"
#include "sector_capture.h"
#include "status_capture.h"
#include "text_util.h"
#include "user_side.h"

namespace morva {

class CITelnet;
class SocketPort;
class TerminalPort;

// The status label (Label16) for a scriptCount: "No Script Running", "Script Count: 1K" ...
std::string ScriptCountLabel(std::int32_t count);

class StreamEngine {
public:
    StreamEngine(ProgramState& state, UserSide& user);
    ~StreamEngine();
    StreamEngine(const StreamEngine&) = delete;
    StreamEngine& operator=(const StreamEngine&) = delete;

    // Hooks ProcessChunk onto the session (chunkStarted, displayTextReady) and keeps the socket
    // for direct sends. The terminal is the session's: it shows the cancellation banner there,
    // where a line starts.
    void Attach(CITelnet& telnet, SocketPort& socket, TerminalPort& terminal);

    // Socket data: runs the session's receive path and the pipeline; while a chunk or a CIM load
    // is in progress, the session's path only (the text is shown) and the pipeline afterwards.
    void DataArrival(const std::string& bytes);

    // Step 1 (run by the session before it handles a chunk).
    void ChunkStarted();
    // Steps 3 to 37 on the chunk's display text.
    void ProcessChunk(const std::string& displayText);
    // End of a replay: captures what is still held back waiting for its end, and commits.
    void Finish();
    // Text that is all here already, fed chunk after chunk (a replay): the chunks' writes are
    // committed together, every kBatchBytes of text and at Finish, rather than one transaction
    // per chunk. A live session leaves it off, so what a chunk taught is in the file for every
    // other reader before the next chunk comes.
    void SetReplaying(bool replaying) { store_.SetBatched(replaying); }
    static constexpr std::size_t kBatchBytes = 1024 * 1024;

    // Writes text straight to the socket (not through KeyPress).
    void Send(const std::string& text);
    // Send, for an automation to type its keys with.
    std::function<void(const std::string&)> Sender() {
        return [this](const std::string& text) { Send(text); };
    }
    // A connection to the game came up: the assistant takes over at the session's first Command
    // prompt when no login phrase came before it (a new character meets none).
    void BeginSession() { takeoverPending_ = true; }

    // "&Start CIM": flags and progress window; the caller then runs Starter. Only at the
    // command prompt (false, with a status line, elsewhere).
    bool StartCim();
    // Escape during a download: it ends at once and its window closes, also while the game
    // sends nothing more.
    void StopCim();
    // What the last CIM load stored ("1000 sectors, 532 ports loaded in 0.4 s"), left in the
    // progress window; the window stays up with it until "CIM Choices" is closed.
    const std::string& CimSummary() const { return cimSummary_; }
    // "Now" in "Analyze CIM": RepairCIM, updateMORVA and the pair computations, with the
    // progress window. "&Offline CIM Processing": the same after checking that cim4.txt exists
    // (message otherwise). Both return true when "CIM Choices" should open.
    bool AnalyzeCimNow();
    bool OfflineCimProcessing();
    // The status label follows scriptCount; a script changes the count between chunks too.
    void RefreshStatusLabel();
    // Handles a pending Esc: the kill routines run and cancelAll is cleared.
    void StopAllNow();
    // The automation that runs, by its menu name; "" when none does.
    std::string RunningAutomation() const;
    // Esc pressed: the status line says at once what stops ("Stopping Paired Port Trading..."),
    // also while the game sends nothing; the stop itself comes with the next chunk.
    void AnnounceStop();
    // killcim: both CIM flags cleared.
    void killcim();
    // Sets the progress bar's value and lets pending events run (the list computations).
    void IncrementProgressBar(int value);
    // Commits and closes the game database (before a game is reset, deleted or switched).
    void CloseDatabase() { store_.Close(); }
    // The capture log stopped (its last line ended there).
    void EndLogLine() { status_.EndLogLine(); }

    // Whether the phrase (lower case) ends in this chunk's game text, also when it was cut
    // across chunks; each occurrence shows once.
    bool ShowsPhrase(std::string_view lowerPhrase) const { return Shows(lowerPhrase); }

    PipelineHooks& Hooks() { return hooks_; }
    void SetMapSide(MapSide* map) { map_ = map ? map : &noMap_; }
    MapSide* CurrentMapSide() { return map_; }
    ProgramState& State() { return state_; }
    UserSide& User() { return user_; }
    GameStore& Store() { return store_; }

    static constexpr std::size_t kAccumulatedLimit = 64 * 1024;

private:
    void RunPipeline();
    void RunTextSteps();
    void TranslateAndBuffer();
    void StepLogin();
    void StepStarDock();
    void StepRoute();
    void StepBlindTwarp();
    void StepCimRunning();
    void StepCimStart();
    void StepCommandPrompt();
    // readShipStatus false: this chunk's text was not translated (CIM download).
    void UpdateStatus(bool readShipStatus = true);
    bool AutomationIdle() const;
    void BoundAccumulatedText();
    bool LoadCim();
    void DrainQueue();
    // Whether the phrase shows in this chunk: in its text or cut across it and the chunks before.
    bool Shows(std::string_view phrase) const {
        return MayShow(phrase) && text::IFindEndingFrom(window_, phrase, tail_) != text::npos;
    }
    // The same for a phrase that counts only at the start of a line.
    bool ShowsAtLineStart(std::string_view phrase) const {
        if (!MayShow(phrase)) return false;
        for (std::size_t p = text::IFindEndingFrom(window_, phrase, tail_); p != text::npos;
             p = text::IFind(window_, phrase, p + 1))
            if (p == 0 || window_[p - 1] == '\n' || window_[p - 1] == '\r') return true;
        return false;
    }
    // False when the phrase cannot end in this chunk's text.
    bool MayShow(std::string_view phrase) const {
        return phrase.size() > kMaxShown + 1 || windowFilter_.MayHold(phrase);
    }
    // Phrases looked for in the whole of twoChunkText or window_: each may be there only when it
    // may have ended in this chunk, or in a chunk recent enough to be in that text still.
    enum Tracked { kMove, kUpgrade, kLocked, kStarDock, kRouteHeader, kTrackedCount };
    static constexpr std::string_view kTrackedPhrases[kTrackedCount] = {
        "<move>", "? (u=upgrade q=quit)", "locked", "stardock is located in sector ",
        "\r\nthe shortest path ("};
    void TrackPhrases();
    bool MayBeInTwoChunks(Tracked t) const { return mayNow_[t] || sinceMay_[t] == 0; }
    bool MayBeInWindow(Tracked t) const { return mayNow_[t] || sinceMay_[t] <= kLookBack; }
    // Whether the phrase shows in raw + text with its end in text (tail: the end of what came
    // before, at most a phrase long); keeps that end for the next chunk. search false: only keeps
    // it (false).
    static bool ShowsAcross(std::string& tail, std::string_view text, std::string_view phrase, bool search = true);
    static void Run(const PipelineHooks::Pass& pass) {
        if (pass) pass();
    }

    ProgramState& state_;
    UserSide& user_;
    PipelineHooks hooks_;
    MapSide noMap_;
    MapSide* map_ = &noMap_;
    CITelnet* telnet_ = nullptr;
    SocketPort* socket_ = nullptr;
    GameStore store_;
    SectorCapture sectors_;
    StatusCapture status_;
    PortReportCapture portReports_;

    bool busy_ = false;
    std::size_t batchBytes_ = 0;  // text since the replay's writes were last committed
    bool draining_ = false;
    CimPromptReader cimPrompts_;
    RadioMask radio_;
    std::deque<std::string> pendingData_;
    std::deque<std::string> pendingText_;
    // The last kLookBack bytes of plain text before this chunk, then this chunk's text (tail_ is
    // where it starts): a phrase cut over several small chunks is found here, once.
    std::string window_;
    std::size_t tail_ = 0;
    // Of window_ from kMaxShown bytes before the chunk: it holds every phrase of up to
    // kMaxShown + 1 bytes that ends in the chunk.
    text::PhraseFilter windowFilter_;
    static constexpr std::size_t kMaxShown = 31;
    // Per tracked phrase: whether it may end in this chunk, and how many bytes came between the
    // end of the last chunk it may have ended in and this chunk.
    bool mayNow_[kTrackedCount] = {};
    std::size_t sinceMay_[kTrackedCount] = {};
    std::size_t sinceMayAfter_[kTrackedCount] = {std::size_t(-1) / 2, std::size_t(-1) / 2, std::size_t(-1) / 2,
                                                 std::size_t(-1) / 2, std::size_t(-1) / 2};
    std::string rawBuffer_;  // a cut control sequence and the chunk's display text
    std::optional<std::int32_t> labelCount_;  // the scriptCount the status label was made for
    // The end of the display text before this chunk (a login phrase cut across chunks).
    std::string rawTail_;
    std::string plainTail_;
    static constexpr std::size_t kLookBack = 128;
    // A course plot not yet followed by its autopilot prompt (from its first line on).
    std::string routeCarry_;
    // A control sequence cut at the end of the last chunk, translated with the next one.
    std::string sequenceCarry_;
    static constexpr std::size_t kMaxSequenceCarry = 64;
    static constexpr std::size_t kMaxRouteCarry = 4096;
    bool takeoverPending_ = false;
    // A refused blind jump: the turns its "Warping to Sector" took off come back at the chunk's end.
    bool refundWarp_ = false;
    std::string statusLabel_;
    text::NumberMemo destNumber_, curNumber_;  // routeDestination's and currentSector's
    std::string cimSummary_;
    std::string messageTitle_;
    std::string stopping_;  // the automation Esc is stopping
};

}  // namespace morva
