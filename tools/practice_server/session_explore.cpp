// Photon missiles, fired from the ship's computer into an adjacent sector. No capture shows this
// screen: its words are unverified beyond the "You do not have" of a ship without missiles.
#include <algorithm>

#include "format.h"
#include "record.h"
#include "screens.h"
#include "session.h"

namespace practice {

void Session::PhotonLaunch() {
    Out(std::string("\x1b[1;44m<Photon Missile Launch>") + kEol + kCrLf);
    if (player_->photons <= 0) {
        Out(std::string("\x1b[1;31mYou do not have any Photon Missiles!") + kEol + kCrLf);
        ComputerPrompt();
        return;
    }
    AskKey("\x1b[35mDo you wish to launch a Photon Missile? \x1b[1;33m(Y/N)\x1b[0;35m [N] ", [this](char key) {
        if (Upper(key) != 'Y') {
            Out(std::string("No") + kEol + kCrLf);
            ComputerPrompt();
            return;
        }
        Out(std::string("Yes") + kEol + kCrLf);
        AskLine("\x1b[35mWhich sector do you want to fire it into? \x1b[1;33m", [this](const std::string& typed) {
            const int target = static_cast<int>(Number(typed, 0));
            const auto& warps = game_.World().At(player_->sector).warps;
            if (std::find(warps.begin(), warps.end(), target) == warps.end()) {
                Out(std::string(kCrLf) + "\x1b[1;31mThat sector is not adjacent to this one." + kEol + kCrLf);
                ComputerPrompt();
                return;
            }
            --player_->photons;
            game_.Events().Write(player_->name, "photon",
                                 Record::Field("from", player_->sector) + ", " + Record::Field("to", target));
            Out(std::string(kCrLf) + "\x1b[1;32mPhoton Missile launched into sector \x1b[1;33m" + std::to_string(target) +
                "\x1b[0;32m!" + kEol + kCrLf);
            ComputerPrompt();
        }, 5, true);
    });
}

}  // namespace practice
