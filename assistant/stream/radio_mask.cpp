#include "radio_mask.h"

#include <algorithm>

#include "text_util.h"

namespace morva {

namespace {

// A header starts its line, after any spaces and bells, as the Message Center reads it: the same
// words inside a beacon or a planet's name are no header.
bool StartsHeader(std::string_view head) {
    for (std::string_view phrase : {RadioMask::kIncoming, RadioMask::kContinuing})
        if (head.size() >= phrase.size() && head.substr(0, phrase.size()) == phrase) return true;
    return false;
}

// Whether the head may still grow into a header.
bool MayStartHeader(std::string_view head) {
    for (std::string_view phrase : {RadioMask::kIncoming, RadioMask::kContinuing})
        if (phrase.substr(0, head.size()) == head) return true;
    return false;
}
}  // namespace

std::string RadioMask::Apply(std::string_view text) {
    std::string out;
    Apply(text, out);
    return out;
}

void RadioMask::Apply(std::string_view text, std::string& out) {
    out.assign(text);
    const std::size_t size = out.size();
    for (std::size_t i = 0; i < size; ++i) {
        // Within a line already judged no header and no body, nothing changes before its end.
        if (headDone_ && !inBody_ && !bodyNext_) {
            const std::size_t end = text::FindLineBreak(out, i);
            if (end == std::string::npos) break;
            i = end;
        }
        char& c = out[i];
        if (c == '\r' || c == '\n') {
            // The body is the very next line: a blank line in between means there is none.
            if (header_) {
                bodyNext_ = true;
                breaks_ = 0;
            }
            if (bodyNext_ && c == '\n' && ++breaks_ > 1) bodyNext_ = false;
            header_ = false;
            inBody_ = false;
            head_.clear();
            headDone_ = false;
            continue;
        }
        if (bodyNext_) {
            bodyNext_ = false;
            inBody_ = true;
        }
        if (inBody_) {
            c = kMasked;
            continue;
        }
        if (headDone_ || (head_.empty() && (c == ' ' || c == '\a'))) continue;
        head_ += c;
        if (StartsHeader(head_)) {
            header_ = true;
            headDone_ = true;
        } else if (head_.size() >= kContinuing.size() || !MayStartHeader(head_)) {
            headDone_ = true;
        }
    }
}

}  // namespace morva
