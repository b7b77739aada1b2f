// Registry access: paths, creation, rows, the default game, opening a game and the option
// columns. Game management (create, modify, delete, reset) is in game_management.cpp.
#include "game_registry.h"

#include "registry_access.h"
#include "schema.h"
#include "sqlite_db.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace morva::db {

// Each path is plain concatenation with '/', and no file is checked or created here.
std::string RegistryPath(const std::string& programFolder) { return programFolder + "/" + kRegistryFileName; }

std::string TemplatePath(const std::string& programFolder) { return programFolder + "/" + kGameDatabaseFileName; }

// The name is not checked here: the callers that touch files run CheckGameName on it first, so the
// result stays one folder inside programFolder.
std::string GameFolderPath(const std::string& programFolder, const std::string& name) {
    return programFolder + "/" + name;
}

std::string GameDatabasePath(const std::string& programFolder, const std::string& name) {
    return GameFolderPath(programFolder, name) + "/" + kGameDatabaseFileName;
}

// A registry that already exists is returned as is, without checking its contents; only a missing
// file is built from the "registry" section of the embedded schema.
bool EnsureRegistry(const std::string& programFolder) {
    std::error_code ec;
    const std::string path = RegistryPath(programFolder);
    // An error while checking counts as missing, so creation is tried, and a failure there gives
    // false instead of an exception.
    if (fs::exists(path, ec)) return true;
    try {
        CreateDatabaseFile(path, SchemaSection(EmbeddedSchema(), "registry"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// A month outside 1 to 12 gives 0. Example: 15 March in a year divisible by 4 gives 30 x 3 + 1 +
// 15 + 1 = 107.
int TotalDaysInYear(int year, int month, int day) {
    // One correction per month, indexed by month - 1.
    static const int correction[12] = {1, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6};
    if (month < 1 || month > 12) return 0;
    return 30 * month + correction[month - 1] + day + (year % 4 == 0 ? 1 : 0);
}

// Uses the local date, not UTC, so the day number changes at local midnight.
int TodayDayNumber() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, so both are shifted before the call.
    return TotalDaysInYear(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

// Example: "  -12x" skips the two blanks, takes the minus sign, reads 12 and stops at 'x', giving
// -12; "", "+" and "abc" give 0.
std::int64_t NumericValue(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Once the value passes 10^12 reading stops, so the result never comes near the int64
        // limit (at most about 10^13).
        if (value > 1'000'000'000'000LL) break;  // far beyond any field; stops overflow
    }
    return negative ? -value : value;
}

// ---- reading rows

namespace {

// The order here is the order RowFrom reads by position; a column added here must be read there at
// the same place.
const char* kRowColumns =
    "NameOfGame, TelnetAddress, TelnetPort, TerminalEmulation, SizeOfUniverse, EscapeSector, "
    "DaysToClearBust, LastBustClear, PayAllTolls, FedCommKey, PrivateKey, updatemap, "
    "ShowPortTypeOnMap, ScreenRows, ScreenColumns, MessageRows, MessageColumns, Terra, DefaultGame, "
    "LastZTMFromOneTillEnd, LastZTMFromEndTillOne, LastUpdated";

// Reads columns by a running index c, so it depends entirely on the column order in kRowColumns;
// integer columns other than 0 become true for the yes/no fields.
GameRow RowFrom(const sql::Statement& st) {
    GameRow r;
    int c = 0;
    r.nameOfGame = st.ColumnText(c++);
    r.telnetAddress = st.ColumnText(c++);
    r.telnetPort = st.ColumnInt(c++);
    r.terminalEmulation = st.ColumnText(c++);
    r.sizeOfUniverse = st.ColumnInt(c++);
    r.escapeSector = st.ColumnInt(c++);
    r.daysToClearBust = st.ColumnInt(c++);
    r.lastBustClear = st.ColumnInt(c++);
    r.payAllTolls = st.ColumnInt(c++) != 0;
    r.fedCommKey = st.ColumnText(c++);
    r.privateKey = st.ColumnText(c++);
    r.updatemap = st.ColumnInt(c++) != 0;
    r.showPortTypeOnMap = st.ColumnInt(c++) != 0;
    r.screenRows = st.ColumnInt(c++);
    r.screenColumns = st.ColumnInt(c++);
    r.messageRows = st.ColumnInt(c++);
    r.messageColumns = st.ColumnInt(c++);
    r.terra = st.ColumnInt(c++);
    r.defaultGame = st.ColumnInt(c++) != 0;
    r.lastZTMFromOneTillEnd = st.ColumnInt(c++);
    r.lastZTMFromEndTillOne = st.ColumnInt(c++);
    r.lastUpdated = st.ColumnInt(c++);
    return r;
}

int ClampTo(int value, int low, int high) { return std::clamp(value, low, high); }

// Maps each enumerator to its fixed column text; a value outside the enumeration falls through to
// nullptr, which WriteGameColumn refuses.
const char* ColumnName(GameColumn column) {
    switch (column) {
    case GameColumn::EscapeSector: return "EscapeSector";
    case GameColumn::DaysToClearBust: return "DaysToClearBust";
    case GameColumn::LastBustClear: return "LastBustClear";
    case GameColumn::PayAllTolls: return "PayAllTolls";
    case GameColumn::updatemap: return "updatemap";
    case GameColumn::ShowPortTypeOnMap: return "ShowPortTypeOnMap";
    case GameColumn::ScreenRows: return "ScreenRows";
    case GameColumn::ScreenColumns: return "ScreenColumns";
    case GameColumn::MessageRows: return "MessageRows";
    case GameColumn::MessageColumns: return "MessageColumns";
    case GameColumn::Terra: return "Terra";
    case GameColumn::LastZTMFromOneTillEnd: return "LastZTMFromOneTillEnd";
    case GameColumn::LastZTMFromEndTillOne: return "LastZTMFromEndTillOne";
    case GameColumn::LastUpdated: return "LastUpdated";
    }
    return nullptr;
}

}  // namespace

// Makes the registry first when it is missing, and turns both a failed creation and an sql::Error
// on opening into RegistryError, so callers catch one type.
sql::Database OpenRegistry(const std::string& programFolder) {
    if (!EnsureRegistry(programFolder)) throw RegistryError("cannot create " + RegistryPath(programFolder));
    try {
        return sql::Database::Open(RegistryPath(programFolder), sql::OpenMode::ReadWrite);
    } catch (const sql::Error& e) {
        throw RegistryError(e.what());
    }
}

// With several rows of one name, ORDER BY rowid picks the one stored first.
std::optional<GameRow> FindGameIn(sql::Database& db, const std::string& name) {
    auto st = db.Prepare(std::string("SELECT ") + kRowColumns +
                         " FROM GameData WHERE NameOfGame = ?1 ORDER BY rowid LIMIT 1");
    st.Bind(1, name);
    if (!st.Step()) return std::nullopt;
    return RowFrom(st);
}

// Every row is cleared and then the one named is set, inside one transaction committed at the end;
// a name with no row leaves no default game.
void SetDefaultGameIn(sql::Database& db, const std::string& name) {
    sql::Transaction tx(db);
    db.Exec("UPDATE GameData SET DefaultGame = 0");
    auto st = db.Prepare("UPDATE GameData SET DefaultGame = 1 WHERE NameOfGame = ?1");
    st.Bind(1, name);
    st.Run();
    tx.Commit();
}

// Names come back in rowid order, the order they were added.
std::vector<std::string> ListGameNames(const std::string& programFolder) {
    std::vector<std::string> names;
    try {
        auto db = OpenRegistry(programFolder);
        auto st = db.Prepare("SELECT NameOfGame FROM GameData ORDER BY rowid");
        while (st.Step()) names.push_back(st.ColumnText(0));
    } catch (const std::exception&) {
        // A registry that cannot be read lists no games.
    }
    return names;
}

// OpenRegistry already throws RegistryError; an sql::Error from the query itself is converted here
// so callers see only RegistryError.
std::optional<GameRow> FindGame(const std::string& programFolder, const std::string& name) {
    try {
        auto db = OpenRegistry(programFolder);
        return FindGameIn(db, name);
    } catch (const sql::Error& e) {
        throw RegistryError(e.what());
    }
}

// When several rows have DefaultGame set, the earliest stored one wins; any failure gives nothing,
// like no default.
std::optional<std::string> DefaultGameName(const std::string& programFolder) {
    try {
        auto db = OpenRegistry(programFolder);
        auto st = db.Prepare("SELECT NameOfGame FROM GameData WHERE DefaultGame <> 0 ORDER BY rowid LIMIT 1");
        if (st.Step()) return st.ColumnText(0);
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

void SetDefaultGame(const std::string& programFolder, const std::string& name) {
    try {
        auto db = OpenRegistry(programFolder);
        SetDefaultGameIn(db, name);
    } catch (const std::exception&) {
        // Ignored like every registry step of the option.
    }
}

// ---- opening a game

OpenOutcome OpenGame(const std::string& programFolder, const std::string& name, CurrentGameSettings& settings) {
    std::optional<GameRow> row;
    try {
        row = FindGame(programFolder, name);
    } catch (const RegistryError&) {
        return OpenOutcome::RegistryError;
    }
    // Both early returns come before any assignment, so on NotFound or RegistryError the settings
    // are left untouched.
    if (!row) return OpenOutcome::NotFound;
    // The stored name becomes the folder: a row edited by hand to a name Create refuses (empty,
    // "..", a path) would point the game database at the template or outside the program folder.
    if (CheckGameName(row->nameOfGame)) return OpenOutcome::RegistryError;
    // currentGameName keeps the name as passed in, while the folder and database paths below use
    // the stored name.
    settings.currentGameName = name;
    // The settings are 16-bit and byte-sized; a row edited by hand cannot push them past that.
    settings.universeSize = ClampTo(row->sizeOfUniverse, 0, 32767);
    settings.escapeSector = ClampTo(row->escapeSector, 0, 32767);
    settings.daysToClearBust = ClampTo(row->daysToClearBust, -32768, 32767);
    settings.lastBustClear = ClampTo(row->lastBustClear, -32768, 32767);
    settings.payAllTolls = row->payAllTolls;
    settings.fedCommKey = row->fedCommKey;
    settings.privateKey = row->privateKey;
    settings.updateMapFlag = row->updatemap;
    settings.showPortTypeOnMap = row->showPortTypeOnMap;
    settings.screenRows = ClampTo(row->screenRows, 0, 255);
    settings.screenColumns = ClampTo(row->screenColumns, 0, 255);
    settings.messageRows = ClampTo(row->messageRows, 0, 255);
    settings.messageColumns = ClampTo(row->messageColumns, 0, 255);
    settings.terraSector = row->terra;
    settings.programFolder = programFolder;
    // The folder is named by the stored name, which is how Create made it.
    settings.gameFolder = GameFolderPath(programFolder, row->nameOfGame);
    settings.gameDatabasePath = GameDatabasePath(programFolder, row->nameOfGame);
    return OpenOutcome::Opened;
}

// Only an existing regular file is opened, and read-only, so a wrong path never creates an empty
// database.
std::optional<int> LastVisitedSector(const std::string& gameDatabasePath, int universeSize) {
    std::error_code ec;
    if (gameDatabasePath.empty() || !fs::is_regular_file(gameDatabasePath, ec)) return std::nullopt;
    try {
        sql::Database db = sql::Database::Open(gameDatabasePath, sql::OpenMode::ReadOnly);
        // Dates are 'YYYY-MM-DD' and times 'HH:MM:SS', so text order is time order.
        sql::Statement st = db.Prepare(
            "SELECT Sector FROM SectorInfo WHERE lastvisitdate IS NOT NULL AND lastvisittime IS NOT NULL "
            "AND Sector BETWEEN 1 AND ?1 ORDER BY lastvisitdate DESC, lastvisittime DESC, LastUpdated DESC LIMIT 1");
        // Sectors outside 1 to universeSize are ignored; ties on date and time go to the later
        // LastUpdated.
        st.Bind(1, universeSize);
        if (st.Step()) return st.ColumnInt(0);
    } catch (const sql::Error&) {
    }
    return std::nullopt;
}

// Opened, and any outcome other than the two handled here, shows no message.
void ReportOpenFailure(OpenOutcome outcome, Messenger& messenger) {
    if (outcome == OpenOutcome::NotFound) {
        messenger.Show({kAttention, "Error! No Database Exists\rPlease select New Game", MessageButtons::Ok,
                        MessageIcon::Information, MessageAnswer::Ok});
    } else if (outcome == OpenOutcome::RegistryError) {
        messenger.Show({kAttention, "Database Error. Please repair your database", MessageButtons::Ok,
                        MessageIcon::Information, MessageAnswer::Ok});
    }
}

// ---- options

std::optional<GameOptions> ReadGameOptions(const std::string& programFolder, const std::string& name) {
    // A RegistryError gives nothing, like a missing row, so the dialog cannot tell the two apart.
    std::optional<GameRow> row;
    try {
        row = FindGame(programFolder, name);
    } catch (const RegistryError&) {
        return std::nullopt;
    }
    if (!row) return std::nullopt;
    GameOptions o;
    o.fedCommKey = row->fedCommKey;
    o.privateKey = row->privateKey;
    o.escapeSector = row->escapeSector;
    o.updatemap = row->updatemap;
    o.showPortTypeOnMap = row->showPortTypeOnMap;
    o.screenColumns = row->screenColumns;
    o.screenRows = row->screenRows;
    o.messageColumns = row->messageColumns;
    o.messageRows = row->messageRows;
    o.terra = row->terra;
    return o;
}

std::optional<int> WriteGameOptions(const std::string& programFolder, const std::string& name,
                                    const GameOptions& options) {
    try {
        auto db = OpenRegistry(programFolder);
        auto row = FindGameIn(db, name);
        if (!row) return std::nullopt;
        // Only the top is limited: with SizeOfUniverse 5000, an escape sector of 6000 is stored as
        // 5000, while 0 or a negative value is stored as given.
        int escape = options.escapeSector > row->sizeOfUniverse ? row->sizeOfUniverse : options.escapeSector;
        auto st = db.Prepare(
            "UPDATE GameData SET EscapeSector = ?1, FedCommKey = ?2, PrivateKey = ?3, ScreenColumns = ?4, "
            "ScreenRows = ?5, MessageColumns = ?6, MessageRows = ?7, Terra = ?8, updatemap = ?9, "
            "ShowPortTypeOnMap = ?10 WHERE NameOfGame = ?11");
        // The screen and message sizes are clamped to 0..255 as OpenGame does on reading, so a
        // stored value always fits a byte.
        st.Bind(1, escape)
            .Bind(2, options.fedCommKey)
            .Bind(3, options.privateKey)
            .Bind(4, ClampTo(options.screenColumns, 0, 255))
            .Bind(5, ClampTo(options.screenRows, 0, 255))
            .Bind(6, ClampTo(options.messageColumns, 0, 255))
            .Bind(7, ClampTo(options.messageRows, 0, 255))
            .Bind(8, options.terra)
            .Bind(9, options.updatemap)
            .Bind(10, options.showPortTypeOnMap)
            .Bind(11, name);
        st.Run();
        // The row was found just before, so the value returned is the one the update wrote.
        return escape;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The value is bound as given, without the clamping WriteGameOptions and OpenGame apply.
bool WriteGameColumn(const std::string& programFolder, const std::string& name, GameColumn column,
                     std::int64_t value) {
    const char* col = ColumnName(column);
    if (!col) return false;
    try {
        auto db = OpenRegistry(programFolder);
        // The column name comes from the fixed list above, never from outside.
        auto st = db.Prepare(std::string("UPDATE GameData SET ") + col + " = ?1 WHERE NameOfGame = ?2");
        st.Bind(1, value).Bind(2, name);
        st.Run();
        // Changes() counts rows the update matched, so a name with no row gives false even though
        // the statement ran.
        return db.Changes() > 0;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace morva::db
