// The schema of the game database and of the registry, kept in schema.sql and built into the
// program, and the port class names.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace morva::db {

// The whole text of schema.sql as it was at build time.
std::string_view EmbeddedSchema();

// The statements of one section ("game" or "registry") of a schema text; empty when the
// section is missing.
std::string SchemaSection(std::string_view schemaText, std::string_view section);

// Creates a new database file at path holding the given statements. The file is built beside
// the target under a temporary name and renamed into place, so path is either absent or complete.
// Throws morva::sql::Error or std::filesystem::filesystem_error on failure.
void CreateDatabaseFile(const std::filesystem::path& path, std::string_view sql);

// The name lists and maps show for a port class code: "BBS" .. "BBB", "Stardock", "Destroyed",
// "Sol", "Alpha", "Rylos", "Cls 0" for 0 and 30; empty for any other code.
std::string_view PortClassName(int code);

}  // namespace morva::db
