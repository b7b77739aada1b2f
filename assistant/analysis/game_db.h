// Opening the game database for an analysis: no path (no game open) is a failure like any other.
#pragma once

#include <string>

#include "sqlite_db.h"

namespace morva::analysis {

inline sql::Database OpenGame(const std::string& gameDb, sql::OpenMode mode = sql::OpenMode::ReadOnly) {
    // An empty name would give SQLite's private temporary database.
    if (gameDb.empty()) throw sql::Error(1, "no game database");
    return sql::Database::Open(gameDb, mode);
}

}  // namespace morva::analysis
