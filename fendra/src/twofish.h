// The Twofish block cipher: 128-bit blocks, 16 rounds, keys of 1 to 4 words of 64 bits.
// Full keying: the key-dependent S-boxes are expanded into four 32-bit tables when the key is set.
#pragma once

#include <cstdint>

namespace fendra {

class Twofish {
public:
    static constexpr int kBlockBytes = 16;

    Twofish();
    ~Twofish();
    Twofish(const Twofish&) = delete;
    Twofish& operator=(const Twofish&) = delete;

    // key holds 8 * words bytes; words is 1, 2, 3 or 4 (64-, 128-, 192- or 256-bit key).
    // Any other word count is refused and leaves the key as it was.
    bool SetKey(const uint8_t* key, int words);
    bool HasKey() const { return keyed_; }

    // in and out may be the same buffer.
    void EncryptBlock(const uint8_t* in, uint8_t* out) const;
    void DecryptBlock(const uint8_t* in, uint8_t* out) const;

private:
    uint32_t H(uint32_t x, const uint32_t* list, int words) const;

    // Key-dependent state.
    uint32_t subkeys_[40];
    uint32_t sbox_[4][256];
    bool keyed_ = false;
};

}  // namespace fendra
