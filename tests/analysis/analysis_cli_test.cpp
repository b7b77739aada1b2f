// morva-cli pairs, deadends, bubbles and path: their output and their one-line refusals.
#include <gtest/gtest.h>

#include <sstream>

#include "analysis_fixture.h"
#include "cli.h"

namespace morva::test {
namespace {

// Holds the exit status and everything written to stdout and stderr.
struct Result {
    int status;
    std::string out, err;
};

Result Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    // The command runs in-process, with string streams in place of the console.
    const int status = cli::Run(args, out, err, MORVA_PROGRAM_DIR);
    return {status, out.str(), err.str()};
}

struct Universe : GameFolder {
    // Going by these calls, 3 and 6 are joined twice, through 4 and through 5, while 1 and 7 each
    // have one neighbour.
    Universe() {
        Warps(1, {2});
        Warps(2, {1, 3});
        Warps(3, {2, 4, 5});
        Warps(4, {3, 6});
        Warps(5, {3, 6});
        Warps(6, {4, 5, 7});
        Warps(7, {6});
        Port(3, 1, {100, 200, 300});
        Port(2, 2, {100, 200, 300});
    }
};

TEST(AnalysisCli, PathDeadEndsBubblesAndPairs) {
    Universe g;
    Result r = Cli({"path", g.Db(), "1", "7"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 > 2 > 3 > 4 > 6 > 7\n5 hops\n");
    // Sector 8 lies outside the seven sectors set up here, so even with --universe 10 the status
    // is 1.
    r = Cli({"path", "--universe", "10", g.Db(), "7", "8"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "no path\n");

    r = Cli({"deadends", "cim", g.Db()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "One Sector\n7\nTwo Sector\n1 ---> 2 ---> 3\nThree Sector\nNo Dead End Sectors Of This Length\n"
              "Four Sector\nNo Dead End Sectors Of This Length\nFive Sector\nNo Dead End Sectors Of This Length\n"
              "Six Sector\nNo Dead End Sectors Of This Length\nSeven Sector\nNo Dead End Sectors Of This Length\n");

    // The whole universe is closed: the first entrance holds every other.
    r = Cli({"bubbles", "--min", "2", "cim", g.Db()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1: 1 2 3 4 5 6 7\n");
    r = Cli({"bubbles", "--from", "2", "--to", "7", "--min", "2", "cim", g.Db()});
    EXPECT_EQ(r.out, "2: 1 2 3 4 5 6 7\n");  // both searches from 2 merge
    r = Cli({"bubbles", "ztm", g.Db()});
    EXPECT_EQ(r.out, "No Bubbles\n");

    r = Cli({"pairs", "--universe", "10", g.Folder()});
    EXPECT_EQ(r.status, 0) << r.err;
    // Each output line is a file name followed by a count.
    EXPECT_EQ(r.out, "EquipmentOrganic.txt 1\nFuelEquipment.txt 0\nFuelOrganic.txt 0\nEvilPairs.txt 0\n");
}

TEST(AnalysisCli, BadInputIsOneLineAndStatusTwo) {
    Universe g;
    // Each case is malformed, out of range, an unknown option or a missing path.
    const std::vector<std::vector<std::string>> bad{
        {"path", g.Db(), "1", "x"},
        {"path", g.Db(), "1", "40000"},
        {"path", g.Db(), "1"},
        {"deadends", "twx", g.Db()},
        {"deadends", "cim", g.Folder() + "/missing.mdb"},
        {"bubbles", "--min", "-1", "cim", g.Db()},
        {"bubbles", "--nope", "1", "cim", g.Db()},
        {"pairs", "--from", "0", g.Folder()},
        {"pairs", g.Folder() + "/nowhere"},
    };
    for (const auto& args : bad) {
        const Result r = Cli(args);
        EXPECT_EQ(r.status, 2) << args[0] << " " << args[1];
        // rfind at position 0 tests for the prefix. Exactly one newline means a single line.
        EXPECT_EQ(r.err.rfind("morva-cli: ", 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace
}  // namespace morva::test
