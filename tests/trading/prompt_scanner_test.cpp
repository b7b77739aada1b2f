// The scanner hands out each phrase once, in the order printed, whatever the chunk cuts.
#include <gtest/gtest.h>

#include <random>

#include "prompt_scanner.h"

namespace morva::automation {
namespace {

// Each test takes a fresh scanner, so no text fed earlier carries over.
PromptScanner Scanner() {
    PromptScanner s;
    s.SetRules({{1, "We'll buy them for ", " credits", 16},
                {2, "Your offer [", "]", 16},
                {3, "you have"},
                {4, "Credits", "", 80, true}});
    return s;
}

// Feeds the slices ending at each cut and drains every ready event after each one, so an event
// must appear as soon as its phrase is whole; cuts must ascend and stay within the text, as cut -
// from is unsigned.
std::vector<std::string> Read(PromptScanner& s, const std::string& text, const std::vector<std::size_t>& cuts) {
    std::vector<std::string> seen;
    std::size_t from = 0;
    auto drain = [&] {
        PromptEvent e;
        while (s.Next(e)) seen.push_back(std::to_string(e.id) + ":" + e.value);
    };
    for (std::size_t cut : cuts) {
        s.Feed(text.substr(from, cut - from));
        drain();
        from = cut;
    }
    s.Feed(text.substr(from));
    drain();
    return seen;
}

const std::string kText =
    "Agreed, 50 units.\r\n\r\nWe'll buy them for 1,001 credits.\r\nYour offer [1,001] ? 1081\r\n"
    "You have 600,210 credits and 45 empty cargo holds.\r\nCredits        : 600,210\r\n";
// Rule 3's "you have" still meets "You have", while rule 4, the only rule given true, matches the
// "Credits" at a line start and not the two lowercase "credits"; the events of rules 3 and 4 carry
// no value.
const std::vector<std::string> kEvents = {"1:1,001", "2:1,001", "3:", "4:"};

TEST(PromptScanner, EveryCutGivesTheSamePhrasesOnce) {
    for (std::size_t cut = 0; cut <= kText.size(); ++cut) {
        PromptScanner s = Scanner();
        EXPECT_EQ(Read(s, kText, {cut}), kEvents) << "cut at " << cut;
    }
    // The seed is printed with each failure so that its splits can be replayed.
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::size_t> cuts;
        // Slices of 1 to 7 bytes, after an empty one at 0.
        for (std::size_t at = 0; at < kText.size(); at += 1 + rng() % 7) cuts.push_back(at);
        PromptScanner s = Scanner();
        EXPECT_EQ(Read(s, kText, cuts), kEvents) << "seed " << seed;
    }
}

TEST(PromptScanner, AValueCutBeforeItsEndWaitsForIt) {
    PromptScanner s = Scanner();
    // "Your offer [1,0" then "01] ? ": the price is never read as 1,0.
    EXPECT_EQ(Read(s, "Your offer [1,001] ? ", {14}), std::vector<std::string>{"2:1,001"});
    PromptScanner t = Scanner();
    // The cuts give "We'll buy them for 5,646 ", "cred" and "its.": the value is whole in the
    // first slice, yet its event waits until the suffix is complete.
    EXPECT_EQ(Read(t, "We'll buy them for 5,646 credits.", {25, 29}), std::vector<std::string>{"1:5,646"});
}

TEST(PromptScanner, ExactCaseRulesIgnoreOtherCases) {
    PromptScanner s = Scanner();
    EXPECT_EQ(Read(s, "credits CREDITS Credits", {}), std::vector<std::string>{"4:"});
}

}  // namespace
}  // namespace morva::automation
