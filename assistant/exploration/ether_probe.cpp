/*
 * Sends ether probes one at a time to sectors missing from the game database's WarpUniverse table
 * and, when the ship has none left, buys more at StarDock. Ok checks the requested count, marks
 * the target sectors and sends the first launch key; after that Pass feeds each game chunk to the
 * prompt scanner and answers the prompts it finds. Each destination prompt takes the next marked
 * sector from GetNextEtherProbeSector, and each probe's end either queues the next launch for the
 * following Command prompt or finishes the run. A set of restock flags steps through the port,
 * StarDock and emporium menus, and Finish and killether end the run and clear its flags.
 */
#include "ether_probe.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "haggle.h"
#include "sqlite_db.h"
#include "text_util.h"

namespace morva::exploration {

namespace {

// Keeps the first run of digits in text, at most six: ' 1234 (x)' gives '1234'.
std::string Digits(const std::string& text) {
    std::string d;
    for (char c : text) {
        if (c >= '0' && c <= '9') d += c;
        else if (!d.empty()) break;
    }
    return d.substr(0, 6);
}

}  // namespace

EtherProbeExplorer::EtherProbeExplorer(ProgramState& state, UserSide& user, Send send)
    : state_(state), user_(user), send_(std::move(send)) {
    scanner_.SetRules({
        {kCommand, "Command [TL=", "(?=Help)?", 80, true},
        {kDestination, "Please enter a destination for this probe"},
        {kEntering, "Probe entering sector :", "\n", 20},
        {kSelfDestructs, "Probe Self Destructs"},
        {kDestroyed, "Probe Destroyed"},
        {kNoProbes, "You do not have any Ether Probes"},
        {kPortChoice, "Enter your choice [T]"},
        {kPause, "[Pause]"},
        {kDock, "<StarDock> Where to?"},
        {kEmporium, "<Hardware Emporium> So what are you looking for"},
        // "How many Probes do you want (Max 10) [0] ?"
        {kHowMany, "How many Probes do you want (Max ", ")", 12},
        {kBlastOff, "blast off"},
        {kNoPort, "There is no port in this sector"},
    });
}

std::string EtherProbeExplorer::File(const char* name) const {
    std::string folder = state_.game.gameFolder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + name;
}

bool EtherProbeExplorer::Ok(const std::string& txtEtherTimes) {
    // Blanks are removed before the box is read, so ' 1 2 ' reads as 12.
    std::string box;
    for (char c : txtEtherTimes)
        if (c != ' ') box += c;
    if (box.empty()) {
        user_.MessageBox("ATTENTION", "Error. Please fill in the number of probes to send");
        return false;
    }
    // The bounds keep the value within int for the cast below; a count below 1 is taken as 2.
    auto value = text::ToWholeIn(box, -2147483647LL, 2147483647LL);
    if (!value) {
        user_.MessageBox("ATTENTION", "Error. Please fill in the number of probes to send");
        return false;
    }
    requested_ = *value < 1 ? 2 : static_cast<int>(*value);
    // A database that cannot be opened or read counts the same as one without sectors: the run is
    // refused and cancelAll is set.
    std::unordered_set<int> known;
    try {
        sql::Database db = sql::Database::Open(state_.game.gameDatabasePath, sql::OpenMode::ReadOnly);
        sql::Statement st = db.Prepare("SELECT Sector FROM WarpUniverse");
        while (st.Step()) known.insert(st.ColumnInt(0));
    } catch (const std::exception&) {
        known.clear();
    }
    if (known.empty()) {
        user_.MessageBox("ATTENTION", "Error! No CIM data. Please run CIM first");
        state_.cancelAll = true;
        return false;
    }
    const int universe = std::max(1, state_.game.universeSize);
    probeTargets_.assign(universe + 1, false);
    // lastTarget holds the last sector a probe was sent to, so a new run resumes above it; an
    // unreadable value starts from sector 1.
    const int after = static_cast<int>(text::ToWholeIn(lastTarget, 0, 32767).value_or(0));
    int marked = 0;
    // Marks sectors absent from WarpUniverse in ascending order until the count passes requested_;
    // every 1024 sectors the user side gets to process its events during a long scan.
    for (int j = 1; j <= universe && marked <= requested_; ++j) {
        if (!known.count(j) && j > after) {
            probeTargets_[j] = true;
            ++marked;
        }
        if (j % 1024 == 0) user_.ProcessEvents();
    }
    probeCursor_ = 1;
    sectorsFile_.close();
    sectorsFile_.open(File("EtherProbeSectors.txt"), std::ios::trunc);
    etherRunning_ = true;
    completed_ = false;
    launched_ = 0;
    launchNext_ = restock_ = portAsked_ = bought_ = docked_ = false;
    // Drops prompts left over from an earlier run.
    scanner_.Clear();
    state_.scriptCount = 0;
    if (starter) starter();
    else send_("e");
    return true;
}

void EtherProbeExplorer::ClearTarget(int sector) {
    if (sector >= 0 && sector < static_cast<int>(probeTargets_.size())) probeTargets_[sector] = false;
}

int EtherProbeExplorer::GetNextEtherProbeSector() {
    const int after = static_cast<int>(text::ToWholeIn(lastTarget, 0, 32767).value_or(0));
    // The scan starts at probeCursor_ so used sectors are not checked again, and top is bounded by
    // both the universe size and the table's length.
    const int top = std::min<int>(state_.game.universeSize, static_cast<int>(probeTargets_.size()) - 1);
    for (int s = std::max(1, probeCursor_); s <= top; ++s) {
        if (probeTargets_[s] && s > after) {
            // Each target is handed out once: it is cleared and the cursor moves past it; 0 means
            // none are left.
            probeTargets_[s] = false;
            probeCursor_ = s + 1;
            return s;
        }
    }
    return 0;
}

void EtherProbeExplorer::killether() {
    state_.scriptCount = -1;
    sectorsFile_.close();
    // The sector list is closed and deleted however the run ends.
    std::remove(File("EtherProbeSectors.txt").c_str());
    etherRunning_ = launchNext_ = restock_ = false;
    killnext(state_);
}

void EtherProbeExplorer::Finish(const std::string& message, bool completed) {
    completed_ = completed;
    // killether clears etherRunning_, so the event loop in Pass answers no more prompts once
    // Finish returns.
    killether();
    user_.MessageBox("ATTENTION", message);
}

void EtherProbeExplorer::ProbeEnded() {
    // While fewer probes have been launched than requested, the next launch waits for the next
    // Command prompt, where 'e' is sent.
    if (launched_ < requested_) launchNext_ = true;
    else Finish("Ether Probe Exploration Complete", true);
}

void EtherProbeExplorer::Pass() {
    if (!etherRunning_) return;
    // With cancelAll set the chunk is not fed, and etherRunning_ is left as it is.
    if (state_.cancelAll) {
        sectorsFile_.close();
        return;
    }
    scanner_.Feed(state_.gameChunk);
    automation::PromptEvent e;
    while (etherRunning_ && scanner_.Next(e)) {
        switch (e.id) {
            case kDestination: {
                const int target = GetNextEtherProbeSector();
                // With no target left, a carriage return answers the destination prompt before the
                // run finishes as complete.
                if (target == 0) {
                    send_("\r");  // the launch is called off
                    Finish("The universe has been completely explored.", true);
                    break;
                }
                send_(std::to_string(target) + "\r");
                // Remembered so a later Ok resumes above this sector and a destroyed probe is
                // logged with its target; scriptCount mirrors the launch count.
                lastTarget = std::to_string(target);
                ++launched_;
                state_.scriptCount = launched_;
                break;
            }
            case kEntering: lastProbeSector_ = Digits(e.value); break;
            case kSelfDestructs: ProbeEnded(); break;
            case kDestroyed: {
                // Appends a line such as 'Ether Probe to 500 destroyed in 320' for each lost
                // probe.
                std::ofstream failures(File("EtherProbeFailures.txt"), std::ios::app);
                failures << "Ether Probe to " << lastTarget << " destroyed in " << lastProbeSector_ << "\r\n";
                ProbeEnded();
                break;
            }
            case kNoProbes:
                restock_ = true;
                portAsked_ = bought_ = docked_ = false;
                // Buys what is still to launch, kept between 1 and 25: 40 requested and 10
                // launched buys 25, while 30 and 28 buys 2.
                probesToBuy_ = std::clamp(requested_ - launched_, 1, 25);
                break;
            case kCommand:
                // Restock goes in order: the first Command prompt sends 'p' and the port choice is
                // answered 's'; a Command prompt that returns before any StarDock prompt was seen
                // ends the run, and after buying, the blast off text hands back to launching.
                if (restock_ && !portAsked_) {
                    portAsked_ = true;
                    send_("p");
                } else if (restock_ && !docked_) {
                    // The port menu had no StarDock to land on.
                    state_.cancelAll = true;
                    Finish("There is no StarDock here to buy ether probes", false);
                } else if (launchNext_) {
                    launchNext_ = false;
                    send_("e");
                }
                break;
            case kPortChoice:
                if (restock_ && portAsked_ && !docked_) send_("s");
                break;
            case kPause:
                if (restock_) send_("\r");
                break;
            case kDock:
                if (!restock_) break;
                docked_ = true;
                // At StarDock 'h' is sent before buying and 'q' after, as 'e' and then 'q' are in
                // the emporium.
                send_(bought_ ? "q" : "h");
                break;
            case kEmporium:
                if (restock_) send_(bought_ ? "q" : "e");
                break;
            case kHowMany: {
                if (!restock_) break;
                // Compared as read: a maximum too large for an int must not wrap.
                const double most = automation::GamePrice(e.value).value_or(0);
                // The rule ends the value at ')', so 'How many Probes do you want (Max 10' gives
                // 10; below 1 the prompt is answered 0 and the run is cancelled for lack of money.
                if (most < 1) {
                    send_("0\r");
                    state_.cancelAll = true;
                    Finish("You dont have enough money to buy any more ether probes", false);
                    break;
                }
                // Sends the smaller of the port's maximum and probesToBuy_.
                send_(std::to_string(most < probesToBuy_ ? static_cast<int>(most) : probesToBuy_) + "\r");
                bought_ = true;
                break;
            }
            case kBlastOff:
                if (restock_ && bought_) {
                    restock_ = false;
                    launchNext_ = true;
                }
                break;
            case kNoPort:
                // Clearing docked_ here makes the next Command prompt end the run as having no
                // StarDock.
                if (restock_) docked_ = false;
                break;
        }
    }
}

}  // namespace morva::exploration
