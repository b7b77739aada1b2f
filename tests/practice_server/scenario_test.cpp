// The practice server's scenario, record, universe dump and chatter, and the haggling the
// trading automations meet: as the captured game haggles.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "chatter.h"
#include "json.h"
#include "scenario.h"
#include "session_driver.h"

namespace practice {
namespace {

using testing::Driver;
using testing::Plain;

// 100 sectors with seed 5; the error messages below name 100 as the highest sector.
GameOptions Small() {
    GameOptions options;
    options.sectors = 100;
    options.seed = 5;
    return options;
}

// A port selling Fuel Ore with a neighbour buying it.
int SellingFuel(const Universe& world) {
    // Starts past Federation space and returns the first port of class 1 to 8 that does not buy
    // Fuel Ore; 0 means none, which callers assert against.
    for (int s = Universe::kFedSpaceEnd + 1; s <= world.Size(); ++s) {
        const Port& p = world.At(s).port;
        if (p.present && p.portClass >= 1 && p.portClass <= 8 && !p.Buys(kFuelOre)) return s;
    }
    return 0;
}

// Matches only an offer prompt at the very end of the text and drops the commas, so "Your offer
// [1,001] ? " gives 1001; -1 means the port has stopped asking, which ends the haggle loop below.
long long OfferIn(const std::string& text) {
    std::smatch m;
    if (!std::regex_search(text, m, std::regex(R"(Your offer \[([\d,]+)\] \? $)"))) return -1;
    return std::stoll(std::regex_replace(m[1].str(), std::regex(","), ""));
}

TEST(Scenario, ATraderStartsWhereTheScenarioPutsHim) {
    // The scenario sets the position, credits, holds and cargo, ship, experience, a planet and a
    // bust in one go.
    Game game(Small());
    ApplyScenario(R"({"traders": {"ann": {"sector": 42, "credits": 123456, "holds": 60,
                      "cargo": {"fuel": 60}, "ship": "basic", "experience": 3000}},
                      "planets": [{"id": 101, "sector": 42, "name": "Home", "owner": "ann"}], "busts": [12]})",
                  game);
    Driver ann(game, "ann");
    // "i" shows the info display, where each scenario value must appear.
    const std::string info = Plain(ann.Keys("i"));
    EXPECT_NE(info.find("Current Sector : 42"), std::string::npos) << info;
    EXPECT_NE(info.find("Total Holds    : 60 - Fuel Ore=60 Empty=0"), std::string::npos) << info;
    EXPECT_NE(info.find("Credits        : 123,456"), std::string::npos) << info;
    // The "basic" ship carries no psychic probe.
    EXPECT_EQ(info.find("Psychic Probe"), std::string::npos) << info;
    ASSERT_EQ(game.Planets().size(), 1u);
    EXPECT_EQ(game.Planets()[0].id, 101);
    EXPECT_EQ(game.Busts().count(12), 1u);
}

TEST(Scenario, TerraAndTheFightersThatLockJumps) {
    Game game(Small());
    ApplyScenario(R"({"terra": {"colonists": 70}, "fighters": [{"sector": 9, "owner": "ann", "count": 3}]})", game);
    EXPECT_EQ(game.TerraColonists(), 70);
    EXPECT_EQ(game.World().At(9).fighters.count, 3);
    EXPECT_EQ(game.World().At(9).fighters.owner, "ann");
}

// Each bad scenario must throw std::runtime_error whose whole message is the expected line; the
// message gives the path to the key, such as traders.a.sector, or a line number when the JSON
// itself does not parse.
TEST(Scenario, ABadFileSaysWhatIsWrongInOneLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"traders": {"a": {"sector": 101}}})", "traders.a.sector must be from 1 to 100"},
        {R"({"traders": {"a": {"holds": 10, "cargo": {"fuel": 11}}}})", "traders.a: the cargo does not fit in the holds"},
        {R"({"traders": {"a": {"ship": "big"}}})", "traders.a.ship must be \"full\" or \"basic\""},
        {R"({"trader": {}})", "the scenario: unknown key \"trader\""},
        {R"({"planets": [{"sector": 5}]})", "planets[0] needs an id"},
        {R"({"planets": [{"id": 1, "sector": 1}]})", "planets[0]: planet 1 is Terra"},
        {R"({"terra": {"people": 5}})", "terra: unknown key \"people\""},
        {R"({"fighters": [{"owner": "ann"}]})", "fighters[0] needs a sector"},
        {"{\"traders\": {\n\"a\": {\"credits\": 1.5}}}", "traders.a.credits must be a whole number"},
        {"[1, 2", "line 1: expected ']'"},
    };
    for (const auto& c : cases) {
        // A fresh game for each case, so one case's partial changes cannot reach the next.
        Game game(Small());
        try {
            ApplyScenario(c.text, game);
            // Reached only when ApplyScenario returned without throwing.
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), c.message) << c.text;
        }
    }
}

