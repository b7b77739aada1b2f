// morva-cli replay and cim: the summaries, the sent bytes, and bad input refused with one line
// and a non-zero status without touching the game database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "sqlite_db.h"

namespace morva::test {
namespace {

namespace fs = std::filesystem;

struct Result {
    int status;
    std::string out, err;
};

Result Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err, MORVA_PROGRAM_DIR);
    return {status, out.str(), err.str()};
}

struct Dir {
    Dir() {
        static int n = 0;
        path = fs::temp_directory_path() / ("morva_cli_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Dir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    fs::path path;
};

std::string Capture(const char* name) { return (fs::path(MORVA_CAPTURES_DIR) / name).string(); }

TEST(MorvaCli, ReplayCreatesTheDatabaseAndRecordsWhatWasSent) {
    Dir dir;
    const Result r = Cli({"replay", "--chunk", "500", "--sent", dir / "sent.bin", dir / "game.mdb",
                          Capture("mrdon_twdata-objects_src__test__resources__full.log")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "sectors 189, warps 84, ports 133, planets 1, fighters 0");
    EXPECT_NE(r.out.find("bytes 338985, seconds "), std::string::npos);
    // The session's answers to the server's telnet negotiation start the sent bytes.
    std::ifstream sent(dir / "sent.bin", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(sent)), {});
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 255);
}

TEST(MorvaCli, CimLoadsTheFolderCapture) {
    Dir dir;
    fs::copy_file(fs::path(MORVA_SOURCE_DIR) / "tests/stream/data/cim4.txt", dir / "cim4.txt");
    const Result r = Cli({"cim", "--universe", "10000", dir.path.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("loaded 5 sector lines and 3 port lines"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "refinecim.txt"));
    EXPECT_TRUE(fs::exists(dir / "MORVADataBase.mdb"));
}

TEST(MorvaCli, BadInputGetsOneLineAndNoDatabase) {
    Dir dir;
    {
        std::ofstream(dir / "notadb.mdb") << "just some text, not a database";
    }
    const std::string log = Capture("mrdon_twdata-objects_src__test__resources__full.log");
    const std::vector<std::vector<std::string>> cases = {
        {"replay", dir / "new.mdb", dir / "missing.log"},
        {"replay", "--universe", "0", dir / "new.mdb", log},
        {"replay", "--universe", "32768", dir / "new.mdb", log},
        {"replay", "--universe", "many", dir / "new.mdb", log},
        {"replay", "--chunk", "0", dir / "new.mdb", log},
        {"replay", dir / "new.mdb"},
        {"replay", dir / "notadb.mdb", log},
        {"replay", dir / "nofolder/new.mdb", log},
        {"cim", dir.path.string()},
        {"cim", dir / "missing"},
        {"cim", "--universe", "-5", dir.path.string()},
        {"frobnicate"},
        {},
    };
    for (const auto& args : cases) {
        const Result r = Cli(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_NE(r.status, 0) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err.rfind("morva-cli: ", 0), 0u) << shown << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "new.mdb"));
    EXPECT_FALSE(fs::exists(dir / "MORVADataBase.mdb"));
    std::ifstream in(dir / "notadb.mdb");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "just some text, not a database");
}

}  // namespace
}  // namespace morva::test
