/*
 * Validates, merges and encodes as text the fields of one sector part. Normalize fits an incoming
 * Sighting to its part's field count and replaces out-of-range values with the unknown markers the
 * game database uses. Knows and Merge work on groups of fields that belong together, such as a
 * fighter count with its owner, type and text, so a merge never mixes halves of two sightings.
 * Merge starts from the newer sighting and fills each group it lacks from the older one.
 * EncodeFields and DecodeFields turn a field list into comma-separated text and back.
 */
#include "team_merge.h"

#include <algorithm>
#include <charconv>
#include <climits>

namespace morva::team {
namespace {

// A run of fields copied as one unit: first index and length.
struct Group {
    int first;
    int count;
};

// The groups of each part (see team_merge.h for the field order).
const std::vector<Group>& GroupsOf(Part part) {
    static const std::vector<Group> warps = {{0, 6}};
    static const std::vector<Group> port = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
    // Contents: navhaz, density and the anomaly flag each stand alone; fighters span fields 3..6;
    // armids and limpits each go with their owner; the six planets form one group.
    static const std::vector<Group> contents = {{0, 1}, {1, 1}, {2, 1}, {3, 4}, {7, 2}, {9, 2}, {11, 6}};
    switch (part) {
    case Part::Warps: return warps;
    case Part::Port: return port;
    default: return contents;
    }
}

const std::int64_t* Int(const Sighting& s, int i) {
    return i < static_cast<int>(s.fields.size()) ? std::get_if<std::int64_t>(&s.fields[i]) : nullptr;
}
bool HasText(const Sighting& s, int i) {
    return i < static_cast<int>(s.fields.size()) && std::holds_alternative<std::string>(s.fields[i]);
}
bool IntIn(const Sighting& s, int i, std::int64_t lo, std::int64_t hi) {
    const std::int64_t* v = Int(s, i);
    return v && *v >= lo && *v <= hi;
}

// The ranges match Normalize's markers, so -1 and 255 read as unknown. Warps have one group, known
// when the first warp is a sector number, and a fighter group also counts as known when only its
// text is present.
bool GroupKnown(const Sighting& s, const Group& g) {
    switch (s.part) {
    case Part::Warps: return IntIn(s, 0, 1, INT_MAX);
    case Part::Port: return Int(s, g.first) != nullptr;  // the type, or an amount (with its percentage)
    case Part::Contents:
        switch (g.first) {
        case 0: return IntIn(s, 0, 0, 100);
        case 1: return IntIn(s, 1, 0, INT64_MAX);
        case 2: return IntIn(s, 2, 0, 1);
        case 3: return IntIn(s, 3, 0, INT64_MAX) || HasText(s, 6);
        case 7: return IntIn(s, 7, 0, INT64_MAX);
        case 9: return IntIn(s, 9, 0, INT64_MAX);
        default:
            for (int i = 11; i < 17; ++i)
                if (HasText(s, i)) return true;
            return false;
        }
    }
    return false;
}

// A port amount's percentage sits three fields after it.
void CopyGroup(const Sighting& from, Sighting& to, const Group& g) {
    for (int i = g.first; i < g.first + g.count; ++i) to.fields[i] = from.fields[i];
    // Example: group {1,1} for the fuel amount also copies field 4, its percentage.
    if (to.part == Part::Port && g.first >= 1) to.fields[g.first + 3] = from.fields[g.first + 3];
}

// Example: IntOr(s, 0, 0, 100, -1) turns a navhaz of 140, a text or a null into -1.
void IntOr(Sighting& s, int i, std::int64_t lo, std::int64_t hi, Field unknown) {
    if (!IntIn(s, i, lo, hi)) s.fields[i] = unknown;
}

// The length of the valid UTF-8 character at i (no overlong forms, surrogates or code points
// past U+10FFFF), or 0.
std::size_t Utf8Length(const std::string& t, std::size_t i) {
    // Positions past the end read as 0, which fails every continuation check, so a cut-off
    // sequence counts as invalid.
    const auto at = [&](std::size_t k) { return k < t.size() ? static_cast<unsigned char>(t[k]) : 0; };
    const unsigned char c = at(i);
    std::size_t n = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c < 0x80) return 1;
    // C0, C1 and F5..FF never start a character. The second byte is limited after E0 to A0..BF (no
    // overlong forms), after ED to 80..9F (no surrogates), after F0 to 90..BF, and after F4 to
    // 80..8F (nothing above U+10FFFF).
    if (c >= 0xC2 && c <= 0xDF) n = 2;
    else if (c >= 0xE0 && c <= 0xEF) n = 3, lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    else if (c >= 0xF0 && c <= 0xF4) n = 4, lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (at(i + 1) < lo || at(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if ((at(i + k) & 0xC0) != 0x80) return 0;
    return n;
}

void CleanText(Field& f) {
    std::string* t = std::get_if<std::string>(&f);
    // A value that is not text, such as a number in a planet field, becomes unknown.
    if (!t) {
        if (!std::holds_alternative<std::monostate>(f)) f = std::monostate{};
        return;
    }
    std::string out;
    for (std::size_t i = 0; i < t->size();) {
        const std::size_t n = Utf8Length(*t, i);
        const unsigned char c = static_cast<unsigned char>((*t)[i]);
        // Keeps whole multibyte characters and printable ASCII; control bytes below 0x20 and DEL
        // are dropped.
        if (n > 1 || (n == 1 && c >= 0x20 && c != 0x7f)) out.append(*t, i, n);
        i += n ? n : 1;  // a byte that starts no valid character is dropped
    }
    constexpr std::size_t kMax = 200;
    // Cuts at 200 bytes, stepping back past continuation bytes: a three-byte character at 199..201
    // moves the cut to 199, so it is dropped whole.
    if (out.size() > kMax) {
        std::size_t cut = kMax;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
        out.resize(cut);
    }
    *t = std::move(out);
}

constexpr std::int64_t kInt32Max = INT32_MAX;

}  // namespace

int FieldCount(Part part) {
    switch (part) {
    case Part::Warps: return 6;
    case Part::Port: return 7;
    default: return 17;
    }
}

bool Normalize(Sighting& s, int universe) {
    const int part = static_cast<int>(s.part);
    // The whole sighting is refused when its part or sector is out of range; universe is the
    // highest sector number.
    if (part < 0 || part >= kPartCount || s.sector < 1 || s.sector > universe) return false;
    // Missing fields are padded as unknown and extra ones are dropped.
    s.fields.resize(FieldCount(s.part));
    switch (s.part) {
    case Part::Warps: {
        std::vector<std::int64_t> warps;
        // Keeps the first copy of each warp that names another sector in range and packs them
        // forward: in sector 7, {5, 5, 0, 12, 7, unknown} becomes {5, 12} and four unknowns.
        for (const Field& f : s.fields)
            if (const auto* w = std::get_if<std::int64_t>(&f);
                w && *w >= 1 && *w <= universe && *w != s.sector &&
                std::find(warps.begin(), warps.end(), *w) == warps.end())
                warps.push_back(*w);
        for (int i = 0; i < 6; ++i) s.fields[i] = i < static_cast<int>(warps.size()) ? Field(warps[i]) : Field();
        break;
    }
    case Part::Port: {
        const std::int64_t* type = Int(s, 0);
        // Port types outside 0..9, 12..15 and 30 become unknown; amounts out of range become
        // unknown, and percentages become 0.
        if (type && !((*type >= 0 && *type <= 9) || (*type >= 12 && *type <= 15) || *type == 30))
            s.fields[0] = std::monostate{};
        for (int i = 1; i <= 3; ++i) {
            IntOr(s, i, 0, kInt32Max, Field());
            IntOr(s, i + 3, 0, 100, Field(std::int64_t{0}));
        }
        break;
    }
    case Part::Contents: {
        // Unknown markers: -1 for counts and owners, 255 for the anomaly flag and fighter type.
        IntOr(s, 0, 0, 100, Field(std::int64_t{-1}));
        IntOr(s, 1, 0, kInt32Max, Field(std::int64_t{-1}));
        IntOr(s, 2, 0, 1, Field(std::int64_t{255}));
        IntOr(s, 3, 0, kInt32Max, Field(std::int64_t{-1}));
        IntOr(s, 4, -1, 32767, Field(std::int64_t{-1}));
        IntOr(s, 5, 0, 3, Field(std::int64_t{255}));
        CleanText(s.fields[6]);
        IntOr(s, 7, 0, kInt32Max, Field(std::int64_t{-1}));
        IntOr(s, 8, -1, 32767, Field(std::int64_t{-1}));
        IntOr(s, 9, 0, kInt32Max, Field(std::int64_t{-1}));
        IntOr(s, 10, -1, 32767, Field(std::int64_t{-1}));
        for (int i = 11; i < 17; ++i) CleanText(s.fields[i]);
        break;
    }
    }
    // SeenBy is cleaned like game text, then cut to 63 bytes.
    Field by(std::move(s.seenBy));
    CleanText(by);
    s.seenBy = std::holds_alternative<std::string>(by) ? std::get<std::string>(by).substr(0, 63) : std::string();
    return true;
}

// True when any group holds a usable value; an all-unknown sighting gives false.
bool Knows(const Sighting& s) {
    for (const Group& g : GroupsOf(s.part))
        if (GroupKnown(s, g)) return true;
    return false;
}

Sighting Merge(const Sighting& mine, const Sighting& theirs) {
    // Only a strictly later time wins; on equal times, mine stays the base.
    const bool theirsNewer = theirs.seen > mine.seen;
    const Sighting& newer = theirsNewer ? theirs : mine;
    const Sighting& older = theirsNewer ? mine : theirs;
    // The result keeps newer's seen and seenBy. Example: theirs at 200 knows the port type but no
    // fuel amount, and mine at 100 has fuel 3000 at 80%; the result has their type, my 3000 and
    // 80, and seen 200.
    Sighting out = newer;
    out.fields.resize(FieldCount(out.part));
    // The older copy is padded so that CopyGroup can index every field.
    Sighting olderFull = older;
    olderFull.fields.resize(FieldCount(out.part));
    for (const Group& g : GroupsOf(out.part))
        if (!GroupKnown(out, g) && GroupKnown(olderFull, g)) CopyGroup(olderFull, out, g);
    return out;
}

// Integers become decimal, text becomes 'x' followed by two lowercase hex digits per byte, and
// unknown becomes an empty token: {7, unknown, "Ab"} gives "7,,x4162".
std::string EncodeFields(const std::vector<Field>& fields) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out.push_back(',');
        if (const auto* v = std::get_if<std::int64_t>(&fields[i])) {
            out += std::to_string(*v);
        } else if (const auto* t = std::get_if<std::string>(&fields[i])) {
            out.push_back('x');
            for (unsigned char c : *t) {
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 15]);
            }
        }
    }
    return out;
}

