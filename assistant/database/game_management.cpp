// Create, Modify, Delete and Reset of a game. The message texts are the ones the player knows;
// each operation checks and asks in a fixed order and stops at the first refusal.
#include "game_registry.h"

#include "registry_access.h"
#include "sqlite_db.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace morva::db {

namespace {

const char* kFillInAllBoxes = "Error! Please fill in all boxes before hitting Create";
const char* kNumbersOutOfRange =
    "Error! Telnet Port must be from 1 to 65535; Size Of Universe and Days To Clear Busts from 1 to 32767";

void Tell(Messenger& m, const std::string& text, MessageIcon icon) {
    m.Show({kAttention, text, MessageButtons::Ok, icon, MessageAnswer::Ok});
}

bool IsBlank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Copies the template to target through a temporary file beside it, so target is either the old
// file or a complete copy.
void InstallTemplateCopy(const std::string& programFolder, const fs::path& target) {
    fs::path tmp = target;
    tmp += ".new";
    std::error_code ec;
    fs::remove(tmp, ec);
    // Journal files of an earlier database of that name must not be applied to the copy.
    for (const char* side : {"-wal", "-shm", "-journal"}) fs::remove(fs::path(target).concat(side), ec);
    fs::copy_file(TemplatePath(programFolder), tmp, fs::copy_options::overwrite_existing);
    fs::rename(tmp, target);
}

// Deletes the files of a game folder (not its sub-folders), except keep. Returns false when a
// file could not be deleted. A folder that is a symbolic link is never entered.
bool DeleteFilesIn(const fs::path& folder, const fs::path& keep = {}) {
    std::error_code ec;
    if (fs::is_symlink(folder, ec) || !fs::is_directory(folder, ec)) return false;
    bool ok = true;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path p = it->path();
        if (!keep.empty() && p == keep) continue;
        std::error_code e2;
        if (fs::is_directory(fs::symlink_status(p, e2))) continue;
        if (!fs::remove(p, e2) || e2) ok = false;
    }
    return ok && !ec;
}

struct FormNumbers {
    std::int64_t port, size, escape, days;
};

FormNumbers ReadNumbers(const GameForm& form) {
    return {NumericValue(form.telnetPort), NumericValue(form.sizeOfUniverse), NumericValue(form.escapeSector),
            NumericValue(form.daysToClearBust)};
}

// Numbers the fields cannot hold (negative or too large) are refused before anything is written.
bool NumbersInRange(const FormNumbers& n, bool daysMayBeZero) {
    return n.port >= 1 && n.port <= 65535 && n.size >= 1 && n.size <= 32767 && n.escape >= 1 &&
           n.days >= (daysMayBeZero ? 0 : 1) && n.days <= 32767;
}

// The boxes every game needs, then the ranges their numbers must fit; Modify accepts 0 days to
// clear busts, Create does not. Tells the player what is wrong.
bool FormAcceptable(const GameForm& form, const FormNumbers& n, bool daysMayBeZero, Messenger& messenger) {
    if (IsBlank(form.telnetAddress) || form.terminalEmulation.empty() || n.port <= 0 || n.size <= 0 ||
        n.escape <= 0 || n.days < (daysMayBeZero ? 0 : 1)) {
        Tell(messenger, kFillInAllBoxes, MessageIcon::Information);
        return false;
    }
    if (!NumbersInRange(n, daysMayBeZero)) {
        Tell(messenger, kNumbersOutOfRange, MessageIcon::Information);
        return false;
    }
    return true;
}

// An escape sector beyond the universe becomes its last sector; the box is told the value kept.
std::int64_t EscapeWithinUniverse(const FormNumbers& n, FormResult& result) {
    if (n.escape <= n.size) return n.escape;
    result.escapeSectorShown = std::to_string(n.size);
    return n.size;
}

}  // namespace

std::optional<NameProblem> CheckGameName(const std::string& name) {
    auto refuse = [](const std::string& what) {
        return NameProblem{"You can not use " + what + " in the name of the game", MessageIcon::Critical};
    };
    if (name.find('.') != std::string::npos) return refuse("periods");
    if (name.find('\'') != std::string::npos) return refuse("single quotes");
    if (name.find('"') != std::string::npos) return refuse("double quotes");
    // A name is also a folder name: it must stay one folder inside the program folder.
    if (name.find('/') != std::string::npos) return refuse("slashes");
    if (name.find('\\') != std::string::npos) return refuse("backslashes");
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return refuse("control characters");
    if (IsBlank(name)) return NameProblem{kFillInAllBoxes, MessageIcon::Information};
    return std::nullopt;
}

