/*
 * Holds what the morva-cli commands share about a game: splitting --folder out of the arguments,
 * turning a GAME argument into a database path and folder (through the game registry when the
 * argument is a bare name), refusing a database file before any command reads it, and the game
 * list and version text. Every refusal is a std::invalid_argument with a one-line message built by
 * Bad.
 */
#include "cli_games.h"

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "database/game_registry.h"
#include "sqlite_db.h"

namespace morva::cli {
namespace fs = std::filesystem;

namespace {

[[noreturn]] void Bad(const std::string& message) { throw std::invalid_argument(message); }

bool Locked(int code) {
    // SQLite extended result codes keep the primary code in their low byte, so busy and locked
    // variants are all caught here.
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

std::string TakeFolderOption(std::vector<std::string>& args) {
    std::string folder;
    // No increment after an erase: the word that follows moves into position i. Every --folder
    // before "--" is removed and the last one's value is returned.
    for (std::size_t i = 1; i < args.size();) {
        if (args[i] == "--") break;
        if (args[i] != "--folder") {
            ++i;
            continue;
        }
        if (i + 1 >= args.size()) Bad("option --folder needs a value");
        folder = args[i + 1];
        args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
    }
    return folder;
}

GameRef ResolveGame(const std::string& arg, const std::string& programFolder, bool gameFolder) {
    GameRef ref;
    std::error_code ec;
    // symlink_status counts a dangling symbolic link as existing, so such a name is taken as a
    // path and never looked up in the registry.
    const bool exists = fs::exists(fs::symlink_status(arg, ec));
    // The registry is consulted only for a non-empty word without "/" that is not an existing
    // path, and only when the registry file is there.
    if (!exists && !arg.empty() && arg.find('/') == std::string::npos &&
        fs::is_regular_file(db::RegistryPath(programFolder), ec)) {
        std::optional<db::GameRow> row;
        try {
            row = db::FindGame(programFolder, arg);
        } catch (const std::exception& e) {
            Bad("the registry in " + programFolder + " cannot be read: " + e.what());
        }
        if (row) {
            ref.name = row->nameOfGame;
            ref.database = db::GameDatabasePath(programFolder, row->nameOfGame);
            ref.folder = db::GameFolderPath(programFolder, row->nameOfGame);
            ref.universe = row->sizeOfUniverse;
            ref.fedCommKey = row->fedCommKey;
            ref.privateKey = row->privateKey;
            return ref;
        }
    }
    if (gameFolder) {
        ref.folder = arg;
        ref.database = (fs::path(arg) / "MORVADataBase.mdb").string();
    } else {
        ref.database = arg;
        // A bare file name has no parent path, so its folder is the current folder ".".
        ref.folder = fs::path(arg).has_parent_path() ? fs::path(arg).parent_path().string() : ".";
    }
    return ref;
}

void CheckGameDatabaseFile(const std::string& path, std::initializer_list<const char*> tables) {
    std::error_code ec;
    // status follows links; a missing target is told apart from a missing file just below through
    // symlink_status.
    const fs::file_status st = fs::status(path, ec);
    if (!fs::exists(st)) {
        if (fs::is_symlink(fs::symlink_status(path, ec))) Bad(path + " is a symbolic link to nothing");
        Bad(path + ": no such file");
    }
    if (fs::is_directory(st)) Bad(path + " is a folder, not a game database");
    if (!fs::is_regular_file(st)) Bad(path + ": not a regular file");
    if (!std::ifstream(path, std::ios::binary)) Bad(path + ": cannot be read");
    // SQLite would take an empty file for an empty database, and a writer would make it one.
    if (fs::file_size(path, ec) == 0) Bad(path + " is an empty file, not a game database");
    try {
        sql::Database db = sql::Database::Open(path, sql::OpenMode::ReadOnly);
        for (const char* table : tables)
            if (!db.TableExists(table)) Bad(path + " is not a game database (no table " + table + ")");
    } catch (const sql::Error& e) {
        if (Locked(e.Code())) Bad(path + " is locked by another program");
        Bad(path + " is not a game database");
    }
}

int GameList(const std::vector<std::string>& args, std::ostream& out, const std::string& programFolder) {
    // Anything beyond the two command words is refused; --folder must already be removed by
    // TakeFolderOption.
    if (args.size() > 2) Bad("game list takes no argument but --folder PROGRAM_FOLDER");
    std::error_code ec;
    if (!fs::is_regular_file(db::RegistryPath(programFolder), ec)) Bad("no registry in " + programFolder);
    try {
        for (const std::string& name : db::ListGameNames(programFolder)) {
            const std::optional<db::GameRow> row = db::FindGame(programFolder, name);
            // A name whose row is not found when looked up is skipped rather than refused.
            if (!row) continue;
            out << row->nameOfGame << '\t' << row->telnetAddress << ':' << row->telnetPort << '\t'
                << row->sizeOfUniverse << " sectors" << (row->defaultGame ? "\tdefault" : "") << '\n';
        }
    } catch (const std::exception& e) {
        Bad("the registry in " + programFolder + " cannot be read: " + e.what());
    }
    return 0;
}

// MORVA_VERSION comes from the build, not from this file.
std::string VersionText() { return std::string("morva-cli ") + MORVA_VERSION; }

}  // namespace morva::cli
