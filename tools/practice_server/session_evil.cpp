// The port's robbery menu, the computer's ship scan and the transporter.
//
// Robbery: "R" at the port menu opens "<Thievery>"; after the instructions
// question a turn is deducted, then "R" robs credits and "S" steals a product
// ("How many holds of Equipment do you want to swipe? [50]"). The chance of a
// bust grows with the amount against the trader's experience: three times the
// holds over the experience points (3 % for 10 holds at 1,000 points), at most
// nine in ten; a scenario's `busts` ports bust every thief. Success brings
// experience and costs alignment; a bust costs a tenth of the holds, all the
// cargo, experience and alignment. No capture shows these screens: the words
// are the phrases community scripts wait for (phrases.md), the rest unverified.
//
// Transporter: "X" at the command prompt shows the ship scan and beams the
// trader into another of their ships within the flown ship's range, asking
// its password when it has one; the command prompt follows the arrival.
#include <algorithm>
#include <cstdlib>

#include "format.h"
#include "screens.h"
#include "session.h"

namespace practice {

namespace {

constexpr int kTransportRange = 10;  // hops, every ship of the practice game
constexpr int kPortCash = 25000;     // credits a port keeps in its safe

}  // namespace

bool Session::Busts(long long amount, long long scale) {
    if (game_.Busts().count(player_->sector)) return true;
    const long long chance = std::min<long long>(900, 3000 * amount / std::max<long long>(1, scale));
    return game_.Chance().Range(0, 999) < chance;
}

void Session::Robbery() {
    Out(Echo('R'));
    const Port& port = game_.World().At(player_->sector).port;
    if (!port.present || port.portClass < 1 || port.portClass > 8) {
        Out(std::string("\x1b[1;31mThis port is too well guarded to rob.") + kEol + kCrLf);
        return;
    }
    Out(kCrLf + std::string("\x1b[1;44m<Thievery>") + kEol + kCrLf);
    AskKey("\x1b[35mDo you want instructions \x1b[1;33m(Y/N) [N]\x1b[0;35m? ", [this](char key) {
        if (Upper(key) == 'Y') {
            Out(std::string("Yes") + kEol + kCrLf + "\x1b[32mRob the port's safe for credits, or steal product from its holds." +
                kEol + "\x1b[32mThe more you take against your experience, the likelier the guards catch you." + kEol + kCrLf);
        } else {
            Out(std::string("No") + kEol + kCrLf);
        }
        // Every attempt takes a turn, as docking does.
        if (player_->turns < 1) {
            Out(std::string("\x1b[1;31mYou don't have enough turns left.") + kEol + kCrLf);
            return;
        }
        --player_->turns;
        Out("\x1b[1;33mOne turn deducted, \x1b[36m" + std::to_string(player_->turns) + "\x1b[33m turns left." + kEol + kCrLf);
        // phrases.md "(R)ob this port, (S)teal product": the rest of the prompt is built in its style.
        AskKey("\x1b[35mDo you want to \x1b[1;33m(R)\x1b[0;35mob this port, \x1b[1;33m(S)\x1b[0;35mteal product or "
               "\x1b[1;33m(Q)\x1b[0;35muit? ",
               [this](char choice) {
                   // phrases.md: a port that caught the trader before refuses them, with no loss.
                   const bool caught = player_->bustedAt.count(player_->sector) > 0;
                   if (Upper(choice) == 'R' && caught) {
                       Out(std::string("R") + kEol + kCrLf + "\x1b[1;31m(You realize the guards saw you last time!)" + kEol +
                           kCrLf);
                   } else if (Upper(choice) == 'S' && caught) {
                       Out(std::string("S") + kEol + kCrLf +
                           "\x1b[1;31m(You suddenly remember that you were caught stealing here before)" + kEol + kCrLf);
                   } else if (Upper(choice) == 'R') {
                       Out(std::string("R") + kEol);
                       RobCredits();
                   } else if (Upper(choice) == 'S') {
                       // phrases.md "furtively about": the line around it is built.
                       Out(std::string("S") + kEol + kCrLf + "\x1b[32mYou glance furtively about and slip into the cargo bay." +
                           kEol + kCrLf);
                       AskKey("\x1b[35mWhich product? \x1b[1;33m(1)\x1b[0;35mFuel Ore \x1b[1;33m(2)\x1b[0;35mOrganics "
                              "\x1b[1;33m(3)\x1b[0;35mEquipment ",
                              [this](char p) {
                                  if (p >= '1' && p <= '3') {
                                      Out(std::string(1, p) + kEol);
                                      Steal(p - '1');
                                  } else {
                                      Out(std::string("Q") + kEol + kCrLf);
                                  }
                              });
                   } else {
                       Out(std::string("Q") + kEol + kCrLf);
                   }
               });
    });
}

// A bust as the game words it: the holds lost are word 7 of "He arrives shortly" (phrases.md; the
// end of that sentence is the one a real server printed in a helper's parser test).
void Session::Bust(const char* event, const std::string& fields) {
    const int lostHolds = std::min(player_->holds, std::max(1, player_->holds / 10));
    const int lostExp = std::max(1, player_->experience / 20);
    const int lostAlign = std::max(1, std::abs(player_->alignment) / 10);
    player_->holds -= lostHolds;
    player_->cargo = {};
    player_->colonists = 0;
    player_->experience -= lostExp;
    player_->alignment -= lostAlign;
    player_->bustedAt.insert(player_->sector);
    game_.Events().Write(player_->name, event, fields + ", " + Record::Field("result", std::string("bust")));
    Out(kCrLf + std::string("\x1b[1;31mSuddenly you're Busted!") + kEol +
        "\x1b[31mHe arrives shortly and fines you \x1b[1;33m" + std::to_string(lostHolds) +
        "\x1b[0;31m Cargo Holds and all your cargo for your" + kEol +
        "\x1b[31maudacity. \"Don't let me find you around here again\", he spits." + kEol +
        "\x1b[31mYou lose \x1b[1;33m" + std::to_string(lostExp) + "\x1b[0;31m experience point(s)." + kEol +
        // phrases.md "For getting caught your alignment went down by": the count and its end are built.
        "\x1b[31mFor getting caught your alignment went down by \x1b[1;33m" + std::to_string(lostAlign) +
        "\x1b[0;31m point(s)." + kEol + kCrLf);
}

void Session::Steal(int product) {
    const Port& port = game_.World().At(player_->sector).port;
    const int most = std::max(0, std::min(port.amount[product], player_->EmptyHolds()));
    if (most == 0) {
        Out(std::string("\x1b[1;31mYou don't have that many empty holds!") + kEol + kCrLf);
        return;
    }
    AskLine(std::string("\x1b[35mHow many holds of \x1b[1;36m") + kProductNames[product] +
                "\x1b[0;35m do you want to swipe? [\x1b[1;33m" + std::to_string(most) + "\x1b[0;35m] ",
            [this, product, most](const std::string& typed) {
                const long long qty = Number(typed, most);
                Port& p = game_.World().At(player_->sector).port;
                if (qty <= 0) {
                    Out(kCrLf);
                    return;
                }
                if (qty > player_->EmptyHolds()) {
                    Out(std::string("\x1b[1;31mYou don't have that many empty holds!") + kEol + kCrLf);
                    return;
                }
                if (qty > p.amount[product]) {
                    Out(std::string("\x1b[1;31mThere aren't that many holds of ") + kProductNames[product] + " at this port!" +
                        kEol + kCrLf);
                    return;
                }
                const std::string fields = Record::Field("sector", player_->sector) + ", " +
                                           Record::Field("product", std::string(RecordProduct(product))) + ", " +
                                           Record::Field("qty", qty);
                if (Busts(qty, player_->experience)) {
                    Bust("steal", fields);
                    return;
                }
                const int gained = static_cast<int>(std::max<long long>(1, qty / 10));
                const int lostAlign = static_cast<int>(std::max<long long>(1, qty / 5));
                p.amount[product] -= static_cast<int>(qty);
                player_->cargo[product] += static_cast<int>(qty);
                player_->experience += gained;
                player_->alignment -= lostAlign;
                game_.Events().Write(player_->name, "steal", fields + ", " + Record::Field("result", std::string("success")));
                // phrases.md "and you receive" opens its line (experience is word 4); "For stealing from
                // this port, your alignment" ends as the bust's alignment line does.
                Out(kCrLf + std::string("\x1b[1;32mSuccess!\x1b[0;32m You slip away with \x1b[1;33m") + std::to_string(qty) +
                    "\x1b[0;32m holds of " + kProductNames[product] + "," + kEol + "\x1b[32mand you receive \x1b[1;33m" +
                    std::to_string(gained) + "\x1b[0;32m experience point(s)." + kEol +
                    "\x1b[32mFor stealing from this port, your alignment went down by \x1b[1;33m" +
                    std::to_string(lostAlign) + "\x1b[0;32m point(s)." + kEol + kCrLf);
            },
            4, true);
}

void Session::RobCredits() {
    const long long most = kPortCash;
    // phrases.md "The Trade Journals estimate this port has in excess of": the credits are word 11.
    Out("\x1b[32mThe Trade Journals estimate this port has in excess of \x1b[1;33m" + Commas(most) +
        "\x1b[0;32m creds onhand." + kEol + kCrLf);
    AskLine("\x1b[35mHow many credits do you want to take? [\x1b[1;33m" + std::to_string(most) + "\x1b[0;35m] ",
            [this, most](const std::string& typed) {
                const long long credits = std::min(Number(typed, most), most);
                if (credits <= 0) {
                    Out(kCrLf);
                    return;
                }
                const std::string fields = Record::Field("sector", player_->sector) + ", " + Record::Field("credits", credits);
                // Every 50 credits weigh as much as a hold of product.
                if (Busts(credits / 50, player_->experience)) {
                    Bust("rob", fields);
                    return;
                }
                const int gained = static_cast<int>(std::max<long long>(1, credits / 500));
                const int lostAlign = static_cast<int>(std::max<long long>(1, credits / 250));
                player_->credits += credits;
                player_->experience += gained;
                player_->alignment -= lostAlign;
                game_.Events().Write(player_->name, "rob", fields + ", " + Record::Field("result", std::string("success")));
                Out(kCrLf + std::string("\x1b[1;32mSuccess!\x1b[0;32m You make off with \x1b[1;33m") + Commas(credits) +
                    "\x1b[0;32m credits," + kEol + "\x1b[32mand you receive \x1b[1;33m" + std::to_string(gained) +
                    "\x1b[0;32m experience point(s)." + kEol +
                    "\x1b[32mFor robbing this port, your alignment went down by \x1b[1;33m" + std::to_string(lostAlign) +
                    "\x1b[0;32m point(s)." + kEol + kCrLf);
            },
            6, true);
}

std::vector<screens::ScannedShip> Session::Ships() const {
    std::vector<screens::ScannedShip> out;
    const Universe& world = game_.World();
    auto hops = [&](int sector) {
        const auto path = world.ShortestPath(player_->sector, sector);
        return path.empty() ? 999 : static_cast<int>(path.size()) - 1;
    };
    auto& g = const_cast<Game&>(game_);
    const int flown = std::max(1, g.FlownShip(player_->name));
    out.push_back({flown, player_->sector, true, player_->shipName, player_->fighters, player_->shields, 0,
                   "Merchant Cruiser"});
    for (const OtherShip& s : g.ShipsOf(player_->name))
        out.push_back({s.number, s.sector, false, "Ship " + std::to_string(s.number), 0, 0, hops(s.sector),
                       "Merchant Cruiser"});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.number < b.number; });
    return out;
}