FormResult CreateGame(const std::string& programFolder, const GameForm& form, Messenger& messenger,
                      CurrentGameSettings& settings, int todayDayNumber) {
    FormResult result;
    if (auto problem = CheckGameName(form.name)) {
        Tell(messenger, problem->text, problem->icon);
        return result;
    }
    const FormNumbers n = ReadNumbers(form);

    settings.gameFolder = GameFolderPath(programFolder, form.name);
    settings.gameDatabasePath = GameDatabasePath(programFolder, form.name);
    std::error_code ec;
    if (fs::exists(settings.gameDatabasePath, ec)) {
        Tell(messenger, "Error Directory Already Exists", MessageIcon::Critical);
        return result;
    }
    if (!FormAcceptable(form, n, false, messenger)) return result;

    // An empty folder (left by a delete that could not remove it) is used again. A folder that
    // holds anything stops Create without a message: the program folder has folders of its own
    // (the help pages), and Reset and Delete of a game that adopted one would wipe its files.
    try {
        if (fs::exists(settings.gameFolder) && !fs::is_empty(settings.gameFolder)) return result;
        fs::create_directories(settings.gameFolder);
        InstallTemplateCopy(programFolder, settings.gameDatabasePath);
    } catch (const std::exception&) {
        return result;  // a missing template or an unwritable folder: stop, the dialog stays
    }

    try {
        auto db = OpenRegistry(programFolder);
        if (FindGameIn(db, form.name)) {
            Tell(messenger, "Error! Game already exists. Please select Modify Game", MessageIcon::Critical);
            result.outcome = FormOutcome::CloseDialog;
            return result;
        }
        const std::int64_t escape = EscapeWithinUniverse(n, result);
        sql::Transaction tx(db);
        bool hadRows = false;
        {
            auto st = db.Prepare("SELECT 1 FROM GameData LIMIT 1");
            hadRows = st.Step();
        }
        const bool isDefault = !hadRows || form.defaultGame;
        // The one default row: the others are cleared before the new row claims it.
        if (isDefault) db.Exec("UPDATE GameData SET DefaultGame = 0");
        auto st = db.Prepare(
            "INSERT INTO GameData (NameOfGame, TelnetAddress, TelnetPort, TerminalEmulation, SizeOfUniverse, "
            "DaysToClearBust, LastBustClear, FedCommKey, PrivateKey, updatemap, EscapeSector, PayAllTolls, "
            "DefaultGame) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 1, ?10, ?11, ?12)");
        st.Bind(1, form.name)
            .Bind(2, form.telnetAddress)
            .Bind(3, n.port)
            .Bind(4, form.terminalEmulation)
            .Bind(5, n.size)
            .Bind(6, n.days)
            .Bind(7, todayDayNumber)
            .Bind(8, kDefaultFedCommKey)
            .Bind(9, kDefaultPrivateKey)
            .Bind(10, escape)
            .Bind(11, form.payAllTolls.value_or(false))
            .Bind(12, isDefault);
        st.Run();
        tx.Commit();
        result.outcome = FormOutcome::Done;
    } catch (const std::exception&) {
        // The registry could not be opened or written: stop, the dialog stays open.
    }
    return result;
}

FormResult ModifyGame(const std::string& programFolder, const GameForm& form, Messenger& messenger) {
    FormResult result;
    const FormNumbers n = ReadNumbers(form);
    if (IsBlank(form.name)) {
        Tell(messenger, kFillInAllBoxes, MessageIcon::Information);
        return result;
    }
    if (!FormAcceptable(form, n, true, messenger)) return result;
    try {
        auto db = OpenRegistry(programFolder);
        auto row = FindGameIn(db, form.name);
        if (!row) {
            Tell(messenger, "Error! Game does not exist. Please select Create Game", MessageIcon::Critical);
            result.outcome = FormOutcome::CloseDialog;
            return result;
        }
        const std::int64_t escape = EscapeWithinUniverse(n, result);
        sql::Transaction tx(db);
        if (form.defaultGame) db.Exec("UPDATE GameData SET DefaultGame = 0");
        // The name is the key and the folder's name: it is not rewritten, so a change of case
        // typed in the box cannot part the row from its folder.
        auto st = db.Prepare(
            "UPDATE GameData SET TelnetAddress = ?1, TelnetPort = ?2, TerminalEmulation = ?3, SizeOfUniverse = ?4, "
            "DaysToClearBust = ?5, EscapeSector = ?6, PayAllTolls = COALESCE(?7, PayAllTolls), DefaultGame = ?8 "
            "WHERE NameOfGame = ?9");
        st.Bind(1, form.telnetAddress)
            .Bind(2, n.port)
            .Bind(3, form.terminalEmulation)
            .Bind(4, n.size)
            .Bind(5, n.days)
            .Bind(6, escape)
            .Bind(8, form.defaultGame)
            .Bind(9, form.name);
        if (form.payAllTolls)
            st.Bind(7, *form.payAllTolls);
        else
            st.BindNull(7);
        st.Run();
        tx.Commit();
        result.outcome = FormOutcome::Done;
    } catch (const std::exception&) {
    }
    return result;
}

