#include "cli_twx.h"

#include <charconv>
#include <chrono>
#include <filesystem>
#include <iomanip>

#include "cli.h"
#include "sqlite_db.h"
#include "twx_file.h"

namespace morva::cli {
namespace fs = std::filesystem;
namespace {

struct BadInput {
    std::string message;
};

// The highest sector any table of the database names, warps included.
int HighestSector(const std::string& gameDb) {
    sql::Database db = sql::Database::Open(gameDb, sql::OpenMode::ReadOnly);
    sql::Statement s = db.Prepare(
        "SELECT MAX(m) FROM ("
        "SELECT MAX(MAX(Sector, IFNULL(WarpOne,0), IFNULL(WarpTwo,0), IFNULL(WarpThree,0), IFNULL(WarpFour,0), "
        "IFNULL(WarpFive,0), IFNULL(WarpSix,0))) AS m FROM WarpUniverse UNION ALL "
        "SELECT MAX(MAX(Sector, IFNULL(WarpOne,0), IFNULL(WarpTwo,0), IFNULL(WarpThree,0), IFNULL(WarpFour,0), "
        "IFNULL(WarpFive,0), IFNULL(WarpSix,0))) FROM ZTM UNION ALL "
        "SELECT MAX(Sector) FROM Port UNION ALL SELECT MAX(Sector) FROM SectorInfo)");
    const long long n = s.Step() && !s.IsNull(0) ? s.ColumnInt64(0) : 0;
    return n < 1 ? 1 : n > 32767 ? 32767 : static_cast<int>(n);
}

void CheckGameDatabase(const std::string& path) {
    try {
        sql::Database db = sql::Database::Open(path, sql::OpenMode::ReadOnly);
        for (const char* table : {"SectorInfo", "Port", "WarpUniverse", "ZTM"})
            if (!db.TableExists(table)) throw BadInput{path + " is not a game database (no table " + table + ")"};
    } catch (const sql::Error&) {
        throw BadInput{path + " is not a game database"};
    }
}

// A missing game database is made from the template, whole or not at all.
void EnsureGameDatabase(const std::string& path, const std::string& programFolder) {
    std::error_code ec;
    if (fs::exists(path, ec)) {
        if (!fs::is_regular_file(path, ec)) throw BadInput{path + " is not a file"};
        CheckGameDatabase(path);
        return;
    }
    const fs::path templ = fs::path(programFolder) / "MORVADataBase.mdb";
    if (!fs::is_regular_file(templ, ec)) throw BadInput{"template " + templ.string() + " not found"};
    const fs::path temp = fs::path(path + ".creating");
    fs::copy_file(templ, temp, fs::copy_options::overwrite_existing, ec);
    if (!ec) fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw BadInput{"cannot create " + path};
    }
}

int Twx(const std::vector<std::string>& args, std::ostream& out, const std::string& programFolder) {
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
    const std::string& gameDb = positional[0];
    const std::string& file = positional[1];
    const auto start = std::chrono::steady_clock::now();
    twx::Result result;
    if (import) {
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) throw BadInput{file + ": no such file"};
        if (universe == 0) {
            const std::optional<int> count = twx::FileSectorCount(file);
            if (!count || *count < 1 || *count > 32767) throw BadInput{file + " is not a TWX file"};
            universe = *count;
        }
        EnsureGameDatabase(gameDb, programFolder);
        result = twx::ImportTWX(gameDb, file, universe);
    } else {
        std::error_code ec;
        if (!fs::is_regular_file(gameDb, ec)) throw BadInput{gameDb + ": no such file"};
        CheckGameDatabase(gameDb);
        if (universe == 0) universe = HighestSector(gameDb);
        result = twx::ExportTWX(gameDb, file, universe);
    }
    if (result.failed) {
        std::string line = result.message;
        for (char& c : line)
            if (c == '\n' || c == '\r') c = ' ';
        // "Invalid File: PATH Checksum Does Not Match" reads better with a colon before the reason.
        if (const std::size_t at = 14 + file.size(); line.rfind("Invalid File: " + file + " ", 0) == 0)
            line = line.substr(0, at) + ":" + line.substr(at);
        throw BadInput{line};
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out << (import ? "imported " : "exported ") << result.sectors << " sectors " << (import ? "from " : "to ") << file
        << "\n";
    const Known k = CountKnown(gameDb);
    out << "sectors " << k.sectors << ", warps " << k.warps << ", ports " << k.ports << ", planets " << k.planets
        << ", fighters " << k.fighters << "\n";
    out << "seconds " << std::fixed << std::setprecision(3) << seconds << "\n";
    return 0;
}

}  // namespace

int RunTwx(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, const std::string& programFolder) {
    try {
        return Twx(args, out, programFolder);
    } catch (const BadInput& b) {
        err << "morva-cli: " << b.message << "\n";
        return 2;
    } catch (const sql::Error& e) {
        err << "morva-cli: " << e.what() << "\n";
        return 2;
    }
}

}  // namespace morva::cli
