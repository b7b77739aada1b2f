// One connected player: the game's prompts as a chain of continuations. Every
// prompt names the handler that gets the next key or line, so a screen's flow
// reads top to bottom. Output is queued in chunks; a chunk may wait a few
// milliseconds so the game text arrives in the pieces a real server sends.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "game.h"
#include "screens_evil.h"

namespace practice {

// The scenario planet with this registry number, or null.
ScenarioPlanet* FindPlanet(Game& game, int id);

class Session {
public:
    struct Chunk {
        std::string text;
        int delayMs = 0;  // wait after the chunk before this one
    };

    explicit Session(Game& game);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void Start();                                // after the telnet greeting
    void OnKeys(const std::string& keys);        // data bytes, telnet already removed
    void Notify(const std::string& text);        // a message that interrupts the prompt
    void OnIdle(int idleSeconds);                // called about once a second
    std::vector<Chunk> TakeOutput();
    bool Closing() const { return closing_; }

    const Player* Trader() const { return player_; }
    std::string TraderName() const { return player_ ? player_->name : name_; }
    bool InGame() const { return inGame_; }
    // Waiting at a prompt for a key or a line; the serial counts the prompts drawn.
    bool Waiting() const { return lineMode_ || static_cast<bool>(keyHandler_); }
    int PromptSerial() const { return promptSerial_; }
    // A message arriving while the game waits, as real servers send it: the prompt's line is
    // taken over, the message printed and the prompt drawn again with what was typed so far.
    std::string Redrawn(const std::string& message) const;

private:
    using KeyHandler = std::function<void(char)>;
    using LineHandler = std::function<void(const std::string&)>;

    // Input machinery (session.cpp).
    void AskKey(const std::string& prompt, KeyHandler handler);
    void Again(KeyHandler handler);  // keep waiting at the same prompt
    void AskLine(const std::string& prompt, LineHandler handler, std::size_t maxLength = 60, bool digitsOnly = false,
                 const std::string& typed = "");
    void OnKey(char key);
    void EndLine();
    void Out(const std::string& text);
    void Later(int delayMs);
    void Close();
    static char Upper(char key);
    static std::string Echo(char key);
    static long long Number(const std::string& text, long long fallback);

    // Login (session.cpp).
    void AskName();
    void ServerMenu();
    void ModuleMenu();
    void ShowLog();
    void Pause(std::function<void()> then);
    void AskPassword();
    void WhoIsPlaying();
    void NewCharacter();
    void Alias(char key);
    void ChristenShip();
    void Welcome();
    void EnterGame();
    void LeaveGame();
    void IdleInGame(int idle);

    // Command menu (session_command.cpp).
    void CommandPrompt();
    void OnCommand(char key);
    std::string Display(int sector, bool withWarps = true) const;
    void LongRangeScan();
    void HoloScan();
    void DeployFighters();
    void Jettison();

    // Planets of the scenario (session_planet.cpp).
    void Land();
    void PlanetPrompt(int id);
    void TakeOrLeave(int id, bool colonists);
    void MoveCargo(int id, bool colonists, bool take, int kind);
    void PlanetEvent(int id, const std::string& action, const std::string& product, int qty, int group);
    void TerraLanding();
    void LandOn(int id);
    void PlanetReport(int id);
    void TakeAll(int id);
    void PlanetFighters(int id);
    void Treasury(int id);
    void TransferToOrFrom(int id, const std::string& what, std::function<void(bool)> then);
    void Citadel(int id);
    void PlanetTransporter(int id);
    void PlanetShields(int id);
    void FedComm();
    void Radio();
    void Quit();

    // Moving (session_move.cpp).
    void Move(int target);
    void WarpProgress();
    void WarpTo(int target, std::function<void()> then);
    void PlotCourse(int target);
    void Autopilot(std::vector<int> path, std::size_t index, bool express);
    void TransWarp(int target);
    void Encounter(std::function<void()> then);
    void EncounterPrompt(std::function<void()> then);

    // Computer (session_computer.cpp).
    void ComputerPrompt();
    void OnComputer(char key);
    void CoursePlotter();
    void PhotonLaunch();  // session_explore.cpp
    void Interrogation();
    void OnInterrogation(char key);
    void PersonalSettings();
    void InterrogationPlot();

    // Ports (session_trade.cpp).
    using TradeSteps = std::vector<std::pair<int, bool>>;  // product, trader sells
    void PortMenu();
    void Dock();
    void TradeStep(TradeSteps steps, std::size_t index);
    bool Last(const TradeSteps& steps, std::size_t index) const;
    int Most(const std::pair<int, bool>& step) const;
    void Haggle(TradeSteps steps, std::size_t index, int quantity, long long quote, long long best, int round, bool final,
                long long firstQuote);
    void Probe(long long offer, long long best, bool sells);
    void Recover(Port& port);
    void Settle(const TradeSteps& steps, std::size_t index, int quantity, long long offer, long long best, int round);
    void SpecialPort();
    void StarDock();
    void StarDockPrompt();
    void HardwareEmporium();
    void EmporiumSale(const std::string& item, const char* recordItem, long long price, int capacity, int& owned);  // session_probe.cpp
    void LaunchProbe();

    // Robbery, the ship scan and the transporter (session_evil.cpp).
    void Robbery();
    void Steal(int product);
    void RobCredits();
    void Bust(const char* event, const std::string& fields);
    bool Busts(long long amount, long long scale);
    std::vector<screens::ScannedShip> Ships() const;
    void ShipScan();
    void Transporter();
    void Beam(int number);

    Game& game_;
    Player* player_ = nullptr;
    std::string name_;
    std::vector<Chunk> output_;
    KeyHandler keyHandler_;
    LineHandler lineHandler_;
    bool lineMode_ = false;
    std::string prompt_;  // on screen now; drawn again after a radio message
    int promptSerial_ = 0;
    std::string line_;
    std::size_t maxLength_ = 60;
    bool digitsOnly_ = false;
    int endAbove_ = 0;  // a sector number from this up ends by itself
    bool afterCr_ = false;
    bool closing_ = false;
    bool inGame_ = false;
    bool twgs_ = true;       // at the game server's menus: lines end LF CR
    bool masked_ = false;    // line input echoes '*'
    int warnings_ = 0;       // inactivity warnings shown since the last key
    int idleBase_ = 0;       // idle seconds already spent when the game sent the trader back
};

}  // namespace practice
