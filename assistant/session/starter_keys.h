// Starter: the one key that makes the game show the prompt the starting automation waits for.
// The conditions are checked in order; the first that holds decides the key.
#pragma once

#include <cstdint>
#include <vector>

namespace morva {

struct StarterConditions {
    bool fedCommPending = false;        // a FedComm message waits to be sent
    bool secureChannelPending = false;  // a secure-channel message waits to be sent
    bool movePlayerActive = false;
    bool escapeActive = false;
    int promptContext = 0;              // 2 computer prompt, 3 corporate menu, 4 landing
    bool stealSellMoveActive = false;
    bool stealSellTransportActive = false;
    bool buyDumpActive = false;
    bool planetShieldsActive = false;
    bool resourceMoverRunning = false;
    bool colonistMoverRunning = false;
    bool multiResourceRunning = false;
    bool multiColonistRunning = false;
    bool etherProbeActive = false;
    bool autoExploreActive = false;
    bool photonMoveActive = false;
    bool megaJettisonActive = false;
    bool colonizerRunning = false;
    bool cimStartPending = false;
    bool pairedActive = false;
    bool next17 = false;
};

struct StarterChoice {
    std::vector<uint16_t> keys;  // passed to KeyPress one at a time
    bool resetCimPromptCount = false;
};

StarterChoice StarterKeys(const StarterConditions& c);

}  // namespace morva
