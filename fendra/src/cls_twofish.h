// clsTwofish: a key set once, then byte arrays enciphered and deciphered in ECB mode inside a
// length envelope. Other players' copies read what this one writes, so the key rules and the
// envelope are a wire format.
#pragma once

#include <cstdint>

#include "twofish.h"

namespace fendra {

// Values for lMinKeyLength. 196 (not 192) is the historic value; it pads to 24 bytes all the same.
enum KeyLengths : int32_t { b256 = 256, b196 = 196, b128 = 128, b64 = 64 };

class clsTwofish {
public:
    // key nullptr or a negative length: an array without elements, the key stays as it was.
    void bKey(int32_t lMinKeyLength, const uint8_t* key, int32_t length);

    // Result length, or -1 for the empty result. The result is written only when output is not
    // null and capacity is at least its length. Input and output must not overlap.
    int32_t bEncrypt(const uint8_t* input, int32_t length, uint8_t* output, int32_t capacity);
    int32_t bDecrypt(const uint8_t* input, int32_t length, uint8_t* output, int32_t capacity);

private:
    void EnsureKey();
    Twofish cipher_;
};

}  // namespace fendra
