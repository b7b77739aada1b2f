// morva-cli replay, cim and the commands on games: the summaries, the sent bytes, games by
// their names, and bad input refused with one line and a non-zero status without touching any
// file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

#include "cli.h"
#include "replay_feed.h"
#include "sqlite_db.h"

namespace morva::test {
namespace {

namespace fs = std::filesystem;

// What one in-process run of the CLI returned: its exit status and everything written to standard
// output and standard error.
struct Result {
    int status;
    std::string out, err;
};

// Runs cli::Run in this process with string streams in place of stdout and stderr;
// MORVA_PROGRAM_DIR is the folder whose MORVADataBase.mdb the later tests use as the template.
Result Cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int status = cli::Run(args, out, err, MORVA_PROGRAM_DIR);
    return {status, out.str(), err.str()};
}

// A fresh folder under the system temp folder for each test. The process id and a counter keep
// names apart between test processes and between several Dirs in one process; any leftover folder
// of the same name is removed first.
struct Dir {
    Dir() {
        static int n = 0;
        path = fs::temp_directory_path() / ("morva_cli_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    // The error_code overload keeps a failed cleanup from throwing out of a destructor.
    ~Dir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // Returns a string, so a joined path can go straight into an argument list.
    std::string operator/(const std::string& name) const { return (path / name).string(); }
    fs::path path;
};

std::string Capture(const char* name) { return (fs::path(MORVA_CAPTURES_DIR) / name).string(); }

// Replays a known capture in 500-byte chunks into a new database. The first output line holds the
// table counts; the bytes line is matched without its seconds, which vary from run to run.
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
    // 255 is the telnet IAC byte that begins each negotiation answer.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 255);
    // A clean run leaves nothing beside the database.
    EXPECT_FALSE(fs::exists(dir / "game.mdb-wal"));
    EXPECT_FALSE(fs::exists(dir / "game.mdb-shm"));
}

// Given a folder, cim loads its cim4.txt with a universe of 10000 and leaves refinecim.txt and a
// new MORVADataBase.mdb beside it.
TEST(MorvaCli, CimLoadsTheFolderCapture) {
    Dir dir;
    fs::copy_file(fs::path(MORVA_SOURCE_DIR) / "tests/stream/data/cim4.txt", dir / "cim4.txt");
    const Result r = Cli({"cim", "--universe", "10000", dir.path.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("loaded 5 sector lines and 3 port lines"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "refinecim.txt"));
    EXPECT_TRUE(fs::exists(dir / "MORVADataBase.mdb"));
}

// Each argument list below must fail with a non-zero status, print nothing on stdout and exactly
// one stderr line that begins with "morva-cli: ". Universe 0, 32768, "many" and -5 and chunk 0 are
// refused; 10000 is accepted elsewhere. Afterwards no database was made and notadb.mdb is
// unchanged.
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
        // rfind with position 0 only matches at the start, so this checks that err begins with the
        // prefix.
        EXPECT_EQ(r.err.rfind("morva-cli: ", 0), 0u) << shown << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
    }
    EXPECT_FALSE(fs::exists(dir / "new.mdb"));
    EXPECT_FALSE(fs::exists(dir / "MORVADataBase.mdb"));
    std::ifstream in(dir / "notadb.mdb");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "just some text, not a database");
}

