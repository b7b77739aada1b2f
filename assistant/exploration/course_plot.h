// Course plots of the ship's computer and the warps they teach.
//
//   The shortest path (11 hops, 11 turns) from sector 1 to sector 993 is:
//   1 > (2) > (10) > (4333) > (5921) > (9273) > (1598) > (9933) > (6231) > (7688) >
//    (7368) > (993)
//
// Unexplored sectors stand in parentheses; a long path wraps onto more lines. Other players'
// traffic may stand between the lines, so a line that is not part of a path is passed over, and a
// plot counts only when it is whole: as many sectors as the header's hops plus one, from the
// header's first sector to its last, every one inside the universe.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sqlite_db.h"

namespace morva::exploration {

struct CoursePlot {
    int from = 0;
    int to = 0;
    int hops = 0;
    std::vector<int> path;  // from .. to
};

// text runs from just after "The shortest path (" to the next computer prompt.
std::optional<CoursePlot> ParseCoursePlot(std::string_view text, int universeSize);

// Records every step of the path as a one-way warp in the ZTM table: a sector's row gains the
// next sector in its first empty WarpOne..WarpSix unless it holds it already (a seventh is
// dropped). With setHops the last sector's row gets the plot's hop count. One transaction;
// false when the database could not be written (nothing is then stored).
bool RecordZtmPlot(const std::string& gameDatabasePath, const CoursePlot& plot, bool setHops, int timeStamp);
// The same on a database the caller holds open (a mapping run keeps it for its plots).
bool RecordZtmPlot(sql::Database& db, const CoursePlot& plot, bool setHops, int timeStamp);

}  // namespace morva::exploration
