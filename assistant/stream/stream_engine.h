// The stream engine: ProcessChunk and its fixed sequence of steps over every received chunk.
//
// Chunks are processed strictly one at a time in arrival order. The program hands socket data
// to DataArrival (not straight to CITelnet): while a chunk is being processed (a step lets
// events run, a dialog is open) new data waits in a queue and is processed afterwards.
//
// The database writes of one chunk form one transaction, opened at the first write and committed
// at the end of the chunk.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "pipeline_hooks.h"
#include "program_state.h"
#include "user_side.h"

namespace morva {

class CITelnet;
class SocketPort;
class TerminalPort;
class GameStore;

class StreamEngine {
public:
    StreamEngine(ProgramState& state, UserSide& user);
    ~StreamEngine();
    StreamEngine(const StreamEngine&) = delete;
    StreamEngine& operator=(const StreamEngine&) = delete;

    // Hooks ProcessChunk onto the session (chunkStarted, displayTextReady) and keeps the socket
    // for direct sends and the terminal for the cancellation banner.
    void Attach(CITelnet& telnet, SocketPort& socket, TerminalPort& terminal);

    // Socket data: runs the session's receive path and the pipeline, or queues the data while
    // a chunk is in progress.
    void DataArrival(const std::string& bytes);

    // Step 1 (run by the session before it handles a chunk).
    void ChunkStarted();
    // Steps 3 to 37 on the chunk's display text.
    void ProcessChunk(const std::string& displayText);

    // Writes text straight to the socket (not through KeyPress).
    void Send(const std::string& text);

    PipelineHooks& Hooks() { return hooks_; }
    void SetMapSide(MapSide* map) { map_ = map; }
    MapSide* Map() const { return map_; }
    ProgramState& State() { return state_; }
    UserSide& User() { return user_; }
    GameStore& Store() { return *store_; }

    // Runs killcim and clears nothing else (menu and tests).
    void killcim();

    // Longest accumulatedText kept; older text is dropped from the front (see the .cpp).
    static constexpr std::size_t kAccumulatedLimit = 64 * 1024;

private:
    void TranslateAndBuffer();
    void StepLogin();
    void StepStarDock();
    void StepRoute();
    void StepBlindTwarp();
    bool StepCim();
    void StepCommandPrompt();
    void UpdateStatus();
    void RunKillRoutines();
    void Run(const PipelineHooks::Pass& pass);

    ProgramState& state_;
    UserSide& user_;
    PipelineHooks hooks_;
    MapSide* map_ = nullptr;
    MapSide noMap_;
    CITelnet* telnet_ = nullptr;
    SocketPort* socket_ = nullptr;
    TerminalPort* terminal_ = nullptr;
    std::unique_ptr<GameStore> store_;

    bool busy_ = false;
    std::deque<std::string> pendingData_;
    std::deque<std::string> pendingText_;
    std::string plainBuffer_;
    int logChunks_ = 0;
    std::string logBuffer_;
};

}  // namespace morva
