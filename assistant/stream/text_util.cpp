#include "text_util.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

namespace {

// The needle matches at start (the caller knows it fits).
bool MatchesAt(const char* start, std::string_view needle) {
    for (std::size_t k = 0; k < needle.size(); ++k)
        if (kLower[static_cast<unsigned char>(start[k])] != kLower[static_cast<unsigned char>(needle[k])]) return false;
    return true;
}

// A byte of the needle as the scan compares it: a letter in either case (byte | 0x20 against the
// lower-case letter), any other byte exactly.
struct Anchor {
    std::size_t at = 0;
    unsigned char fold = 0;  // 0x20 for a letter
    unsigned char value = 0;
    bool Matches(unsigned char c) const { return (c | fold) == value; }
};

Anchor MakeAnchor(std::string_view needle, std::size_t at) {
    const unsigned char c = kLower[static_cast<unsigned char>(needle[at])];
    return {at, static_cast<unsigned char>(c >= 'a' && c <= 'z' ? 0x20 : 0), c};
}

// The positions of the needle's two rarest bytes (the same one twice for a single byte).
std::pair<std::size_t, std::size_t> RarestPair(std::string_view needle) {
    const std::size_t n = needle.size();
    std::size_t first = 0, second = 0;
    int best = 1000, next = 1000;
    for (std::size_t i = 0; i < n; ++i) {
        const int c = Commonness(kLower[static_cast<unsigned char>(needle[i])]);
        if (c < best) {
            next = best, second = first;
            best = c, first = i;
        } else if (c < next) {
            next = c, second = i;
        }
    }
    return {first, n > 1 ? second : first};
}

// Phrases are mostly the same literals chunk after chunk: their anchor positions are kept by
// address and length. A stale entry is still a pair of positions inside the needle, so it can
// only make a search slower, never wrong.
std::pair<std::size_t, std::size_t> AnchorsOf(std::string_view needle) {
    struct Entry {
        const char* data = nullptr;
        std::size_t size = 0;
        std::pair<std::size_t, std::size_t> anchors;
    };
    thread_local std::array<Entry, 128> cache;
    Entry& e = cache[((reinterpret_cast<std::uintptr_t>(needle.data()) >> 2) ^ needle.size()) % cache.size()];
    if (e.data != needle.data() || e.size != needle.size()) e = {needle.data(), needle.size(), RarestPair(needle)};
    return e.anchors;
}

}  // namespace

std::size_t IFind(std::string_view hay, std::string_view needle, std::size_t from) {
    const std::size_t n = needle.size();
    if (n == 0) return from <= hay.size() ? from : npos;
    if (from >= hay.size() || hay.size() - from < n) return npos;
    // Candidates are the places where the needle's two rarest bytes both sit (16 places a step
    // where the processor allows); only those are compared in full, and the text is never copied.
    const auto [first, second] = AnchorsOf(needle);
    const Anchor a = MakeAnchor(needle, first), b = MakeAnchor(needle, second);
    const char* base = hay.data();
    const std::size_t last = hay.size() - n;  // the last start that fits
    std::size_t s = from;
#if defined(__SSE2__)
    if (last - from >= 15) {
        const __m128i foldA = _mm_set1_epi8(static_cast<char>(a.fold)), valueA = _mm_set1_epi8(static_cast<char>(a.value));
        const __m128i foldB = _mm_set1_epi8(static_cast<char>(b.fold)), valueB = _mm_set1_epi8(static_cast<char>(b.value));
        // The candidates among starts at to at + 15, whose bytes all lie inside the text.
        auto candidates = [&](std::size_t at) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at + a.at));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + at + b.at));
            const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(x, foldA), valueA),
                                              _mm_cmpeq_epi8(_mm_or_si128(y, foldB), valueB));
            return static_cast<std::uint32_t>(_mm_movemask_epi8(hit));
        };
        auto firstMatch = [&](std::size_t at, std::uint32_t bits) -> std::size_t {
            for (; bits != 0; bits &= bits - 1) {
                const std::size_t start = at + static_cast<std::size_t>(__builtin_ctz(bits));
                if (MatchesAt(base + start, needle)) return start;
            }
            return npos;
        };
        // Two steps at a time, one test for both: most steps have no candidate.
        for (; s + 31 <= last; s += 32)
            if (const std::uint32_t bits = candidates(s) | candidates(s + 16) << 16; bits != 0)
                if (const std::size_t hit = firstMatch(s, bits); hit != npos) return hit;
        // The last step is moved back to end at `last`, its starts before `s` already seen.
        auto block = [&](std::size_t at, unsigned skip) { return firstMatch(at, candidates(at) >> skip << skip); };
        for (; s + 15 <= last; s += 16)
            if (const std::size_t hit = block(s, 0); hit != npos) return hit;
        if (s > last) return npos;
        return block(last - 15, static_cast<unsigned>(s - (last - 15)));
    }