void Session::ShipScan() { Out(screens::ShipScan(Ships())); }

void Session::Transporter() {
    Out(Echo('X') + kCrLf + "\x1b[1;44m<Transporter Pad>" + kEol + kCrLf);
    // phrases.md " has a transport range of ": the line around it is built (read up to "hops.").
    Out("\x1b[32mYour Merchant Cruiser has a transport range of \x1b[1;33m" + std::to_string(kTransportRange) +
        "\x1b[0;32m hops." + kEol + kCrLf);
    ShipScan();
    AskLine("\x1b[35mChoose which ship to beam to \x1b[1;33m(Q=Quit)\x1b[0;35m ", [this](const std::string& typed) {
        const int number = static_cast<int>(Number(typed, 0));
        if (number <= 0) {
            Out(kCrLf);
            CommandPrompt();
            return;
        }
        Beam(number);
    }, 5, true);
}

void Session::Beam(int number) {
    auto& ships = game_.ShipsOf(player_->name);
    auto it = std::find_if(ships.begin(), ships.end(), [number](const OtherShip& s) { return s.number == number; });
    if (it == ships.end()) {
        Out(kCrLf + std::string("\x1b[1;31mThat is not an available ship.") + kEol + kCrLf);
        CommandPrompt();
        return;
    }
    const auto path = game_.World().ShortestPath(player_->sector, it->sector);
    const int hops = path.empty() ? 999 : static_cast<int>(path.size()) - 1;
    if (hops > kTransportRange) {
        Out(std::string(kCrLf) + "\x1b[1;31mThat ship is " + std::to_string(hops) + " hops away, this ship only has a transport range of " +
            std::to_string(kTransportRange) + " hops." + kEol + kCrLf);
        CommandPrompt();
        return;
    }
    auto engage = [this, number] {
        auto& list = game_.ShipsOf(player_->name);
        auto target = std::find_if(list.begin(), list.end(), [number](const OtherShip& s) { return s.number == number; });
        if (target == list.end()) return;
        int& flown = game_.FlownShip(player_->name);
        if (flown == 0) flown = 1;
        OtherShip left;
        left.number = flown;
        left.sector = player_->sector;
        left.holds = player_->holds;
        left.cargo = player_->cargo;
        left.colonists = player_->colonists;
        left.password = game_.FlownPassword(player_->name);
        const OtherShip boarded = *target;
        list.erase(target);
        list.push_back(left);
        game_.Events().Write(player_->name, "transport",
                             Record::Field("from_ship", static_cast<long long>(flown)) + ", " +
                                 Record::Field("to_ship", static_cast<long long>(boarded.number)));
        flown = boarded.number;
        game_.FlownPassword(player_->name) = boarded.password;
        player_->previousSector = player_->sector;
        player_->sector = boarded.sector;
        player_->holds = boarded.holds;
        player_->cargo = boarded.cargo;
        player_->colonists = boarded.colonists;
        if (player_->sector < static_cast<int>(player_->explored.size())) player_->explored[player_->sector] = true;
        Out(std::string("\x1b[1;36mSecurity code accepted, engaging transporter control.") + kEol +
            "\x1b[1;36mYou materialise aboard ship " + std::to_string(boarded.number) + "." + kEol + kCrLf +
            Display(player_->sector) + kCrLf);
    };
    if (it->password.empty()) {
        Out(kCrLf);
        engage();
        return;
    }
    Out(kCrLf);
    masked_ = true;
    const std::string password = it->password;
    // phrases.md "Enter the password for": the rest of the prompt is built.
    AskLine("\x1b[35mEnter the password for \x1b[1;33mShip " + std::to_string(number) + "\x1b[0;35m: ",
            [this, password, engage](const std::string& typed) {
        masked_ = false;
        if (typed != password) {
            Out(kCrLf + std::string("\x1b[1;31mSECURITY BREACH! Invalid Password, unable to link transporters.") + kEol +
                kCrLf);
            return;
        }
        Out(kCrLf);
        engage();
    }, 30);
}

}  // namespace practice
