// Each screen of the practice game against the real game's words: phrases.md is the fixture, and
// every phrase a row names must be one of its "Real phrase" cells and appear in the screen's text
// once the colour codes are removed.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "scenario.h"
#include "session_driver.h"

namespace practice {
namespace {

using testing::Driver;
using testing::Plain;

// The first cell of each table row of phrases.md, without its backquotes.
std::set<std::string> RealPhrases() {
    // Reads phrases.md from the captures directory; if the file is missing, the loop reads nothing
    // and the set stays empty, which the test's ASSERT_FALSE reports as "phrases.md not found".
    std::ifstream in(std::string(MORVA_CAPTURES_DIR) + "/phrases.md");
    std::set<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        // Only lines that start exactly with "| `" count as rows whose first cell is a quoted
        // phrase, so header rows, separator rows and prose are skipped.
        if (line.rfind("| `", 0) != 0) continue;
        // The cell ends at the first "` |" found from index 3, just past the opening "| `"; a row
        // with no such closing is dropped.
        const std::size_t end = line.find("` |", 3);
        // For "| `Busted!` | ...", the end is 10, so substr(3, 7) inserts "Busted!"; a phrase that
        // appears in several rows is kept once by the set.
        if (end != std::string::npos) out.insert(line.substr(3, end - 3));
    }
    return out;
}

// A small game with a thief, a second ship and ports that buy and sell Equipment.
struct World {
    // Each World builds a fresh 120-sector game from seed 21, so every screen starts from the same
    // map whatever earlier screens did to theirs.
    World() {
        GameOptions options;
        options.sectors = 120;
        options.seed = 21;
        game = std::make_unique<Game>(options);
        // Sectors 1 to 10 are skipped; a port qualifies when it is class 1 to 8, holds at least
        // 200 of product index 2 (Equipment in the steal screens) and has no fighters, and the
        // test needs two of them.
        for (int s = 11; s <= game->World().Size(); ++s) {
            const Port& p = game->World().At(s).port;
            if (p.present && p.portClass >= 1 && p.portClass <= 8 && p.amount[2] >= 200 &&
                game->World().At(s).fighters.count == 0)
                ports.push_back(s);
        }
    }
    // The trader "ann" at `sector` with ship 2 (password "pw") at `shipSector`.
    Driver Trader(int sector, int shipSector, const std::string& busts = "") {
        // Builds the scenario JSON by concatenation: ann at `sector` with 50 holds, 100000
        // experience, alignment 0 and ship 2 at `shipSector`. `busts` is pasted raw into the
        // "busts" array, so a caller passes sector numbers such as "37", and the empty default
        // gives an empty array.
        return Play(R"({"traders": {"ann": {"sector": )" + std::to_string(sector) +
                    R"(, "holds": 50, "experience": 100000, "alignment": 0, "ships": [{"number": 2, "sector": )" +
                    std::to_string(shipSector) + R"(, "password": "pw"}]}}, "busts": [)" + busts + "]}");
    }
    // ApplyScenario edits the shared game in place before the driver for "ann" is made, so direct
    // changes to w.game made afterwards act on the same world the driver plays.
    Driver Play(const std::string& scenario) {
        ApplyScenario(scenario, *game);
        return Driver(*game, "ann");
    }
    // "ann" with 60 holds (20 of Equipment, 10 of colonists) above planet 7 at ports[0]: 100 Fuel Ore,
    // a level 2 citadel, room for 200 of each and 198 colonists on Fuel Ore.
    Driver AbovePlanet(const std::string& ship = "full", int citadel = 2) {
        // Planet 7 is put in ports[0], where ann also starts, so the keys can land at once without
        // a move.
        const std::string at = std::to_string(ports[0]);
        return Play(R"({"traders": {"ann": {"sector": )" + at + R"(, "holds": 60, "ship": ")" + ship +
                    R"(", "cargo": {"equipment": 20, "colonists": 10}}}, "planets": [{"id": 7, "sector": )" + at +
                    R"(, "name": "Home", "fuel": 100, "citadel": )" + std::to_string(citadel) +
                    R"(, "room": 200, "colonists": {"fuel": 198}}]})");
    }
    // A sector more than one hop from ports[0], with no fighters on it.
    int Far() {
        // Walks down from the highest sector to 11 and returns the first one whose shortest path
        // from ports[0] lists more than two sectors and which has no fighters; it returns 0 when
        // none qualifies.
        for (int s = game->World().Size(); s > 10; --s)
            if (game->World().ShortestPath(ports[0], s).size() > 2 && game->World().At(s).fighters.count == 0) return s;
        return 0;
    }
    // A sector next to ports[0] guarded by bob's fighters.
    int Guarded(FighterMode mode) {
        // Takes the first warp out of ports[0] and replaces its fighters with 10 of bob's in the
        // given mode, so typing that sector's number from ports[0] moves straight into them.
        const int there = game->World().At(ports[0]).warps.front();
        game->World().At(there).fighters = Fighters{10, "bob", mode};
        return there;
    }
    std::unique_ptr<Game> game;
    std::vector<int> ports;
};

