// practice-server: a small game server on 127.0.0.1 for trying morva without a
// game account and for end-to-end tests.
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "game.h"
#include "scenario.h"
#include "server.h"

namespace {

// Shared by OnSignal, which only ever stores true into it, and by server.Run, which gets it at the
// end of main; nothing resets it.
std::atomic<bool> stopRequested{false};

// Installed for SIGINT and SIGTERM; it does nothing but set the flag.
void OnSignal(int) { stopRequested = true; }

void Usage() {
    std::cout << "usage: practice-server [--port N] [--sectors N] [--seed N] [--idle SECONDS] [--know-all]\n"
                 "                       [--split SEED] [--game-password TEXT] [--trader NAME] [--ship basic|full]\n"
                 "                       [--stardock-in-status] [--scenario FILE] [--record FILE] [--chatter SEED]\n"
                 "                       [--redraw SEED] [--hostile-names] [--dump-universe FILE]\n"
                 "  --port     TCP port on 127.0.0.1 (default 2002, 0 picks a free one)\n"
                 "  --sectors  universe size, 50 to 32767 (default 1000)\n"
                 "  --seed     universe seed; the same seed gives the same universe (default 1)\n"
                 "  --idle     seconds without a key before the first of three inactivity warnings (default 300);\n"
                 "             60 seconds later the game sends the trader back to the server's menu\n"
                 "  --know-all traders start with every sector explored\n"
                 "  --split    every reply goes out in random pieces with short pauses (the seed picks the cuts)\n"
                 "  --game-password  the game asks every trader for this password after the welcome\n"
                 "  --trader   a trader already in the game (no new-character dialog); may be repeated\n"
                 "  --ship     basic: no TransWarp drive, holo or planet scanner or psychic probe (default full)\n"
                 "  --stardock-in-status  the game status screen names the StarDock sector\n"
                 "  --scenario FILE  sets the game up before anyone logs in (JSON: traders, planets, terra, fighters, busts)\n"
                 "  --record FILE    writes every event that changes the game, one JSON object a line\n"
                 "  --chatter SEED   other players' radio, turn recoveries, fighter reports and ships warping in\n"
                 "                   arrive between the lines of replies at random (the seed picks when)\n"
                 "  --redraw SEED    such messages also arrive while the game waits at a prompt, which it then\n"
                 "                   draws again, as real servers do (half the prompts, once each)\n"
                 "  --hostile-names  other players, their planets and beacons are named with the game's prompts\n"
                 "  --dump-universe FILE  writes the universe of --seed and --sectors as JSON and ends\n";
}

// Parses argv[i + 1] as a base-10 whole number and leaves i on it; fails without touching value
// when nothing follows, characters trail the digits or the number leaves [low, high]. For example
// "--port 70000" fails the 65535 bound, and "--port 80x" fails because end stops at 'x'.
bool ReadNumber(int argc, char** argv, int& i, long long low, long long high, long long& value) {
    if (i + 1 >= argc) return false;
    char* end = nullptr;
    const long long parsed = std::strtoll(argv[++i], &end, 10);
    if (*end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

}  // namespace

// Parses every flag into GameOptions and a few locals, then either dumps the universe or builds
// the game, applies the scenario, opens the record and runs the server; exit status 0 is success,
// 2 a bad argument or file, 1 any other exception.
int main(int argc, char** argv) {
    practice::GameOptions options;
    long long port = 2002;
    std::string scenario, record, dump;
    // Flags are taken left to right; a flag with a value consumes the next argv entry by advancing
    // i. A repeated flag overwrites the earlier value, except --trader, which appends.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long long value = 0;
        bool ok = true;
        if (arg == "--port") {
            // Port 0 passes the range check; the port actually bound is read back from
            // server.Port() in the startup line.
            ok = ReadNumber(argc, argv, i, 0, 65535, port);
        } else if (arg == "--sectors") {
            // The size bounds are the Universe's own constants, so the flag accepts exactly what
            // Universe allows.
            ok = ReadNumber(argc, argv, i, practice::Universe::kMinSectors, practice::Universe::kMaxSectors, value);
            options.sectors = static_cast<int>(value);
        } else if (arg == "--seed") {
            // ReadNumber parses signed, so seeds stop at the largest long long before the cast to
            // the unsigned seed.
            ok = ReadNumber(argc, argv, i, 0, 0x7fffffffffffffffLL, value);
            options.seed = static_cast<std::uint64_t>(value);
        } else if (arg == "--idle") {
            ok = ReadNumber(argc, argv, i, 1, 86400, value);
            options.idleWarningSeconds = static_cast<int>(value);
        } else if (arg == "--know-all") {
            options.knowAll = true;
        } else if (arg == "--split") {
            ok = ReadNumber(argc, argv, i, 0, 0x7fffffffffffffffLL, value);
            options.split = true;
            options.splitSeed = static_cast<std::uint64_t>(value);
        } else if (arg == "--game-password" || arg == "--trader" || arg == "--ship") {
            // A text value must exist and be non-empty; i advances only then, so a trailing
            // "--trader" with nothing after it fails here.
            ok = i + 1 < argc && argv[i + 1][0] != '\0';
            const std::string text = ok ? argv[++i] : "";
            if (arg == "--game-password") {
                // Password and trader names are capped at 30 characters; the value is stored
                // before the check, but a failed check exits before it is used.
                ok = ok && text.size() <= 30;
                options.gamePassword = text;
            } else if (arg == "--trader") {
                ok = ok && text.size() <= 30;
                options.traders.push_back(text);
            } else {
                // Only "basic" or "full" is accepted; basicShip ends up true only for "basic".
                ok = ok && (text == "basic" || text == "full");
                options.basicShip = text == "basic";
            }
        } else if (arg == "--redraw") {
            ok = ReadNumber(argc, argv, i, 0, 0x7fffffffffffffffLL, value);
            options.redraw = true;
            options.redrawSeed = static_cast<std::uint64_t>(value);
        } else if (arg == "--hostile-names") {
            options.hostileNames = true;
        } else if (arg == "--chatter") {
            ok = ReadNumber(argc, argv, i, 0, 0x7fffffffffffffffLL, value);
            options.chatter = true;
            options.chatterSeed = static_cast<std::uint64_t>(value);
        } else if (arg == "--scenario" || arg == "--record" || arg == "--dump-universe") {
            ok = i + 1 < argc && argv[i + 1][0] != '\0';
            // The nested conditional chooses which of the three path strings receives the
            // argument.
            if (ok) (arg == "--scenario" ? scenario : arg == "--record" ? record : dump) = argv[++i];
        } else if (arg == "--stardock-in-status") {
            options.stardockInStatus = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            ok = false;
        }
        // Any rejected flag, including an unknown one, prints the message and usage and exits with
        // status 2.
        if (!ok) {
            std::cerr << "practice-server: bad argument near '" << arg << "'\n";
            Usage();
            return 2;
        }
    }
    // Handlers go in after parsing, so --help and argument errors exit without them; both the dump
    // and the server run with them in place.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // The dump needs only the sector count and seed: it builds a Universe, writes its JSON and
    // exits without a Game or server, so --scenario and --record are not used on this path.
    if (!dump.empty()) {
        const practice::Universe world(options.sectors, options.seed);
        std::ofstream out(dump, std::ios::binary);
        out << practice::UniverseJson(world);
        // A file that failed to open leaves the stream failed, so that case also lands here and
        // reports it cannot write.
        if (!out.flush()) {
            std::cerr << "practice-server: cannot write " << dump << "\n";
            return 2;
        }
        return 0;
    }
    // Exceptions from building the game or server or from running end with status 1; scenario
    // errors are caught inside and give 2.
    try {
        practice::Game game(options);
        if (!scenario.empty()) {
            try {
                // The scenario is applied before the record opens and before the server listens,
                // so it is in place before any login, and Record::Write returns early while no
                // file is open.
                practice::LoadScenario(scenario, game);
            } catch (const std::exception& error) {
                std::cerr << "practice-server: " << scenario << ": " << error.what() << "\n";
                return 2;
            }
        }
        if (!record.empty() && !game.Events().Open(record)) {
            std::cerr << "practice-server: cannot write " << record << "\n";
            return 2;
        }
        // The port was range-checked to 0..65535, so the cast to int keeps its value.
        practice::Server server(game, static_cast<int>(port));
        // std::endl flushes, so a program reading stdout through a pipe sees the bound port and
        // StarDock sector at once.
        std::cout << "practice-server: listening on 127.0.0.1:" << server.Port() << " (" << game.World().Size()
                  << " sectors, seed " << options.seed << ", StarDock in sector " << game.World().StarDock()
                  << (options.split ? ", split reads" : "") << (options.basicShip ? ", basic ship" : "") << ")"
                  << std::endl;
        // Run receives the stop flag by reference; main returns 0 once Run returns.
        server.Run(stopRequested);
    } catch (const std::exception& error) {
        std::cerr << "practice-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
