// The auto explorer: in every sector a density scan (and a holo scan), the adjacent sectors scored
// from it, a port traded on the way with a fixed haggle, a toll fighter dropped, enemy fighters
// paid or attacked, and on to the best sector. Every key waits for its prompt across chunks; the
// screen a Command prompt ends is read whole, whatever chunks carried it.
//
//   GO -> "i" -> Command: "s" (+ "d" at the scan choice) -> Command: the scan scored;
//   [holo "s" "h" -> Command] [port "p" "t", quantities and offers -> Command]
//   [toll "f" "1" "t" -> Command] -> "m" sector -> arrival (fighters, tolls) -> Command ...
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "program_state.h"
#include "prompt_scanner.h"
#include "user_side.h"

namespace morva::exploration {

enum class FighterHandling { PayAll, AttackAll, PayBelow10, PayBelow100 };
enum class TollFighter { None, Corporate, Personal };

// The boxes of the Auto Explore window, with their defaults.
struct ExploreOptions {
    bool avoidNavHaz = true;
    bool avoidPlanets = false;
    bool avoidFighter = true;
    bool avoidPlayer = false;
    bool avoidPort = false;
    bool avoidLimpet = true;
    bool onlyEmpty = false;        // "Only Enter Empty Sectors, otherwise STOP"
    bool onlyPortsBeacons = false; // "Enter Only With Ports, Beaconsor Nothing in Sector"
    FighterHandling fighters = FighterHandling::PayAll;
    bool holoScan = true;
    bool portAndTrade = true;
    bool haggle = true;
    TollFighter tollFighter = TollFighter::None;
};

struct ScanEntry {
    std::string sector;
    bool unexplored = false;
    std::string density;
    int warps = 0;
    std::string navHaz;
    int score = 0;
};

// The entries of a "Relative Density Scan" (at most six), unscored.
std::vector<ScanEntry> ParseDensityScan(std::string_view scan);
// Scores the entries against the recent sectors (slots 1 to 19 compared) and the avoid boxes.
void ScoreEntries(std::vector<ScanEntry>& entries, const std::vector<std::string>& recent, const ExploreOptions& o);
// The index of the entry to enter, or -1 when none may be entered.
int ChooseEntry(const std::vector<ScanEntry>& entries, const ExploreOptions& o);
// The fixed haggle: the offer for round 1..4 from the quoted price, the port buying (the ship
// sells) or selling; nothing past round 4 or without a price.
std::optional<long long> ExploreOffer(const std::string& priceText, int round, bool portBuys);

class AutoExplorer {
public:
    using Send = std::function<void(const std::string&)>;
    AutoExplorer(ProgramState& state, UserSide& user, Send send);

    ExploreOptions options;  // read on every pass: changes take effect at once
    // Headless runs: stop quietly at the Command prompt after this many moves (0: never).
    int maxMoves = 0;
    bool MovesDone() const { return movesDone_; }

    // "GO": clears the run's memory and sends "i" (through starter when set).
    void Go();
    void Pass();
    void killautoexplore();
    bool Running() const { return running_; }
    int Moves() const { return moves_; }
    // Why it stopped on its own ("" while running or after a kill from outside).
    const std::string& StopMessage() const { return stopMessage_; }
    std::function<void()> starter;

private:
    enum Event {
        kCommand = 1, kScanChoice, kHowManyFighters, kFighterKind, kFighterCorp, kTollOffer, kDefensive,
        kAttackAmount, kSellQty, kBuyQty, kOffer, kNotInterested, kStopHere, kAutopilot, kWarpTo, kPortChoice,
        kNoTurns, kFerrengi, kDensityOnly,
    };
    enum class Step { None, Scan, Holo, Port, Toll, Move };

    void OnCommand();
    void Evaluate(const std::string& screen);
    void Stop(const std::string& title, const std::string& message);
    void SendKeys(const std::string& keys) { send_(keys); }
    bool PortUnsuitable() const;
    int Enemies(const std::string& screen) const;

    ProgramState& state_;
    UserSide& user_;
    Send send_;
    automation::PromptScanner scanner_;
    std::string screen_;  // game text since the last Command prompt
    bool running_ = false;
    int phase_ = 0;  // Command prompts since the move
    bool portHere_ = false;
    std::string nextSector_;
    std::vector<std::string> recent_;
    int scanRetries_ = 0;
    int cargoProduct_ = 0;
    bool refused_ = false;
    bool tollPaid_ = false;  // paid in this encounter; a second demand means it was refused
    std::string priceText_;
    int haggleRound_ = 0;
    bool portBuys_ = false;
    Step step_ = Step::None;
    int moves_ = 0;
    bool moving_ = false;
    bool movesDone_ = false;
    std::string stopMessage_;
};

}  // namespace morva::exploration
