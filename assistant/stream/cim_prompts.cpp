/*
 * Push takes the received bytes one at a time: it skips escape sequences, collects the rest of the
 * line in line_, and returns true when a line's opening ": " completes a prompt. EndLine marks any
 * report row that comes between prompts. The CR flags hold back the redraw that follows a prompt a
 * message drew over.
 */
#include "cim_prompts.h"

#include <utility>

namespace morva {

void CimPromptReader::Reset() {
    escape_ = Escape::None;
    line_.clear();
    promptCounted_ = false;
    reportSinceSeen_ = false;
    crEndedPrompt_ = false;
    redrawComing_ = false;
}

bool CimPromptReader::ReportLine(std::string_view line) {
    bool digit = false;
    for (char c : line) {
        if (c >= '0' && c <= '9') digit = true;
        else if (c != ' ' && c != '-' && c != '%') return false;
    }
    const std::size_t first = line.find_first_not_of(' ');
    // An all-space line never reaches this index, because without a digit the function has already
    // returned false.
    return digit && line[first] >= '0' && line[first] <= '9';
}

void CimPromptReader::EndLine() {
    if (!promptCounted_ && ReportLine(line_)) reportSinceSeen_ = true;
    line_.clear();
    promptCounted_ = false;
}

bool CimPromptReader::Push(char c) {
    if (crEndedPrompt_) {
        crEndedPrompt_ = false;
        // A CR after a counted prompt that is followed by anything but LF means a message is
        // drawing over the prompt, so the next prompt is its redraw.
        if (c != '\n') redrawComing_ = true;
    }
    switch (escape_) {
    case Escape::Esc:
        escape_ = c == '[' ? Escape::Csi : Escape::None;
        return false;
    case Escape::Csi:
        if (c >= 0x40 && c <= 0x7e) escape_ = Escape::None;
        return false;
    case Escape::None:
        break;
    }
    if (c == '\x1b') {
        escape_ = Escape::Esc;
        return false;
    }
    if (c == '\r' || c == '\n') {
        crEndedPrompt_ = c == '\r' && promptCounted_ && !redrawComing_;
        EndLine();
        return false;
    }
    if (line_.size() < kMaxLine) line_.push_back(c);
    // ": " opening a line is the prompt; the player's key echoed behind it does not count again.
    if (!promptCounted_ && line_.size() == 2 && line_ == ": ") {
        promptCounted_ = true;
        return !std::exchange(redrawComing_, false);
    }
    return false;
}

}  // namespace morva
