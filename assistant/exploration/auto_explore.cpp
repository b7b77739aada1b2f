/*
 * Drives an automatic exploration run: in each sector it works through a list of steps, then warps
 * to the best adjacent sector from a density scan. The steps are the density scan, an optional
 * holo scan, a port trade and a toll-fighter drop. Pass takes each game chunk, keeps a rolling
 * screen buffer, feeds the PromptScanner and answers each event according to step_. OnCommand
 * advances phase_ at each command prompt and picks the step to run. Go resets the state and sends
 * the first key, while killautoexplore and Stop end the run. recent_ holds the last 20 sectors
 * left.
 */
#include "auto_explore.h"

#include <algorithm>
#include <cmath>

#include "haggle.h"
#include "sqlite_db.h"
#include "text_util.h"

namespace morva::exploration {

namespace {

// Every byte up to and including space is stripped from both ends, so CR, LF and tabs go too.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return std::string(s.substr(b, e - b));
}

// Removes commas so a density of "1,500" compares as "1500".
std::string NoCommas(std::string s) {
    std::string out;
    for (char c : s)
        if (c != ',') out += c;
    return out;
}

// Real scores are never negative, and ChooseEntry needs a score above 0, so an avoided sector is
// never picked by score.
constexpr int kAvoided = -10000;

// Whether the arrival display has a "Ports   :" line. Only a line's start counts, so a beacon's
// or a planet's name cannot claim a port where there is none.
bool HasPortsLine(std::string_view screen) {
    // Every occurrence is tried, and a match counts only right after a line break or at the
    // buffer's start.
    for (std::size_t at = screen.find("Ports   :"); at != std::string_view::npos; at = screen.find("Ports   :", at + 1))
        if (at == 0 || screen[at - 1] == '\n' || screen[at - 1] == '\r') return true;
    return false;
}

}  // namespace

// "Sector  ( 2142) ==>           1500  Warps : 6    NavHaz :     0%    Anom : No"
std::vector<ScanEntry> ParseDensityScan(std::string_view scan) {
    // Reads at most six entries. Each one needs "Sector", "==>", "Warps :", "NavHaz :" and "Anom
    // :" in that order, and the first incomplete entry ends the list. Trace for the sample line:
    // the name "( 2142)" has parentheses, so the sector is "2142" and it is marked unexplored. The
    // density is "1500", the warps 6 and the NavHaz "0".
    std::vector<ScanEntry> entries;
    std::size_t at = 0;
    while (entries.size() < 6) {
        const std::size_t sector = scan.find("Sector", at);
        if (sector == std::string_view::npos) break;
        const std::size_t arrow = scan.find("==>", sector);
        // Once a marker is missing, npos carries through the later finds, so the anom check covers
        // every marker.
        const std::size_t warps = arrow == std::string_view::npos ? arrow : scan.find("Warps :", arrow);
        const std::size_t navhaz = warps == std::string_view::npos ? warps : scan.find("NavHaz :", warps);
        const std::size_t anom = navhaz == std::string_view::npos ? navhaz : scan.find("Anom :", navhaz);
        if (anom == std::string_view::npos) break;
        ScanEntry e;
        std::string name = Trim(scan.substr(sector + 6, arrow - sector - 6));
        const std::size_t open = name.find('('), close = name.find(')');
        if (open != std::string::npos && close != std::string::npos && close > open) {
            name = Trim(std::string_view(name).substr(open + 1, close - open - 1));
            e.unexplored = true;
        }
        e.sector = name;
        e.density = NoCommas(Trim(scan.substr(arrow + 3, warps - arrow - 3)));
        // A warp count that is not a number from 0 to 6 becomes 0.
        e.warps = static_cast<int>(text::ToWholeIn(Trim(scan.substr(warps + 7, navhaz - warps - 7)), 0, 6).value_or(0));
        std::string haz = Trim(scan.substr(navhaz + 8, anom - navhaz - 8));
        if (!haz.empty()) haz.pop_back();  // the "%"
        e.navHaz = Trim(haz);
        entries.push_back(std::move(e));
        // The next search starts after this entry's "Anom :".
        at = anom + 6;
    }
    return entries;
}

