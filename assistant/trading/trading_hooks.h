// The trading automations in their places of the stream engine's pipeline.
#pragma once

#include "mega_jettison.h"
#include "paired_trading.h"

namespace morva {
class StreamEngine;
}

namespace morva::trading {

class TradingAutomations {
public:
    // Keys go straight to the socket through the engine.
    explicit TradingAutomations(StreamEngine& engine);
    PairedTrading paired;
    MegaJettison jettison;
};

}  // namespace morva::trading
