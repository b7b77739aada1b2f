// Strips terminal control sequences from received text, keeping printable bytes, CR and LF.
//
// The parser state survives between pieces, so a sequence cut at the end of one piece is still
// dropped whole when its tail arrives with the next.
//
//   Text --ESC--> Escape --'['--> Csi --final 0x40..0x7E--> Text
//                   |--']' 'P' 'X' '^' '_'--> String --BEL / ESC '\'--> Text
//                   |--0x20..0x2F--> EscIntermediate --0x30..0x7E--> Text
//                   \--other--> Text
#pragma once

#include <string>
#include <string_view>

namespace morva {

class PlainTextFilter {
public:
    // Appends the plain text of `piece` to `out`.
    void Feed(std::string_view piece, std::string& out);
    void Reset() { state_ = State::Text; }

private:
    enum class State { Text, Escape, Csi, EscIntermediate, String, StringEscape };
    State state_ = State::Text;
};

}  // namespace morva
