// Clipboard text on its way to the game as typed keys: code page 437, every line end a carriage
// return, sent in order a slice at a time so a long paste never holds up the window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morva {

// The keys a terminal sends for pasted text: CR LF, LF and CR each become one CR; characters
// code page 437 lacks become "?".
std::string PastedKeys(std::string_view utf8);

class PasteQueue {
public:
    // Queues the keys of the text behind any paste still being sent.
    void Add(std::string_view utf8);
    // The next keys to send, at most `count`.
    std::string TakeSlice(std::size_t count);
    bool Empty() const { return next_ >= keys_.size(); }
    std::size_t Pending() const { return keys_.size() - next_; }
    void Clear();

private:
    std::string keys_;
    std::size_t next_ = 0;
};

}  // namespace morva
