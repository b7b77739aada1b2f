// The telnet reader must give the same keys and answers however the bytes are split.
#include <gtest/gtest.h>

#include "telnet.h"

namespace practice {
namespace {

using namespace telnet;

// Builds a byte string from ints so that values above 127 fit. Each int is cast to char, so kIac
// (255) becomes the single byte 0xFF.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// Holds everything one run of the reader can show, so runs at different split points can be
// compared field by field.
struct Result {
    std::string keys, replies;
    int columns, rows;
    std::string terminal;
};

// Feeds input to a fresh reader in two chunks cut at split. The keys from both Feed calls are
// joined, and the replies from both are appended to the same string. Split 0 gives an empty first
// chunk and split == size gives an empty second one. Any command cut in the middle must be carried
// over by the reader between the calls.
Result FeedSplit(const std::string& input, std::size_t split) {
    TelnetReader reader;
    Result r;
    r.keys = reader.Feed(input.substr(0, split), r.replies);
    r.keys += reader.Feed(input.substr(split), r.replies);
    r.columns = reader.Columns();
    r.rows = reader.Rows();
    r.terminal = reader.TerminalType();
    return r;
}

struct Case {
    const char* name;
    std::string input;
    std::string keys;
    std::string replies;
};

TEST(TelnetReader, CommandsNeverLeakIntoKeysAtAnySplit) {
    // In this table, agreements to echo, SGA, NAWS and binary get no answer. WILL TTYPE draws a
    // subnegotiation SEND. Unknown options are refused the opposite way: DO 33 gets WONT 33 and
    // WILL 5 gets DONT 5. WONT and DONT are never answered. NAWS data, 241 and a lone SE never
    // show up as keys.
    const Case cases[] = {
        {"plain keys", "abc\r\n", "abc\r\n", ""},
        {"escaped 255", Bytes({'a', kIac, kIac, 'b'}), Bytes({'a', 255, 'b'}), ""},
        {"agreements need no answer", Bytes({kIac, kDo, kEcho, kIac, kDo, kSga, kIac, kWill, kNaws, 'x'}), "x", ""},
        {"binary both ways", Bytes({kIac, kWill, kBinary, kIac, kDo, kBinary, 'b'}), "b", ""},
        {"terminal type asked for", Bytes({kIac, kWill, kTtype, 'y'}), "y", Bytes({kIac, kSb, kTtype, kTtypeSend, kIac, kSe})},
        {"unknown option refused", Bytes({kIac, kDo, 33, kIac, kWill, 5, 'z'}), "z", Bytes({kIac, kWont, 33, kIac, kDont, 5})},
        {"refusals are not answered", Bytes({kIac, kWont, kTtype, kIac, kDont, kEcho, 'q'}), "q", ""},
        {"window size", Bytes({'m', kIac, kSb, kNaws, 0, 100, 0, 40, kIac, kSe, 'n'}), "mn", ""},
        {"stray commands", Bytes({kIac, 241, 'k', kIac, kSe, 'l'}), "kl", ""},
    };
    for (const Case& c : cases) {
        // The split runs from 0 to size inclusive, so every cut is tried. For "escaped 255" (four
        // bytes), split 2 falls between the two 255s, and the reader must remember a pending IAC
        // across the Feed calls.
        for (std::size_t split = 0; split <= c.input.size(); ++split) {
            const Result r = FeedSplit(c.input, split);
            EXPECT_EQ(r.keys, c.keys) << c.name << " split at " << split;
            EXPECT_EQ(r.replies, c.replies) << c.name << " split at " << split;
        }
    }
}

TEST(TelnetReader, ReadsWindowSizeAndTerminalType) {
    // The NAWS payload 0,132,0,50 holds two big-endian 16-bit numbers: 0*256+132 gives 132 columns
    // and 0*256+50 gives 50 rows. TTYPE IS followed by "ANSI" up to IAC SE names the terminal.
    const std::string input = Bytes({kIac, kSb, kNaws, 0, 132, 0, 50, kIac, kSe, kIac, kSb, kTtype, kTtypeIs}) + "ANSI" +
                              Bytes({kIac, kSe});
    for (std::size_t split = 0; split <= input.size(); ++split) {
        const Result r = FeedSplit(input, split);
        EXPECT_EQ(r.columns, 132) << split;
        EXPECT_EQ(r.rows, 50) << split;
        EXPECT_EQ(r.terminal, "ANSI") << split;
    }
}

TEST(TelnetReader, AsksForTheTerminalTypeOnlyOnce) {
    TelnetReader reader;
    std::string replies;
    // Both WILL TTYPE commands arrive in one chunk, yet only one SEND may come back, so the reader
    // must remember that it already asked.
    reader.Feed(Bytes({kIac, kWill, kTtype, kIac, kWill, kTtype}), replies);
    EXPECT_EQ(replies, Bytes({kIac, kSb, kTtype, kTtypeSend, kIac, kSe}));
}

// The captured TWGS greeting begins: 00 ff fd f6 ff fb 00 ff fd 00 ff fb 01 ff fb 03 ...
TEST(Telnet, GreetingStartsWithANulAndBinaryThenOffersEchoAndSga) {
    // The greeting must match byte for byte, starting with the NUL and keeping this order of
    // options.
    EXPECT_EQ(Greeting(), Bytes({0, kIac, kDo, 246, kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kWill, kEcho, kIac,
                                 kWill, kSga, kIac, kDo, kNaws, kIac, kDo, kTtype}));
}

}  // namespace
}  // namespace practice
