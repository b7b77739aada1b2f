/*
 * Compacts the registry and then every game database it lists, each by writing a VACUUM INTO copy
 * beside the file and renaming that copy over the file, and reports the outcome through a
 * RepairUi. RunRepair drives the run: it asks for confirmation, handles the registry first, reads
 * the game names from it, then handles each game's database in registry order. CompactAndRepair
 * runs the steps for one file: integrity check, checkpoint, copy, check the copy, flush, rename,
 * flush the folder, check again. A file that fails its first check is only recorded as damaged and
 * the run goes on. Any StepFailed ends the whole run with an error report. The progress bar spends
 * 5 steps on the registry and 100 on the games.
 */
#include "repair.h"

#include "sqlite_db.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace calvex {

namespace {

// The copies sit in the same folder as the files they replace, so the later rename stays on one
// filesystem.
constexpr const char* kRegistry = "GameData.mdb";
constexpr const char* kRegistryCopy = "GameData_Compact.mdb";
constexpr const char* kGameDatabase = "MORVADataBase.mdb";
constexpr const char* kGameDatabaseCopy = "MORVADataBase_Compact.mdb";

// A step that failed; ends the run with an error report.
struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Appends the suffix to the whole file name, the way SQLite names its side files: "GameData.mdb"
// with "-wal" gives "GameData.mdb-wal".
fs::path Side(const fs::path& f, const char* suffix) { return fs::path(f).concat(suffix); }

bool IntegrityOk(morva::sql::Database& db) {
    auto st = db.Prepare("PRAGMA integrity_check");
    // A sound file answers with the single row "ok"; anything else lists what is wrong.
    return st.Step() && st.ColumnText(0) == "ok";
}

// The result of fsync is kept and checked only after close, so the descriptor is closed on both
// paths; for a folder it makes a completed rename last.
void Flush(const fs::path& p, bool directory) {
    int fd = ::open(p.c_str(), directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0) throw StepFailed("cannot open " + p.string() + " to flush it");
    int rc = ::fsync(fd);
    ::close(fd);
    if (rc != 0) throw StepFailed("cannot flush " + p.string() + " to disk");
}

// Deletes a leftover compaction copy and any journal beside it, so nothing of an earlier run
// can be mixed into the new copy.
void RemoveLeftoverCopy(const fs::path& copy) {
    // The empty suffix removes the copy itself; a missing file is not an error for
    // std::filesystem::remove, so only a real failure to delete stops the run.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        std::error_code ec;
        fs::remove(Side(copy, suffix), ec);
        if (ec) throw StepFailed("cannot delete " + Side(copy, suffix).string() + ": " + ec.message());
    }
}

// Side files the check itself made beside a damaged file go again; the file stays as it was.
void RemoveSideFilesMadeByUs(const fs::path& f, bool walBefore, bool shmBefore) {
    std::error_code ec;
    // A log that did not exist before the check and is still empty holds nothing, so it goes; a
    // non-empty one is kept because it may hold data.
    if (!walBefore && fs::exists(Side(f, "-wal"), ec) && fs::file_size(Side(f, "-wal"), ec) == 0)
        fs::remove(Side(f, "-wal"), ec);
    if (!shmBefore) fs::remove(Side(f, "-shm"), ec);
}

enum class Outcome { Repaired, Damaged };

// Deletes a compaction copy that did not make it into place.
struct CopyGuard {
    // The copy is deleted on every way out of CompactAndRepair, including exceptions, unless
    // placed was set after a successful rename.
    fs::path copy;
    bool placed = false;
    ~CopyGuard() {
        if (placed) return;
        std::error_code ec;
        fs::remove(copy, ec);
        fs::remove(Side(copy, "-journal"), ec);
    }
};

