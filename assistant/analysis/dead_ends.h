// The dead-end finder: tunnels of up to seven sectors ending in a one-warp sector.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace morva::analysis {

constexpr const char* kNoDeadEndsOfThisLength = "No Dead End Sectors Of This Length";

struct DeadEndLists {
    // lists[1] .. lists[7]: the tunnels of that length (lists[0] unused).
    std::array<std::vector<std::string>, 8> lists;
    // DeadEnds stayed empty: nothing was captured for the chosen data yet.
    bool noData = false;
    // The database could not be opened or the pipeline failed.
    bool failed = false;
};

// Rebuilds DeadEnds from WarpUniverse (or ZTM) and returns the seven lists, each tunnel in its
// longest length: "base ---> ... ---> mouth ---> next sector" (the bare base for one sector).
DeadEndLists ShowAllDeadEnds(const std::string& gameDb, bool ztm);

// The tabs' captions "One Sector" .. "Seven Sector" and the print headings.
const char* DeadEndTabCaption(int length);
const char* DeadEndHeading(int length);

}  // namespace morva::analysis
