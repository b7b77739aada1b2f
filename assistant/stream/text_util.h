// Small text helpers over 8-bit game text: case-insensitive search, trimming, numbers read the
// way the game prints them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morva::text {

constexpr std::size_t npos = std::string_view::npos;

// ASCII lower case of the whole text (bytes >= 128 unchanged), so positions stay the same.
std::string Lower(std::string_view s);
// First occurrence of needle at or after `from`, ignoring ASCII case; npos when absent. Searches
// the text as it is: no lowered copy is needed.
std::size_t IFind(std::string_view hay, std::string_view needle, std::size_t from = 0);
// Same search where hay is already lower case and needle is lower case.
std::size_t FindLower(std::string_view lowerHay, std::string_view lowerNeedle, std::size_t from = 0);
inline bool IHas(std::string_view hay, std::string_view needle) { return IFind(hay, needle) != npos; }
inline bool HasLower(std::string_view lowerHay, std::string_view lowerNeedle) {
    return FindLower(lowerHay, lowerNeedle) != npos;
}
// First occurrence that ends at or after `tail`. With twoChunkText and tail the start of the
// newest chunk's text, a phrase counts in the chunk that completes it, and only there: whole in
// that chunk or cut across the two.
std::size_t FindLowerEndingFrom(std::string_view lowerHay, std::string_view lowerNeedle, std::size_t tail);
// The same, ignoring ASCII case in both.
std::size_t IFindEndingFrom(std::string_view hay, std::string_view needle, std::size_t tail);

// The first CR or LF at or after `from`; npos when there is none.
std::size_t FindLineBreak(std::string_view s, std::size_t from = 0);

// What a text may hold, for the many phrases a step looks for in one text: built in one pass, it
// answers "absent" for most phrases at once, so only the phrases that may be there are searched.
// It keeps every four-byte piece of the text (letters in either case) in a set of 512 to 8,192
// bits, about four per byte of text; a phrase whose first, middle and last four bytes are all in
// the set may be there. It never answers "absent" for a phrase that is there (a text beyond
// kMaxText may hold anything).
class PhraseFilter {
public:
    static constexpr std::size_t kMaxText = 4096;
    PhraseFilter() = default;
    // A copy takes only the part of the set in use: a chunk's set is mostly a small one.
    PhraseFilter(const PhraseFilter& other) { *this = other; }
    PhraseFilter& operator=(const PhraseFilter& other) {
        all_ = other.all_;
        also_ = other.also_;
        held_ = other.held_;
        shift_ = other.shift_;
        if (!all_) __builtin_memcpy(bits_, other.bits_, sizeof(std::uint64_t) << (26 - shift_));
        return *this;
    }
    void Build(std::string_view text);
    // Adds the four-byte pieces that start in text's first `starts` places to what the set
    // holds (a filter of more text: a carried part before a chunk whose filter was built).
    void Add(std::string_view text, std::size_t starts);
    // Holds so many pieces for its size that it lets most phrases through, though a larger set
    // would not: worth building anew from the whole text.
    bool Crowded() const { return !all_ && shift_ > 32 - kMaxBits && (held_ << 2) > (std::size_t{1} << (32 - shift_)); }
    // Also lets through what `other` holds: the filter of the text before this one, kept
    // elsewhere (it must stay in place while this filter is used). Build ends it.
    void Join(const PhraseFilter* other) { also_ = other; }
    bool MayHold(std::string_view phrase) const {
        if (all_ || phrase.size() < 4) return true;
        if (also_) return JoinedMayHold(phrase);
        return Has(phrase.data()) && Has(phrase.data() + (phrase.size() - 4) / 2) &&
               Has(phrase.data() + phrase.size() - 4);
    }

private:
    std::uint32_t Slot(const char* p) const {
        std::uint32_t q;
        __builtin_memcpy(&q, p, 4);
        // "| 0x20" gives a letter's two cases one value (and merges a few other bytes, which
        // only lets more through); the multiply spreads the pieces over the set.
        return ((q | 0x20202020u) * 2654435761u) >> shift_;
    }
    bool JoinedMayHold(std::string_view phrase) const;
    bool Has(const char* p) const {
        const std::uint32_t s = Slot(p);
        return (bits_[s >> 6] >> (s & 63)) & 1;
    }
    static constexpr int kMaxBits = 13;
    bool all_ = true;
    const PhraseFilter* also_ = nullptr;
    std::size_t held_ = 0;  // bytes of text the set holds
    int shift_ = 19;  // 32 less the set's size in bits as a power of two
    std::uint64_t bits_[128] = {};
};

