// Build step: turns one section of schema.sql into a database file.
//   morva_make_db <schema.sql> <section> <output>
#include "schema.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    // Exit code 2 is for wrong usage, 1 for a read, section or build failure, and 0 for success.
    if (argc != 4) {
        std::cerr << "usage: morva_make_db <schema.sql> <section> <output>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string sql = morva::db::SchemaSection(ss.str(), argv[2]);
    // An empty result covers both a missing section and a section with no lines under its marker.
    if (sql.empty()) {
        std::cerr << "no section " << argv[2] << " in " << argv[1] << "\n";
        return 1;
    }
    try {
        // Clears the output first; CreateDatabaseFile then builds beside it and renames the new
        // file into place.
        std::filesystem::remove(argv[3]);
        morva::db::CreateDatabaseFile(argv[3], sql);
    } catch (const std::exception& e) {
        std::cerr << "morva_make_db: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
