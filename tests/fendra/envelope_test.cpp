// The length envelope around the ECB blocks, through the library's C interface.
#include <gtest/gtest.h>

#include <cstring>

#include "abi.h"
#include "hex.h"
#include "twofish.h"

namespace {

// Sixteen bytes keyed at a 128-bit minimum, which the key rules keep as they are.
const std::vector<uint8_t> kKey = FromHex("00112233445566778899AABBCCDDEEFF");

std::vector<uint8_t> Message(size_t n) {
    std::vector<uint8_t> v(n);
    // Byte i is i * 7 + 1 modulo 256, so every size gives a known, varied message.
    for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 1);
    return v;
}

// The envelope built by hand and enciphered block by block.
std::vector<uint8_t> ExpectedEnvelope(const std::vector<uint8_t>& key, const std::vector<uint8_t>& data) {
    // Rounds the 4-byte length prefix plus the data up to whole blocks: 12 bytes need 16, and 13
    // need 17, which rounds to 32.
    size_t total = (data.size() + 4 + 15) / 16 * 16;
    std::vector<uint8_t> env(total, 0);
    uint32_t n = uint32_t(data.size());
    // The length is stored low byte first; the zero fill pads the tail.
    for (int i = 0; i < 4; ++i) env[i] = uint8_t(n >> (8 * i));
    std::copy(data.begin(), data.end(), env.begin() + 4);
    fendra::Twofish cipher;
    // SetKey counts 64-bit words, so the 16-byte key is 2.
    cipher.SetKey(key.data(), int(key.size() / 8));
    // Each 16-byte block is enciphered on its own in place, with no chaining between blocks.
    for (size_t off = 0; off < total; off += 16) cipher.EncryptBlock(env.data() + off, env.data() + off);
    return env;
}

// The sizes sit on both sides of each block edge: 12 bytes plus the prefix fill one block, while
// 13 need two. 28 and 29, and 44 and 45, mark the next edges, and 300 becomes 304.
TEST(Envelope, LayoutAndLengthByInputSize) {
    struct Case {
        size_t in, out;
    };
    for (Case c : {Case{0, 16}, {1, 16}, {12, 16}, {13, 32}, {28, 32}, {29, 48}, {44, 48}, {45, 64}, {300, 304}}) {
        Component component;
        component.Key(128, kKey);
        auto data = Message(c.in);
        auto cipher = component.Encrypt(data);
        ASSERT_TRUE(cipher) << c.in;
        EXPECT_EQ(cipher->size(), c.out) << c.in;
        EXPECT_EQ(*cipher, ExpectedEnvelope(kKey, data)) << c.in;
        auto plain = component.Decrypt(*cipher);
        if (c.in == 0) {
            EXPECT_FALSE(plain) << "a zero embedded length is the empty result";
        } else {
            ASSERT_TRUE(plain) << c.in;
            EXPECT_EQ(*plain, data) << c.in;
        }
    }
}

// A null input pointer is refused in both directions even at length zero. Cipher lengths 0, 15, 17
// and 31 are not whole positive blocks and are refused too.
TEST(Envelope, AbsentInputAndBadCipherLengthsGiveTheEmptyResult) {
    Component component;
    component.Key(128, kKey);
    uint8_t out[64];
    EXPECT_EQ(fendra_bEncrypt(component.get(), nullptr, 0, out, sizeof out), -1);
    EXPECT_EQ(fendra_bDecrypt(component.get(), nullptr, 0, out, sizeof out), -1);
    auto good = *component.Encrypt(Message(20));  // 32 bytes
    for (size_t len : {size_t(0), size_t(15), size_t(17), size_t(31)}) {
        // Takes a prefix of the valid 32-byte cipher and zero-pads it to len when len is longer.
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::min(len, good.size()));
        cut.resize(len, 0);
        EXPECT_FALSE(component.Decrypt(cut)) << len;
    }
}