void ScoreEntries(std::vector<ScanEntry>& entries, const std::vector<std::string>& recent, const ExploreOptions& o) {
    // A sector gets 64 for each of the first 19 recent slots it does not match, so 1216 when it is
    // not among them. Each match costs 64. Trace: an unexplored sector with density 100 and 6
    // warps that is not in recent scores 1216 + 128 + 2 = 1346. Any avoid option that matches
    // replaces the whole score with kAvoided.
    for (ScanEntry& e : entries) {
        int score = 0;
        for (std::size_t slot = 0; slot < 19; ++slot)
            if (slot >= recent.size() || recent[slot] != e.sector) score += 64;
        const std::string& d = e.density;
        if (e.unexplored) score += d == "100" ? 128 : d == "101" ? 64 : d == "0" ? 32 : 0;
        else score += d == "100" ? 16 : d == "0" ? 8 : d == "1" ? 4 : 0;
        if (e.warps != 1) score += 2;
        if ((o.avoidNavHaz && e.navHaz != "0") || (o.avoidPlanets && (d == "500" || d == "505")) ||
            (o.avoidFighter && d == "5") || (o.avoidPlayer && d == "40") || (o.avoidPort && d == "100") ||
            (o.avoidLimpet && d == "2"))
            score = kAvoided;
        e.score = score;
    }
}

int ChooseEntry(const std::vector<ScanEntry>& entries, const ExploreOptions& o) {
    // With onlyPortsBeacons and not onlyEmpty, score is ignored and the last entry with density 0,
    // 1, 100 or 101 wins, avoided or not. Otherwise the highest score above 0 wins, the first one
    // on ties, and onlyEmpty limits the choice to density "0". The result is -1 when nothing
    // qualifies.
    int chosen = -1;
    if (o.onlyPortsBeacons && !o.onlyEmpty) {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string& d = entries[i].density;
            if (d == "0" || d == "100" || d == "1" || d == "101") chosen = static_cast<int>(i);
        }
        return chosen;
    }
    int best = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (o.onlyEmpty && entries[i].density != "0") continue;
        if (entries[i].score > best) {
            best = entries[i].score;
            chosen = static_cast<int>(i);
        }
    }
    return chosen;
}

std::optional<long long> ExploreOffer(const std::string& priceText, int round, bool portBuys) {
    // When the port buys, the ask starts high; when it sells, the offer starts low. For example,
    // with a price of 1000, round 2 asks 1055 of a buying port and round 1 offers 940 to a selling
    // one.
    const auto price = automation::GamePrice(priceText);
    if (!price || round < 1 || round > 4) return std::nullopt;
    static constexpr double kBuys[4] = {1.06, 1.055, 1.02, 1.0};
    static constexpr double kSells[4] = {0.94, 0.955, 0.98, 1.0};
    return static_cast<long long>(automation::RoundEven(*price * (portBuys ? kBuys : kSells)[round - 1]));
}

AutoExplorer::AutoExplorer(ProgramState& state, UserSide& user, Send send)
    : state_(state), user_(user), send_(std::move(send)) {
    scanner_.SetRules({
        {kCommand, "Command [TL=", "(?=Help)?", 80, true},
        // "Select (H)olo Scan or (D)ensity Scan or (Q)uit? [D] "
        {kScanChoice, "ensity Scan or (Q)uit?"},
        {kHowManyFighters, "How many fighters do you want defending this sector?"},
        {kFighterCorp, "(C)orporate or (P)ersonal"},
        {kFighterKind, "(D)efensive, (O)ffensive or Charge a (T)oll?"},
        {kFighterKind, "(D)efensive, (O)ffensive or Charge a (T)oll ?"},
        {kTollOffer, "Option? (A,D,I,R,P,?):?"},
        {kDefensive, "Option? (A,D,I,R,?):?"},
        {kAttackAmount, "How many fighters do you wish to use (0 to ", ")", 12},
        {kSellQty, " do you want to sell ["},
        {kBuyQty, " do you want to buy ["},
        {kOffer, "Your offer [", "]", 20},
        {kNotInterested, "We're not interested."},
        {kStopHere, "Stop in this sector (Y"},
        {kAutopilot, "ngage the Autopilot? (Y"},
        {kWarpTo, "Warp to which Sector?"},
        {kWarpTo, "To which Sector ?"},
        {kPortChoice, "Enter your choice [T]"},
        {kNoTurns, "You don't have enough turns left"},
        {kFerrengi, "Greetings HooMan!  "},
        {kDensityOnly, "LongRange Scan : Density Scanner"},
    });
}

