/*
 * Reads ssm and sst requests into evil automation settings and runs them headless. ParseSsm and
 * ParseSst check the NAME=VALUE pairs against the form's rules and throw invalid_argument from Bad
 * on any problem. CheckEvilRun parses without reading passwords; MakeEvilRun parses again and
 * reads them, because standard input can be consumed only once. EvilRun starts the chosen
 * automation at the first Command prompt after the login and scripts, and reports completion and
 * exit status from that automation alone.
 */
#include "cli_run_evil.h"

#include <fstream>
#include <iostream>
#include <stdexcept>

#include "evil_hooks.h"
#include "stream_engine.h"
#include "text_util.h"

namespace morva::cli {

const char* const kEvilRunHelp =
    "  ssm           steal-sell-move: sell Equipment, steal it back, move to the other port, again\n"
    "      port1=SECTOR     the port where the run starts (the ship is there, holds full of Equipment)\n"
    "      port2=SECTOR     the other port\n"
    "      divisor=N        steal experience / N holds each time (default 30)\n"
    "      times=N          round trips (default 100; five digits or more mean 1000)\n"
    "  sst           steal-sell-transport: sell, steal, beam to the next ship of the list, again\n"
    "      ships=N,N,...    up to eight ship numbers; the first is the ship flown\n"
    "      passwords=P,P,.. the ships' passwords in the same order, empty where none;\n"
    "                       passwords=@FILE reads them from the first line of FILE and\n"
    "                       passwords=@- from standard input: safer than the command line,\n"
    "                       which other users of the machine can see\n"
    "      times=N          transports (default 100)\n"
    "      divisor=N        steal experience / N holds each time (default 100)\n"
    "      product=P        fuel, organics or equipment (default equipment)\n";

namespace {

[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

// Empty items are kept: "1,,3" gives "1", "", "3"; an empty list gives one empty item; a trailing
// comma adds an empty last item.
std::vector<std::string> Split(const std::string& list) {
    std::vector<std::string> out;
    std::string item;
    for (char c : list) {
        if (c == ',') {
            out.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    out.push_back(item);
    return out;
}

// passwords=@FILE or @-: the first line, without its line end.
std::string Passwords(const std::string& value) {
    // A value without a leading @, including an empty one, is the password list itself.
    if (value.empty() || value[0] != '@') return value;
    std::string line;
    // Only the first line of standard input is read; anything after it stays unread.
    if (value == "@-") {
        std::getline(std::cin, line);
    } else {
        // An unreadable file is bad input; an empty file gives an empty list.
        std::ifstream in(value.substr(1));
        if (!in) Bad("passwords: cannot read " + value.substr(1));
        std::getline(in, line);
    }
    // Only a CR is stripped here, so files with CRLF line ends give the same passwords.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

evil::SsmSettings ParseSsm(const RunRequest& r) {
    auto v = RunValues(r, {"port1", "port2", "divisor", "times"});
    evil::SsmSettings s;
    s.port1 = v["port1"];
    s.port2 = v["port2"];
    if (v.count("divisor")) s.divisor = v["divisor"];
    if (v.count("times")) s.times = v["times"];
    if (auto problem = evil::CheckSsmForm(s)) Bad(problem->text);
    return s;
}

evil::SstSettings ParseSst(const RunRequest& r, bool readPasswords) {
    auto v = RunValues(r, {"ships", "passwords", "times", "divisor", "product"});
    evil::SstSettings s;
    // With no ships given, operator[] yields "" and Split gives one empty item, which is left to
    // CheckSstForm.
    const auto ships = Split(v["ships"]);
    if (ships.size() > 8) Bad("ships: at most eight");
    for (std::size_t i = 0; i < ships.size(); ++i) s.ships[i] = ships[i];
    // With readPasswords false the passwords keep their defaults, so CheckEvilRun never touches
    // the file or standard input.
    if (v.count("passwords") && readPasswords) {
        const auto passwords = Split(Passwords(v["passwords"]));
        if (passwords.size() > 8) Bad("passwords: at most eight");
        for (std::size_t i = 0; i < passwords.size(); ++i) s.passwords[i] = passwords[i];
    }
    if (v.count("times")) s.times = v["times"];
    if (v.count("divisor")) s.divisor = v["divisor"];
    if (v.count("product")) {
        const std::string p = v["product"];
        // 0 stands for no valid product name, which is refused on the next line.
        s.stealProduct = p == "fuel" ? 1 : p == "organics" ? 2 : p == "equipment" ? 3 : 0;
        if (!s.stealProduct) Bad("product must be fuel, organics or equipment");
    }
    // CheckSstForm's problem is used directly as the message, unlike CheckSsmForm's problem->text.
    if (auto problem = evil::CheckSstForm(s)) Bad(*problem);
    return s;
}

// Starts at the first Command prompt after the login (and the scripts).
class EvilRun : public HeadlessRun {
public:
    EvilRun(StreamEngine& engine, bool sst) : engine_(engine), evil_(engine), sst_(sst) {}
    evil::EvilAutomations& Automations() { return evil_; }
    void AfterChunk(bool ready, bool newText) override {
        if (started_) return;
        // Seen runs before the ready test, so every chunk reaches the prompt watch even while
        // scripts are running.
        if (!prompt_.Seen(engine_.State(), newText) || !ready) return;
        started_ = true;
        if (sst_) evil_.sst.Start();
        else evil_.ssm.Start();
    }
    bool Finished() const override { return started_ && !(sst_ ? evil_.sst.Active() : evil_.ssm.Active()); }
    int ExitCode() const override {
        // Only a Completed outcome gives 0; any other outcome gives 1.
        return (sst_ ? evil_.sst.Outcome() : evil_.ssm.Outcome()) == evil::RunOutcome::Completed ? 0 : 1;
    }
    // cancelAll is set before the kill call. started_ stops AfterChunk from starting the
    // automation afterwards.
    void Interrupt() override {
        engine_.State().cancelAll = true;
        if (sst_) evil_.sst.killsst();
        else evil_.ssm.killssm();
        started_ = true;
    }

private:
    StreamEngine& engine_;
    evil::EvilAutomations evil_;
    bool sst_;
    bool started_ = false;
    PromptWatch prompt_;
};

}  // namespace

bool IsEvilAutomation(const std::string& name) { return name == "ssm" || name == "sst"; }

// Passwords are not read or checked here, so a bad @FILE shows up only when the run is made.
std::string CheckEvilRun(const RunRequest& request) {
    try {
        // The passwords are read once, when the run is made (standard input can be read once).
        if (request.automation == "ssm") ParseSsm(request);
        else ParseSst(request, false);
        return "";
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
}

std::unique_ptr<HeadlessRun> MakeEvilRun(const RunRequest& request, StreamEngine& engine) {
    if (request.automation == "ssm") {
        // The run is built first and its settings filled through Automations(); if parsing throws,
        // the unique_ptr frees the run.
        auto run = std::make_unique<EvilRun>(engine, false);
        run->Automations().ssm.Settings() = ParseSsm(request);
        return run;
    }
    auto run = std::make_unique<EvilRun>(engine, true);
    run->Automations().sst.Settings() = ParseSst(request, true);
    return run;
}

}  // namespace morva::cli