// The embedded length decides: 1 to length - 4 is taken, anything else is refused.
TEST(Envelope, EmbeddedLengthMustFit) {
    struct Case {
        uint32_t embedded;
        bool accepted;
    };
    // The length 28 is 32 minus the prefix, the largest that fits two blocks. 29 and the two very
    // large values check that anything longer is refused however large it is.
    for (Case c : {Case{0, false}, {1, true}, {28, true}, {29, false}, {0x80000000u, false}, {0xFFFFFFFFu, false}}) {
        uint8_t env[32];
        // The filler puts 0x44 at offset 4, the first byte after the prefix, which an accepted
        // result must start with.
        for (int i = 0; i < 32; ++i) env[i] = uint8_t(0x40 + i);
        for (int i = 0; i < 4; ++i) env[i] = uint8_t(c.embedded >> (8 * i));
        fendra::Twofish cipher;
        cipher.SetKey(kKey.data(), 2);
        cipher.EncryptBlock(env, env);
        cipher.EncryptBlock(env + 16, env + 16);
        Component component;
        component.Key(128, kKey);
        auto plain = component.Decrypt(std::vector<uint8_t>(env, env + 32));
        ASSERT_EQ(bool(plain), c.accepted) << c.embedded;
        if (plain) {
            EXPECT_EQ(plain->size(), c.embedded);
            EXPECT_EQ((*plain)[0], 0x44);
        }
    }
}

// The reader's key differs only in its last byte, and none of these three ciphers may decipher
// under it.
TEST(Envelope, WrongKeyGivesTheEmptyResult) {
    Component writer, reader;
    writer.Key(128, kKey);
    reader.Key(128, FromHex("00112233445566778899AABBCCDDEEFE"));
    for (const char* text : {"Meet at sector 4471", "x", "Team: fighters deployed in 1234, 5678 and 9012"}) {
        auto cipher = writer.Encrypt(Bytes(text));
        ASSERT_TRUE(cipher);
        EXPECT_FALSE(reader.Decrypt(*cipher)) << text;
    }
}

TEST(Envelope, NeverKeyedUsesTheAllZero128BitKeyAndKeepsIt) {
    Component unkeyed, zero;
    zero.Key(0, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(unkeyed.Encrypt(Bytes("hello")), zero.Encrypt(Bytes("hello")));
    // Deciphering first also starts from the zero key.
    Component decipherFirst;
    EXPECT_EQ(decipherFirst.Decrypt(*zero.Encrypt(Bytes("abc"))), Bytes("abc"));
}

// Both a null key of zero length and a negative length leave the earlier key in place, so the
// output still matches the reference.
TEST(Envelope, KeyWithoutElementsLeavesTheKey) {
    Component component, reference;
    component.Key(128, kKey);
    reference.Key(128, kKey);
    fendra_bKey(component.get(), 128, nullptr, 0);
    fendra_bKey(component.get(), 128, kKey.data(), -1);
    EXPECT_EQ(component.Encrypt(Bytes("same key")), reference.Encrypt(Bytes("same key")));
}

// Too small a buffer gets no bytes, and the return still gives the needed size. A 13-byte message
// needs 32 bytes against the 31 offered, and deciphering yields 13 bytes against the 12 offered.
TEST(Envelope, TooSmallOutputIsLeftAloneAndTheLengthReported) {
    Component component;
    auto data = Message(13);
    uint8_t out[31];
    std::memset(out, 0xAB, sizeof out);
    EXPECT_EQ(fendra_bEncrypt(component.get(), data.data(), 13, out, sizeof out), 32);
    for (uint8_t b : out) ASSERT_EQ(b, 0xAB);
    auto cipher = *component.Encrypt(data);
    uint8_t plain[12];
    std::memset(plain, 0xAB, sizeof plain);
    EXPECT_EQ(fendra_bDecrypt(component.get(), cipher.data(), 32, plain, sizeof plain), 13);
    for (uint8_t b : plain) ASSERT_EQ(b, 0xAB);
}

// Only the exact class id gives an object. A near miss, an empty id or a null id give null, and a
// null object makes bEncrypt return -1.
TEST(Envelope, OnlyTheTwofishClassIsCreated) {
    EXPECT_EQ(fendra_create("fendra.clsTwofishX"), nullptr);
    EXPECT_EQ(fendra_create(""), nullptr);
    EXPECT_EQ(fendra_create(nullptr), nullptr);
    EXPECT_EQ(fendra_bEncrypt(nullptr, Bytes("a").data(), 1, nullptr, 0), -1);
}

}  // namespace
