// Landing on a planet of the scenario and leaving cargo there. The automations
// quote "There isn't a planet in this sector", "That planet is not in this
// sector.", "Planet command (" and "(L)eave or (T)"; no capture shows a planet:
// the rest of these screens is unverified.
#include <algorithm>

#include "format.h"
#include "screens.h"
#include "session.h"

namespace practice {

namespace {

ScenarioPlanet* Find(Game& game, int id) {
    for (ScenarioPlanet& p : game.Planets())
        if (p.id == id) return &p;
    return nullptr;
}

std::string Contents(const ScenarioPlanet& p) {
    return "{\"fuel\": " + std::to_string(p.products[0]) + ", \"organics\": " + std::to_string(p.products[1]) +
           ", \"equipment\": " + std::to_string(p.products[2]) + ", \"colonists\": {\"fuel\": " +
           std::to_string(p.colonists[0]) + ", \"organics\": " + std::to_string(p.colonists[1]) +
           ", \"equipment\": " + std::to_string(p.colonists[2]) + "}}";
}

}  // namespace

void Session::Land() {
    Out(Echo('L') + "\x1b[1;44m<Preparing ship to land on planet surface>" + kEol + kCrLf);
    std::string list;
    for (const ScenarioPlanet& p : game_.Planets())
        if (p.sector == player_->sector)
            list += "   \x1b[35m<\x1b[1;33m" + std::to_string(p.id) + "\x1b[0;35m> \x1b[32m" + p.name + kEol;
    if (list.empty()) {
        Out(std::string("\x1b[1;31mThere isn't a planet in this sector.") + kEol + kCrLf);
        return;
    }
    Out("\x1b[32mRegistry# and Planet Name" + std::string(kEol) + list + kCrLf);
    AskLine("\x1b[35mLand on which planet \x1b[1;33m<Q to abort>\x1b[0;35m ? ", [this](const std::string& typed) {
        const ScenarioPlanet* planet = Find(game_, static_cast<int>(Number(typed, 0)));
        if (!planet || planet->sector != player_->sector) {
            Out(std::string("\x1b[1;31mThat planet is not in this sector.") + kEol + kCrLf);
            return;
        }
        Out("\x1b[1;33mLanding sequence engaged..." + std::string(kEol) + kCrLf + "\x1b[32mPlanet \x1b[1;33m#" +
            std::to_string(planet->id) + "\x1b[0;32m in sector \x1b[1;33m" + std::to_string(planet->sector) +
            "\x1b[0;32m: " + planet->name + kEol + kCrLf);
        PlanetPrompt(planet->id);
    }, 6, true);
}

void Session::PlanetPrompt(int id) {
    AskKey("\x1b[35mPlanet command \x1b[1;33m(?=help)\x1b[0;35m [D] ", [this, id](char key) {
        const char choice = Upper(key);
        if (choice == 'Q') {
            Out(Echo(key) + "\x1b[32mBlasting off from the planet." + kEol + kCrLf);
            return;  // the command prompt follows
        }
        if (choice != 'T') {
            Out(Echo(key) + "\x1b[32m<T> Take or Leave Products  <Q> Leave the planet" + kEol + kCrLf);
            PlanetPrompt(id);
            return;
        }
        Out(Echo(key) + "\x1b[1;44m<Take or Leave Products>" + kEol + kCrLf);
        AskKey("\x1b[35mDisplay the planet's stores? \x1b[1;33m(Y/N)\x1b[0;35m [N] ", [this, id](char k) {
            Out(std::string(Upper(k) == 'Y' ? "Yes" : "No") + kEol + kCrLf);
            LeaveProduct(id);
        });
    });
}

void Session::LeaveProduct(int id) {
    AskKey("\x1b[35mDo you wish to \x1b[1;33m(L)eave or (T)ake\x1b[0;35m Products? [T] ", [this, id](char key) {
        if (Upper(key) != 'L') {
            Out(Echo('T') + "\x1b[32mThe planet's stores are for the practice run only." + kEol + kCrLf);
            PlanetPrompt(id);
            return;
        }
        Out(Echo(key));
        AskKey("\x1b[35mWhich product? \x1b[1;33m(1)\x1b[0;35mFuel Ore, \x1b[1;33m(2)\x1b[0;35mOrganics, "
               "\x1b[1;33m(3)\x1b[0;35mEquipment ",
               [this, id](char k) {
                   const int product = k - '1';
                   if (product < 0 || product > 2) {
                       Out(kCrLf);
                       PlanetPrompt(id);
                       return;
                   }
                   Out(std::string(1, k) + kEol);
                   const int most = player_->cargo[product];
                   AskLine("\x1b[35mHow many holds of \x1b[1;36m" + std::string(kProductNames[product]) +
                               "\x1b[0;35m do you want to leave [\x1b[1;33m" + std::to_string(most) + "\x1b[0;35m]? ",
                           [this, id, product, most](const std::string& typed) {
                               ScenarioPlanet* planet = Find(game_, id);
                               const int qty = static_cast<int>(std::min<long long>(Number(typed, most), most));
                               if (planet && qty > 0) {
                                   player_->cargo[product] -= qty;
                                   planet->products[product] += qty;
                                   game_.Events().Write(
                                       player_->name, "planet",
                                       Record::Field("sector", planet->sector) + ", " + Record::Field("planet", id) +
                                           ", " + Record::Field("action", std::string("leave")) + ", " +
                                           Record::Field("product", std::string(RecordProduct(product))) + ", " +
                                           Record::Field("qty", qty) + ", \"group\": null, \"contents_after\": " +
                                           Contents(*planet));
                                   Out("\x1b[32mYou leave \x1b[1;33m" + std::to_string(qty) + "\x1b[0;32m holds of " +
                                       kProductNames[product] + " on the planet." + kEol + kCrLf);
                               }
                               PlanetPrompt(id);
                           },
                           6, true);
               });
    });
}

}  // namespace practice
