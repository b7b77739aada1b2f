// The places in the per-chunk pipeline where other subsystems take their turn: the script
// host's text feed, messaging, every automation's pass, the bust list, the kill routines, the
// map. The order is fixed by the stream engine; a subsystem only fills its slot.
//
// A pass hook checks its own running flag (the engine calls every set hook in its place); the
// engine checks only the guards that are game text (noted below).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace morva {

struct PipelineHooks {
    using Pass = std::function<void()>;

    // While scriptRunning: every character of plainChunk, in order, to the script host.
    std::function<void(char)> scriptFeed;
    Pass zeroTurnMapping;
    // Messaging: a waiting secure-channel or FedComm message is sent and echoed; then radio and
    // message capture.
    Pass messageSend;
    Pass messageCapture;
    Pass etherProbeExplore;
    Pass photon;
    // Run in this order, each checks its own flag.
    Pass buyDump;
    Pass planetShields;
    Pass autoExplore;
    Pass megaJettison;
    Pass colonistMover;
    Pass resourceMover;
    Pass multiResource;
    Pass multiColonist;
    Pass escape;
    Pass movePlayer;
    Pass pairedPort;
    // Bust list: warnings at "<Thievery>" and "> Trade at this Port" (the hook checks that no
    // steal-sell automation and no script runs); a bust, called once for each "you're Busted"
    // in the game's text, wherever chunks cut it.
    Pass bustWarnings;
    Pass bustRecorded;
    // Steal-sell-move (stops itself first when cancelAll), then steal-sell-transport
    // (RunSSTCode) and the colonizer (RunColonizer).
    Pass stealSellMove;
    Pass stealSellTransport;
    Pass colonizer;

    // The kill routines the stop-all handling runs, in this order (killcim is the engine's own
    // and runs in its place between killbuyshields and killphoton).
    enum Kill {
        killnewcolonizer,
        killautoexplore,
        killztm,
        killether,
        killmover,
        killescape,
        killcolonization,
        killpairedport,
        killsst,
        killresourcemover,
        killcolonistmover,
        killmultiresource,
        killmulticolo,
        killssm,
        killbuydump,
        killbuyshields,
        killcim,
        killphoton,
        killmegajettison,
        KillCount
    };
    std::array<Pass, KillCount> kills{};

    // Last before the status update: screens of game data the reference tables keep (the ship
    // catalog), read from plainChunk.
    Pass referenceCapture;

    // After a CIM load: the paired-port and evil-pair computations.
    Pass computePairs;

    // Whether an automation runs that keeps no step flag and leaves scriptCount at -1 (the
    // engine trims accumulatedText only while nothing runs).
    std::function<bool()> anyAutomationActive;

    // Each subsystem names its automation while it runs ("Paired Port Trading"), else "": ESC
    // says at once what it stops.
    std::vector<std::function<std::string()>> runningNames;
};

// The graphical map and the auto explorer's visited list, as the sector capture sees them.
class MapSide {
public:
    virtual ~MapSide() = default;
    virtual bool MapOpen() const { return false; }
    // The map's sector field (the map recentres on it).
    virtual void SetMapSector(int /*sector*/) {}
    virtual void RefreshMap() {}
    // Upper bound of the in-memory sector table's sector dimension; 0 when there is none.
    virtual int TableUpperBound() const { return 0; }
    // Column 1 sector, 2 cells written, 3..8 the warps, 9 the port type.
    virtual void SetTableCell(int /*sector*/, int /*column*/, int /*value*/) {}
    // Upper bound of the auto explorer's list of sectors not yet visited, and clearing an entry.
    virtual int ExplorerListUpperBound() const { return 0; }
    virtual void ClearExplorerEntry(int /*sector*/) {}
};

}  // namespace morva
