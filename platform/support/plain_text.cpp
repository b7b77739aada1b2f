#include "plain_text.h"

namespace morva {

namespace {
constexpr unsigned char ESC = 0x1B, BEL = 0x07, CR = 0x0D, LF = 0x0A, DEL = 0x7F;
}

namespace {
// Bytes kept as they are in text: printable ones, CR and LF.
constexpr bool Kept(unsigned char b) { return b == CR || b == LF || (b >= 0x20 && b != DEL); }
}  // namespace

void PlainTextFilter::Feed(std::string_view piece, std::string& out) {
    out.reserve(out.size() + piece.size());
    const std::size_t size = piece.size();
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char b = static_cast<unsigned char>(piece[i]);
        switch (state_) {
        case State::Text: {
            // A run of kept bytes is copied in one piece.
            std::size_t end = i;
            while (end < size && Kept(static_cast<unsigned char>(piece[end]))) ++end;
            if (end > i) {
                out.append(piece.data() + i, end - i);
                i = end - 1;
                break;
            }
            if (b == ESC) state_ = State::Escape;
            break;
        }
        case State::Escape:
            if (b == '[') state_ = State::Csi;
            else if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') state_ = State::String;
            else if (b >= 0x20 && b <= 0x2F) state_ = State::EscIntermediate;
            else if (b == ESC) state_ = State::Escape;
            else if (b < 0x20) {
                // A control cancels the sequence; CR and LF still count as line ends.
                state_ = State::Text;
                if (b == CR || b == LF) out.push_back(static_cast<char>(b));
            } else state_ = State::Text;
            break;
        case State::Csi:
            if (b >= 0x40 && b <= 0x7E) state_ = State::Text;
            else if (b == ESC) state_ = State::Escape;
            else if (b == 0x18 || b == 0x1A) state_ = State::Text;  // CAN, SUB abort
            break;
        case State::EscIntermediate:
            if (b >= 0x30 && b <= 0x7E) state_ = State::Text;
            else if (b == ESC) state_ = State::Escape;
            else if (b < 0x20 || b > 0x7E) state_ = State::Text;
            break;
        case State::String:
            if (b == BEL) state_ = State::Text;
            else if (b == ESC) state_ = State::StringEscape;
            break;
        case State::StringEscape:
            state_ = (b == '\\') ? State::Text : State::String;
            break;
        }
    }
}

}  // namespace morva
