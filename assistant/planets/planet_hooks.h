// The planet automations in their places of the stream engine's pipeline.
#pragma once

#include "buy_dump.h"
#include "colonizer.h"
#include "planet_shields.h"
#include "resource_mover.h"

namespace morva {
class StreamEngine;
}

namespace morva::planets {

class PlanetAutomations {
public:
    // Keys go straight to the socket through the engine.
    explicit PlanetAutomations(StreamEngine& engine);
    Colonizer colonizer;
    ResourceMover mover;
    ResourceMover colonistMover;
    ResourceMover multiResource;
    ResourceMover multiColonist;
    BuyDump buyDump;
    PlanetShields shields;
};

}  // namespace morva::planets