void AutoExplorer::Go() {
    portHere_ = false;
    // The port lookup runs only for a current sector from 1 to 32767. Any other value leaves
    // portHere_ false.
    if (const auto sector = text::ToWholeIn(Trim(state_.currentSector), 1, 32767)) {
        try {
            sql::Database db = sql::Database::Open(state_.game.gameDatabasePath, sql::OpenMode::ReadOnly);
            sql::Statement st = db.Prepare("SELECT 1 FROM Port WHERE Sector = ?");
            st.Bind(1, *sector);
            portHere_ = st.Step();
        } catch (const std::exception&) {
            portHere_ = true;  // a failed lookup counts as a port
        }
    }
    // Twenty empty slots never equal a sector, so at the start every sector scores as new.
    recent_.assign(20, "");
    refused_ = false;
    tollPaid_ = false;
    scanRetries_ = 0;
    cargoProduct_ = 0;
    // killautoexplore sets scriptCount to -1, running_ to false and phase_ to 0. The lines after
    // it set scriptCount to -2 and running_ to true, so it has to come before them.
    killautoexplore();
    stopMessage_.clear();
    moves_ = 0;
    movesDone_ = false;
    screen_.clear();
    scanner_.Clear();
    state_.accumulatedText.clear();
    state_.scriptCount = -2;
    running_ = true;
    // The next command prompt after this key raises phase_ to 1 and starts the first step.
    if (starter) starter();
    else send_("i");
}

// Ends the run without a message. Both Go and reaching the move limit use it.
void AutoExplorer::killautoexplore() {
    state_.scriptCount = -1;
    running_ = false;
    phase_ = 0;
    step_ = Step::None;
    moving_ = false;
    killnext(state_);
}

void AutoExplorer::Stop(const std::string& title, const std::string& message) {
    // cancelAll ends Pass's event loop and makes later passes return at once.
    state_.cancelAll = true;
    stopMessage_ = message;
    running_ = false;
    user_.MessageBox(title, message, MessageButtons::Ok, MessageIcon::Information);
}

bool AutoExplorer::PortUnsuitable() const {
    // A port that sells what the holds carry would only sell it back.
    if (cargoProduct_ == 0) return false;
    const auto sector = text::ToWholeIn(Trim(state_.currentSector), 1, 32767);
    if (!sector) return false;
    try {
        sql::Database db = sql::Database::Open(state_.game.gameDatabasePath, sql::OpenMode::ReadOnly);
        sql::Statement st = db.Prepare("SELECT Type FROM Port WHERE Sector = ?");
        st.Bind(1, *sector);
        if (!st.Step() || st.IsNull(0)) return false;
        const int type = st.ColumnInt(0);
        // A missing or null type, a type outside 1 to 8, or a database error all leave the port
        // suitable.
        return type >= 1 && type <= 8 && !automation::ClassBuys(type, cargoProduct_);
    } catch (const std::exception&) {
        return false;
    }
}

int AutoExplorer::Enemies(const std::string& screen) const {
    // "Your fighters: 2,500 vs. theirs: 120"
    const std::size_t at = screen.rfind("vs. theirs:");
    if (at == std::string::npos) return 0;
    std::string digits;
    for (std::size_t i = at + 11; i < screen.size() && digits.size() < 10; ++i) {
        const char c = screen[i];
        if (c >= '0' && c <= '9') digits += c;
        else if (c == ',' || (c == ' ' && digits.empty())) continue;
        else break;
    }
    // Ten digits may not fit: held at the largest count rather than wrapped to a small or negative one.
    return digits.empty() ? 0 : static_cast<int>(std::min<long long>(std::stoll(digits), 2147483647LL));
}

void AutoExplorer::Evaluate(const std::string& screen) {
    nextSector_.clear();
    const std::size_t scan = screen.find("Relative Density Scan");
    // With no scan on screen, two more scans are tried by setting phase_ to 0 for OnCommand. The
    // third miss stops the run.
    if (scan == std::string::npos) {
        if (scanRetries_ < 2) {
            ++scanRetries_;
            phase_ = 0;  // the scan is made again at this prompt
            return;
        }
        Stop("ATTENTION", "get a density scanner");
        return;
    }
    std::vector<ScanEntry> entries = ParseDensityScan(std::string_view(screen).substr(scan));
    ScoreEntries(entries, recent_, options);
    const int chosen = ChooseEntry(entries, options);
    if (chosen < 0) {
        // A CR goes out before the stop.
        send_("\r");
        Stop("ATTENTION", "Danger Abound: No valid sectors");
        return;
    }
    nextSector_ = entries[chosen].sector;
    // The sector being left goes to the front of recent_, and the resize drops the oldest of the
    // 21.
    recent_.insert(recent_.begin(), Trim(state_.currentSector));
    recent_.resize(20);
}

