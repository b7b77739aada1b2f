// Zero-turn mapping: the ship's computer plots courses between pairs of sectors, over and over,
// and every step of every plotted path is a warp for the ZTM table. Plotting costs no turns.
//
// Modes: 1 from one fixed sector to every sector in turn, 2 from every sector in turn to one
// fixed sector, 3 random pairs. Modes 1 and 2 keep their position in the game's registry row, so
// mapping resumes where it stopped.
//
// The pass reads the game's text through a PromptScanner, so each prompt counts once whatever the
// chunk cuts, and a plot is read only when the computer prompt after it has arrived: a path cut
// between chunks, or with other players' traffic between its lines, is never half stored.
//
//   Start: "c" ─"Computer command [..]?"─▶ choose pair, "f" ─"FM >"─▶ start + CR ─"TO >"─▶
//   destination + CR (completion / Stop: leave) ─plot, prompt─▶ next pair ...
//   leaving: "Q" at the computer prompt (again while it shows) ─"Command ["─▶ everything stops
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "program_state.h"
#include "prompt_scanner.h"
#include "sqlite_db.h"
#include "user_side.h"

namespace morva::exploration {

struct CoursePlot;

enum class ZtmOutcome { Idle, Running, Completed, Stopped };

class ZeroTurnMapping {
public:
    using Send = std::function<void(const std::string&)>;
    using KeyPress = std::function<void(std::uint16_t)>;
    ZeroTurnMapping(ProgramState& state, UserSide& user, Send send, KeyPress keyPress);

    // ---- The form frmStartZTM (ztm_form.cpp)
    int mode = 1;
    std::string txtBegin;
    std::string txtEnd;
    int progress = 0;
    std::int32_t oneTillEnd = 0;  // next destination of mode 1
    std::int32_t endTillOne = 0;  // next start of mode 2
    // Called whenever the boxes, the progress or the running state change.
    std::function<void()> formChanged;

    // Loading the form and choosing a mode.
    void ChooseMode(int newMode);
    void ResetStart();
    void ResetEnd();
    // Reads both resume points from the game's registry row; the error box when it is missing.
    bool Reload();
    // Writes both resume points; the error box when the row is missing.
    bool SavePoints();
    // "Start", "Stop" ("Close" is Stop and hiding the form).
    void Start();
    void Stop();

    // ---- The run
    void Pass();
    void killztm();
    bool Running() const { return ztmRunning_; }
    bool StopRequested() const { return ztmStopRequested_; }
    ZtmOutcome Outcome() const { return outcome_; }
    int PlotsRecorded() const { return plotsRecorded_; }
    void SeedRandom(std::uint32_t seed) { random_.seed(seed); }

private:
    enum Event { kPrompt = 1, kCommand, kFm, kTo, kPlot, kClearAvoids };
    enum class Wait { Prompt, Fm, To };
    void Handle(const automation::PromptEvent& e);
    void GetZTMSectors();
    // The resume point after a stored plot, written at once: a crash, a kill or a lost
    // connection then costs at most the plot in flight.
    void SavePlace(const CoursePlot& plot);
    void Clamp();
    void Done();

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    KeyPress keyPress_;
    automation::PromptScanner scanner_;
    std::mt19937 random_{std::random_device{}()};

    bool ztmRunning_ = false;
    bool ztmStopRequested_ = false;
    bool leaving_ = false;
    bool completed_ = false;  // the last plot went past the universe
    int quits_ = 0;
    Wait wait_ = Wait::Prompt;
    std::int32_t ztmBegin_ = 0;
    std::int32_t ztmEnd_ = 0;
    int plotsRecorded_ = 0;
    ZtmOutcome outcome_ = ZtmOutcome::Idle;
    sql::Database db_;  // the game database, open while a run records plots
};

}  // namespace morva::exploration
