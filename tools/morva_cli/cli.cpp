/*
 * Implements the morva-cli command line: Run records the program folder, then chooses a command by
 * the first argument (replay, cim, game, session, secure, analysis, team, TWX and map commands). A
 * thrown Failure or std::invalid_argument is printed and gives exit status 2, and any other
 * std::exception gives 1. Replay and Cim first check every input, every output and the game
 * database target. Only then do they create the database from the template file, feed data into
 * the game store and print the counts from CountKnown. gProgramFolder and gGamesFolder are set at
 * the start of Run, and the commands read them from there.
 */
#include "cli.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <unistd.h>

#include "cim.h"
#include "core/program_folder.h"
#include "cli_analysis.h"
#include "cli_games.h"
#include "cli_messages.h"
#include "cli_twx.h"
#include "cli_team.h"
#include "cli_run.h"
#include "cli_run_evil.h"
#include "cli_run_explore.h"
#include "cli_run_planet.h"
#include "cli_session.h"
#include "cli_maps.h"
#include "replay_feed.h"
#include "session/ci_telnet.h"
#include "session/session_ports.h"
#include "sqlite_db.h"
#include "stream_engine.h"

namespace morva::cli {
namespace fs = std::filesystem;

namespace {

// Help prints this usage first, followed by the usages of the team, analysis and map commands.
constexpr const char* kUsage =
    "usage: morva-cli replay [--universe N] [--chunk BYTES] [--sent FILE] [--quiet] GAME_DB|GAME CAPTURE_FILE...\n"
    "           [--messages [--fedcomm-key HEX] [--private-key HEX]]\n"
    "           (a long replay shows its progress on a terminal's standard error; --quiet hides it)\n"
    "       morva-cli cim [--universe N] GAME_FOLDER|GAME|CIM_FILE [CIM_FILE]\n"
    "       (replay and cim: \"--\" ends the options)\n"
    "       morva-cli secure encode --key HEX TEXT\n"
    "       morva-cli secure decode --key HEX LINE\n"
    "       morva-cli twx-export [--universe N] GAME_DB|GAME FILE\n"
    "       morva-cli twx-import [--universe N] GAME_DB|GAME FILE\n"
    "       morva-cli game create [--folder PROGRAM_FOLDER] NAME --address HOST --port N --universe N\n"
    "       morva-cli game list [--folder PROGRAM_FOLDER]\n"
    "       morva-cli session [--folder PROGRAM_FOLDER] [--echo] [--script FILE [ARG]]...\n"
    "           [--run AUTOMATION [NAME=VALUE]...] GAME   (morva-cli help run)\n";

// The folder that holds MORVADataBase.mdb, the template that new game databases are copied from.
// Run sets it on every call.
std::string gProgramFolder;
// The registry that game names are looked up in (--folder, else the program folder).
std::string gGamesFolder;

// A usage or input error that the user can correct. Run prints its message after "morva-cli: " and
// returns exit status 2.
struct Failure {
    std::string message;
};

// Accepts only text that is entirely a number. "12x" fails because ptr stops before the end, and
// empty text fails as well. from_chars takes a leading minus but not a plus or spaces, so "-5"
// parses to -5 and the range checks below reject it.
bool ParseInt(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// universeGiven tells an explicit --universe apart from the default of 32767, so that a game's
// registered universe size is used only when no size was given.
struct Options {
    int universe = 32767;
    bool universeGiven = false;
    long long chunk = 1024;
    std::string sent;
    bool messages = false;
    bool quiet = false;
    std::string fedCommKey, privateKey;
    std::vector<std::string> positional;
};

// args[0] is the command word, so parsing starts at index 1. When allowReplayOptions is false, the
// replay-only options fall through to "unknown option". For example, "cim --chunk 5" fails with
// "unknown option --chunk".
Options ParseOptions(const std::vector<std::string>& args, bool allowReplayOptions) {
    Options o;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--") {  // what follows are names, even when they start with "-"
            o.positional.insert(o.positional.end(), args.begin() + static_cast<long>(i) + 1, args.end());
            break;
        }
        // Consumes the next argument as this option's value by moving i past it. In "--sent
        // --quiet", "--quiet" becomes the file name.
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) throw Failure{"option " + a + " needs a value"};
            return args[++i];
        };
        long long n = 0;
        if (a == "--universe") {
            if (!ParseInt(value(), n) || n < 1 || n > 32767)
                throw Failure{"universe size must be a number from 1 to 32767"};
            o.universe = static_cast<int>(n);
            o.universeGiven = true;
        } else if (a == "--chunk" && allowReplayOptions) {
            // 1 << 24 is 16777216, the upper limit named in the message.
            if (!ParseInt(value(), n) || n < 1 || n > (1 << 24))
                throw Failure{"chunk size must be a number from 1 to 16777216"};
            o.chunk = n;
        } else if (a == "--sent" && allowReplayOptions) {
            o.sent = value();
        } else if (a == "--messages" && allowReplayOptions) {
            o.messages = true;
        } else if (a == "--quiet" && allowReplayOptions) {
            o.quiet = true;
        } else if ((a == "--fedcomm-key" || a == "--private-key") && allowReplayOptions) {
            (a == "--fedcomm-key" ? o.fedCommKey : o.privateKey) = value();
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            throw Failure{"unknown option " + a};
        } else {
            o.positional.push_back(a);
        }
    }
    return o;
}

