/*
 * Picks the starter keys by a fixed priority: the first test that holds returns, so an earlier
 * condition always wins over a later one. Every case sends one key except the CIM start. That case
 * sends "c", then key 200 with "^", and tells the caller to reset the CIM prompt count.
 */
#include "starter_keys.h"

namespace morva {

StarterChoice StarterKeys(const StarterConditions& c) {
    auto key = [](char k) { return StarterChoice{{StarterKey{static_cast<uint16_t>(k), {}}}, false}; };
    if (c.fedCommPending) return key('`');
    if (c.secureChannelPending) return key('\'');
    if (c.movePlayerActive) return key('m');
    // Leave the computer prompt, the corporate menu or the landing sequence first.
    if ((c.escapeActive && c.promptContext == 2) || c.promptContext == 3 || c.promptContext == 4)
        return key('q');
    if (c.escapeActive) return key('m');
    if (c.stealSellMoveActive || c.stealSellTransportActive || c.buyDumpActive ||
        c.planetShieldsActive)
        return key('i');
    if (c.resourceMoverRunning || c.colonistMoverRunning || c.multiResourceRunning ||
        c.multiColonistRunning)
        return key('l');
    if (c.etherProbeActive) return key('e');
    if (c.autoExploreActive) return key('i');
    if (c.photonMoveActive) return key('c');
    if (c.megaJettisonActive) return key('i');
    if (c.colonizerRunning) return key('c');
    if (c.cimStartPending) {
        StarterChoice choice = key('c');
        choice.keys.push_back({kCimKeyFirst, kInterrogationKey});
        choice.resetCimPromptCount = true;
        return choice;
    }
    // next17 counts only when pairedActive is set too.
    if (c.pairedActive && c.next17) return key('i');
    // With no condition set, "/" is sent.
    return key('/');
}

}  // namespace morva
