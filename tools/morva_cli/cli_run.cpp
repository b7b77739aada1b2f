/*
 * Turns a --run request into a headless automation. Paired and jettison requests are parsed here;
 * ssm, sst, exploration and planet requests go to their own modules. Parse converts the NAME=VALUE
 * pairs into trading settings using the form's own checks, and throws invalid_argument with the
 * form's message. CheckRun and MakeRun share these checks, so a request gets the same messages
 * with or without a session. Each run waits on a PromptWatch and starts its automation only once
 * the scripts are done and the Command prompt has been seen. ConsoleUser sends the automations'
 * status, text and message boxes to the output stream.
 */
#include "cli_run.h"
#include "cli_run_evil.h"

#include "cli_run_explore.h"
#include "cli_run_planet.h"

#include <map>
#include <stdexcept>

#include "paired_form.h"
#include "stream_engine.h"
#include "text_util.h"
#include "trading_hooks.h"

namespace morva::cli {

const char* const kRunHelp =
    "usage: morva-cli session [--folder F] [--echo] [--script FILE [ARG]]... --run AUTOMATION [NAME=VALUE]... GAME\n"
    "The scripts run first (a login script, say); the automation starts at the next Command prompt.\n"
    "Exit status: 0 completed, 1 stopped on one of its errors or by Ctrl+C, 2 bad input, 3 connection failed or lost.\n"
    "\n"
    "  paired        paired-port trading between adjacent ports\n"
    "  paired-multi  paired-port trading with the autopilot, ports anywhere\n"
    "      port1=SECTOR     the first port, where the run starts (the ship is there)\n"
    "      port2=SECTOR     the second port\n"
    "      product1=P       what port 1 buys: fuel, organics or equipment (default: from the ports' classes\n"
    "                       the game database knows; needed where it does not know them)\n"
    "      product2=P       what port 2 buys\n"
    "      times=N          round trips (default 100)\n"
    "      nohaggle=0|1     Force NO Haggling (default 0)\n"
    "  jettison      mega jettison at the port of the current sector, until stopped\n"
    "      fuel=N  organics=N  equipment=N   holds of each to buy every cycle; a product not named is not bought\n"
    "      planet=ID        leave the cargo on this planet of the sector instead of jettisoning it\n";

// printStatus is false by default, so status labels are dropped unless it is set.
void ConsoleUser::SetStatusLabel(const std::string& text) {
    if (printStatus) out_ << text << "\n" << std::flush;
}

// The automations' own lines; radio and the rest print as replay --messages prints them.
void ConsoleUser::addText(int category, const std::string& text) {
    // Only category 5 is printed here; other categories are left to the replay-style message
    // capture.
    if (category != 5) return;
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    out_ << line << "\n" << std::flush;
}

// Yes/No questions are answered Yes and everything else Ok, so a headless run never waits on a
// dialog; the title and icon are dropped.
MessageAnswer ConsoleUser::MessageBox(const std::string&, const std::string& text, MessageButtons buttons,
                                      MessageIcon) {
    out_ << text << "\n" << std::flush;
    return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageAnswer::Yes
                                                                                       : MessageAnswer::Ok;
}

// Names are checked in the order given. An unknown name or a repeat, such as times=5 followed by
// times=6, throws. Names not given are simply absent from the result.
std::map<std::string, std::string> RunValues(const RunRequest& r, std::initializer_list<const char*> names) {
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : r.values) {
        bool known = false;
        for (const char* n : names) known = known || name == n;
        if (!known) throw std::invalid_argument("unknown name " + name + " for " + r.automation);
        if (values.count(name)) throw std::invalid_argument(name + " is given twice");
        values[name] = value;
    }
    return values;
}

