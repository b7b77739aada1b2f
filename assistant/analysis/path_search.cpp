/*
 * Keeps the open game's warp graph as flat 16-bit arrays and answers hop-distance and route
 * questions over it. LoadWarpArray fills warpArray with six slots per sector from WarpUniverse and
 * resizes the distance and work arrays to match. ComputeDistances hands the arrays to
 * ShortestPathToAll and marks the distances valid. PrepareForView runs both for a view, and
 * Distance and DistanceText report unreachable until a computation has run. ShortestRoute searches
 * on private arrays and walks back through the distances; ParseNumber is the shared strict
 * text-to-number helper.
 */
#include "path_search.h"

#include <charconv>

#include "shortest_path.h"
#include "game_db.h"

namespace morva::analysis {

// Clearing computed_ makes Distance report unreachable until ComputeDistances runs again. Setting
// the stale flag makes the next PrepareForView reload the warps.
void PathArrays::Empty() {
    warpArray.clear();
    distanceArray.clear();
    pathWorkArray.clear();
    warpArrayStale = true;
    computed_ = false;
}

void PathArrays::LoadWarpArray(const std::string& gameDb, int universeSize,
                               const std::function<void()>& events) {
    // All three arrays get six zeroed entries per sector, and a non-positive universeSize gives
    // empty arrays. Earlier distances are invalidated because the graph is being replaced.
    const std::size_t n = 6 * static_cast<std::size_t>(universeSize > 0 ? universeSize : 0);
    warpArray.assign(n, 0);
    distanceArray.assign(n, 0);
    pathWorkArray.assign(n, 0);
    computed_ = false;
    try {
        sql::Database db = OpenGame(gameDb, sql::OpenMode::ReadOnly);
        sql::Statement st = db.Prepare(
            "SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM WarpUniverse");
        long rows = 0;
        while (st.Step()) {
            const long long sector = st.ColumnInt64(0);
            // Rows outside 1..universeSize are ignored, so a table holding more sectors than
            // universeSize just loses the extra ones.
            if (sector >= 1 && sector <= universeSize) {
                for (int k = 0; k < 6; ++k) {
                    const long long w = st.IsNull(k + 1) ? 0 : st.ColumnInt64(k + 1);
                    // Sector numbers are 16-bit; anything else is no warp.
                    warpArray[6 * (sector - 1) + k] = (w >= 1 && w <= 32767) ? static_cast<std::int16_t>(w) : 0;
                }
            }
            // events runs once every 256 rows.
            if (events && (++rows & 255) == 0) events();
        }
    } catch (const sql::Error&) {
    }
}

// Does nothing on an empty warp array, leaving computed_ as it was. Otherwise the sector count
// comes from the array size, so a 6n-entry array gives n.
void PathArrays::ComputeDistances(int start) {
    const std::int32_t count = static_cast<std::int32_t>((warpArray.size() + 3) / 6);
    if (count == 0) return;
    ShortestPathToAll(count, warpArray.data(), start, distanceArray.data(), pathWorkArray.data());
    computed_ = true;
}

void PathArrays::PrepareForView(const std::string& gameDb, int universeSize, const std::string& currentSector,
                                const std::function<void(bool)>& rebuilding,
                                const std::function<void()>& events) {
    // A warp array sized for a different universe is treated as stale, e.g. after universeSize
    // changes from 1000 to 5000.
    if (!warpArrayStale && warpArray.size() != 6 * static_cast<std::size_t>(universeSize)) warpArrayStale = true;
    if (warpArrayStale) {
        if (rebuilding) rebuilding(true);
        if (events) events();
        LoadWarpArray(gameDb, universeSize, events);
        warpArrayStale = false;
        if (rebuilding) rebuilding(false);
    }
    long long sector = 0;
    if (ParseNumber(currentSector, sector)) {
        ComputeDistances(sector >= 1 && sector <= universeSize ? static_cast<int>(sector) : 1);
    } else if (!computed_) {
        // Never set since the program started.
        ComputeDistances(1);
    }
}

// The bound divides by 6 because LoadWarpArray allocates distanceArray with six entries per
// sector.
int PathArrays::Distance(int sector) const {
    if (!computed_ || sector < 1 || static_cast<std::size_t>(sector) > distanceArray.size() / 6) return kUnreachable;
    return distanceArray[sector - 1];
}

// Distance 0 is the start sector itself, which shows "N/A" just like an unreachable sector.
std::string PathArrays::DistanceText(int sector) const {
    const int d = Distance(sector);
    return (d == 0 || d == kUnreachable) ? "N/A" : std::to_string(d);
}

// Rejects a warp array shorter than six entries per sector before searching. If some step of the
// walk finds no predecessor, the whole result is empty. Example: with warps 1→2, 1→3, 2→4 and 3→4,
// the route from 1 to 4 is 1, 2, 4.
std::vector<int> ShortestRoute(const std::vector<std::int16_t>& warpArray, int universeSize, int from, int to) {
    if (universeSize < 1 || warpArray.size() < 6 * static_cast<std::size_t>(universeSize)) return {};
    if (from < 1 || from > universeSize || to < 1 || to > universeSize) return {};
    std::vector<std::int16_t> dist(universeSize), work(6 * static_cast<std::size_t>(universeSize));
    ShortestPathToAll(universeSize, warpArray.data(), from, dist.data(), work.data());
    if (dist[to - 1] == kUnreachable) return {};
    // Walk back: each step picks the lowest sector one hop nearer that warps to the current one.
    std::vector<int> route{to};
    int current = to;
    while (current != from) {
        const int want = dist[current - 1] - 1;
        int previous = 0;
        for (int s = 1; s <= universeSize && !previous; ++s) {
            if (dist[s - 1] != want) continue;
            for (int k = 0; k < 6; ++k)
                if (warpArray[6 * (s - 1) + k] == current) {
                    previous = s;
                    break;
                }
        }
        if (!previous) return {};
        route.insert(route.begin(), previous);
        current = previous;
    }
    return route;
}

// Trims spaces and tabs at both ends and accepts one leading '+'; from_chars itself takes '-'. The
// whole trimmed text must be consumed, so "12a" and "+" fail, and an out-of-range value fails
// through the error code.
bool ParseNumber(const std::string& text, long long& value) {
    std::size_t b = text.find_first_not_of(" \t");
    std::size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos) return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    if (*first == '+') ++first;
    auto [ptr, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && ptr == last && first != last;
}

}  // namespace morva::analysis
