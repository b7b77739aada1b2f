#include "radio_mask.h"

#include <algorithm>

namespace morva {

namespace {
constexpr std::string_view kIncoming = "Incoming transmission from ";
constexpr std::string_view kContinuing = "Continuing transmission from ";
constexpr std::size_t kKeep = kContinuing.size() - 1;
}  // namespace

std::string RadioMask::Apply(std::string_view text) {
    std::string out(text);
    std::size_t i = 0;
    while (i < out.size()) {
        if (out[i] == '\r' || out[i] == '\n') {
            // The body is the very next line: a blank line in between means there is none.
            if (header_) {
                bodyNext_ = true;
                breaks_ = 0;
            }
            if (bodyNext_ && out[i] == '\n' && ++breaks_ > 1) bodyNext_ = false;
            header_ = false;
            inBody_ = false;
            tail_.clear();
            ++i;
            continue;
        }
        std::size_t e = out.find_first_of("\r\n", i);
        if (e == std::string::npos) e = out.size();
        if (bodyNext_) {
            bodyNext_ = false;
            inBody_ = true;
        }
        if (inBody_) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.begin() + static_cast<std::ptrdiff_t>(e), kMasked);
        } else if (!header_) {
            std::string look = tail_;
            look.append(out, i, e - i);
            if (look.find(kIncoming) != std::string::npos || look.find(kContinuing) != std::string::npos) header_ = true;
            tail_ = look.substr(look.size() - std::min(look.size(), kKeep));
        }
        i = e;
    }
    return out;
}

}  // namespace morva
