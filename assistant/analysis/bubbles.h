// The bubble finder: groups of sectors entered through a single sector.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sector_graph.h"

namespace morva::analysis {

struct BubbleOptions {
    int from = 1;
    int to = 0;  // 0: the universe size
    int minSectors = 6;
    int maxSectors = 20;
    int maxLevels = 8;
    bool ztm = false;
};

struct Bubble {
    int entrance = 0;
    std::vector<int> sectors;  // ascending, the entrance included
};

struct BubbleScan {
    std::vector<Bubble> bubbles;  // ascending by entrance
    long sectorsExamined = 0;
    long warpsExamined = 0;
    bool stopped = false;
};

class BubbleFinder {
public:
    // Builds the graph of sectors 0..universeSize from WarpUniverse (or ZTM). stop is tested per
    // row; a missing table leaves the graph empty.
    void BuildGraph(const std::string& gameDb, int universeSize, bool ztm, const bool* stop = nullptr);
    // Scans, cleans up and returns the bubbles. progress(percent, sectorsExamined, warpsExamined)
    // runs every 100 sectors; stop is tested there and per sector.
    BubbleScan Scan(const BubbleOptions& options,
                    const std::function<void(int, long, long)>& progress = {}, const bool* stop = nullptr);
    int UniverseSize() const { return universe_; }

private:
    clsSector* Node(long long sector);
    void BuildSteps();
    // The breadth-first search into the region behind enter's warp to first: true when it closes
    // within the limits. Leaves the queued_ sectors it queued in queue_, enter and first at the front.
    bool Closes(int enter, int first, const BubbleOptions& options);

    int universe_ = 0;
    std::vector<std::unique_ptr<clsSector>> nodes_;
    clsSector outside_;  // every warp beyond the universe: a sector without a row
    // The search runs on flat arrays: following the nodes' pointers cost most of its time. Per
    // sector, the sectors it may step to in the order they are tried (steps_[firstStep_[s]] up to
    // firstStep_[s + 1]), and whether a warp into an unseen sector ends the search after them.
    std::vector<int> firstStep_;
    std::vector<std::int16_t> steps_;
    std::vector<char> leadsOut_;
    std::vector<std::int16_t> queue_, levels_;
    int queued_ = 0;
    // The search in which each sector was last queued: a new search is a new generation.
    std::vector<std::uint32_t> marks_;
    std::uint32_t generation_ = 0;
};

// Every bubble of the game database with the finder's defaults for the options not given.
BubbleScan FindBubbles(const std::string& gameDb, int universeSize, const BubbleOptions& options);

}  // namespace morva::analysis