#endif
    for (; s <= last; ++s)
        if (a.Matches(static_cast<unsigned char>(base[s + a.at])) && b.Matches(static_cast<unsigned char>(base[s + b.at])) &&
            MatchesAt(base + s, needle))
            return s;
    return npos;
}

std::size_t FindLineBreak(std::string_view s, std::size_t from) {
    std::size_t i = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; i + 16 <= s.size(); i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf))));
        if (m != 0) return i + static_cast<std::size_t>(__builtin_ctz(m));
    }
#endif
    for (; i < s.size(); ++i)
        if (s[i] == '\r' || s[i] == '\n') return i;
    return npos;
}

void PhraseFilter::Build(std::string_view text) {
    also_ = nullptr;
    all_ = text.size() > kMaxText;
    if (all_) return;
    // A set sized to the text: a short one costs little to clear.
    int bits = 9;
    while (bits < kMaxBits && (std::size_t{1} << bits) < 4 * text.size()) ++bits;
    shift_ = 32 - bits;
    std::fill(bits_, bits_ + (std::size_t{1} << (bits - 6)), 0);
    held_ = 0;
    Add(text, text.size());
}

void PhraseFilter::Add(std::string_view text, std::size_t starts) {
    if (all_) return;
    held_ += starts;
    if (held_ > kMaxText) {
        all_ = true;
        return;
    }
    const std::size_t n = text.size() < 4 ? 0 : std::min(starts, text.size() - 3);
    const char* const p = text.data();
    const int shift = shift_;
    std::uint64_t* const bits = bits_;
    // As Slot computes it, from a piece whose bytes are already "| 0x20".
    auto set = [shift, bits](std::uint32_t folded) {
        const std::uint32_t s = (folded * 2654435761u) >> shift;
        bits[s >> 6] |= std::uint64_t{1} << (s & 63);
    };
    std::size_t i = 0;
    // Eight bytes read (and folded) at once hold five pieces (the k-th at bit 8k, on a
    // little-endian machine).
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__);
    for (; i + 5 <= n && i + 8 <= text.size(); i += 5) {
        std::uint64_t v;
        __builtin_memcpy(&v, p + i, 8);
        v |= 0x2020202020202020u;
        for (int k = 0; k < 5; ++k) set(static_cast<std::uint32_t>(v >> (8 * k)));
    }
    for (; i < n; ++i) {
        std::uint32_t q;
        __builtin_memcpy(&q, p + i, 4);
        set(q | 0x20202020u);
    }
}

bool PhraseFilter::JoinedMayHold(std::string_view phrase) const {
    if (also_->all_) return true;
    auto has = [this](const char* p) { return Has(p) || also_->Has(p); };
    return has(phrase.data()) && has(phrase.data() + (phrase.size() - 4) / 2) && has(phrase.data() + phrase.size() - 4);
}

bool CarriedFilter::Prepare(PhraseFilter& filter, const PhraseFilter* chunkFilter, std::string_view window,
                            std::size_t carried) {
    if (kept_) {
        const std::size_t from = carried - std::min<std::size_t>(3, carried);
        filter_.Add(window.substr(from), carried - from);
    }
    if (!chunkFilter) return false;
    filter = *chunkFilter;
    if (kept_) filter.Join(&filter_);
    else filter.Add(window, carried);
    return true;
}

void CarriedFilter::Keep(std::string_view carry, std::size_t carried) {
    if (kept_ && !filter_.Crowded()) {
        filter_.Add(carry.substr(carried), carry.size() - carried);
        if (filter_.Crowded()) filter_.Build(carry);
    } else {
        filter_.Build(carry);
    }
    kept_ = !carry.empty();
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

void NumberMemo::Update(std::string_view s) {
    known_ = true;
    text_.assign(s);
    numeric_ = text::IsNumeric(s);
    value_ = numeric_ ? text::ToInteger(s) : std::nullopt;  // none for any other text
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

std::optional<std::string> WholeNumberRefusal(std::string_view s, std::int64_t lo, std::int64_t hi,
                                              std::string_view notWhole) {
    const auto v = ToWhole(s);
    if (!v) return std::string(notWhole);
    if (*v >= lo && *v <= hi) return std::nullopt;
    if (hi >= 2147483647) return "must be " + std::to_string(lo) + " or more";
    return "must be from " + std::to_string(lo) + " to " + std::to_string(hi);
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
