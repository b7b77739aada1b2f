// morva-cli replay and cim: the summaries, the sent bytes, and bad input refused with one line
// and a non-zero status without touching the game database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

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
    // A clean run leaves nothing beside the database.
    EXPECT_FALSE(fs::exists(dir / "game.mdb-wal"));
    EXPECT_FALSE(fs::exists(dir / "game.mdb-shm"));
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

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Refusals that must leave every file as it was: the game database, the inputs, an earlier log.
TEST(MorvaCli, RefusedRunsTouchNothing) {
    Dir dir;
    const std::string log = Capture("mrdon_twdata-objects_src__test__resources__full.log");
    const std::string game = dir / "game.mdb", cap = dir / "cap.log", sent = dir / "sent.bin";
    ASSERT_EQ(Cli({"replay", game, log}).status, 0);
    fs::copy_file(log, cap);
    std::ofstream(sent) << "earlier log";
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink(dir / "nowhere.mdb", dir / "dangling.mdb");
    fs::copy_file(game, dir / "nocolumn.mdb");
    fs::copy_file(game, dir / "locked.mdb");
    {
        sql::Database d = sql::Database::Open(dir / "nocolumn.mdb");
        d.Exec("ALTER TABLE SectorInfo DROP COLUMN navhaz");
    }
    sql::Database holder = sql::Database::Open(dir / "locked.mdb");
    holder.Exec("BEGIN IMMEDIATE");
    const std::string gameBefore = Slurp(game);

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const std::vector<Case> cases = {
        {{"replay", "--sent", game, game, cap}, "is one of the inputs or the game database"},
        {{"replay", "--sent", cap, game, cap}, "is one of the inputs or the game database"},
        {{"replay", "--sent", sent, game, dir / "missing.log"}, "no such file"},
        {{"replay", "--sent", sent, dir / "nocolumn.mdb", cap}, "not a game database"},
        {{"replay", game, dir / "folder"}, "not a regular file"},
        {{"replay", game, dir / "fifo"}, "not a regular file"},
        {{"replay", game, "/dev/null"}, "not a regular file"},
        {{"replay", dir / "folder", cap}, "is a folder, not a game database"},
        {{"replay", dir / "dangling.mdb", cap}, "symbolic link to nothing"},
        {{"replay", dir / "locked.mdb", cap}, "locked by another program"},
        {{"cim", dir / "folder"}, "no cim4.txt"},
    };
    for (const auto& c : cases) {
        const Result r = Cli(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_NE(r.status, 0) << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_EQ(r.err.rfind("morva-cli: ", 0), 0u) << shown << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
    }
    EXPECT_EQ(Slurp(game), gameBefore);
    EXPECT_EQ(Slurp(cap), Slurp(log));
    EXPECT_EQ(Slurp(sent), "earlier log");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.mdb"));
    EXPECT_FALSE(fs::exists(dir / "nowhere.mdb"));
    EXPECT_FALSE(fs::exists(dir / "folder/MORVADataBase.mdb"));
}

TEST(MorvaCli, UnreadableCimCaptureCreatesNoDatabase) {
    Dir dir;
    fs::create_directory(dir / "cim4.txt");  // read as root, only a folder cannot be read
    const Result r = Cli({"cim", dir.path.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cim4.txt: not a regular file"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "MORVADataBase.mdb"));
    EXPECT_FALSE(fs::exists(dir / "refinecim.txt"));
}

TEST(MorvaCli, FailedWritesGiveANonZeroStatus) {
    Dir dir;
    const std::string game = dir / "game.mdb";
    const std::string log = Capture("mrdon_twdata-objects_src__test__resources__full.log");
    ASSERT_EQ(Cli({"replay", game, Capture("mrdon_twist_integration__parsing__quick_stats.script")}).status, 0);
    {
        sql::Database d = sql::Database::Open(game);
        d.Exec("CREATE TRIGGER refuse BEFORE INSERT ON WarpUniverse BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }
    const Result r = Cli({"replay", "--sent", dir / "sent.bin", game, log});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(" writes to " + game + " failed, the last: " + game + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "sent.bin"));

    // A CIM load that cannot write stores nothing and says so.
    fs::copy_file(fs::path(MORVA_SOURCE_DIR) / "tests/stream/data/cim4.txt", dir / "cim4.txt");
    fs::copy_file(game, dir / "MORVADataBase.mdb");
    const Result c = Cli({"cim", dir.path.string()});
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.err.find("refused; nothing was loaded"), std::string::npos) << c.err;
    EXPECT_EQ(c.out, "");
}

TEST(MorvaCli, DoubleDashEndsTheOptions) {
    Dir dir;
    const fs::path was = fs::current_path();
    fs::current_path(dir.path);
    fs::copy_file(Capture("mrdon_twist_integration__parsing__quick_stats.script"), dir / "-cap");
    const Result r = Cli({"replay", "--chunk", "64", "--", "-game.mdb", "-cap"});
    fs::current_path(was);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "-game.mdb"));
}

}  // namespace
}  // namespace morva::test
