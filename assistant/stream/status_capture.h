// The status line, the prompt context and the ship-status panel: CompressData1 (pipeline step
// 10) and the second half of UpdateStatus (step 37).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "game_store.h"
#include "program_state.h"
#include "text_util.h"
#include "user_side.h"

namespace morva {

// The panel's number format: 1234 -> "1,234", 12345678 -> "12,345K", 1234567890 -> "1,234M";
// a leading "-" is kept in front.
std::string FormatPanelNumber(std::string_view value);
// The numeric value of a panel label ("1,234", "12,345K", "-150"); nothing when it has none.
std::optional<std::int64_t> PanelNumber(std::string_view label);

class StatusCapture {
public:
    StatusCapture(ProgramState& state, UserSide& user, GameStore& store)
        : state_(state), user_(user), store_(store) {}

    // Step 10. window is recent text followed by plainChunk, tail where plainChunk starts in it:
    // a phrase counts in the chunk that completes it. filter, when given, is built from window
    // from 31 bytes before tail on (the phrases looked for here start there or later).
    void CompressData1(std::string_view window, std::size_t tail, const text::PhraseFilter* filter = nullptr);
    // Ship status, read from the chunk's complete lines: a line cut at the end of the chunk is
    // held back and read with the next chunk (kMaxLineCarry bounds it). Changed labels are
    // passed to the user's side.
    // chunkFilter, when given, holds the chunk's text (the engine's filter).
    void CaptureShipStatus(const text::PhraseFilter* chunkFilter = nullptr);
    static constexpr std::size_t kMaxLineCarry = 4096;
    // The move whose "Warping to Sector" took turns off did not happen: they come back.
    void RefundLastWarp();
    // The log stopped: the next one starts its first line afresh.
    void EndLogLine() { logChunks_ = 0; }

private:
    void SetPanel(PanelLabel label, const std::string& text, PanelColour colour = PanelColour::Default);
    // IFind over the window the ship status reads, through its filter.
    std::size_t Find(std::string_view plain, std::string_view phrase, std::size_t from = 0) const {
        return text::IFind(filter_, plain, phrase, from);
    }
    void CaptureLines(std::string_view plain);
    // Returns where the holds line it read stands (npos: none).
    std::size_t CaptureHolds(std::string_view plain);
    void CaptureTrades(std::string_view plain, std::size_t holdsShown);

    ProgramState& state_;
    UserSide& user_;
    GameStore& store_;
    std::string lineCarry_;
    text::NumberMemo sectorNumber_;  // of currentSector
    std::string window_;  // the carried line and the chunk, reused from chunk to chunk
    text::PhraseFilter filter_;  // of the part of window_ read
    text::CarriedFilter carryFilter_;  // of lineCarry_
    // The hold labels (total first) as the last "N/A" check left them; never a label's text at
    // first, so the first check runs.
    std::array<std::string, 6> checkedHolds_{"\x01", "\x01", "\x01", "\x01", "\x01", "\x01"};
    std::string logBuffer_;
    int logChunks_ = 0;
    // Turns the last "Warping to Sector" took off the panel since the game last showed them.
    std::int64_t lastWarpCharge_ = 0;
};

// The long date of a stored visit date ('YYYY-MM-DD'); the text as it is when it is not a date.
std::string LongDate(const std::string& isoDate);

}  // namespace morva