TEST(UniverseDump, ListsEveryWarpAndPortOfTheSeed) {
    // 60 sectors with seed 3; the dump has to agree with the Universe on each sector's warps, in
    // order, and on which sectors have a port and of what class.
    const Universe world(60, 3);
    const json::Value dump = json::Parse(UniverseJson(world));
    EXPECT_EQ(dump.Find("sectors")->number, 60);
    EXPECT_EQ(dump.Find("stardock")->number, world.StarDock());
    for (int s = 1; s <= 60; ++s) {
        // at() throws for a sector missing from the dump, which fails the test.
        const json::Value& warps = dump.Find("warps")->members.at(std::to_string(s));
        ASSERT_EQ(warps.items.size(), world.At(s).warps.size()) << s;
        for (std::size_t i = 0; i < warps.items.size(); ++i) EXPECT_EQ(warps.items[i].number, world.At(s).warps[i]);
        const json::Value* port = dump.Find("ports")->Find(std::to_string(s));
        // A port entry must exist exactly when the sector has a port.
        ASSERT_EQ(port != nullptr, world.At(s).port.present) << s;
        if (port) {
            EXPECT_EQ(port->Find("class")->number, world.At(s).port.portClass);
        }
    }
}

TEST(Chatter, ComesBetweenLinesOnly) {
    // A fixed seed makes the interjections the same on each run.
    Rng rng(7);
    std::string text;
    // 400 CR-reset-LF lines give Interject room, and the closing "last ? " is a prompt with no
    // line end.
    for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + "\r\x1b[0m\n";
    text += "last ? ";
    const std::string out = Interject(text, rng);
    // At least something was inserted.
    EXPECT_GT(out.size(), text.size());
    // Taking the interjected lines out gives the text back.
    std::string kept;
    std::istringstream lines(out);
    // getline strips the LF, so it is put back on original lines; the final prompt had none and is
    // kept without one.
    for (std::string line; std::getline(lines, line);) {
        const std::string plain = Plain(line);
        // Lines are picked by their plain prefix but kept raw, so equality with the input shows
        // that nothing was inserted inside a line or changed any byte of it.
        if (plain.rfind("line ", 0) == 0) kept += line + "\n";
        else if (plain.rfind("last", 0) == 0) kept += line;
    }
    EXPECT_EQ(kept, text);
}