// How long a check waits for another program's write lock.
constexpr int kLockWaitMs = 2000;

// Checks that a game database can take the writes: a file holding its tables and columns
// (checked read-only, so a refused file stays as it was), then the write lock.
void CheckGameDatabase(const std::string& path) {
    CheckGameDatabaseFile(path, {"SectorInfo", "Port", "WarpUniverse", "ZTM"});
    if (const std::string why = GameStore::CheckSchema(path); !why.empty()) throw Failure{why};
    GameStore store;
    store.SetPath(path);
    // The lock check waits at most kLockWaitMs. The store is closed before any failure is thrown,
    // so the file is never left held open.
    const std::string why = store.CheckWritable(kLockWaitMs);
    store.Close();
    if (!why.empty()) throw Failure{why};
}

// Checks the game database a command writes, or that it can be made from the template;
// writes nothing. True when it exists.
bool CheckGameDatabaseTarget(const std::string& path) {
    // Each filesystem call takes ec, so an error reads as false instead of throwing.
    std::error_code ec;
    // Replacing a link that points nowhere would write the game somewhere nobody looks.
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(path, ec))
        throw Failure{path + " is a symbolic link to nothing"};
    if (fs::exists(path, ec)) {
        CheckGameDatabase(path);
        return true;
    }
    // A missing template is reported here, before the command writes anything.
    const fs::path templ = fs::path(gProgramFolder) / "MORVADataBase.mdb";
    if (!fs::is_regular_file(templ, ec)) throw Failure{"template " + templ.string() + " not found"};
    const fs::path target(path);
    // A bare file name has no parent path, so its folder is the current one.
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(parent, ec)) throw Failure{"folder " + parent.string() + " does not exist"};
    return false;
}

// Creates the game database from the template, whole or not at all.
void CreateGameDatabase(const std::string& path) {
    const fs::path templ = fs::path(gProgramFolder) / "MORVADataBase.mdb";
    const fs::path target(path);
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // The copy goes to a sibling "NAME.creating" file that is then renamed onto the target, so a
    // failed copy never leaves a partial database under the game's name. overwrite_existing
    // replaces a .creating file left from an earlier attempt. On any error the temporary file is
    // removed.
    const fs::path temp = parent / (target.filename().string() + ".creating");
    std::error_code ec;
    fs::copy_file(templ, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw Failure{"cannot create " + path};
    }
}

