// The evil automations and the bust list in their places of the stream engine's pipeline.
#pragma once

#include "bust_list.h"
#include "ssm.h"
#include "sst.h"

namespace morva {
class StreamEngine;
}

namespace morva::evil {

class EvilAutomations {
public:
    // Keys go straight to the socket through the engine.
    explicit EvilAutomations(StreamEngine& engine);
    EvilAutomations(const EvilAutomations&) = delete;
    EvilAutomations& operator=(const EvilAutomations&) = delete;
    BustCapture busts;
    StealSellMove ssm;
    StealSellTransport sst;
};

}  // namespace morva::evil
