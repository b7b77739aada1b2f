#include "text_util.h"

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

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

std::size_t FindLowerEndingFrom(std::string_view hay, std::string_view needle, std::size_t tail) {
    const std::size_t n = needle.size();
    return FindLower(hay, needle, tail + 1 >= n ? tail + 1 - n : 0);
}

std::size_t IFind(std::string_view hay, std::string_view needle, std::size_t from) {
    const std::size_t n = needle.size();
    if (n == 0) return from <= hay.size() ? from : npos;
    if (from >= hay.size() || hay.size() - from < n) return npos;
    // Anchored on the needle's rarest byte, found with memchr in both its cases: the compare runs
    // only where the anchor sits, and the text is never copied.
    std::size_t anchor = 0;
    int best = 1000;
    for (std::size_t i = 0; i < n; ++i) {
        const int c = Commonness(kLower[static_cast<unsigned char>(needle[i])]);
        if (c < best) best = c, anchor = i;
    }
    const unsigned char lo = kLower[static_cast<unsigned char>(needle[anchor])];
    const unsigned char up = lo >= 'a' && lo <= 'z' ? static_cast<unsigned char>(lo - 32) : lo;
    const char* base = hay.data();
    const char* end = base + hay.size() - (n - anchor) + 1;  // one past the last place for the anchor
    auto next = [end](const char* p, unsigned char c) -> const char* {
        if (p >= end) return end;
        const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
        return hit ? static_cast<const char*>(hit) : end;
    };
    const char* p = base + from + anchor;
    const char* nextLo = next(p, lo);
    const char* nextUp = lo == up ? end : next(p, up);
    while (true) {
        const char* hit = nextLo < nextUp ? nextLo : nextUp;
        if (hit >= end) return npos;
        const char* start = hit - anchor;
        std::size_t k = 0;
        while (k < n && kLower[static_cast<unsigned char>(start[k])] == kLower[static_cast<unsigned char>(needle[k])]) ++k;
        if (k == n) return static_cast<std::size_t>(start - base);
        if (hit == nextLo) nextLo = next(hit + 1, lo);
        else nextUp = next(hit + 1, up);
    }
}

std::size_t IFindEndingFrom(std::string_view hay, std::string_view needle, std::size_t tail) {
    const std::size_t n = needle.size();
    return IFind(hay, needle, tail + 1 >= n ? tail + 1 - n : 0);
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
    if (auto whole = ToWhole(s)) return whole;  // exact up to the 64-bit limits
    long double v;
    if (!ParseNumber(s, v)) return std::nullopt;
    v = std::nearbyint(v);
    if (!(v < 9223372036854775807.0L && v > -9223372036854775807.0L)) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<std::int64_t> ToWhole(std::string_view s) {
    s = Trim(s);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    std::uint64_t v = 0;
    bool digits = false, lastWasComma = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            if (v > (std::uint64_t{1} << 63) / 10) return std::nullopt;
            v = v * 10 + static_cast<std::uint64_t>(c - '0');
            if (v > (std::uint64_t{1} << 63)) return std::nullopt;
            digits = true;
            lastWasComma = false;
        } else if (c == ',' && digits && !lastWasComma) {
            lastWasComma = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits || lastWasComma) return std::nullopt;
    if (negative) return v == (std::uint64_t{1} << 63) ? std::numeric_limits<std::int64_t>::min()
                                                       : -static_cast<std::int64_t>(v);
    if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(v);
}

std::optional<std::int64_t> ToWholeIn(std::string_view s, std::int64_t lo, std::int64_t hi) {
    auto v = ToWhole(s);
    if (!v || *v < lo || *v > hi) return std::nullopt;
    return v;
}

namespace {
// Symmetric limits, so that a saturated value keeps its size when its sign is taken off.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = -kMax;
std::int64_t Clamp(std::int64_t r) { return r < kMin ? kMin : r; }
}  // namespace

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
    return Clamp(r);
}

std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
    return Clamp(r);
}

std::int64_t SaturatingMul(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (__builtin_mul_overflow(a, b, &r)) return (a < 0) != (b < 0) ? kMin : kMax;
    return Clamp(r);
}

}  // namespace morva::text
