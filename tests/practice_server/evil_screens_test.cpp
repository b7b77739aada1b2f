// The robbery menu, the ship scan and the transporter of the practice game.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "scenario.h"
#include "screens_evil.h"
#include "session_driver.h"

namespace practice {
namespace {

using testing::Driver;
using testing::Plain;

// The file is read in binary, so CR and LF bytes compare exactly as stored. A file that cannot be
// opened yields an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ShipScan, ByteForByteAsTheCapturedComputerShowsIt) {
    // full.log, computer command "Z": one ship, "asd", 5,000 fighters, in sector 1.
    const std::string capture = ReadAll(std::string(MORVA_CAPTURES_DIR) + "/mrdon_twdata-objects_src__test__resources__full.log");
    // The one-ship scan must appear byte for byte inside the captured session.
    const std::string scan = screens::ShipScan({{1, 1, true, "asd", 5000, 0, 0, "Trey"}});
    EXPECT_TRUE(Contains(capture, scan)) << Plain(scan);
}

// Two ports that buy Equipment, a trader with a second ship and a port that busts.
class Evil : public ::testing::Test {
protected:
    // Every test starts from the same seeded 120-sector universe.
    Evil() { NewGame(); }
    // A fresh game of the same universe.
    void NewGame() {
        GameOptions options;
        options.sectors = 120;
        options.seed = 21;
        game = std::make_unique<Game>(options);
        ports.clear();
        // The candidates are sectors from 11 up with a class 1 to 8 port, at least 200 of product
        // index 2 (the one s3 steals into cargo[2]) and no fighters.
        for (int s = 11; s <= game->World().Size(); ++s) {
            const Port& p = game->World().At(s).port;
            if (p.present && p.portClass >= 1 && p.portClass <= 8 && p.amount[2] >= 200 &&
                game->World().At(s).fighters.count == 0)
                ports.push_back(s);
        }
        // The record is deleted before each game and again in the destructor, so a test reads only
        // its own events.
        record = ::testing::TempDir() + "evil_screens_record.jsonl";
        std::remove(record.c_str());
    }
    ~Evil() override { std::remove(record.c_str()); }
    void Scenario(int sector, int shipSector, const std::string& busts) {
        // The trader has 50 holds, 100000 experience, alignment 0 and a second ship, number 2, at
        // shipSector with password pw. busts lists the ports that bust every thief.
        ApplyScenario(R"({"traders": {"ann": {"sector": )" + std::to_string(sector) +
                          R"(, "holds": 50, "experience": 100000, "alignment": 0, "ships": [{"number": 2, "sector": )" +
                          std::to_string(shipSector) + R"(, "password": "pw"}]}}, "busts": [)" + busts + "]}",
                      *game);
        // A failed ASSERT here returns only from this helper, not from the test.
        ASSERT_TRUE(game->Events().Open(record));
    }
    std::unique_ptr<Game> game;
    std::vector<int> ports;
    std::string record;
};

TEST_F(Evil, StealingSucceedsWithExperienceAndCostsAlignment) {
    ASSERT_GE(ports.size(), 2u);
    Scenario(ports[0], ports[1], "");
    Driver d(*game, "ann");
    const int turns = d.session().Trader()->turns;
    const std::string steal = Plain(d.Keys("pr\rs3"));
    // Seen in the robbery menu, a successful steal of 20 adds 2 experience and takes alignment
    // from 0 to -4.
    EXPECT_EQ(d.session().Trader()->turns, turns - 1) << "a steal costs a turn";
    EXPECT_TRUE(Contains(steal, "<Thievery>")) << steal;
    EXPECT_TRUE(Contains(steal, "How many holds of Equipment do you want to swipe? [50]")) << steal;
    const std::string done = Plain(d.Keys("20\r"));
    EXPECT_TRUE(Contains(done, "Success!")) << done;
    EXPECT_TRUE(Contains(done, "you receive 2 experience point(s).")) << done;
    const Player& ann = *d.session().Trader();
    EXPECT_EQ(ann.cargo[2], 20);
    EXPECT_EQ(ann.experience, 100002);
    EXPECT_EQ(ann.alignment, -4);
    EXPECT_TRUE(Contains(ReadAll(record), "\"event\": \"steal\", \"sector\": " + std::to_string(ports[0]) +
                                              ", \"product\": \"equipment\", \"qty\": 20, \"result\": \"success\""));
    // Robbing the safe: the credits come aboard.
    const long long credits = ann.credits;
    const std::string rob = Plain(d.Keys("pr\rr"));
    EXPECT_TRUE(Contains(rob, "How many credits do you want to take? [25000]")) << rob;
    EXPECT_TRUE(Contains(Plain(d.Keys("1000\r")), "Success!"));
    EXPECT_EQ(ann.credits, credits + 1000);
    EXPECT_TRUE(Contains(ReadAll(record), "\"event\": \"rob\", \"sector\": " + std::to_string(ports[0]) +
                                              ", \"credits\": 1000, \"result\": \"success\""));
}

TEST_F(Evil, TheScenariosBustingPortBustsEveryThiefWithItsLosses) {
    ASSERT_GE(ports.size(), 2u);
    // The busting port is the trader's own sector, so even one hold is caught: the cargo is lost,
    // 50 holds drop to 45 and experience falls.
    Scenario(ports[0], ports[1], std::to_string(ports[0]));
    Driver d(*game, "ann");
    d.Keys("pr\rs3");
    const Player& ann = *d.session().Trader();
    const std::string bust = Plain(d.Keys("1\r"));
    EXPECT_TRUE(Contains(bust, "Suddenly you're Busted!")) << bust;
    EXPECT_TRUE(Contains(bust, "He arrives shortly and fines you 5 Cargo Holds")) << bust;
    EXPECT_EQ(ann.cargo[2], 0);
    EXPECT_EQ(ann.holds, 45);
    EXPECT_LT(ann.experience, 100000);
    EXPECT_TRUE(Contains(ReadAll(record), "\"qty\": 1, \"result\": \"bust\""));
}

TEST_F(Evil, BustsGrowLikelierWithTheAmountAgainstTheExperience) {
    ASSERT_GE(ports.size(), 2u);
    // Each call plays 20 steals of one size in a fresh game and counts the busts. Before each
    // steal it restores the cargo, the holds, the port's memory of busts and its stock.
    auto busts = [&](int holds) {
        NewGame();
        Scenario(ports[0], ports[1], "");
        Driver d(*game, "ann");
        game->Enlist("ann").experience = 200;
        int count = 0;
        for (int i = 0; i < 20; ++i) {
            game->Enlist("ann").cargo = {};
            game->Enlist("ann").holds = 50;  // a bust costs holds
            game->Enlist("ann").bustedAt.clear();  // and makes the port refuse the next try
            game->World().At(ports[0]).port.amount[2] = 1000;
            count += Contains(Plain(d.Keys("pr\rs3" + std::to_string(holds) + "\r")), "you're Busted");
        }
        return count;
    };
    // Three times the holds over the experience: 1.5 % for one hold against 200 points, 75 % for 50.
    EXPECT_LE(busts(1), 2);
    // Those rates give expected counts of 0.3 and 15 out of 20, so the bounds allow for chance but
    // still separate the two sizes.
    EXPECT_GE(busts(50), 10);
}

TEST_F(Evil, TransporterAsksThePasswordAndKeepsToItsRange) {
    ASSERT_GE(ports.size(), 2u);
    int far = 0;
    for (int p : ports)
        if (game->World().ShortestPath(ports[0], p).size() > 11) far = p;
    Scenario(ports[0], ports[1], "");
    Driver d(*game, "ann");
    const std::string scan = Plain(d.Keys("x"));
    EXPECT_TRUE(Contains(scan, "--<  Available Ship Scan  >--")) << scan;
    // After x opens the scan, a number with no matching ship is refused.
    EXPECT_TRUE(Contains(Plain(d.Keys("7\r")), "That is not an available ship.")) << "no ship 7";
    d.Keys("x2\r");
    EXPECT_TRUE(Contains(Plain(d.Keys("nope\r")), "SECURITY BREACH!"));
    // The right password moves the trader to ship 2's sector, and the typed password is never
    // echoed in clear.
    const std::string beamed = Plain(d.Keys("x2\rpw\r"));
    EXPECT_FALSE(Contains(beamed, "pw\r")) << "the password is echoed as stars";
    EXPECT_EQ(d.session().Trader()->sector, ports[1]);
    EXPECT_TRUE(Contains(ReadAll(record), "\"event\": \"transport\", \"from_ship\": 1, \"to_ship\": 2"));
    if (far) {
        game->ShipsOf("ann").push_back(OtherShip{3, far, 50, {}, 0, ""});
        EXPECT_TRUE(Contains(Plain(d.Keys("x3\r")), " only has a transport range of "));
    }
}

}  // namespace
}  // namespace practice
