// The bust list: ports where the player was busted, kept in the game database's SectorInfo rows
// (lastrobbeddate not null), captured from the game's text, warned about, cleared when the
// game's clearing period has passed or when the player asks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "program_state.h"

namespace morva {
class StreamEngine;
}

namespace morva::evil {

// The clearing arithmetic over TotalDaysInYear day numbers. A last clearing numbered above
// today's day number happened last year: today is advanced by that year's length first.
struct BustClearing {
    int todayDayNumber = 0;
    int currentYear = 0;
    int lastBustClear = 0;
    int daysToClearBust = 14;
    int daysInYear = 365;
    bool advanced = false;
};
// RemoveBust: whether the clearing period has passed (never while lastBustClear is 0).
bool RemoveBust(BustClearing& c);

// ClearOldBusts at game opening: when the period has passed, every bust of the game database
// is removed and today becomes the last clearing (also when the clearing was never started);
// the registry row of the game gets it. Returns the busts removed.
int ClearOldBusts(CurrentGameSettings& game, int year, int todayDayNumber, std::int32_t stamp);

struct BustEntry {
    std::int64_t sector = 0;
    std::string date;  // 'YYYY-MM-DD'
    std::string time;  // 'HH:MM:SS'
};
// Every bust in table order; throws sql::Error when the database cannot be read.
std::vector<BustEntry> ReadBustList(const std::string& gameDatabasePath);
// "Clear All Busts": every bust removed, today stored as the last clearing.
bool ClearAllBusts(CurrentGameSettings& game, int todayDayNumber, std::int32_t stamp);
// "dddd, mmm d yyyy" of an ISO date ("Sunday, Dec 13 2026"); the text as it is when not a date.
std::string LongBustDate(const std::string& isoDate);

// The capture and the warnings in their places of the stream engine's pipeline.
class BustCapture {
public:
    explicit BustCapture(StreamEngine& engine);
    // Whether a steal-sell automation runs (the warnings keep quiet then).
    std::function<bool()> stealSellRunning;
    // killsst, run when a bust is captured.
    std::function<void()> stopSst;

    void Warnings();
    void Busted();

private:
    StreamEngine& engine_;
};

}  // namespace morva::evil
