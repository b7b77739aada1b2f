// The exploration automations in their places of the stream engine's pipeline.
#pragma once

#include <cstdint>
#include <functional>

#include "move_player.h"
#include "photon.h"
#include "zero_turn_mapping.h"

namespace morva {
class StreamEngine;
}

namespace morva::exploration {

class ExplorationAutomations {
public:
    // Keys go straight to the socket through the engine; keyPress is the terminal's key path
    // (the engine's socket when not given).
    explicit ExplorationAutomations(StreamEngine& engine, std::function<void(std::uint16_t)> keyPress = {});
    ZeroTurnMapping ztm;
    MovePlayer mover;
    PhotonInvade photon;
};

}  // namespace morva::exploration
