// The merge rule of team play, case by case, and what a sighting from outside is cut down to.
#include <gtest/gtest.h>

#include "team_merge.h"
#include "team_server.h"

namespace morva::team {
namespace {

constexpr std::int64_t U = -1;  // unknown count / owner / density / hazard
const Field N{};                // Null

Sighting Port(std::int32_t seen, Field type, Field fuel, Field fuelPct, std::string by = "") {
    return {1, Part::Port, seen, by, {type, fuel, N, N, fuelPct, Field(std::int64_t{0}), Field(std::int64_t{0})}};
}
Sighting Warps(std::int32_t seen, std::vector<std::int64_t> w, std::string by = "") {
    Sighting s{1, Part::Warps, seen, by, {}};
    for (int i = 0; i < 6; ++i) s.fields.push_back(i < static_cast<int>(w.size()) ? Field(w[i]) : N);
    return s;
}
// Contents with hazard, fighter count (with owner and kind) and the first planet slot.
Sighting Contents(std::int32_t seen, std::int64_t navhaz, std::int64_t fighters, Field planet, std::string by = "") {
    Sighting s{1, Part::Contents, seen, by, {}};
    s.fields = {Field(navhaz), Field(U), Field(std::int64_t{255}), Field(fighters), Field(U),
                Field(std::int64_t{fighters >= 0 ? 2 : 255}), N, Field(U), Field(U), Field(U), Field(U),
                planet, planet, planet, planet, planet, planet};
    if (fighters < 0) s.fields[5] = std::int64_t{255};
    return s;
}
Field I(std::int64_t v) { return Field(v); }
Field T(const char* t) { return Field(std::string(t)); }

struct Case {
    const char* name;
    Sighting mine, theirs, expected;
};

TEST(TeamMerge, RuleTable) {
    const std::vector<Case> cases = {
        {"newer known port wins", Port(100, I(1), I(500), I(80)), Port(200, I(1), I(900), I(90), "bob"),
         Port(200, I(1), I(900), I(90), "bob")},
        {"older teammate port never replaces the player's", Port(200, I(1), I(500), I(80)),
         Port(100, I(2), I(900), I(90), "bob"), Port(200, I(1), I(500), I(80))},
        {"equal times keep what is held", Port(100, I(1), I(500), I(80)), Port(100, I(2), I(900), I(90), "bob"),
         Port(100, I(1), I(500), I(80))},
        {"newer unknown amount keeps the known one with its percentage", Port(100, I(1), I(500), I(80)),
         Port(200, I(1), N, I(0), "bob"), Port(200, I(1), I(500), I(80), "bob")},
        {"newer unknown class keeps the known class", Port(100, I(3), N, I(0)), Port(200, N, I(700), I(60), "bob"),
         Port(200, I(3), I(700), I(60), "bob")},
        {"older known fills what the newer does not know", Port(200, N, I(700), I(60)),
         Port(100, I(5), I(100), I(10), "bob"), Port(200, I(5), I(700), I(60))},
        {"nothing held takes the teammate's", Port(0, N, N, I(0)), Port(50, I(7), I(10), I(100), "bob"),
         Port(50, I(7), I(10), I(100), "bob")},
        {"newer warps replace the list whole", Warps(100, {2, 3, 4}), Warps(200, {2, 5}, "bob"),
         Warps(200, {2, 5}, "bob")},
        {"unknown warps never erase known ones", Warps(100, {2, 3}), Warps(200, {}, "bob"), Warps(200, {2, 3}, "bob")},
        {"older warps never replace the player's", Warps(200, {2, 3}), Warps(100, {4}, "bob"), Warps(200, {2, 3})},
        {"newer contents win group by group", Contents(100, 5, 300, T("Home")), Contents(200, 10, U, N, "bob"),
         Contents(200, 10, 300, T("Home"), "bob")},
        {"fighters and planets known only to the older stay", Contents(200, 10, U, N),
         Contents(100, 5, 300, T("Home"), "bob"), Contents(200, 10, 300, T("Home"))},
        {"a newer none replaces a count", Contents(100, 0, 300, T(" ")), Contents(200, 0, 0, T(" "), "bob"),
         Contents(200, 0, 0, T(" "), "bob")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Merge(c.mine, c.theirs), c.expected) << c.name;
        // Merging again changes nothing: a sighting sent twice costs nothing.
        EXPECT_EQ(Merge(Merge(c.mine, c.theirs), c.theirs), Merge(c.mine, c.theirs)) << c.name;
    }
}

TEST(TeamMerge, NormalizeKeepsOutsideValuesInRange) {
    Sighting w{7, Part::Warps, 1, "", {I(3), I(3), I(0), I(99999), I(5), T("x")}};
    ASSERT_TRUE(Normalize(w, 5000));
    EXPECT_EQ(w.fields, Warps(1, {3, 5}).fields) << "warps inside the universe, no repeats, no gaps";

    Sighting p{7, Part::Port, 1, "", {I(11), I(-5), I(3000000000LL), I(10), I(101), I(50), T("x")}};
    ASSERT_TRUE(Normalize(p, 5000));
    EXPECT_EQ(p.fields, (std::vector<Field>{N, N, N, I(10), I(0), I(50), I(0)}));

    Sighting c{7, Part::Contents, 1, "", {I(101), I(-7), I(2), I(-3), I(99999), I(9), T("a\x1b[31mb")}};
    ASSERT_TRUE(Normalize(c, 5000));
    EXPECT_EQ(c.fields[0], I(-1));
    EXPECT_EQ(c.fields[2], I(255));
    EXPECT_EQ(c.fields[4], I(-1));
    EXPECT_EQ(c.fields[5], I(255));
    EXPECT_EQ(c.fields[6], T("a[31mb")) << "no control characters reach the lists";
    EXPECT_EQ(c.fields.size(), 17u);

    Sighting far{5001, Part::Port, 1, "", {}};
    EXPECT_FALSE(Normalize(far, 5000));
    Sighting badPart{1, static_cast<Part>(3), 1, "", {}};
    EXPECT_FALSE(Normalize(badPart, 5000));
}

TEST(TeamMerge, FieldsTravelAsAsciiAndBack) {
    const std::vector<Field> fields = {I(-1), N, T("Fed \"HQ\", a,b\\c \xc3\xa9"), I(2147483647), T("")};
    const std::string line = EncodeFields(fields);
    for (unsigned char ch : line) EXPECT_TRUE(ch >= 0x21 && ch < 0x7f && ch != '"' && ch != '\\') << line;
    EXPECT_EQ(DecodeFields(line), fields);
    for (const char* bad : {"x1", "xzz", "1a", "--3", "99999999999999999999"})
        EXPECT_FALSE(DecodeFields(bad).has_value()) << bad;
}

TEST(TeamServerUrl, PasswordsAndBadNamesAreRefused) {
    EXPECT_EQ(CheckServerUrl("postgresql://alice@db.example/morva"), "");
    EXPECT_EQ(CheckServerUrl("host=/tmp dbname=morva user=alice"), "");
    EXPECT_NE(CheckServerUrl("postgresql://alice:secret@db.example/morva").find("must not hold a password"),
              std::string::npos);
    EXPECT_NE(CheckServerUrl("host=x password=secret").find("must not hold a password"), std::string::npos);
    EXPECT_NE(CheckServerUrl("postgresql://x/y?password=s").find("must not hold a password"), std::string::npos);
    EXPECT_NE(CheckServerUrl("host='unterminated").find("cannot be read"), std::string::npos);
    EXPECT_NE(CheckServerUrl(""), "");
    EXPECT_EQ(CheckTeamName("Iron Fist'; DROP TABLE x; --"), "") << "any printable name is data, never SQL";
    EXPECT_NE(CheckTeamName(""), "");
    EXPECT_NE(CheckTeamName(std::string(64, 'a')), "");
    EXPECT_NE(CheckTeamName("a\nb"), "");
}

TEST(TeamServerUrl, NoSecretIsAcceptedOrShownInAnyForm) {
    struct Case {
        const char* url;
        bool accepted;
    };
    const std::vector<Case> cases = {
        // Paths name files libpq reads; the key file's passphrase is the secret.
        {"postgresql://alice@h/morva?sslkey=/home/a/key.pem&sslcert=/home/a/cert.pem", true},
        {"host=h dbname=morva passfile=/home/a/.pgpass sslkey=/home/a/key.pem", true},
        {"postgresql://alice:SECRET@h/morva", false},
        {"postgresql://h/morva?password=SECRET", false},
        {"postgres://h/morva?user=a&sslpassword=SECRET&sslmode=require", false},
        {"host=h password=SECRET", false},
        {"host=h sslpassword='SE CRET' user=a", false},
        {"postgresql://h/morva?sslkeylogfile=/tmp/SECRET", false},
        // Malformed, in ways libpq's messages would echo.
        {"postgresql://alice:SECRET@[h/morva", false},
        {"postgresql://h/morva?SECRET=1", false},
        {"host=h SECRET", false},
        {"host='SECRET", false},
    };
    for (const Case& c : cases) {
        const std::string why = CheckServerUrl(c.url);
        EXPECT_EQ(why.empty(), c.accepted) << c.url << ": " << why;
        EXPECT_EQ(why.find("SECRET"), std::string::npos) << c.url << ": " << why;
        EXPECT_EQ(why.find("SE CRET"), std::string::npos) << c.url << ": " << why;
        const std::string shown = MaskUrl(c.url);
        EXPECT_EQ(shown.find("SECRET"), std::string::npos) << c.url << ": " << shown;
        EXPECT_EQ(shown.find("SE CRET"), std::string::npos) << c.url << ": " << shown;
        if (c.accepted) EXPECT_EQ(shown, c.url) << "a URL without a secret shows as given";
    }
    EXPECT_EQ(MaskUrl("host=h password=SECRET"), "password=*** host='h'");
    EXPECT_EQ(ServerDeadlineSeconds("host=h"), 5);
    EXPECT_EQ(ServerDeadlineSeconds("postgresql://h/db?connect_timeout=12"), 12);
    EXPECT_EQ(ServerDeadlineSeconds("host=h connect_timeout=0"), 5) << "never wait for ever";
}

}  // namespace
}  // namespace morva::team
