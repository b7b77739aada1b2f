// The CIM parse: the input (after two bytes of universe size) is written as cim4.txt, boiled down
// by RepairCIM and loaded by updateMORVA into a fresh game database.
#include <cstdint>
#include <fstream>
#include <string>

#include "cim.h"
#include "fuzz_common.h"
#include "game_store.h"
#include "user_side.h"

namespace {

using namespace morva;

// Every member of UserSide has a harmless default.
class QuietUser : public UserSide {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int universe = fuzz::UniverseFromBytes(data, size);
    const std::string db = fuzz::FreshDatabase();
    const std::string folder = fuzz::RunFolder().string();
    {
        std::ofstream out(fuzz::RunFolder() / "cim4.txt", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data) + 2, static_cast<std::streamsize>(size - 2));
    }
    if (RepairCIM(folder)) {
        GameStore store;
        store.SetPath(db);
        QuietUser user;
        updateMORVA(folder, store, universe, user);
        store.Close();
    }
    fuzz::CheckInvariants(db, universe);
    return 0;
}
