// How team messages travel on the game's radio: key bytes from the key text the team shares, the
// Base64 text of the Twofish envelope, and the line-end encoding that keeps it one message line.
// Every copy of the assistant must make the same choices here, or teams cannot read each other.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morva {

class clsTwofish;

// Starts every enciphered message; on the wire a space follows it.
inline constexpr std::string_view secureMarker = "[MORVA-SECURE]";
// The assistant always keys the component with this minimum length in bits.
inline constexpr int32_t kMinKeyBits = 128;

// Key text to key bytes: hexadecimal digit pairs from the start; a pair that is not two hex
// digits gives 0. The byte count is round-half-even(length / 2 - 1) + 1, so an odd length keeps
// or drops its last digit in turn ("A" and "ABCDE" keep it, "ABC" and "ABCDEFG" drop it). An empty
// text gives no bytes.
std::vector<uint8_t> KeyBytes(std::string_view keyText);

// CR as "****", LF as "####"; a text of fewer than two characters encodes to "".
std::string EncodeLineEnds(std::string_view text);
// "****" back to CR and "####" to LF, anywhere in the text.
std::string DecodeLineEnds(std::string_view text);

// Standard Base64 (RFC 4648 alphabet, padding, no line breaks).
std::string Base64Encode(std::string_view bytes);
// Nothing when the text is not canonical Base64 of that kind.
std::optional<std::string> Base64Decode(std::string_view text);

// Whether the key text gives the same key as one a new game starts with: every copy of the
// program knows those, so they keep nothing secret.
bool IsDefaultKey(std::string_view keyText);

// The text a radio message carries for `plain` (8-bit code page 437 text): the marker, a space
// and the encoded envelope. Nothing when the key text gives no key bytes, is a default key, or
// the component fails.
std::optional<std::string> EncipherMessage(clsTwofish& cipher, std::string_view keyText,
                                           std::string_view plain);
// The plain text of an encoded envelope (the text after the marker and its space); nothing when
// it cannot be deciphered with the key (wrong key, damaged text, no key bytes).
std::optional<std::string> DecipherPayload(clsTwofish& cipher, std::string_view keyText,
                                           std::string_view payload);

}  // namespace morva
