#pragma once

#include <string>
#include <string_view>

namespace morva {

// Radio traffic carries other players' words: a line starting "Incoming transmission from Bob on
// channel 1:" and, on the next line, whatever Bob typed. The body may read "Sector  : 7777 in x." or
// "(Y/N)", so the captures and answers read the game's text with every body line masked.
// Positions are kept: each body character becomes kMasked, line ends stay.
class RadioMask {
public:
    static constexpr char kMasked = '\x1a';
    // The header phrases, which the Message Center also reads.
    static constexpr std::string_view kIncoming = "Incoming transmission from ";
    static constexpr std::string_view kContinuing = "Continuing transmission from ";

    // The text of one chunk, masked; state carries over to the next chunk, so the result does not
    // depend on where chunks are cut.
    std::string Apply(std::string_view text);
    // The same into out (its storage reused); out must not be text.
    void Apply(std::string_view text, std::string& out);

private:
    std::string head_;       // the current line's first characters, to find a header cut by a chunk
    bool headDone_ = false;  // the head has been judged
    bool header_ = false;    // the current line is a radio header
    bool bodyNext_ = false;  // the next line with text is a body
    bool inBody_ = false;    // the current line is a body
    int breaks_ = 0;         // line feeds since the header's line ended
};

}  // namespace morva
