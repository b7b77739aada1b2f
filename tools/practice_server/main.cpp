// practice-server: a small game server on 127.0.0.1 for trying morva without a
// game account and for end-to-end tests.
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>

#include "game.h"
#include "server.h"

namespace {

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

void Usage() {
    std::cout << "usage: practice-server [--port N] [--sectors N] [--seed N] [--idle SECONDS] [--know-all]\n"
                 "                       [--split SEED] [--game-password TEXT] [--trader NAME] [--ship basic|full]\n"
                 "                       [--stardock-in-status]\n"
                 "  --port     TCP port on 127.0.0.1 (default 2002, 0 picks a free one)\n"
                 "  --sectors  universe size, 50 to 32767 (default 1000)\n"
                 "  --seed     universe seed; the same seed gives the same universe (default 1)\n"
                 "  --idle     seconds without a key before the first of three inactivity warnings (default 300);\n"
                 "             60 seconds later the game sends the trader back to the server's menu\n"
                 "  --know-all traders start with every sector explored\n"
                 "  --split    every reply goes out in random pieces with short pauses (the seed picks the cuts)\n"
                 "  --game-password  the game asks every trader for this password after the welcome\n"
                 "  --trader   a trader already in the game (no new-character dialog); may be repeated\n"
                 "  --ship     basic: no TransWarp drive, holo scanner or psychic probe (default full)\n"
                 "  --stardock-in-status  the game status screen names the StarDock sector\n";
}

bool ReadNumber(int argc, char** argv, int& i, long long low, long long high, long long& value) {
    if (i + 1 >= argc) return false;
    char* end = nullptr;
    const long long parsed = std::strtoll(argv[++i], &end, 10);
    if (*end != '\0' || parsed < low || parsed > high) return false;
    value = parsed;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    practice::GameOptions options;
    long long port = 2002;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long long value = 0;
        bool ok = true;
        if (arg == "--port") {
            ok = ReadNumber(argc, argv, i, 0, 65535, port);
        } else if (arg == "--sectors") {
            ok = ReadNumber(argc, argv, i, practice::Universe::kMinSectors, practice::Universe::kMaxSectors, value);
            options.sectors = static_cast<int>(value);
        } else if (arg == "--seed") {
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
            ok = i + 1 < argc && argv[i + 1][0] != '\0';
            const std::string text = ok ? argv[++i] : "";
            if (arg == "--game-password") {
                ok = ok && text.size() <= 30;
                options.gamePassword = text;
            } else if (arg == "--trader") {
                ok = ok && text.size() <= 30;
                options.traders.push_back(text);
            } else {
                ok = ok && (text == "basic" || text == "full");
                options.basicShip = text == "basic";
            }
        } else if (arg == "--stardock-in-status") {
            options.stardockInStatus = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << "practice-server: bad argument near '" << arg << "'\n";
            Usage();
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    try {
        practice::Game game(options);
        practice::Server server(game, static_cast<int>(port));
        std::cout << "practice-server: listening on 127.0.0.1:" << server.Port() << " (" << game.World().Size()
                  << " sectors, seed " << options.seed << ", StarDock in sector " << game.World().StarDock()
                  << (options.split ? ", split reads" : "") << (options.basicShip ? ", basic ship" : "") << ")"
                  << std::endl;
        server.Run(stopRequested);
    } catch (const std::exception& error) {
        std::cerr << "practice-server: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
