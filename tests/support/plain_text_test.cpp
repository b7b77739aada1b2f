/*
 * These tests check the support library's conversion of raw terminal bytes to plain text.
 * MORVA_Init resets it, MORVA_Translate_Packet takes one piece and returns the output length, and
 * MORVA_Get_Packet copies that output out. Most tests cut the input into pieces and expect the
 * same text as the whole input gives, so an escape sequence cut between pieces must neither leak
 * nor be lost. The last test checks that MORVA_Time is close to the system clock.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "morva_support.h"

namespace {

std::string Translate(const std::string& piece) {
    // The returned length sizes the buffer before MORVA_Get_Packet fills it, so the two calls stay
    // paired in this order.
    int32_t n = MORVA_Translate_Packet(piece.data(), static_cast<int32_t>(piece.size()));
    std::string out(static_cast<size_t>(n), ' ');
    MORVA_Get_Packet(out.data());
    return out;
}

std::string TranslateInPieces(const std::string& all, const std::vector<size_t>& cuts) {
    // The library is reset once, not per piece, so state carries across pieces. Cuts are ascending
    // offsets into the whole text: "abcdef" with {2,5} goes in as "ab", "cde" and "f".
    MORVA_Init();
    std::string out;
    size_t from = 0;
    for (size_t cut : cuts) {
        out += Translate(all.substr(from, cut - from));
        from = cut;
    }
    out += Translate(all.substr(from));
    return out;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(PlainText, DropsControlSequencesKeepsText) {
    struct Case { std::string in, out; };
    const Case cases[] = {
        {"\x1b[1;33mSector\x1b[0;32m  : \x1b[1;33m1\r\x1b[0m\n", "Sector  : 1\r\n"},
        {"a\x1b[2Jb\x1b[10;5Hc\x1b[Kd", "abcd"},
        {"x\x1b[?25ly\x1b[ qz", "xyz"},                 // private parameters, intermediates
        {"p\x1b(Bq\x1b" "7r\x1b" "8s", "pqrs"},        // charset and two-byte ESC
        {"t\x1b]0;title\x07u\x1b]2;t\x1b\\v", "tuv"},   // OSC ended by BEL and by ST
        {std::string("a\x07\x08\x09\x0c\x00" "b", 7), "ab"},           // other C0 controls
        {"\xb3\xc4\xdb caf\x82", "\xb3\xc4\xdb caf\x82"},  // CP437 bytes stay
        {"", ""},
    };
    for (const auto& c : cases) {
        // Each case starts fresh, so a sequence left open by one case cannot affect the next.
        MORVA_Init();
        EXPECT_EQ(Translate(c.in), c.out) << c.in;
    }
}

TEST(PlainText, SequenceCutAtEveryPointDoesNotLeak) {
    const std::string all = "Warps to Sector(s) \x1b[1;33m:\x1b[0;32m 2 \x1b]0;x\x1b\\- 3\r\x1b[0m\n";
    const std::string expected = "Warps to Sector(s) : 2 - 3\r\n";
    // Every cut from 1 to the size less one splits the text in two, so some cut falls inside each
    // CSI sequence and inside the OSC sequence ended by ST.
    for (size_t cut = 1; cut < all.size(); ++cut)
        EXPECT_EQ(TranslateInPieces(all, {cut}), expected) << "cut at " << cut;
}

TEST(PlainText, EveryByteValueInsideLongTextRuns) {
    // Each byte but ESC after a run of 17 to 32 letters: printable bytes, CR and LF stay, the
    // other controls and DEL go, wherever the byte falls in a run; the same fed a byte at a time.
    std::string all, expected;
    for (int b = 0; b < 256; ++b) {
        if (b == 0x1b) continue;
        // Runs are 17 to 32 bytes long. For example, b = 65 gives 18 copies of 'n', followed by
        // 'A', which stays.
        const std::string run(17 + b % 16, static_cast<char>('a' + b % 26));
        all += run + static_cast<char>(b);
        expected += run;
        if (b == '\r' || b == '\n' || (b >= 0x20 && b != 0x7f)) expected += static_cast<char>(b);
    }
    std::vector<size_t> everyByte;
    for (size_t at = 1; at < all.size(); ++at) everyByte.push_back(at);
    EXPECT_EQ(TranslateInPieces(all, {}), expected);
    EXPECT_EQ(TranslateInPieces(all, everyByte), expected);
}

TEST(PlainText, RealCaptureSurvivesRandomPieces) {
    const std::string raw = ReadFile(std::string(MORVA_CAPTURES_DIR) +
                                     "/mrdon_twist_integration__parsing__port-buy.script.server-cp437.bin");
    ASSERT_FALSE(raw.empty());
    const std::string whole = TranslateInPieces(raw, {});
    EXPECT_EQ(whole.find('\x1b'), std::string::npos);
    EXPECT_NE(whole.find("Commerce report for"), std::string::npos);
    EXPECT_NE(whole.find("How many holds of"), std::string::npos);

    // The seed is new on each run and printed on failure, so a failing split can be replayed.
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::vector<size_t> cuts;
    for (size_t at = 0;;) {
        // Pieces are 1 to 64 bytes long; the last one takes whatever is left.
        at += 1 + rng() % 64;
        if (at >= raw.size()) break;
        cuts.push_back(at);
    }
    EXPECT_EQ(TranslateInPieces(raw, cuts), whole) << "seed " << seed;
}

TEST(PlainText, FullSessionLogHasNoControlBytes) {
    const std::string raw =
        ReadFile(std::string(MORVA_CAPTURES_DIR) + "/mrdon_twdata-objects_src__test__resources__full.log");
    ASSERT_FALSE(raw.empty());
    const std::string plain = TranslateInPieces(raw, {});
    // The bytes are read unsigned, so CP437 bytes above 127 pass this check.
    for (unsigned char c : plain) ASSERT_TRUE(c >= 0x20 || c == '\r' || c == '\n') << int(c);
    EXPECT_NE(plain.find("The StarDock is located in sector 993."), std::string::npos);
}

TEST(SupportTime, IsUnixSeconds) {
    const int32_t t = MORVA_Time();
    // A tolerance of 2 seconds allows for the clock ticking over between the two readings.
    EXPECT_NEAR(static_cast<double>(t), static_cast<double>(std::time(nullptr)), 2.0);
}

}  // namespace