// An output file written at the end: its folder exists and it is not a folder itself.
void CheckOutputFile(const std::string& what, const std::string& path) {
    std::error_code ec;
    // what is a prefix for the message, for example "--sent ", which gives "--sent out.log is a
    // folder".
    if (fs::is_directory(path, ec)) throw Failure{what + path + " is a folder"};
    const fs::path p(path);
    const fs::path parent = p.has_parent_path() ? p.parent_path() : fs::path(".");
    if (!fs::is_directory(parent, ec)) throw Failure{what + path + ": folder " + parent.string() + " does not exist"};
}

// An input file: it exists, is a regular file (never a folder, FIFO or device, which would block
// or read as nothing) and can be opened.
void CheckInputFile(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw Failure{path + ": no such file"};
    if (!fs::is_regular_file(path, ec)) throw Failure{path + ": not a regular file"};
    // A file that exists but cannot be opened, for example because of permissions, fails here
    // instead of partway through the run.
    if (!std::ifstream(path, std::ios::binary)) throw Failure{path + ": cannot be read"};
}

// Whether two names are the same file (or would be, for one not yet created).
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // equivalent only succeeds when both names exist. For a file not yet created, both names are
    // made absolute and resolved as far as they exist, then compared. An empty result from an
    // error never counts as a match.
    if (fs::equivalent(a, b, ec)) return true;
    const fs::path ca = fs::weakly_canonical(fs::absolute(a, ec), ec);
    const fs::path cb = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ca.empty() && ca == cb;
}

// Prints one line such as "sectors 3, warps 3, ports 0, planets 0, fighters 0".
void PrintKnown(std::ostream& out, const std::string& db) {
    const Known k = CountKnown(db);
    out << "sectors " << k.sectors << ", warps " << k.warps << ", ports " << k.ports << ", planets "
        << k.planets << ", fighters " << k.fighters << "\n";
}

// Bytes read from a capture file at a time: the replay's memory does not grow with the file.
std::size_t gReplayBlockSize = 1 << 20;

