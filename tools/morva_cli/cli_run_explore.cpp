/*
 * Turns the exploration and tactical requests of a session's --run (ztm, move, escape, photon,
 * explore, probe-explore) into headless runs. Each Parse function checks the name=value pairs and
 * throws std::invalid_argument with a message on bad input. CheckExplorationRun catches that throw
 * to return the message, while MakeExplorationRun lets it escape and wraps the parsed values in a
 * run object. Every run derives from ExplorationRun, which starts its automation once the Command
 * prompt is seen and the session reports ready. It then asks its subclass through Start, Running
 * and Kill, and the session polls Finished and ExitCode.
 */
#include "cli_run_explore.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "exploration_hooks.h"
#include "stream_engine.h"
#include "text_util.h"

namespace morva::cli {

// Help text for these automations: each automation name is followed by its name=value options and
// the defaults they take.
const char* const kExploreRunHelp =
    "  ztm           zero-turn mapping: course plots of the ship's computer into the ZTM table, no turns spent\n"
    "      mode=1|2|3       1 from one sector to every sector, 2 from every sector to one, 3 random pairs (default 1)\n"
    "      sector=SECTOR    the one sector of modes 1 and 2 (default 1); modes 1 and 2 resume where the\n"
    "                       last run stopped (Ctrl+C keeps the place, two sectors back)\n"
    "  move          move to a sector, answering the autopilot's question\n"
    "      sector=SECTOR    where to\n"
    "      answer=A         yes, single or express (default single)\n"
    "  escape        escape to the game's escape sector by express warp\n"
    "      sector=SECTOR    another sector for this run\n"
    "  photon        a photon missile into an adjacent sector, then the move into it\n"
    "      sector=SECTOR    the target\n"
    "  explore       auto explore: density scans scored, dangers avoided, ports traded, fighters met\n"
    "      navhaz=0|1 planets=0|1 fighter=0|1 player=0|1 port=0|1 limpet=0|1\n"
    "                       avoid sectors that only have that (defaults 1 0 1 0 0 1)\n"
    "      only=empty|ports only enter empty sectors (else stop), or only those with ports, beacons or nothing\n"
    "      fighters=pay|attack|pay10|pay100  pay all tolls (default), attack all, pay below 10 or 100\n"
    "      holo=0|1 trade=0|1 haggle=0|1     holo-scan, port and trade, haggle for experience (default 1)\n"
    "      toll=corp|personal               drop one toll fighter in each sector\n"
    "      moves=N          stop after N moves (default: run until stopped)\n"
    "  probe-explore ether probes at the sectors with no warps known, restocked at the StarDock\n"
    "      probes=N         the number of probes to send out\n";

namespace {

// Every parse error goes through here, so a caller's catch of std::invalid_argument always gets
// the user's message; being noreturn lets value-returning paths end in a call to it.
[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

// Copies the request's pairs into a map, refusing any name outside names and any name given twice,
// e.g. a stray foo=1 on ztm gives "unknown name foo for ztm". Callers test count before reading a
// value with [].
std::map<std::string, std::string> Values(const RunRequest& r, std::initializer_list<const char*> names) {
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : r.values) {
        bool known = false;
        for (const char* n : names) known = known || name == n;
        if (!known) Bad("unknown name " + name + " for " + r.automation);
        if (values.count(name)) Bad(name + " is given twice");
        values[name] = value;
    }
    return values;
}

// Parsed ztm options: mode 1 to 3, and a sector that stays 0 unless sector= is given, in which
// case ZtmRun puts it into the begin or end box.
struct ZtmRequest {
    int mode = 1;
    int sector = 0;  // 0: the form's own
};

// Mode is read first because sector is refused with mode 3. The sector's upper bound is the
// universe size, or 32767 while the size is 0 or less. Example: mode=3 sector=5 fails with the
// random-pairs message; mode=2 sector=5 in a 1000-sector universe gives mode 2, sector 5.
ZtmRequest ParseZtm(const RunRequest& r, int universeSize) {
    auto v = Values(r, {"mode", "sector"});
    ZtmRequest z;
    if (v.count("mode")) {
        const auto mode = text::ToWholeIn(v["mode"], 1, 3);
        if (!mode) Bad("mode must be 1, 2 or 3");
        z.mode = static_cast<int>(*mode);
    }
    if (v.count("sector")) {
        if (z.mode == 3) Bad("sector does not go with mode 3 (random pairs)");
        const auto sector = text::ToWholeIn(v["sector"], 1, universeSize > 0 ? universeSize : 32767);
        if (!sector) Bad("sector must be a sector of the universe (1 to " + std::to_string(universeSize) + ")");
        z.sector = static_cast<int>(*sector);
    }
    return z;
}

// Parsed move or escape: option carries the autopilot answer as 1 (yes), 2 (single, the default)
// or 3 (express); the sector is kept as decimal text, the form in which it goes into the program
// state.
struct MoveRequest {
    bool escape = false;
    std::string sector;  // empty: the game's escape sector
    int option = 2;
};

// For move, sector= is required; for escape it is optional, and answer= is refused because Values
// then allows only sector. A given sector is range-checked like ztm's and stored as the decimal
// text of the parsed number.
MoveRequest ParseMove(const RunRequest& r, int universeSize) {
    MoveRequest m;
    m.escape = r.automation == "escape";
    auto v = m.escape ? Values(r, {"sector"}) : Values(r, {"sector", "answer"});
    if (v.count("sector") || !m.escape) {
        if (!v.count("sector")) Bad("move needs sector=SECTOR");
        const auto sector = text::ToWholeIn(v["sector"], 1, universeSize > 0 ? universeSize : 32767);
        if (!sector) Bad("sector must be a sector of the universe (1 to " + std::to_string(universeSize) + ")");
        m.sector = std::to_string(*sector);
    }
    if (v.count("answer")) {
        const std::string& a = v["answer"];
        if (a != "yes" && a != "single" && a != "express") Bad("answer must be yes, single or express");
        m.option = a == "yes" ? 1 : a == "express" ? 3 : 2;
    }
    return m;
}

// One exploration automation of the session's own: started at the first Command prompt once the
// scripts are done, finished when it no longer runs, killed on Ctrl+C.
class ExplorationRun : public HeadlessRun {
public:
    // The automations object is built on the same engine that the run watches.
    explicit ExplorationRun(StreamEngine& engine) : engine_(engine), automations_(engine) {}
    // Starts at most once: it needs the prompt watch to report the Command prompt and ready to be
    // true, which the session passes only when no script is in charge. After the start, every
    // later chunk returns at once.
    void AfterChunk(bool ready, bool newText) override {
        if (started_ || !prompt_.Seen(engine_.State(), newText) || !ready) return;
        started_ = true;
        Start();
    }
    // True only after a start, once the subclass reports its automation stopped; a run that never
    // started is never finished this way.
    bool Finished() const override { return started_ && !Running(); }
    // cancelAll is set on the shared state before the kill. started_ is then set, so that Finished
    // follows Running from here on and no later chunk can start the automation; interrupted_ lets
    // subclasses report a failing exit code.
    void Interrupt() override {
        engine_.State().cancelAll = true;
        Kill();
        started_ = interrupted_ = true;
    }

protected:
    // Subclass hooks: Start is called once from AfterChunk, Running is read by Finished, and Kill
    // is called from Interrupt.
    virtual void Start() = 0;
    virtual bool Running() const = 0;
    virtual void Kill() = 0;

