#include "text_util.h"

#include <array>
#include <cmath>
#include <cstring>

namespace morva::text {
namespace {

constexpr std::array<unsigned char, 256> MakeLowerTable() {
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i) t[i] = static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i + 32 : i);
    return t;
}
constexpr auto kLower = MakeLowerTable();

// How often a byte turns up in game text; the search anchors on the needle's rarest byte so that
// memchr skips most of the haystack.
constexpr std::array<unsigned char, 256> MakeCommonness() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        unsigned char v = 10;
        if (c >= 'a' && c <= 'z') v = 50;
        if (c >= '0' && c <= '9') v = 40;
        if (c == '\r' || c == '\n') v = 45;
        t[c] = v;
    }
    for (unsigned char c : std::string_view("etaoinsrhl")) t[c] = 80;
    t[' '] = 100;
    return t;
}
constexpr auto kCommonness = MakeCommonness();
int Commonness(unsigned char c) { return kCommonness[c]; }

}  // namespace

std::string Lower(std::string_view s) {
    std::string out(s.size(), '\0');
    for (std::size_t i = 0; i < s.size(); ++i) out[i] = static_cast<char>(kLower[static_cast<unsigned char>(s[i])]);
    return out;
}

std::size_t FindLower(std::string_view hay, std::string_view needle, std::size_t from) {
    const std::size_t n = needle.size();
    if (n == 0) return from <= hay.size() ? from : npos;
    if (from >= hay.size() || hay.size() - from < n) return npos;
    std::size_t anchor = 0;
    int best = 1000;
    for (std::size_t i = 0; i < n; ++i) {
        const int c = Commonness(static_cast<unsigned char>(needle[i]));
        if (c < best) best = c, anchor = i;
    }
    const char a = needle[anchor];
    const char* base = hay.data();
    const char* p = base + from + anchor;
    const char* last = base + hay.size() - (n - anchor);  // last place the anchor may sit
    while (p <= last) {
        const void* hit = std::memchr(p, a, static_cast<std::size_t>(last - p) + 1);
        if (!hit) return npos;
        const char* start = static_cast<const char*>(hit) - anchor;
        if (std::memcmp(start, needle.data(), n) == 0) return static_cast<std::size_t>(start - base);
        p = static_cast<const char*>(hit) + 1;
    }
    return npos;
}

std::size_t IFind(std::string_view hay, std::string_view needle, std::size_t from) {
    const std::size_t n = needle.size();
    if (n == 0) return from <= hay.size() ? from : npos;
    if (from >= hay.size() || hay.size() - from < n) return npos;
    const unsigned char first = kLower[static_cast<unsigned char>(needle[0])];
    for (std::size_t i = from; i + n <= hay.size(); ++i) {
        if (kLower[static_cast<unsigned char>(hay[i])] != first) continue;
        std::size_t k = 1;
        while (k < n && kLower[static_cast<unsigned char>(hay[i + k])] ==
                            kLower[static_cast<unsigned char>(needle[k])])
            ++k;
        if (k == n) return i;
    }
    return npos;
}

std::string_view Between(std::string_view s, std::size_t begin, std::size_t end) {
    if (begin >= s.size() || end <= begin) return {};
    if (end > s.size()) end = s.size();
    return s.substr(begin, end - begin);
}

std::string_view Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

std::string TrimCopy(std::string_view s) { return std::string(Trim(s)); }

namespace {

// Parses the number; fills value (scaled by 1) when it is one.
bool ParseNumber(std::string_view s, long double& value) {
    s = Trim(s);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    bool digits = false;
    long double v = 0;
    bool lastWasComma = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            v = v * 10 + (c - '0');
            digits = true;
            lastWasComma = false;
        } else if (c == ',' && digits) {
            lastWasComma = true;
        } else {
            break;
        }
    }
    if (lastWasComma) return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        long double scale = 0.1L;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) {
            v += (s[i] - '0') * scale;
            digits = true;
        }
    }
    if (!digits || i != s.size()) return false;
    value = negative ? -v : v;
    return true;
}

}  // namespace

bool IsNumeric(std::string_view s) {
    long double v;
    return ParseNumber(s, v);
}

std::optional<std::int64_t> ToInteger(std::string_view s) {
    long double v;
    if (!ParseNumber(s, v)) return std::nullopt;
    v = std::nearbyint(v);
    if (v > 9.2e18L || v < -9.2e18L) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::string Cp437ToUtf8(std::string_view s) {
    // Code points of bytes 128..255.
    static constexpr char16_t kHigh[128] = {
        0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
        0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
        0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
        0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
        0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
        0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
        0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
        0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
        0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
        0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
        0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
        0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
    std::string out;
    out.reserve(s.size());
    for (unsigned char c : s) {
        if (c < 128) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        const char16_t u = kHigh[c - 128];
        if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

}  // namespace morva::text
