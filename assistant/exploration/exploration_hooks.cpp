/*
 * Builds the five exploration automations on one stream engine and wires each into the engine's
 * pipeline hooks: a hook feeds its automation the current chunk through Pass, a kill slot stops
 * it, and a running-name entry reports the first one running. The engine's map side is replaced by
 * a wrapper that forwards every call and also clears ether-probe targets for each sector a display
 * shows.
 */
#include "exploration_hooks.h"

#include "stream_engine.h"

namespace morva::exploration {

namespace {

// With no terminal key path, each key code goes to the engine as one character made of its low
// byte, e.g. 0x010D is sent as "\r"; the engine is captured by reference.
std::function<void(std::uint16_t)> KeysOf(StreamEngine& engine, std::function<void(std::uint16_t)> keyPress) {
    if (keyPress) return keyPress;
    return [&engine](std::uint16_t code) { engine.Send(std::string(1, static_cast<char>(code & 0xFF))); };
}

}  // namespace

ExplorationAutomations::ExplorationAutomations(StreamEngine& engine, std::function<void(std::uint16_t)> keyPress)
    : ztm(engine.State(), engine.User(), engine.Sender(),
          KeysOf(engine, std::move(keyPress))),
      mover(engine.State(), engine.Sender()),
      photon(engine.State(), engine.Sender()),
      explorer(engine.State(), engine.User(), engine.Sender()),
      probes(engine.State(), engine.User(), engine.Sender()),
      targets_(engine.CurrentMapSide(), probes) {
    // probes is declared before targets_, so it exists when the wrapper takes its reference; from
    // here on the engine's map-side calls reach the wrapper.
    engine.SetMapSide(&targets_);
    PipelineHooks& hooks = engine.Hooks();
    hooks.zeroTurnMapping = [this] { ztm.Pass(); };
    hooks.kills[PipelineHooks::killztm] = [this] { ztm.killztm(); };
    // Escape and Move To Sector share one MovePlayer, so each hook passes the chunk only while its
    // own mode is on.
    hooks.escape = [this] { if (mover.escapeActive()) mover.Pass(); };
    hooks.movePlayer = [this] { if (mover.movePlayerActive()) mover.Pass(); };
    hooks.kills[PipelineHooks::killmover] = [this] { mover.killmover(); };
    hooks.kills[PipelineHooks::killescape] = [this] { mover.killescape(); };
    hooks.photon = [this] { photon.Pass(); };
    hooks.kills[PipelineHooks::killphoton] = [this] { photon.killphoton(); };
    hooks.autoExplore = [this] { explorer.Pass(); };
    hooks.kills[PipelineHooks::killautoexplore] = [this] { explorer.killautoexplore(); };
    hooks.etherProbeExplore = [this] { probes.Pass(); };
    hooks.kills[PipelineHooks::killether] = [this] { probes.killether(); };
    hooks.runningNames.push_back([this] {
        if (ztm.Running()) return "Zero Turn Mapping";
        if (mover.movePlayerActive()) return "Move To Sector";
        if (mover.escapeActive()) return "Escape to Predetermined Sector";
        if (photon.Running()) return "Photon and Move";
        if (explorer.Running()) return "Auto Explore Universe";
        return probes.Running() ? "Ether Probe Explore" : "";
    });
    // Neither keeps a step flag: the engine must not trim the text they wait in.
    hooks.anyAutomationActive = [this, before = hooks.anyAutomationActive] {
        // The earlier test is kept in before and asked last, so hooks installed before these still
        // count.
        return mover.Active() || photon.Running() || explorer.Running() || probes.Running() || (before && before());
    };
}

}  // namespace morva::exploration
