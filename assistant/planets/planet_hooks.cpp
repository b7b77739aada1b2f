/*
 * Builds the seven planet automations on one stream engine, all sharing its program state, user
 * side and key sender. It plugs each into the engine's hooks: a pass per chunk, an entry under
 * each kill name, and a name for whichever is running.
 */
#include "planet_hooks.h"

#include "stream_engine.h"

namespace morva::planets {

PlanetAutomations::PlanetAutomations(StreamEngine& engine)
    : colonizer(engine.State(), engine.User(), engine.Sender()),
      mover(engine.State(), engine.User(), engine.Sender()),
      colonistMover(engine.State(), engine.User(), engine.Sender(), true),
      multiResource(engine.State(), engine.User(), engine.Sender(), false, true),
      multiColonist(engine.State(), engine.User(), engine.Sender(), true, true),
      buyDump(engine.State(), engine.User(), engine.Sender()),
      shields(engine.State(), engine.User(), engine.Sender()) {
    // Each hook captures this, so the object must stay where it was built for as long as the
    // engine may call these hooks.
    PipelineHooks& hooks = engine.Hooks();
    hooks.colonizer = [this] { colonizer.RunColonizer(); };
    hooks.resourceMover = [this] { mover.Pass(); };
    hooks.colonistMover = [this] { colonistMover.Pass(); };
    hooks.multiResource = [this] { multiResource.Pass(); };
    hooks.multiColonist = [this] { multiColonist.Pass(); };
    hooks.buyDump = [this] { buyDump.Pass(); };
    hooks.planetShields = [this] { shields.Pass(); };
    hooks.kills[PipelineHooks::killnewcolonizer] = [this] { colonizer.killnewcolonizer(); };
    hooks.kills[PipelineHooks::killcolonization] = [this] { colonizer.killcolonization(); };
    hooks.kills[PipelineHooks::killresourcemover] = [this] { mover.killresourcemover(); };
    hooks.kills[PipelineHooks::killmultiresource] = [this] { multiResource.killresourcemover(); };
    hooks.kills[PipelineHooks::killmulticolo] = [this] { multiColonist.killresourcemover(); };
    hooks.kills[PipelineHooks::killbuydump] = [this] { buyDump.killbuydump(); };
    hooks.kills[PipelineHooks::killbuyshields] = [this] { shields.killbuyshields(); };
    hooks.kills[PipelineHooks::killcolonistmover] = [this] { colonistMover.killresourcemover(); };
    // Names the first active automation in this fixed order, or gives an empty name when none is
    // active. If two run at once, only the earlier one is reported.
    hooks.runningNames.push_back([this] {
        if (colonizer.Active()) return "Colonize Planet";
        if (buyDump.Active()) return "Buy/Dump";
        if (shields.Active()) return "Buy Planetary Shields";
        if (mover.Active()) return "Same Sector Move Resources";
        if (colonistMover.Active()) return "Same Sector Move Colonists";
        if (multiResource.Active()) return "Multi-Sector Move Resources";
        return multiColonist.Active() ? "Multi-Sector Move Colonists" : "";
    });
}

}  // namespace morva::planets
