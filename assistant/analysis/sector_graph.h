// The in-memory sector graph of the bubble finder and its breadth-first work list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace morva::analysis {

// A node: one sector with its outgoing and incoming warps. Nodes are owned by the caller's graph;
// warps are plain references into it. Positions are 1-based.
class clsSector {
public:
    void InitSector(std::int16_t new_sector) { sector_ = new_sector; }
    std::int16_t GetSector() const { return sector_; }
    // This node has a row and one of its warps leads to warpto.
    bool Bubbleable(const clsSector* warpto) const;
    int GetWarpCount() const { return static_cast<int>(out_.size()); }
    void AddWarp(clsSector* new_warp);
    clsSector* GetWarp(int which) const;
    void AddWarpIn(clsSector* new_warp) { in_.push_back(new_warp); }
    clsSector* GetWarpin(int which) const;
    int GetWarpinCount() const { return static_cast<int>(in_.size()); }

private:
    std::int16_t sector_ = 0;
    std::vector<clsSector*> out_;
    std::vector<clsSector*> in_;
};

// A breadth-first work list that keeps every item ever added.
class clsSectorQueue {
public:
    void Init_Queue();
    void Kill_Queue() { Init_Queue(); }
    void Add(clsSector* item, std::int16_t Level);
    // Takes the next item (null when none is left).
    clsSector* Front();
    // Level of the next item, -1 when none is left.
    std::int16_t Level() const;
    int Size() const { return static_cast<int>(items_.size()) - taken_; }
    int Real_Size() const { return static_cast<int>(items_.size()); }
    void Reset_Front() { taken_ = 0; }
    // Whether a node with the same sector number was ever added.
    bool Check_Item(const clsSector* item) const;

private:
    static std::size_t Slot(const clsSector* item) { return static_cast<std::uint16_t>(item->GetSector()); }

    std::vector<clsSector*> items_;
    std::vector<std::int16_t> levels_;
    int taken_ = 0;
    // The generation in which each sector number was last added: Check_Item is one look-up, and
    // emptying the queue is a new generation rather than a pass over every sector.
    std::vector<std::uint32_t> marks_;
    std::uint32_t generation_ = 1;
};

}  // namespace morva::analysis