// The order matters: every input, the --sent log and the game database target are checked before
// CreateGameDatabase is called, so a refused command writes nothing.
int Replay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const Options o = ParseOptions(args, true);
    if (o.positional.size() < 2) throw Failure{"replay needs GAME_DB and at least one CAPTURE_FILE"};
    const GameRef game = ResolveGame(o.positional[0], gGamesFolder);
    const std::string& gameDb = game.database;
    for (std::size_t i = 1; i < o.positional.size(); ++i) CheckInputFile(o.positional[i]);
    if (!o.sent.empty()) {
        // The log is written last: it must never overwrite an input or the game.
        for (std::size_t i = 1; i < o.positional.size(); ++i)
            if (SameFile(o.sent, o.positional[i]) || SameFile(o.sent, gameDb))
                throw Failure{"--sent " + o.sent + " is one of the inputs or the game database"};
        CheckOutputFile("--sent ", o.sent);
    }
    const bool exists = CheckGameDatabaseTarget(gameDb);
    std::uint64_t expected = 0;
    for (std::size_t i = 1; i < o.positional.size(); ++i) {
        std::error_code ec;
        // A file whose size cannot be read adds nothing. expected only sizes the progress display.
        const std::uintmax_t size = fs::file_size(o.positional[i], ec);
        if (!ec) expected += size;
    }
    if (!exists) CreateGameDatabase(gameDb);

    ProgramState state;
    // The size registered for the game is used unless --universe was given. A registered game
    // without a size gets o.universe, which is 32767 by default.
    state.game.universeSize = !o.universeGiven && game.universe ? *game.universe : o.universe;
    state.game.gameDatabasePath = gameDb;
    state.game.gameFolder = game.folder;
    state.game.programFolder = gProgramFolder;
    UserSide user;
    RecordingSocket socket;
    RecordingTerminal terminal;
    // The socket keeps the bytes sent to it only when --sent asks for them. They are written to
    // that file at the end.
    terminal.record = false;  // a long log would only fill memory
    socket.record = !o.sent.empty();
    CITelnet telnet;
    telnet.Create(&socket, &terminal);
    StreamEngine engine(state, user);
    engine.Attach(telnet, socket, terminal);
    // A game named from the registry deciphers with its own keys unless others are given.
    state.game.fedCommKey = o.fedCommKey.empty() ? game.fedCommKey : o.fedCommKey;
    state.game.privateKey = o.privateKey.empty() ? game.privateKey : o.privateKey;
    const auto messages = o.messages ? AttachReplayMessages(engine, out, gProgramFolder) : nullptr;

    engine.SetReplaying(true);
    const auto start = std::chrono::steady_clock::now();
    // Progress is drawn only when --quiet is absent and standard error is a terminal, so
    // redirected output stays free of it.
    ReplayProgress progress(err, expected, !o.quiet && ::isatty(STDERR_FILENO), start);
    std::uint64_t total = 0;
    // Each capture file is fed to the engine in chunks of o.chunk bytes. total adds up what each
    // call returns, and that sum is printed as "bytes".
    for (std::size_t i = 1; i < o.positional.size(); ++i)
        total += FeedCaptureFile(o.positional[i], static_cast<std::size_t>(o.chunk), gReplayBlockSize,
                                 [&](const std::string& chunk) {
                                     engine.DataArrival(chunk);
                                     progress.Advance(chunk.size());
                                 });
    progress.Done();
    engine.Finish();
    engine.Store().Close();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Failed writes end the command with a runtime_error and exit status 1. This is checked after
    // the store is closed and before the --sent log is written, so that log is not written after a
    // failed run.
    if (const long long failed = engine.Store().FailedWrites(); failed > 0)
        throw std::runtime_error(std::to_string(failed) + " writes to " + gameDb +
                                 " failed, the last: " + engine.Store().LastError());

    if (!o.sent.empty()) {
        // trunc replaces any earlier log, and a flush that fails becomes a Failure.
        std::ofstream sentFile(o.sent, std::ios::binary | std::ios::trunc);
        sentFile << socket.sent;
        if (!sentFile.flush()) throw Failure{"cannot write " + o.sent};
    }
    PrintKnown(out, gameDb);
    out << "bytes " << total << ", seconds " << std::fixed << std::setprecision(3) << seconds << "\n";
    return 0;
}