Outcome CompactAndRepair(const fs::path& f, const fs::path& copy) {
    std::error_code ec;
    CopyGuard guard{copy};
    // Recorded before the file is opened, because opening can create these side files.
    const bool walBefore = fs::exists(Side(f, "-wal"), ec);
    const bool shmBefore = fs::exists(Side(f, "-shm"), ec);
    {
        // Declared outside the try so that the not-sound branch can still close it after a failed
        // open or check.
        morva::sql::Database db;
        bool sound = false;
        try {
            // Maintenance: until the file proves sound, closing it does not fold a write-ahead log
            // into it.
            db = morva::sql::Database::Open(f.string(), morva::sql::OpenMode::Maintenance);
            sound = IntegrityOk(db);
        } catch (const morva::sql::Error&) {
            sound = false;
        }
        // A damaged file is reported rather than thrown, so the run moves on to the next database.
        if (!sound) {
            db.Close();
            RemoveSideFilesMadeByUs(f, walBefore, shmBefore);
            return Outcome::Damaged;
        }
        try {
            // Committed work still in the write-ahead log goes into the file first, so the log
            // cannot outlive the file it belongs to.
            db.SetCheckpointOnClose(true);
            // TRUNCATE folds the log into the file and leaves the log empty, so the copy made next
            // sees all committed work.
            db.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
            // VACUUM INTO writes a compacted copy and leaves the file untouched; the copy must not
            // exist yet, which RemoveLeftoverCopy ensures before this call.
            auto vacuum = db.Prepare("VACUUM INTO ?1");
            vacuum.Bind(1, copy.string());
            vacuum.Run();
        } catch (const morva::sql::Error& e) {
            throw StepFailed("compacting " + f.string() + " failed: " + e.what());
        }
    }
    // After closing with checkpoint on close, a log that still holds data means another connection
    // wrote to the file.
    if (fs::exists(Side(f, "-wal"), ec) && fs::file_size(Side(f, "-wal"), ec) > 0)
        throw StepFailed(f.string() + " is in use by another program");
    try {
        auto check = morva::sql::Database::Open(copy.string(), morva::sql::OpenMode::ReadOnly);
        if (!IntegrityOk(check)) throw StepFailed("the compacted copy " + copy.string() + " is not sound");
    } catch (const morva::sql::Error& e) {
        throw StepFailed("checking " + copy.string() + " failed: " + e.what());
    }
    // The copy is on disk before it takes the file's name, so the rename never points at unwritten
    // data.
    Flush(copy, false);
    fs::rename(copy, f, ec);
    if (ec) throw StepFailed("cannot replace " + f.string() + ": " + ec.message());
    guard.placed = true;
    // Flushing the folder makes the rename itself last.
    Flush(f.parent_path(), true);
    // The replaced file is opened again, read-only, and checked under its final name.
    try {
        auto check = morva::sql::Database::Open(f.string(), morva::sql::OpenMode::ReadOnly);
        if (!IntegrityOk(check)) throw StepFailed(f.string() + " is not sound after compaction");
    } catch (const morva::sql::Error& e) {
        throw StepFailed("checking " + f.string() + " failed: " + e.what());
    }
    return Outcome::Repaired;
}

// A registered name names one folder inside the program folder, or none.
bool IsFolderName(const std::string& name) {
    // An empty or all-blank name is rejected; find_first_not_of returns npos for both.
    if (name.find_first_not_of(' ') == std::string::npos) return false;
    // With no slash, backslash or dot allowed, a name such as ".." or "a/b" cannot reach outside
    // one folder directly below the program folder.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == '.' || c < 0x20 || c == 0x7f) return false;
    return true;
}

std::vector<std::string> GameNames(const fs::path& registry) {
    try {
        auto db = morva::sql::Database::Open(registry.string(), morva::sql::OpenMode::ReadOnly);
        // Ordering by rowid keeps the games in the order they were registered.
        auto st = db.Prepare("SELECT NameOfGame FROM GameData ORDER BY rowid");
        std::vector<std::string> names;
        while (st.Step()) names.push_back(st.ColumnText(0));
        return names;
    } catch (const morva::sql::Error& e) {
        throw StepFailed("reading the games of " + registry.string() + " failed: " + e.what());
    }
}

// Each path is preceded by "\r", which the Qt UI turns into a line break.
std::string Lines(const std::vector<std::string>& paths) {
    std::string out;
    for (const auto& p : paths) out += "\r" + p;
    return out;
}

}  // namespace

