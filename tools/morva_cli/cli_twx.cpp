/*
 * Copies sector data between a TWX file and a game database for twx-import and twx-export. Twx
 * parses --universe and two positionals, resolves the game, and takes the universe size from the
 * option first, then the game's registered size, then the file's own sector count on import or the
 * highest sector in the database on export. Import checks the file and the target, creates a
 * missing database from the template and then writes; export checks the database and the output
 * folder. Input faults throw BadInput and become exit status 2 in RunTwx, along with sql::Error;
 * later failures throw std::runtime_error, which RunTwx does not catch. A successful run prints
 * the sector count, the database's totals and the elapsed seconds.
 */
#include "cli_twx.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <iomanip>

#include "cli.h"
#include "cli_games.h"
#include "game_store.h"
#include "sqlite_db.h"
#include "twx_file.h"

namespace morva::cli {
namespace fs = std::filesystem;
namespace {

// A type of its own, so RunTwx catches input faults and lets the std::runtime_error thrown after
// the checks pass out.
struct BadInput {
    std::string message;
};

// The highest sector any table of the database names, warps included.
int HighestSector(const std::string& gameDb) {
    sql::Database db = sql::Database::Open(gameDb, sql::OpenMode::ReadOnly);
    // The inner multi-argument MAX is SQLite's scalar max across a row's columns, and it returns
    // NULL if any argument is NULL, hence the IFNULLs on the warp columns. The outer MAX takes the
    // largest over rows, and the enclosing MAX over the four results skips the NULL that an empty
    // table gives.
    sql::Statement s = db.Prepare(
        "SELECT MAX(m) FROM ("
        "SELECT MAX(MAX(Sector, IFNULL(WarpOne,0), IFNULL(WarpTwo,0), IFNULL(WarpThree,0), IFNULL(WarpFour,0), "
        "IFNULL(WarpFive,0), IFNULL(WarpSix,0))) AS m FROM WarpUniverse UNION ALL "
        "SELECT MAX(MAX(Sector, IFNULL(WarpOne,0), IFNULL(WarpTwo,0), IFNULL(WarpThree,0), IFNULL(WarpFour,0), "
        "IFNULL(WarpFive,0), IFNULL(WarpSix,0))) FROM ZTM UNION ALL "
        "SELECT MAX(Sector) FROM Port UNION ALL SELECT MAX(Sector) FROM SectorInfo)");
    // With all tables empty the query yields NULL, read as 0.
    const long long n = s.Step() && !s.IsNull(0) ? s.ColumnInt64(0) : 0;
    // Clamped into 1..32767: 0 becomes 1 and 40000 becomes 32767.
    return n < 1 ? 1 : n > 32767 ? 32767 : static_cast<int>(n);
}

// The tables a database must have before either direction reads or writes it; ZTM is included
// here.
const std::initializer_list<const char*> kTables = {"SectorInfo", "Port", "WarpUniverse", "ZTM"};

// Checks the game database an import writes, or that it can be made from the template; writes
// nothing. True when it exists.
bool CheckTarget(const std::string& path, const std::string& programFolder) {
    std::error_code ec;
    // exists() follows the link, so a dangling link reports false; it is rejected here so that it
    // is not taken for a missing database to create.
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(path, ec))
        throw BadInput{path + " is a symbolic link to nothing"};
    if (fs::exists(path, ec)) {
        CheckGameDatabaseFile(path, kTables);
        // An existing database must also pass GameStore's schema check, whose non-empty text is
        // the reason.
        if (const std::string why = GameStore::CheckSchema(path); !why.empty()) throw BadInput{why};
        return true;
    }
    const fs::path templ = fs::path(programFolder) / "MORVADataBase.mdb";
    if (!fs::is_regular_file(templ, ec)) throw BadInput{"template " + templ.string() + " not found"};
    const fs::path target(path);
    // A bare file name has no parent path, so the current folder is checked.
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!fs::is_directory(parent, ec)) throw BadInput{"folder " + parent.string() + " does not exist"};
    return false;
}

// A missing game database is made from the template, whole or not at all.
void CreateFromTemplate(const std::string& path, const std::string& programFolder) {
    std::error_code ec;
    const fs::path templ = fs::path(programFolder) / "MORVADataBase.mdb";
    // The template is copied to a ".creating" sibling and then renamed, so the database path
    // appears only once the copy is whole; overwrite_existing replaces a temp file left from an
    // earlier run.
    const fs::path temp = fs::path(path + ".creating");
    fs::copy_file(templ, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, path, ec);
    if (ec) {
        // Any failure removes the temp file, so a failed create leaves neither file behind.
        fs::remove(temp, ec);
        throw BadInput{"cannot create " + path};
    }
}

