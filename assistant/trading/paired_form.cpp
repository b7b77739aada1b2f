/*
 * Keeps the paired-port decisions as free functions. CheckPairedForm and CheckPairedProducts each
 * return the first message that blocks a start, and PairProducts picks the two products from two
 * port classes. PortClass and AdjacentPortSectors read the game database, and PairProductsAt
 * passes the form's sector text through PortClass into PairProducts. Each database reader opens
 * its own read-only connection per call and answers empty when there is no path, no row, or a
 * thrown exception.
 */
#include "paired_form.h"

#include "haggle.h"
#include "sqlite_db.h"
#include "text_util.h"

namespace morva::trading {

std::optional<FormMessage> CheckPairedForm(const std::string& port1, const std::string& port2,
                                           const std::string& amount) {
    // Each box is trimmed first, so a box of only spaces counts as empty and " 12 " is checked as
    // 12.
    const std::string_view a = text::Trim(port1), b = text::Trim(port2), n = text::Trim(amount);
    // Empty boxes are reported before any number check, in box order. Only the two sector messages
    // carry a focus (1 or 2); the amount message keeps focus 0.
    if (a.empty()) return FormMessage{"Enter Sector Number", "Please enter 1st Sector to pair port trade at", 1};
    if (b.empty()) return FormMessage{"Enter Sector Number", "Please enter 2nd Sector to pair port trade at", 2};
    if (n.empty()) return FormMessage{"ATTENTION", "Please enter the Number of Times to Pair Port"};
    // Sectors must lie in 1..32767, while the run count may be 0. The refusal text is appended to
    // a prefix that names the box.
    if (auto why = text::WholeNumberRefusal(a, 1, 32767)) return FormMessage{"ATTENTION", "Port #1 " + *why};
    if (auto why = text::WholeNumberRefusal(b, 1, 32767)) return FormMessage{"ATTENTION", "Port #2 " + *why};
    if (auto why = text::WholeNumberRefusal(n, 0, 2147483647))
        return FormMessage{"ATTENTION", "The Number of Times to Pair Port " + *why};
    return std::nullopt;
}

std::pair<int, int> PairProducts(std::optional<int> class1, std::optional<int> class2) {
    // An unknown class buys no product, so a port without a class satisfies no rule and the result
    // falls to {0, 0}.
    auto buys = [](std::optional<int> c, int product) { return c && automation::ClassBuys(*c, product); };
    struct Rule {
        int first, second;  // port 1 buys `first` and not `second`; port 2 buys `second` and not `first`
    };
    static const Rule kRules[] = {{1, 2}, {2, 1}, {3, 1}, {1, 3}, {3, 2}, {2, 3}};
    std::pair<int, int> chosen{0, 0};
    // There is no break, so every rule is tested and a later match overwrites an earlier one.
    // Suppose class 1 buys products 1 and 3 but not 2, and class 2 buys only 2. Then both {1, 2}
    // and {3, 2} hold, and {3, 2} is returned.
    for (const Rule& r : kRules) {
        if (buys(class1, r.first) && !buys(class1, r.second) && buys(class2, r.second) && !buys(class2, r.first))
            chosen = {r.first, r.second};
    }
    return chosen;
}

std::pair<int, int> PairProductsAt(const std::string& gameDb, const std::string& port1, const std::string& port2) {
    // Text that is not a whole number in 1..32767 gives {0, 0} without touching the database. Each
    // of the two PortClass calls opens the database on its own.
    const auto s1 = text::ToWholeIn(port1, 1, 32767), s2 = text::ToWholeIn(port2, 1, 32767);
    if (!s1 || !s2) return {0, 0};
    return PairProducts(PortClass(gameDb, static_cast<int>(*s1)), PortClass(gameDb, static_cast<int>(*s2)));
}

std::optional<FormMessage> CheckPairedProducts(int port1Product, int port2Product) {
    // Without them the run sells at port 1 and buys what neither port wants.
    if (port1Product < 1 || port1Product > 3 || port2Product < 1 || port2Product > 3)
        return FormMessage{"Choose Products",
                           "Please choose what each port is Buying: the game database knows no port classes "
                           "of these two sectors that trade with each other"};
    // Equality is tested only after the range check, so two zeros get the "choose" message rather
    // than the "different" one.
    if (port1Product == port2Product)
        return FormMessage{"Choose Products", "The two ports must be Buying different products"};
    return std::nullopt;
}

std::optional<int> PortClass(const std::string& gameDb, int sector) {
    // Any exception from opening, preparing or stepping also yields nothing, so a caller cannot
    // tell a missing row from a failed read.
    if (gameDb.empty()) return std::nullopt;
    try {
        sql::Database db = sql::Database::Open(gameDb, sql::OpenMode::ReadOnly);
        sql::Statement st = db.Prepare("SELECT Type FROM Port WHERE Sector = ?");
        st.Bind(1, sector);
        if (!st.Step() || st.IsNull(0)) return std::nullopt;
        return st.ColumnInt(0);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::vector<int> AdjacentPortSectors(const std::string& gameDb, int sector) {
    std::vector<int> list;
    if (gameDb.empty()) return list;
    try {
        sql::Database db = sql::Database::Open(gameDb, sql::OpenMode::ReadOnly);
        sql::Statement own = db.Prepare("SELECT 1 FROM Port WHERE Sector = ?");
        own.Bind(1, sector);
        // This checks only that the sector itself has a Port row; its Type may be null or 0.
        if (!own.Step()) return list;
        sql::Statement warps =
            db.Prepare("SELECT WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM WarpUniverse WHERE Sector = ?");
        warps.Bind(1, sector);
        if (!warps.Step()) return list;
        sql::Statement port = db.Prepare("SELECT Type FROM Port WHERE Sector = ?");
        for (int i = 0; i < 6; ++i) {
            // A null warp column becomes 0 and is looked up as sector 0. It is listed only if a
            // row there has a nonzero Type.
            const int warp = warps.IsNull(i) ? 0 : warps.ColumnInt(i);
            // One prepared statement serves all six warps, reset before each new bind.
            port.Reset();
            port.Bind(1, warp);
            if (port.Step() && !port.IsNull(0) && port.ColumnInt(0) != 0) list.push_back(warp);
        }
    } catch (const std::exception&) {
        // A failure midway also drops the warps already found, so the list is either complete or
        // empty.
        list.clear();
    }
    return list;
}

}  // namespace morva::trading
