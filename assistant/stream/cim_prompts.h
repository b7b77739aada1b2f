// The CIM download's view of the received text: its lines, read across chunks, and the CIM
// prompts among them.
//
//   Computer command [TL=00:00:00]:[1] (?=Help)? ^
//   : i                          <- the prompt that opens the mode, then the sector report
//      1     2     3     4
//   : r                          <- after the sector report: ask for the port report
//       2 - 2390 100% - 2880 100%   2760 100%
//   :                            <- after the port report: the download ends
//
// A prompt is a line that begins with ": ". It counts once, in the chunk that completes its
// ": ", wherever the chunks were cut. The colour sequences around the text are skipped.
// A message arriving while the game waits makes it draw the prompt again:
//   ": " CR ESC[K <message> CR ESC[0m LF CR LF ": "
// A prompt whose line was drawn over that way is followed by its redraw, which does not count.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace morva {

class CimPromptReader {
public:
    void Reset();
    // Reads the chunk's raw display text; calls onPrompt(reportBefore) for every prompt, where
    // reportBefore tells whether a report line came since the previous prompt (or the start).
    template <typename OnPrompt>
    void Feed(std::string_view raw, OnPrompt&& onPrompt) {
        for (char c : raw)
            if (Push(c)) onPrompt(std::exchange(reportSinceSeen_, false));
    }

    // A line of either report: a sector followed by warps, or a port line with its "-" and "%".
    static bool ReportLine(std::string_view line);

private:
    // True when this byte completes a prompt.
    bool Push(char c);
    void EndLine();

    enum class Escape { None, Esc, Csi } escape_ = Escape::None;
    std::string line_;  // the current line without its colour sequences
    bool promptCounted_ = false;
    bool reportSinceSeen_ = false;
    bool crEndedPrompt_ = false;  // the last line end was a CR after a counted prompt
    bool redrawComing_ = false;   // that prompt was drawn over: the next one is its redraw
    static constexpr std::size_t kMaxLine = 512;
};

}  // namespace morva
