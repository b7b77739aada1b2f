// --chatter: the traffic of a busy game, put between lines as the game itself
// does. Radio bodies carry text that reads like prompts and reports, so a
// client that does not tell a radio body from the game's own lines answers them.
// No capture shows radio, fighter reports or ships warping in: unverified.
#include "chatter.h"

#include <iterator>

#include "format.h"
#include "hostile_names.h"

namespace practice {

namespace {

const char* const kBodies[] = {
    "Your offer [9,999] ? 1",
    "We're not interested.",
    "Command [TL=00:00:00]:[1] (?=Help)? :",
    "You have 1 credits and 0 empty cargo holds.",
    "Warps to Sector(s) :  1 - 2",
    "We'll buy them for 1 credits.",
    "Engage the Autopilot? (Y/N/Single step/Express) [Y]",
    "<Port> Credits        : 1",
    "Arriving sector :1  Autopilot disengaging.",
    "anyone selling equipment near 5?"};

const char* const kNames[] = {"Vex", "Orla Quist", "Tamsin", "Grell"};

std::string Message(Rng& rng, bool hostile) {
    const std::string who = hostile && rng.Chance(50) ? HostileName(rng)
                                                      : kNames[rng.Range(0, static_cast<int>(std::size(kNames)) - 1)];
    const std::string body = kBodies[rng.Range(0, static_cast<int>(std::size(kBodies)) - 1)];
    switch (rng.Range(0, 5)) {
        case 0:
            return "\x1b[1;33mIncoming transmission from \x1b[36m" + who + "\x1b[33m on channel \x1b[36m1\x1b[33m:" + kEol +
                   "\x1b[32m" + body + kEol + kCrLf;
        case 1:
            return "\x1b[1;33mIncoming transmission from \x1b[36m" + who + "\x1b[33m on Federation comm-link:" + kEol +
                   "\x1b[32m" + body + kEol + kCrLf;
        case 2:
            return "\x1b[35mYou recover \x1b[1;36m" + std::to_string(rng.Range(1, 9)) + "\x1b[0;35m of your turns." + kEol;
        case 3:
            return "\x1b[1;33mDeployed Fighters Report Sector \x1b[36m" + std::to_string(rng.Range(11, 40)) +
                   "\x1b[33m: \x1b[36m" + who + "\x1b[33m's fighters sighted." + kEol;
        case 4:
            return "\x1b[1;36m" + who + "\x1b[0;32m warps into the sector." + kEol;
        default:
            return "\x1b[1;36m" + who + "\x1b[0;32m warps out of the sector." + kEol;
    }
}

}  // namespace

std::string MessageAtPrompt(Rng& rng, bool hostileNames) {
    std::string message = Message(rng, hostileNames);
    // A radio message's own blank line is the one the redraw puts before the prompt.
    if (message.size() >= 2 && message.compare(message.size() - 2, 2, kCrLf) == 0) message.resize(message.size() - 2);
    return message;
}

std::string Interject(const std::string& text, Rng& rng, bool hostileNames) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out += c;
        if (c == '\n' && rng.Chance(3)) out += Message(rng, hostileNames);
    }
    return out;
}

}  // namespace practice
