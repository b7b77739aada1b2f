#include "sector_graph.h"

namespace morva::analysis {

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
}

void clsSectorQueue::Add(clsSector* item, std::int16_t Level) {
    items_.push_back(item);
    levels_.push_back(Level);
}

clsSector* clsSectorQueue::Front() {
    if (taken_ >= Real_Size()) return nullptr;
    return items_[taken_++];
}

std::int16_t clsSectorQueue::Level() const { return taken_ < Real_Size() ? levels_[taken_] : -1; }

bool clsSectorQueue::Check_Item(const clsSector* item) const {
    for (const clsSector* s : items_)
        if (s->GetSector() == item->GetSector()) return true;
    return false;
}

}  // namespace morva::analysis
