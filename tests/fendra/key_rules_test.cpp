// How bKey pads, cuts and sizes the key, through the library's C interface.
#include <gtest/gtest.h>

#include "abi.h"
#include "hex.h"

namespace {

std::vector<uint8_t> KeyBytes(size_t n) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(0xA0 + i * 13);
    return v;
}

std::vector<uint8_t> Padded(size_t n, size_t to) {
    auto v = KeyBytes(n);
    v.resize(to, 0);
    return v;
}

const std::vector<uint8_t> kText = Bytes("Photon launched at 3319, all ships clear out now");

std::vector<uint8_t> CipherWith(int32_t minBits, const std::vector<uint8_t>& key) {
    Component component;
    component.Key(minBits, key);
    return *component.Encrypt(kText);
}

TEST(KeyRules, SameCipherAsTheKeyTheRulesMake) {
    struct Case {
        const char* name;
        int32_t minBits;
        std::vector<uint8_t> key;
        std::vector<uint8_t> equivalent;  // used with minimum 0
    };
    const Case cases[] = {
        {"8 bytes at 128 pad to 16", 128, KeyBytes(8), Padded(8, 16)},
        {"9 bytes at 128 give the 64-bit key", 128, KeyBytes(9), KeyBytes(8)},
        {"12 bytes at 128 give the 64-bit key", 128, KeyBytes(12), KeyBytes(8)},
        {"15 bytes at 128 give the 64-bit key", 128, KeyBytes(15), KeyBytes(8)},
        {"16 bytes at 128 as they are", 128, KeyBytes(16), KeyBytes(16)},
        {"24 bytes at 128 as they are", 128, KeyBytes(24), KeyBytes(24)},
        {"b196 pads 16 bytes to 24", 196, KeyBytes(16), Padded(16, 24)},
        {"b196 pads 20 bytes to 24 then cuts to 16", 196, KeyBytes(20), KeyBytes(16)},
        {"192 pads 16 bytes to 24", 192, KeyBytes(16), Padded(16, 24)},
        {"256 pads 8 bytes to 32", 256, KeyBytes(8), Padded(8, 32)},
        {"20 bytes cut to 16", 0, KeyBytes(20), KeyBytes(16)},
        {"28 bytes cut to 24", 0, KeyBytes(28), KeyBytes(24)},
        {"40 bytes cut to 32", 0, KeyBytes(40), KeyBytes(32)},
        {"40 bytes at 128 cut to 32", 128, KeyBytes(40), KeyBytes(32)},
        {"under 8 bytes made 8 long", 0, KeyBytes(3), Padded(3, 8)},
        {"8 bytes at 100 pad to 12, two words", 100, KeyBytes(8), Padded(8, 16)},
        {"a minimum past 256 bits stops at 32 bytes", 512, KeyBytes(16), Padded(16, 32)},
    };
    for (const Case& c : cases) EXPECT_EQ(CipherWith(c.minBits, c.key), CipherWith(0, c.equivalent)) << c.name;
}

TEST(KeyRules, DifferentKeysTheRulesKeepApart) {
    // The 64-bit key is its own schedule, not the key padded with zeros.
    EXPECT_NE(CipherWith(0, KeyBytes(8)), CipherWith(0, Padded(8, 16)));
    // b196 with 16 bytes is a 192-bit key, not the 128-bit one.
    EXPECT_NE(CipherWith(196, KeyBytes(16)), CipherWith(0, KeyBytes(16)));
    EXPECT_NE(CipherWith(0, KeyBytes(24)), CipherWith(0, KeyBytes(16)));
}

// Fixed answers for the 64-bit key, which has no published vectors; they come from a separate
// slow implementation of the paper's formulas and pin the format other copies must read.
TEST(KeyRules, SixtyFourBitKeyKnownAnswers) {
    const auto key = FromHex("0102030405060708");
    const auto text = Bytes("Meet at sector 4471 with fighters");
    Component k1, k2;
    k1.Key(128, FromHex("0102030405060708090A0B0C"));  // 12 bytes become the 64-bit key
    EXPECT_EQ(ToHex(*k1.Encrypt(text)),
              "E337D219A25F97D8D2CF171B344F5D4B3BCB000E5AB8E04AFEB7322883D58D7A"
              "99B9653881F3777984A2CF98CBA51A2E");
    k2.Key(128, key);  // 8 bytes become the 128-bit key
    EXPECT_EQ(ToHex(*k2.Encrypt(text)),
              "6673FB3461B619A1914A526BAD9517D069F2BB900DBEBEAA395031C684C6FF40"
              "D17D1CE01649C3F86C1B83C9F0599E28");
    Component zeroBlock;
    zeroBlock.Key(0, key);
    EXPECT_EQ(ToHex(*zeroBlock.Encrypt({})), "E26C8EFAD81E023C11BEB4DE94FA7DB6");
}

TEST(KeyRules, LaterKeyReplacesTheEarlierOne) {
    Component component;
    component.Key(128, KeyBytes(16));
    component.Key(128, KeyBytes(32));
    EXPECT_EQ(*component.Encrypt(kText), CipherWith(0, KeyBytes(32)));
}

}  // namespace
