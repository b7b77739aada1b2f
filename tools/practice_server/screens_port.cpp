// Port screens: the commerce report, the class 0 shop and the interrogation
// mode reports.
#include "format.h"
#include "screens.h"

namespace practice::screens {

// One row per product index 0 to 2: status from Buys, the port's amount and percent, and the
// trader's cargo of that product, each padded to a fixed width so the columns line up.
std::string CommerceTable(const Port& port, const Player& player) {
    std::string out = std::string("\x1b[32m Items     Status  Trading % of max OnBoard") + kEol +
                      "\x1b[35m -----     ------  ------- -------- -------" + kEol;
    for (int p = 0; p < 3; ++p) {
        out += "\x1b[1;36m" + PadRight(kProductNames[p], 9) + "\x1b[0;32m  " + (port.Buys(p) ? "Buying " : "Selling") +
               " \x1b[1;36m" + Padded(port.amount[p], 6) + "\x1b[0;32m" + Padded(port.Percent(p), 7) +
               "\x1b[1;31m% \x1b[0;36m" + Padded(player.cargo[p], 7) + kEol;
    }
    return out;
}

std::string YouHave(const Player& player, bool final) {
    // final switches the numbers from bright yellow to bright cyan.
    const char* number = final ? "\x1b[1;36m" : "\x1b[1;33m";
    return std::string("\x1b[32mYou have ") + number + Commas(player.credits) + "\x1b[0;32m credits and " + number +
           std::to_string(player.EmptyHolds()) + "\x1b[0;32m empty cargo holds." + kEol;
}

std::string SpecialPortReport(const Game& game, const Player& player) {
    auto row = [&](const char* key, const char* item, int price, const char* unit) {
        // The last column is how many the trader can afford: 10,000 credits at 224 per fighter
        // gives 44; the price > 0 test avoids dividing by zero.
        const long long most = price > 0 ? player.credits / price : 0;
        return std::string("\x1b[32m") + key + "\x1b[35m  " + item + "\x1b[1;33m   : \x1b[36m" + Padded(price, 6) +
               "\x1b[0;35m " + unit + " \x1b[1;36m" + Padded(most, 16) + kEol;
    };
    std::string out = "\x1b[1;33mCommerce report for: \x1b[36m" + game.Now() + "\x1b[33m     You can buy:" + kEol;
    out += row("A", "Cargo holds  ", 785, "credits / next hold");
    out += row("B", "Fighters     ", 224, "credits per fighter");
    out += row("C", "Shield Points", 125, "credits per point  ");
    // Ends on the purchase prompt with no line end, so the answer is typed on the same line.
    return out + kCrLf + "\x1b[35mWhich item do you wish to buy? \x1b[1;33m(A,B,C,Q,?) \x1b[0;35m";
}

// "    1    2    3": the sector and its warps, for every sector the trader knows.
// No capture shows the interrogation mode: both its reports are unverified.
std::string CimSectorReport(const Universe& world, const Player& player) {
    std::string out;
    // Only sectors the trader explored are listed, each as its number and its warps, every number
    // padded to 5.
    for (int s = 1; s <= world.Size(); ++s) {
        if (!player.explored[s]) continue;
        out += Padded(s, 5);
        for (int warp : world.At(s).warps) {
            out += ' ';
            out += Padded(warp, 5);
        }
        out += kCrLf;
    }
    return out;
}

// "    2 - 2520 100%    850 100% - 2380 100%": a "-" marks a product the port buys.
// Unverified: no capture shows a port report.
std::string CimPortReport(const Universe& world, const Player& player) {
    std::string out;
    for (int s = 1; s <= world.Size(); ++s) {
        const Port& port = world.At(s).port;
        // Classes outside 1 to 8, the special ports 0 and 9 among them, are skipped along with
        // unexplored sectors and sectors without a port.
        if (!player.explored[s] || !port.present || port.portClass < 1 || port.portClass > 8) continue;
        out += Padded(s, 5);
        for (int p = 0; p < 3; ++p) {
            // A port buying fuel with 2520 units at 100% gives " - 2520 100%"; a product it sells
            // gets a space instead of the dash.
            out += std::string(" ") + (port.Buys(p) ? "-" : " ") + Padded(port.amount[p], 5) + " " +
                   Padded(port.Percent(p), 3) + "%";
        }
        out += kCrLf;
    }
    return out;
}

}  // namespace practice::screens
