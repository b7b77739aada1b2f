// morva-cli twx-export and twx-import: a session replayed, exported and imported into a new
// database; bad files and arguments get one line and status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "sqlite_db.h"
#include "twx_proxy_file.h"

namespace morva::test {
namespace {

namespace fs = std::filesystem;

// Exit status and both output streams of one run.
struct Out {
    int status;
    std::string out, err;
};

// Runs the command line in process on string streams and passes MORVA_PROGRAM_DIR, the folder the
// other tests copy MORVADataBase.mdb from.
Out Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err, MORVA_PROGRAM_DIR);
    return {status, out.str(), err.str()};
}

TEST(TwxCli, ExportAndImportThroughTheCommandLine) {
    // The process id keeps parallel runs out of each other's folders; remove_all clears what an
    // interrupted run left.
    const fs::path dir = fs::temp_directory_path() / ("morva_twx_cli_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string a = (dir / "a.mdb").string(), b = (dir / "b.mdb").string(), file = (dir / "u.twx").string();
    Out r = Cli({"replay", "--universe", "10000", a,
                 (fs::path(MORVA_CAPTURES_DIR) / "mrdon_twdata-objects_src__test__resources__full.log").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only the replay's first output line, its summary of the database, is kept; the import's
    // second line is compared with it.
    const std::string known = r.out.substr(0, r.out.find('\n'));

    r = Cli({"twx-export", "--universe", "10000", a, file});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "exported 10000 sectors to " + file);
    // A 256-byte header plus one 96-byte record per sector: 960,256 bytes for 10000 sectors.
    EXPECT_EQ(fs::file_size(file), 256u + 96u * 10000u);

    r = Cli({"twx-import", b, file});  // the size comes from the file; b is made from the template
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first, "imported 10000 sectors from " + file);
    // Planets do not travel in TWX files; everything else arrives.
    EXPECT_EQ(second.substr(0, second.find(", planets")), known.substr(0, known.find(", planets")));

    // Four bytes of text: shorter than a header and without the TWEX mark.
    std::ofstream(dir / "junk.twx") << "junk";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Every case must exit with status 2 and exactly one line on stderr; the junk file gives a
    // different message with and without --universe, and a universe of 0 is outside 1 to 32767.
    const std::vector<Case> cases = {
        {{"twx-import", "--universe", "10000", b, (dir / "junk.twx").string()},
         "morva-cli: Invalid File: " + (dir / "junk.twx").string() + ": Not A TWX File\n"},
        {{"twx-import", b, (dir / "junk.twx").string()}, "morva-cli: " + (dir / "junk.twx").string() + " is not a TWX file\n"},
        {{"twx-import", "--universe", "5000", b, file}, "morva-cli: Error. Sector sizes do not match\n"},
        {{"twx-import", b}, "morva-cli: twx-import needs GAME_DB and FILE\n"},
        {{"twx-export", "--universe", "0", a, file}, "morva-cli: universe size must be a number from 1 to 32767\n"},
        {{"twx-export", (dir / "none.mdb").string(), file}, "morva-cli: " + (dir / "none.mdb").string() + ": no such file\n"},
        {{"twx-export", (dir / "junk.twx").string(), file}, "morva-cli: " + (dir / "junk.twx").string() + " is not a game database\n"},
    };
    for (const Case& c : cases) {
        r = Cli(c.args);
        EXPECT_EQ(r.status, 2) << c.err;
        EXPECT_EQ(r.err, c.err);
    }
    fs::remove_all(dir);
}

// A teammate's map of sectors known without a visit (kind 11) reaches the path search.
TEST(TwxCli, ATeammatesMapGivesPaths) {
    const fs::path dir = fs::temp_directory_path() / ("morva_twx_cli_map_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string db = (dir / "game.mdb").string(), file = (dir / "mate.twx").string();
    // The 12-sector proxy universe, in which sectors 4 and 5 are kind 11 with only the warps 4 to
    // 5 and 5 to 6.
    std::ofstream(file, std::ios::binary) << proxy::Write(proxy::ProxyUniverse());
    Out r = Cli({"twx-import", db, file});
    ASSERT_EQ(r.status, 0) << r.err;
    // The route 4 > 5 > 6 exists only through those kind-11 warps, so it shows they reached the
    // path search.
    r = Cli({"path", db, "4", "6"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "4 > 5 > 6\n2 hops\n");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace morva::test
