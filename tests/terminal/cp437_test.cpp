#include "cp437.h"

#include <gtest/gtest.h>

#include <string>

using namespace morva;

TEST(Cp437, EveryByteRoundTripsThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Cp437ToUtf8(all);
  EXPECT_EQ(Utf8ToCp437(utf8), all);
}

TEST(Cp437, KnownCharacters) {
  struct Case {
    unsigned char byte;
    char32_t unicode;
  };
  const Case cases[] = {
      {0x41, U'A'},      {0x01, 0x01},      {0x7F, 0x7F},      {0x80, U'\u00C7'},
      {0x82, U'\u00E9'}, {0xB3, U'\u2502'}, {0xC4, U'\u2500'}, {0xDB, U'\u2588'},
      {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(UnicodeToCp437(c.unicode), c.byte) << int(c.byte);
  }
  // Box drawing as UTF-8: U+2500 is E2 94 80.
  EXPECT_EQ(Cp437ToUtf8("\xC4"), "\xE2\x94\x80");
}

TEST(Cp437, UnknownAndMalformedBecomeReplacement) {
  struct Case {
    std::string utf8;
    std::string cp437;
  };
  const Case cases[] = {
      {"\xE2\x82\xAC", "?"},          // euro sign: not in CP437
      {"a\x80z", "a?z"},              // stray continuation byte
      {"a\xE2\x94", "a?"},            // truncated at the end
      {"\xE2\x94Q", "?Q"},            // truncated, next byte kept
      {"\xC0\xAF", "?"},              // overlong '/'
      {"\xF0\x9F\x98\x80x", "?x"},   // outside the basic plane
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToCp437(c.utf8), c.cp437) << c.utf8;
  EXPECT_EQ(Utf8ToCp437("\xE2\x82\xAC", '#'), "#");
}
