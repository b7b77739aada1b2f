// The calculators' arithmetic (rounding to even, the quasar cases, ship capture) and their
// reference look-ups.
#include <gtest/gtest.h>

#include "calculators.h"
#include "stream_harness.h"

namespace morva::test {
namespace {

// Ties go to the even neighbour: 0.5 gives 0, 2.5 gives 2 and -2.5 gives -2. Anything off the tie
// rounds to the nearest value.
TEST(Calculators, RoundsHalfToEven) {
    const std::vector<std::pair<double, double>> cases = {
        {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.49, 2}, {2.51, 3}, {-1.2, -1}, {7, 7}};
    for (auto [in, out] : cases) EXPECT_EQ(calc::RoundHalfEven(in), out) << in;
    // BoxValue trims surrounding spaces. Text that is not wholly a number, including a number with
    // trailing letters, gives 0, as does an empty box.
    EXPECT_EQ(calc::BoxValue(" 12 "), 12);
    EXPECT_EQ(calc::BoxValue("abc"), 0);
    EXPECT_EQ(calc::BoxValue("12abc"), 0);
    EXPECT_EQ(calc::BoxValue(""), 0);
}

// BoxNumber gives nullopt for malformed text, unlike BoxValue. Commas must split the digits into
// groups of exactly three after a lead group of one to three digits. A decimal comma, an exponent,
// a hex form and a space separator are all rejected. An empty box is 0, not nullopt.
TEST(Calculators, BoxesTakeDigitGroupCommas) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1,200", 1200.0},      {" 1,000 ", 1000.0}, {"12,345,678", 12345678.0}, {"-1,500.5", -1500.5},
        {"999", 999.0},         {"", 0.0},           {"1,2", std::nullopt},       {"1234,567", std::nullopt},
        {",123", std::nullopt}, {"1,", std::nullopt}, {"1,23,456", std::nullopt}, {"1.234,5", std::nullopt},
        {"1,2e3", std::nullopt}, {"1,0x0", std::nullopt}, {"abc", std::nullopt},  {"1 000", std::nullopt},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(calc::BoxNumber(text), value) << text;
    // A fighter count typed with a comma counts in full: (999 x 4.0 + 1000 x 4.0) / 2.0.
    calc::CaptureInput in;
    in.offense = 2.0;
    in.enemy.defensiveOdds = 40;
    in.fighters = "1,000";
    in.shieldNumber = "1,000";
    EXPECT_EQ(calc::FightersRequired(in), 3998);
}

TEST(Calculators, QuasarCannon) {
    struct Case {
        std::string b1, b2;
        calc::BlastKind kind;
        calc::QuasarResult::Status status;
        long long setting, next;
        std::string fuel;
    };
    using K = calc::BlastKind;
    using S = calc::QuasarResult;
    // 1000 then 800 is a 20% drop, and the next blast is 800 x 0.8 = 640. 3000 then 2000 is a
    // 33.3% drop, rounded to 33, and the next blast is 1333.3, rounded to 1333. 1000 then 996 is a
    // 0.4% drop, which rounds to 0 and is treated like equal blasts. A blank or non-numeric second
    // blast, or no blast kind, is Incomplete. A blank first blast counts as smaller than the
    // second.
    const std::vector<Case> cases = {
        {"1000", "800", K::Sector, S::Ok, 20, 640, "9600"},
        {"1000", "800", K::Atmospheric, S::Ok, 20, 640, "6400"},
        {"10", "5", K::Sector, S::Ok, 50, 2, "12"},  // next blast 2.5 goes to the even 2
        {"3000", "2000", K::Sector, S::Ok, 33, 1333, "12118.1818181818"},
        {"1000", "1000", K::Sector, S::Ok, 0, 1000, calc::kQuasarSettingUnknown},  // equal blasts
        {"1000", "996", K::Sector, S::Ok, 0, 992, calc::kQuasarSettingUnknown},    // too close to tell
        {"800", "1000", K::Sector, S::SecondLarger, 0, 0, ""},
        {"", "800", K::Sector, S::SecondLarger, 0, 0, ""},
        {"1000", "", K::Sector, S::Incomplete, 0, 0, ""},
        {"1000", "x", K::Sector, S::Incomplete, 0, 0, ""},
        {"1000", "800", K::None, S::Incomplete, 0, 0, ""},
    };
    for (const Case& c : cases) {
        const calc::QuasarResult r = calc::Quasar(c.b1, c.b2, c.kind);
        const std::string name = c.b1 + "/" + c.b2;
        EXPECT_EQ(r.status, c.status) << name;
        // Only an Ok result carries a setting, a next blast and a fuel text to check.
        if (c.status != S::Ok) continue;
        EXPECT_EQ(r.setting, c.setting) << name;
        EXPECT_EQ(r.nextBlast, c.next) << name;
        EXPECT_EQ(calc::FuelText(r), c.fuel) << name;
    }
}

// Offense is given directly as 2.0 while the enemy's defensive odds are in tenths. 101 fighters
// count as 100, and 50% of 1000 shields is 500.
TEST(Calculators, ShipCapture) {
    calc::CaptureInput in;
    in.offense = 2.0;
    in.enemy.defensiveOdds = 40;
    in.enemy.maxShields = 1000;
    in.fighters = "101";
    in.shields = calc::ShieldChoice::PercentOfMax;
    in.shieldPercent = "50";
    EXPECT_EQ(calc::EnemyShields(in), 500);
    EXPECT_EQ(calc::FightersRequired(in), 1200);  // (100 x 4 + 500 x 4) / 2
    in.shields = calc::ShieldChoice::MaxShields;
    EXPECT_EQ(calc::EnemyShields(in), 1000);
    in.shields = calc::ShieldChoice::NoShields;
    // With no shields only the fighters count: 100 x 4 / 2 = 200.
    EXPECT_EQ(calc::FightersRequired(in), 200);
    in.shields = calc::ShieldChoice::Number;
    in.shieldNumber = "2.5";
    // A typed shield count of 2.5 rounds half to even, giving 2.
    EXPECT_EQ(calc::EnemyShields(in), 2);
    in.shieldNumber = "junk";
    // Text that is not a number counts as zero shields.
    EXPECT_EQ(calc::EnemyShields(in), 0);
    in.offense = 0;  // the player's own ship unknown: no division by zero
    // A zero offense gives no answer rather than a division by zero.
    EXPECT_EQ(calc::FightersRequired(in), std::nullopt);
}

TEST(Calculators, ReferenceLookUps) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    {
        sql::Database d = sql::Database::Open(db);
        // A game server's own numbers in place of the shipped ones.
        d.Exec("DELETE FROM PortBuild; DELETE FROM citadel;"
               "INSERT INTO PortBuild VALUES(3, 10, 100, 20, 200, 30, 300, 10, 5000);"
               "INSERT INTO citadel VALUES('M', 2, 1000, 50, 60, 70, 4, 6);");
    }
    // The look-ups return the game's own inserted row, not the stock numbers.
    const auto port = calc::LookUpPortBuild(db, 3);
    ASSERT_TRUE(port);
    EXPECT_EQ(port->totalEquipment, 300);
    EXPECT_EQ(port->cost, 5000);
    // Class 4 was deleted, so an empty optional is returned rather than zeros.
    EXPECT_FALSE(calc::LookUpPortBuild(db, 4));
    const auto citadel = calc::LookUpCitadel(db, 'M', 2);
    ASSERT_TRUE(citadel);
    EXPECT_EQ(citadel->colonists, 1000);
    EXPECT_EQ(citadel->totalDays, 6);
    EXPECT_FALSE(calc::LookUpCitadel(db, 'M', 3));
    // A quote character as the planet type finds nothing and does not break the query.
    EXPECT_FALSE(calc::LookUpCitadel(db, '\'', 2));
    // Entries are listed from class 1, so index 2 is class 3.
    EXPECT_EQ(calc::PortClassEntries()[2], "Class 3 - SBB");
}

