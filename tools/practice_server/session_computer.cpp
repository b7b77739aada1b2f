// The ship's computer: course plotter, interrogation mode and the personal
// settings where the display mode lives.
#include <algorithm>

#include "format.h"
#include "record.h"
#include "screens.h"
#include "session.h"

namespace practice {

void Session::ComputerPrompt() {
    AskKey(screens::ComputerPrompt(player_->sector), [this](char key) { OnComputer(key); });
}

void Session::OnComputer(char key) {
    switch (Upper(key)) {
        case 'F':
            Out(Echo(key));
            CoursePlotter();
            return;
        case 'P':
            Out(Echo(key));
            PhotonLaunch();
            return;
        case '^':
            Out(Echo(key));
            Interrogation();
            return;
        case 'N':
            Out(Echo(key));
            PersonalSettings();
            return;
        case 'T':
            Out(Echo(key) + kCrLf + "\x1b[1;44m" + game_.Now() + kEol + kCrLf + kCrLf);
            break;
        case 'Z':
            Out(Echo(key));
            ShipScan();
            break;
        case 'Q':
            Out(Echo(key) + kCrLf + "\x1b[1;36m<Computer deactivated>" + kEol + kCrLf);
            CommandPrompt();
            return;
        case '?':
            Out(Echo(key) + "\x1b[1;36m <F> Course Plotter   <^> Interrogation Mode   <N> Personal Settings" + kEol +
                "\x1b[1;36m <T> Current Stardate <Z> Active Ship Scan <Q> Exit Computer" + kEol + kCrLf);
            break;
        default:
            Again([this](char k) { OnComputer(k); });
            return;
    }
    ComputerPrompt();
}

// The plot goes out in three pieces, as the game's does: the header, the path
// after a short pause, then the next computer prompt. The captures show no
// "<Find Distance>" dialog: "What is the starting sector" is phrases.md's, the
// destination question the one a community script waits for, the rest built.
void Session::CoursePlotter() {
    Out(std::string("\x1b[1;44m<Find Distance>") + kEol + kCrLf);
    AskLine("\x1b[35mWhat is the starting sector ? \x1b[1;33m", [this](const std::string& typedFrom) {
        const int from = static_cast<int>(Number(typedFrom, player_->sector));
        Out(kCrLf);
        AskLine("\x1b[35mWhat is the destination sector ? \x1b[1;33m", [this, from](const std::string& typedTo) {
            const Universe& world = game_.World();
            const int to = static_cast<int>(Number(typedTo, 0));
            if (typedTo.empty()) {
                Out(kCrLf);
                ComputerPrompt();
                return;
            }
            const std::vector<int> path = world.ShortestPath(from, to);
            if (!world.Valid(from) || !world.Valid(to) || path.empty()) {
                Out(kCrLf + screens::NoRoute(world.Size(), from, to));
                ComputerPrompt();
                return;
            }
            std::string steps;
            for (int s : path) steps += (steps.empty() ? "" : ", ") + std::to_string(s);
            game_.Events().Write(player_->name, "plot",
                                 Record::Field("from", from) + ", " + Record::Field("to", to) + ", \"path\": [" + steps + "]");
            // Pieces as the game's, a millisecond apart: a plot costs the trader nothing but wall time.
            Out(kCrLf + screens::PathHeader(path));
            Later(1);
            Out(screens::PathLines(*player_, path) + kCrLf);
            Later(1);
            ComputerPrompt();
        }, 5, true);
    }, 5, true);
}

// Interrogation mode: ": " prompts, "I" the sector report, "R" the port report,
// "Q" back to the computer. Nothing is echoed and nothing is coloured.
void Session::Interrogation() {
    Out(kCrLf);
    AskKey(": ", [this](char key) { OnInterrogation(key); });
}

void Session::OnInterrogation(char key) {
    switch (Upper(key)) {
        case 'I':
            Out(kCrLf + screens::CimSectorReport(game_.World(), *player_));
            Interrogation();
            return;
        case 'R':
            Out(kCrLf + screens::CimPortReport(game_.World(), *player_));
            Interrogation();
            return;
        case 'F':
            InterrogationPlot();
            return;
        case 'Q':
            Out(std::string(kCrLf) + kCrLf);
            ComputerPrompt();
            return;
        default:
            Again([this](char k) { OnInterrogation(k); });
    }
}

// "FM > " and "  TO > " (phrases.md), then the path as bare sector numbers, as
// the mode prints everything; an unknown route gets the plotter's error.
void Session::InterrogationPlot() {
    AskLine("FM > ", [this](const std::string& typedFrom) {
        const int from = static_cast<int>(Number(typedFrom, player_->sector));
        AskLine(std::string(kCrLf) + "  TO > ", [this, from](const std::string& typedTo) {
            const Universe& world = game_.World();
            const int to = static_cast<int>(Number(typedTo, 0));
            const std::vector<int> path =
                world.Valid(from) && world.Valid(to) ? world.ShortestPath(from, to) : std::vector<int>{};
            std::string line;
            for (int s : path) line += (line.empty() ? "" : " > ") + std::to_string(s);
            Out(kCrLf + (path.empty() ? screens::NoRoute(world.Size(), from, to) : line + kCrLf));
            Interrogation();
        }, 5, true);
    }, 5, true);
}

void Session::PersonalSettings() {
    AskKey(screens::PersonalSettings(*player_), [this](char key) {
        switch (Upper(key)) {
            case '3':
                Out(Echo(key));
                AskLine("\x1b[35mWhich sub-space radio channel \x1b[1;33m(0-60000)\x1b[0;35m [" +
                            std::to_string(player_->radioChannel) + "] ? ",
                        [this](const std::string& typed) {
                            player_->radioChannel = static_cast<int>(std::min<long long>(Number(typed, player_->radioChannel), 60000));
                            Out(kCrLf);
                            PersonalSettings();
                        },
                        5, true);
                return;
            case '4':
                player_->fedCommOn = !player_->fedCommOn;
                break;
            case 'A':
                player_->longDisplay = !player_->longDisplay;
                break;
            case 'Q':
                Out(Echo(key) + kCrLf);
                ComputerPrompt();
                return;
            default:
                break;
        }
        Out(Echo(key) + kCrLf);
        PersonalSettings();
    });
}

}  // namespace practice
