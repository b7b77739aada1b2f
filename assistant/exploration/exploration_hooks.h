// The exploration automations in their places of the stream engine's pipeline.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

#include "pipeline_hooks.h"

#include "auto_explore.h"
#include "ether_probe.h"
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
    // (the engine's socket when not given). Like the pipeline hooks, the map side set here
    // points into this object: the engine is not used after it is gone (the main window's
    // engine goes before its children).
    explicit ExplorationAutomations(StreamEngine& engine, std::function<void(std::uint16_t)> keyPress = {});
    ZeroTurnMapping ztm;
    MovePlayer mover;
    PhotonInvade photon;
    AutoExplorer explorer;
    EtherProbeExplorer probes;

private:
    // The sector capture's map side, with the probe targets of every sector it shows cleared.
    class ProbeTargets : public MapSide {
    public:
        ProbeTargets(MapSide* inner, EtherProbeExplorer& probes) : inner_(inner), probes_(probes) {}
        bool MapOpen() const override { return inner_->MapOpen(); }
        void SetMapSector(int sector) override { inner_->SetMapSector(sector); }
        void RefreshMap() override { inner_->RefreshMap(); }
        int TableUpperBound() const override { return inner_->TableUpperBound(); }
        void SetTableCell(int sector, int column, int value) override { inner_->SetTableCell(sector, column, value); }
        int ExplorerListUpperBound() const override {
            return std::max(inner_->ExplorerListUpperBound(), probes_.TargetBound());
        }
        void ClearExplorerEntry(int sector) override {
            if (sector < inner_->ExplorerListUpperBound()) inner_->ClearExplorerEntry(sector);
            probes_.ClearTarget(sector);
        }
    private:
        MapSide* inner_;
        EtherProbeExplorer& probes_;
    };
    ProbeTargets targets_;
};

}  // namespace morva::exploration
