/*
 * Turns pasted UTF-8 text into code page 437 keys, with each line end a CR, and queues them in one
 * string that is read from an offset. Add first drops the part already sent, then appends.
 * TakeSlice moves the offset and empties the queue once the offset reaches the end.
 */
#include "paste_queue.h"

#include "cp437.h"

namespace morva {

std::string PastedKeys(std::string_view utf8) {
    std::string lines;
    lines.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '\r') {
            lines += '\r';
            // A CR followed by LF is taken as one line end, so "a\r\nb" becomes "a\rb" rather than
            // "a\r\rb".
            if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
        } else if (c == '\n') {
            lines += '\r';
        } else {
            lines += c;
        }
    }
    return Utf8ToCp437(lines);
}

void PasteQueue::Add(std::string_view utf8) {
    // The keys already sent are cut off before appending, so the string holds only what is still
    // to be sent.
    if (next_ > 0) {
        keys_.erase(0, next_);
        next_ = 0;
    }
    keys_ += PastedKeys(utf8);
}

std::string PasteQueue::TakeSlice(std::size_t count) {
    std::string slice = keys_.substr(next_, count);
    next_ += slice.size();
    if (next_ >= keys_.size()) Clear();
    return slice;
}

void PasteQueue::Clear() {
    keys_.clear();
    next_ = 0;
}

}  // namespace morva
