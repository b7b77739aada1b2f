// Moving: adjacent warps, course plots with the autopilot, the TransWarp
// drive with its lock or blind jump, and fighters that meet the ship.
#include <algorithm>

#include "format.h"
#include "record.h"
#include "screens.h"
#include "session.h"

namespace practice {

// Checks run in a fixed order: the sector must exist and differ from the current one. An adjacent
// target then takes a single WarpTo hop back to the command prompt. A distant one offers the
// TransWarp drive when the ship has it, and otherwise plots a course. Refusing the drive also
// falls back to the plot.
void Session::Move(int target) {
    const Universe& world = game_.World();
    Out(std::string("\x1b[1;44m<Move>") + kEol + "\x1b[35mWarping to Sector \x1b[1;33m" + std::to_string(target) + " " +
        kEol + kCrLf);
    // This refusal and the next one only print a line and call no prompt here, unlike the warp
    // paths below, which end in CommandPrompt.
    if (!world.Valid(target)) {
        Out(std::string("\x1b[1;31mThat sector does not exist in this universe.") + kEol + kCrLf);
        return;
    }
    if (target == player_->sector) {
        Out(std::string("\x1b[32mYou are already in that sector!") + kEol + kCrLf);
        return;
    }
    if (world.Adjacent(player_->sector, target)) {
        WarpTo(target, [this] {
            Out(kCrLf);
            CommandPrompt();
        });
        return;
    }
    Out(std::string("\x1b[32mThat Warp Lane is not adjacent.") + kEol + kCrLf);
    if (!player_->transWarp) {
        PlotCourse(target);
        return;
    }
    // target is captured by value because the answer arrives after Move has returned.
    AskKey("\x1b[35mDo you want to engage the TransWarp drive? \x1b[1;33m(Y/N)\x1b[0;35m [N] ", [this, target](char key) {
        if (Upper(key) == 'Y') {
            Out(std::string("\x1b[1;36mYes") + kEol);
            TransWarp(target);
        } else {
            Out(std::string("\x1b[1;36mNo") + kEol + kCrLf);
            PlotCourse(target);
        }
    });
}

// One hop: a turn, the arrival display ("(unexplored)" the first time), then
// whatever waits in the sector.
void Session::WarpTo(int target, std::function<void()> then) {
    // Without a turn the hop is refused and then is never called. A caller's continuation, such as
    // the command prompt or the next autopilot hop, does not run.
    if (player_->turns < 1) {
        Out(std::string("\x1b[1;31mYou don't have enough turns left to make the warp.") + kEol + kCrLf);
        return;
    }
    // The turn is spent before anything else, so a hop that ends in a fighter encounter has still
    // cost it.
    --player_->turns;
    // Captured: "\r\e[K\e[1;36mFleet Admiral Clausewitz\e[0;32m warps out of the sector." over the prompt.
    for (Session* other : game_.Online()) {
        if (other != this && other->Trader() && other->Trader()->sector == player_->sector) {
            other->Notify("\x1b[1;36m" + player_->name + "\x1b[0;32m warps out of the sector." + kEol + kCrLf);
        }
    }
    // The record takes its "from" field from player_->sector, so it must be written before the
    // sector is updated.
    game_.Events().Write(player_->name, "move",
                         Record::Field("from", player_->sector) + ", " + Record::Field("to", target));
    // previousSector keeps the departure sector; the R choice of an encounter sends the ship back
    // there.
    player_->previousSector = player_->sector;
    player_->sector = target;
    WarpProgress();
    // Display runs before the sector is marked explored, so the first visit still shows it as
    // unexplored.
    Out(Display(target));
    player_->explored[target] = true;
    const Fighters& fighters = game_.World().At(target).fighters;
    // An empty sector or the trader's own fighters let the continuation run at once. Anyone else's
    // fighters hand it to Encounter, which calls it only after the enemy is destroyed or the toll
    // is paid.
    if (fighters.count > 0 && fighters.owner != player_->name) {
        Encounter(std::move(then));
    } else {
        then();
    }
}

// The warp bar, redrawn in place after CR while the ship travels, then wiped
// with backspaces: "\r|#####               |" ... "\b\b...   \r", ESC "[3A".
void Session::WarpProgress() {
    // The frames drawn have 0, 5, 10 and 15 of the 20 cells filled; the full bar is never shown.
    // Each later frame and the wipe wait on Later(15).
    const std::string bar = "\xb3";
    Out("\r\x1b[1;33m" + bar + std::string(20, ' ') + bar);
    for (int filled = 5; filled < 20; filled += 5) {
        Later(15);
        Out("\r" + bar + std::string(filled, '\xdb') + std::string(20 - filled, ' ') + bar);
    }
    Later(15);
    // 22 is the 20 cells plus the two end marks, so the backspaces and spaces blank exactly the
    // bar before the cursor moves up three lines.
    Out(std::string(22, '\b') + std::string(22, ' ') + kEol + "\x1b[3A\r\n\r\n");
}

void Session::PlotCourse(int target) {
    // The path starts with the current sector and ends with the target. Autopilot begins at index
    // 1, and TransWarp counts size − 1 hops. An empty path means no route.
    const std::vector<int> path = game_.World().ShortestPath(player_->sector, target);
    if (path.empty()) {
        Out(screens::NoRoute(game_.World().Size(), player_->sector, target));
        return;
    }
    // The 26 backspaces match the length of "Computing shortest path...", so "Computed."
    // overwrites it in place and the trailing spaces clear what is left of it.
    Out("\x1b[1;5;34mComputing shortest path..." + std::string(26, '\b') + "\x1b[0m\x1b[1;34mComputed.                      " +
        kEol + kCrLf + screens::PathHeader(path) + screens::PathLines(*player_, path) + kCrLf);
    // path is copied into the lambda because the key arrives after PlotCourse has returned.
    AskKey("\x1b[35mEngage the Autopilot? \x1b[1;33m(Y/N/Single step/Express)\x1b[0;35m [Y] ", [this, path](char key) {
        const char choice = Upper(key);
        // N abandons the plot without calling a prompt here.
        if (choice == 'N') {
            Out(std::string("N") + kEol + kCrLf);
            return;
        }
        // Enter echoes nothing and counts as the default Y. Any key other than N, S included,
        // starts a run, and only E makes it express.
        Out((choice == '\r' ? std::string() : std::string(1, choice)) + kEol + "\x1b[2J\x1b[1;44m<Auto Pilot Engaging>" +
            kEol + kCrLf);
        // Index 1 skips path[0], the sector the ship is in. Move plots only for a target that is
        // neither current nor adjacent, so the path has at least three entries.
        Autopilot(path, 1, choice == 'E');
    });
}

// Outside express mode the autopilot offers to stop where there is a port or a planet.
void Session::Autopilot(std::vector<int> path, std::size_t index, bool express) {
    // Each call makes the single hop to path[index]. The next hop is started from this hop's
    // continuation, and each continuation holds its own copy of the path.
    const int next = path[index];
    Out("\x1b[33mAuto Warping to sector \x1b[1m" + std::to_string(next) + kEol + kCrLf);
    WarpTo(next, [this, path, index, express, next] {
        // The last index is the target itself, so the autopilot hands back to the command prompt
        // instead of recursing.
        if (index + 1 == path.size()) {
            Out(std::string(kCrLf) + "\x1b[1;36mArriving sector :\x1b[37;44m" + std::to_string(next) +
                "\x1b[0m\x1b[1;36m  Autopilot disengaging." + kEol + kCrLf);
            CommandPrompt();
            return;
        }
        const Sector& sector = game_.World().At(next);
        Out(kCrLf);
        // Express runs, and sectors with neither a port nor a planet, go straight on to the next
        // hop without asking.
        if (express || (!sector.port.present && sector.planets.empty())) {
            Autopilot(path, index + 1, express);
            return;
        }
        AskKey("\x1b[1;36mStop in this sector \x1b[33m(Y,N,E,I,R,S,D,P,?) (?=Help) \x1b[0;33m[N]\x1b[1;36m ? ",
               [this, path, index](char key) {
                   // Enter is taken as the bracketed default N.
                   const char choice = key == '\r' ? 'N' : Upper(key);
                   Out(std::string(1, choice) + kEol);
                   // Y ends the run in this sector: no further Autopilot call is made.
                   if (choice == 'Y') {
                       Out(kCrLf);
                   } else if (choice == 'E') {
                       AskKey("\x1b[35mEngage Express mode? \x1b[1;33m(Y/N) \x1b[0;32m[N] ", [this, path, index](char k) {
                           const bool yes = Upper(k) == 'Y';
                           Out(std::string(yes ? "\x1b[1;36mYes" : "\x1b[1;36mNo") + kEol + kCrLf);
                           // The express answer applies from the next hop onward, for the rest of
                           // the path.
                           Autopilot(path, index + 1, yes);
                       });
                   } else {
                       // Every other key, including those listed in the prompt, carries on with a
                       // non-express hop.
                       Out(kCrLf);
                       Autopilot(path, index + 1, false);
                   }
               });
    });
}

// A jump locks on where the trader has fighters; anywhere else it is blind.
// Fuel: three units of Fuel Ore for every hop the warp lanes would take. No
// capture shows a TransWarp jump: its words are those community scripts wait
// for (phrases.md), the rest unverified.
void Session::TransWarp(int target) {
    const std::vector<int> path = game_.World().ShortestPath(player_->sector, target);
    // Example: path {5, 8, 12, 20} has 3 hops, so the jump costs 9 Fuel Ore. With no route, 10
    // hops are assumed, so the cost is 30.
    const int fuel = 3 * (path.empty() ? 10 : static_cast<int>(path.size()) - 1);
    // The fuel is only checked here. It is deducted in jump, and only after a Y answer.
    if (player_->cargo[kFuelOre] < fuel) {
        Out(std::string("\x1b[1;33mYou do not have enough Fuel Ore to make the jump.") + kEol + kCrLf);
        return;
    }
    if (!path.empty())  // phrases.md "hops away from here.": the start of the line is built
        Out("\x1b[32mSector \x1b[1;33m" + std::to_string(target) + "\x1b[0;32m is \x1b[1;33m" +
            std::to_string(path.size() - 1) + "\x1b[0;32m hops away from here." + kEol);
    // One lambda serves both the locked and the blind question, so both charge the same fuel and
    // warp the same way.
    auto jump = [this, target, fuel](char key) {
        if (Upper(key) != 'Y') {
            Out(std::string("\x1b[1;36mNo") + kEol + "\x1b[1;33mTransWarp Drive shutting down." + kEol + kCrLf);
            return;
        }
        player_->cargo[kFuelOre] -= fuel;
        Out(std::string("\x1b[1;36mYes") + kEol + kCrLf + "\x1b[1;33mTransWarp Drive Engaged! \x1b[0;32m" +
            std::to_string(fuel) + " units of Fuel Ore used." + kEol + kCrLf);
        WarpTo(target, [this] {
            Out(kCrLf);
            CommandPrompt();
        });
    };
    const Fighters& fighters = game_.World().At(target).fighters;
    // A lock needs this trader's own fighters in the target. Anyone else's fighters there make the
    // jump blind, and WarpTo then starts an encounter on arrival.
    if (fighters.count > 0 && fighters.owner == player_->name) {
        Out("\x1b[32mLocating beam pinpointed, TransWarp Locked.  \x1b[1;33m(" + std::to_string(fuel) +
            " units of Fuel Ore)" + kEol);
        AskKey("\x1b[35mAll Systems Ready, shall we engage? \x1b[1;33m(Y/N)\x1b[0;35m [N] ", jump);
    } else {
        // phrases.md "No locating beam found": the end of the line is built.
        Out("\x1b[1;31mNo locating beam found for sector " + std::to_string(target) + "." + kEol);
        AskKey("\x1b[35mDo you want to make this jump blind? \x1b[1;33m(Y/N)\x1b[0;35m [N] ", jump);
    }
}

// No capture shows a fighter encounter: its words are the ones community scripts wait
// for (phrases.md), the rest unverified.
void Session::Encounter(std::function<void()> then) {
    // WarpTo has already moved the ship, so this reads the fighters of the arrival sector.
    const Fighters& f = game_.World().At(player_->sector).fighters;
    Out(std::string(kCrLf) + "\x1b[1;31mYou have encountered \x1b[36m" + std::to_string(f.count) +
        "\x1b[31m fighters belonging to \x1b[36m" + f.owner + "\x1b[31m!" + kEol + "\x1b[32mYour fighters: \x1b[1;36m" +
        std::to_string(player_->fighters) + "\x1b[0;32m vs. theirs: \x1b[1;36m" + std::to_string(f.count) + kEol);
    // phrases.md "You have to destroy the fighters or pay" and "... to remain": the ends are built.
    Out(f.mode == FighterMode::kToll
            ? std::string("\x1b[33mYou have to destroy the fighters or pay their toll to remain in this sector.") + kEol
            : std::string("\x1b[33mYou have to destroy the fighters to remain in this sector.") + kEol);
    // then is passed along unchanged; only a win or a paid toll calls it.
    EncounterPrompt(std::move(then));
}

// "Option? (A,D,I,R,P,?):?" for toll fighters, without P for the others.
void Session::EncounterPrompt(std::function<void()> then) {
    // The toll mode is read once per prompt and captured, and it decides whether P is offered and
    // honoured.
    const bool toll = game_.World().At(player_->sector).fighters.mode == FighterMode::kToll;
    AskKey(toll ? "\x1b[35mOption? (A,D,I,R,P,?):?" : "\x1b[35mOption? (A,D,I,R,?):?", [this, then, toll](char key) {
        // The fighters are read again when the key arrives, because an earlier attack may have
        // reduced them.
        Fighters& f = game_.World().At(player_->sector).fighters;
        const char choice = Upper(key);
        Out(std::string(1, choice) + kEol);
        if (choice == 'A') {
            Out(std::string("\x1b[1;44m<Attack>") + kEol + kCrLf);
            AskLine("\x1b[35mHow many fighters do you wish to use (0 to " + std::to_string(player_->fighters) +
                        ") [0]? \x1b[1;33m",
                    [this, then](const std::string& typed) {
                        Fighters& enemy = game_.World().At(player_->sector).fighters;
                        // The number sent is capped at the ship's fighters; empty or unreadable
                        // input falls back to 0.
                        const int used = static_cast<int>(std::min<long long>(Number(typed, 0), player_->fighters));
                        // The record is written before the outcome and logs the number sent, not
                        // the number lost.
                        game_.Events().Write(player_->name, "attack",
                                             Record::Field("sector", player_->sector) + ", " +
                                                 Record::Field("fighters", used));
                        // Example: 10 fighters against 7 wins; the trader loses (7 + 1) / 2 = 4
                        // and keeps 6. Sending 0 can never win.
                        if (used >= enemy.count && used > 0) {
                            const int lost = (enemy.count + 1) / 2;
                            player_->fighters -= lost;
                            // The sector's fighters are reset to a default Fighters value, and
                            // only then does the continuation run.
                            enemy = Fighters{};
                            Out("\x1b[32mYou lost \x1b[1;33m" + std::to_string(lost) +
                                "\x1b[0;32m fighter(s); the enemy fighters are gone." + kEol + kCrLf);
                            then();
                            return;
                        }
                        // A losing attack costs every fighter sent, and the enemy loses the same
                        // number. The prompt then comes back with the same continuation.
                        player_->fighters -= used;
                        enemy.count -= used;
                        Out("\x1b[32mYou lost the \x1b[1;33m" + std::to_string(used) + "\x1b[0;32m you sent; \x1b[1;33m" +
                            std::to_string(enemy.count) + "\x1b[0;32m enemy fighters remain." + kEol);
                        EncounterPrompt(then);
                    },
                    6, true);
        } else if (choice == 'D') {
            Out(Display(player_->sector));
            EncounterPrompt(then);
        } else if (choice == 'I') {
            Out(screens::InfoDisplay(*player_, game_));
            EncounterPrompt(then);
        } else if (choice == 'R') {
            // The retreat reuses previousSector without WarpTo. No turn is spent, no move record
            // or departure notice is written, and no encounter is checked there. The continuation
            // is not called.
            const int back = player_->previousSector;
            player_->sector = back;
            Out("\x1b[32mYou retreat to sector \x1b[1;33m" + std::to_string(back) + kEol + kCrLf + Display(back) + kCrLf);
        } else if (choice == 'P' && toll) {
            // Example: 150 toll fighters ask 300 credits. The price is computed in long long.
            const long long price = 2LL * f.count;
            AskKey("\x1b[35mThe toll is \x1b[1;33m" + Commas(price) + "\x1b[0;35m credits. Pay it? \x1b[1;33m(Y/N)\x1b[0;35m ",
                   [this, then, price](char k) {
                       // Paying needs both a Y and enough credits; either failure reprompts with
                       // the same continuation.
                       if (Upper(k) == 'Y' && player_->credits >= price) {
                           player_->credits -= price;
                           game_.Events().Write(player_->name, "toll",
                                                Record::Field("sector", player_->sector) + ", " +
                                                    Record::Field("credits", price));
                           Out(std::string("\x1b[1;36mYes") + kEol +
                               "\x1b[32mYou pay the toll and the fighters let you remain." + kEol + kCrLf);
                           then();
                           return;
                       }
                       Out(std::string(Upper(k) == 'Y' ? "\x1b[1;31mYou don't have enough credits!" : "\x1b[1;36mNo") +
                           kEol);
                       EncounterPrompt(then);
                   });
        } else {
            // P in a sector without toll fighters also lands here, on the help line.
            Out(std::string("\x1b[32m<A>ttack, <D>isplay sector, <I>nfo, <R>etreat") + (toll ? ", <P>ay toll" : "") + kEol);
            EncounterPrompt(then);
        }
    });
}

}  // namespace practice
