/*
 * Checks the TWX checksum pair against a checksum worked out by hand. The checksum is a
 * per-byte-lane XOR over the whole file, skipping bytes 32 to 35, where the update call stores the
 * result little-endian. The confirm call gives 0 for a matching file. A changed byte shows up only
 * in its own lane's bits. Missing, null or too-short paths give all ones.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "morva_support.h"

namespace {

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("twx_sum_") + name)).string();
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The checksum worked out by hand over bytes: each byte lane XORed on its own.
uint32_t LaneXor(const std::string& bytes) {
    uint8_t lane[4] = {0, 0, 0, 0};
    // Bytes 32 to 35 are left out because they hold the stored checksum itself.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (i < 32 || i >= 36) lane[i % 4] ^= static_cast<uint8_t>(bytes[i]);
    // lane[3] is widened to uint32_t first because a uint8_t promotes to int, and shifting a value
    // of 128 or more left by 24 would overflow int.
    return lane[0] | lane[1] << 8 | lane[2] << 16 | static_cast<uint32_t>(lane[3]) << 24;
}

TEST(TwxChecksum, StoredLittleEndianAndConfirmed) {
    std::string bytes(256 + 96 * 3, '\0');
    // Fills 544 bytes with a varied pattern, so every lane gets many different bytes.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 37 + 11) & 0xFF);
    bytes[32] = bytes[33] = bytes[34] = bytes[35] = '\x5A';  // stale value: ignored by update
    const std::string path = TempPath("ok.twx");
    Write(path, bytes);
    const uint32_t expected = LaneXor(bytes);
    ASSERT_NE(expected, 0u);
    EXPECT_EQ(updateCRCinTWXFile(path.c_str()), expected);
    const std::string after = Read(path);
    EXPECT_EQ(static_cast<uint8_t>(after[32]), expected & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(after[35]), expected >> 24);
    EXPECT_EQ(after.substr(36), bytes.substr(36));
    EXPECT_EQ(confirmCRCinTWXFile(path.c_str()), 0u);

    // Any change anywhere, also only in the high half of a word, is caught.
    std::string changed = after;
    // Byte 354 lies in lane 2 (354 % 4 == 2), so only bits 16 to 23 of the result can change.
    changed[256 + 96 + 2] ^= 0x01;
    Write(path, changed);
    EXPECT_NE(confirmCRCinTWXFile(path.c_str()), 0u);
    // The low 16 bits stay zero, which shows the difference lands in the high half of the word.
    EXPECT_EQ(confirmCRCinTWXFile(path.c_str()) & 0xFFFFu, 0u);
    std::remove(path.c_str());
}

TEST(TwxChecksum, UnreadableOrShortFiles) {
    const std::string missing = TempPath("missing.twx");
    std::remove(missing.c_str());
    EXPECT_EQ(confirmCRCinTWXFile(missing.c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(updateCRCinTWXFile(missing.c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(confirmCRCinTWXFile(nullptr), 0xFFFFFFFFu);
    const std::string shortFile = TempPath("short.twx");
    // Twenty bytes end before the checksum field at bytes 32 to 35.
    Write(shortFile, std::string(20, '\0'));
    EXPECT_EQ(confirmCRCinTWXFile(shortFile.c_str()), 0xFFFFFFFFu);
    EXPECT_EQ(updateCRCinTWXFile(shortFile.c_str()), 0xFFFFFFFFu);
    std::remove(shortFile.c_str());
}

}  // namespace
