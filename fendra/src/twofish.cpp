#include "twofish.h"

#include <cstring>

namespace fendra {
namespace {

inline uint32_t Rol(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
inline uint32_t Ror(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }
inline uint8_t Byte(uint32_t x, int i) { return static_cast<uint8_t>(x >> (8 * i)); }

inline uint32_t LoadLe(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void StoreLe(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Multiplication in GF(2^8) modulo the given 9-bit polynomial.
constexpr uint8_t GfMul(uint8_t a, uint8_t b, unsigned poly) {
    unsigned x = a, r = 0;
    for (; b; b >>= 1) {
        if (b & 1) r ^= x;
        x <<= 1;
        if (x & 0x100) x ^= poly;
    }
    return static_cast<uint8_t>(r);
}

constexpr unsigned kMdsPoly = 0x169;  // x^8 + x^6 + x^5 + x^3 + 1
constexpr unsigned kRsPoly = 0x14D;   // x^8 + x^6 + x^3 + x^2 + 1

constexpr uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B},
    {0x5B, 0xEF, 0xEF, 0x01},
    {0xEF, 0x5B, 0x01, 0xEF},
    {0xEF, 0x01, 0xEF, 0x5B},
};

constexpr uint8_t kRs[4][8] = {
    {0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
    {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
    {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
    {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03},
};

// The 4-bit substitutions t0..t3 that define q0 and q1.
constexpr uint8_t kQt[2][4][16] = {
    {{0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
     {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
     {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
     {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA}},
    {{0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
     {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
     {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
     {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA}},
};

constexpr uint8_t Ror4(uint8_t x) { return static_cast<uint8_t>(((x >> 1) | (x << 3)) & 0xF); }

constexpr uint8_t QPermute(const uint8_t (&t)[4][16], uint8_t x) {
    uint8_t a = x >> 4, b = x & 0xF;
    uint8_t a1 = a ^ b, b1 = (a ^ Ror4(b) ^ (a << 3)) & 0xF;
    uint8_t a2 = t[0][a1], b2 = t[1][b1];
    uint8_t a3 = a2 ^ b2, b3 = (a2 ^ Ror4(b2) ^ (a2 << 3)) & 0xF;
    uint8_t a4 = t[2][a3], b4 = t[3][b3];
    return static_cast<uint8_t>(b4 << 4 | a4);
}

// Which permutation each byte passes through in each layer of h, outermost (k = 4) first; the
// last row is the layer every key size has, the final q lives in the MDS tables.
constexpr int kLayerQ[4][4] = {
    {1, 0, 0, 1},  // with list word 3
    {1, 1, 0, 0},  // with list word 2
    {0, 1, 0, 1},  // with list word 1
    {0, 0, 1, 1},  // with list word 0
};
constexpr int kFinalQ[4] = {1, 0, 1, 0};

// The key-independent tables: the permutations q0 and q1, and each final q folded with one MDS
// column. Built by the compiler, so no object builds them again.
struct FixedTables {
    uint8_t q[2][256] = {};
    uint32_t mds[4][256] = {};
};

constexpr FixedTables MakeFixedTables() {
    FixedTables t;
    for (int i = 0; i < 256; ++i) {
        t.q[0][i] = QPermute(kQt[0], static_cast<uint8_t>(i));
        t.q[1][i] = QPermute(kQt[1], static_cast<uint8_t>(i));
    }
    for (int col = 0; col < 4; ++col) {
        for (int i = 0; i < 256; ++i) {
            const uint8_t y = t.q[kFinalQ[col]][i];
            uint32_t z = 0;
            for (int row = 0; row < 4; ++row) z |= uint32_t(GfMul(kMds[row][col], y, kMdsPoly)) << (8 * row);
            t.mds[col][i] = z;
        }
    }
    return t;
}

constexpr FixedTables kFixed = MakeFixedTables();
constexpr const uint8_t (&kQ)[2][256] = kFixed.q;
constexpr const uint32_t (&kMdsQ)[4][256] = kFixed.mds;

void Wipe(void* p, size_t n) {
    volatile uint8_t* v = static_cast<volatile uint8_t*>(p);
    while (n--) *v++ = 0;
}

}  // namespace

Twofish::Twofish() {
    std::memset(subkeys_, 0, sizeof subkeys_);
    std::memset(sbox_, 0, sizeof sbox_);
}

Twofish::~Twofish() {
    Wipe(subkeys_, sizeof subkeys_);
    Wipe(sbox_, sizeof sbox_);
}

// h with list words L[0..words-1]; for one word only the last layer runs.
uint32_t Twofish::H(uint32_t x, const uint32_t* list, int words) const {
    uint8_t y[4] = {Byte(x, 0), Byte(x, 1), Byte(x, 2), Byte(x, 3)};
    for (int layer = 4 - words; layer < 4; ++layer) {
        uint32_t l = list[3 - layer];
        for (int j = 0; j < 4; ++j) y[j] = kQ[kLayerQ[layer][j]][y[j]] ^ Byte(l, j);
    }
    return kMdsQ[0][y[0]] ^ kMdsQ[1][y[1]] ^ kMdsQ[2][y[2]] ^ kMdsQ[3][y[3]];
}

bool Twofish::SetKey(const uint8_t* key, int words) {
    if (!key || words < 1 || words > 4) return false;
    uint32_t even[4] = {}, odd[4] = {}, sboxKey[4] = {};
    for (int i = 0; i < words; ++i) {
        even[i] = LoadLe(key + 8 * i);
        odd[i] = LoadLe(key + 8 * i + 4);
        // Reed-Solomon code of the i-th 64-bit key word; the list runs in reverse order.
        uint32_t s = 0;
        for (int row = 0; row < 4; ++row) {
            uint8_t acc = 0;
            for (int c = 0; c < 8; ++c) acc ^= GfMul(kRs[row][c], key[8 * i + c], kRsPoly);
            s |= uint32_t(acc) << (8 * row);
        }
        sboxKey[words - 1 - i] = s;
    }

    constexpr uint32_t rho = 0x01010101;
    for (uint32_t i = 0; i < 20; ++i) {
        uint32_t a = H(2 * i * rho, even, words);
        uint32_t b = Rol(H((2 * i + 1) * rho, odd, words), 8);
        subkeys_[2 * i] = a + b;
        subkeys_[2 * i + 1] = Rol(a + 2 * b, 9);
    }

    // Expand g: each byte position's whole q chain with the S-box key, folded with its MDS column.
    for (int j = 0; j < 4; ++j) {
        for (int v = 0; v < 256; ++v) {
            uint8_t y = static_cast<uint8_t>(v);
            for (int layer = 4 - words; layer < 4; ++layer)
                y = kQ[kLayerQ[layer][j]][y] ^ Byte(sboxKey[3 - layer], j);
            sbox_[j][v] = kMdsQ[j][y];
        }
    }
    Wipe(even, sizeof even);
    Wipe(odd, sizeof odd);
    Wipe(sboxKey, sizeof sboxKey);
    keyed_ = true;
    return true;
}

#define FENDRA_G0(x) (s0[Byte(x, 0)] ^ s1[Byte(x, 1)] ^ s2[Byte(x, 2)] ^ s3[Byte(x, 3)])
// g of the word rotated left by 8, without the rotation.
#define FENDRA_G1(x) (s0[Byte(x, 3)] ^ s1[Byte(x, 0)] ^ s2[Byte(x, 1)] ^ s3[Byte(x, 2)])

void Twofish::EncryptBlock(const uint8_t* in, uint8_t* out) const {
    const uint32_t *s0 = sbox_[0], *s1 = sbox_[1], *s2 = sbox_[2], *s3 = sbox_[3];
    const uint32_t* k = subkeys_;
    uint32_t r0 = LoadLe(in) ^ k[0], r1 = LoadLe(in + 4) ^ k[1];
    uint32_t r2 = LoadLe(in + 8) ^ k[2], r3 = LoadLe(in + 12) ^ k[3];
    for (int round = 0; round < 16; round += 2) {
        const uint32_t* rk = k + 8 + 2 * round;
        uint32_t t0 = FENDRA_G0(r0), t1 = FENDRA_G1(r1);
        r2 = Ror(r2 ^ (t0 + t1 + rk[0]), 1);
        r3 = Rol(r3, 1) ^ (t0 + 2 * t1 + rk[1]);
        t0 = FENDRA_G0(r2);
        t1 = FENDRA_G1(r3);
        r0 = Ror(r0 ^ (t0 + t1 + rk[2]), 1);
        r1 = Rol(r1, 1) ^ (t0 + 2 * t1 + rk[3]);
    }
    StoreLe(out, r2 ^ k[4]);
    StoreLe(out + 4, r3 ^ k[5]);
    StoreLe(out + 8, r0 ^ k[6]);
    StoreLe(out + 12, r1 ^ k[7]);
}

void Twofish::DecryptBlock(const uint8_t* in, uint8_t* out) const {
    const uint32_t *s0 = sbox_[0], *s1 = sbox_[1], *s2 = sbox_[2], *s3 = sbox_[3];
    const uint32_t* k = subkeys_;
    uint32_t r2 = LoadLe(in) ^ k[4], r3 = LoadLe(in + 4) ^ k[5];
    uint32_t r0 = LoadLe(in + 8) ^ k[6], r1 = LoadLe(in + 12) ^ k[7];
    for (int round = 14; round >= 0; round -= 2) {
        const uint32_t* rk = k + 8 + 2 * round;
        uint32_t t0 = FENDRA_G0(r2), t1 = FENDRA_G1(r3);
        r0 = Rol(r0, 1) ^ (t0 + t1 + rk[2]);
        r1 = Ror(r1 ^ (t0 + 2 * t1 + rk[3]), 1);
        t0 = FENDRA_G0(r0);
        t1 = FENDRA_G1(r1);
        r2 = Rol(r2, 1) ^ (t0 + t1 + rk[0]);
        r3 = Ror(r3 ^ (t0 + 2 * t1 + rk[1]), 1);
    }
    StoreLe(out, r0 ^ k[0]);
    StoreLe(out + 4, r1 ^ k[1]);
    StoreLe(out + 8, r2 ^ k[2]);
    StoreLe(out + 12, r3 ^ k[3]);
}

#undef FENDRA_G0
#undef FENDRA_G1

}  // namespace fendra
