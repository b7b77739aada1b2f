// The CIM download's files: RepairCIM boils the capture cim4.txt down to refinecim.txt, and
// updateMORVA loads refinecim.txt into the game database in one transaction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "game_store.h"
#include "user_side.h"

namespace morva {

inline constexpr const char* kCimCaptureFile = "cim4.txt";
inline constexpr const char* kCimRefinedFile = "refinecim.txt";

std::string JoinPath(const std::string& folder, const std::string& name);

// Writes a new cim4.txt holding the two header lines ("(?=Help", "TIME_CREATED $<t>#").
bool CreateCimCapture(const std::string& path, std::int32_t stamp);

struct CimRepair {
    bool ok = false;  // cim4.txt was read and refinecim.txt written
    int skipped = 0;  // lines inside the reports that are not report rows (messages the game put between them)
    explicit operator bool() const { return ok; }
};

// cim4.txt -> refinecim.txt in the same folder: only the report rows, as their format says.
CimRepair RepairCIM(const std::string& gameFolder);
// The same from a capture elsewhere; refinecim.txt goes into the game folder.
CimRepair RepairCIMFrom(const std::string& capturePath, const std::string& gameFolder);

// The report rows' shapes: "  10    2    9 1836" (a sector and up to six warps) and
// "    2 - 2390 100% - 2880 100%   2760 100%" (a port). Ranges are the load's business.
bool CimSectorRowShape(std::string_view line);
bool CimPortRowShape(std::string_view line);

// How long a load waits for another program's write lock before it refuses.
inline constexpr int kCimLockWaitMs = 5000;

struct CimLoad {
    bool ok = false;  // the file was read and the load committed
    std::string message;  // why not, one line
    int sectors = 0;
    int ports = 0;
    int skipped = 0;  // rows that do not hold what their format says (a number out of range, a stray field)
    std::int32_t stamp = 0;
};

// Loads refinecim.txt of the game folder through the store (bar from 17 to 70). Pending events
// run while it loads (at most every few milliseconds), so the window stays responsive.
CimLoad updateMORVA(const std::string& gameFolder, GameStore& store, int universeSize, UserSide& user);

// One port report line: "    2 - 2520 100%    850 100% - 2380 100%". False when it does not
// hold the seven fields.
bool ParseCimPortLine(std::string_view line, GameStore::CimPort& port, int universeSize = 32767);

}  // namespace morva
