#include "cls_twofish.h"

#include <cstring>
#include <limits>

namespace fendra {
namespace {

constexpr int kBlock = Twofish::kBlockBytes;
constexpr int kLengthBytes = 4;  // the envelope's little-endian length in front of the data

}  // namespace

void clsTwofish::bKey(int32_t lMinKeyLength, const uint8_t* key, int32_t length) {
    if (!key || length < 0) return;

    // Padding and cutting are both judged by the bit count of the key as passed in.
    const int64_t bits = int64_t(length) * 8;
    int64_t size = length;
    if (bits < lMinKeyLength) size = lMinKeyLength / 8;
    if (bits > 256)
        size = 32;
    else if (bits > 192 && bits < 256)
        size = 24;
    else if (bits > 128 && bits < 192)
        size = 16;
    else if (bits > 64 && bits < 128)
        size = 8;

    // Number of 64-bit words, rounded half to even (12 bytes make 2 words, 11 make 1).
    int64_t words = size / 8;
    const int64_t rest = size % 8;
    if (rest > 4 || (rest == 4 && (words & 1))) ++words;
    // A key under one word is made one word long; a minimum length beyond 256 bits can only add
    // zero bytes past the 32 the schedule takes, so such a key stays a 256-bit key.
    if (words < 1) words = 1;
    if (words > 4) words = 4;

    uint8_t material[32] = {};
    int64_t copy = length;
    if (copy > size) copy = size;
    if (copy > words * 8) copy = words * 8;
    std::memcpy(material, key, static_cast<size_t>(copy));
    cipher_.SetKey(material, static_cast<int>(words));
    volatile uint8_t* wipe = material;
    for (size_t i = 0; i < sizeof material; ++i) wipe[i] = 0;
}

void clsTwofish::EnsureKey() {
    if (cipher_.HasKey()) return;
    static constexpr uint8_t zeroKey[16] = {};
    cipher_.SetKey(zeroKey, 2);
}

int32_t clsTwofish::bEncrypt(const uint8_t* input, int32_t length, uint8_t* output, int32_t capacity) {
    if (!input || length < 0) return -1;
    const int64_t total = (int64_t(length) + kLengthBytes + kBlock - 1) / kBlock * kBlock;
    if (total > std::numeric_limits<int32_t>::max()) return -1;
    EnsureKey();
    if (!output || capacity < total) return static_cast<int32_t>(total);

    uint8_t block[kBlock] = {};
    const uint32_t n = static_cast<uint32_t>(length);
    block[0] = uint8_t(n);
    block[1] = uint8_t(n >> 8);
    block[2] = uint8_t(n >> 16);
    block[3] = uint8_t(n >> 24);
    int64_t pos = length < kBlock - kLengthBytes ? length : kBlock - kLengthBytes;
    std::memcpy(block + kLengthBytes, input, static_cast<size_t>(pos));
    cipher_.EncryptBlock(block, output);
    uint8_t* out = output + kBlock;
    // Whole blocks straight from the input, the tail padded with zeros.
    for (; length - pos >= kBlock; pos += kBlock, out += kBlock) cipher_.EncryptBlock(input + pos, out);
    if (pos < length) {
        std::memset(block, 0, sizeof block);
        std::memcpy(block, input + pos, static_cast<size_t>(length - pos));
        cipher_.EncryptBlock(block, out);
    }
    return static_cast<int32_t>(total);
}

int32_t clsTwofish::bDecrypt(const uint8_t* input, int32_t length, uint8_t* output, int32_t capacity) {
    if (!input || length <= 0 || length % kBlock != 0) return -1;
    EnsureKey();

    uint8_t block[kBlock];
    cipher_.DecryptBlock(input, block);
    const int32_t n = static_cast<int32_t>(uint32_t(block[0]) | uint32_t(block[1]) << 8 |
                                           uint32_t(block[2]) << 16 | uint32_t(block[3]) << 24);
    // A wrong key shows as a length that does not fit.
    if (n < 1 || n > length - kLengthBytes) return -1;
    if (!output || capacity < n) return n;

    int32_t done = n < kBlock - kLengthBytes ? n : kBlock - kLengthBytes;
    std::memcpy(output, block + kLengthBytes, static_cast<size_t>(done));
    const uint8_t* in = input + kBlock;
    for (; n - done >= kBlock; done += kBlock, in += kBlock) cipher_.DecryptBlock(in, output + done);
    if (done < n) {
        cipher_.DecryptBlock(in, block);
        std::memcpy(output + done, block, static_cast<size_t>(n - done));
    }
    return n;
}

}  // namespace fendra
