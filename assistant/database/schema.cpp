/*
 * Extracts one named section from the schema text, builds a database file from SQL statements, and
 * maps port class codes to display names. SchemaSection scans the text line by line.
 * CreateDatabaseFile runs the statements in one transaction on a temporary file, then renames that
 * file over the target.
 */
#include "schema.h"

#include "sqlite_db.h"

#include <system_error>

namespace morva::db {

std::string SchemaSection(std::string_view text, std::string_view section) {
    const std::string_view marker = "-- @section ";
    std::string out;
    bool inSection = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        // Only a line that starts with the marker switches sections; a later marker with the same
        // name resumes copying, so repeated sections are joined.
        if (line.substr(0, marker.size()) == marker) {
            // Trailing spaces and a "\r" from CRLF endings are trimmed from the name only; body
            // lines keep their "\r".
            std::string_view name = line.substr(marker.size());
            while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.remove_suffix(1);
            inSection = name == section;
        } else if (inSection) {
            out.append(line);
            out.push_back('\n');
        }
        pos = end + 1;
    }
    return out;
}

void CreateDatabaseFile(const std::filesystem::path& path, std::string_view sql) {
    namespace fs = std::filesystem;
    fs::path tmp = path;
    tmp += ".new";
    std::error_code ec;
    fs::remove(tmp, ec);
    {
        // The block closes the database before the rename.
        auto db = sql::Database::Open(tmp.string(), sql::OpenMode::ReadWriteCreate);
        sql::Transaction tx(db);
        db.Exec(sql);
        tx.Commit();
        // A single self-contained file: copies of it need no side files.
        db.Exec("PRAGMA journal_mode=DELETE");
    }
    fs::rename(tmp, path);
}

std::string_view PortClassName(int code) {
    switch (code) {
    case 0: return "Cls 0";
    case 1: return "BBS";
    case 2: return "BSB";
    case 3: return "SBB";
    case 4: return "SSB";
    case 5: return "SBS";
    case 6: return "BSS";
    case 7: return "SSS";
    case 8: return "BBB";
    case 9: return "Stardock";
    case 12: return "Destroyed";
    case 13: return "Sol";
    case 14: return "Alpha";
    case 15: return "Rylos";
    case 30: return "Cls 0";
    default: return "";
    }
}

}  // namespace morva::db
