#include "cli_run_planet.h"

#include <stdexcept>

#include "planet_hooks.h"
#include "stream_engine.h"

namespace morva::cli {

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
    "  move-colonists  colonists from a production group of one planet to a group of another\n"
    "      from=ID  to=ID   the two planets\n"
    "      fromgroup=P  togroup=P   fuel, organics or equipment\n"
    "      times=N          loads (default 30)\n";

namespace {

[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

int Group(const std::string& name, const std::string& value) {
    if (value == "fuel") return 1;
    if (value == "organics") return 2;
    if (value == "equipment") return 3;
    Bad(name + " must be fuel, organics or equipment");
}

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
    if (s.fuelAmount != "AUTO" && !text::ToWholeIn(s.fuelAmount, 0, 32767)) Bad("fuel must be AUTO or a number of holds");
    if (v.count("fuelplanet")) {
        s.fuelPlanetChecked = true;
        s.fuelPlanet = v["fuelplanet"];
    }
    // Without a current sector the home sector is asked for, as the form's box would be empty.
    if (auto problem = planets::CheckColonizeForm(s)) Bad(*problem);
    return s;
}

planets::MoverSettings ParseMover(const RunRequest& r, bool colonists) {
    auto v = colonists ? RunValues(r, {"from", "to", "fromgroup", "togroup", "times"})
                       : RunValues(r, {"from", "to", "product", "times"});
    planets::MoverSettings s;
    s.from = v["from"];
    s.to = v["to"];
    if (colonists) {
        if (v.count("fromgroup")) s.fromGroup = Group("fromgroup", v["fromgroup"]);
        if (v.count("togroup")) s.toGroup = Group("togroup", v["togroup"]);
    } else if (v.count("product")) {
        s.fromGroup = Group("product", v["product"]);
    }
    if (v.count("times")) s.times = v["times"];
    if (auto problem = planets::CheckMoverForm(s, colonists)) Bad(problem->text);
    return s;
}

enum class Kind { Colonize, Resources, Colonists };

class PlanetRun : public HeadlessRun {
public:
    PlanetRun(StreamEngine& engine, Kind kind) : engine_(engine), planets_(engine), kind_(kind) {}
    planets::PlanetAutomations& Automations() { return planets_; }
    void AfterChunk(bool ready, bool newText) override {
        if (started_) return;
        if (!prompt_.Seen(engine_.State(), newText) || !ready) return;
        started_ = true;
        if (kind_ == Kind::Colonize) {
            if (planets_.colonizer.Settings().home.empty())
                planets_.colonizer.Settings().home = engine_.State().currentSector;
            planets_.colonizer.Start();
        } else {
            Mover().Start();
        }
    }
    bool Finished() const override {
        return started_ && !(kind_ == Kind::Colonize ? planets_.colonizer.Active() : Mover().Active());
    }
    int ExitCode() const override {
        return (kind_ == Kind::Colonize ? planets_.colonizer.Outcome() : Mover().Outcome()) ==
                       planets::PlanetOutcome::Completed
                   ? 0
                   : 1;
    }
    void Interrupt() override {
        engine_.State().cancelAll = true;
        if (kind_ == Kind::Colonize) {
            planets_.colonizer.killnewcolonizer();
            planets_.colonizer.killcolonization();
        } else {
            Mover().killresourcemover();
        }
        started_ = true;
    }

private:
    planets::ResourceMover& Mover() { return kind_ == Kind::Colonists ? planets_.colonistMover : planets_.mover; }
    const planets::ResourceMover& Mover() const {
        return kind_ == Kind::Colonists ? planets_.colonistMover : planets_.mover;
    }

    StreamEngine& engine_;
    planets::PlanetAutomations planets_;
    Kind kind_;
    bool started_ = false;
    PromptWatch prompt_;
};

}  // namespace

bool IsPlanetRun(const std::string& name) {
    return name == "colonize" || name == "move-resources" || name == "move-colonists";
}

std::string CheckPlanetRun(const RunRequest& request) {
    try {
        if (request.automation == "colonize") ParseColonize(request, "1");
        else ParseMover(request, request.automation == "move-colonists");
        return "";
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
}

std::unique_ptr<HeadlessRun> MakePlanetRun(const RunRequest& request, StreamEngine& engine) {
    if (request.automation == "colonize") {
        // The home sector defaults to where the ship is once the game shows it.
        planets::ColonizeSettings s = ParseColonize(request, "1");
        bool homeGiven = false;
        for (const auto& [name, value] : request.values) homeGiven = homeGiven || name == "home";
        if (!homeGiven) s.home.clear();
        auto run = std::make_unique<PlanetRun>(engine, Kind::Colonize);
        run->Automations().colonizer.Settings() = s;
        return run;
    }
    const bool colonists = request.automation == "move-colonists";
    auto run = std::make_unique<PlanetRun>(engine, colonists ? Kind::Colonists : Kind::Resources);
    (colonists ? run->Automations().colonistMover : run->Automations().mover).Settings() = ParseMover(request, colonists);
    return run;
}

}  // namespace morva::cli
