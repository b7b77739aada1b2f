#include "cli_run_explore.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "exploration_hooks.h"
#include "stream_engine.h"
#include "text_util.h"

namespace morva::cli {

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
    "      sector=SECTOR    the target\n";

namespace {

[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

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

struct ZtmRequest {
    int mode = 1;
    int sector = 0;  // 0: the form's own
};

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

struct MoveRequest {
    bool escape = false;
    std::string sector;  // empty: the game's escape sector
    int option = 2;
};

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

class MoveRun : public HeadlessRun {
public:
    MoveRun(StreamEngine& engine, MoveRequest request) : engine_(engine), automations_(engine), request_(request) {}
    void AfterChunk(bool ready, bool newText) override {
        if (started_ || !prompt_.Seen(engine_.State(), newText) || !ready) return;
        started_ = true;
        ProgramState& state = engine_.State();
        if (request_.escape) {
            if (!request_.sector.empty()) state.game.escapeSector = std::stoi(request_.sector);
            automations_.mover.StartEscape();
        } else {
            state.moveTargetSector = request_.sector;
            automations_.mover.StartMove(request_.option);
        }
    }
    bool Finished() const override { return started_ && !automations_.mover.Active(); }
    int ExitCode() const override { return interrupted_ ? 1 : 0; }
    void Interrupt() override {
        engine_.State().cancelAll = true;
        automations_.mover.killmover();
        automations_.mover.killescape();
        started_ = interrupted_ = true;
    }

private:
    StreamEngine& engine_;
    exploration::ExplorationAutomations automations_;
    MoveRequest request_;
    bool started_ = false;
    bool interrupted_ = false;
    PromptWatch prompt_;
};

int ParsePhoton(const RunRequest& r, int universeSize) {
    auto v = Values(r, {"sector"});
    if (!v.count("sector")) Bad("photon needs sector=SECTOR");
    // The window's own check and message.
    if (!text::IsNumeric(v["sector"])) Bad("Please enter in a valid sector");
    const auto sector = text::ToWholeIn(v["sector"], 1, universeSize > 0 ? universeSize : 32767);
    if (!sector) Bad("sector must be a sector of the universe (1 to " + std::to_string(universeSize) + ")");
    return static_cast<int>(*sector);
}

class PhotonRun : public HeadlessRun {
public:
    PhotonRun(StreamEngine& engine, int sector) : engine_(engine), automations_(engine), sector_(sector) {}
    void AfterChunk(bool ready, bool newText) override {
        if (started_ || !prompt_.Seen(engine_.State(), newText) || !ready) return;
        started_ = true;
        automations_.photon.Start(sector_);
    }
    bool Finished() const override { return started_ && !automations_.photon.Running(); }
    int ExitCode() const override { return !interrupted_ && automations_.photon.Moved() ? 0 : 1; }
    void Interrupt() override {
        engine_.State().cancelAll = true;
        automations_.photon.killphoton();
        started_ = interrupted_ = true;
    }

private:
    StreamEngine& engine_;
    exploration::ExplorationAutomations automations_;
    int sector_;
    bool started_ = false;
    bool interrupted_ = false;
    PromptWatch prompt_;
};

class ZtmRun : public HeadlessRun {
public:
    ZtmRun(StreamEngine& engine, ZtmRequest request) : engine_(engine), automations_(engine), request_(request) {}
    void AfterChunk(bool ready, bool newText) override {
        if (started_ || !prompt_.Seen(engine_.State(), newText) || !ready) return;
        started_ = true;
        exploration::ZeroTurnMapping& z = automations_.ztm;
        z.ChooseMode(request_.mode);
        if (request_.sector && request_.mode == 1) z.txtBegin = std::to_string(request_.sector);
        if (request_.sector && request_.mode == 2) z.txtEnd = std::to_string(request_.sector);
        z.Start();
    }
    bool Finished() const override { return started_ && !automations_.ztm.Running(); }
    int ExitCode() const override { return automations_.ztm.Outcome() == exploration::ZtmOutcome::Completed ? 0 : 1; }
    void Interrupt() override {
        exploration::ZeroTurnMapping& z = automations_.ztm;
        if (z.Running() && request_.mode != 3) {
            // As Stop would leave them: the plots in flight are made again next time.
            if (request_.mode == 1) z.oneTillEnd = std::max(1, z.oneTillEnd - 2);
            else z.endTillOne = std::max(1, z.endTillOne - 2);
            z.SavePoints();
        }
        engine_.State().cancelAll = true;
        z.killztm();
        started_ = true;
    }

private:
    StreamEngine& engine_;
    exploration::ExplorationAutomations automations_;
    ZtmRequest request_;
    bool started_ = false;
    PromptWatch prompt_;
};

}  // namespace

bool IsExplorationRun(const std::string& automation) {
    return automation == "ztm" || automation == "move" || automation == "escape" || automation == "photon";
}

std::string CheckExplorationRun(const RunRequest& request, const std::string&, int universeSize) {
    try {
        if (request.automation == "ztm") ParseZtm(request, universeSize);
        else if (request.automation == "photon") ParsePhoton(request, universeSize);
        else ParseMove(request, universeSize);
        return "";
    } catch (const std::invalid_argument& e) {
        return e.what();
    }
}

std::unique_ptr<HeadlessRun> MakeExplorationRun(const RunRequest& request, StreamEngine& engine) {
    const int universe = engine.State().game.universeSize;
    if (request.automation == "photon") return std::make_unique<PhotonRun>(engine, ParsePhoton(request, universe));
    if (request.automation != "ztm") return std::make_unique<MoveRun>(engine, ParseMove(request, universe));
    return std::make_unique<ZtmRun>(engine, ParseZtm(request, universe));
}

}  // namespace morva::cli
