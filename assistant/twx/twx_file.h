// TWX files: the universe exchange format shared with the other TWX tools.
//
// Layout: a 256-byte header, then one 96-byte record per sector (sector s at 256 + 96 (s - 1)).
// Every field is a signed big-endian integer except the checksum at byte 32, which the support
// library keeps little-endian. Unknown values: -1 in wide fields, 255 in byte fields; the
// Stardock sector of the header is unknown as -1, 65535 or anything outside the universe.
//
// An import checks the whole header, the file's size and its checksum before it writes
// anything, and runs in one transaction: an abort keeps the sectors handled so far, a failure
// or a crash leaves the database as it was. Rows are merged by time stamp (newer knowledge wins):
// a sector's details and its port's class by the sector time, the port's amounts by the port
// time, where 0 means the file knows the class only. Values out of range are stored as unknown.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace morva::twx {

constexpr int kHeaderSize = 256;
constexpr int kRecordSize = 96;
constexpr int kVersion = 1;
// What the other tools write for an unknown Stardock sector; we write it too.
constexpr std::int32_t kUnknownStardock = 65535;

// Record kinds (first byte of a sector record).
constexpr int kKindNoPort = 10;
constexpr int kKindUnexplored = 11;
constexpr int kKindDestroyed = 12;
// A port class plus this: the port showed none of its products (as ports under construction do).
constexpr int kKindEmptyPort = 16;

struct Header {
    std::int32_t time = 0;
    std::int32_t version = 0;
    std::int32_t sectors = 0;
    // Stardock, Sol, Alpha Centauri, Rylos as stored.
    std::array<std::int32_t, 4> special{};
};

struct SectorRecord {
    int kind = kKindUnexplored;
    int navhaz = 255;
    std::int32_t sectorTime = 0;
    std::int32_t fighters = -1;
    int fighterOwner = -1;
    int fighterType = 255;
    int anomaly = 255;
    int armids = -1;
    int armidOwner = -1;
    int limpits = -1;
    int limpitOwner = -1;
    std::array<std::int32_t, 3> amount{-1, -1, -1};
    std::array<int, 3> percent{255, 255, 255};
    int warpCount = 0;
    std::array<std::int32_t, 6> warps{};
    std::int32_t portTime = 0;
    std::int32_t density = -1;
};

// Byte codec of the two parts (exposed for tests and tools that make files by hand).
void WriteHeader(char* at, const Header& header);
Header ReadHeader(const char* at);
void WriteRecord(char* at, const SectorRecord& record);
SectorRecord ReadRecord(const char* at);

// Called once per sector before its record is handled; the second is asked after the record
// and ends the run when it answers true.
struct Progress {
    std::function<void(int sector, int total)> step;
    std::function<bool()> abortRequested;
};

struct Result {
    bool failed = false;
    bool aborted = false;
    // The message box text when failed ("ATTENTION", information icon).
    std::string message;
    int sectors = 0;  // records handled
    // Import: records whose rows could not be written (skipped), and the last reason.
    int failedRecords = 0;
    std::string lastError;
};

// "Export is 12.5% Complete" / "Import is 12.5% Complete".
std::string ProgressText(bool import, int sector, int total);

// Writes the game database at dbPath as a TWX file of universeSize sectors. The file is made
// beside the target and put in its place only once complete and checksummed: an aborted or
// failed export leaves what was at the path before.
Result ExportTWX(const std::string& dbPath, const std::string& path, int universeSize,
                 const Progress& progress = {});

// Merges a TWX file into the game database at dbPath. universeSize must equal the file's
// sector count.
Result ImportTWX(const std::string& dbPath, const std::string& path, int universeSize,
                 const Progress& progress = {});

// The checks an import makes before it writes (name, header, size, checksum, universe size),
// without a database: failed and the message as ImportTWX gives them.
Result CheckTWXFile(const std::string& path, int universe);

// The sector count a TWX file's header states, when the file starts like one.
std::optional<int> FileSectorCount(const std::string& path);

}  // namespace morva::twx