std::optional<std::vector<Field>> DecodeFields(const std::string& text) {
    std::vector<Field> out;
    std::size_t pos = 0;
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    // Splits on commas, and an empty token is unknown, so "" decodes to one unknown field and "1,"
    // to 1 followed by unknown.
    while (true) {
        const std::size_t end = std::min(text.find(',', pos), text.size());
        const std::string_view token(text.data() + pos, end - pos);
        if (token.empty()) {
            out.emplace_back();
        } else if (token[0] == 'x') {
            // A text token must be 'x' followed by an even number of lowercase hex digits;
            // uppercase digits, an odd count or any other character reject the whole list.
            if (token.size() % 2 == 0) return std::nullopt;
            std::string bytes;
            for (std::size_t i = 1; i < token.size(); i += 2) {
                const int hi = hex(token[i]), lo = hex(token[i + 1]);
                if (hi < 0 || lo < 0) return std::nullopt;
                bytes.push_back(static_cast<char>(hi << 4 | lo));
            }
            out.emplace_back(std::move(bytes));
        } else {
            std::int64_t v = 0;
            // from_chars must consume the whole token: "-12" passes, while "12a", "+1" and values
            // beyond int64 fail.
            auto [ptr, ec] = std::from_chars(token.data(), token.data() + token.size(), v);
            if (ec != std::errc() || ptr != token.data() + token.size()) return std::nullopt;
            out.emplace_back(v);
        }
        if (end == text.size()) break;
        pos = end + 1;
        // Gives up with nothing once more than 64 fields have been read and another token follows.
        if (out.size() > 64) return std::nullopt;
    }
    return out;
}

}  // namespace morva::team
