#include "bubbles.h"

#include <algorithm>
#include <cmath>

#include "game_db.h"

namespace morva::analysis {

void clsBubble::Init_Bubble(clsSector* sector, int ml, int ms) {
    enter_ = sector;
    maxLevels_ = ml;
    maxSectors_ = ms;
    sectors_.clear();
    warpsChecked_ = 0;
}

void clsBubble::Add_Sector(clsSector* sector) {
    for (const clsSector* s : sectors_)
        if (s->GetSector() == sector->GetSector()) return;
    sectors_.push_back(sector);
}

clsSector* clsBubble::Get_Sector(int position) const {
    return position >= 1 && position <= Get_Sector_Count() ? sectors_[position - 1] : nullptr;
}

void clsBubble::Set_Bubble(const clsBubble& bubble) {
    enter_ = bubble.enter_;
    sectors_ = bubble.sectors_;
}

int clsBubble::Bubble_Recurse() {
    if (queue_.Size() == 0) {
        queue_.Reset_Front();
        sectors_.clear();
        while (clsSector* s = queue_.Front()) sectors_.push_back(s);
        return 1;
    }
    const int level = queue_.Level();
    if (queue_.Real_Size() >= maxSectors_ || level == maxLevels_) return 0;
    clsSector* n = queue_.Front();
    const auto next = static_cast<std::int16_t>(level + 1);
    for (int i = 1; i <= n->GetWarpCount(); ++i) {
        clsSector* w = n->GetWarp(i);
        // A warp into a sector nobody has seen: the region is not closed as far as we know.
        if (w->GetSector() == 0) return 0;
        if (w->Bubbleable(n) && !queue_.Check_Item(w)) queue_.Add(w, next);
    }
    for (int i = 1; i <= n->GetWarpinCount(); ++i) {
        clsSector* v = n->GetWarpin(i);
        if (v->Bubbleable(n) && !queue_.Check_Item(v)) queue_.Add(v, next);
    }
    return -1;
}

bool clsBubble::Check_For_Bubble(clsSector* sector) {
    warpsChecked_ = 0;
    queue_.Init_Queue();
    queue_.Add(enter_, 0);
    queue_.Front();
    queue_.Add(sector, 1);
    int result;
    while ((result = Bubble_Recurse()) < 0) {
    }
    warpsChecked_ = queue_.Real_Size();
    queue_.Kill_Queue();
    return result == 1;
}

clsSector* BubbleFinder::Node(long long sector) {
    if (sector < 0 || sector > universe_) return &outside_;
    return nodes_[static_cast<std::size_t>(sector)].get();
}

void BubbleFinder::BuildGraph(const std::string& gameDb, int universeSize, bool ztm, const bool* stop) {
    universe_ = std::clamp(universeSize, 0, 32767);
    nodes_.clear();
    nodes_.reserve(universe_ + 1);
    for (int s = 0; s <= universe_; ++s) nodes_.push_back(std::make_unique<clsSector>());
    outside_ = clsSector();
    try {
        sql::Database db = OpenGame(gameDb, sql::OpenMode::ReadOnly);
        sql::Statement st = db.Prepare(
            ztm ? "SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM ZTM ORDER BY Sector"
                : "SELECT Sector, WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM WarpUniverse "
                  "ORDER BY Sector");
        while (st.Step()) {
            if (stop && *stop) break;
            const long long sector = st.ColumnInt64(0);
            if (sector < 1 || sector > universe_) continue;
            clsSector* node = Node(sector);
            node->InitSector(static_cast<std::int16_t>(sector));
            // A warp of 0 is no warp, as a Null one.
            for (int k = 1; k <= 6; ++k)
                if (!st.IsNull(k) && st.ColumnInt64(k) != 0) node->AddWarp(Node(st.ColumnInt64(k)));
        }
    } catch (const sql::Error&) {
    }
}

BubbleScan BubbleFinder::Scan(const BubbleOptions& o, const std::function<void(int, long, long)>& progress,
                              const bool* stop) {
    BubbleScan scan;
    std::vector<clsBubble> found;
    const int from = std::max(o.from, 1);
    const int to = std::min(o.to > 0 ? o.to : universe_, universe_);
    clsBubble work;
    for (int s = from; s <= to; ++s) {
        if (stop && *stop) {
            scan.stopped = true;
            break;
        }
        if (progress && (s - from) % 100 == 0 && to > from)
            progress(static_cast<int>(std::lround(100.0 * (s - from) / (to - from))), scan.sectorsExamined,
                     scan.warpsExamined);
        if (stop && *stop) {
            scan.stopped = true;
            break;
        }
        clsSector* node = Node(s);
        if (node->GetSector() == 0) continue;
        ++scan.sectorsExamined;
        work.Init_Bubble(node, o.maxLevels, o.maxSectors);
        for (int i = 1; i <= node->GetWarpCount(); ++i) {
            clsSector* w = node->GetWarp(i);
            if (w->GetSector() < 1) continue;
            if (work.Check_For_Bubble(w)) {
                found.emplace_back();
                found.back().Set_Bubble(work);
            }
            scan.warpsExamined += work.Get_Warps_Checked();
        }
    }

    // Two searches from one entrance into the same region are one bubble.
    std::vector<bool> dropped(found.size(), false);
    for (std::size_t i = 1; i < found.size(); ++i) {
        if (found[i].Get_Enter() != found[i - 1].Get_Enter()) continue;
        for (int k = 1; k <= found[i - 1].Get_Sector_Count(); ++k) found[i].Add_Sector(found[i - 1].Get_Sector(k));
        dropped[i - 1] = true;
    }
    std::vector<const clsBubble*> kept;
    for (std::size_t i = 0; i < found.size(); ++i)
        if (!dropped[i] && found[i].Get_Sector_Count() > o.minSectors) kept.push_back(&found[i]);
    // A bubble whose entrance lies inside an earlier kept bubble is part of it.
    std::vector<bool> nested(kept.size(), false);
    for (std::size_t h = 0; h < kept.size(); ++h) {
        if (nested[h]) continue;
        for (std::size_t j = 0; j < kept.size(); ++j) {
            if (j == h || nested[j]) continue;
            for (int k = 1; k <= kept[h]->Get_Sector_Count(); ++k)
                if (kept[h]->Get_Sector(k)->GetSector() == kept[j]->Get_Enter()->GetSector()) {
                    nested[j] = true;
                    break;
                }
        }
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (nested[i]) continue;
        Bubble b;
        b.entrance = kept[i]->Get_Enter()->GetSector();
        for (int k = 1; k <= kept[i]->Get_Sector_Count(); ++k) b.sectors.push_back(kept[i]->Get_Sector(k)->GetSector());
        std::sort(b.sectors.begin(), b.sectors.end());
        scan.bubbles.push_back(std::move(b));
    }
    std::stable_sort(scan.bubbles.begin(), scan.bubbles.end(),
                     [](const Bubble& a, const Bubble& b) { return a.entrance < b.entrance; });
    return scan;
}

BubbleScan FindBubbles(const std::string& gameDb, int universeSize, const BubbleOptions& options) {
    BubbleFinder finder;
    finder.BuildGraph(gameDb, universeSize, options.ztm);
    return finder.Scan(options);
}

}  // namespace morva::analysis
