// The citadel: its planetary TransPort, the shield generator and the treasury. No capture shows
// them: the words are those community scripts wait for (phrases.md), the rest of each line is
// built in their style and unverified.
#include <algorithm>

#include "format.h"
#include "screens.h"
#include "session.h"

namespace practice {

// Each choice hands control to another prompt. An unknown key prints the help line and calls
// Citadel again, so the player stays here until Q, which returns to the planet prompt. The
// transporter is the exception: it ends at the command prompt.
void Session::Citadel(int id) {
    AskKey("\x1b[35mCitadel command \x1b[1;33m(?=help)\x1b[0;35m ", [this, id](char key) {
        const char choice = Upper(key);
        // The key is echoed in upper case before the dispatch, so unknown keys are echoed too,
        // ahead of the help line.
        Out(Echo(key));
        if (choice == 'B') {
            PlanetTransporter(id);
        } else if (choice == 'G') {
            PlanetShields(id);
        } else if (choice == 'T') {
            Treasury(id);
        } else if (choice == 'Q') {
            Out(std::string("\x1b[32mYou leave the citadel and return to your ship.") + kEol + kCrLf);
            PlanetPrompt(id);
        } else {
            Out(std::string("\x1b[32m<B> Planetary TransPort  <G> Shield Generator  <T> Treasury  <Q> Leave the Citadel") + kEol + kCrLf);
            Citadel(id);
        }
    });
}

// The planet's own Fuel Ore pays the beam: three units for every hop the warp lanes would take.
void Session::PlanetTransporter(int id) {
    const ScenarioPlanet* planet = FindPlanet(game_, id);
    // A citadel level under 4 gets the refusal and goes straight back to the citadel prompt.
    if (planet->citadel < 4) {
        Out(std::string("\x1b[1;31mThis Citadel does not have a Transporter installed.") + kEol + kCrLf);
        Citadel(id);
        return;
    }
    // The answer is limited to five digits, so Enter on an empty line reaches the handler as an
    // empty string.
    AskLine("\x1b[35mBeam to what sector? \x1b[1;33m(U=Upgrade Q=Quit)\x1b[0;35m ", [this, id](const std::string& typed) {
        // Number gives 0 for an empty answer, which goes through World().Valid like any other
        // sector number.
        const int target = static_cast<int>(Number(typed, 0));
        // The handler keeps only the id and looks the planet up again when the line arrives.
        ScenarioPlanet* p = FindPlanet(game_, id);
        const std::vector<int> path = game_.World().Valid(target) ? game_.World().ShortestPath(p->sector, target)
                                                                  : std::vector<int>{};
        // The path counts both ends, so fewer than two entries means there is no route or the
        // target is the planet's own sector.
        if (path.size() < 2) {
            Out(std::string("\x1b[1;31mThis planetary transporter does not have the range.") + kEol + kCrLf);
            Citadel(id);
            return;
        }
        // The fuel is three units per hop. For example, a path of 4 sectors is 3 hops and costs 9
        // units of Fuel Ore.
        const int fuel = 3 * (static_cast<int>(path.size()) - 1);
        // products[0] is the planet's Fuel Ore, the stock the beam is paid from.
        if (p->products[0] < fuel) {
            Out(std::string("\x1b[1;31mThis planet does not have enough Fuel Ore to transport you.") + kEol + kCrLf);
            Citadel(id);
            return;
        }
        Out("\x1b[32mTransPort locked on sector \x1b[1;33m" + std::to_string(target) + "\x1b[0;32m. \x1b[1;33m(" +
            std::to_string(fuel) + " units of Fuel Ore)" + kEol);
        AskKey("\x1b[35mAll Systems Ready, shall we engage? \x1b[1;33m(Y/N)\x1b[0;35m [N] ", [this, id, target, fuel](char key) {
            if (Upper(key) != 'Y') {
                Out(std::string("\x1b[1;36mNo") + kEol + "\x1b[1;33mTransporter shutting down." + kEol + kCrLf);
                Citadel(id);
                return;
            }
            ScenarioPlanet* q = FindPlanet(game_, id);
            // The fuel is taken and the event recorded only after Y, just before the warp.
            q->products[0] -= fuel;
            PlanetEvent(id, "use", "fuel", fuel, -1);
            Out(std::string("\x1b[1;36mYes") + kEol + kCrLf + "\x1b[1;33mYou are beamed to your ship's new position." +
                kEol + kCrLf);
            // The ship ends up in another sector, so the flow goes to the command prompt rather
            // than back to the citadel.
            WarpTo(target, [this] {
                Out(kCrLf);
                CommandPrompt();
            });
        });
    }, 5, true);
}

// "Transfer To or From the ... (T/F) [T]?": Enter is T, any other key back to the citadel.
void Session::TransferToOrFrom(int id, const std::string& what, std::function<void(bool)> then) {
    // Enter counts as T. Any key other than T or F is echoed as Q and returns to the citadel
    // without calling then.
    AskKey("\x1b[35mTransfer To or From the " + what + " \x1b[1;33m(T/F)\x1b[0;35m [T]? ", [this, id, then](char key) {
        const char choice = key == '\r' ? 'T' : Upper(key);
        if (choice != 'T' && choice != 'F') {
            Out(std::string("Q") + kEol + kCrLf);
            Citadel(id);
            return;
        }
        Out(std::string(1, choice) + kEol);
        // then receives true for a transfer to the planet and false for one from it.
        then(choice == 'T');
    });
}

// Ten of the ship's shields make one unit of the planet's, both ways. phrases.md gives the question
// and "and the Shield System" (the ship's shields are word 3 of that line); the rest is built.
void Session::PlanetShields(int id) {
    const ScenarioPlanet* planet = FindPlanet(game_, id);
    Out("\x1b[32mYou have \x1b[1;33m" + Commas(player_->shields) + "\x1b[0;32m ship shields and the Shield System has \x1b[1;33m" +
        Commas(planet->shields) + "\x1b[0;32m units." + kEol + kCrLf);
    TransferToOrFrom(id, "Planetary Shield System", [this, id](bool to) {
        const ScenarioPlanet* p = FindPlanet(game_, id);
        // Each planetary unit needs ten ship shields. For example, 125 ship shields allow at most
        // 12 units onto the planet (125 / 10). Taking from the planet is limited by its whole
        // stock.
        const int most = to ? player_->shields / 10 : p->shields;
        AskLine("\x1b[35mHow many shield units do you want to " + std::string(to ? "put on" : "take from") +
                    " the planet [\x1b[1;33m" + std::to_string(most) + "\x1b[0;35m]? ",
                [this, id, most, to](const std::string& typed) {
                    // An empty answer takes the bracketed maximum as its default.
                    const long long qty = Number(typed, most);
                    ScenarioPlanet* q = FindPlanet(game_, id);
                    // A number over the maximum prints the refusal. An answer of 0 changes
                    // nothing; both cases go back to the citadel.
                    if (qty > most) {
                        Out(std::string(to ? "\x1b[1;31mYou don't have that many shields!"
                                           : "\x1b[1;31mThe planet doesn't have that many shields!") +
                            kEol + kCrLf);
                    } else if (qty > 0) {
                        const int n = static_cast<int>(qty);
                        // Moving 12 units onto the planet takes 120 from the ship and adds 12 to
                        // the planet. Taking them back reverses both amounts.
                        player_->shields += to ? -10 * n : 10 * n;
                        q->shields += to ? n : -n;
                        PlanetEvent(id, to ? "leave" : "take", "shields", n, -1);
                        Out("\x1b[32mThe planet's shields are now \x1b[1;33m" + Commas(q->shields) + "\x1b[0;32m units." +
                            kEol + kCrLf);
                    }
                    Citadel(id);
                },
                6, true);
    });
}

// phrases.md "Transfer To or From the Treasury (T/F)"; the amount question is built like the
// shields' one.
void Session::Treasury(int id) {
    Out("\x1b[32mCitadel treasury contains \x1b[1;33m" + Commas(FindPlanet(game_, id)->treasury) + "\x1b[0;32m credits." +
        kEol + kCrLf);
    TransferToOrFrom(id, "Treasury", [this, id](bool to) {
        // The maximum is the credits on hand when moving to the treasury, and the treasury's
        // balance when moving from it.
        const long long most = to ? player_->credits : FindPlanet(game_, id)->treasury;
        AskLine("\x1b[35mHow many credits do you want to move " + std::string(to ? "to" : "from") + " the treasury [\x1b[1;33m" +
                    std::to_string(most) + "\x1b[0;35m]? ",
                [this, id, to, most](const std::string& typed) {
                    // As with shields, an empty answer moves the whole maximum and 0 moves
                    // nothing. Input is limited to ten digits.
                    const long long qty = Number(typed, most);
                    ScenarioPlanet* p = FindPlanet(game_, id);
                    if (qty > most) {
                        Out(std::string("\x1b[1;31mThere aren't that many credits!") + kEol + kCrLf);
                    } else if (qty > 0) {
                        // Both balances change by the same amount in opposite directions, so the
                        // total number of credits stays the same.
                        p->treasury += to ? qty : -qty;
                        player_->credits += to ? -qty : qty;
                        Out("\x1b[32mCitadel treasury contains \x1b[1;33m" + Commas(p->treasury) + "\x1b[0;32m credits." +
                            kEol + kCrLf);
                    }
                    Citadel(id);
                },
                10, true);
    });
}

}  // namespace practice
