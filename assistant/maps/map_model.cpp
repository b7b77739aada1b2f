#include "map_model.h"

#include <algorithm>

#include "map_draw.h"

namespace morva::maps {

std::string MapModel::Load() {
    loaded_ = true;
    table_.Load(state_.game.gameDatabasePath, state_.game.universeSize);
    autoRedraw = true;
    showPortInfo = state_.game.showPortTypeOnMap;
    const std::string& current = state_.currentSector;
    return maps::CentreSector(current, state_.game.universeSize) ? current : "1";
}

void MapModel::Reload() {
    if (!loaded_) return;
    table_.Load(state_.game.gameDatabasePath, state_.game.universeSize);
    RefreshMap();
}

void MapModel::Reload(const std::vector<int>& sectors) {
    if (!loaded_) return;
    table_.Reread(state_.game.gameDatabasePath, sectors);
    RefreshMap();
}

void MapModel::Unload() {
    loaded_ = false;
    table_.Clear();
}

std::string MapModel::CentreChanged(const std::string& typed) {
    if (!table_.SizedFor(state_.game.universeSize)) Load();
    return CentreText(typed, state_.game.universeSize);
}

int MapModel::CentreSector(const std::string& boxText) const {
    // The table may still be sized for another game; drawing never reaches past it.
    const int universe = std::min(state_.game.universeSize, table_.UpperBound());
    return maps::CentreSector(boxText, universe);
}

void MapModel::SetMapSector(int sector) {
    if (setSector) setSector(sector);
}

void MapModel::RefreshMap() {
    if (redraw) redraw();
}

void MapModel::SetTableCell(int sector, int column, int value) {
    MapRecord* r = table_.Find(sector);
    if (!r) return;
    if (column == kWarpCount) {
        // The capture writes how many cells it filled, the sector cell included; the table keeps
        // the warp count (1 marks a dead end) and forgets warps of an older, longer list.
        const int count = std::clamp(value - 1, 0, 6);
        for (int f = kFirstWarp + count; f <= kLastWarp; ++f) (*r)[f] = 0;
        (*r)[kWarpCount] = static_cast<std::int16_t>(count);
        return;
    }
    table_.Set(sector, column, value);
}

}  // namespace morva::maps