// full.log: "We'll buy them for 1,001 credits." / "Your offer [1,001] ? 1081" / "We'll buy them for
// 1,012 credits." / ... "Our final offer is 1,780 credits.": the port speaks at most three times,
// its counters about 1 % toward the trader.
TEST(Haggling, CountersMoveAboutOnePercentAndTheFinalOfferComesByTheThirdPrompt) {
    const std::string log = [] {
        std::ifstream in(std::string(MORVA_CAPTURES_DIR) + "/mrdon_twdata-objects_src__test__resources__full.log",
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Anchors the quoted exchange in the log itself.
    ASSERT_NE(Plain(log).find("We'll buy them for 1,001 credits.\r\nYour offer [1,001] ? 1081"), std::string::npos);
    // Events go to a JSON-lines file in the temp directory, which is read back below and removed
    // at the end.
    const std::string record = (std::filesystem::temp_directory_path() / "practice_haggle_record.jsonl").string();
    Game game(Small());
    ASSERT_TRUE(game.Events().Open(record));
    const int port = SellingFuel(game.World());
    ASSERT_NE(port, 0);
    int finals = 0, rounds = 0;
    // Twelve traders with new names, each starting a separate haggle from scratch.
    for (int t = 0; t < 12; ++t) {
        const std::string name = "t" + std::to_string(t);
        Driver d(game, name);
        // Enter returns the trader's record, so the sector and credits can be set directly.
        Player& p = game.Enter(name);
        p.sector = port;
        p.credits = 1000000;
        // "p", "t" starts trading and 20 holds asks for a price.
        d.Keys("pt");
        std::string text = Plain(d.Keys("20\r"));
        long long quote = OfferIn(text);
        ASSERT_GT(quote, 0) << text;
        const long long first = quote;
        int prompts = 1;
        for (;;) {
            // The offer is 88 % of the first quote plus the prompt count, so with a first quote of
            // 1,000 the offers are 881, then 882: too low, so the port counters until it gives up.
            text = Plain(d.Keys(std::to_string(first * 88 / 100 + prompts) + "\r"));  // below the best
            const long long next = OfferIn(text);
            // No offer prompt at the end: the port refused.
            if (next < 0) break;
            ++prompts;
            EXPECT_LE(next, quote);
            // A counter may drop by at most 1.5 % of the previous quote plus 1: from 1,001 by at
            // most 1,001 * 15 / 1000 + 1 = 16.
            EXPECT_LE(quote - next, quote * 15 / 1000 + 1) << "about 1 %";
            if (text.find("Our final offer is ") != std::string::npos) ++finals;
            quote = next;
        }
        EXPECT_LE(prompts, 3);
        EXPECT_NE(text.find("We're not interested."), std::string::npos) << text;
        // Each prompt answered is one round, and each round is expected as one haggle event below.
        rounds += prompts;
    }
    EXPECT_EQ(finals, 12) << "every haggle ended with the final offer";
    // Twelve haggles at three prompts each would make 36, so anything less shows that at least one
    // reached its final offer at the second prompt.
    EXPECT_LT(rounds, 36) << "sometimes the final offer comes at the second prompt";
    std::ifstream in(record);
    std::string line;
    int haggles = 0;
    while (std::getline(in, line)) {
        const json::Value v = json::Parse(line);
        // Skips the other events in the record.
        if (v.Find("event")->text != "haggle") continue;
        ++haggles;
        // The trader buys, so every haggle recorded is on the buy side, for Fuel Ore.
        EXPECT_EQ(v.Find("side")->text, "buy");
        EXPECT_EQ(v.Find("product")->text, "fuel");
        EXPECT_GE(v.Find("offer")->number, 0);
        EXPECT_LE(v.Find("best")->number, v.Find("quote")->number);
    }
    EXPECT_EQ(haggles, rounds);
    std::remove(record.c_str());
}

// The probe judges every offer; the port's own first price earns no experience.
TEST(Haggling, TheProbeJudgesEveryOfferAndTheFirstPriceEarnsNothing) {
    Game game(Small());
    const int port = SellingFuel(game.World());
    Driver d(game, "ann");
    Player& p = game.Enter("ann");
    p.sector = port;
    d.Keys("pt");
    // The first quote for 10 holds.
    const long long quote = OfferIn(Plain(d.Keys("10\r")));
    // Offering 90 % of the quote brings a counter, asserted next.
    std::string text = Plain(d.Keys(std::to_string(quote * 90 / 100) + "\r"));
    EXPECT_NE(text.find("<P-Probe estimates your offer was "), std::string::npos) << text;
    const long long counter = OfferIn(text);
    ASSERT_GT(counter, 0) << text;
    // A bare Enter takes the counter shown in brackets.
    text = Plain(d.Keys("\r"));
    EXPECT_NE(text.find("<P-Probe estimates your offer was "), std::string::npos) << text;
    EXPECT_NE(text.find("experience point(s)"), std::string::npos) << "a counter taken earns experience";
    // Emptying the cargo frees the holds for a second purchase.
    p.cargo = {};
    d.Keys("pt");
    OfferIn(Plain(d.Keys("10\r")));
    // This time Enter takes the port's first price, which is not rewarded.
    text = Plain(d.Keys("\r"));
    EXPECT_EQ(text.find("experience point(s)"), std::string::npos) << text;
}

}  // namespace
}  // namespace practice