// Reads the file as raw bytes; a file that cannot be opened reads as an empty string.
std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// Refusals that must leave every file as it was: the game database, the inputs, an earlier log.
TEST(MorvaCli, RefusedRunsTouchNothing) {
    // Each refusal below must leave the database, the capture and an earlier sent log byte for
    // byte as they were, and say the right cause.
    Dir dir;
    const std::string log = Capture("mrdon_twdata-objects_src__test__resources__full.log");
    const std::string game = dir / "game.mdb", cap = dir / "cap.log", sent = dir / "sent.bin";
    // A real database made by a replay, so a refusal is checked against a file that has content.
    ASSERT_EQ(Cli({"replay", game, log}).status, 0);
    fs::copy_file(log, cap);
    // A --sent file that already holds text shows whether a refused run opened it for writing.
    std::ofstream(sent) << "earlier log";
    fs::create_directory(dir / "folder");
    // A FIFO is not a regular file; it must be refused by its type before any read could wait on
    // it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The link points at a file that does not exist; it must stay a link and its target must not
    // be created.
    fs::create_symlink(dir / "nowhere.mdb", dir / "dangling.mdb");
    fs::copy_file(game, dir / "nocolumn.mdb");
    fs::copy_file(game, dir / "locked.mdb");
    {
        // A copy missing a column the program needs, which the cases expect called "not a game
        // database".
        sql::Database d = sql::Database::Open(dir / "nocolumn.mdb");
        d.Exec("ALTER TABLE SectorInfo DROP COLUMN navhaz");
    }
    // Holds a write transaction open for the whole loop, so the run on locked.mdb finds it taken
    // and must say "locked by another program".
    sql::Database holder = sql::Database::Open(dir / "locked.mdb");
    holder.Exec("BEGIN IMMEDIATE");
    const std::string gameBefore = Slurp(game);

    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    // Naming the game database or the capture as the --sent file would overwrite an input, so that
    // is refused before anything is written.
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
    // A successful run writes these files, so an unchanged byte string proves that none of the
    // refusals wrote them.
    EXPECT_EQ(Slurp(game), gameBefore);
    EXPECT_EQ(Slurp(cap), Slurp(log));
    EXPECT_EQ(Slurp(sent), "earlier log");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling.mdb"));
    EXPECT_FALSE(fs::exists(dir / "nowhere.mdb"));
    EXPECT_FALSE(fs::exists(dir / "folder/MORVADataBase.mdb"));
}

