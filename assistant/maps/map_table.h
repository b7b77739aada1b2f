// The graphical map's in-memory copy of the warp and port tables: one record of eleven 16-bit
// fields per sector 0 .. universe size. Drawing reads only this table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace morva::maps {

// Fields of a record: 1 the sector, 2 how many of the six warps are filled, 3..8 the warps
// (0 when empty), 9 the port class code (0 when no port).
enum Field { kSector = 1, kWarpCount = 2, kFirstWarp = 3, kLastWarp = 8, kPortClass = 9 };
using MapRecord = std::array<std::int16_t, 11>;

class MapTable {
public:
    // Records 0 .. universe, all empty.
    void Size(int universe);
    void Clear() { records_.clear(); }
    // Upper bound of the sector dimension; 0 when there is no table.
    int UpperBound() const { return records_.empty() ? 0 : static_cast<int>(records_.size()) - 1; }
    bool SizedFor(int universe) const { return !records_.empty() && UpperBound() == universe; }

    // Sized to `universe` and filled from WarpUniverse and Port of the game database. A query
    // that fails leaves its records empty (those sectors then show as unexplored).
    void Load(const std::string& gameDb, int universe);
    // Reads the records of these sectors again (teammates' sightings arrived for them).
    void Reread(const std::string& gameDb, const std::vector<int>& sectors);

    // The record of a sector; a sector outside the table reads as an empty record.
    const MapRecord& Record(int sector) const;
    // Null for a sector outside the table.
    MapRecord* Find(int sector);
    // One field; out-of-range sectors and fields are ignored.
    void Set(int sector, int field, int value);
    // A sector's warp list as the game showed it: the warps in order and their count, the fields
    // past the count emptied.
    void SetWarps(int sector, const std::vector<int>& warps);

private:
    void Read(const std::string& gameDb, const std::vector<int>* sectors);
    std::vector<MapRecord> records_;
    MapRecord empty_{};
};

// The three-character label printed under a sector for its port class; empty for other codes.
std::string_view PortCode(int portClass);

}  // namespace morva::maps
