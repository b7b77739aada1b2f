// The graphical map as the capture and its window share it: the in-memory table, the flags and
// the centre box's rules. The capture writes through the MapSide hooks; the window only redraws.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "map_table.h"
#include "pipeline_hooks.h"

namespace morva::maps {

class MapModel : public MapSide {
public:
    explicit MapModel(ProgramState& state) : state_(state) {}

    MapTable& Table() { return table_; }
    const MapTable& Table() const { return table_; }

    // The window's load: table from the open game, flags from the game's settings. Returns the
    // first text of the centre box: the current sector when it is one, else "1".
    std::string Load();
    void Unload();
    // A whole load of warps and ports (CIM) went into the database: the open map's table is read
    // again, the window's flags stay.
    void Reload();
    // Teammates' sightings of these sectors arrived: only their records are read again.
    void Reload(const std::vector<int>& sectors);
    bool Loaded() const { return loaded_; }

    // The centre box changed: reloads the table when another game was opened meanwhile and
    // returns the text the box must hold ("1" for a sector outside the universe).
    std::string CentreChanged(const std::string& typed);
    // The centre to draw (0 when the box holds none).
    int Centre(const std::string& boxText) const { return CentreSector(boxText); }
    int CentreSector(const std::string& boxText) const;

    bool autoRedraw = true;
    bool showPortInfo = false;

    // Set by the window: the capture recentres the map and asks for a redraw. `view` names the
    // window that set them, so that a window closing late never clears a newer one's.
    std::function<void(int sector)> setSector;
    std::function<void()> redraw;
    const void* view = nullptr;

    // MapSide.
    bool MapOpen() const override { return loaded_; }
    void SetMapSector(int sector) override;
    void RefreshMap() override;
    int TableUpperBound() const override { return table_.UpperBound(); }
    void SetTableCell(int sector, int column, int value) override;

private:
    ProgramState& state_;
    MapTable table_;
    bool loaded_ = false;
};

}  // namespace morva::maps
