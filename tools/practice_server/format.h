// Small text helpers shared by the screens.
#pragma once

#include <cstdint>
#include <string>

namespace practice {

// Coloured lines end in CR, reset, LF, as the game sends them.
inline constexpr const char* kEol = "\r\x1b[0m\n";
inline constexpr const char* kCrLf = "\r\n";
// The game server's menus end their lines the other way round.
inline constexpr const char* kTwgsEol = "\n\r";

std::string Commas(long long value);          // 1234567 -> "1,234,567"
std::string Padded(long long value, int width);  // right-aligned, no commas
std::string PadRight(const std::string& text, int width);

// The game clock as the game prints it: "10:02:07 PM Sun Aug 17, 2053".
std::string StardateText(std::int64_t secondsSinceEpoch);

}  // namespace practice
