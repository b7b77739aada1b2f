/*
 * Implements the bubble finder's graph nodes and its breadth-first queue. AddWarp records each
 * edge on both nodes, so the out-lists and in-lists stay mirrored. The queue keeps every added
 * item with its level and moves a read index forward. Membership is tracked per sector number with
 * a generation stamp, so Init_Queue is constant time except when the counter wraps.
 */
#include "sector_graph.h"

#include <algorithm>

namespace morva::analysis {

// A node whose sector is 0 never counts as bubbleable, whatever its warps.
bool clsSector::Bubbleable(const clsSector* warpto) const {
    if (sector_ == 0 || !warpto) return false;
    for (const clsSector* w : out_)
        if (w == warpto) return true;
    return false;
}

void clsSector::AddWarp(clsSector* new_warp) {
    if (!new_warp) return;
    out_.push_back(new_warp);
    new_warp->AddWarpIn(this);
}

clsSector* clsSector::GetWarp(int which) const {
    return which >= 1 && which <= GetWarpCount() ? out_[which - 1] : nullptr;
}

clsSector* clsSector::GetWarpin(int which) const {
    return which >= 1 && which <= GetWarpinCount() ? in_[which - 1] : nullptr;
}

void clsSectorQueue::Init_Queue() {
    items_.clear();
    levels_.clear();
    taken_ = 0;
    if (++generation_ == 0) {  // wrapped: old marks could match again
        std::fill(marks_.begin(), marks_.end(), 0);
        generation_ = 1;
    }
}

// The slot is the sector number read as unsigned 16 bits, and marks_ grows on demand to hold it.
void clsSectorQueue::Add(clsSector* item, std::int16_t Level) {
    items_.push_back(item);
    levels_.push_back(Level);
    const std::size_t slot = Slot(item);
    if (slot >= marks_.size()) marks_.resize(slot + 1, 0);
    marks_[slot] = generation_;
}

clsSector* clsSectorQueue::Front() {
    if (taken_ >= Real_Size()) return nullptr;
    return items_[taken_++];
}

std::int16_t clsSectorQueue::Level() const { return taken_ < Real_Size() ? levels_[taken_] : -1; }

bool clsSectorQueue::Check_Item(const clsSector* item) const {
    const std::size_t slot = Slot(item);
    return slot < marks_.size() && marks_[slot] == generation_;
}

}  // namespace morva::analysis
