// Sessions driven without sockets: the screens against the real captures, and
// the flows the assistant's automations walk through.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "format.h"
#include "screens.h"
#include "haggle_model.h"
#include "session_driver.h"

namespace practice {
namespace {

using testing::Driver;
using testing::Plain;

// Reads the capture in binary mode so CR, ESC and code-page bytes stay as sent; an unreadable file
// gives an empty string.
std::string ReadCapture(const std::string& name) {
    std::ifstream in(std::string(MORVA_CAPTURES_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts overlapping matches as well, since each search restarts one byte after the last hit: "aa"
// is found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// 1000 sectors with seed 11; the fixture's tests depend on what this universe holds, and NextTo
// fails the test when it lacks a sector.
GameOptions Options() {
    GameOptions options;
    options.sectors = 1000;
    options.seed = 11;
    return options;
}

class SessionTest : public ::testing::Test {
protected:
    Game game{Options()};
    // Declared after game, so it is initialised after the game has built its world.
    Universe& world = game.World();

    // A sector matching `pick` next to some other sector; returns {neighbour, sector}.
    template <typename Pick>
    std::pair<int, int> NextTo(Pick pick) {
        // The first sector past Federation space that matches, paired with the lowest-numbered
        // sector adjacent to it that has no fighters.
        for (int s = Universe::kFedSpaceEnd + 1; s <= world.Size(); ++s) {
            if (!pick(world.At(s))) continue;
            for (int from = 1; from <= world.Size(); ++from) {
                if (world.Adjacent(from, s) && world.At(from).fighters.count == 0) return {from, s};
            }
        }
        // Records the failure but returns {1, 1} so the caller keeps running.
        ADD_FAILURE() << "no such sector in this universe";
        return {1, 1};
    }
};

TEST_F(SessionTest, SolIsShownByteForByteAsTheCapturedGameShowsIt) {
    // A newcomer has explored nothing; explored is indexed by sector number, hence Size() + 1
    // entries.
    Player newcomer;
    newcomer.explored.assign(world.Size() + 1, false);
    const std::string sol = screens::SectorDisplay(world, newcomer, 1, {});
    EXPECT_TRUE(Contains(ReadCapture("mrdon_twdata-objects_src__test__resources__full.log"), sol)) << Plain(sol);
}

TEST_F(SessionTest, ScreensMatchTheCapturedBytes) {
    const std::string portBuy = ReadCapture("mrdon_twist_integration__parsing__port-buy.script.server-cp437.bin");
    const std::string full = ReadCapture("mrdon_twdata-objects_src__test__resources__full.log");
    Player player;
    // The credits, holds and port stock are those of the port-buy capture's screen, so its table
    // and "You have" line are reproduced byte for byte.
    player.credits = 374999;
    player.holds = 20;
    Port grav;
    grav.present = true;
    grav.portClass = 7;
    grav.amount = grav.maxAmount = {2500, 1180, 1180};
    EXPECT_TRUE(Contains(portBuy, screens::CommandPrompt(286)));
    EXPECT_TRUE(Contains(portBuy, screens::CommerceTable(grav, player)));
    EXPECT_TRUE(Contains(portBuy, screens::YouHave(player, false)));
    // A wrapped course plot through unexplored sectors, and one partly explored.
    player.explored.assign(10000, false);
    const std::vector<int> plot = {1, 2, 10, 4333, 5921, 9273, 1598, 9933, 6231, 7688, 7368, 993};
    EXPECT_TRUE(Contains(full, screens::PathHeader(plot) + screens::PathLines(player, plot)));
    // Marking five sectors explored drops their brackets in the second plot.
    for (int s : {822, 4240, 6634, 1537, 3459}) player.explored[s] = true;
    const std::vector<int> partly = {993, 822, 4240, 6634, 1537, 3459, 881, 9189, 3775, 1924};
    EXPECT_TRUE(Contains(full, screens::PathHeader(partly, 3) + screens::PathLines(player, partly)));
}

TEST(Screens, DensityScanLinesMatchTheCapture) {
    Universe world(10000, 1);
    // Resets a sector to a bare one with warps 1..warpCount and an optional port, so its density
    // line depends only on those.
    auto quiet = [&](int s, int warpCount, bool port) {
        Sector& sector = world.At(s);
        sector = Sector{};
        sector.number = s;
        sector.port.present = port;
        for (int w = 1; w <= warpCount; ++w) sector.warps.push_back(w);
    };
    quiet(822, 6, true);   // "Sector    822  ==>            100  Warps : 6 ..."
    quiet(820, 2, true);   // "Sector (  820) ==>            100  Warps : 2 ..."
    quiet(2846, 4, false); // "Sector   2846  ==>              0  Warps : 4 ..."
    // Sector 9999 is the scanning sector; its warps are the three sectors built above.
    world.At(9999).warps = {820, 822, 2846};
    Player viewer;
    viewer.explored.assign(10001, false);
    // 820 stays unexplored, so its line shows the number in parentheses, as the capture does.
    viewer.explored[822] = viewer.explored[2846] = true;
    const std::string scan = screens::DensityScan(world, viewer, 9999);
    const std::string full = ReadCapture("mrdon_twdata-objects_src__test__resources__full.log");
    std::size_t start = 0;
    int lines = 0;
    // Splits after each LF and keeps it, so every line is searched with its own CR and colour
    // codes.
    for (std::size_t end = scan.find('\n'); end != std::string::npos; start = end + 1, end = scan.find('\n', start)) {
        const std::string line = scan.substr(start, end + 1 - start);
        EXPECT_TRUE(Contains(full, line)) << Plain(line);
        ++lines;
    }
    EXPECT_EQ(lines, 5);
}

TEST(Screens, AutopilotRunsAsTheCapturedOne) {
    GameOptions options;
    options.sectors = 10000;
    Game game(options);
    Universe& world = game.World();
    // Makes a sector a named class 1 port with the capture's warp list and no planets.
    auto fedPort = [&](int s, const char* name, std::vector<int> warps) {
        Sector& sector = world.At(s);
        sector.port = Port{};
        sector.port.present = true;
        sector.port.portClass = 1;
        sector.port.name = name;
        sector.planets.clear();
        sector.warps = std::move(warps);
    };
    fedPort(2, "M'ltin", {1, 3, 7, 8, 9, 10});
    fedPort(10, "New Luachra", {2, 9, 1836, 4333, 5766, 8983});
    Driver bob(game, "bob");
    // Sector 10 is not among sector 1's warps, so the course is plotted and the autopilot question
    // comes.
    const std::string asked = bob.Keys("10\rn");
    ASSERT_TRUE(Contains(asked, "Engage the Autopilot?")) << Plain(asked);
    std::string flight = bob.Keys("\r");
    flight += bob.Keys("n");
    const std::string full = ReadCapture("mrdon_twdata-objects_src__test__resources__full.log");
    // The captured 3.14 server draws no warp bar; the 3.34b one does (see MovesDrawTheWarpBar...).
    flight = std::regex_replace(flight, std::regex("\r\x1b\\[1;33m\xb3[^\x1b]*\x1b\\[0m\n\x1b\\[3A\r\n\r\n"), "");
    // 8983 is the last of sector 10's warps set above; the flight is compared with the log only up
    // to that line.
    const std::string upTo = "\x1b[1;31m8983\x1b[0;35m)\r\x1b[0m\n";
    ASSERT_TRUE(Contains(flight, upTo)) << Plain(flight);
    const std::string stretch = flight.substr(0, flight.find(upTo) + upTo.size());
    EXPECT_TRUE(Contains(full, stretch)) << Plain(stretch);
    EXPECT_TRUE(Contains(Plain(flight), "Arriving sector :10  Autopilot disengaging."));
}

TEST_F(SessionTest, LoginShowsTheTextsTheAssistantAnswers) {
    Driver bob(game, "bob");
    // login() keeps everything the Driver's login keys produced.
    const std::string plain = Plain(bob.login());
    for (const char* text : {"Please enter your name (ENTER for none): ", "Created by:", "You have been on today.",
                             "[Pause]", "Sector  : 1 in The Federation (unexplored).", "Planets : (H) Terra",
                             "Warps to Sector(s) :  (2) - (3) - (4) - (5) - (6) - (7)\r\n",
                             "Command [TL=00:00:00]:[1] (?=Help)? : "}) {
        EXPECT_TRUE(Contains(plain, text)) << text;
    }
    // The assistant's login keys: "i", "c", "n" show the display mode, "q", "q" leave.
    const std::string settings = Plain(bob.Keys("icn"));
    EXPECT_TRUE(Contains(settings, "Total Holds    : 50 - Empty=50"));
    EXPECT_EQ(Count(settings, "- Long"), 1);
    EXPECT_FALSE(Contains(settings, "- Compact"));
    // "a" switches the display mode to Compact.
    EXPECT_TRUE(Contains(Plain(bob.Keys("a")), "- Compact"));
    EXPECT_TRUE(Contains(Plain(bob.Keys("qq")), "Command [TL=00:00:00]:[1]"));
}

TEST_F(SessionTest, LineEndsAreOneEnterHoweverTheClientSendsThem) {
    // CRLF, CR NUL, CR alone and LF alone must each count as one Enter: the name prompt appears
    // once, so no extra empty line was taken as a second answer.
    for (const std::string& end : {std::string("\r\n"), std::string("\r\0", 2), std::string("\r"), std::string("\n")}) {
        Session session(game);
        session.Start();
        session.OnKeys("amy" + end);
        std::string out;
        for (const auto& chunk : session.TakeOutput()) out += chunk.text;
        EXPECT_EQ(Count(out, "Please enter your name"), 1) << "end " << end.size();
        EXPECT_EQ(Count(out, "Select a game"), 1) << "end " << end.size();
    }
}

TEST_F(SessionTest, ATraderCanBeInTheGameOnlyOnce) {
    Driver bob(game, "bob");
    Session second(game);
    second.Start();
    // The name of a trader already playing is refused at the name prompt.
    second.OnKeys("bob\r");
    std::string out;
    for (const auto& chunk : second.TakeOutput()) out += chunk.text;
    EXPECT_TRUE(Contains(out, "bob is already in the game"));
    // Two name prompts: the first one and the one after the refusal, with no game menu between.
    EXPECT_EQ(Count(out, "Please enter your name"), 2);
    EXPECT_FALSE(Contains(out, "Select a game"));
}

TEST_F(SessionTest, TheSameSeedAndKeysGiveTheSameBytes) {
    // Two games built apart from the same options and fed the same keys, login included, must send
    // identical bytes, so any randomness has to come from the seed.
    auto play = [] {
        Game g(Options());
        Driver d(g, "bob");
        std::string all = d.login();
        for (const std::string& keys : {std::string("2\rs"), std::string("d"),
                                        "cf\r" + std::to_string(g.World().StarDock()) + "\rq", std::string("v")}) {
            all += d.Keys(keys);
        }
        return all;
    };
    EXPECT_EQ(play(), play());
}

TEST_F(SessionTest, DensityScanAndSettingsUseTheGamesWording) {
    Driver bob(game, "bob");
    const std::string scan = Plain(bob.Keys("sd"));
    // Matches each scan line in the explored form "  nnnnn  " or the unexplored "(nnnnn)", with
    // density, warp count, NavHaz and anomaly.
    const std::regex line(R"(Sector(  [ \d]{5}  | \([ \d]{5}\) )==> +\d+  Warps : \d    NavHaz : +\d+%    Anom : (Yes|No)\r)");
    EXPECT_EQ(std::distance(std::sregex_iterator(scan.begin(), scan.end(), line), std::sregex_iterator()), 6) << scan;
    // A 3.34b status screen has no StarDock line; --stardock-in-status gives the 3.14 one of
    // the capture: "         The StarDock is located in sector 993."
    EXPECT_FALSE(Contains(Plain(bob.Keys("v")), "StarDock is located"));
    GameOptions options = Options();
    // stardockInStatus adds it with the dock of the generated world.
    options.stardockInStatus = true;
    Game with(options);
    Driver carol(with, "carol");
    EXPECT_TRUE(Contains(Plain(carol.Keys("v")),
                         "         The StarDock is located in sector " + std::to_string(with.World().StarDock()) + ".\r\n"));
}

TEST_F(SessionTest, TradingHagglesAndThePortFinallyAcceptsOrRefuses) {
    // A port of class 1 to 8 that does not buy Fuel Ore, so the trader buys it there.
    const auto [from, portSector] = NextTo([](const Sector& s) {
        return s.port.present && s.port.portClass >= 1 && s.port.portClass <= 8 && !s.port.Buys(kFuelOre);
    });
    struct Case {
        const char* name;
        std::vector<double> offers;  // fractions of the first quote; 0 = Enter
        const char* expected;
        int quotes;  // how often the port names its price
        bool bought;
    };
    // 0.5 is far below the quote and refused outright; 0.88 brings a counter; three 0.88 offers
    // run into the final offer and a refusal.
    const Case cases[] = {
        {"the quote is taken", {0}, "", 1, true},
        {"far too low", {0.5}, "We're not interested.", 1, false},
        {"a counter-offer, then the port's price", {0.88, 0}, "", 2, true},
        {"haggled to death", {0.88, 0.88, 0.88}, "Our final offer is ", 3, false},
    };
    // What ports selling say when they take an offer, as the captures show it.
    const std::set<std::string> accepted = {
        "(Sigh) Very well, pay up and take them away.", "Agreed, and a pleasure doing business with you!",
        "Cheapskate.  Here, take them and leave me alone.", "I PAID more than that!  But we'll sell them to you anyway.",
        "I could have twice that much in the Androcan Empire, but they're yours.", "I hate haggling, they're all yours.",
        "SOLD!  Come back anytime!", "Very well, we'll take that offer.", "You are a shrewd trader, they're all yours.",
        "You will put me out of business, I'll take your offer."};
    // A new trader for each case, so cargo and the 50,000 credits start fresh.
    int trader = 0;
    for (const Case& c : cases) {
        Driver d(game, "trader" + std::to_string(++trader));
        Player& player = game.Enter("trader" + std::to_string(trader));
        player.sector = portSector;
        const std::string report = Plain(d.Keys("pt"));
        ASSERT_TRUE(Contains(report, "How many holds of Fuel Ore do you want to buy [")) << report;
        std::string text = Plain(d.Keys("10\r"));
        ASSERT_TRUE(Contains(text, "Agreed, 10 units.")) << text;
        std::smatch quote;
        ASSERT_TRUE(std::regex_search(text, quote, std::regex(R"(Your offer \[([\d,]+)\] \? )")));
        const long long first = std::stoll(std::regex_replace(quote[1].str(), std::regex(","), ""));
        std::string all = text;
        for (double fraction : c.offers) {
            // Each offer is the fraction of the first quote rounded down, or a bare Enter for 0,
            // which takes the price in brackets.
            all += Plain(d.Keys((fraction == 0 ? "" : std::to_string(static_cast<long long>(first * fraction))) + "\r"));
        }
        EXPECT_TRUE(Contains(all, c.expected)) << c.name << "\n" << all;
        // The port's quotes are counted in both phrasings, and the final offer comes at most once.
        EXPECT_EQ(Count(all, "We'll sell them for ") + Count(all, "Our final offer is "), c.quotes) << c.name;
        EXPECT_LE(Count(all, "Our final offer is "), 1) << c.name;
        std::smatch said;
        // The line right after the last answered offer and before the P-Probe estimate is the
        // port's reply; the case counts as bought only when that reply is one of the accepting
        // sentences.
        EXPECT_EQ(std::regex_search(all, said, std::regex(R"(credits\.\r\nYour offer \[[\d,]+\] \? [\d,]*\r\n([^\r]+)\r\n<P-Probe)")) &&
                      accepted.count(said[1].str()) == 1,
                  c.bought)
            << c.name << "\n" << all;
        EXPECT_EQ(player.cargo[kFuelOre], c.bought ? 10 : 0) << c.name;
        if (c.bought) {
            // The probe judges every offer; the one taken is within the best price.
            const std::regex probeLine(R"(<P-Probe estimates your offer was (\d+\.\d\d)% of best price>)");
            std::string last;
            // The last probe estimate is kept, belonging to the offer the port took.
            for (std::sregex_iterator it(all.begin(), all.end(), probeLine), end; it != end; ++it) last = (*it)[1].str();
            ASSERT_FALSE(last.empty()) << c.name;
            EXPECT_LE(std::stod(last), 100.0);
            EXPECT_LT(player.credits, 50000);
        } else {
            // No sale leaves the credits untouched.
            EXPECT_EQ(player.credits, 50000) << c.name;
        }
    }
}

TEST_F(SessionTest, TollFightersAskForTheTollAndLetThePayerStay) {
    // A sector with toll fighters and a fighter-free neighbour to arrive from.
    const auto [from, tollSector] = NextTo([](const Sector& s) {
        return s.fighters.count > 0 && s.fighters.mode == FighterMode::kToll;
    });
    // The toll is 2 credits per fighter: 30 fighters ask for 60.
    const int toll = 2 * world.At(tollSector).fighters.count;
    Driver bob(game, "bob");
    Player& player = game.Enter("bob");
    player.sector = from;
    const std::string arrival = Plain(bob.Keys(std::to_string(tollSector) + "\r"));
    EXPECT_TRUE(Contains(arrival, "pay their toll to remain")) << arrival;
    EXPECT_TRUE(Contains(arrival, "Option? (A,D,I,R,P,?):?"));
    // "p" pays and "y" confirms; the prompt then shows the toll sector, so the trader stayed.
    const std::string paid = Plain(bob.Keys("py"));
    EXPECT_TRUE(Contains(paid, "Command [TL=00:00:00]:[" + std::to_string(tollSector) + "]")) << paid;
    EXPECT_EQ(player.credits, 50000 - toll);
}

TEST_F(SessionTest, TransWarpLocksOnOwnFightersAndAsksBeforeABlindJump) {
    int target = 0;
    // The first sector past Federation space that is not adjacent to sector 1 and has no fighters.
    for (int s = Universe::kFedSpaceEnd + 1; s <= world.Size() && !target; ++s) {
        if (!world.Adjacent(1, s) && world.At(s).fighters.count == 0) target = s;
    }
    Driver bob(game, "bob");
    Player& player = game.Enter("bob");
    // 200 holds with 150 Fuel Ore on board for the jump.
    player.holds = 200;
    player.cargo[kFuelOre] = 150;
    // "y" engages the drive; with no fighter of his own at the target, it asks about a blind jump.
    const std::string blind = Plain(bob.Keys(std::to_string(target) + "\ry"));
    EXPECT_TRUE(Contains(blind, "Do you want to engage the TransWarp drive?"));
    EXPECT_TRUE(Contains(blind, "Do you want to make this jump blind?"));
    EXPECT_FALSE(Contains(blind, "Locked"));
    // Declining keeps the trader in sector 1.
    EXPECT_TRUE(Contains(Plain(bob.Keys("n")), "Command [TL=00:00:00]:[1]"));

    // One of bob's own defensive fighters at the target lets the drive lock on.
    world.At(target).fighters = Fighters{1, "bob", FighterMode::kDefensive};
    const std::string locked = Plain(bob.Keys(std::to_string(target) + "\ry"));
    EXPECT_TRUE(Contains(locked, "TransWarp Locked."));
    EXPECT_TRUE(Contains(Plain(bob.Keys("y")), "Command [TL=00:00:00]:[" + std::to_string(target) + "]"));
    // The jump used some of the Fuel Ore.
    EXPECT_LT(player.cargo[kFuelOre], 150);
}

TEST_F(SessionTest, JettisonEmptiesTheHoldsProductByProduct) {
    Driver bob(game, "bob");
    Player& player = game.Enter("bob");
    // Cargo is indexed by product: 30 Fuel Ore, no Organics, 5 Equipment; only non-empty products
    // get a line.
    player.cargo = {30, 0, 5};
    EXPECT_TRUE(Contains(Plain(bob.Keys("j")), "Are you sure you want to jettison all cargo?"));
    const std::string done = Plain(bob.Keys("y"));
    EXPECT_TRUE(Contains(done, " 30 holds of Fuel Ore jettisoned.\r\n  5 holds of Equipment jettisoned.\r\n")) << done;
    EXPECT_EQ(player.EmptyHolds(), player.holds);
}

TEST_F(SessionTest, ComputerPlotArrivesInThePiecesTheGameSends) {
    Driver bob(game, "bob");
    bob.Keys("cf\r");
    // Sent straight to the session so TakeOutput returns the chunks separately instead of the
    // Driver joining them.
    for (char key : std::to_string(world.StarDock()) + "\r") bob.session().OnKeys(std::string(1, key));
    const auto chunks = bob.session().TakeOutput();
    // Header, path and prompt arrive as three chunks, the last two with a delay.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_TRUE(Contains(Plain(chunks[0].text), "The shortest path ("));
    // The path alone: a line after the first LF, and nothing a plot reader mistakes for a prompt.
    const std::string path = Plain(chunks[1].text);
    EXPECT_GT(chunks[1].delayMs, 0);
    // The path chunk starts with the header's colon and line end, then the path from sector 1.
    EXPECT_EQ(path.rfind(":\r\n1 > ", 0), 0u) << path;
    for (const char* word : {"to", "TO", "FM", "Computer"}) EXPECT_FALSE(Contains(path, word)) << word;
    EXPECT_GT(chunks[2].delayMs, 0);
    EXPECT_TRUE(Contains(Plain(chunks[2].text), "Computer command [TL=00:00:00]:[1] (?=Help)? "));
}

TEST_F(SessionTest, InterrogationModeReportsKnownSectorsAndPorts) {
    GameOptions options = Options();
    // knowAll makes every sector and port known, so the listings are complete.
    options.knowAll = true;
    Game everything(options);
    Driver bob(everything, "bob");
    // "c" then "^" enters the computer's interrogation mode, whose prompt is ": " after a line
    // end.
    const std::string entered = bob.Keys("c^");
    EXPECT_EQ(entered.substr(entered.size() - 4), "\r\n: ");
    const std::string sectors = bob.Keys("i");
    // One line per sector plus two more, with no colour sequences at all.
    EXPECT_EQ(Count(sectors, "\r\n"), everything.World().Size() + 2);
    EXPECT_TRUE(Contains(sectors, "\r\n    1     2     3     4     5     6     7\r\n"));
    EXPECT_FALSE(Contains(sectors, "\x1b"));
    const std::string ports = bob.Keys("r");
    // A sector number followed by three product columns of amount and percentage, each up to the
    // next line end.
    const std::regex portLine(R"(\r\n *\d+( [ -] *\d+ +\d+%){3}(?=\r\n))");
    EXPECT_GT(std::distance(std::sregex_iterator(ports.begin(), ports.end(), portLine), std::sregex_iterator()), 100);
    EXPECT_TRUE(Contains(Plain(bob.Keys("q")), "Computer command [TL="));
}

TEST_F(SessionTest, RadioReachesTheOtherTradersWithTheGamesHeader) {
    Driver alice(game, "alice"), bob(game, "bob"), carol(game, "carol");
    // Carol's keys through the computer menu leave her off channel 1, as the last check shows.
    carol.Keys("cn3");
    carol.Keys("2\rqq");
    // "`" opens the Federation comm-link, whose message reaches all other traders.
    alice.Keys("`");
    EXPECT_TRUE(Contains(Plain(alice.Keys("hello there\r")), "Message sent on Federation comm-link."));
    const std::string fed = "Incoming transmission from alice on Federation comm-link:\r\nhello there\r\n\r\n";
    const std::string heard = bob.Take();
    EXPECT_EQ(heard.rfind("\r\x1b[K", 0), 0u);  // the prompt line is cleared first
    EXPECT_TRUE(Contains(Plain(heard), fed + "Command [TL=00:00:00]:[1] (?=Help)? : ")) << Plain(heard);
    EXPECT_TRUE(Contains(Plain(carol.Take()), fed));

    // "'" sends on the radio channel, which bob hears and carol does not.
    alice.Keys("'");
    alice.Keys("on one\r");
    EXPECT_TRUE(Contains(Plain(bob.Take()), "Incoming transmission from alice on channel 1:\r\non one\r\n\r\n"));
    EXPECT_FALSE(Contains(carol.Take(), "Incoming"));
}

// Three warnings, each drawn over the last, then the trader is back at the game server's menu with
// the line open; the same quiet time there, and the server hangs up ("Make your selecion >>>Timed
// out..." in the captured server's log).
TEST_F(SessionTest, InactivityWarnsThreeTimesThenSendsTheTraderBackToTheServerMenu) {
    Driver bob(game, "bob");
    // OnIdle takes the seconds of quiet so far; nothing happens before the warning time.
    const int warn = game.Options().idleWarningSeconds, grace = game.Options().idleGraceSeconds;
    bob.session().OnIdle(warn - 1);
    EXPECT_EQ(bob.Take(), "");
    std::string warned;
    // Three warnings come in the grace period; each redraws the prompt, and two of them are drawn
    // over the one before.
    for (int idle = warn; idle < warn + grace; ++idle) {
        bob.session().OnIdle(idle);
        warned += bob.Take();
    }
    const std::string plain = Plain(warned);
    for (const char* left : {"Sixty", "Thirty", "TEN"}) {
        EXPECT_EQ(Count(plain, std::string("INACTIVITY WARNING: ") + left + " seconds"), 1) << plain;
    }
    EXPECT_EQ(Count(warned, "\x1b[2A\r\x1b[K\x1b[1;31mINACTIVITY WARNING:"), 2);  // redrawn in place
    EXPECT_EQ(Count(plain, "Command [TL="), 3);
    // Still in the game until the grace period ends.
    EXPECT_TRUE(bob.session().InGame());

    // At warn + grace the trader is sent back to the server menu and leaves the list of online
    // traders, but the line stays open.
    bob.session().OnIdle(warn + grace);
    const std::string back = Plain(bob.Take());
    EXPECT_TRUE(Contains(back, "CRITICAL INACTIVITY:")) << back;
    EXPECT_TRUE(Contains(back, "Select a game :")) << back;
    EXPECT_FALSE(bob.session().InGame());
    EXPECT_FALSE(bob.session().Closing());
    EXPECT_TRUE(game.Online().empty());

    // The quiet time keeps counting at the menu; the session closes at another warn + grace, not
    // one second sooner.
    bob.session().OnIdle(2 * (warn + grace) - 1);
    EXPECT_FALSE(bob.session().Closing());
    bob.session().OnIdle(2 * (warn + grace));
    EXPECT_TRUE(bob.session().Closing());
}

// From the captured 3.34b log (multiple_sectors_data), after "Warping to Sector 18964 ":
// "\r\n\r│                    │" "\r│█████               │" "\r│██████████          │"
// "\r│███████████████     │" then 22 backspaces, 22 spaces, "\r" ESC[0m "\n" ESC[3A "\r\n\r\n" and the
// sector display; port-buy shows the same before an autopilot arrival.
TEST_F(SessionTest, MovesDrawTheWarpBarAsThe334bServer) {
    Driver bob(game, "bob");
    // Moves to the first of sector 1's warps.
    const int to = world.At(1).warps.front();
    std::string moved = bob.Keys(std::to_string(to) + "\r");
    const std::string from = std::to_string(to) + " \r\x1b[0m\n";
    const std::string until = "\x1b[1;32mSector  \x1b[33m: \x1b[36m";
    ASSERT_TRUE(Contains(moved, from) && Contains(moved, until)) << Plain(moved);
    // Takes the bytes between the echoed sector number and the next sector header: the bar.
    std::string bar = moved.substr(moved.find(from) + from.size());
    bar = bar.substr(0, bar.find(until) + until.size());
    std::string utf8;
    // That capture is UTF-8, so the CP437 bytes 0xB3 and 0xDB are turned into │ and █ before
    // comparing.
    for (char c : bar) utf8 += c == '\xb3' ? std::string("\u2502") : c == '\xdb' ? std::string("\u2588") : std::string(1, c);
    EXPECT_TRUE(Contains(ReadCapture("mrdon_twist_integration__parsing__multiple_sectors_data.txt.server-utf8.bin"), utf8))
        << utf8;
    // 22 backspaces and 22 spaces wipe the bar, then three lines up and the sector header.
    const std::string wipe = std::string(22, '\b') + std::string(22, ' ') + "\r\x1b[0m\n\x1b[3A\r\n\r\n" + until;
    EXPECT_TRUE(Contains(ReadCapture("mrdon_twist_integration__parsing__port-buy.script.server-cp437.bin"), wipe));
}

// port-buy capture: "...great trading you receive 2 experience point(s).\r\e[0m\n\e[1;5;31mYou have been
// promoted to Private!\r\e[0m\n\r\n\e[32mYou have \e[1;33m374,974..." and info_test: "Trader Name    : Private
// 1st Class mrdon" at 4 points.
TEST_F(SessionTest, GreatTradingPromotesAndTheRankShowsInTheInfoDisplay) {
    // A port selling both Fuel Ore and Organics.
    const auto [from, portSector] = NextTo([](const Sector& s) {
        return s.port.present && s.port.portClass >= 1 && s.port.portClass <= 8 && !s.port.Buys(kFuelOre) &&
               !s.port.Buys(kOrganics);
    });
    (void)from;
    Driver bob(game, "bob");
    Player& player = game.Enter("bob");
    player.sector = portSector;
    // One point, plus two for great trading, makes three: Private in
    // RanksClimbAsTheCapturedPromotions.
    player.experience = 1;
    player.portsDocked.insert(portSector);
    bob.Keys("pt");
    const std::string asked = Plain(bob.Keys("10\r"));
    std::smatch quote;
    ASSERT_TRUE(std::regex_search(asked, quote, std::regex(R"(Your offer \[([\d,]+)\] \? )"))) << asked;
    const long long first = std::stoll(std::regex_replace(quote[1].str(), std::regex(","), ""));
    // Offering exactly the best price the haggle model allows for this port's Fuel Ore margin
    // earns the great-trading bonus.
    const long long best = HaggleBest(first, world.At(portSector).port.margin[kFuelOre], false);
    const std::string done = bob.Keys(std::to_string(best) + "\r");
    const std::string promoted = "\x1b[32mFor your great trading you receive \x1b[1;33m2\x1b[0;32m experience point(s).\r\x1b[0m\n"
                                 "\x1b[1;5;31mYou have been promoted to Private!\r\x1b[0m\n\r\n\x1b[32mYou have \x1b[1;33m";
    EXPECT_TRUE(Contains(ReadCapture("mrdon_twist_integration__parsing__port-buy.script.server-cp437.bin"), promoted));
    EXPECT_TRUE(Contains(done, promoted)) << Plain(done);
    // Declines the next product.
    bob.Keys("0\r");

    // Four points is Private 1st Class; a renamed copy lets the info line be compared with the
    // capture's.
    player.experience = 4;
    Player mrdon = player;
    mrdon.name = "mrdon";
    const std::string info = screens::InfoDisplay(mrdon, game);
    const std::string line = "\x1b[35mTrader Name    \x1b[1;33m: \x1b[0;32mPrivate 1st Class mrdon\r\x1b[0m\n";
    EXPECT_TRUE(Contains(info, line));
    EXPECT_TRUE(Contains(ReadCapture("mrdon_twist_integration__parsing__info_test.script.server-cp437.bin"), line));
}

TEST(Screens, RanksClimbAsTheCapturedPromotions) {
    // 0 and 1 are Civilian, 2 and 3 Private, then each higher rank starts at a power of two from 4
    // on, up to Fleet Admiral at 1 << 30.
    const std::pair<int, const char*> ranks[] = {{0, "Civilian"},       {1, "Civilian"},         {2, "Private"},
                                                 {3, "Private"},        {4, "Private 1st Class"}, {8, "Lance Corporal"},
                                                 {16, "Corporal"},      {32, "Sergeant"},         {64, "Staff Sergeant"},
                                                 {128, "Gunnery Sergeant"}, {1 << 30, "Fleet Admiral"}};
    for (const auto& [points, rank] : ranks) EXPECT_STREQ(screens::RankName(points), rank) << points;
}

// A trader as most players have one: no TransWarp drive, no holo scanner, no psychic probe.
TEST(Screens, ABasicShipAsksNoTransWarpOrScannerQuestionAndHasNoProbe) {
    GameOptions options = Options();
    // basicShip gives a trader no TransWarp drive, holo scanner or psychic probe.
    options.basicShip = true;
    Game game(options);
    Universe& world = game.World();
    Driver bob(game, "bob");
    const std::string scan = Plain(bob.Keys("s"));
    EXPECT_FALSE(Contains(scan, "Holo Scan")) << scan;
    EXPECT_TRUE(Contains(scan, "Relative Density Scan"));
    const std::string info = Plain(bob.Keys("i"));
    EXPECT_TRUE(Contains(info, "LongRange Scan : Density Scanner\r\n"));
    EXPECT_FALSE(Contains(info, "Psychic Probe"));
    EXPECT_FALSE(Contains(info, "TransWarp"));
    EXPECT_TRUE(Contains(Plain(bob.Keys("/")), "TWarp No"));
    // The first sector past Federation space whose shortest path from sector 1 has more than two
    // sectors, none with fighters.
    int far = 0;
    for (int s = Universe::kFedSpaceEnd + 1; s <= world.Size() && !far; ++s) {
        const auto path = world.ShortestPath(1, s);
        bool clear = path.size() > 2;
        for (int hop : path) clear = clear && world.At(hop).fighters.count == 0;
        if (clear) far = s;
    }
    // Typing a sector that is not adjacent offers only the autopilot.
    const std::string plot = Plain(bob.Keys(std::to_string(far) + "\r"));
    EXPECT_FALSE(Contains(plot, "TransWarp")) << plot;
    EXPECT_TRUE(Contains(plot, "Engage the Autopilot?"));
    bob.Keys("n");
    // Moves bob to the first port of class 1 to 8 that does not buy Equipment.
    for (int s = 2; s <= world.Size(); ++s) {
        const Port& port = world.At(s).port;
        if (port.present && port.portClass >= 1 && port.portClass <= 8 && !port.Buys(kEquipment)) {
            game.Enter("bob").sector = s;
            break;
        }
    }
    std::string traded = Plain(bob.Keys("pt"));
    // At most eight steps: the last line decides, Enter taking an offer at an offer prompt and "1"
    // plus Enter answering other questions, until the command prompt returns.
    for (int i = 0; i < 8 && !Contains(traded, "Command [TL"); ++i) {
        const bool offer = Contains(traded.substr(traded.rfind('\n')), "Your offer");
        traded += Plain(bob.Keys(offer ? "\r" : "1\r"));
    }
    EXPECT_TRUE(Contains(traded, "experience point(s).")) << traded;
    // Without a psychic probe no offer is judged.
    EXPECT_FALSE(Contains(traded, "P-Probe")) << traded;
}

// Shipyards in the capture: "Which item do you wish to buy? (A,B,C,Q,?) " and the key typed right after.
TEST_F(SessionTest, TheClassZeroShopAsksAsTheCapturedOne) {
    Player poor;
    // No credits, so the shop shows its questions without prices the trader could pay.
    poor.credits = 0;
    const std::string report = screens::SpecialPortReport(game, poor);
    // The tail after the first line, whose end "\r", ESC, "[0m", "\n" is 6 bytes long.
    const std::string tail = report.substr(report.find("\r\x1b[0m\n") + 6);
    // In the log the tail is followed by the "Q" typed and a line end.
    EXPECT_TRUE(Contains(ReadCapture("mrdon_twdata-objects_src__test__resources__full.log"), tail + "Q\r\x1b[0m\n")) << Plain(tail);
}

// Lines of the captured 3.14 log: "Sector  : 197 in Elffin (unexplored).", "Federals: Captain Zyrain, w/
// 75,000 ftrs," with "in The U.S.S. Intrepid (Martin Ind Federation StarShip)" under it, and "Ports   :
// Percy 1640 Primus, Class 8 (BBB)".
TEST(Screens, SectorDisplaysCarryTheVarietyOfTheCapturedOnes) {
    Universe world(1000, 1);
    Sector& s = world.At(197);
    // Sector 197 is rebuilt bare with the capture's nebula, port and federal, and a viewer who has
    // explored nothing.
    s = Sector{};
    s.number = 197;
    s.nebula = "Elffin";
    s.port.present = true;
    s.port.portClass = 8;
    s.port.name = "Percy 1640 Primus";
    s.federals.push_back({"Captain", "Zyrain", 75000, "The U.S.S. Intrepid"});
    Player viewer;
    viewer.explored.assign(1001, false);
    const std::string shown = screens::SectorDisplay(world, viewer, 197, {});
    const std::string full = ReadCapture("mrdon_twdata-objects_src__test__resources__full.log");
    std::size_t start = 0;
    for (std::size_t end = shown.find('\n'); end != std::string::npos; start = end + 1, end = shown.find('\n', start)) {
        const std::string line = shown.substr(start, end + 1 - start);
        // The warp line differs from the capture's, so every other line is checked on its own.
        if (line.find("Warps to Sector(s)") == std::string::npos) EXPECT_TRUE(Contains(full, line)) << Plain(line);
    }
    // Five line ends in all.
    EXPECT_EQ(Count(Plain(shown), "\r\n"), 5);
    // No capture shows deployed fighters; the forms the assistant reads: "Fighters: 1,000 (belong to
    // your Corp) [Defensive]", "Fighters: 20 (yours) [Toll]".
    s.fighters = {1234, "Kemal", FighterMode::kToll};
    // Fighters of another owner read "belong to", with a thousands separator.
    EXPECT_TRUE(Contains(Plain(screens::SectorDisplay(world, viewer, 197, {})), "\r\nFighters: 1,234 (belong to Kemal) [Toll]\r\n"));
    // An owner equal to the viewer's name reads "yours".
    s.fighters = {20, viewer.name, FighterMode::kDefensive};
    EXPECT_TRUE(Contains(Plain(screens::SectorDisplay(world, viewer, 197, {})), "\r\nFighters: 20 (yours) [Defensive]\r\n"));
    // The generated universe has them too: named spaces, ports with numbers, the dock's patrol.
    Universe generated(2000, 7);
    int named = 0, numbered = 0;
    for (int n = 1; n <= generated.Size(); ++n) {
        named += !generated.At(n).nebula.empty();
        numbered += generated.At(n).port.name.find_first_of("0123456789") != std::string::npos;
    }
    EXPECT_GT(named, 10);
    EXPECT_GT(numbered, 10);
    EXPECT_EQ(generated.At(generated.StarDock()).federals.size(), 1u);
}

// Over the prompt, as captured: "\r\e[K\e[1;36mFleet Admiral Clausewitz\e[0;32m warps out of the
// sector.\r\e[0m\n\r\n" then the prompt again, and "\r\e[KYou recover \e[1;36m16\e[0;35m of your
// turns.\r\e[0m\n\r\n" after the first prompt of a later visit.
TEST_F(SessionTest, TradersSeeADepartureAndAReturningTraderRecoversTurns) {
    Driver alice(game, "alice"), bob(game, "bob");
    // Clears alice's login output, so only what bob's move causes is left.
    alice.Take();
    const int to = world.At(1).warps.front();
    bob.Keys(std::to_string(to) + "\r");
    const std::string seen = alice.Take();
    // Alice sees the departure drawn over her prompt, then her sector 1 prompt again.
    EXPECT_EQ(seen, "\r\x1b[K\x1b[1;36mbob\x1b[0;32m warps out of the sector.\r\x1b[0m\n\r\n" + screens::CommandPrompt(1));
    EXPECT_TRUE(Contains(ReadCapture("mrdon_twdata-objects_src__test__resources__full.log"),
                         "\r\x1b[K\x1b[1;36mFleet Admiral Clausewitz\x1b[0;32m warps out of the sector.\r\x1b[0m\n\r\n"));

    // "q", "y" leaves the game; "t", "n", two spaces for the pauses and Enter come back in.
    bob.Keys("qy");
    const std::string again = bob.Keys("tn  \r");
    const std::string recovered = "\r\x1b[KYou recover \x1b[1;36m1\x1b[0;35m of your turns.\r\x1b[0m\n\r\n" +
                                  screens::CommandPrompt(to);
    // One turn recovered, then the prompt of the sector he left from.
    EXPECT_EQ(again.substr(again.size() - recovered.size()), recovered) << Plain(again);
    EXPECT_TRUE(Contains(ReadCapture("mrdon_twist_integration__parsing__multiple_sectors_data.txt.server-utf8.bin"),
                         "\r\x1b[KYou recover \x1b[1;36m16\x1b[0;35m of your turns.\r\x1b[0m\n\r\n\x1b[35mCommand ["));
    // The recovered turn brings him back to a new trader's turns.
    EXPECT_EQ(game.Enter("bob").turns, Player{}.turns);
}

// The login layer against the captures: the 3.34b server's menu head, password, Who's Playing and
// [Pause] (multiple_sectors_data), the 3.14 server's new-character dialog for "mrdon" with the ship
// named "asdf" (no), then "asd" (yes), its <Quit> back to the game menu and "...Now leaving" (full.log).
TEST_F(SessionTest, TheLoginLayerSpeaksAsTheCapturedServers) {
    GameOptions options = Options();
    // The game asks for the password "abc", which is echoed as stars.
    options.gamePassword = "abc";
    Game locked(options);
    Session session(locked);
    session.Start();
    std::string out;
    // Name, game, pause, play, no log, pause, password, pause, new character yes, own name, ship
    // name refused then "asd" accepted, then quit, confirm and "x" to leave the game menu.
    for (const std::string& keys : {"mrdon\r", "a", " ", "t", "n", " ", "abc\r", " ", "y", "b", "asdf\r", "n", "asd\r",
                                    "y", "q", "y", "x"}) {
        session.OnKeys(keys);
        for (const auto& chunk : session.TakeOutput()) out += chunk.text;
    }
    const std::string v334 = ReadCapture("mrdon_twist_integration__parsing__multiple_sectors_data.txt.server-utf8.bin");
    const std::string v314 = ReadCapture("mrdon_twdata-objects_src__test__resources__full.log");
    const std::pair<const std::string*, std::string> pieces[] = {
        {&v334, "\x1b[2J\x1b[H\x1b[0mTradeWars Game Server                                     "},
        {&v334, "\n\rTWGS v2.20b                                               "},
        {&v334, "\x1b[35m[Pause]\r\x1b[0m\n\r\n   \x1b[36m==\x1b[1m-\x1b[0m- \x1b[1mTrade Wars 2002 \x1b[0m-\x1b[1;36m-\x1b[0;36m==\r\x1b[0m\n"},
        {&v334, "\x1b[35m[Pause]\r\x1b[0m\n\r\n\x1b[1;33mA password is required to enter this game.\r\x1b[0m\n\r\n\x1b[35mPassword? "
                "***\r\x1b[0m\n\r\n\x1b[1;44m                               Who's Playing                                 \r\x1b[0m\n\r\n"},
        {&v314, "\x1b[32mYou were not found in the player database.\r\x1b[0m\n\x1b[1;44mWould you like to start a new character "
                "in this game?  (Type \x1b[0m\x1b[1;33mY\x1b[37;44m or \x1b[0m\x1b[1;33mN\x1b[37;44m) \x1b[0m\x1b[1;36mYes\r\x1b[0m\n\r\n"},
        {&v314, "\x1b[1;33mGreat!\x1b[0;32m You're on your way to becoming a Galactic Power!\r\x1b[0m\n\r\n\x1b[32mNotice: If "
                "you don't play for \x1b[1;33m30\x1b[0;32m days, your ship\r\x1b[0m\n\x1b[32mand your assets will be removed to "
                "make room for someone else.\r\x1b[0m\n\r\n\x1b[1;36mDo you wish to make up a new Alias for your Trader "
                "Name,\r\x1b[0m\n\x1b[1;36mor would you rather use your BBS name of \x1b[33mmrdon?\r\x1b[0m\n\x1b[1;33mUse "
                "\x1b[0;35m(\x1b[32mN\x1b[35m)\x1b[1;33mew Name or \x1b[0;35m(\x1b[32mB\x1b[35m)\x1b[1;33mBS Name \x1b[36m[B] "
                "\x1b[33m? B\r\x1b[0m\n\r\n\r\n\x1b[1;5;31mYour ship is being initialized.\r\x1b[0m\n\r\n\x1b[1;36mYou must now "
                "christen your new "},
        {&v314, "\x1b[1;36mChoose a name carefully as you will have it for a while!\r\x1b[0m\n\r\n\x1b[1;36mWhat do you want "
                "to name your ship? (30 letters)\r\x1b[0m\n\x1b[33masdf\r\x1b[0m\n\r\n\x1b[32masdf\x1b[1;36m is what you want? "
                "No\r\x1b[0m\n\r\n\x1b[1;36mWhat do you want to name your ship? (30 letters)\r\x1b[0m\n\x1b[33masd\r\x1b[0m\n\r\n"
                "\x1b[32masd\x1b[1;36m is what you want? Yes\r\x1b[0m\n\r\n\x1b[1;32mSector  \x1b[33m: \x1b[36m1 \x1b[0;32min "
                "\x1b[1mThe Federation \x1b[30m(unexplored).\r\x1b[0m\n"},
        {&v314, "\x1b[35mConfirmed? (Y/N)? \x1b[1;36mYes\r\x1b[0m\n\r\n\r\n   \x1b[36m==\x1b[1m-\x1b[0m- \x1b[1mTrade Wars 2002 "
                "\x1b[0m-\x1b[1;36m-\x1b[0;36m==\r\x1b[0m\n\r\n   \x1b[1mT \x1b[36m- Play Trade Wars 2002\r\x1b[0m\n"},
        {&v314, "X\r\x1b[0m\n\r\n\x1b[35m...Now leaving \x1b[1;34mTrade Wars 2002 \x1b[0;35mand returning to system.\r\x1b[0m\n\r\n"},
    };
    // Each piece must be in its capture and in what this session sent.
    for (const auto& [capture, piece] : pieces) {
        EXPECT_TRUE(Contains(*capture, piece)) << "not in the capture: " << Plain(piece);
        EXPECT_TRUE(Contains(out, piece)) << "not sent: " << Plain(piece);
    }
    EXPECT_EQ(Count(Plain(out), "[Pause]"), 3);  // title, welcome, Who's Playing: a new trader has no "on today"
    // The ship keeps the second name, the one confirmed.
    EXPECT_EQ(locked.Enter("mrdon").shipName, "asd");
    EXPECT_FALSE(session.Closing());
}

// In the captures the "You have ... credits and ... empty cargo holds." line right before the command
// prompt has its numbers in bright cyan (ESC "[1;36m", 38 times), every other one in bright yellow
// (ESC "[1;33m", 92 times): also when the holds are full and the port's other products are skipped.
TEST_F(SessionTest, TheLastYouHaveLineTakesThePromptsColours) {
    // A class 7 port, which sells all three products.
    const auto [from, portSector] = NextTo([](const Sector& s) { return s.port.present && s.port.portClass == 7; });  // SSS
    (void)from;
    Driver bob(game, "bob");
    Player& player = game.Enter("bob");
    player.sector = portSector;
    // Ten holds, so ten units of Fuel Ore fill them.
    player.holds = 10;
    const std::string report = Plain(bob.Keys("pt"));
    ASSERT_TRUE(Contains(report, "How many holds of Fuel Ore do you want to buy [10]? ")) << report;
    // Ten units and Enter to take the port's price; with the holds full the other products are
    // skipped.
    const std::string done = bob.Keys("10\r\r");
    ASSERT_TRUE(Contains(Plain(done), "Command [TL=")) << Plain(done);
    EXPECT_TRUE(Contains(done, "\x1b[32mYou have \x1b[1;36m")) << Plain(done);
    EXPECT_FALSE(Contains(done, "\x1b[32mYou have \x1b[1;33m")) << Plain(done);
    // Organics is never offered once the holds are full.
    EXPECT_FALSE(Contains(Plain(done), "How many holds of Organics"));
}

}  // namespace
}  // namespace practice
