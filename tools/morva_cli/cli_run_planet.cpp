/*
 * Turns the planet requests of a session's --run (colonize, move-resources, move-colonists,
 * buydump, shields) into headless runs. The Parse functions read the name=value pairs into the
 * planet automations' settings and apply the same form checks as the windows. On a failed check
 * they throw std::invalid_argument with the message, which CheckPlanetRun catches and
 * MakePlanetRun lets escape. One PlanetRun class drives any of them through four hooks (start,
 * active, outcome, kill), which MakePlanetRun binds to the chosen automation inside the run's own
 * PlanetAutomations. The run starts at the first Command prompt once the session reports ready.
 */
#include "cli_run_planet.h"

#include <functional>
#include <map>
#include <stdexcept>

#include "planet_hooks.h"
#include "stream_engine.h"

namespace morva::cli {

// Help text for the planet automations: each name is followed by its name=value options and
// defaults.
const char* const kPlanetRunHelp =
    "  colonize      colonists from Terra to a planet of the home sector (the ship starts there, holds empty)\n"
    "      home=SECTOR      the home sector (default: the current sector)\n"
    "      planet=ID        the planet receiving the colonists\n"
    "      times=N          loads (default 300)\n"
    "      product=P        the production group: fuel, organics or equipment (default fuel)\n"
    "      go=HOW           to Terra: transwarp, transport (the planet's TransPort) or warp (default transwarp)\n"
    "      back=HOW         back home: transwarp or warp (default transwarp)\n"
    "      jump=SECTOR      jump there first, then on to sector 1 (default 0: straight to Terra)\n"
    "      fuel=N|AUTO      Fuel Ore to take each time (default AUTO: from course plots)\n"
    "      fuelplanet=ID    take the Fuel Ore from this planet of the sector (default: planet)\n"
    "  move-resources  one product from one planet of the sector to another, as much as the holds take\n"
    "      from=ID  to=ID   the two planets\n"
    "      product=P        fuel, organics or equipment\n"
    "      times=N          loads (default 30)\n"
    "      fromsector=SECTOR  tosector=SECTOR   planets in two sectors: the ship starts in fromsector\n"
    "                       and travels by autopilot between them\n"
    "  move-colonists  colonists from a production group of one planet to a group of another\n"
    "      from=ID  to=ID   the two planets\n"
    "      fromgroup=P  togroup=P   fuel, organics or equipment\n"
    "      times=N          loads (default 30)\n"
    "      fromsector=SECTOR  tosector=SECTOR   as for move-resources\n"
    "  buydump       buy a load at a port and leave it on a planet, again; the next product when the port runs out\n"
    "      product=P        fuel, organics or equipment\n"
    "      planet=ID        the planet\n"
    "      times=N          loads\n"
    "      port=current|SECTOR   the port is in the planet's sector (default) or in that sector\n"
    "      planetsector=SECTOR   the planet's sector (needed with the port elsewhere)\n"
    "      haggle=best|worst|asking  Best Price (default), Worst Price (overpay), Asking Price\n"
    "      overpay=N        Worst Price pays N percent over the asking price: 5 to 35 in fives (default 35)\n"
    "  shields       buy shields at a class 0 port and move them into the planet's citadel, again\n"
    "      planet=ID  times=N  port=current|SECTOR  planetsector=SECTOR   as for buydump\n"
    "      shields=N        shields to buy each time (default 100; a tenth as many units reach the planet)\n";

namespace {

// Throws the message for the caller's catch; being noreturn lets Group end without a return
// statement.
[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

// Production group numbers: fuel 1, organics 2, equipment 3. name only shapes the message, e.g.
// Group("togroup", "ore") fails with "togroup must be fuel, organics or equipment".
int Group(const std::string& name, const std::string& value) {
    if (value == "fuel") return 1;
    if (value == "organics") return 2;
    if (value == "equipment") return 3;
    Bad(name + " must be fuel, organics or equipment");
}

// Absent values keep the ColonizeSettings defaults. Two exceptions: home falls back to
// currentSector, and planet is read with [], so a missing one becomes an empty string for the form
// check. go maps transwarp 1, transport 2, warp 3; back maps transwarp 1, warp 2; any other word
// maps to 0 and is refused.
planets::ColonizeSettings ParseColonize(const RunRequest& r, const std::string& currentSector) {
    auto v = RunValues(r, {"home", "planet", "times", "product", "go", "back", "jump", "fuel", "fuelplanet"});
    planets::ColonizeSettings s;
    s.home = v.count("home") ? v["home"] : currentSector;
    s.planet = v["planet"];
    if (v.count("times")) s.times = v["times"];
    if (v.count("product")) s.product = Group("product", v["product"]);
    if (v.count("go")) {
        const std::string& g = v["go"];
        s.goMethod = g == "transwarp" ? 1 : g == "transport" ? 2 : g == "warp" ? 3 : 0;
        if (!s.goMethod) Bad("go must be transwarp, transport or warp");
    }
    if (v.count("back")) {
        const std::string& b = v["back"];
        s.returnMethod = b == "transwarp" ? 1 : b == "warp" ? 2 : 0;
        if (!s.returnMethod) Bad("back must be transwarp or warp");
    }
    if (v.count("jump")) s.jumpPoint = v["jump"];
    if (v.count("fuel")) s.fuelAmount = v["fuel"];
    // The fuel check runs even without fuel=, then on the settings' own value; anything but AUTO
    // must be a whole number of holds within 0 to 32767.
    if (s.fuelAmount != "AUTO" && !text::ToWholeIn(s.fuelAmount, 0, 32767)) Bad("fuel must be AUTO or a number of holds");
    if (v.count("fuelplanet")) {
        // Giving fuelplanet also ticks the form's box for it.
        s.fuelPlanetChecked = true;
        s.fuelPlanet = v["fuelplanet"];
    }
    // Without a current sector the home sector is asked for, as the form's box would be empty.
    if (auto problem = planets::CheckColonizeForm(s)) Bad(*problem);
    return s;
}

// Either fromsector or tosector alone switches to the two-sector form check and movers, even with
// the other missing; the form check then decides.
bool Multi(const RunRequest& r) {
    for (const auto& [name, value] : r.values)
        if (name == "fromsector" || name == "tosector") return true;
    return false;
}

// Values not given become empty strings through []. The colonist form reads fromgroup and togroup,
// while the resource form puts product into fromGroup. Multi picks which form checks the settings,
// so the same pairs can pass one form and fail the other.
planets::MoverSettings ParseMover(const RunRequest& r, bool colonists) {
    auto v = colonists ? RunValues(r, {"from", "to", "fromgroup", "togroup", "times", "fromsector", "tosector"})
                       : RunValues(r, {"from", "to", "product", "times", "fromsector", "tosector"});
    planets::MoverSettings s;
    s.fromSector = v["fromsector"];
    s.toSector = v["tosector"];
    s.from = v["from"];
    s.to = v["to"];
    if (colonists) {
        if (v.count("fromgroup")) s.fromGroup = Group("fromgroup", v["fromgroup"]);
        if (v.count("togroup")) s.toGroup = Group("togroup", v["togroup"]);
    } else if (v.count("product")) {
        s.fromGroup = Group("product", v["product"]);
    }
    if (v.count("times")) s.times = v["times"];
    const auto problem = Multi(r) ? planets::CheckMultiMoverForm(s, colonists) : planets::CheckMoverForm(s, colonists);
    if (problem) Bad(problem->text);
    return s;
}

// Starts at the first Command prompt after the login (and the scripts).
class PlanetRun : public HeadlessRun {
public:
    // MakePlanetRun fills these before the session feeds any chunk; AfterChunk, Finished, ExitCode
    // and Interrupt call them directly.
    struct Hooks {
        std::function<void()> start;
        std::function<bool()> active;
        std::function<planets::PlanetOutcome()> outcome;
        std::function<void()> kill;
    };
    explicit PlanetRun(StreamEngine& engine) : engine_(engine), planets_(engine) {}
    // Gives MakePlanetRun the automations, so it can set the settings of the one it picks and bind
    // the hooks to that one.
    planets::PlanetAutomations& Automations() { return planets_; }
    Hooks& Use() { return hooks_; }
    // One start only: the prompt must have been seen and ready must be true; started_ then stays
    // true.
    void AfterChunk(bool ready, bool newText) override {
        if (started_) return;
        if (!prompt_.Seen(engine_.State(), newText) || !ready) return;
        started_ = true;
        hooks_.start();
    }
    // Finished needs a start and an inactive automation; the exit code is 0 only on a Completed
    // outcome, so an interrupted run's code too comes from the automation.
    bool Finished() const override { return started_ && !hooks_.active(); }
    int ExitCode() const override { return hooks_.outcome() == planets::PlanetOutcome::Completed ? 0 : 1; }
    // cancelAll is set before the kill hook. started_ is then set, so Finished follows the active
    // hook from here on and no later chunk starts the automation.
    void Interrupt() override {
        engine_.State().cancelAll = true;
        hooks_.kill();
        started_ = true;
    }

private:
    StreamEngine& engine_;
    planets::PlanetAutomations planets_;
    Hooks hooks_;
    bool started_ = false;
    PromptWatch prompt_;
};

// Binds the hooks to an automation by reference. MakePlanetRun always passes a member of the run's
// own PlanetAutomations, so the lambdas stay valid as long as the run does; the kill differs per
// automation and is passed in.
template <typename Automation>
void Bind(PlanetRun& run, Automation& a, std::function<void()> kill) {
    run.Use() = {[&a] { a.Start(); }, [&a] { return a.Active(); }, [&a] { return a.Outcome(); }, std::move(kill)};
}

// planet, times; port=current or a sector; planetsector is needed with a port elsewhere.
void PortPlace(std::map<std::string, std::string>& v, planets::PortCycleSettings& s) {
    // planet and times are copied even when absent, as empty text for the form check.
    s.planet = v["planet"];
    s.times = v["times"];
    // Any port value other than "current" means a port in another sector; both sectors must then
    // be whole numbers from 1 to 32767, e.g. port=812 planetsector=77. With port=current, a given
    // planetsector is still kept.
    const std::string port = v.count("port") ? v["port"] : "current";
    s.otherSector = port != "current";
    if (s.otherSector) {
        s.portSector = port;
        s.planetSector = v["planetsector"];
        if (!text::ToWholeIn(s.portSector, 1, 32767)) Bad("port must be current or a sector");
        if (!text::ToWholeIn(s.planetSector, 1, 32767)) Bad("with the port elsewhere, planetsector must be the planet's sector");
    } else if (v.count("planetsector")) {
        s.planetSector = v["planetsector"];
    }
}

// Product, port place, haggling and overpay are read in turn, and CheckBuyDumpForm has the last
// word. overpay must be a multiple of 5 from 5 to 35: 20 passes, 12 fails the multiple test and 40
// fails the range.
planets::BuyDumpSettings ParseBuyDump(const RunRequest& r) {
    auto v = RunValues(r, {"product", "planet", "times", "port", "planetsector", "haggle", "overpay"});
    planets::BuyDumpSettings s;
    if (v.count("product")) s.product = Group("product", v["product"]);
    PortPlace(v, s);
    if (v.count("haggle")) {
        const std::string& h = v["haggle"];
        if (h == "best") s.haggle = planets::Haggling::BestPrice;
        else if (h == "worst") s.haggle = planets::Haggling::WorstPrice;
        else if (h == "asking") s.haggle = planets::Haggling::AskingPrice;
        else Bad("haggle must be best, worst or asking");
    }
    if (v.count("overpay")) {
        const auto n = text::ToWholeIn(v["overpay"], 5, 35);
        if (!n || *n % 5 != 0) Bad("overpay must be 5, 10, 15, 20, 25, 30 or 35");
        s.overpay = static_cast<int>(*n);
    }
    if (auto problem = planets::CheckBuyDumpForm(s)) Bad(problem->text);
    return s;
}

planets::ShieldSettings ParseShields(const RunRequest& r) {
    auto v = RunValues(r, {"planet", "times", "port", "planetsector", "shields"});
    planets::ShieldSettings s;
    // shields defaults to the text "100" when not given.
    s.shields = v.count("shields") ? v["shields"] : "100";
    PortPlace(v, s);
    if (auto problem = planets::CheckShieldForm(s)) Bad(problem->text);
    return s;
}

}  // namespace

bool IsPlanetRun(const std::string& name) {
    return name == "colonize" || name == "move-resources" || name == "move-colonists" || name == "buydump" ||
           name == "shields";
}

// Parses only to validate. colonize is checked with "1" as the current sector, so home is never
// empty here. Any name not matched earlier goes to the mover parser, which picks colonists by the
// move-colonists name.
std::string CheckPlanetRun(const RunRequest& request) {
    try {
        if (request.automation == "colonize") ParseColonize(request, "1");
        else if (request.automation == "buydump") ParseBuyDump(request);
        else if (request.automation == "shields") ParseShields(request);
        else ParseMover(request, request.automation == "move-colonists");
        return "";
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
}

// Builds one PlanetRun, puts the parsed settings into the matching automation of the run's own
// PlanetAutomations and binds the hooks to it; parse errors escape before any run is returned.
std::unique_ptr<HeadlessRun> MakePlanetRun(const RunRequest& request, StreamEngine& engine) {
    auto run = std::make_unique<PlanetRun>(engine);
    planets::PlanetAutomations& a = run->Automations();
    const std::string& name = request.automation;
    if (name == "colonize") {
        a.colonizer.Settings() = ParseColonize(request, "1");
        // Whether home= was given is read from the raw pairs, because after parsing, the
        // placeholder "1" cannot be told from a given home=1.
        bool homeGiven = false;
        for (const auto& [n, value] : request.values) homeGiven = homeGiven || n == "home";
        planets::Colonizer& c = a.colonizer;
        // The home sector defaults to where the ship is once the game shows it.
        run->Use() = {[&c, &engine, homeGiven] {
                          // currentSector is read when the start hook runs, after the prompt, not
                          // when the run is made.
                          if (!homeGiven) c.Settings().home = engine.State().currentSector;
                          c.Start();
                      },
                      [&c] { return c.Active(); }, [&c] { return c.Outcome(); },
                      [&c] {
                          c.killnewcolonizer();
                          c.killcolonization();
                      }};
    } else if (name == "buydump") {
        a.buyDump.Settings() = ParseBuyDump(request);
        Bind(*run, a.buyDump, [&a] { a.buyDump.killbuydump(); });
    } else if (name == "shields") {
        a.shields.Settings() = ParseShields(request);
        Bind(*run, a.shields, [&a] { a.shields.killbuyshields(); });
    } else {
        const bool colonists = name == "move-colonists";
        // Four movers: a fromsector or tosector picks the multi-sector pair, and move-colonists
        // picks the colonist mover of that pair.
        planets::ResourceMover& m = Multi(request) ? (colonists ? a.multiColonist : a.multiResource)
                                                   : (colonists ? a.colonistMover : a.mover);
        m.Settings() = ParseMover(request, colonists);
        Bind(*run, m, [&m] { m.killresourcemover(); });
    }
    return run;
}

}  // namespace morva::cli
