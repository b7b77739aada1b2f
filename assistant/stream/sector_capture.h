// Capture of what the game displays about sectors: density scans, sector displays and warp lists
// (pipeline steps 30 and 36), stored through the GameStore and mirrored to the map.
//
// The capture reads a window made of the text carried over from earlier chunks and the chunk's
// plain text. A structure that has not ended in the window (a density scan not yet followed by
// the command prompt, a sector display not yet followed by its blank line) is carried to the next
// chunk rather than stored half-read, so what is stored does not depend on where the game's
// output was cut into chunks; so is a label cut at the end of a chunk. The carry is bounded (kMaxCarryBytes); past that
// the window is captured as it stands.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game_store.h"
#include "pipeline_hooks.h"
#include "program_state.h"
#include "text_util.h"

namespace morva {

// One line of a density scan.
struct ScanLine {
    std::string sector;
    std::string density;
    std::string warps;
    std::string navhaz;
    int anomaly = 0;
};

// The port class (1 to 8) of its letters for Fuel Ore, Organics, Equipment ("BBS" is 1); 0 for
// anything else.
int ClassCode(std::string_view letters);

// Reads the scan lines of a block that starts at "Relative Density Scan" (at most six kept).
std::vector<ScanLine> ParseDensityScan(std::string_view block);

// What one sector display shows.
struct SectorDisplay {
    std::string sectorText;  // what currentSector becomes
    bool numeric = false;
    std::int64_t sector = 0;
    int specialPort = 0;  // 9, 12, 13, 14, 15, 30 or 0
    OptInt navhaz, armids, limpits;
    SectorContents contents;
    int classPort = 0;  // 1..8 from the "Ports   : " line right after the first line, else 0
};

// Parses the display text (from its "Sector  : " at the start of a line up to the next one or
// the end); only the text up to the display's blank line is read.
SectorDisplay ParseSectorDisplay(std::string_view display);
// Where a display's text ends (its first line end followed by a blank line); npos when not yet.
std::size_t DisplayEnd(std::string_view display);

// Splits a warp list (the text after "Warps to Sector(s) :" on its line) into at most six
// warps (a part that is no sector from 1 to maxSector is 0); returns how many parts there were
// (up to 6).
int ParseWarpList(std::string_view list, std::array<std::int64_t, 6>& warps, std::int64_t maxSector = 32767);

class SectorCapture {
public:
    static constexpr std::size_t kLabelTail = 24;
    static constexpr std::size_t kMaxCarryBytes = 16 * 1024;
    static constexpr std::size_t kMaxPromptCarry = 64;

    SectorCapture(ProgramState& state, GameStore& store) : state_(state), store_(store) {}

    // Step 30 (after the " Success!" check): density scans and sector displays of the window.
    // chunkFilter, when given, holds the chunk's text (the engine's filter).
    void CaptureDisplays(MapSide& map, std::int32_t stamp, const text::PhraseFilter* chunkFilter = nullptr);
    // Step 36: the warp lists found by step 30, each stored for the display above it.
    void CaptureWarpLists(MapSide& map);
    // Captures whatever is still carried (end of a replay).
    void Flush(MapSide& map, std::int32_t stamp);
    const std::string& Carry() const { return carry_; }

private:
    struct PendingWarps {
        std::int64_t sector = 0;
        std::string list;
    };
    void CaptureWindow(std::string_view window, bool startsLine, MapSide& map, std::int32_t stamp);
    void StoreScan(std::string_view window, std::int32_t stamp);
    // A label at the start of a line of the window, through its filter.
    std::size_t Label(std::string_view window, std::string_view label, std::size_t from, bool startsLine) const;
    void StoreScanBlock(std::string_view block, std::int32_t stamp);
    // The sector text of the last display or complete command prompt before pos; empty: none.
    std::string SectorTextAt(std::string_view window, std::size_t pos, bool startsLine) const;

    ProgramState& state_;
    GameStore& store_;
    std::string carry_;
    std::string window_;  // the carry and the chunk, reused from chunk to chunk
    text::PhraseFilter filter_;  // of the window being captured
    text::CarriedFilter carryFilter_;  // of carry_
    std::vector<PendingWarps> warps_;
    // The sector text of the last display or command prompt of the windows captured so far.
    std::optional<std::string> sectorBefore_;
    // A holo scan's displays are coming (its prompt came after the last command prompt).
    bool holoScan_ = false;
    // The carried text (or, with none, the next chunk) begins a line of the game's text.
    bool startsLine_ = true;
};

}  // namespace morva
