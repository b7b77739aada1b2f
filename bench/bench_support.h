// What the benchmarks share: a scratch folder per run and fresh copies of the template database.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

namespace morva::bench {

// An empty folder in the temporary folder, named after the benchmark and the process.
inline std::filesystem::path TempFolder(const std::string& name) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

// A copy of the template game database in the folder, replacing an earlier one and its journal.
inline std::string FreshDatabase(const std::filesystem::path& folder, const std::string& name = "MORVADataBase.mdb") {
    const std::filesystem::path db = folder / name;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(db.string() + suffix);
    std::filesystem::copy_file(std::filesystem::path(MORVA_PROGRAM_DIR) / "MORVADataBase.mdb", db);
    return db.string();
}

}  // namespace morva::bench