    StreamEngine& engine_;
    exploration::ExplorationAutomations automations_;
    bool interrupted_ = false;

private:
    bool started_ = false;
    PromptWatch prompt_;
};

class MoveRun : public ExplorationRun {
public:
    MoveRun(StreamEngine& engine, MoveRequest request) : ExplorationRun(engine), request_(request) {}
    // An uninterrupted move or escape exits 0 whatever the mover ended with; only Ctrl+C gives 1.
    int ExitCode() const override { return interrupted_ ? 1 : 0; }

private:
    void Start() override {
        ProgramState& state = engine_.State();
        if (request_.escape) {
            // A sector given for escape is written into the game state's escapeSector before
            // StartEscape; with none given, that field is left as it is.
            if (!request_.sector.empty()) state.game.escapeSector = std::stoi(request_.sector);
            automations_.mover.StartEscape();
        } else {
            state.moveTargetSector = request_.sector;
            automations_.mover.StartMove(request_.option);
        }
    }
    bool Running() const override { return automations_.mover.Active(); }
    // Both kills are called, since this one mover object runs either a move or an escape.
    void Kill() override {
        automations_.mover.killmover();
        automations_.mover.killescape();
    }
    MoveRequest request_;
};

// The numeric test comes first, so text such as "abc" gets the window's message; numeric text
// outside 1 to the universe size (or 32767 while the size is unknown) gets the range message
// instead.
int ParsePhoton(const RunRequest& r, int universeSize) {
    auto v = Values(r, {"sector"});
    if (!v.count("sector")) Bad("photon needs sector=SECTOR");
    // The window's own check and message.
    if (!text::IsNumeric(v["sector"])) Bad("Please enter in a valid sector");
    const auto sector = text::ToWholeIn(v["sector"], 1, universeSize > 0 ? universeSize : 32767);
    if (!sector) Bad("sector must be a sector of the universe (1 to " + std::to_string(universeSize) + ")");
    return static_cast<int>(*sector);
}

class PhotonRun : public ExplorationRun {
public:
    PhotonRun(StreamEngine& engine, int sector) : ExplorationRun(engine), sector_(sector) {}
    // Success needs both no interruption and the photon automation's report that the move into the
    // sector was made.
    int ExitCode() const override { return !interrupted_ && automations_.photon.Moved() ? 0 : 1; }

private:
    void Start() override { automations_.photon.Start(sector_); }
    bool Running() const override { return automations_.photon.Running(); }
    void Kill() override { automations_.photon.killphoton(); }
    int sector_;
};

class ZtmRun : public ExplorationRun {
public:
    ZtmRun(StreamEngine& engine, ZtmRequest request) : ExplorationRun(engine), request_(request) {}
    // Only the ztm's own Completed outcome gives 0; interrupted_ is not consulted here, so the
    // outcome alone decides.
    int ExitCode() const override { return automations_.ztm.Outcome() == exploration::ZtmOutcome::Completed ? 0 : 1; }

private:
    void Start() override {
        exploration::ZeroTurnMapping& z = automations_.ztm;
        z.ChooseMode(request_.mode);
        // A given sector fills the begin box in mode 1 and the end box in mode 2; with sector 0,
        // both boxes keep what ChooseMode left in them.
        if (request_.sector && request_.mode == 1) z.txtBegin = std::to_string(request_.sector);
        if (request_.sector && request_.mode == 2) z.txtEnd = std::to_string(request_.sector);
        z.Start();
    }
    bool Running() const override { return automations_.ztm.Running(); }
    void Kill() override {
        exploration::ZeroTurnMapping& z = automations_.ztm;
        // Only a still-running mode 1 or 2 run keeps a place. Its counter steps back two, never
        // below 1, before SavePoints: oneTillEnd at 40 is saved as 38, and at 2 it is saved as 1,
        // not 0.
        if (z.Running() && request_.mode != 3) {
            // As Stop would leave them: the plots in flight are made again next time.
            if (request_.mode == 1) z.oneTillEnd = std::max(1, z.oneTillEnd - 2);
            else z.endTillOne = std::max(1, z.endTillOne - 2);
            z.SavePoints();
        }
        z.killztm();
    }
    ZtmRequest request_;
};

// Explore options as parsed; moves stays 0 when moves= is absent and is copied to the explorer's
// maxMoves as it is.
struct ExploreRequest {
    exploration::ExploreOptions options;
    int moves = 0;
};

// Flags accept exactly "0" or "1" and overwrite the ExploreOptions defaults only when given, so
// holo=yes fails with "holo must be 0 or 1". fighters and toll map words to enums, and moves must
// lie in 1 to 1000000.
ExploreRequest ParseExplore(const RunRequest& r) {
    auto v = Values(r, {"navhaz", "planets", "fighter", "player", "port", "limpet", "only", "fighters", "holo", "trade",
                        "haggle", "toll", "moves"});
    ExploreRequest e;
    exploration::ExploreOptions& o = e.options;
    auto flag = [&](const char* name, bool& field) {
        if (!v.count(name)) return;
        if (v[name] != "0" && v[name] != "1") Bad(std::string(name) + " must be 0 or 1");
        field = v[name] == "1";
    };
    flag("navhaz", o.avoidNavHaz);
    flag("planets", o.avoidPlanets);
    flag("fighter", o.avoidFighter);
    flag("player", o.avoidPlayer);
    flag("port", o.avoidPort);
    flag("limpet", o.avoidLimpet);
    flag("holo", o.holoScan);
    flag("trade", o.portAndTrade);
    flag("haggle", o.haggle);
    // only=empty sets onlyEmpty and only=ports sets onlyPortsBeacons; neither is ever cleared
    // here, and both cannot be set, because Values refuses a second only.
    if (v.count("only")) {
        if (v["only"] != "empty" && v["only"] != "ports") Bad("only must be empty or ports");
        (v["only"] == "empty" ? o.onlyEmpty : o.onlyPortsBeacons) = true;
    }
    if (v.count("fighters")) {
        const std::string& f = v["fighters"];
        if (f == "pay") o.fighters = exploration::FighterHandling::PayAll;
        else if (f == "attack") o.fighters = exploration::FighterHandling::AttackAll;
        else if (f == "pay10") o.fighters = exploration::FighterHandling::PayBelow10;
        else if (f == "pay100") o.fighters = exploration::FighterHandling::PayBelow100;
        else Bad("fighters must be pay, attack, pay10 or pay100");
    }
    if (v.count("toll")) {
        if (v["toll"] != "corp" && v["toll"] != "personal") Bad("toll must be corp or personal");
        o.tollFighter = v["toll"] == "corp" ? exploration::TollFighter::Corporate : exploration::TollFighter::Personal;
    }
    if (v.count("moves")) {
        const auto moves = text::ToWholeIn(v["moves"], 1, 1000000);
        if (!moves) Bad("moves must be a whole number from 1");
        e.moves = static_cast<int>(*moves);
    }
    return e;
}

class ExploreRun : public ExplorationRun {
public:
    ExploreRun(StreamEngine& engine, ExploreRequest request) : ExplorationRun(engine), request_(request) {}
    // 0 needs the explorer's MovesDone and no interruption.
    int ExitCode() const override { return automations_.explorer.MovesDone() && !interrupted_ ? 0 : 1; }

private:
    void Start() override {
        exploration::AutoExplorer& x = automations_.explorer;
        x.options = request_.options;
        x.maxMoves = request_.moves;
        x.Go();
    }
    bool Running() const override { return automations_.explorer.Running(); }
    void Kill() override { automations_.explorer.killautoexplore(); }
    ExploreRequest request_;
};

// The count must read as a whole number from -2147483647 to 2147483647; the text itself, not the
// parsed number, is returned, because the probe automation's Ok takes a string.
std::string ParseProbes(const RunRequest& r) {
    auto v = Values(r, {"probes"});
    // The window's own check and message.
    if (!v.count("probes") || v["probes"].empty()) Bad("Error. Please fill in the number of probes to send");
    if (!text::ToWholeIn(v["probes"], -2147483647LL, 2147483647LL)) Bad("probes must be a whole number");
    return v["probes"];
}

class ProbeRun : public ExplorationRun {
public:
    ProbeRun(StreamEngine& engine, std::string probes) : ExplorationRun(engine), probes_(std::move(probes)) {}
    // 0 needs the probe automation's Completed and no interruption.
    int ExitCode() const override { return automations_.probes.Completed() && !interrupted_ ? 0 : 1; }

private:
    void Start() override { automations_.probes.Ok(probes_); }
    bool Running() const override { return automations_.probes.Running(); }
    void Kill() override { automations_.probes.killether(); }
    std::string probes_;
};

}  // namespace

// The names routed here must agree with the dispatch in the two functions below, which send every
// name not matched earlier to the move parser.
bool IsExplorationRun(const std::string& automation) {
    return automation == "ztm" || automation == "move" || automation == "escape" || automation == "photon" ||
           automation == "explore" || automation == "probe-explore";
}

// Parses only to validate, throwing the results away; it returns the first failing check's
// message, or an empty string when all pass. Move and escape both land in the final branch, where
// ParseMove tells them apart by name.
std::string CheckExplorationRun(const RunRequest& request, const std::string&, int universeSize) {
    try {
        if (request.automation == "ztm") ParseZtm(request, universeSize);
        else if (request.automation == "explore") ParseExplore(request);
        else if (request.automation == "probe-explore") ParseProbes(request);
        else if (request.automation == "photon") ParsePhoton(request, universeSize);
        else ParseMove(request, universeSize);
        return "";
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
}

// The universe size for the sector ranges comes from the engine's state, and parse errors escape
// as std::invalid_argument. Any name other than photon, explore, probe-explore or ztm becomes a
// MoveRun.
std::unique_ptr<HeadlessRun> MakeExplorationRun(const RunRequest& request, StreamEngine& engine) {
    const int universe = engine.State().game.universeSize;
    if (request.automation == "photon") return std::make_unique<PhotonRun>(engine, ParsePhoton(request, universe));
    if (request.automation == "explore") return std::make_unique<ExploreRun>(engine, ParseExplore(request));
    if (request.automation == "probe-explore") return std::make_unique<ProbeRun>(engine, ParseProbes(request));
    if (request.automation != "ztm") return std::make_unique<MoveRun>(engine, ParseMove(request, universe));
    return std::make_unique<ZtmRun>(engine, ParseZtm(request, universe));
}

}  // namespace morva::cli
