// The CIM parse: the input (after two bytes of universe size) is written as cim4.txt, boiled down
// by RepairCIM and loaded by updateMORVA into the template's content in memory.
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
    const std::string folder = fuzz::RunFolder().string();
    {
        // RepairCIM removes the refined file of the run before.
        std::ofstream out(fuzz::RunFolder() / kCimCaptureFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data) + 2, static_cast<std::streamsize>(size - 2));
    }
    GameStore store;
    fuzz::MemoryGame::Get().Lend(store, (fuzz::RunFolder() / "in-memory game database").string());
    if (RepairCIM(folder)) {
        QuietUser user;
        updateMORVA(folder, store, universe, user);
    }
    fuzz::MemoryGame::Get().TakeBack(store, universe);
    return 0;
}