// The import's and export's message as one line.
std::string OneLine(std::string line, const std::string& file) {
    // Line breaks become spaces. Then at is 14, the length of "Invalid File: ", plus the file's
    // length: with file "a.twx", "Invalid File: a.twx Checksum Does Not Match" gives at 19 and
    // becomes "Invalid File: a.twx: Checksum Does Not Match".
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    // "Invalid File: PATH Checksum Does Not Match" reads better with a colon before the reason.
    if (const std::size_t at = 14 + file.size(); line.rfind("Invalid File: " + file + " ", 0) == 0)
        line = line.substr(0, at) + ":" + line.substr(at);
    return line;
}

int Twx(const std::vector<std::string>& args, std::ostream& out, const std::string& programFolder,
        const std::string& gamesFolder) {
    // Any other command name runs as an export.
    const bool import = args[0] == "twx-import";
    int universe = 0;
    std::vector<std::string> positional;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--universe") {
            if (i + 1 >= args.size()) throw BadInput{"option --universe needs a value"};
            const std::string& v = args[++i];
            long long n = 0;
            auto [ptr, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // The ptr check rejects trailing text such as "100x"; a leading '-' parses but fails n
            // < 1, as do "0" and "40000".
            if (v.empty() || ec != std::errc() || ptr != v.data() + v.size() || n < 1 || n > 32767)
                throw BadInput{"universe size must be a number from 1 to 32767"};
            universe = static_cast<int>(n);
        } else if (a.size() > 1 && a[0] == '-') {
            throw BadInput{"unknown option " + a};
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 2) throw BadInput{args[0] + " needs GAME_DB and FILE"};
    const GameRef game = ResolveGame(positional[0], gamesFolder);
    const std::string& gameDb = game.database;
    const std::string& file = positional[1];
    // An explicit --universe wins over the registered size.
    if (universe == 0 && game.universe) universe = *game.universe;
    // Timing starts after parsing, so the reported seconds include the checks and the write.
    const auto start = std::chrono::steady_clock::now();
    twx::Result result;
    std::error_code ec;
    if (import) {
        if (fs::is_directory(file, ec)) throw BadInput{file + " is a folder, not a TWX file"};
        if (!fs::is_regular_file(file, ec)) throw BadInput{file + ": no such file"};
        if (universe == 0) {
            const std::optional<int> count = twx::FileSectorCount(file);
            // No count, or a count outside 1..32767, means the file is not taken as TWX.
            if (!count || *count < 1 || *count > 32767) throw BadInput{file + " is not a TWX file"};
            universe = *count;
        }
        // The file and the database are checked before anything is written or created.
        if (const twx::Result checked = twx::CheckTWXFile(file, universe); checked.failed)
            throw BadInput{OneLine(checked.message, file)};
        // CheckTarget throws for an unusable existing database and returns false only when the
        // database can be created, so creating happens after every check has passed.
        if (!CheckTarget(gameDb, programFolder)) CreateFromTemplate(gameDb, programFolder);
        result = twx::ImportTWX(gameDb, file, universe);
    } else {
        // Export needs an existing database; it is never created here.
        CheckGameDatabaseFile(gameDb, kTables);
        if (fs::is_directory(file, ec)) throw BadInput{file + " is a folder"};
        const fs::path parent = fs::path(file).has_parent_path() ? fs::path(file).parent_path() : fs::path(".");
        if (!fs::is_directory(parent, ec)) throw BadInput{file + ": folder " + parent.string() + " does not exist"};
        // Export without a size writes up to the highest sector the database knows.
        if (universe == 0) universe = HighestSector(gameDb);
        result = twx::ExportTWX(gameDb, file, universe);
    }
    // Every input was checked: what fails now is the database or the disk, not the input.
    if (result.failed) throw std::runtime_error(OneLine(result.message, file));
    // Records that failed are reported even though the rest were written; this throws past
    // RunTwx's handlers.
    if (result.failedRecords > 0)
        throw std::runtime_error(std::to_string(result.failedRecords) + " of " + std::to_string(result.sectors) +
                                 " sector records could not be written to " + gameDb + ", the last: " +
                                 result.lastError);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << (import ? "imported " : "exported ") << result.sectors << " sectors " << (import ? "from " : "to ") << file
        << "\n";
    // Counts the whole database after the run, not just the records this file carried.
    const Known k = CountKnown(gameDb);
    out << "sectors " << k.sectors << ", warps " << k.warps << ", ports " << k.ports << ", planets " << k.planets
        << ", fighters " << k.fighters << "\n";
    out << "seconds " << std::fixed << std::setprecision(3) << seconds << "\n";
    return 0;
}

}  // namespace

// Only BadInput and sql::Error map to 2; err is used only here.
int RunTwx(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const std::string& programFolder,
           const std::string& gamesFolder) {
    try {
        return Twx(args, out, programFolder, gamesFolder);
    } catch (const BadInput& b) {
        err << "morva-cli: " << b.message << "\n";
        return 2;
    } catch (const sql::Error& e) {
        err << "morva-cli: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace morva::cli
