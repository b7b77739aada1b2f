// The commerce report a port shows when the ship docks, stored into the port's row so a
// trader's port list stays current without a CIM download.
//
//   Commerce report for Raven: 02:40:44 PM Sat Jul 25, 2054
//   ...
//    Items     Status  Trading % of max OnBoard
//    -----     ------  ------- -------- -------
//   Fuel Ore   Buying    2030    100%       0
//   Organics   Buying    2970    100%       0
//   Equipment  Selling   2800    100%       0
//
// The report is read line by line across chunks; it is stored once its three product lines
// have come, for the sector of the command prompt it was docked from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game_store.h"
#include "program_state.h"
#include "text_util.h"

namespace morva {

// One product line: "Fuel Ore   Buying    2030    100%       0". False when it is none.
struct CommerceLine {
    int product = 0;  // 0 Fuel Ore, 1 Organics, 2 Equipment
    bool buying = false;
    std::int64_t amount = 0;
    std::int64_t percent = 0;
};
bool ParseCommerceLine(std::string_view line, CommerceLine& out);

class PortReportCapture {
public:
    PortReportCapture(ProgramState& state, GameStore& store) : state_(state), store_(store) {}
    // The chunk's game text: radio bodies are masked there, so another player's lines never pose
    // as a report. chunkFilter, when given, is a phrase filter of a text that holds the chunk.
    void Capture(std::string_view gameChunk, std::int32_t stamp, const text::PhraseFilter* chunkFilter = nullptr);

private:
    // filter: of a text that holds the line, or none.
    void Line(std::string_view line, std::int32_t stamp, const text::PhraseFilter* filter);

    ProgramState& state_;
    GameStore& store_;
    std::string line_;
    bool inReport_ = false;
    std::int64_t promptSector_ = 0;  // of the last command prompt
    int linesInReport_ = 0;
    std::array<bool, 3> seen_{};
    GameStore::CimPort port_;
    std::array<bool, 3> buying_{};
    static constexpr std::size_t kMaxLine = 1024;
    static constexpr int kMaxReportLines = 24;
};

}  // namespace morva