// The filter of a text carried from chunk to chunk while it grows by whole chunks (a display or a
// line coming in small pieces): kept, so that each chunk adds only its own pieces.
class CarriedFilter {
public:
    // window: the carried text (its first `carried` bytes) and then the chunk. The kept filter
    // gains the pieces that run from the carried text into the chunk; with a chunk filter, that
    // goes into `filter` joined with the kept one, or with the carried text's pieces added.
    // Returns false without a chunk filter (the caller builds `filter` itself).
    bool Prepare(PhraseFilter& filter, const PhraseFilter* chunkFilter, std::string_view window,
                 std::size_t carried);
    // The whole window is carried on as `carry` (its first `carried` bytes carried before too).
    void Keep(std::string_view carry, std::size_t carried);
    // The carried text was read: the next one starts a filter of its own.
    void Drop() { kept_ = false; }

private:
    PhraseFilter filter_;
    bool kept_ = false;  // filter_ is that of the carried text
};

// IFind when the filter, built from a text that holds hay, says the phrase may be there.
inline std::size_t IFind(const PhraseFilter& filter, std::string_view hay, std::string_view needle,
                         std::size_t from = 0) {
    return filter.MayHold(needle) ? IFind(hay, needle, from) : npos;
}

// Text between positions (clamped to the text); empty when end <= begin.
std::string_view Between(std::string_view s, std::size_t begin, std::size_t end);
std::string_view Trim(std::string_view s);
std::string TrimCopy(std::string_view s);

// A number as the game and the panel write it: optional spaces, an optional sign, digits with
// optional thousands commas, an optional decimal part. "5,000" and " -150" are numbers.
bool IsNumeric(std::string_view s);
// The numeric value of such a text, rounded to a whole number (exact for a whole number);
// nothing when not a number or out of the 64-bit range.
std::optional<std::int64_t> ToInteger(std::string_view s);
// IsNumeric and ToInteger of a text that seldom changes from chunk to chunk (a sector number the
// program holds), read again only when the text changes.
class NumberMemo {
public:
    bool IsNumeric(std::string_view s) {
        if (!known_ || s != text_) Update(s);
        return numeric_;
    }
    std::optional<std::int64_t> ToInteger(std::string_view s) {
        if (!known_ || s != text_) Update(s);
        return value_;
    }

private:
    void Update(std::string_view s);
    bool known_ = false;
    std::string text_;
    bool numeric_ = false;
    std::optional<std::int64_t> value_;
};
// A whole number: optional spaces and sign, digits with optional thousands commas, no decimal
// part ("1.5" is none); nothing when out of the 64-bit range. Sector numbers and counts.
std::optional<std::int64_t> ToWhole(std::string_view s);
// A whole number from lo to hi; nothing otherwise.
std::optional<std::int64_t> ToWholeIn(std::string_view s, std::int64_t lo, std::int64_t hi);
// Why a number box refuses its text, for its message: nothing for a whole number from lo to hi;
// notWhole for anything else than a whole number; else the range, "must be 0 or more" (a high
// end of 2147483647 or more is no limit a player meets) or "must be from 1 to 32767".
std::optional<std::string> WholeNumberRefusal(std::string_view s, std::int64_t lo, std::int64_t hi,
                                              std::string_view notWhole = "must be an integer");
// The highest sector number of a universe (a 16-bit sector field; any size when unknown).
inline std::int64_t MaxSector(int universeSize) { return universeSize >= 1 && universeSize < 32767 ? universeSize : 32767; }

// Arithmetic on panel values that stops at +-INT64_MAX instead of overflowing.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);
std::int64_t SaturatingSub(std::int64_t a, std::int64_t b);
std::int64_t SaturatingMul(std::int64_t a, std::int64_t b);

}  // namespace morva::text
