// Ether probes, the StarDock's landing and its Hardware Emporium in the practice game, against the
// bytes of probe_test and full.log; the sectors a probe or a holo scan shows leave the brackets.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "scenario.h"
#include "session_driver.h"

namespace practice {
namespace {

using testing::Driver;
using testing::Plain;

// Reads the whole capture in binary mode so CR, ESC and high bytes come through unchanged; a file
// that cannot be opened gives an empty string, and the expectations on the captured bytes then
// fail instead of the read throwing.
std::string Capture(const char* name) {
    std::ifstream in(std::string(MORVA_CAPTURES_DIR) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
// A plain substring test, used both on raw bytes with colour sequences and on text passed through
// Plain.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Probes : public ::testing::Test {
protected:
    // A 200-sector game with seed 5; the StarDock's sector depends on the seed, so it is read from
    // the generated world before the scenario is written.
    Probes() {
        GameOptions options;
        options.sectors = 200;
        options.seed = 5;
        game = std::make_unique<Game>(options);
        dock = game->World().StarDock();
        // The scenario JSON is built around the dock number, putting ann at the dock with one
        // probe and 25,000 credits.
        ApplyScenario(R"({"traders": {"ann": {"sector": )" + std::to_string(dock) + R"(, "probes": 1, "credits": 25000}}})",
                      *game);
    }
    std::unique_ptr<Game> game;
    int dock = 0;
};

TEST_F(Probes, LaunchAndFlightInTheCapturesBytes) {
    Driver d(*game, "ann");
    const std::string full = Capture("mrdon_twdata-objects_src__test__resources__full.log");
    // "e" starts a probe launch; the capture shows 15 remaining, so the expected tube line is
    // built here with this trader's count instead of being searched in full.log.
    const std::string launch = d.Keys("e");
    // "E\r\x1b[0m\n\x1b[32mSubSpace Ether Probe loaded in launch tube, \x1b[1;33m15 \x1b[0;32mremaining.\r\x1b[0m\n"
    const std::string tube = "\x1b[32mSubSpace Ether Probe loaded in launch tube, \x1b[1;33m1 \x1b[0;32mremaining.\r\x1b[0m\n";
    EXPECT_TRUE(Contains(launch, tube)) << Plain(launch);
    // The destination prompt has to match byte for byte in the session's output and in the log
    // alike.
    EXPECT_TRUE(Contains(launch, "\x1b[35mPlease enter a destination for this probe \x1b[1;33m: \x1b[36m "));
    EXPECT_TRUE(Contains(full, "\x1b[35mPlease enter a destination for this probe \x1b[1;33m: \x1b[36m "));
    // Searches from the highest sector down, stopping at the first hit, for a target whose
    // shortest path from the dock has at least three sectors and no fighters on any sector but the
    // dock; s > 1 keeps sector 1 out.
    int target = 0;
    for (int s = game->World().Size(); s > 1 && !target; --s) {
        const auto path = game->World().ShortestPath(dock, s);
        bool quiet = path.size() >= 3;
        for (int p : path) quiet = quiet && (p == dock || game->World().At(p).fighters.count == 0);
        if (quiet) target = s;
    }
    // Zero means no such sector exists in this seed's universe.
    ASSERT_NE(target, 0);
    // Typing the number and Enter sends the probe off.
    const std::string flight = d.Keys(std::to_string(target) + "\r");
    // path[0] is the dock, so path[1] is the first sector the probe enters; with three or more
    // sectors it is never the target itself.
    const auto path = game->World().ShortestPath(dock, target);
    // The expected header has a trailing space after the sector number, as the log's "822 " line
    // does.
    const std::string entering = "\r\n\x1b[33mProbe entering sector \x1b[1m: \x1b[36m" + std::to_string(path[1]) + "\r\x1b[0m\n\r\n\x1b[1;32mSector  \x1b[33m: \x1b[36m" + std::to_string(path[1]) + " ";
    EXPECT_TRUE(Contains(flight, entering)) << Plain(flight);
    EXPECT_TRUE(Contains(full, "\r\n\x1b[33mProbe entering sector \x1b[1m: \x1b[36m822\r\x1b[0m\n\r\n\x1b[1;32mSector  \x1b[33m: \x1b[36m822 "));
    const std::string end = "\r\n\x1b[1;36mProbe Self Destructs\r\x1b[0m\n\r\n";
    EXPECT_TRUE(Contains(flight, end)) << Plain(flight);
    EXPECT_TRUE(Contains(full, end));
    // The sectors the probe saw are explored now: no brackets in the warp list or the plot.
    const std::string plot = Plain(d.Keys("cf\r" + std::to_string(target) + "\rq"));
    for (std::size_t i = 1; i < path.size(); ++i)
        EXPECT_FALSE(Contains(plot, "(" + std::to_string(path[i]) + ")")) << plot;
    // The ship has no probe left.
    const std::string none = d.Keys("e");
    EXPECT_TRUE(Contains(none, "\x1b[32mYou do not have any Ether Probes.\r\x1b[0m\n")) << Plain(none);
    EXPECT_TRUE(Contains(full, "\x1b[32mYou do not have any Ether Probes.\r\x1b[0m\n"));
}

TEST_F(Probes, TheStarDocksPauseAndTheEmporiumsProbes) {
    Driver d(*game, "ann");
    // "p" then "s" lands on the StarDock.
    const std::string landing = Plain(d.Keys("ps"));
    EXPECT_TRUE(Contains(landing, "Landing on Federation StarDock.")) << landing;
    EXPECT_TRUE(Contains(landing, "[Pause]")) << landing;
    // Output stops at the [Pause] until a key arrives.
    EXPECT_FALSE(Contains(landing, "Where to?")) << "the dock waits for its [Pause]";
    // Enter answers the pause, and only then does the dock's prompt come.
    EXPECT_TRUE(Contains(Plain(d.Keys("\r")), "<StarDock> Where to? (?=Help)"));
    // "h" enters the Hardware Emporium and "e" asks for Ether Probes.
    const std::string shop = d.Keys("he");
    const std::string full = Capture("mrdon_twdata-objects_src__test__resources__full.log");
    // full.log: "\x1b[32mHow many Probes do you want \x1b[1;36m(Max 10)\x1b[33m [0] \x1b[0;32m? 10"
    EXPECT_TRUE(Contains(shop, "\x1b[32mHow many Probes do you want \x1b[1;36m(Max 2)\x1b[33m [0] \x1b[0;32m? ")) << Plain(shop);
    EXPECT_TRUE(Contains(full, "\x1b[32mHow many Probes do you want \x1b[1;36m(Max 10)\x1b[33m [0] \x1b[0;32m? "));
    const std::string bought = Plain(d.Keys("2\r"));
    EXPECT_TRUE(Contains(bought, "You have 5,000 credits.")) << bought;
    EXPECT_TRUE(Contains(bought, "<Hardware Emporium> So what are you looking for (?) ?"));
    // The one probe from the scenario plus the two bought.
    EXPECT_EQ(d.session().Trader()->etherProbes, 3);
    // The first "q" leaves the emporium, the second the dock.
    EXPECT_TRUE(Contains(Plain(d.Keys("qq")), "You return to your ship and blast off from the StarDock."));
}

}  // namespace
}  // namespace practice
