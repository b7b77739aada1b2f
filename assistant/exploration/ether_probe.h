// Ether-probe exploration: probes launched one after another at sectors with no warps known yet,
// more bought at the StarDock's Hardware Emporium when the ship runs out, destroyed probes logged.
// A sector any display shows in the meantime (a probe's report among them) is not probed.
//
//   Ok -> "e" -> destination: target -> reports -> "Probe Self Destructs" -> Command: "e" ...
//   "You do not have any Ether Probes." -> Command: "p" -> "s" -> [Pause] CR -> StarDock "h" ->
//   Emporium "e" -> "How many Probes do you want (Max N) [0] ?" count -> "q" -> "q" -> blast off
#pragma once

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "program_state.h"
#include "prompt_scanner.h"
#include "user_side.h"

namespace morva::exploration {

class EtherProbeExplorer {
public:
    using Send = std::function<void(const std::string&)>;
    EtherProbeExplorer(ProgramState& state, UserSide& user, Send send);

    // "Ok" with the box "Number of Probes to Send Out": checks, marks the targets, starts.
    // False when refused (the message shown).
    bool Ok(const std::string& txtEtherTimes);
    void Pass();
    void killether();
    bool Running() const { return etherRunning_; }
    bool Completed() const { return completed_; }
    int Launched() const { return launched_; }
    // A sector shown by any display: no probe goes there.
    void ClearTarget(int sector);
    int TargetBound() const { return static_cast<int>(probeTargets_.size()); }
    // The next target from the cursor on: past lastTarget, its mark cleared; 0 when none is left.
    int GetNextEtherProbeSector();
    std::function<void()> starter;
    std::string lastTarget = "1";  // kept across runs

private:
    enum Event {
        kCommand = 1, kDestination, kEntering, kSelfDestructs, kDestroyed, kNoProbes, kPortChoice, kPause,
        kDock, kEmporium, kHowMany, kBlastOff, kNoPort,
    };
    void Finish(const std::string& message, bool completed);
    void ProbeEnded();
    std::string File(const char* name) const;

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    automation::PromptScanner scanner_;
    bool etherRunning_ = false;
    bool completed_ = false;
    int requested_ = 0;
    int launched_ = 0;
    std::vector<bool> probeTargets_;  // index = sector
    int probeCursor_ = 1;
    std::string lastProbeSector_;
    int probesToBuy_ = 0;
    bool launchNext_ = false;
    bool restock_ = false;     // out of probes: to the StarDock at the next Command prompt
    bool portAsked_ = false;
    bool bought_ = false;
    bool docked_ = false;
    std::ofstream sectorsFile_;
};

}  // namespace morva::exploration