// cim4.txt is made a folder, so the capture cannot be read as a file; the run must stop with
// status 2 before creating the database or refinecim.txt.
TEST(MorvaCli, UnreadableCimCaptureCreatesNoDatabase) {
    Dir dir;
    fs::create_directory(dir / "cim4.txt");  // read as root, only a folder cannot be read
    const Result r = Cli({"cim", dir.path.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cim4.txt: not a regular file"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "MORVADataBase.mdb"));
    EXPECT_FALSE(fs::exists(dir / "refinecim.txt"));
}

// A trigger aborts every insert into WarpUniverse, so the replay's writes fail. Status 1 marks
// failed writes, apart from the 2 of refused arguments; the error names the game database and the
// trigger's message, and no sent.bin is written.
TEST(MorvaCli, FailedWritesGiveANonZeroStatus) {
    Dir dir;
    const std::string game = dir / "game.mdb";
    const std::string log = Capture("mrdon_twdata-objects_src__test__resources__full.log");
    // A short capture is enough to create a valid game database to put the trigger into.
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
    // The same database with its trigger becomes the folder's database, so the CIM load's writes
    // are refused too.
    fs::copy_file(game, dir / "MORVADataBase.mdb");
    const Result c = Cli({"cim", dir.path.string()});
    EXPECT_EQ(c.status, 1);
    EXPECT_NE(c.err.find("refused; nothing was loaded"), std::string::npos) << c.err;
    EXPECT_EQ(c.out, "");
}

// Works in dir so that names beginning with '-' are relative to it; after "--" both are taken as
// files, not options. The working folder is restored right after the run.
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

// Every table a replay writes, without the times of the writes.
std::vector<std::string> Tables(const std::string& game) {
    std::vector<std::string> rows;
    // Read-only, so collecting the tables cannot change the database being compared.
    sql::Database d = sql::Database::Open(game, sql::OpenMode::ReadOnly);
    for (const char* q : {"SELECT * FROM WarpUniverse ORDER BY Sector",
                          "SELECT Sector, Type, FuelAmount, FuelPercent, OrgAmount, OrgPercent, EquipAmount, "
                          "EquipPercent FROM Port ORDER BY Sector",
                          "SELECT * FROM ZTM ORDER BY Sector",
                          "SELECT Sector, navhaz, density, Anomoly, fighternumber, fightertype, FighterText, armids, "
                          "limpits, planet1, planet2, planet3, lastvisitdate IS NULL, lastrobbeddate FROM SectorInfo "
                          "ORDER BY Sector"}) {
        sql::Statement st = d.Prepare(q);
        while (st.Step()) {
            // Each row starts with its query text, so rows from different tables can never match
            // each other.
            std::string row = q;
            for (int c = 0; c < st.ColumnCount(); ++c) row.append("|").append(st.ColumnText(c));
            rows.push_back(row);
        }
    }
    return rows;
}

// Replays the same captures with the file read in one megabyte block and in 4093-byte blocks, and
// expects the same tables, summary and sent bytes both ways, at chunk sizes of 1024, 7 and 10000.
TEST(MorvaCli, ReplayReadInBlocksStoresWhatAWholeFileReadDoes) {
    Dir dir;
    const std::string log = Capture("mrdon_twdata-objects_src__test__resources__full.log");
    // An odd block size puts block edges inside lines and chunks; the cut capture ends mid-line
    // exactly at one.
    constexpr std::size_t kBlock = 4093;
    std::ifstream in(log, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // 40 × 4093 = 163720 bytes. The assertion checks that this cut falls inside a line, with the
    // last newline fewer than 80 bytes before it.
    const std::size_t cut = 40 * kBlock;
    ASSERT_TRUE(bytes[cut - 1] != '\n' && bytes[cut] != '\n' && bytes.rfind('\n', cut) + 80 > cut);
    std::ofstream(dir / "cut.log", std::ios::binary) << bytes.substr(0, cut);
    struct Case {
        const char* chunk;
        std::vector<std::string> captures;
    } cases[] = {
        {"1024", {log}},
        {"7", {dir / "cut.log"}},
        {"10000", {dir / "cut.log", log}},  // chunks longer than a block
    };
    for (const Case& c : cases) {
        // Index 0 holds the results of the one-block read, index 1 those of the 4093-byte blocks.
        std::vector<std::string> tables[2], summaries[2];
        for (int blocks = 0; blocks < 2; ++blocks) {
            // A megabyte holds either capture whole.
            cli::SetReplayBlockSize(blocks ? kBlock : 1 << 20);
            const std::string game = dir / ("game" + std::to_string(blocks) + ".mdb");
            fs::remove(game);
            std::vector<std::string> args{"replay", "--chunk", c.chunk, "--sent", dir / "sent.bin", game};
            args.insert(args.end(), c.captures.begin(), c.captures.end());
            const Result r = Cli(args);
            ASSERT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            tables[blocks] = Tables(game);
            std::ifstream sent(dir / "sent.bin", std::ios::binary);
            // The summary is cut before ", seconds ", which varies; the sent bytes are compared
            // whole.
            summaries[blocks] = {r.out.substr(0, r.out.find(", seconds ")),
                                 std::string((std::istreambuf_iterator<char>(sent)), {})};
        }
        // Puts back the one megabyte size so the later cases and tests read whole files.
        cli::SetReplayBlockSize(1 << 20);
        // More than 200 rows makes sure the equality compares real content and not two empty
        // lists.
        EXPECT_GT(tables[0].size(), 200u);
        EXPECT_EQ(tables[1], tables[0]) << "chunks of " << c.chunk;
        EXPECT_EQ(summaries[1], summaries[0]) << "chunks of " << c.chunk;
    }
}

// Uses a fixed start time and explicit times, so the output does not depend on the clock. With 300
// MB total, 50 MB at 0.5 s prints nothing; another 50 MB at 2 s prints 100 MB at 50 MB/s with 200
// MB left, so 0:04. The third call falls in the same second and prints nothing; Done erases the
// line with spaces.
TEST(MorvaCli, ReplayProgressALineASecond) {
    using namespace std::chrono_literals;
    const cli::ReplayProgress::Clock::time_point t0{};
    std::ostringstream err, quiet;
    cli::ReplayProgress shown(err, 300'000'000, true, t0), hidden(quiet, 300'000'000, false, t0);
    for (cli::ReplayProgress* p : {&shown, &hidden}) {
        p->Advance(50'000'000, t0 + 500ms);  // nothing in the first second
        p->Advance(50'000'000, t0 + 2s);
        p->Advance(100'000'000, t0 + 2500ms);  // nor twice in one second
        p->Done();
    }
    const std::string line = "100.0 of 300.0 MB, 50.0 MB/s, 0:04 left";
    EXPECT_EQ(err.str(), "\r" + line + "\r" + std::string(line.size(), ' ') + "\r");
    EXPECT_EQ(quiet.str(), "");
    // At a rate of zero the time left cannot be computed and shows "?". In the next line, 1 MB in
    // 1 s leaves 4999 MB at 1 MB/s, that is 4999 s, shown as 1:23:19.
    EXPECT_EQ(cli::ReplayProgress::Line(0, 5'000'000'000, 0), "0.0 of 5000.0 MB, 0.0 MB/s, ? left");
    EXPECT_EQ(cli::ReplayProgress::Line(1'000'000, 5'000'000'000, 1), "1.0 of 5000.0 MB, 1.0 MB/s, 1:23:19 left");
}

// Games by their names from the registry, game list, --version; refusals that leave every file
// as it was and name the right cause.

const char* kFullLog = "mrdon_twdata-objects_src__test__resources__full.log";
// The text up to the first newline, or all of it when there is none.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Creates two games in a registry and runs each command by game name. The results match the same
// commands given a path, and each game's own universe is its default size.
TEST(MorvaCliGames, EveryCommandOnAGameTakesItsName) {
    Dir dir;
    const std::string folder = dir / "program";
    Result r = Cli({"game", "create", "--folder", folder, "Practice", "--address", "127.0.0.1", "--port", "2002",
                 "--universe", "10000"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(Cli({"game", "create", "--folder", folder, "Other", "--address", "localhost", "--port", "23",
                   "--universe", "500"}).status, 0);
    r = Cli({"game", "list", "--folder", folder});
    EXPECT_EQ(r.status, 0) << r.err;
    // Fields are separated by tabs; only the first game created is marked default.
    EXPECT_EQ(r.out, "Practice\t127.0.0.1:2002\t10000 sectors\tdefault\nOther\tlocalhost:23\t500 sectors\n");

    const std::string gameDb = folder + "/Practice/MORVADataBase.mdb";
    r = Cli({"replay", "--folder", folder, "Practice", Capture(kFullLog)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FirstLine(r.out), "sectors 189, warps 84, ports 133, planets 1, fighters 0");
    EXPECT_EQ(Cli({"deadends", "cim", gameDb}).out, Cli({"deadends", "cim", "Practice", "--folder", folder}).out);
    r = Cli({"path", "--folder", folder, "Practice", "1", "2"});
    // Only a refusal of the arguments (status 2) is ruled out; whether a path from 1 to 2 exists
    // in this map is left open.
    EXPECT_NE(r.status, 2) << r.err;
    EXPECT_EQ(r.out, Cli({"path", "--universe", "10000", gameDb, "1", "2"}).out);
    // The game's own size is the default universe: a sector beyond it is refused.
    EXPECT_EQ(Cli({"path", "--folder", folder, "Other", "1", "501"}).err,
              "morva-cli: sector must be a number from 1 to 500\n");
    r = Cli({"pairs", "--folder", folder, "Practice"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(folder + "/Practice/EvilPairs.txt"));
    r = Cli({"twx-export", "--folder", folder, "Practice", dir / "u.twx"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FirstLine(r.out), "exported 10000 sectors to " + dir / "u.twx");
    // The export holds 10000 sectors and Other has 500, so the import is refused. Other's database
    // must then be missing or still equal to the template.
    r = Cli({"twx-import", "--folder", folder, "Other", dir / "u.twx"});
    EXPECT_EQ(r.err, "morva-cli: Error. Sector sizes do not match\n");
    EXPECT_FALSE(fs::exists(folder + "/Other/MORVADataBase.mdb") &&
                 Slurp(folder + "/Other/MORVADataBase.mdb") != Slurp(std::string(MORVA_PROGRAM_DIR) + "/MORVADataBase.mdb"));
    r = Cli({"map", "--folder", folder, "--center", "1", "Practice", dir / "map.png"});
    EXPECT_EQ(r.status, 0) << r.err;

    // cim: a game and a CIM file, or a CIM file alone (into its folder's database).
    const std::string cim = (fs::path(MORVA_SOURCE_DIR) / "tests/stream/data/cim4.txt").string();
    // With a game and a CIM file, the load writes refinecim.txt into the game's folder without
    // copying cim4.txt there.
    r = Cli({"cim", "--folder", folder, "Practice", cim});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("loaded 5 sector lines and 3 port lines"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(folder + "/Practice/refinecim.txt"));
    EXPECT_FALSE(fs::exists(folder + "/Practice/cim4.txt"));
    fs::create_directory(dir / "loose");
    fs::copy_file(cim, dir / "loose/download.txt");
    // A CIM file given alone loads into a MORVADataBase.mdb in the file's own folder.
    r = Cli({"cim", "--universe", "10000", dir / "loose/download.txt"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "loose/MORVADataBase.mdb"));

    // Today's forms stand: an existing path wins over a game of the same name.
    fs::create_directory(dir / "Practice");
    fs::copy_file(cim, dir / "Practice/cim4.txt");
    // From dir, "Practice" is an existing relative path, so it is used instead of the registered
    // game. The working folder is moved back out of dir before Dir's destructor removes it.
    fs::current_path(dir.path);
    r = Cli({"cim", "--folder", folder, "--universe", "10000", "Practice"});
    fs::current_path(fs::temp_directory_path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "Practice/MORVADataBase.mdb"));

    r = Cli({"path", "--folder", folder, "Nosuch", "1", "2"});
    EXPECT_EQ(r.err, "morva-cli: Nosuch: no such file\n");
    r = Cli({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("morva-cli ", 0), 0u);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    EXPECT_EQ(Cli({"game", "list", "--folder", dir / "none"}).err, "morva-cli: no registry in " + dir / "none" + "\n");
    EXPECT_EQ(Cli({"game"}).err, "morva-cli: game needs create or list\n");
}

// A file the command refuses stays byte for byte as it was, and nothing is created.
TEST(MorvaCliGames, RefusalsTouchNothing) {
    // Each case must be refused with status 2 and one line naming the cause, and every listed file
    // must stay as it was.
    Dir dir;
    const std::string log = Capture(kFullLog);
    const std::string templ = std::string(MORVA_PROGRAM_DIR) + "/MORVADataBase.mdb";
    // A database in rollback-journal mode without a column: a writer's open would switch it to WAL.
    fs::copy_file(templ, dir / "nocolumn.mdb");
    {
        sql::Database d = sql::Database::Open(dir / "nocolumn.mdb", sql::OpenMode::Maintenance);
        d.Exec("PRAGMA journal_mode=DELETE; ALTER TABLE SectorInfo DROP COLUMN navhaz");
    }
    // A zero-byte file, which must be called an empty file, not a game database.
    std::ofstream(dir / "empty.mdb").close();
    fs::create_directories(dir / "emptygame");
    std::ofstream(dir / "emptygame/MORVADataBase.mdb").close();
    fs::copy_file(fs::path(MORVA_SOURCE_DIR) / "tests/stream/data/cim4.txt", dir / "emptygame/cim4.txt");
    fs::create_directories(dir / "textgame");
    std::ofstream(dir / "textgame/MORVADataBase.mdb") << "not a database";
    fs::copy_file(fs::path(MORVA_SOURCE_DIR) / "tests/stream/data/cim4.txt", dir / "textgame/cim4.txt");
    std::string good = Slurp(templ);
    std::ofstream(dir / "junk.twx") << "junk, not a TWX file";
    {
        // A TWX file with a broken checksum.
        std::string b(256 + 96 * 5, '\0');
        b.replace(0, 4, "TWEX");
        b[11] = 1;
        b[15] = 5;
        b[300] = 7;
        std::ofstream(dir / "badsum.twx", std::ios::binary) << b;
        b[11] = 2;
        std::ofstream(dir / "version2.twx", std::ios::binary) << b;
    }
    // Snapshots of the files the cases name, compared after the loop.
    const std::vector<std::string> files = {dir / "nocolumn.mdb", dir / "empty.mdb", dir / "emptygame/MORVADataBase.mdb",
                                            dir / "textgame/MORVADataBase.mdb"};
    std::vector<std::string> before;
    for (const auto& f : files) before.push_back(Slurp(f));

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"replay", dir / "nocolumn.mdb", log}, "nocolumn.mdb is not a game database"},
        {{"replay", dir / "empty.mdb", log}, "empty.mdb is an empty file, not a game database"},
        {{"cim", dir / "emptygame"}, "is an empty file, not a game database"},
        {{"cim", dir / "textgame"}, "MORVADataBase.mdb is not a game database"},
        {{"twx-import", dir / "nocolumn.mdb", dir / "junk.twx"}, "is not a TWX file"},
        {{"twx-import", dir / "new.mdb", dir / "junk.twx"}, "is not a TWX file"},
        {{"twx-import", "--universe", "5", dir / "new.mdb", dir / "junk.twx"}, "Not A TWX File"},
        {{"twx-import", dir / "new.mdb", dir / "badsum.twx"}, "Checksum Does Not Match"},
        {{"twx-import", dir / "new.mdb", dir / "version2.twx"}, "Unsupported TWX Version 2"},
        {{"twx-import", dir / "new.mdb", dir.path.string()}, "is a folder, not a TWX file"},
        {{"replay", "--sent", dir / "nofolder/sent.bin", dir / "new.mdb", log}, "folder " + dir / "nofolder" + " does not exist"},
        {{"path", dir.path.string(), "1", "2"}, dir.path.string() + " is a folder, not a game database"},
        {{"twx-export", dir.path.string(), dir / "out.twx"}, dir.path.string() + " is a folder, not a game database"},
        {{"deadends", "cim", dir / "empty.mdb"}, "empty.mdb is an empty file, not a game database"},
        {{"cim", dir / "nocolumn.mdb"}, "nocolumn.mdb is a database, not a CIM capture"},
    };
    for (const Case& c : cases) {
        const Result r = Cli(c.args);
        std::string shown;
        for (const auto& a : c.args) shown += a + " ";
        EXPECT_EQ(r.status, 2) << shown << r.err;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << shown << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << shown << r.err;
    }
    // Each file must read back byte for byte as before the refusals.
    for (std::size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(Slurp(files[i]) == before[i]) << files[i] << " changed";
    // Neither new outputs nor WAL files beside the refused databases may exist.
    for (const char* name : {"new.mdb", "nocolumn.mdb-wal", "empty.mdb-wal", "emptygame/refinecim.txt",
                             "textgame/refinecim.txt", "out.twx"})
        EXPECT_FALSE(fs::exists(dir / name)) << name;
}

// In rollback-journal mode, an exclusive transaction with a pending write keeps every other
// connection from reading, so even the read-only path command is refused with status 2 and this
// exact message.
TEST(MorvaCliGames, ALockedDatabaseIsCalledLocked) {
    Dir dir;
    const std::string db = dir / "locked.mdb";
    fs::copy_file(std::string(MORVA_PROGRAM_DIR) + "/MORVADataBase.mdb", db);
    sql::Database holder = sql::Database::Open(db, sql::OpenMode::Maintenance);
    holder.Exec("PRAGMA journal_mode=DELETE; BEGIN EXCLUSIVE; DELETE FROM Port;");
    const Result r = Cli({"path", db, "1", "2"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "morva-cli: " + db + " is locked by another program\n");
}

// Makes a TWX export from a replayed game, then imports it into copies of the template whose
// triggers refuse inserts. Refused sector tables give status 1 and a message about sector records;
// a refused Port table fails the whole import, which leaves the database unchanged.
TEST(MorvaCliGames, AnImportWhoseRowsAllFailSaysSo) {
    Dir dir;
    const std::string db = dir / "game.mdb", file = dir / "u.twx";
    ASSERT_EQ(Cli({"replay", "--universe", "10000", db, Capture(kFullLog)}).status, 0);
    ASSERT_EQ(Cli({"twx-export", "--universe", "10000", db, file}).status, 0);
    // Triggers refusing the rows of every sector record, then also the header's special ports
    // (which fail the whole import: it stores nothing).
    struct Case {
        std::vector<const char*> tables;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"SectorInfo", "WarpUniverse", "ZTM"}, "sector records could not be written to "},
        {{"Port"}, "Import failed, the game database is unchanged: "},
    };
    for (const Case& c : cases) {
        const std::string target = dir / "target.mdb";
        // A new copy of the template for each case, so the triggers of one case are not in the
        // next.
        fs::remove(target);
        fs::copy_file(std::string(MORVA_PROGRAM_DIR) + "/MORVADataBase.mdb", target);
        {
            sql::Database d = sql::Database::Open(target);
            for (const char* t : c.tables)
                d.Exec(std::string("CREATE TRIGGER refuse") + t + " BEFORE INSERT ON " + t +
                       " BEGIN SELECT RAISE(ABORT, 'refused'); END");
        }
        const Result r = Cli({"twx-import", target, file});
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("refused"), std::string::npos) << r.err;
        // The target still opens and answers a query after the failed import.
        EXPECT_EQ(sql::Database::Open(target).Prepare("SELECT COUNT(*) FROM WarpUniverse").Step(), true);
    }
}

}  // namespace
}  // namespace morva::test
