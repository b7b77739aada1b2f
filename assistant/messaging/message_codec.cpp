/*
 * Turns the key text a team shares into key bytes, and wraps Twofish-enciphered messages as one
 * line of radio text. Sending goes KeyBytes, then a refusal of empty or default keys, keying the
 * shared cipher object, encrypting, Base64Encode, EncodeLineEnds and the marker prefix. Reading
 * goes the other way: KeyBytes, Base64Decode, keying, decrypting. The caller passes the cipher
 * object in and it is keyed again on every call, so no earlier call's key carries over.
 */
#include "messaging/message_codec.h"

#include <algorithm>
#include <cmath>

#include "database/game_registry.h"
#include "messaging/fendra_loader.h"

namespace morva {
namespace {

// Value of one hexadecimal digit in either letter case, or -1 for any other character, which
// KeyBytes treats as a bad pair.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Inverse of kAlphabet: 0 to 63 for an alphabet character, -1 for anything else, including '=',
// which Base64Decode handles itself before calling this.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::vector<uint8_t> KeyBytes(std::string_view keyText) {
    if (keyText.empty()) return {};
    // lrint rounds a tie to the even number in the default rounding mode.
    const long count = std::lrint(static_cast<double>(keyText.size()) / 2.0 - 1.0) + 1;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(std::max(count, 0L)), 0);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The min keeps substr's start within the text, which substr requires; a pair cut short at
        // the end has one digit, so "ABC" reads "AB" as 10 * 16 + 11 = 171, and a kept last "E"
        // reads as 14.
        const std::string_view pair = keyText.substr(std::min(2 * i, keyText.size()), 2);
        int value = 0;
        for (char c : pair) {
            const int d = HexDigit(c);
            // One bad digit zeroes the whole byte, not just its half: "3G" gives 0, and so does
            // "G3".
            if (d < 0) {
                value = 0;
                break;
            }
            value = value * 16 + d;
        }
        bytes[i] = static_cast<uint8_t>(value);
    }
    return bytes;
}

std::string EncodeLineEnds(std::string_view text) {
    // Base64 text never holds CR or LF, so on the send path this only copies; a one-character text
    // comes back empty.
    if (text.size() < 2) return {};
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\r') out += "****";
        else if (c == '\n') out += "####";
        else out += c;
    }
    return out;
}

std::string DecodeLineEnds(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // At each position the next four characters are compared, so "*****" gives CR followed by one
    // '*', and a shorter run of '*' or '#' stays as it is.
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view four = text.substr(i, 4);
        if (four == "****") {
            out += '\r';
            i += 4;
        } else if (four == "####") {
            out += '\n';
            i += 4;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Four output characters for each started group of three bytes: 4 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        // The group is packed into the low 24 bits, with any missing byte as zero; "Ma" gives
        // 0x4D6100, written "TWE=", one pad for the one missing byte.
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        for (std::size_t k = 0; k < 3; ++k)
            v = (v << 8) | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += n > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out += n > 2 ? kAlphabet[v & 63] : '=';
    }
    return out;
}

std::optional<std::string> Base64Decode(std::string_view text) {
    // An empty text passes and decodes to an empty string; a length that is not a multiple of four
    // is refused.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' counts as padding only in the third or fourth place of the last group; an
            // earlier '=' goes to Base64Value, which refuses it, and a data character after a pad
            // is refused by the pad check.
            if (c == '=' && last && k >= 2) {
                ++pad;
                v <<= 6;
                continue;
            }
            const int d = Base64Value(c);
            if (d < 0 || pad) return std::nullopt;  // padding only at the very end
            v = (v << 6) | static_cast<uint32_t>(d);
        }
        // Bits under the padding must be zero, so every text has one decoding and back.
        if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))) return std::nullopt;
        // With one pad two bytes are kept, and with two pads one, so "TWE=" gives back "Ma".
        out += static_cast<char>((v >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(v & 0xFF);
    }
    return out;
}

bool IsDefaultKey(std::string_view keyText) {
    const std::vector<uint8_t> key = KeyBytes(keyText);
    // The comparison is on bytes, not text, so a default key typed in lowercase hex still counts
    // as a default key.
    return key == KeyBytes(db::kDefaultFedCommKey) || key == KeyBytes(db::kDefaultPrivateKey);
}

std::optional<std::string> EncipherMessage(clsTwofish& cipher, std::string_view keyText,
                                           std::string_view plain) {
    const std::vector<uint8_t> key = KeyBytes(keyText);
    // Without key bytes the component would use whatever key it had, or the all-zero key that
    // anybody can read: never encipher under a key the player did not give.
    if (key.empty() || IsDefaultKey(keyText)) return std::nullopt;
    // The component is keyed on every call, because the same object serves both directions and may
    // still hold the key from the last call.
    cipher.bKey(kMinKeyBits, key);
    const std::string envelope = cipher.bEncrypt(std::string(plain));
    if (envelope.empty()) return std::nullopt;
    // Marker, one space, then the Base64 of the envelope with its line ends escaped.
    return std::string(secureMarker) + " " + EncodeLineEnds(Base64Encode(envelope));
}

std::optional<std::string> DecipherPayload(clsTwofish& cipher, std::string_view keyText,
                                           std::string_view payload) {
    const std::vector<uint8_t> key = KeyBytes(keyText);
    if (key.empty()) return std::nullopt;
    std::string text(payload);
    for (char& c : text)
        if (c == '*') c = '\r';
    const auto envelope = Base64Decode(text);
    // Text that is not canonical Base64, or that decodes to nothing, never reaches the component.
    if (!envelope || envelope->empty()) return std::nullopt;
    cipher.bKey(kMinKeyBits, key);
    std::string plain = cipher.bDecrypt(*envelope);
    // An empty result counts as failure, so a message whose plain text is empty cannot be told
    // apart from a wrong key.
    if (plain.empty()) return std::nullopt;
    return plain;
}

}  // namespace morva