// The repaired list always opens the message, even when it is empty; the other two sections appear
// only when they have entries.
std::string FinalMessage(const RepairReport& report) {
    std::string text = "The following databases were repaired\r" + Lines(report.repaired);
    if (!report.notFound.empty())
        text += "\r\rThe following databases were NOT repaired because the database could not be found\r" +
                Lines(report.notFound);
    if (!report.damaged.empty())
        text += "\r\rThe following databases were NOT repaired because the database is damaged; "
                "they were left exactly as they were\r" +
                Lines(report.damaged);
    return text;
}

RepairReport RunRepair(const fs::path& folderIn, RepairUi& ui) {
    RepairReport report;
    std::error_code ec;
    // Made absolute so that every path in the report and the messages is a full path.
    const fs::path folder = fs::absolute(folderIn, ec);
    const fs::path registry = folder / kRegistry;
    if (!fs::exists(registry, ec)) {
        ui.Show("", "Cannot find " + registry.string(), Buttons::Ok);
        return report;
    }
    const std::string question = "This utility will repair ALL the databases for the MORVA located within the "
                                 "directory and subdirectories of " +
                                 folder.string() +
                                 "\r\r!! MORVA MUST NOT BE RUNNING !!\r\rDo you wish to continue?";
    if (ui.Show("ATTENTION", question, Buttons::YesNo) != Answer::Yes) {
        ui.Show("", "NO Databases repaired", Buttons::Ok);
        return report;
    }
    report.started = true;
    // 105 is 5 steps for the registry plus 100 for the games.
    ui.ShowProgress("Database Repair Status", 105);
    ui.SetProgress(0);
    ui.SetProgressText("Repairing " + registry.string());
    ui.ProcessEvents();
    try {
        RemoveLeftoverCopy(folder / kRegistryCopy);
        // A damaged registry ends the run, because the game names are read from it.
        if (CompactAndRepair(registry, folder / kRegistryCopy) == Outcome::Damaged) {
            // Without a sound registry the games cannot be walked.
            report.damaged.push_back(registry.string());
            ui.CloseProgress();
            ui.Show("", FinalMessage(report), Buttons::Ok);
            return report;
        }
        report.repaired.push_back(registry.string());
        ui.SetProgress(5);

        const auto names = GameNames(registry);
        const int n = static_cast<int>(names.size());
        // i counts from 1 so that the progress formula gives the full 100 after the last game.
        for (int i = 1; i <= n; ++i) {
            const std::string& name = names[i - 1];
            const fs::path gameFolder = folder / name;
            const fs::path database = gameFolder / kGameDatabase;
            // An unusable name and a missing database file both end up in notFound.
            if (!IsFolderName(name) || !fs::is_regular_file(database, ec)) {
                report.notFound.push_back(database.string());
                continue;
            }
            ui.SetProgressText("Repairing " + database.string());
            ui.ProcessEvents();
            RemoveLeftoverCopy(gameFolder / kGameDatabaseCopy);
            Outcome o = CompactAndRepair(database, gameFolder / kGameDatabaseCopy);
            ui.ProcessEvents();
            // Rounds to the nearest step: with n = 3, i = 1 gives (100 + 1) / 3 + 5 = 38, and i =
            // 3 gives 301 / 3 + 5 = 105.
            ui.SetProgress((100 * i + n / 2) / n + 5);
            (o == Outcome::Repaired ? report.repaired : report.damaged).push_back(database.string());
        }
    } catch (const StepFailed& e) {
        // Games repaired before the failure stay in report.repaired and are listed in the message.
        report.failed = true;
        ui.CloseProgress();
        ui.Show("ATTENTION",
                std::string("The repair stopped because a step failed:\r") + e.what() +
                    "\r\rDatabases repaired before this step stay repaired; the database concerned was left as it "
                    "was." +
                    (report.repaired.empty() ? std::string() : "\r\rRepaired:" + Lines(report.repaired)),
                Buttons::Ok);
        return report;
    }
    // The progress window closes only after the report is dismissed, so the report can be placed
    // below the window and both stay in sight.
    ui.SetProgressText("Done");
    ui.Show("", FinalMessage(report), Buttons::Ok);
    ui.CloseProgress();
    return report;
}

}  // namespace calvex