struct Screen {
    const char* name;
    // Called with a fresh World; its result keeps the escape codes, and the test strips them with
    // Plain for the phrase and absent checks.
    std::function<std::string(World&)> show;  // the screen's text, colours and all
    std::vector<std::string> phrases;
    std::vector<std::string> absent = {};  // old words the real game does not print there
    // Searched for in the unstripped bytes, so colour and blink codes can be checked.
    std::vector<std::string> raw = {};     // colours the real game's text carries
};

const std::vector<Screen>& Screens() {
    // A function-local static, built on the first call; the lambdas hold no state and take the
    // World by reference, so each run acts on the world the test passes in.
    static const std::vector<Screen> screens = {
        {"steal",
         [](World& w) {
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             // The keys go to the driver as typed input, with \r for Enter; the returned text is
             // everything the game printed in answer.
             return d.Keys("pr\rs320\r");
         },
         {"<Thievery>", "Do you want instructions (Y/N) [N]?", "One turn deducted,", "(R)ob this port, (S)teal product",
          "furtively about", "Which product?", "to swipe? [", "Success!", "and you receive",
          "For stealing from this port, your alignment"}},
        {"steal more than the port holds",
         [](World& w) {
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             // Cutting Equipment to 10 after the scenario is applied lets the same keys as the
             // "steal" screen ask for more than the port holds.
             w.game->World().At(w.ports[0]).port.amount[2] = 10;
             return d.Keys("pr\rs320\r");
         },
         {"There aren't that many holds of Equipment at this port!"}},
        {"bust",
         [](World& w) {
             // ports[0] is listed in the scenario's busts, which this screen's phrases tie to
             // getting caught there.
             Driver d = w.Trader(w.ports[0], w.ports[1], std::to_string(w.ports[0]));
             return d.Keys("pr\rs310\r");
         },
         {"Suddenly you're Busted!", "Busted!", "He arrives shortly", "For getting caught your alignment went down by"}},
        {"stealing and robbing where the trader was caught",
         [](World& w) {
             Driver d = w.Trader(w.ports[0], w.ports[1], std::to_string(w.ports[0]));
             // After the bust, the keys enter the port again twice, once to steal and once to rob,
             // so that both reminders of the earlier bust are printed.
             return d.Keys("pr\rs310\rpr\rspr\rr");
         },
         {"(You suddenly remember that you were caught stealing here before)",
          "(You realize the guards saw you last time!)"}},
        {"rob",
         [](World& w) {
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             return d.Keys("pr\rr1000\r");
         },
         {"The Trade Journals estimate this port has in excess of", "For robbing this port, your alignment"}},
        {"transporter",
         [](World& w) {
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             return d.Keys("x2\rnope\r");
         },
         {" has a transport range of ", "Choose which ship to beam to (Q=Quit) ", "Enter the password for",
          "SECURITY BREACH! Invalid Password, unable to link transporters."}},
        {"planet: land, leave and take",
         [](World& w) {
             Driver d = w.AbovePlanet();
             return d.Keys("l7\rtnl3\rtnt1\rsnl25\rsnl1\rdq");
         },
         {"<Preparing ship to land on planet surface>", "Registry# and Planet Name",
          "Land on which planet <Q to abort> ? ", "Landing sequence engaged...", "Planet #",
          "2 Build 1   Product    Amount     Amount     Maximum",
          "  Item    Colonists  Colonists    Daily     Planet      Ship      Planet", "Fighters        N/A",
          "Planet has a level", "Planetary Defense Shielding Power Level =", "Planet command (?=help) [D]", "<Take/Leave Products>", "(L)eave or (T)ake Product? [T]",
          "Which product are you leaving?", "How many holds of Equipment do you want to leave",
          "How many holds of Fuel Ore do you want to take ([50] empty holds) ?", "You load the ",
          "<Load/Unload Colonists>", "Which production group are you changing?",
          "How many groups of Colonists do you want to leave", "The Colonists disembark to ",
          "They don't have room for that many ", "Blasting off from"}},
        {"planet: a number that is no planet",
         [](World& w) {
             Driver d = w.AbovePlanet();
             // 99 is not the id of any planet in this world, which only has planet 7.
             return d.Keys("l99\r");
         },
         {"Invalid registry number, landing aborted."}},
        {"planet: take all",
         [](World& w) {
             Driver d = w.AbovePlanet();
             return d.Keys("l7\ra");
         },
         {"<Take all>", "You load the "}},
        {"planet: fighters",
         [](World& w) {
             Driver d = w.AbovePlanet();
             return d.Keys("l7\rfl100\rft\r");
         },
         {"Do you wish to (L)eave or (T)ake Fighters? [T]", "How many Fighters do you want to take"}},
        {"planet in FedSpace",
         [](World& w) {
             // Sector 2 lies in FedSpace, so asking for a citadel on planet 8 there gets the
             // refusal.
             Driver d = w.Play(R"({"traders": {"ann": {"sector": 2}}, "planets": [{"id": 8, "sector": 2, "name": "Fed"}]})");
             return d.Keys("l8\rc");
         },
         {"Citadels are not allowed in FedSpace."}},
        {"planet: one planet and no planet scanner",
         [](World& w) {
             // With the "basic" ship and one planet in the sector, landing goes straight in
             // without the planet prompt, which the absent list checks.
             Driver d = w.AbovePlanet("basic");
             return d.Keys("l");
         },
         {"Landing sequence engaged...", "Planet #", "Planet command (?=help) [D]"},
         {"Land on which planet"}},
        {"Terra with full holds",
         [](World& w) {
             // All 50 holds are full of Fuel Ore, which gives the "[0] empty holds" in the
             // colonist prompt.
             Driver d = w.Play(R"({"traders": {"ann": {"sector": 1, "holds": 50, "cargo": {"fuel": 50}}}})");
             return d.Keys("l1\rt\r");
         },
         {"<Land on Terra>", "colonists ready to leave Terra.", "Do you wish to (L)eave or (T)ake Colonists?",
          "How many groups of Colonists do you want to take ([0] empty holds)"}},
        {"Terra",
         [](World& w) {
             Driver d = w.Play(R"({"traders": {"ann": {"sector": 1, "holds": 50}}, "terra": {"colonists": 60}})");
             // Terra has 60 colonists, so asking for 70 prints "There aren't that many on Terra!";
             // the second landing takes the default with a bare Enter.
             return d.Keys("l1\rt70\rl1\rt\r");
         },
         {"There aren't that many on Terra!", "The Colonists file aboard your ship, eager to head out.",
          "You return to your ship and leave the planet."}},
        {"toll fighters",
         [](World& w) {
             // The guarded sector is a warp out of ports[0], where Trader puts ann, so its number
             // alone is a one-hop move.
             const int there = w.Guarded(FighterMode::kToll);
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             return d.Keys(std::to_string(there) + "\ra");
         },
         {"You have to destroy the fighters or pay", "Your fighters: ", "<Attack>",
          "How many fighters do you wish to use"}},
        {"defensive fighters",
         [](World& w) {
             const int there = w.Guarded(FighterMode::kDefensive);
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             return d.Keys(std::to_string(there) + "\r");
         },
         {"You have to destroy the fighters to remain", "Option? (A,D,I,R,?):?"}},
        {"deploying fighters",
         [](World& w) {
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             return d.Keys("f10\r");
         },
         {"Should they be (D)efensive, (O)ffensive or Charge a (T)oll ?"}},
        {"moves and plots",
         [](World& w) {
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             return d.Keys("m\rcf\r" + std::to_string(w.ports[1]) + "\r^f\r" + std::to_string(w.ports[1]) +
                           "\rf1\r99999\rqq");
         },
         {"To which Sector ?", "What is the starting sector", "The shortest path (", "FM > ", "  TO > ",
          "*** Error - No route within"}},
        {"port menu of an evil trader",
         [](World& w) {
             Driver d = w.Play(R"({"traders": {"ann": {"sector": )" + std::to_string(w.ports[0]) +
                               R"(, "alignment": -100}}})");
             return d.Keys("pq");
         },
         {"<R> Rob this Port", "Enter your choice [T] ?"}},
        {"TransWarp",
         [](World& w) {
             // Far() is picked before the scenario; ann's own 10 fighters there give TransWarp its
             // locating beam, and "yn" engages and then declines at the final question.
             const int far = w.Far();
             Driver d = w.Play(R"({"traders": {"ann": {"sector": )" + std::to_string(w.ports[0]) +
                               R"(, "cargo": {"fuel": 50}}}, "fighters": [{"sector": )" + std::to_string(far) +
                               R"(, "owner": "ann", "count": 10}]})");
             const std::string locked = d.Keys("m" + std::to_string(far) + "\ryn");
             // Enlist gives access to ann, and emptying her cargo removes the 50 Fuel Ore, so the
             // second jump, to ports[1], fails for lack of fuel.
             w.game->Enlist("ann").cargo = {};
             // The two outputs are joined so that one phrase list covers both the locked attempt
             // and the refused one.
             return locked + d.Keys("m" + std::to_string(w.ports[1]) + "\ry");
         },
         {"Do you want to engage the TransWarp drive?", "hops away from here.",
          "Locating beam pinpointed, TransWarp Locked.", "All Systems Ready, shall we engage?",
          "TransWarp Drive shutting down.", "You do not have enough Fuel Ore to make the jump."}},
        {"TransWarp blind",
         [](World& w) {
             const int far = w.Far();
             Driver d = w.Play(R"({"traders": {"ann": {"sector": )" + std::to_string(w.ports[0]) +
                               R"(, "cargo": {"fuel": 50}}}})");
             // This scenario places no fighters at the far sector, so there is no beam and the
             // game asks about a blind jump.
             return d.Keys("m" + std::to_string(far) + "\ryy");
         },
         {"No locating beam found", "Do you want to make this jump blind?", "TransWarp Drive Engaged!"}},
        {"citadel",
         [](World& w) {
             Driver d = w.AbovePlanet("full", 2);
             return d.Keys("l7\rcbgqtt100\rq");
         },
         {"<Enter Citadel>", "Citadel treasury contains", "Citadel command (?=help)",
          "This Citadel does not have a Transporter installed.",
          "Transfer To or From the Planetary Shield System (T/F) [T]?", "and the Shield System",
          "Transfer To or From the Treasury (T/F)",
          "You leave the citadel and return to your ship."}},
        {"no citadel",
         [](World& w) {
             Driver d = w.AbovePlanet("full", 0);
             return d.Keys("l7\rcn");
         },
         {"Do you wish to construct one?"}},
        {"planetary TransPort",
         [](World& w) {
             Driver d = w.AbovePlanet("full", 4);
             // Sets the first product of the last planet added, planet 7 here, to 1, so that after
             // 99999 fails on range the jump to Far() meets the fuel refusal.
             w.game->Planets().back().products[0] = 1;
             return d.Keys("l7\rcb99999\rb" + std::to_string(w.Far()) + "\r");
         },
         {"Beam to what sector? (U=Upgrade Q=Quit)", "This planetary transporter does not have the range.",
          "This planet does not have enough Fuel Ore to transport you."}},
        {"planetary TransPort declined",
         [](World& w) {
             Driver d = w.AbovePlanet("full", 4);
             // ports[1] is a sector this transporter reaches, so the game gets to its final
             // question and "n" turns it down.
             return d.Keys("l7\rcb" + std::to_string(w.ports[1]) + "\rn");
         },
         {"All Systems Ready, shall we engage?", "Transporter shutting down."}},
        {"a probe destroyed",
         [](World& w) {
             const int there = w.Guarded(FighterMode::kDefensive);
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             return d.Keys("e" + std::to_string(there) + "\r");
         },
         {"Probe entering sector : ", "Probe Destroyed!"},
         {},
         {"\x1b[1;5;31mProbe Destroyed!"}},
        {"Hardware Emporium",
         [](World& w) {
             // Puts ann at StarDock with 100000 credits so the Hardware Emporium offers Photon
             // Missiles.
             Driver d = w.Play(R"({"traders": {"ann": {"sector": )" + std::to_string(w.game->World().StarDock()) +
                               R"(, "credits": 100000}}})");
             return d.Keys("ps hp");
         },
         {"<Hardware Emporium> So what are you looking for (?)", "We sell them for",
          "How many Photon Missiles do you want"}},
    };
    return screens;
}