// Accepts one argument (a game folder, a game name or a CIM file) or two (a game followed by a CIM
// file to load into it).
int Cim(const std::vector<std::string>& args, std::ostream& out) {
    const Options o = ParseOptions(args, false);
    if (o.positional.empty() || o.positional.size() > 2)
        throw Failure{"cim needs a GAME_FOLDER, a GAME or a CIM_FILE, and may take a CIM_FILE after the game"};
    std::error_code ec;
    const std::string& first = o.positional[0];
    // A CIM file alone loads into the game database of its folder.
    const bool fileAlone = o.positional.size() == 1 && fs::is_regular_file(first, ec);
    const GameRef game = fileAlone ? ResolveGame(fs::path(first).has_parent_path() ? fs::path(first).parent_path().string() : ".",
                                                 gGamesFolder, true)
                                   : ResolveGame(first, gGamesFolder, true);
    const std::string& folder = game.folder;
    // When the game was found by name, the message names its folder; otherwise it repeats what the
    // user typed.
    if (!fs::is_directory(folder, ec)) throw Failure{(game.name ? folder : first) + " is not a folder"};
    const std::string capture = fileAlone ? first
                                : o.positional.size() == 2 ? o.positional[1]
                                                           : (fs::path(folder) / kCimCaptureFile).string();
    // symlink_status sees a link even when it points nowhere. Such a link passes this check and is
    // then reported by CheckInputFile as "no such file".
    if (o.positional.size() == 1 && !fileAlone && !fs::exists(fs::symlink_status(capture, ec)))
        throw Failure{"no " + std::string(kCimCaptureFile) + " in " + folder};
    CheckInputFile(capture);
    {
        // head starts zeroed, so a capture shorter than 16 bytes compares against zeros. A file
        // that begins with the SQLite header text is refused as a database.
        char head[16] = {};
        std::ifstream(capture, std::ios::binary).read(head, sizeof head);
        if (std::string(head, sizeof head).rfind("SQLite format 3", 0) == 0)
            throw Failure{capture + " is a database, not a CIM capture"};
    }
    const std::string gameDb = (fs::path(folder) / "MORVADataBase.mdb").string();
    // Everything is checked before refinecim.txt or the database is written.
    const bool exists = CheckGameDatabaseTarget(gameDb);
    const std::string refined = (fs::path(folder) / kCimRefinedFile).string();
    // The refined file is written into the folder, so the command is refused when its name is
    // taken by a folder or the folder cannot be written.
    if (fs::is_directory(refined, ec) || ::access(folder.c_str(), W_OK) != 0)
        throw Failure{"cannot write " + std::string(kCimRefinedFile) + " in " + folder};
    const int universe = !o.universeGiven && game.universe ? *game.universe : o.universe;

    const auto start = std::chrono::steady_clock::now();
    const CimRepair repair = RepairCIMFrom(capture, folder);
    if (!repair) throw Failure{"cannot write " + std::string(kCimRefinedFile) + " in " + folder};
    // The database is created only after the repair pass has written refinecim.txt successfully.
    if (!exists) CreateGameDatabase(gameDb);
    GameStore store;
    store.SetPath(gameDb);
    UserSide user;
    const CimLoad load = updateMORVA(folder, store, universe, user);
    store.Close();
    if (!load.ok)
        throw std::runtime_error("cannot load " + std::string(kCimRefinedFile) + " into " + gameDb + ": " +
                                 (load.message.empty() ? "not read" : load.message));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << "loaded " << load.sectors << " sector lines and " << load.ports << " port lines\n";
    // Lines dropped by the repair pass and lines dropped by the load are added together and
    // reported in one count.
    if (const int skipped = repair.skipped + load.skipped; skipped > 0)
        out << "skipped " << skipped << " lines that are not CIM rows\n";
    PrintKnown(out, gameDb);
    out << "seconds " << std::fixed << std::setprecision(3) << seconds << "\n";
    return 0;
}

}  // namespace

// Sizes below 1 become 1, so a zero size still reads one byte at a time.
void SetReplayBlockSize(std::size_t bytes) { gReplayBlockSize = std::max<std::size_t>(bytes, 1); }

std::string ProgramFolder() {
    // The folder of the template: beside the executable, or an installed tree's share/morva.
    const fs::path exe = ExecutableFolder();
    const fs::path templ = FindInstalledFile(exe, kTemplateFileName);
    return (templ.empty() ? exe : templ.parent_path()).string();
}

