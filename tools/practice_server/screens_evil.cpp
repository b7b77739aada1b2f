// The ship scan of the computer and the transporter, as the captured game shows
// it: "<Active Ship Scan>", "--<  Available Ship Scan  >--", the column heads,
// a rule and one line per ship ("   1     1+asd ...      5T       0    0  Trey").
#include "format.h"
#include "screens_evil.h"

namespace practice::screens {

namespace {

// Fighters as the scan shows them: thousands with a "T".
std::string Fighters(int fighters) {
    return fighters >= 1000 ? Padded(fighters / 1000, 7) + "T" : Padded(fighters, 8);
}

}  // namespace

std::string ShipScan(const std::vector<ScannedShip>& ships) {
    std::string out = std::string("\x1b[1;44m<Active Ship Scan>") + kEol + "\x1b[1;36m                        --<  Available Ship Scan  >--" +
                      kEol + "\x1b[35mShip  Sect Name                  Fighters Shields Hops Type" + kEol +
                      "\x1b[1;44m-----------------------------------------------------------------------------" + kEol;
    for (const ScannedShip& s : ships) {
        out += "\x1b[1;34m" + Padded(s.number, 4) + " \x1b[36m" + Padded(s.sector, 5) +
               (s.flown ? "\x1b[5;31m+\x1b[0m" : " ") + "\x1b[1;33m" + PadRight(s.name, 21) + "\x1b[36m" +
               Fighters(s.fighters) + " \x1b[0;33m" + Padded(s.shields, 7) + " \x1b[32m" + Padded(s.hops, 4) +
               "  \x1b[0m\x1b[32m" + PadRight(s.type, 23) + kEol;
    }
    return out + kCrLf + kCrLf;
}

}  // namespace practice::screens