void AutoExplorer::OnCommand() {
    // The text before the prompt is this prompt's display. It is removed from screen_ together
    // with the 12-character prompt text, and the whole buffer is used and cleared when the prompt
    // is not found.
    const std::size_t end = screen_.find("Command [TL=");
    const std::string screen = screen_.substr(0, end);
    screen_.erase(0, end == std::string::npos ? screen_.size() : end + 12);
    refused_ = false;
    tollPaid_ = false;
    // phase_ counts prompts in this sector. Trace with port trade on, a port here and no holo or
    // toll: phase 1 sends the scan, phase 2 evaluates and opens the port, phase 3 moves. The warp
    // resets phase_ to 0.
    ++phase_;
    // The move limit is checked only on arrival. A maxMoves of 0 means no limit.
    if (phase_ == 1 && maxMoves > 0 && moves_ >= maxMoves) {
        movesDone_ = true;
        killautoexplore();
        return;
    }
    if (phase_ == 1) {
        // The arrival display: a port worth a visit (not the StarDock, a special port, a
        // dangerous or unfinished one).
        portHere_ = HasPortsLine(screen) && screen.find("Class 9 (Special)") == std::string::npos &&
                    screen.find("Class 0 (Special)") == std::string::npos &&
                    screen.find("Ports   :  <=-DANGER-=>") == std::string::npos &&
                    screen.find("(Under Construction -") == std::string::npos;
    }
    if (phase_ == 2) {
        Evaluate(screen);
        if (!running_) return;
        // phase_ 1 makes the next prompt phase 2 again, so the new scan is evaluated.
        if (phase_ == 0) {  // retry the scan
            phase_ = 1;
            step_ = Step::Scan;
            send_("s");
            return;
        }
        // portHere_ is settled before steps is built, so an unsuitable port drops the Port step
        // from this phase on.
        if (!options.portAndTrade || PortUnsuitable()) portHere_ = false;
    }
    // The steps of this sector in order; past the last, the move.
    std::vector<Step> steps = {Step::Scan};
    if (options.holoScan) steps.push_back(Step::Holo);
    if (portHere_ && options.portAndTrade) steps.push_back(Step::Port);
    if (options.tollFighter != TollFighter::None) steps.push_back(Step::Toll);
    steps.push_back(Step::Move);
    // Phases past the list repeat the move.
    step_ = phase_ <= static_cast<int>(steps.size()) ? steps[phase_ - 1] : Step::Move;
    switch (step_) {
        case Step::Scan:
        case Step::Holo: send_("s"); break;
        case Step::Port:
            haggleRound_ = 0;
            send_("p");
            break;
        case Step::Toll: send_("f"); break;
        case Step::Move: send_("m"); break;
        case Step::None: break;
    }
}