// Opens the database read-only. An sql::Error keeps the counts already taken and leaves the rest
// as Known starts them.
Known CountKnown(const std::string& gameDb) {
    Known k;
    try {
        sql::Database db = sql::Database::Open(gameDb, sql::OpenMode::ReadOnly);
        auto one = [&](const char* q) {
            sql::Statement s = db.Prepare(q);
            // A query that returns no row counts as 0.
            return s.Step() ? s.ColumnInt64(0) : 0;
        };
        k.sectors = one("SELECT COUNT(*) FROM SectorInfo");
        // Each warp column that is neither NULL nor 0 adds one. A row with WarpOne 2 and the other
        // columns 0 counts 1. The outer COALESCE turns the NULL sum of an empty table into 0.
        k.warps = one(
            "SELECT COALESCE(SUM((COALESCE(WarpOne,0)<>0)+(COALESCE(WarpTwo,0)<>0)+(COALESCE(WarpThree,0)<>0)"
            "+(COALESCE(WarpFour,0)<>0)+(COALESCE(WarpFive,0)<>0)+(COALESCE(WarpSix,0)<>0)),0) FROM WarpUniverse");
        k.ports = one("SELECT COUNT(*) FROM Port");
        // A planet slot counts when its name is non-empty after trimming, so names made only of
        // spaces are not counted.
        k.planets = one(
            "SELECT COALESCE(SUM((TRIM(COALESCE(planet1,''))<>'')+(TRIM(COALESCE(planet2,''))<>'')"
            "+(TRIM(COALESCE(planet3,''))<>'')+(TRIM(COALESCE(planet4,''))<>'')"
            "+(TRIM(COALESCE(planet5,''))<>'')+(TRIM(COALESCE(planet6,''))<>'')),0) FROM SectorInfo");
        k.fighters = one("SELECT COUNT(*) FROM SectorInfo WHERE fighternumber > 0");
    } catch (const sql::Error&) {
    }
    return k;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
        const std::string& programFolder) {
    // Both folders are reset on every call, so a --folder given to an earlier call does not carry
    // over.
    gProgramFolder = programFolder;
    gGamesFolder = programFolder;
    try {
        if (args.empty()) throw Failure{"no command given"};
        if (args[0] == "--version" || args[0] == "version") {
            out << VersionText() << "\n";
            return 0;
        }
        if (args[0] == "game") {
            // game list reads --folder itself and falls back to the program folder.
            if (args.size() >= 2 && args[1] == "list") {
                std::vector<std::string> rest = args;
                const std::string folder = TakeFolderOption(rest);
                return GameList(rest, out, folder.empty() ? programFolder : folder);
            }
            if (args.size() < 2 || args[1] != "create") throw Failure{"game needs create or list"};
            return GameCommand(args, out, err, programFolder);
        }
        if (args[0] == "session") return SessionCommand(args, out, err, programFolder);
        if (args[0] == "secure") return Secure(args, out, err, gProgramFolder);
        // The commands on a game take --folder for the registry their GAME names are looked up in.
        std::vector<std::string> rest = args;
        // TakeFolderOption removes --folder from rest, so the commands below see only their own
        // arguments.
        if (const std::string folder = TakeFolderOption(rest); !folder.empty()) gGamesFolder = folder;
        if (rest[0] == "replay") return Replay(rest, out, err);
        if (rest[0] == "cim") return Cim(rest, out);
        // RunAnalysis and RunMaps return a negative status when the command is not one of theirs,
        // and then the search for a command goes on.
        if (const int status = RunAnalysis(rest, out, gGamesFolder); status >= 0) return status;
        if (rest[0] == "team") return RunTeam(rest, out, err, gGamesFolder);
        if (rest[0] == "twx-export" || rest[0] == "twx-import") return RunTwx(rest, out, err, gProgramFolder, gGamesFolder);
        if (const int status = RunMaps(rest, out, gGamesFolder); status >= 0) return status;
        if (rest[0] == "help" && rest.size() > 1 && rest[1] == "run") {
            out << kRunHelp << kEvilRunHelp << kExploreRunHelp << kPlanetRunHelp;
            return 0;
        }
        if (args[0] == "--help" || args[0] == "help") {
            out << kUsage << kTeamUsage << kAnalysisUsage << kMapsUsage
                << "       morva-cli --version\n"
                   "       (a GAME is a game's name in the registry of PROGRAM_FOLDER; the commands on a game\n"
                   "        take --folder PROGRAM_FOLDER, by default morva-cli's own)\n";
            return 0;
        }
        throw Failure{"unknown command " + args[0]};
    } catch (const Failure& f) {
        err << "morva-cli: " << f.message << "\n";
        return 2;
    } catch (const std::invalid_argument& e) {
        err << "morva-cli: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "morva-cli: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace morva::cli
