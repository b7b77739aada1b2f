/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8. Decoding a byte goes
 * straight through kHigh. Encoding uses a reverse hash map that is built once on first use, and
 * code points below 128 pass through unchanged in both directions. Utf8ToCp437 decodes UTF-8 by
 * hand and sends each decoded code point through UnicodeToCp437. Anything it cannot map or decode
 * becomes the replacement character.
 */
#include "cp437.h"

#include <array>
#include <unordered_map>

namespace morva {
namespace {

// Bytes 128 to 255.
constexpr std::array<char16_t, 128> kHigh = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

const std::unordered_map<char32_t, unsigned char>& ReverseTable() {
  // The function-local static is initialised once, and C++ makes that initialisation thread-safe.
  static const auto* table = [] {
    auto* t = new std::unordered_map<char32_t, unsigned char>;
    for (int i = 0; i < 128; ++i) (*t)[kHigh[i]] = static_cast<unsigned char>(128 + i);
    (*t)[0x03B2] = 0xE1;  // Greek beta, often used for the sharp s glyph
    return t;
  }();
  return *table;
}

}  // namespace

char32_t Cp437ToUnicode(unsigned char byte) {
  return byte < 128 ? char32_t(byte) : char32_t(kHigh[byte - 128]);
}

int UnicodeToCp437(char32_t codePoint) {
  if (codePoint < 128) return static_cast<int>(codePoint);
  const auto& table = ReverseTable();
  auto it = table.find(codePoint);
  return it == table.end() ? -1 : it->second;
}

void AppendUtf8(std::string& out, char32_t c) {
  // Surrogates and values above U+10FFFF have no UTF-8 form and are replaced with U+FFFD.
  if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Cp437ToUtf8(std::string_view cp437) {
  std::string out;
  // Bytes of 128 and above grow to two or three bytes, so this reservation is only a starting
  // guess.
  out.reserve(cp437.size() + cp437.size() / 4);
  for (char ch : cp437) AppendUtf8(out, Cp437ToUnicode(static_cast<unsigned char>(ch)));
  return out;
}

std::string Utf8ToCp437(std::string_view utf8, char replacement) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  const size_t n = utf8.size();
  while (i < n) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      // minimum is the smallest code point that needs this many bytes; anything below it is an
      // overlong encoding.
      extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
      out += replacement;  // stray continuation byte or invalid lead
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < extra; ++k, ++j) {
      // The loop breaks before ++j, so j stays on the bad byte. That byte is then read again as a
      // new lead.
      if (j >= n || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3F);
    }
    if (!ok || c < minimum) {
      out += replacement;
      // For the bytes E9 41, the bad continuation leaves j at the 41, so that one byte becomes the
      // replacement and 'A' is still decoded.
      i = j > i + 1 ? j : i + 1;
      continue;
    }
    // Code points the table lacks, including decoded surrogates and values above U+10FFFF, come
    // back as -1.
    const int byte = UnicodeToCp437(c);
    out += byte < 0 ? replacement : static_cast<char>(byte);
    i = j;
  }
  return out;
}

}  // namespace morva
