// Code page 437, the 8-bit character set the game's text is written in.
// Plain C++ (no Qt) so core code can use it for text read from the game or the database.
#pragma once

#include <string>
#include <string_view>

namespace morva {

// Unicode code point of a CP437 byte. Bytes below 128 map to themselves: control codes stay
// control codes (the CP437 glyphs for 1 to 31 and 127 are not wanted in a terminal).
char32_t Cp437ToUnicode(unsigned char byte);

// The CP437 byte of a code point, or -1 when CP437 has no such character.
// Code points below 128 map to themselves.
int UnicodeToCp437(char32_t codePoint);

// CP437 text to UTF-8, byte by byte (never fails).
std::string Cp437ToUtf8(std::string_view cp437);

// UTF-8 text to CP437; characters CP437 lacks and malformed UTF-8 become `replacement`.
std::string Utf8ToCp437(std::string_view utf8, char replacement = '?');

// Appends the UTF-8 form of one code point (invalid code points give U+FFFD).
void AppendUtf8(std::string& out, char32_t codePoint);

}  // namespace morva
