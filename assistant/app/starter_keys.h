// Starter: the one key that makes the game show the prompt the starting automation waits for.
// The conditions are checked in order; the first that holds decides the key.
#pragma once

#include <cstdint>
#include <string>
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

// One KeyPress: the key code and, when not empty, the text sent for it.
struct StarterKey {
    uint16_t code = 0;
    std::string text;
    bool operator==(const StarterKey&) const = default;
};

struct StarterChoice {
    std::vector<StarterKey> keys;  // passed to KeyPress one at a time
    bool resetCimPromptCount = false;
};

// The CIM start keys 200 to 205 after "c": 200 is the computer's interrogation-mode key "^";
// 201 to 205 send nothing, since any other key at the ": " prompt would be answered with a
// prompt of its own and upset the count of CIM prompts.
inline constexpr uint16_t kCimKeyFirst = 200;
inline constexpr const char* kInterrogationKey = "^";

StarterChoice StarterKeys(const StarterConditions& c);

}  // namespace morva
