// Registry helpers shared by the registry and game management sources (not part of the API).
#pragma once

#include <optional>
#include <string>

#include "game_registry.h"
#include "sqlite_db.h"

namespace morva::db {

// Opens GameData.mdb, creating it first when missing. Throws RegistryError.
sql::Database OpenRegistry(const std::string& programFolder);
std::optional<GameRow> FindGameIn(sql::Database& db, const std::string& name);
// DefaultGame := no in every row, then yes in the row of name, in one transaction.
void SetDefaultGameIn(sql::Database& db, const std::string& name);

}  // namespace morva::db
