// The form's side of zero-turn mapping: the boxes, the resume points and their registry row.
#include <algorithm>
#include <cmath>

#include "course_plot.h"
#include "game_registry.h"
#include "text_util.h"
#include "zero_turn_mapping.h"

namespace morva::exploration {

namespace {

constexpr const char* kDatabaseError = "Error, Database error. Please restart MORVA";

// Rounds to the nearest whole percent and clamps it to 0..100; a universe of 0 or less gives 0 and
// never divides. Example: 333 of 1000 gives 33.3, which becomes 33.
int Percent(std::int64_t point, int universe) {
    if (universe <= 0) return 0;
    const long long p = std::llround(static_cast<double>(point) / universe * 100.0);
    return static_cast<int>(std::clamp<long long>(p, 0, 100));
}

}  // namespace

bool ZeroTurnMapping::Reload() {
    std::optional<db::GameRow> row;
    try {
        // A failed lookup is treated like a missing row: the error box is shown, false is returned
        // and the resume points are left as they were.
        row = db::FindGame(state_.game.programFolder, state_.game.currentGameName);
    } catch (const std::exception&) {
    }
    if (!row) {
        user_.MessageBox("ATTENTION", kDatabaseError, MessageButtons::Ok, MessageIcon::Information);
        return false;
    }
    oneTillEnd = row->lastZTMFromOneTillEnd;
    endTillOne = row->lastZTMFromEndTillOne;
    return true;
}

bool ZeroTurnMapping::SavePoints() {
    bool ok = false;
    try {
        const std::string& folder = state_.game.programFolder;
        const std::string& name = state_.game.currentGameName;
        // The second column is written only when the first write succeeded.
        ok = db::WriteGameColumn(folder, name, db::GameColumn::LastZTMFromOneTillEnd, oneTillEnd) &&
             db::WriteGameColumn(folder, name, db::GameColumn::LastZTMFromEndTillOne, endTillOne);
    } catch (const std::exception&) {
    }
    if (!ok) user_.MessageBox("ATTENTION", kDatabaseError, MessageButtons::Ok, MessageIcon::Information);
    return ok;
}

void ZeroTurnMapping::SavePlace(const CoursePlot& plot) {
    if (mode != 1 && mode != 2) return;
    // Never past the universe: the last plot is then made once more, and the run completes.
    const std::int64_t next = std::min<std::int64_t>((mode == 1 ? plot.to : plot.from) + 1, state_.game.universeSize);
    try {
        // A failed write is told by Stop's save; the next plot tries again.
        db::WriteGameColumn(state_.game.programFolder, state_.game.currentGameName,
                            mode == 1 ? db::GameColumn::LastZTMFromOneTillEnd : db::GameColumn::LastZTMFromEndTillOne,
                            static_cast<std::int32_t>(next));
    } catch (const std::exception&) {
    }
}

// Display only: a box never shows a sector past the universe.
void ZeroTurnMapping::Clamp() {
    const int size = state_.game.universeSize;
    // Only numeric boxes above the universe are lowered; text such as "RANDOM" is left alone.
    for (std::string* box : {&txtBegin, &txtEnd}) {
        const auto v = text::ToWhole(*box);
        if (v && *v > size) *box = std::to_string(size);
    }
}

void ZeroTurnMapping::ChooseMode(int newMode) {
    mode = newMode;
    // A failed reload keeps the points in memory, and the boxes are still built from them.
    Reload();
    const int size = state_.game.universeSize;
    if (mode == 1) {
        txtBegin = std::string("1");
        txtEnd = std::to_string(oneTillEnd);
        // A stored 0 means no point has been saved yet, so the box starts at sector 2.
        if (oneTillEnd == 0) {
            txtEnd = std::string("2");
            oneTillEnd = 1;
        }
        Clamp();
        // Example: resume point 250 of 1000 gives 25.
        progress = Percent(oneTillEnd, size);
    } else if (mode == 2) {
        txtBegin = std::to_string(endTillOne);
        if (endTillOne == 0) {
            txtBegin = std::string("2");
            endTillOne = 1;
        }
        txtEnd = std::string("1");
        Clamp();
        progress = Percent(endTillOne, size);
    } else {
        txtBegin = txtEnd = std::string("RANDOM");
        progress = 100;
    }
    if (formChanged) formChanged();
}

void ZeroTurnMapping::ResetStart() {
    // Mode 1 only resets the box. Mode 2 also resets the resume point and saves it at once. In
    // random mode only formChanged runs.
    if (mode == 1) {
        txtBegin = std::string("1");
    } else if (mode == 2) {
        txtBegin = std::string("2");
        endTillOne = 2;
        progress = 0;
        SavePoints();
    }
    if (formChanged) formChanged();
}

void ZeroTurnMapping::ResetEnd() {
    // Mode 1 resets and saves its resume point; mode 2 only resets the box.
    if (mode == 1) {
        txtEnd = std::string("2");
        oneTillEnd = 2;
        progress = 0;
        SavePoints();
    } else if (mode == 2) {
        txtEnd = std::string("1");
    }
    if (formChanged) formChanged();
}

void ZeroTurnMapping::GetZTMSectors() {
    const int size = state_.game.universeSize;
    if (mode == 1) {
        ztmEnd_ = oneTillEnd;
        txtEnd = std::to_string(oneTillEnd);
        // The start box is read again for every pair, so an edit takes effect on the next plot;
        // text that is not a number gives 1.
        ztmBegin_ = static_cast<std::int32_t>(text::ToWhole(txtBegin).value_or(1));
        // Computed from the point before the increment and truncated, unlike Percent. Example: 999
        // of 1000 gives 99.
        progress = std::clamp(static_cast<int>(static_cast<double>(oneTillEnd) / size * 100.0), 0, 100);
        ++oneTillEnd;
    } else if (mode == 2) {
        ztmEnd_ = static_cast<std::int32_t>(text::ToWhole(txtEnd).value_or(1));
        ztmBegin_ = endTillOne;
        txtBegin = std::to_string(endTillOne);
        progress = std::clamp(static_cast<int>(static_cast<double>(endTillOne) / size * 100.0), 0, 100);
        ++endTillOne;
    } else {
        std::uniform_real_distribution<double> uniform(0.0, 1.0);
        // Each end is drawn in 1..size. Example: size 1000 and a draw of 0.9995 give 1000.5, which
        // truncates to 1000.
        ztmEnd_ = static_cast<std::int32_t>(size * uniform(random_) + 1);
        ztmBegin_ = static_cast<std::int32_t>(size * uniform(random_) + 1);
        progress = 100;
    }
    if (mode == 1 || mode == 2) Clamp();
    // A stopped run resumes two sectors back, so the plots in flight are made again.
    if (ztmStopRequested_ && mode == 1) {
        // Example: mode 1, the pair just sent ends at 300, so the box holds "300" and the point is
        // now 298.
        oneTillEnd = static_cast<std::int32_t>(text::ToWhole(txtEnd).value_or(2) - 2);
        txtEnd = std::to_string(oneTillEnd);
    } else if (ztmStopRequested_ && mode == 2) {
        endTillOne = static_cast<std::int32_t>(text::ToWhole(txtBegin).value_or(2) - 2);
        txtBegin = std::to_string(endTillOne);
    }
    if (formChanged) formChanged();
}

}  // namespace morva::exploration
