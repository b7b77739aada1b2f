// The case-insensitive phrase search every capture step uses, against a plain byte-by-byte
// search over a lowered copy: every start position, texts around the 16-byte steps of the scan,
// both cases and bytes above 127; and the filter that skips it for phrases a text cannot hold.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "text_util.h"

namespace morva::text {
namespace {

std::size_t Reference(std::string_view hay, std::string_view needle, std::size_t from) {
    const std::string h = Lower(hay), n = Lower(needle);
    if (from > h.size()) return npos;
    return h.find(n, from);
}

TEST(TextSearch, IFindAgreesWithASearchOverALoweredCopy) {
    const unsigned seed = 20261213;
    std::mt19937 rng(seed);
    // Few distinct bytes, so that partial matches are everywhere.
    const std::string alphabet = "aAbB :[\r\n\xe9\xc9";
    const std::string needles[] = {"a", "B", "ab", "A b", ":[", "b :[", "aab", "\r\nA", "\xe9" "a", "ab ab ab ab ab ab ab"};
    for (int round = 0; round < 400; ++round) {
        std::string hay(rng() % 80, ' ');
        for (char& c : hay) c = alphabet[rng() % alphabet.size()];
        for (const std::string& needle : needles)
            for (std::size_t from = 0; from <= hay.size() + 1; ++from)
                ASSERT_EQ(IFind(hay, needle, from), Reference(hay, needle, from))
                    << "seed " << seed << " round " << round << " needle '" << needle << "' from " << from;
    }
}

TEST(TextSearch, PhraseFoundAtEveryPlaceOfALongText) {
    const std::string phrase = "Command [TL=";
    for (std::size_t size = phrase.size(); size < 70; ++size)
        for (std::size_t at = 0; at + phrase.size() <= size; ++at) {
            std::string hay(size, 'c');
            hay.replace(at, phrase.size(), "cOMMAND [tl=");
            EXPECT_EQ(IFind(hay, phrase), at) << size << " " << at;
            EXPECT_EQ(IFind(hay, phrase, at + 1), npos) << size << " " << at;
            hay[at + 8] = '{';  // '[' | 0x20: no letter, so no other case of it matches
            EXPECT_EQ(IFind(hay, phrase), npos) << size << " " << at;
        }
}

TEST(TextSearch, LineBreakFoundAtEveryPlace) {
    for (std::size_t size = 1; size < 40; ++size)
        for (std::size_t at = 0; at < size; ++at)
            for (char brk : {'\r', '\n'}) {
                std::string s(size, 'x');
                s[at] = brk;
                for (std::size_t from = 0; from <= size; ++from)
                    EXPECT_EQ(FindLineBreak(s, from), from <= at ? at : npos) << size << " " << at << " " << from;
            }
}

TEST(TextSearch, PhraseFilterNeverHidesAPhraseTheTextHolds) {
    const unsigned seed = 7;
    std::mt19937 rng(seed);
    for (int round = 0; round < 50; ++round) {
        std::string hay(rng() % 300, ' ');
        for (char& c : hay) c = static_cast<char>(rng() % 256);
        PhraseFilter filter;
        filter.Build(hay);
        for (std::size_t at = 0; at < hay.size(); ++at)
            for (std::size_t n = 1; at + n <= hay.size() && n <= 24; ++n) {
                std::string phrase = hay.substr(at, n);
                for (char& c : phrase)
                    if (rng() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                ASSERT_TRUE(filter.MayHold(phrase)) << "seed " << seed << " round " << round << " at " << at;
            }
    }
    PhraseFilter filter;
    filter.Build("Warps to Sector(s) :  2 - 3\r\n\r\nCommand [TL=00:00:00]:[1] (?=Help)? : ");
    EXPECT_FALSE(filter.MayHold("Relative Density Scan"));
    EXPECT_FALSE(filter.MayHold("Total Holds    : "));
    filter.Build(std::string(PhraseFilter::kMaxText + 1, ' '));
    EXPECT_TRUE(filter.MayHold("Total Holds    : ")) << "past its size the filter lets everything through";
}

// A carried text's filter, grown piece by piece as chunks arrive, joined with the newest chunk's.
TEST(TextSearch, JoinedFiltersHideNoPhraseOfTheTextTheyHoldTogether) {
    const unsigned seed = 11;
    std::mt19937 rng(seed);
    for (int round = 0; round < 30; ++round) {
        std::string hay(10 + rng() % 600, ' ');
        for (char& c : hay) c = static_cast<char>(rng() % 256);
        PhraseFilter carried;
        std::size_t held = 1 + rng() % 8;
        carried.Build(std::string_view(hay).substr(0, held));
        while (held < hay.size()) {
            const std::size_t chunk = std::min<std::size_t>(1 + rng() % 40, hay.size() - held);
            const std::string_view text = std::string_view(hay).substr(0, held + chunk);
            // the pieces that run from the carried text into the chunk, then the chunk's own
            const std::size_t from = held - std::min<std::size_t>(3, held);
            carried.Add(text.substr(from), held - from);
            PhraseFilter joined;
            joined.Build(text.substr(held));
            joined.Join(&carried);
            for (std::size_t at = 0; at < text.size(); ++at)
                for (std::size_t n = 1; at + n <= text.size() && n <= 24; ++n)
                    ASSERT_TRUE(joined.MayHold(text.substr(at, n))) << "seed " << seed << " round " << round << " at " << at;
            carried.Add(text.substr(held), chunk);
            if (carried.Crowded()) carried.Build(text);
            held += chunk;
        }
    }
    PhraseFilter carried, chunk;
    carried.Build("Warps to Sector(s) :  2 - 3\r\n\r\nCommand [TL=00:00");
    chunk.Build(":00]:[1] (?=Help)? : ");
    chunk.Join(&carried);
    EXPECT_FALSE(chunk.MayHold("Relative Density Scan"));
}

}  // namespace
}  // namespace morva::text