GameForm FormFromRow(const GameRow& row) {
    GameForm f;
    f.name = row.nameOfGame;
    f.telnetAddress = row.telnetAddress;
    f.telnetPort = std::to_string(row.telnetPort);
    f.terminalEmulation = row.terminalEmulation;
    f.sizeOfUniverse = std::to_string(row.sizeOfUniverse);
    f.escapeSector = std::to_string(row.escapeSector);
    f.daysToClearBust = std::to_string(row.daysToClearBust);
    f.payAllTolls = row.payAllTolls;
    f.defaultGame = row.defaultGame;
    return f;
}

DeleteOutcome DeleteGame(const std::string& programFolder, const std::string& name, Messenger& messenger) {
    MessageAnswer answer = messenger.Show({kAttention, "Click OK to confirm deletion of game '" + name + "'",
                                           MessageButtons::OkCancel, MessageIcon::Information, MessageAnswer::Cancel});
    if (answer != MessageAnswer::Ok) {
        Tell(messenger, "Deletion Canceled", MessageIcon::Information);
        return DeleteOutcome::Canceled;
    }
    try {
        auto db = OpenRegistry(programFolder);
        {
            auto st = db.Prepare("SELECT 1 FROM GameData LIMIT 1");
            if (!st.Step()) return DeleteOutcome::NoGames;
        }
        auto row = FindGameIn(db, name);
        if (!row) {
            Tell(messenger, "Error! No Database Exists\rPlease select New Game", MessageIcon::Critical);
            return DeleteOutcome::NotFound;
        }
        // The folder is named by the stored name; a row edited by hand to a name that could
        // point outside the program folder gets no file touched.
        if (auto problem = CheckGameName(row->nameOfGame)) {
            Tell(messenger, problem->text, problem->icon);
            return DeleteOutcome::Refused;
        }
        const fs::path folder = GameFolderPath(programFolder, row->nameOfGame);
        std::error_code ec;
        if (fs::is_symlink(folder, ec)) {
            fs::remove(folder, ec);
        } else {
            DeleteFilesIn(folder);
            fs::remove(folder, ec);  // fails, and is ignored, when sub-folders remain
        }
        auto st = db.Prepare("DELETE FROM GameData WHERE NameOfGame = ?1");
        st.Bind(1, row->nameOfGame);
        st.Run();
    } catch (const std::exception&) {
        // Individual failures are ignored; the caller refreshes its list either way.
    }
    return DeleteOutcome::Deleted;
}

ResetOutcome ResetGame(const std::string& programFolder, const std::string& name, Messenger& messenger,
                       CurrentGameSettings& settings) {
    MessageAnswer answer = messenger.Show(
        {kAttention, "This will erase ALL game data including ports and sectors visited. Do you wish to continue?",
         MessageButtons::YesNo, MessageIcon::Information, MessageAnswer::No});
    if (answer != MessageAnswer::Yes) {
        Tell(messenger, "Resetting Database cancelled. No changes made", MessageIcon::Information);
        return ResetOutcome::Canceled;
    }
    if (IsBlank(name)) {
        Tell(messenger, "Please enter a game name", MessageIcon::Information);
        return ResetOutcome::NoName;
    }
    // No game can have a name the checks refuse, so it has no folder; the paths are not built
    // from it, since they could point outside the program folder.
    const bool possibleName = !CheckGameName(name);
    if (possibleName) {
        settings.gameFolder = GameFolderPath(programFolder, name);
        settings.gameDatabasePath = GameDatabasePath(programFolder, name);
    }
    std::error_code ec;
    if (!possibleName || !fs::exists(settings.gameDatabasePath, ec) || fs::is_symlink(settings.gameFolder, ec)) {
        Tell(messenger, "Directory '" + name + "' doesn't exist", MessageIcon::Information);
        return ResetOutcome::Missing;
    }
    const fs::path fresh = fs::path(settings.gameDatabasePath).concat(".new");
    bool allDeleted = false;
    try {
        // The fresh copy is made first: without a template nothing is deleted. The old
        // database's journal files go with it, so none of them can be replayed into the copy.
        fs::remove(fresh, ec);
        fs::copy_file(TemplatePath(programFolder), fresh);
        allDeleted = DeleteFilesIn(settings.gameFolder, fresh);
        fs::rename(fresh, settings.gameDatabasePath);
    } catch (const std::exception&) {
        allDeleted = false;
        fs::remove(fresh, ec);
    }
    if (!allDeleted) {
        Tell(messenger,
             "Error. Please make sure all files in " + settings.gameFolder +
                 " are closed. Some files might not have been deleted.",
             MessageIcon::Information);
        return ResetOutcome::Failed;
    }
    Tell(messenger, "Data for game '" + name + "' has been reset", MessageIcon::Information);
    return ResetOutcome::Reset;
}

}  // namespace morva::db