namespace {

// [[noreturn]] lets Product and Parse end on a call to Bad without a return statement.
[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

// The same name-to-code mapping (1, 2, 3) is used for sst's product in cli_run_evil.cpp.
int Product(const std::string& name, const std::string& value) {
    if (value == "fuel") return 1;
    if (value == "organics") return 2;
    if (value == "equipment") return 3;
    Bad(name + " must be fuel, organics or equipment");
}

class PairedRun : public HeadlessRun {
public:
    PairedRun(StreamEngine& engine, const trading::PairedSettings& settings, bool multi)
        : engine_(engine), trading_(engine), multi_(multi) {
        trading_.paired.Settings() = settings;
    }
    void AfterChunk(bool ready, bool newText) override {
        if (!started_) {
            // The chunk that showed the prompt may have come with the scripts' last one.
            if (!prompt_.Seen(engine_.State(), newText) || !ready) return;
            started_ = true;
            // Multi-hop is set when the run starts, not in the constructor.
            trading_.paired.MultiHopRequested() = multi_;
            const auto& s = trading_.paired.Settings();
            const std::string& db = engine_.State().game.gameDatabasePath;
            // Port classes come from the game database at start time; the port values have already
            // passed CheckPairedForm in Parse.
            trading_.paired.Start(trading::PortClass(db, static_cast<int>(*text::ToWhole(s.port1))),
                                  trading::PortClass(db, static_cast<int>(*text::ToWhole(s.port2))));
        }
    }
    // A run that has not started is never finished, so the session keeps going until the prompt
    // appears.
    bool Finished() const override { return started_ && !trading_.paired.Active(); }
    int ExitCode() const override { return trading_.paired.Outcome() == trading::PairedOutcome::Completed ? 0 : 1; }
    // Setting started_ stops AfterChunk from starting the run later and lets Finished report true
    // once the automation is inactive.
    void Interrupt() override {
        engine_.State().cancelAll = true;
        trading_.paired.killpairedport();
        started_ = true;
    }

private:
    StreamEngine& engine_;
    trading::TradingAutomations trading_;
    bool multi_;
    bool started_ = false;
    PromptWatch prompt_;
};

class JettisonRun : public HeadlessRun {
public:
    JettisonRun(StreamEngine& engine, const trading::JettisonSettings& settings) : engine_(engine), trading_(engine) {
        trading_.jettison.Settings() = settings;
    }
    void AfterChunk(bool ready, bool newText) override {
        if (started_) return;
        if (!prompt_.Seen(engine_.State(), newText) || !ready) return;
        started_ = true;
        trading_.jettison.Start();
    }
    // It never completes: it runs until stopped or the game ends the session.
    bool Finished() const override { return started_ && !trading_.jettison.Active(); }
    // Every way a jettison run can end is exit status 1.
    int ExitCode() const override { return 1; }
    void Interrupt() override {
        engine_.State().cancelAll = true;
        trading_.jettison.killmegajettison();
        started_ = true;
    }

private:
    StreamEngine& engine_;
    trading::TradingAutomations trading_;
    bool started_ = false;
    PromptWatch prompt_;
};

// Both settings are present, but only the one chosen by isJettison is filled.
struct Parsed {
    trading::PairedSettings paired;
    trading::JettisonSettings jettison;
    bool multi = false;
    bool isJettison = false;
};

Parsed Parse(const RunRequest& r, const std::string& gameDb) {
    Parsed p;
    if (r.automation == "paired" || r.automation == "paired-multi") {
        p.multi = r.automation == "paired-multi";
        auto v = RunValues(r, {"port1", "port2", "product1", "product2", "times", "nohaggle"});
        trading::PairedSettings& s = p.paired;
        s.port1 = v["port1"];
        s.port2 = v["port2"];
        // times defaults to the text "100", checked like a typed value.
        s.amount = v.count("times") ? v["times"] : "100";
        if (auto problem = trading::CheckPairedForm(s.port1, s.port2, s.amount)) Bad(problem->text);
        if (v.count("nohaggle")) {
            if (v["nohaggle"] != "0" && v["nohaggle"] != "1") Bad("nohaggle must be 0 or 1");
            s.forceNoHaggle = v["nohaggle"] == "1";
        }
        // As choosing the second sector in the form does: the products the two classes call for.
        const auto [buy1, buy2] = trading::PairProductsAt(gameDb, s.port1, s.port2);
        s.port1Product = v.count("product1") ? Product("product1", v["product1"]) : buy1;
        s.port2Product = v.count("product2") ? Product("product2", v["product2"]) : buy2;
        // Without the products the run would trade whatever the ports offer and never haggle.
        if (s.port1Product == 0 || s.port2Product == 0)
            Bad("the game database does not know two ports at " + s.port1 + " and " + s.port2 +
                " that trade with each other: name product1 and product2");
        if (auto problem = trading::CheckPairedProducts(s.port1Product, s.port2Product)) Bad(problem->text);
        return p;
    }
    if (r.automation == "jettison") {
        p.isJettison = true;
        auto v = RunValues(r, {"fuel", "organics", "equipment", "planet"});
        // The order of the names matches the indexes of jettison.products.
        static const char* const kNames[3] = {"fuel", "organics", "equipment"};
        for (int i = 0; i < 3; ++i) {
            auto& box = p.jettison.products[i];
            box.enabled = v.count(kNames[i]) > 0;
            // A product not named is disabled with an empty amount and is not range-checked.
            box.amount = box.enabled ? v[kNames[i]] : "";
            // The amount must be a whole number from 0 to 100000 inclusive.
            if (box.enabled && !text::ToWholeIn(box.amount, 0, 100000))
                Bad(std::string(kNames[i]) + " must be a whole number of holds");
        }
        if (v.count("planet")) {
            p.jettison.dumpOnPlanet = true;
            p.jettison.planet = v["planet"];
            // A blank or whitespace-only planet gets the form's fill-in message before the numeric
            // check.
            if (text::Trim(p.jettison.planet).empty()) Bad("Please fill in planet number");
            if (!text::ToWholeIn(p.jettison.planet, 1, 2147483647)) Bad("planet must be a planet number");
        }
        return p;
    }
    Bad("unknown automation " + r.automation + " (morva-cli help run lists them)");
}

}  // namespace

// Evil, exploration and planet requests are checked first; anything else goes through Parse, and
// its exception becomes the returned message.
std::string CheckRun(const RunRequest& request, const std::string& gameDatabase, int universeSize) {
    if (IsEvilAutomation(request.automation)) return CheckEvilRun(request);
    if (IsExplorationRun(request.automation)) return CheckExplorationRun(request, gameDatabase, universeSize);
    if (IsPlanetRun(request.automation)) return CheckPlanetRun(request);
    try {
        Parse(request, gameDatabase);
        return "";
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
}

std::unique_ptr<HeadlessRun> MakeRun(const RunRequest& request, StreamEngine& engine) {
    if (IsEvilAutomation(request.automation)) return MakeEvilRun(request, engine);
    if (IsExplorationRun(request.automation)) return MakeExplorationRun(request, engine);
    if (IsPlanetRun(request.automation)) return MakePlanetRun(request, engine);
    // Parse's invalid_argument goes to the caller; the database path comes from the engine state,
    // unlike CheckRun's argument.
    const Parsed p = Parse(request, engine.State().game.gameDatabasePath);
    if (p.isJettison) return std::make_unique<JettisonRun>(engine, p.jettison);
    return std::make_unique<PairedRun>(engine, p.paired, p.multi);
}

}  // namespace morva::cli
