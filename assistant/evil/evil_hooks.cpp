/*
 * Builds the bust capture and both steal-sell runs on one engine and wires them together: the
 * capture keeps quiet while either run is active and stops the transport run on a bust, and the
 * engine's pipeline hooks drive each run's pass, its kill and the name shown while running.
 */
#include "evil_hooks.h"

#include "stream_engine.h"

namespace morva::evil {

EvilAutomations::EvilAutomations(StreamEngine& engine)
    : busts(engine),
      ssm(engine.State(), engine.User(), engine.Sender()),
      sst(engine.State(), engine.User(), engine.Sender()) {
    busts.stealSellRunning = [this] { return ssm.Active() || sst.Active(); };
    busts.stopSst = [this] { sst.Busted(); };
    PipelineHooks& hooks = engine.Hooks();
    hooks.stealSellMove = [this] { ssm.Pass(); };
    hooks.stealSellTransport = [this] { sst.RunSSTCode(); };
    hooks.kills[PipelineHooks::killsst] = [this] { sst.killsst(); };
    hooks.kills[PipelineHooks::killssm] = [this] { ssm.killssm(); };
    // The move run's name wins when it is active; an empty name means neither runs.
    hooks.runningNames.push_back([this] {
        return std::string(ssm.Active() ? "Sell Steal Move" : sst.Active() ? "Sell Steal Transport" : "");
    });
}

}  // namespace morva::evil
