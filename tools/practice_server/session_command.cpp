// The command prompt and the commands that need no other menu: displays,
// scans, fighters, the radio and quitting.
#include <cctype>

#include "format.h"
#include "record.h"
#include "screens.h"
#include "session.h"

namespace practice {

// Other sessions count here only while they have a player in this sector. Sessions still at the
// menus have no Trader and are skipped, and the viewer is never listed.
std::string Session::Display(int sector, bool withWarps) const {
    std::vector<std::string> traders;
    for (const Session* other : game_.Online()) {
        if (other != this && other->Trader() && other->Trader()->sector == sector) {
            traders.push_back(std::string(screens::RankName(other->Trader()->experience)) + " " + other->TraderName());
        }
    }
    return screens::SectorDisplay(game_.World(), *player_, sector, traders, withWarps);
}

// OnKey calls this whenever an in-game handler returns without asking anything new. That is why
// many commands below simply return.
void Session::CommandPrompt() { AskKey(screens::CommandPrompt(player_->sector), [this](char key) { OnCommand(key); }); }

void Session::OnCommand(char key) {
    // The first digit seeds line input and is echoed by AskLine. The rest of the number is typed
    // at the same prompt.
    if (std::isdigit(static_cast<unsigned char>(key))) {
        // A sector number typed at the prompt moves there. In a universe under 5001 sectors a
        // number from 600 up ends by itself, without Enter.
        AskLine("", [this](const std::string& typed) { Move(static_cast<int>(Number(typed, 0))); }, 5, true,
                std::string(1, key));
        // This must come after AskLine, which resets endAbove_ to 0. For example, typing 6, 0, 0
        // moves at the third key, while 59 waits for Enter.
        if (game_.World().Size() < 5001) endAbove_ = 600;
        return;
    }
    // Cases that break redraw the command prompt at the bottom. Cases that return leave the next
    // prompt to their own flow or to OnKey.
    switch (Upper(key)) {
        case '\r':
        case 'D':
            // Enter echoes only a line end, while D echoes the key itself.
            Out((key == '\r' ? std::string(kEol) : Echo(key)) + "\x1b[1;44m<Re-Display>" + kEol + kCrLf +
                Display(player_->sector) + kCrLf);
            break;
        case 'I':
            Out(Echo(key) + screens::InfoDisplay(*player_, game_));
            break;
        case 'M':
            Out(Echo(key));
            AskLine("\x1b[35mTo which Sector ? \x1b[1;33m", [this](const std::string& typed) {
                const int target = static_cast<int>(Number(typed, 0));
                // An empty or zero answer returns without moving, and OnKey then draws the command
                // prompt again.
                if (target == 0) return;
                Move(target);
            }, 5, true);
            return;
        case 'P': PortMenu(); return;
        case 'X': Transporter(); return;
        case 'S': LongRangeScan(); return;
        case 'C':
            Out(Echo(key) + "\x1b[1;44m<Computer>" + kEol + kCrLf + "\x1b[1;36m<Computer activated>" + kEol + kCrLf);
            ComputerPrompt();
            return;
        case 'F': DeployFighters(); return;
        case 'E': LaunchProbe(); return;
        case 'J': Jettison(); return;
        case 'L': Land(); return;
        case '`': FedComm(); return;
        case '\'': Radio(); return;
        case 'Q': Quit(); return;
        case '#':
            Out(Echo(key) + kCrLf + screens::WhosPlaying(game_));
            break;
        case '/':
            Out(screens::QuickStats(*player_));
            break;
        case 'V':
            Out(Echo(key) + screens::GameSettings(game_));
            break;
        case '?':
            Out(Echo(key) + screens::Help());
            break;
        default:
            // The handler is kept without drawing the prompt again or counting a new prompt
            // serial.
            Again([this](char k) { OnCommand(k); });  // the game ignores keys it has no use for
            return;
    }
    CommandPrompt();
}

void Session::LongRangeScan() {
    Out(Echo('S') + kCrLf + "\x1b[1;44mLong Range Scan" + kEol);
    auto density = [this] {
        Out(kCrLf + screens::DensityScan(game_.World(), *player_, player_->sector) + kCrLf);
        CommandPrompt();
    };
    // Without a holo scanner the density scan runs at once, with no question.
    if (!player_->holoScanner) {
        density();
        return;
    }
    AskKey("\x1b[35mSelect (\x1b[1;33mH\x1b[0;35m)olo Scan or (\x1b[1;33mD\x1b[0;35m)ensity Scan or (\x1b[1;33mQ\x1b[0;35m)uit? "
           "[\x1b[1;36mD\x1b[0;35m] ",
           [this, density](char key) {
               const char choice = Upper(key);
               // Enter takes the default D. Any other unknown key prints Q and ends, and OnKey
               // then brings back the command prompt.
               if (choice == 'D' || choice == '\r') {
                   Out(std::string("D") + kEol);
                   density();
               } else if (choice == 'H') {
                   Out(Echo(key));
                   HoloScan();
               } else {
                   Out(std::string("Q") + kEol + kCrLf);
               }
           });
}

void Session::HoloScan() {
    // With no turns left nothing is scanned. The flow ends and OnKey draws the command prompt.
    if (player_->turns < 1) {
        Out(std::string("\x1b[1;31mYou don't have enough turns left.") + kEol + kCrLf);
        return;
    }
    --player_->turns;
    Out("\x1b[1;33mOne turn deducted, \x1b[36m" + std::to_string(player_->turns) + "\x1b[33m turns left." + kEol + kCrLf);
    // The sectors a holo scan shows count as explored from then on.
    for (int warp : game_.World().At(player_->sector).warps) {
        Out(Display(warp, false) + kCrLf);
        player_->explored[warp] = true;
    }
    Out(Display(player_->sector) + kCrLf);
}

// "Done. You have 2499 fighter(s) in close support." is what the status panel reads.
// No capture shows dropping fighters: the dialog's format is unverified.
void Session::DeployFighters() {
    Out(Echo('F') + "\x1b[1;44m<Drop/Take Fighters>" + kEol + kCrLf);
    Sector& sector = game_.World().At(player_->sector);
    // FedSpace and a sector held by another trader's fighters both refuse before any question is
    // asked.
    if (sector.fedSpace) {
        Out(std::string("\x1b[1;31mThe Federation does not allow fighters to be deployed in FedSpace.") + kEol + kCrLf);
        return;
    }
    if (sector.fighters.count > 0 && sector.fighters.owner != player_->name) {
        Out(std::string("\x1b[1;31mThese fighters belong to someone else!") + kEol + kCrLf);
        return;
    }
    // Fighters are counted in the current sector. A sector without fighters counts 0 here.
    const int here = sector.fighters.count;
    Out("\x1b[32mYou have \x1b[1;33m" + Commas(player_->fighters) + "\x1b[0;32m fighters in close support and \x1b[1;33m" +
        std::to_string(here) + "\x1b[0;32m in this sector." + kEol);
    AskLine("\x1b[35mHow many fighters do you want defending this sector? \x1b[1;33m[" + std::to_string(here) +
                "]\x1b[0;35m ? ",
            [this, here](const std::string& typed) {
                Sector& s = game_.World().At(player_->sector);
                // The answer is the new number of fighters left in the sector, not an amount to
                // add, so an empty answer keeps the present count.
                const long long wanted = Number(typed, here);
                // The ship and the sector share one pool. For example, with 100 on the ship and 20
                // here, an answer of 50 leaves 70 on the ship and 50 in the sector.
                const long long total = player_->fighters + here;
                if (wanted > total) {
                    Out(std::string("\x1b[1;31mYou don't have that many fighters!") + kEol + kCrLf);
                    return;
                }
                player_->fighters = static_cast<int>(total - wanted);
                s.fighters.count = static_cast<int>(wanted);
                // An answer of 0 clears the owner, so any trader may deploy there afterwards.
                s.fighters.owner = wanted > 0 ? player_->name : "";
                auto done = [this] {
                    Out("\x1b[32mDone. You have \x1b[1;33m" + std::to_string(player_->fighters) +
                        "\x1b[0;32m fighter(s) in close support." + kEol + kCrLf);
                };
                // With no fighters left in the sector the mode question is skipped.
                if (wanted == 0) {
                    done();
                    return;
                }
                AskKey("\x1b[35mShould they be \x1b[1;33m(D)\x1b[0;35mefensive, \x1b[1;33m(O)\x1b[0;35mffensive or Charge a "
                       "\x1b[1;33m(T)\x1b[0;35moll ? \x1b[1;33m[O]\x1b[0;35m ",
                       [this, done](char key) {
                           const char mode = Upper(key);
                           Fighters& f = game_.World().At(player_->sector).fighters;
                           // Any key other than D or T, Enter included, sets offensive, and O is
                           // echoed for it.
                           f.mode = mode == 'D' ? FighterMode::kDefensive
                                                : mode == 'T' ? FighterMode::kToll : FighterMode::kOffensive;
                           Out(Echo(mode == 'D' || mode == 'T' ? mode : 'O'));
                           // The event is written after the mode is set, so it records the mode
                           // that was chosen.
                           game_.Events().Write(player_->name, "deploy",
                                                Record::Field("sector", player_->sector) + ", " +
                                                    Record::Field("fighters", f.count) + ", " +
                                                    Record::Field("mode", std::string(mode == 'D'   ? "defensive"
                                                                                      : mode == 'T' ? "toll"
                                                                                                    : "offensive")));
                           done();
                       });
            },
            6, true);
}

// "  5 holds of Fuel Ore jettisoned.": the count right-aligned in three columns,
// where the status panel looks for it. No capture shows a jettison: unverified.
void Session::Jettison() {
    Out(Echo('J') + "\x1b[1;44m<Jettison Cargo>" + kEol + kCrLf);
    // If every hold is empty there is nothing to jettison, and the flow ends here.
    if (player_->EmptyHolds() == player_->holds) {
        Out(std::string("\x1b[32mYou have no cargo to jettison.") + kEol + kCrLf);
        return;
    }
    AskKey("\x1b[35mAre you sure you want to jettison all cargo? \x1b[1;33m(Y/N) \x1b[0m", [this](char key) {
        if (Upper(key) != 'Y') {
            Out(std::string("\x1b[1;36mNo") + kEol + kCrLf);
            return;
        }
        Out(std::string("\x1b[1;36mYes") + kEol);
        // The loop covers three product indexes. Each one with cargo is printed, recorded and then
        // set to zero, and empty ones print nothing.
        for (int p = 0; p < 3; ++p) {
            if (player_->cargo[p] == 0) continue;
            Out("\x1b[32m" + Padded(player_->cargo[p], 3) + " holds of " + kProductNames[p] + " jettisoned." + kEol);
            game_.Events().Write(player_->name, "jettison",
                                 Record::Field("product", std::string(RecordProduct(p))) + ", " +
                                     Record::Field("qty", player_->cargo[p]));
            player_->cargo[p] = 0;
        }
        Out(kCrLf);
    });
}

// Sending on FedComm or the sub-space radio: no capture shows it, unverified.
void Session::FedComm() {
    Out(Echo('`') + "\x1b[1;32mFederation comm-link:" + kEol);
    // Messages are limited to 250 characters. An empty line aborts and sends nothing.
    AskLine("\x1b[33m", [this](const std::string& text) {
        if (text.empty()) {
            Out(std::string("\x1b[1;31mMessage aborted.") + kEol + kCrLf);
            return;
        }
        game_.FedComm(*this, text);
        Out(std::string("\x1b[32mMessage sent on Federation comm-link.") + kEol + kCrLf);
    }, 250);
}

void Session::Radio() {
    // The channel is read once and captured, so the message goes to the channel shown in the
    // header.
    const int channel = player_->radioChannel;
    Out(Echo('\'') + "\x1b[1;32mSub-space radio, channel \x1b[36m" + std::to_string(channel) + "\x1b[32m:" + kEol);
    AskLine("\x1b[33m", [this, channel](const std::string& text) {
        if (text.empty()) {
            Out(std::string("\x1b[1;31mMessage aborted.") + kEol + kCrLf);
            return;
        }
        game_.SubSpace(*this, channel, text);
        Out("\x1b[32mMessage sent on channel \x1b[1;36m" + std::to_string(channel) + "\x1b[0;32m." + kEol + kCrLf);
    }, 250);
}

void Session::Quit() {
    Out(Echo('Q') + "\x1b[1;5;31m<Quit>" + kEol);
    // Only Y leaves. LeaveGame drops the player and the game's list entry, and the flow continues
    // at the game menu. Any other key prints No, and OnKey redraws the command prompt.
    AskKey("\x1b[35mConfirmed? (Y/N)? ", [this](char key) {
        if (Upper(key) == 'Y') {
            Out(std::string("\x1b[1;36mYes") + kEol + kCrLf + kCrLf);
            LeaveGame();
            ModuleMenu();
        } else {
            Out(std::string("\x1b[1;36mNo") + kEol + kCrLf);
        }
    });
}

}  // namespace practice
