// Ether probes and the StarDock's Hardware Emporium, in the words of the captures: the launch
// tube, "Please enter a destination for this probe :", one "Probe entering sector :" and a short
// sector report per hop, "Probe Self Destructs", "You do not have any Ether Probes.", and
// "How many Probes do you want (Max 10) [0] ?". Ours, no capture: a probe destroyed by fighters
// ("Probe Destroyed!", blinking as the game sends it), a destination that is no sector or has no
// route, the emporium's photon missiles and its other goods.
#include <algorithm>

#include "format.h"
#include "record.h"
#include "screens.h"
#include "session.h"

namespace practice {

namespace {
constexpr long long kProbePrice = 10000;
constexpr int kProbeCapacity = 25;
constexpr long long kPhotonPrice = 12000;
constexpr int kPhotonCapacity = 5;
}  // namespace

void Session::LaunchProbe() {
    Out(std::string("E") + kEol);
    if (player_->etherProbes <= 0) {
        Out(std::string("\x1b[32mYou do not have any Ether Probes.") + kEol + kCrLf);
        CommandPrompt();
        return;
    }
    Out("\x1b[32mSubSpace Ether Probe loaded in launch tube, \x1b[1;33m" + std::to_string(player_->etherProbes) +
        " \x1b[0;32mremaining." + kEol);
    AskLine("\x1b[35mPlease enter a destination for this probe \x1b[1;33m: \x1b[36m ", [this](const std::string& typed) {
        const int target = static_cast<int>(Number(typed, 0));
        const Universe& world = game_.World();
        if (!world.Valid(target) || target == player_->sector) {
            Out(std::string(kCrLf) + "\x1b[1;31mThat is not a valid destination." + kEol + kCrLf);
            CommandPrompt();
            return;
        }
        const std::vector<int> path = world.ShortestPath(player_->sector, target);
        if (path.empty()) {
            Out(kCrLf + screens::NoRoute(world.Size(), player_->sector, target));
            CommandPrompt();
            return;
        }
        --player_->etherProbes;
        std::string steps;
        bool destroyed = false;
        for (std::size_t i = 1; i < path.size() && !destroyed; ++i) {
            const int s = path[i];
            steps += (steps.empty() ? "" : ", ") + std::to_string(s);
            Out(std::string(kCrLf) + "\x1b[33mProbe entering sector \x1b[1m: \x1b[36m" + std::to_string(s) + kEol + kCrLf +
                Display(s, false));
            player_->explored[s] = true;
            const Fighters& f = world.At(s).fighters;
            destroyed = f.count > 0 && f.owner != player_->name;
        }
        game_.Events().Write(player_->name, "probe",
                             Record::Field("from", player_->sector) + ", " + Record::Field("to", target) +
                                 ", \"path\": [" + steps + "], \"destroyed\": " + (destroyed ? "true" : "false"));
        Out(std::string(kCrLf) + (destroyed ? "\x1b[1;5;31mProbe Destroyed!" : "\x1b[1;36mProbe Self Destructs") + kEol +
            kCrLf);
        CommandPrompt();
    }, 5, true);
}

void Session::HardwareEmporium() {
    Out(std::string(kCrLf) + "\x1b[32mYou have \x1b[1;33m" + Commas(player_->credits) + "\x1b[0;32m credits." + kEol);
    AskKey("\x1b[35m<\x1b[33mHardware Emporium\x1b[35m> So what are you looking for \x1b[1;33m(?) \x1b[0;35m? ",
           [this](char key) {
               const char choice = Upper(key);
               Out(std::string(1, choice) + kEol);
               if (choice == 'Q') {
                   Out(std::string("\x1b[32mSee you later.") + kEol + kCrLf);
                   StarDockPrompt();
                   return;
               }
               if (choice == 'E') {
                   Out(std::string(kCrLf) + "\x1b[32mWe have Arrylex Ether Probes in stock.  One of these will give" + kEol +
                       "\x1b[32myou a nice, detailed report along any course in Hyperspace.  Don't" + kEol +
                       "\x1b[32mforget that they can be easily knocked out by hostile forces!" + kEol);
                   EmporiumSale("Probes", "probes", kProbePrice, kProbeCapacity, player_->etherProbes);
               } else if (choice == 'P') {
                   // phrases.md "How many Photon Missiles do you want": the rest as the probes' question.
                   Out(std::string(kCrLf) + "\x1b[32mPhoton Missiles disable every ship in the sector they hit." + kEol);
                   EmporiumSale("Photon Missiles", "photons", kPhotonPrice, kPhotonCapacity, player_->photons);
               } else {
                   Out(std::string("\x1b[32mThat is out of stock for the practice run.") + kEol);
                   HardwareEmporium();
               }
           });
}

void Session::EmporiumSale(const std::string& item, const char* recordItem, long long price, int capacity, int& owned) {
    Out("\x1b[32mWe sell them for \x1b[1;33m" + Commas(price) + "\x1b[0;32m credits each." + kEol + kCrLf);
    const long long most = std::max(0LL, std::min<long long>(player_->credits / price, capacity - owned));
    AskLine("\x1b[32mHow many " + item + " do you want \x1b[1;36m(Max " + std::to_string(most) + ")\x1b[33m [0] \x1b[0;32m? ",
            [this, recordItem, price, most, &owned](const std::string& typed) {
                const long long qty = std::clamp<long long>(Number(typed, 0), 0, most);
                if (qty > 0) {
                    owned += static_cast<int>(qty);
                    player_->credits -= qty * price;
                    game_.Events().Write(player_->name, "buy",
                                         Record::Field("item", std::string(recordItem)) + ", " + Record::Field("qty", qty) +
                                             ", " + Record::Field("credits", qty * price));
                }
                HardwareEmporium();
            },
            6, true);
}

}  // namespace practice
