/*
 * Finds bubbles: regions that a bounded breadth-first search can enter from one sector through one
 * of its warps and explore without meeting a warp into an unseen sector. BuildGraph loads each
 * sector's warps into nodes_ and then calls BuildSteps, which flattens them into firstStep_,
 * steps_ and leadsOut_ and sizes the search buffers, so it must run before Scan. Scan calls Closes
 * for every warp of every sector in range. Closes reuses queue_, levels_ and marks_ on every call,
 * so Scan copies queue_ straight after each one, then merges, filters and drops nested results.
 */
#include "bubbles.h"

#include <algorithm>
#include <cmath>

#include "game_db.h"

namespace morva::analysis {

// Each sector's steps form one contiguous run of steps_ because sectors are visited in ascending
// order and firstStep_[s] is taken before any of s's steps are pushed.
void BubbleFinder::BuildSteps() {
    const std::size_t count = nodes_.size();
    firstStep_.assign(count + 1, 0);
    steps_.clear();
    leadsOut_.assign(count, 0);
    for (std::size_t s = 0; s < count; ++s) {
        firstStep_[s] = static_cast<int>(steps_.size());
        const clsSector* n = nodes_[s].get();
        // A sector reporting 0 gets an empty run (firstStep_[s] equals firstStep_[s + 1]), and its
        // leadsOut_ stays 0.
        if (n->GetSector() == 0) continue;
        // A warp out counts when it comes back; any sector warping in leads into this one.
        for (int i = 1; i <= n->GetWarpCount() && !leadsOut_[s]; ++i) {
            const clsSector* w = n->GetWarp(i);
            if (w->GetSector() == 0)
                leadsOut_[s] = 1;
            else if (w->Bubbleable(n))
                steps_.push_back(w->GetSector());
        }
        for (int i = 1; i <= n->GetWarpinCount() && !leadsOut_[s]; ++i)
            if (n->GetWarpin(i)->Bubbleable(n)) steps_.push_back(n->GetWarpin(i)->GetSector());
    }
    firstStep_[count] = static_cast<int>(steps_.size());
    marks_.assign(count, 0);
    generation_ = 0;
    // Each sector is queued once, the first step twice when it is the entrance.
    queue_.assign(count + 2, 0);
    levels_.assign(count + 2, 0);
}

// Example: enter 5, first 12, where 12 steps to 5 and 13 and 13 steps only to 12. Sector 5 is
// already marked, so only 13 is queued, at level 2. Once 13 is taken the queue runs dry and
// neither sector led out, so Closes returns true with queued_ 3 and queue_ holding 5, 12, 13.
bool BubbleFinder::Closes(int enter, int first, const BubbleOptions& o) {
    if (++generation_ == 0) {  // wrapped: old marks could match again
        std::fill(marks_.begin(), marks_.end(), 0);
        generation_ = 1;
    }
    std::int16_t* queue = queue_.data();
    std::int16_t* levels = levels_.data();
    std::uint32_t* marks = marks_.data();
    const std::uint32_t generation = generation_;
    // The entrance is taken at once: the search never steps back through it.
    queue[0] = static_cast<std::int16_t>(enter);
    queue[1] = static_cast<std::int16_t>(first);
    levels[0] = 0;
    levels[1] = 1;
    marks[enter] = marks[first] = generation;
    int queued = 2;
    bool closes = true;
    for (int taken = 1; taken < queued && closes; ++taken) {
        // Either limit fails the search while any sector remains to be taken. With maxSectors 20,
        // a closed region of 19 sectors (entrance included) passes and one of 20 fails. Taking any
        // sector queued at level maxLevels also fails the search.
        if (queued >= o.maxSectors || levels[taken] == o.maxLevels) {
            closes = false;
            break;
        }
        const int n = queue[taken];
        const auto next = static_cast<std::int16_t>(levels[taken] + 1);
        for (int k = firstStep_[n], end = firstStep_[n + 1]; k < end; ++k) {
            const std::int16_t step = steps_[k];
            if (marks[step] == generation) continue;
            marks[step] = generation;
            queue[queued] = step;
            levels[queued++] = next;
        }
        // A warp into a sector nobody has seen: the region is not closed as far as we know.
        closes = !leadsOut_[n];
    }
    queued_ = queued;
    return closes;
}

clsSector* BubbleFinder::Node(long long sector) {
    // Every number outside 0..universe_ maps to the one shared outside_ node, so warps beyond the
    // universe still have a target.
    if (sector < 0 || sector > universe_) return &outside_;
    return nodes_[static_cast<std::size_t>(sector)].get();
}

void BubbleFinder::BuildGraph(const std::string& gameDb, int universeSize, bool ztm, const bool* stop) {
    // The clamp keeps every sector number within the int16_t that steps_ and queue_ store.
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
    // Runs even after a stop or a database error, so Scan always finds its arrays sized for the
    // universe.
    BuildSteps();
}

BubbleScan BubbleFinder::Scan(const BubbleOptions& o, const std::function<void(int, long, long)>& progress,
                              const bool* stop) {
    BubbleScan scan;
    struct Found {
        int enter = 0;
        std::vector<std::int16_t> sectors;  // in the order the search queued them
    };
    std::vector<Found> found;
    // from is at least 1, and to defaults to the universe size and is capped at it; a from above
    // to scans nothing.
    const int from = std::max(o.from, 1);
    const int to = std::min(o.to > 0 ? o.to : universe_, universe_);
    for (int s = from; s <= to; ++s) {
        if (stop && *stop) {
            scan.stopped = true;
            break;
        }
        // Example: from 1, to 1001 and s 501 give lround(100.0 * 500 / 1000) = 50 percent; a
        // single-sector range never reports.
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
        for (int i = 1; i <= node->GetWarpCount(); ++i) {
            const int w = node->GetWarp(i)->GetSector();
            if (w < 1) continue;
            // The queue is copied at once, since the next Closes overwrites it.
            if (Closes(s, w, o)) found.push_back({s, {queue_.begin(), queue_.begin() + queued_}});
            scan.warpsExamined += queued_;
        }
    }

    // Two searches from one entrance into the same region are one bubble.
    std::vector<bool> dropped(found.size(), false);
    // found is in order of entrance, so searches from one entrance sit next to each other. Each is
    // folded into the next, which leaves the union in the last of the run.
    for (std::size_t i = 1; i < found.size(); ++i) {
        if (found[i].enter != found[i - 1].enter) continue;
        std::vector<std::int16_t>& into = found[i].sectors;
        for (const std::int16_t sector : found[i - 1].sectors)
            if (std::find(into.begin(), into.end(), sector) == into.end()) into.push_back(sector);
        dropped[i - 1] = true;
    }
    std::vector<const Found*> kept;
    for (std::size_t i = 0; i < found.size(); ++i)
        if (!dropped[i] && static_cast<int>(found[i].sectors.size()) > o.minSectors) kept.push_back(&found[i]);
    // A bubble whose entrance lies inside an earlier kept bubble is part of it.
    std::vector<bool> nested(kept.size(), false);
    for (std::size_t h = 0; h < kept.size(); ++h) {
        if (nested[h]) continue;
        const std::vector<std::int16_t>& inside = kept[h]->sectors;
        for (std::size_t j = 0; j < kept.size(); ++j)
            if (j != h && !nested[j] && std::find(inside.begin(), inside.end(), kept[j]->enter) != inside.end())
                nested[j] = true;
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (nested[i]) continue;
        Bubble b;
        b.entrance = kept[i]->enter;
        b.sectors.assign(kept[i]->sectors.begin(), kept[i]->sectors.end());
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
