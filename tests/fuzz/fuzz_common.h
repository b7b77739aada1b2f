// Shared by the fuzz targets: a fresh game database per run in one temporary folder, the run's
// settings from the input's first bytes, and the checks that abort when the database holds a
// value the game can never show.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "sqlite_db.h"

namespace morva::fuzz {

namespace fs = std::filesystem;

// The input's first two bytes: the universe size, 1 to 32767, often small so that sector numbers
// in the text fall outside it.
inline int UniverseFromBytes(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 1000;
    const int v = (data[0] << 8) | data[1];
    return 1 + v % 32767;
}

// One folder per process, emptied before each run.
inline const fs::path& RunFolder() {
    static const fs::path folder = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path p = base / ("morva_fuzz_" + std::to_string(::getpid()));
        fs::create_directories(p);
        // libFuzzer ends a timed run with exit(); a crash keeps the folder for a look. The path
        // is kept apart because static objects are gone by then.
        static const fs::path* const kept = new fs::path(p);
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(*kept, ec);
        });
        return p;
    }();
    return folder;
}

inline std::string FreshDatabase() {
    const fs::path& folder = RunFolder();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
    const fs::path db = folder / "MORVADataBase.mdb";
    fs::copy_file(fs::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", db, fs::copy_options::overwrite_existing);
    return db.string();
}

// Rows no game text may leave behind; each query returns the offending rows.
inline void CheckInvariants(const std::string& dbPath, int universe) {
    const std::string u = std::to_string(universe);
    const std::string badSector = "(typeof(Sector) <> 'integer' OR Sector < 1 OR Sector > " + u + ")";
    auto badWarp = [&](const char* c) {
        return std::string("(") + c + " IS NOT NULL AND (typeof(" + c + ") <> 'integer' OR " + c + " < 0 OR " + c +
               " > " + u + "))";
    };
    auto badCount = [](const char* c) { return std::string("(") + c + " IS NOT NULL AND " + c + " < -1)"; };
    auto badPercent = [](const char* c) { return std::string("(") + c + " NOT BETWEEN 0 AND 100)"; };
    auto badAmount = [](const char* c) {
        return std::string("(") + c + " IS NOT NULL AND (typeof(" + c + ") <> 'integer' OR " + c + " < 0))";
    };
    std::string warps;
    for (const char* c : {"WarpOne", "WarpTwo", "WarpThree", "WarpFour", "WarpFive", "WarpSix"})
        warps += " OR " + badWarp(c);
    const std::string checks[] = {
        "SELECT 'SectorInfo', * FROM SectorInfo WHERE " + badSector +
            " OR (navhaz IS NOT NULL AND navhaz <> -1 AND navhaz NOT BETWEEN 0 AND 100)"
            " OR (density IS NOT NULL AND density < -1) OR " +
            badCount("fighternumber") + " OR " + badCount("armids") + " OR " + badCount("limpits"),
        "SELECT 'WarpUniverse', * FROM WarpUniverse WHERE " + badSector + warps,
        "SELECT 'ZTM', * FROM ZTM WHERE " + badSector + warps,
        "SELECT 'Port', * FROM Port WHERE " + badSector + " OR " + badPercent("FuelPercent") + " OR " +
            badPercent("OrgPercent") + " OR " + badPercent("EquipPercent") + " OR " + badAmount("FuelAmount") +
            " OR " + badAmount("OrgAmount") + " OR " + badAmount("EquipAmount"),
    };
    sql::Database db = sql::Database::Open(dbPath, sql::OpenMode::ReadOnly);
    for (const std::string& q : checks) {
        sql::Statement s = db.Prepare(q);
        if (!s.Step()) continue;
        std::string row;
        for (int c = 0; c < s.ColumnCount(); ++c) row += (c ? "|" : "") + (s.IsNull(c) ? "NULL" : s.ColumnText(c));
        std::fprintf(stderr, "impossible row (universe %d): %s\n", universe, row.c_str());
        std::abort();
    }
}

}  // namespace morva::fuzz
