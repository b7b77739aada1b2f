// The receive path: bytes off the socket through CITelnet and the stream engine into a game
// database (an in-memory copy of the template, fresh for each input) and the Message Center (with keys set, so enciphered lines are deciphered), cut into
// chunks of random sizes, with a random universe size. Input: two bytes of
// universe size, two bytes seeding the chunk sizes, then the bytes the server sends.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "fuzz_common.h"
#include "messaging/fendra_loader.h"
#include "messaging/message_center.h"
#include "session/ci_telnet.h"
#include "session/session_ports.h"
#include "stream_engine.h"
#include "user_side.h"

namespace {

using namespace morva;

// Every member of UserSide has a harmless default; a CIM capture begun is noted, since only
// then does a run leave files behind.
class QuietUser : public UserSide {
public:
    void SetCaptureFile(const std::string& path) override {
        if (!path.empty()) wroteFiles = true;
    }
    bool wroteFiles = false;
};

// A shown Message Center that drops its lines, so every message goes the whole way.
class QuietCenter : public MessageCenterView {
public:
    bool Visible() const override { return true; }
    void Write(int, const std::string&, const std::string&) override {}
};

const std::shared_ptr<FendraLibrary>& Fendra() {
    static const std::shared_ptr<FendraLibrary> library = FendraLibrary::Load(MORVA_PROGRAM_DIR);
    return library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const int universe = fuzz::UniverseFromBytes(data, size);
    const unsigned seed = (data[2] << 8) | data[3];
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
    static const std::string folder = fuzz::RunFolder().string();
    // Each input starts from the template's content in memory: no file copied, opened or
    // written per input.
    static const std::string databasePath = (fuzz::RunFolder() / "in-memory game database").string();
    {
        ProgramState state;
        QuietUser user;
        RecordingSocket socket;
        RecordingTerminal terminal;
        CITelnet telnet;
        StreamEngine engine(state, user);
        state.game.universeSize = universe;
        state.game.gameFolder = folder;
        state.game.gameDatabasePath = databasePath;
        fuzz::MemoryGame::Get().Lend(engine.Store(), state.game.gameDatabasePath);
        telnet.Create(&socket, &terminal);
        engine.Attach(telnet, socket, terminal);
        state.game.fedCommKey = "00112233445566778899AABBCCDDEEFF";
        state.game.privateKey = "FFEEDDCCBBAA99887766554433221100";
        QuietCenter center;
        Messaging messaging(state, Fendra());
        messaging.SetView(&center);
        messaging.Attach(engine.Hooks(), [&engine](const std::string& text) { engine.Send(text); });
        // Chunks of 1 up to 2^k bytes, k from the seed (single bytes to whole screens), over a
        // stretch of 1 KB placed by the seed; elsewhere chunks of up to 4 KB. Small chunks all
        // through an input of 8 KB made it cost forty times one in large chunks.
        constexpr std::size_t kStretch = 1024;
        std::minstd_rand rng(seed + 1);
        const std::size_t most = std::size_t{1} << (seed % 13);
        const std::size_t start = bytes.size() > kStretch ? rng() % (bytes.size() - kStretch + 1) : 0;
        std::uniform_int_distribution<std::size_t> small(1, most), large(1, 4096);
        static std::string piece;  // one buffer for every chunk of every input
        for (std::size_t p = 0; p < bytes.size();) {
            std::size_t n = p >= start && p < start + kStretch ? small(rng) : large(rng);
            if (p < start) n = std::min(n, start - p);
            piece.assign(bytes, p, n);
            engine.DataArrival(piece);
            p += n;
        }
        engine.Finish();
        fuzz::MemoryGame::Get().TakeBack(engine.Store(), universe);
        if (user.wroteFiles) fuzz::EmptyRunFolder();
    }
    return 0;
}
