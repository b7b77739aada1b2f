// The shared world of one server run: the universe, the traders (kept in
// memory for the run, so a second login finds the ship where it was left),
// the game clock and the radio that connects the sessions.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "record.h"
#include "rng.h"
#include "universe.h"

namespace practice {

struct Player {
    std::string name;
    std::string shipName = "Practice Run";
    int sector = 1;
    int previousSector = 1;
    long long credits = 50000;
    int turns = 20000;
    int holds = 50;
    std::array<int, 3> cargo{};
    int colonists = 0;
    int fighters = 2500;
    int photons = 0;
    int shields = 400;
    int etherProbes = 5;
    bool psychicProbe = true;
    bool holoScanner = true;
    bool planetScanner = true;  // without one, L in a one-planet sector lands at once
    bool transWarp = true;
    int experience = 0;
    int alignment = 0;
    int ported = 0;
    int logins = 0;
    int radioChannel = 1;
    bool fedCommOn = true;
    bool longDisplay = true;
    std::vector<bool> explored;  // sectors visited, index = sector
    std::set<int> portsDocked;
    std::set<int> bustedAt;  // ports where the trader was caught: they refuse a second try
    int EmptyHolds() const { return holds - cargo[0] - cargo[1] - cargo[2] - colonists; }
};

// A ship of the trader's other than the one flown (number 1), from a scenario.
struct OtherShip {
    int number = 2;
    int sector = 1;
    int holds = 50;
    std::array<int, 3> cargo{};
    int colonists = 0;
    std::string password;
};

// A planet a scenario places; the universe's own planets have no number.
struct ScenarioPlanet {
    int id = 0;
    int sector = 1;
    std::string name;
    std::string owner;
    std::array<int, 3> products{};
    std::array<int, 3> colonists{};  // working on fuel, organics, equipment
    int citadel = 0;
    int shields = 0;
    int fighters = 0;
    long long treasury = 0;
    int room = 1000000;  // most of each product and of each colonist group the planet holds
};

// Terra lands as planet 1 of its sector.
inline constexpr int kTerraId = 1;

struct GameOptions {
    int sectors = 1000;
    std::uint64_t seed = 1;
    int idleWarningSeconds = 300;  // quiet time before the inactivity warning
    int idleGraceSeconds = 60;     // after the warning, until the line is dropped
    bool knowAll = false;          // new traders start with the whole map explored
    // Replies written in random pieces with short pauses, as real servers' data arrives.
    bool split = false;
    std::uint64_t splitSeed = 0;
    std::string gamePassword;          // asked after the welcome when not empty
    bool basicShip = false;            // no TransWarp drive, holo or planet scanner or psychic probe
    bool stardockInStatus = false;     // the status screen names the StarDock sector
    std::vector<std::string> traders;  // already in the player database at start
    // Other players' radio, FedComm, turn recoveries, fighter reports and ships warping in,
    // put between the lines of replies at random.
    bool chatter = false;
    std::uint64_t chatterSeed = 0;
    // Messages that arrive while the game waits at a prompt, which it then draws again.
    bool redraw = false;
    std::uint64_t redrawSeed = 0;
    // Other players' names, planets and beacons read like the game's prompts.
    bool hostileNames = false;
};

class Session;

class Game {
public:
    explicit Game(const GameOptions& options);

    const GameOptions& Options() const { return options_; }
    Universe& World() { return universe_; }
    const Universe& World() const { return universe_; }

    Player& Enter(const std::string& name);  // finds or creates the trader, counts a login
    bool Known(const std::string& name) const { return players_.count(name) > 0; }
    Player& Enlist(const std::string& name);  // creates the trader without a login

    void Join(Session* session);
    void Leave(Session* session);
    const std::vector<Session*>& Online() const { return online_; }

    // Radio: delivered to every other trader in the game who listens.
    void FedComm(const Session& from, const std::string& text);
    void SubSpace(const Session& from, int channel, const std::string& text);

    // The game clock moves one second per command, so answers repeat exactly.
    void Tick() { ++clock_; }
    std::string Now() const;

    std::string& LastTraderAt(int sector) { return portLog_[sector]; }
    std::int64_t Clock() const { return clock_; }

    // What the game leaves to chance while playing (counter-offers), seeded with the universe.
    Rng& Chance() { return chance_; }
    // The event record; a closed one writes nothing.
    Record& Events() { return record_; }

    std::vector<OtherShip>& ShipsOf(const std::string& trader) { return ships_[trader]; }
    std::vector<ScenarioPlanet>& Planets() { return planets_; }
    std::set<int>& Busts() { return busts_; }
    long long& TerraColonists() { return terraColonists_; }
    // The number of the ship the trader flies (1 until a transport) and its password.
    int& FlownShip(const std::string& trader) { return flown_[trader]; }
    std::string& FlownPassword(const std::string& trader) { return flownPassword_[trader]; }

private:
    GameOptions options_;
    Universe universe_;
    std::map<std::string, Player> players_;
    std::vector<Session*> online_;
    std::int64_t clock_;
    std::map<int, std::string> portLog_;
    Rng chance_;
    Record record_;
    std::map<std::string, std::vector<OtherShip>> ships_;
    std::vector<ScenarioPlanet> planets_;
    std::set<int> busts_;
    long long terraColonists_ = 100000;
    std::map<std::string, int> flown_;
    std::map<std::string, std::string> flownPassword_;
};

}  // namespace practice
