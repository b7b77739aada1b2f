// The Twofish authors' known-answer tests: the block function on its own.
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "fendra/fendra.h"
#include "hex.h"
#include "twofish.h"

namespace {

// One known answer: a hex key and the ciphertext it gives.
struct Kat {
    const char* key;
    const char* ct;  // of the all-zero plaintext
};

// The keys are 128, 192 and 256 bits long: 32, 48 and 64 hex digits.
const Kat kZeroPlaintext[] = {
    {"00000000000000000000000000000000", "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
    {"0123456789ABCDEFFEDCBA98765432100011223344556677", "CFD1D2E5A9BE9CDF501F13B892BD2248"},
    {"0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF", "37527BE0052334B89F0CFCCAE87CFA20"},
};

TEST(TwofishKat, ZeroPlaintextBlockFunction) {
    for (const Kat& kat : kZeroPlaintext) {
        auto key = FromHex(kat.key);
        fendra::Twofish cipher;
        // Key length in 64-bit words: 16, 24 and 32 bytes give 2, 3 and 4.
        ASSERT_TRUE(cipher.SetKey(key.data(), int(key.size() / 8)));
        uint8_t block[16] = {};
        // Enciphers in place, with the same buffer as input and output.
        cipher.EncryptBlock(block, block);
        EXPECT_EQ(ToHex(block, 16), kat.ct) << kat.key;
        cipher.DecryptBlock(block, block);
        EXPECT_EQ(ToHex(block, 16), std::string(32, '0')) << kat.key;
    }
}

// An empty message's envelope is the zero block, so the library gives the same answers.
TEST(TwofishKat, ZeroPlaintextThroughTheLibrary) {
    // At a zero minimum, keys of 16, 24 and 32 bytes are used as they are. The single envelope
    // block of an empty message is all zeros, so it enciphers to the block function's answer.
    for (const Kat& kat : kZeroPlaintext) {
        auto key = FromHex(kat.key);
        fendra_object* object = fendra_create(FENDRA_CLASS_TWOFISH);
        ASSERT_NE(object, nullptr);
        fendra_bKey(object, 0, key.data(), int32_t(key.size()));
        // A real address with length zero, because a null input is refused.
        const uint8_t none = 0;
        uint8_t out[16];
        ASSERT_EQ(fendra_bEncrypt(object, &none, 0, out, sizeof out), 16);
        EXPECT_EQ(ToHex(out, 16), kat.ct) << kat.key;
        fendra_destroy(object);
    }
}

// The iterated table: start with a zero key and plaintext; each ciphertext becomes the next
// plaintext and the old plaintext slides into the front of the next key.
TEST(TwofishKat, IteratedTables) {
    struct Table {
        size_t keyBytes;
        std::map<int, const char*> checkpoints;
    };
    // The first checkpoint of the 16-byte table equals the zero-key answer above, since both start
    // from zero key and zero plaintext.
    const Table tables[] = {
        {16,
         {{1, "9F589F5CF6122C32B6BFEC2F2AE8C35A"},
          {2, "D491DB16E7B1C39E86CB086B789F5419"},
          {3, "019F9809DE1711858FAAC3A3BA20FBC3"},
          {49, "5D9D4EEFFA9151575524F115815A12E0"}}},
        {24,
         {{1, "EFA71F788965BD4453F860178FC19101"},
          {2, "88B2B2706B105E36B446BB6D731A1E88"},
          {3, "39DA69D6BA4997D585B6DC073CA341B2"},
          {49, "E75449212BEEF9F4A390BD860A640941"}}},
        {32,
         {{1, "57FF739D4DC92C1BD7FC01700CC8216F"},
          {2, "D43BB7556EA32E46F2A282B7D45B4E0D"},
          {3, "90AFE91BB288544F2C32DC239B2635E6"},
          {49, "37FE26FF1CF66175F5DDF4C33B97A205"}}},
    };
    for (const Table& table : tables) {
        std::vector<uint8_t> key(table.keyBytes, 0);
        uint8_t pt[16] = {};
        for (int i = 1; i <= 49; ++i) {
            fendra::Twofish cipher;
            // A fresh cipher is built each round from the key as updated by the previous round.
            ASSERT_TRUE(cipher.SetKey(key.data(), int(key.size() / 8)));
            uint8_t ct[16], back[16];
            cipher.EncryptBlock(pt, ct);
            cipher.DecryptBlock(ct, back);
            // Every round also checks that deciphering gives back the plaintext.
            ASSERT_EQ(std::memcmp(back, pt, 16), 0) << table.keyBytes << " bytes, I=" << i;
            auto it = table.checkpoints.find(i);
            if (it != table.checkpoints.end()) {
                EXPECT_EQ(ToHex(ct, 16), it->second) << table.keyBytes << " bytes, I=" << i;
            }
            // memmove because source and destination overlap. For 16-byte keys the move is empty
            // and the key becomes the old plaintext. For 24 and 32 bytes the old front slides
            // back, and its tail falls off.
            std::memmove(key.data() + 16, key.data(), key.size() - 16);
            std::memcpy(key.data(), pt, 16);
            // This must come after the key update, which still needs the old plaintext.
            std::memcpy(pt, ct, 16);
        }
    }
}

// Word counts 0 and 5, that is 0 and 40 bytes, are refused, and no key is left set.
TEST(TwofishKat, RefusesKeysOfNoWholeWordCount) {
    const uint8_t key[40] = {1};
    fendra::Twofish cipher;
    EXPECT_FALSE(cipher.SetKey(key, 0));
    EXPECT_FALSE(cipher.SetKey(key, 5));
    EXPECT_FALSE(cipher.HasKey());
}

}  // namespace
