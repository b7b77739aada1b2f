// Paired ports and evil pairs: the four result files in the game folder and the rows of the
// windows that list them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace morva::analysis {

class PathArrays;

enum class PairKind { EquipmentOrganic, FuelEquipment, FuelOrganic, Evil };

// "EquipmentOrganic.txt", "FuelEquipment.txt", "FuelOrganic.txt", "EvilPairs.txt".
const char* PairFileName(PairKind kind);

// The SQL of one kind: six SELECTs, one a warp column, joined by UNION.
std::string PairQuery(PairKind kind);

// The lines of one kind as the result file holds them (without line ends).
std::vector<std::string> PairLines(const std::string& gameDb, PairKind kind,
                                   const std::function<void()>& events = {});

// Writes the three paired-port files into gameFolder, rebuilds the warp array and computes the
// distances from currentSector (set to "1" when it is empty or not a number). progress(value)
// gets 70, 78, 86 and 92. False when a file cannot be written.
bool PopulatePairedPorts(const std::string& gameDb, const std::string& gameFolder, int universeSize,
                         std::string& currentSector, PathArrays& arrays,
                         const std::function<void(int)>& progress = {}, const std::function<void()>& events = {});
// Writes EvilPairs.txt; progress gets 94 and 97.
bool PopulateEvilPairs(const std::string& gameDb, const std::string& gameFolder,
                       const std::function<void(int)>& progress = {}, const std::function<void()>& events = {});

// A result file's lines; empty when it is missing.
std::vector<std::string> ReadPairFile(const std::string& gameFolder, PairKind kind);

// The filter boxes: an empty box lets every row pass.
struct PairFilter {
    std::optional<long long> amount;
    std::optional<long long> percent;
};

// The grid rows of one file's lines. Basic view: port 1, port 2, minimum amount, minimum
// percentage with "%", distance of port 1's sector. Advanced view: the fields as written (ten,
// or six for evil pairs). An unknown (empty) amount makes the minimum unknown, shown empty; an
// unknown value never passes a minimum that is set.
std::vector<std::vector<std::string>> PairRows(const std::vector<std::string>& lines, bool evil, bool advanced,
                                               const PairFilter& filter,
                                               const std::function<std::string(int)>& distanceText);

// Column captions of a grid; tab 1..3 for the paired-port kinds, 0 for evil pairs.
std::vector<std::string> PairColumns(int tab, bool advanced);

// The sector before the first "(" of a grid's first column, trimmed; empty without "(".
std::string PortSectorOf(const std::string& cell);

// The number a cell starts with (0 when it starts with none): the grids sort by it.
long long LeadingNumber(const std::string& cell);

// Print title and header line of a paired-port tab (1..3) or of the evil pairs (0).
const char* PairReportTitle(int tab);
const char* PairReportHeader(int tab);

}  // namespace morva::analysis
