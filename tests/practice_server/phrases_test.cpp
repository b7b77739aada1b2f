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
    std::ifstream in(std::string(MORVA_CAPTURES_DIR) + "/phrases.md");
    std::set<std::string> out;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| `", 0) != 0) continue;
        const std::size_t end = line.find("` |", 3);
        if (end != std::string::npos) out.insert(line.substr(3, end - 3));
    }
    return out;
}

// A small game with a thief, a second ship and ports that buy and sell Equipment.
struct World {
    World() {
        GameOptions options;
        options.sectors = 120;
        options.seed = 21;
        game = std::make_unique<Game>(options);
        for (int s = 11; s <= game->World().Size(); ++s) {
            const Port& p = game->World().At(s).port;
            if (p.present && p.portClass >= 1 && p.portClass <= 8 && p.amount[2] >= 200 &&
                game->World().At(s).fighters.count == 0)
                ports.push_back(s);
        }
    }
    // The trader "ann" at `sector` with ship 2 (password "pw") at `shipSector`.
    Driver Trader(int sector, int shipSector, const std::string& busts = "") {
        ApplyScenario(R"({"traders": {"ann": {"sector": )" + std::to_string(sector) +
                          R"(, "holds": 50, "experience": 100000, "alignment": 0, "ships": [{"number": 2, "sector": )" +
                          std::to_string(shipSector) + R"(, "password": "pw"}]}}, "busts": [)" + busts + "]}",
                      *game);
        return Driver(*game, "ann");
    }
    std::unique_ptr<Game> game;
    std::vector<int> ports;
};

struct Screen {
    const char* name;
    std::function<std::string(World&)> show;  // the screen's text, colours and all
    std::vector<std::string> phrases;
};

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"steal",
         [](World& w) {
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             return d.Keys("pr\rs320\r");
         },
         {"<Thievery>", "Do you want instructions (Y/N) [N]?", "One turn deducted,", "(R)ob this port, (S)teal product",
          "furtively about", "Which product?", "to swipe? [", "Success!", "and you receive",
          "For stealing from this port, your alignment"}},
        {"steal more than the port holds",
         [](World& w) {
             Driver d = w.Trader(w.ports[0], w.ports[1]);
             w.game->World().At(w.ports[0]).port.amount[2] = 10;
             return d.Keys("pr\rs320\r");
         },
         {"There aren't that many holds of Equipment at this port!"}},
        {"bust",
         [](World& w) {
             Driver d = w.Trader(w.ports[0], w.ports[1], std::to_string(w.ports[0]));
             return d.Keys("pr\rs310\r");
         },
         {"Suddenly you're Busted!", "Busted!", "He arrives shortly", "For getting caught your alignment went down by"}},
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
    };
    return screens;
}

TEST(Phrases, EveryScreenPrintsTheRealGamesWords) {
    const std::set<std::string> real = RealPhrases();
    ASSERT_FALSE(real.empty()) << "phrases.md not found";
    for (const Screen& screen : Screens()) {
        World world;
        ASSERT_GE(world.ports.size(), 2u);
        const std::string text = Plain(screen.show(world));
        for (const std::string& phrase : screen.phrases) {
            EXPECT_TRUE(real.count(phrase)) << screen.name << ": not a real phrase of phrases.md: " << phrase;
            EXPECT_NE(text.find(phrase), std::string::npos) << screen.name << ": " << phrase << "\n" << text;
        }
    }
}

}  // namespace
}  // namespace practice
