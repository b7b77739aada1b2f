// The bubble finder: groups of sectors entered through a single sector.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sector_graph.h"

namespace morva::analysis {

class clsBubble {
public:
    void Init_Bubble(clsSector* sector, int ml, int ms);
    int Get_Warps_Checked() const { return warpsChecked_; }
    void Add_Sector(clsSector* sector);
    int Get_Sector_Count() const { return static_cast<int>(sectors_.size()); }
    // 1-based; null when out of range.
    clsSector* Get_Sector(int position) const;
    void Set_Bubble(const clsBubble& bubble);
    // One step of the search: returns 1 (bubble), 0 (none) or -1 (not decided yet).
    int Bubble_Recurse();
    bool Check_For_Bubble(clsSector* sector);
    clsSector* Get_Enter() const { return enter_; }

private:
    clsSector* enter_ = nullptr;
    int maxLevels_ = 0;
    int maxSectors_ = 0;
    std::vector<clsSector*> sectors_;
    int warpsChecked_ = 0;
    clsSectorQueue queue_;
};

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
    int universe_ = 0;
    std::vector<std::unique_ptr<clsSector>> nodes_;
    clsSector outside_;  // every warp beyond the universe: a sector without a row
};

// Every bubble of the game database with the finder's defaults for the options not given.
BubbleScan FindBubbles(const std::string& gameDb, int universeSize, const BubbleOptions& options);

}  // namespace morva::analysis