TEST(Phrases, EveryScreenPrintsTheRealGamesWords) {
    const std::set<std::string> real = RealPhrases();
    // An empty set means the fixture was not read, and then every phrase check would fail for that
    // reason alone.
    ASSERT_FALSE(real.empty()) << "phrases.md not found";
    for (const Screen& screen : Screens()) {
        // A new World for each screen keeps scenario edits and moves from leaking between screens.
        World world;
        // Several screens use ports[1], so fewer than two qualifying ports stops the test here.
        ASSERT_GE(world.ports.size(), 2u);
        const std::string shown = screen.show(world);
        const std::string text = Plain(shown);
        for (const std::string& phrase : screen.phrases) {
            // Each expected phrase must be a recorded real phrase, so a screen cannot expect
            // wording that phrases.md does not hold.
            EXPECT_TRUE(real.count(phrase)) << screen.name << ": not a real phrase of phrases.md: " << phrase;
            // Searches the colour-stripped text and prints that whole text when the phrase is
            // missing.
            EXPECT_NE(text.find(phrase), std::string::npos) << screen.name << ": " << phrase << "\n" << text;
        }
        for (const std::string& bytes : screen.raw)
            EXPECT_NE(shown.find(bytes), std::string::npos) << screen.name << ": " << Plain(bytes);
        for (const std::string& old : screen.absent)
            EXPECT_EQ(text.find(old), std::string::npos) << screen.name << ": " << old << "\n" << text;
    }
}

}  // namespace
}  // namespace practice
