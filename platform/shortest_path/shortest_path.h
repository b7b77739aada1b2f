// Hop distances from one sector to every sector of the universe over its one-way warps.
#pragma once

#include <cstdint>

namespace morva {

// Unreachable sectors get this distance.
constexpr std::int16_t kUnreachable = 30000;

// sectorCount sectors; warps holds 6 entries a sector (sector s at 6*(s-1) .. 6*(s-1)+5, 0 for
// none, anything outside 1..sectorCount is ignored). Writes distances[s-1] for every sector s: the
// hops of a shortest path from start, 0 for start itself, kUnreachable when no path exists.
// work (6*sectorCount entries) is scratch space. A start outside 1..sectorCount leaves every
// sector unreachable.
void ShortestPathToAll(std::int32_t sectorCount, const std::int16_t* warps, std::int32_t start,
                       std::int16_t* distances, std::int16_t* work);

}  // namespace morva
