// What frmPaired decides without its window: the start checks, the products a pair of ports
// calls for, and what the game database tells about the ports. A headless run uses the same.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morva::trading {

struct FormMessage {
    std::string title;
    std::string text;
    int focus = 0;  // 1 the first sector, 2 the second, 0 none
};

// The checks of "&OK", in their order; nothing when the run may start.
std::optional<FormMessage> CheckPairedForm(const std::string& port1, const std::string& port2,
                                           const std::string& amount);

// The products (port 1 buys, port 2 buys) for two port classes: the six rules in order, the
// last that holds deciding; {0, 0} when none holds. A class not known buys nothing.
std::pair<int, int> PairProducts(std::optional<int> class1, std::optional<int> class2);

// PairProducts for the ports the game database knows at two sectors as typed in the form's boxes
// ({0, 0} when a box holds no sector). The form and a headless run choose the products so.
std::pair<int, int> PairProductsAt(const std::string& gameDb, const std::string& port1, const std::string& port2);

// The check of the products "&OK" starts with: both chosen and not the same; nothing when fine.
std::optional<FormMessage> CheckPairedProducts(int port1Product, int port2Product);

// The port class (Port.Type) of a sector; nothing without a row, a null Type or a database.
std::optional<int> PortClass(const std::string& gameDb, int sector);
// The second-sector list of the single-hop form: the warps of the sector, in order, that have a
// port of a class other than 0. Empty when the sector itself has no port or no warp row.
std::vector<int> AdjacentPortSectors(const std::string& gameDb, int sector);

}  // namespace morva::trading
