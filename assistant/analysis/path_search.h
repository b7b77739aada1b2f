// The path-search arrays of the open game: the warp array built from WarpUniverse and the hop
// distances from one start sector.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace morva::analysis {

class PathArrays {
public:
    // Entry 6*(s-1)+k-1 holds warp k of sector s (0: none).
    std::vector<std::int16_t> warpArray;
    // Entry s-1 holds the hops from the start to sector s (30000: unreachable).
    std::vector<std::int16_t> distanceArray;
    std::vector<std::int16_t> pathWorkArray;
    bool warpArrayStale = true;

    // A game was opened: nothing matches it any more.
    void Empty();
    // Rebuilds the three arrays from the game database's WarpUniverse (ZTM warps never count).
    // events runs every few rows. A missing or unreadable database leaves every warp 0.
    void LoadWarpArray(const std::string& gameDb, int universeSize,
                       const std::function<void()>& events = {});
    void ComputeDistances(int start);

    // What a view that shows distances does when it opens: rebuild a stale warp array (the
    // rebuild callback is told true before and false after, for the progress window), then
    // compute from currentSector: its number when in range, else sector 1; an empty or
    // non-numeric text keeps the previous distances, unless none were ever computed.
    void PrepareForView(const std::string& gameDb, int universeSize, const std::string& currentSector,
                        const std::function<void(bool)>& rebuilding = {},
                        const std::function<void()>& events = {});

    // Hops to the sector, 30000 when unknown or unreachable.
    int Distance(int sector) const;
    // As the views show it: "N/A" for 0 and 30000.
    std::string DistanceText(int sector) const;
    bool Computed() const { return computed_; }

private:
    bool computed_ = false;
};

// A shortest warp path from `from` to `to` (both ends included) over a warp array of
// universeSize sectors; empty when there is none or either end is out of range.
std::vector<int> ShortestRoute(const std::vector<std::int16_t>& warpArray, int universeSize, int from, int to);

// The whole text as a number (optional sign, digits, surrounding spaces allowed), or false.
bool ParseNumber(const std::string& text, long long& value);

}  // namespace morva::analysis
