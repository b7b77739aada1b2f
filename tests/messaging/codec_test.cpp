// The codec choices every copy of the assistant must share: Base64 against the published answers,
// the key bytes of a key text, the line-end encoding, and the key sizes they lead to.
#include <gtest/gtest.h>

#include "messaging/message_codec.h"
#include "messaging_support.h"

namespace morva::test {
namespace {

TEST(Base64, PublishedAnswersBothWays) {
    // RFC 4648, section 10.
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},          {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        EXPECT_EQ(Base64Decode(encoded), std::optional<std::string>(plain)) << encoded;
    }
    EXPECT_EQ(Base64Encode(std::string("\xff\xfe\x00", 3)), "//4A");
}

TEST(Base64, RefusesWhatIsNotCanonical) {
    for (const char* bad : {"Zg=", "Zh==", "Zm9", "Z===", "Zm=v", "Zm9v\r", "Zm 9v", "Zg==Zg==", "****"})
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
}

TEST(KeyBytes, PairsFromTheStartOddLengthsAndBadPairs) {
    using B = std::vector<uint8_t>;
    const std::pair<const char*, B> cases[] = {
        {"", {}},
        {"0123456789abcdef", {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}},
        {"A", {0x0A}},                          // 1/2 - 1 rounds to 0: one byte
        {"ABC", {0xAB}},                        // 0.5 rounds to 0: the last digit is dropped
        {"ABCDE", {0xAB, 0xCD, 0x0E}},          // 1.5 rounds to 2: kept alone
        {"ABCDEFG", {0xAB, 0xCD, 0xEF}},        // 2.5 rounds to 2: dropped
        {"zz12 1xG0", {0x00, 0x12, 0x00, 0x00, 0x00}},  // non-hex pairs give 0
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(KeyBytes(text), bytes) << text;
    EXPECT_EQ(KeyBytes("00112233445566778899").size(), 10u);
}

TEST(LineEnds, EncodeAndDecode) {
    EXPECT_EQ(EncodeLineEnds("a\rb\nc"), "a****b####c");
    EXPECT_EQ(EncodeLineEnds("\r"), "");  // fewer than two characters
    EXPECT_EQ(EncodeLineEnds("ab"), "ab");
    EXPECT_EQ(DecodeLineEnds("x****y####"), "x\ry\n");  // the last four characters too
    EXPECT_EQ(DecodeLineEnds("*****#"), "\r*#");
    EXPECT_EQ(DecodeLineEnds("no markers"), "no markers");
}

// A 20-character key text gives 10 bytes, which the component cuts to a 64-bit key; a
// 16-character text gives 8 bytes, which become a 128-bit key ending in zeros.
TEST(KeyBytes, TwentyCharactersGiveTheSixtyFourBitKey) {
    ASSERT_TRUE(Twofish()) << "libfendra.so missing from " << MORVA_PROGRAM_DIR;
    clsTwofish twenty(Twofish()), sixtyFour(Twofish()), sixteen(Twofish());
    twenty.bKey(kMinKeyBits, KeyBytes("0011223344556677AABB"));
    sixtyFour.bKey(0, KeyBytes("0011223344556677"));
    sixteen.bKey(kMinKeyBits, KeyBytes("0011223344556677"));
    const std::string plain = "same text";
    EXPECT_EQ(twenty.bEncrypt(plain), sixtyFour.bEncrypt(plain));
    EXPECT_NE(twenty.bEncrypt(plain), sixteen.bEncrypt(plain));
}

TEST(SecureLine, TheWireFormatStaysFixed) {
    ASSERT_TRUE(Twofish());
    clsTwofish cipher(Twofish());
    // Made once by this codec; other copies of the assistant read exactly this.
    const std::string line = "[MORVA-SECURE] KkLLwTt5gz7szPljw9bapQ==";
    EXPECT_EQ(EncipherMessage(cipher, "0123456789ABCDEF", "Hello team"), line);
    EXPECT_EQ(DecipherPayload(cipher, "0123456789abcdef", line.substr(15)), "Hello team");
    EXPECT_FALSE(DecipherPayload(cipher, "0123456789ABCDEE", line.substr(15)).has_value());
    // No key bytes: never enciphered under a key the player did not give.
    EXPECT_FALSE(EncipherMessage(cipher, "", "Hello").has_value());
    EXPECT_FALSE(DecipherPayload(cipher, "", line.substr(15)).has_value());
    // The keys every new game starts with are known to every copy: not a team's secret.
    // "8642097531000000" gives the same bytes as the FedComm default.
    for (const char* shared : {"8642097531-QUVEX", "KELPO-5318024679", "8642097531000000"})
        EXPECT_FALSE(EncipherMessage(cipher, shared, "Hello").has_value()) << shared;
    EXPECT_TRUE(EncipherMessage(cipher, "8642097531000001", "Hello").has_value());
}

TEST(SecureLine, CodePage437TextRoundTrips) {
    ASSERT_TRUE(Twofish());
    clsTwofish cipher(Twofish());
    const std::string plain = "\x82t\xe9 \xb0 ok";  // é, a shade block: 8-bit bytes as they are
    const auto line = EncipherMessage(cipher, "FEDCBA9876543210FEDCBA9876543210", plain);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecipherPayload(cipher, "FEDCBA9876543210FEDCBA9876543210", line->substr(15)), plain);
}

}  // namespace
}  // namespace morva::test
