/*
 * Builds the paired-trading and mega-jettison automations on the engine's state, user and sender,
 * and plugs them into the engine's pipeline hooks, so each pass, each kill request and the
 * running-name query calls into them.
 */
#include "trading_hooks.h"

#include "stream_engine.h"

namespace morva::trading {

TradingAutomations::TradingAutomations(StreamEngine& engine)
    : paired(engine.State(), engine.User(), engine.Sender()),
      jettison(engine.State(), engine.User(), engine.Sender()) {
    PipelineHooks& hooks = engine.Hooks();
    hooks.pairedPort = [this] { paired.Pass(); };
    hooks.megaJettison = [this] { jettison.Pass(); };
    hooks.kills[PipelineHooks::killpairedport] = [this] { paired.killpairedport(); };
    hooks.kills[PipelineHooks::killmegajettison] = [this] { jettison.killmegajettison(); };
    // Paired trading is named first; an empty name means neither automation runs.
    hooks.runningNames.push_back([this] {
        if (paired.Active()) return std::string(paired.MultiHop() ? "Multi-Hop Paired Port Trading" : "Paired Port Trading");
        return std::string(jettison.Active() ? "Mega Jettison" : "");
    });
}

}  // namespace morva::trading