void AutoExplorer::Pass() {
    if (!running_ || state_.cancelAll) return;
    // What the holds carry, from the status panel.
    auto above0 = [this](PanelLabel l) {
        const auto n = automation::GamePrice(state_.Panel(l).text);
        return n && *n > 0;
    };
    // The later checks win, so equipment counts over organics and fuel when several are above 0.
    // Only Go sets cargoProduct_ back to 0.
    if (above0(PanelLabel::mcFuel)) cargoProduct_ = 1;
    if (above0(PanelLabel::mcOrganics)) cargoProduct_ = 2;
    if (above0(PanelLabel::mcEquipment)) cargoProduct_ = 3;
    screen_ += state_.gameChunk;
    // Only the newest 65536 bytes are kept for rfind and the command split.
    if (screen_.size() > 65536) screen_.erase(0, screen_.size() - 65536);
    scanner_.Feed(state_.gameChunk);
    automation::PromptEvent e;
    while (running_ && !state_.cancelAll && scanner_.Next(e)) {
        switch (e.id) {
            case kCommand: OnCommand(); break;
            // The Holo step answers the scan menu with holo and every other step with density.
            case kScanChoice: send_(step_ == Step::Holo ? "h" : "d"); break;
            case kHowManyFighters:
                if (step_ == Step::Toll) send_("1\r");
                break;
            case kFighterCorp:
                if (step_ == Step::Toll) send_(options.tollFighter == TollFighter::Corporate ? "c" : "p");
                break;
            case kFighterKind:
                if (step_ == Step::Toll) send_("t");
                break;
            case kTollOffer:
            case kDefensive: {
                const bool toll = e.id == kTollOffer;
                const int n = Enemies(screen_);
                // AttackAll always attacks. PayBelow10 attacks from 10 enemy fighters and
                // PayBelow100 from 100, so 120 enemies under PayBelow100 are attacked.
                const FighterHandling h = options.fighters;
                const bool attack = h == FighterHandling::AttackAll || (h == FighterHandling::PayBelow10 && n > 9) ||
                                    (h == FighterHandling::PayBelow100 && n > 99);
                if (attack) {
                    send_("a");
                } else if (toll && tollPaid_) {
                    // Asked again after paying: the toll was refused, most likely for want of credits.
                    Stop("ATTENTION", "The toll could not be paid (not enough credits?). Auto Explorer stopped.");
                } else if (toll) {
                    // The toll is paid once per sector, because tollPaid_ is cleared at each
                    // command prompt.
                    tollPaid_ = true;
                    send_("p");
                    send_("y");
                } else if (h == FighterHandling::PayAll) {
                    Stop("ATTENTION", "My Orders are to pay tolls. Help me with these defensive figs.");
                } else if (h == FighterHandling::PayBelow10) {
                    Stop("ATTENTION", "There are " + std::to_string(n) + " figs, but you can't pay tolls at defensive figs");
                } else {
                    Stop("ATTENTION", "There are " + std::to_string(n) + " but you can't pay tolls at defensive figs");
                }
                break;
            }
            case kAttackAmount: {
                // "Your fighters: 2,500 vs. theirs: 120" ... "(0 to 99) [0]?"
                const auto allowed = automation::GamePrice(e.value);
                const std::size_t ours = screen_.rfind("Your fighters:");
                std::optional<double> own;
                if (ours != std::string::npos) {
                    const std::size_t vs = screen_.find("vs. theirs:", ours);
                    if (vs != std::string::npos) own = automation::GamePrice(Trim(screen_.substr(ours + 14, vs - ours - 14)));
                }
                // Attacking with none changes nothing and the game asks again: the run stops.
                if (!allowed || !own) {
                    send_("\r");
                    Stop("ATTENTION", "The fighter counts could not be read. Auto Explorer stopped.");
                    break;
                }
                // Attacks with the smaller of the game's limit and our own count. For example, a
                // limit of 99 with 2500 own fighters sends 99.
                const long long amount = static_cast<long long>(std::min(*allowed, *own));
                send_(std::to_string(amount) + "\r");
                if (amount <= 0) Stop("ATTENTION", "No fighters left to attack with. Auto Explorer stopped.");
                break;
            }
            case kSellQty:
            case kBuyQty:
                // Only buy prompts name the product bought into the holds.
                if (e.id == kBuyQty) {
                    if (screen_.find(" of Fuel Ore do you want to buy") != std::string::npos) cargoProduct_ = 1;
                    if (screen_.find(" of Organics do you want to buy") != std::string::npos) cargoProduct_ = 2;
                    if (screen_.find(" of Equipment do you want to buy") != std::string::npos) cargoProduct_ = 3;
                }
                portBuys_ = e.id == kSellQty;
                haggleRound_ = 1;
                // After "We're not interested." the quantity is 0, otherwise the default. refused_
                // is cleared at every command prompt.
                send_(refused_ ? "0\r" : "\r");
                break;
            case kOffer: {
                // With haggle off the price text is empty, so ExploreOffer gives nothing and a
                // bare CR goes out.
                priceText_ = options.haggle ? e.value : "";
                const auto offer = ExploreOffer(priceText_, haggleRound_, portBuys_);
                ++haggleRound_;
                // Past round 4 the port's own price is taken: the game waits for an answer.
                send_(offer ? std::to_string(*offer) + "\r" : "\r");
                break;
            }
            case kNotInterested: refused_ = true; break;
            case kStopHere: send_("y"); break;
            case kAutopilot: send_("n"); break;
            case kWarpTo:
                // A warp prompt is answered only in the Move step, and only once per chosen
                // sector, since nextSector_ is cleared after sending.
                if (step_ != Step::Move || nextSector_.empty()) break;
                send_(nextSector_ + "\r");
                nextSector_.clear();
                phase_ = 0;
                ++moves_;
                break;
            case kPortChoice:
                if (step_ == Step::Port) send_("t");
                break;
            case kNoTurns: Stop("ATTENTION", "You dont have any turns left. Shutting down Auto Explorer"); break;
            case kFerrengi: Stop("ATTENTION", "You have been stopped by the ferrengi. Autoexplorer stopped."); break;
            case kDensityOnly:
                if (options.holoScan)
                    Stop("ATTENTION", "Auto Explorer stopped. You selected Holo-Scan and you only have a Density Scanner");
                break;
        }
    }
}

}  // namespace morva::exploration
