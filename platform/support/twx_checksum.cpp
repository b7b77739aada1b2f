/*
 * Computes and checks a whole-file XOR checksum stored as a 4-byte little-endian word at byte 32
 * of the file. XorWords reads the file in 64 KiB chunks and XORs each 4-byte word; the update path
 * leaves the stored word out and writes the result back, while the confirm path includes it. When
 * the stored word equals the XOR of the others, the two cancel, so confirmCRCinTWXFile returns 0
 * for a consistent file. Both functions return 0xFFFFFFFF on any failure.
 */
#include <cstdio>
#include <cstring>

#include "morva_support.h"

namespace {

constexpr long kChecksumOffset = 32;
constexpr uint32_t kFailed = 0xFFFFFFFFu;

uint32_t LoadLittle(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// XOR of the file's 4-byte words (a short last word padded with zero bytes); the word at the
// checksum offset counts as zero unless includeStored. False when unreadable or too short.
bool XorWords(std::FILE* f, bool includeStored, uint32_t& result) {
    unsigned char buffer[64 * 1024];
    uint32_t x = 0;
    long offset = 0;
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // A short tail is zero-padded up to a whole word, so the trailing bytes AB CD EF count as
        // 0x00EFCDAB.
        if (got % 4 != 0) std::memset(buffer + got, 0, 4 - got % 4);
        for (size_t i = 0; i < got; i += 4) {
            // Chunk sizes are multiples of 4 until the last read, so word boundaries always land
            // on the checksum offset.
            if (!includeStored && offset + static_cast<long>(i) == kChecksumOffset) continue;
            x ^= LoadLittle(buffer + i);
        }
        offset += static_cast<long>(got);
    }
    // A file must reach past the stored word, which means at least 36 bytes.
    if (std::ferror(f) || offset < kChecksumOffset + 4) return false;
    result = x;
    return true;
}

}  // namespace

extern "C" {

uint32_t updateCRCinTWXFile(const char* path) {
    if (!path) return kFailed;
    std::FILE* f = std::fopen(path, "r+b");
    if (!f) return kFailed;
    uint32_t sum = 0;
    bool ok = XorWords(f, false, sum);
    if (ok) {
        const unsigned char bytes[4] = {static_cast<unsigned char>(sum), static_cast<unsigned char>(sum >> 8),
                                        static_cast<unsigned char>(sum >> 16), static_cast<unsigned char>(sum >> 24)};
        // In update mode, C requires a positioning call between reading and writing, and this
        // fseek is that call.
        ok = std::fseek(f, kChecksumOffset, SEEK_SET) == 0 && std::fwrite(bytes, 1, 4, f) == 4;
    }
    // Buffered writes can fail at close, so a failed fclose also reports failure.
    if (std::fclose(f) != 0) ok = false;
    return ok ? sum : kFailed;
}

uint32_t confirmCRCinTWXFile(const char* path) {
    if (!path) return kFailed;
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return kFailed;
    uint32_t x = 0;
    const bool ok = XorWords(f, true, x);
    std::fclose(f);
    return ok ? x : kFailed;
}

}  // extern "C"