TEST(Calculators, ANewGameHoldsTheStockGamesReferenceNumbers) {
    TempDir dir;
    const std::string db = NewGameDatabase(dir.Path());
    // Every planet type and level, each total the sum of the days from level 1.
    for (char planet : {'C', 'H', 'K', 'L', 'M', 'O', 'U'}) {
        // Running sum of days from level 1, which each row's totalDays must match.
        std::int64_t total = 0;
        for (int level = 1; level <= 6; ++level) {
            const auto row = calc::LookUpCitadel(db, planet, level);
            ASSERT_TRUE(row) << planet << level;
            total += row->days;
            EXPECT_EQ(row->totalDays, total) << planet << level;
            EXPECT_GT(row->colonists, 0) << planet << level;
        }
    }
    const auto m6 = calc::LookUpCitadel(db, 'M', 6);
    // The stock M level 6 row, in column order: colonists, fuel, organics, equipment, days, total
    // days.
    EXPECT_EQ((std::vector<std::int64_t>{m6->colonists, m6->fuel, m6->organics, m6->equipment, m6->days, m6->totalDays}),
              (std::vector<std::int64_t>{6000, 1000, 1200, 2000, 15, 43}));
    EXPECT_EQ(calc::LookUpCitadel(db, 'K', 5)->fuel, 800);
    const auto bbb = calc::LookUpPortBuild(db, 8);
    ASSERT_TRUE(bbb);
    EXPECT_EQ(bbb->days, 10);
    // The BBB fee is absent, so the cost is nullopt rather than 0.
    EXPECT_EQ(bbb->cost, std::nullopt);  // never published: unknown, not 0
    // All eight port classes exist in a new game.
    for (int portClass = 1; portClass <= 8; ++portClass) EXPECT_TRUE(calc::LookUpPortBuild(db, portClass)) << portClass;
    // Planet types are listed in the same order as the loop above, so index 6 is U.
    EXPECT_EQ(calc::PlanetTypeEntries()[6], "U - Vaporous/Gaseous");
}

}  // namespace
}  // namespace morva::test
