// fendra's bEncrypt/bDecrypt on 1 MiB through its C interface. With Crypto++ present, its Twofish
// in ECB mode on the same number of blocks runs beside it as the yardstick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "fendra/fendra.h"

#ifdef FENDRA_BENCH_COMPARE
#include <cryptopp/modes.h>
#include <cryptopp/twofish.h>
#endif

namespace {

// 1 MiB, 1,048,576 bytes.
constexpr int32_t kMessage = 1 << 20;
// The message plus 4 bytes, rounded up to whole 16-byte blocks: (1,048,576 + 4 + 15) / 16 * 16 =
// 1,048,592, that is 65,537 blocks.
constexpr int32_t kEnvelope = (kMessage + 4 + 15) / 16 * 16;
const uint8_t kKey[16] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                          0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};

// A fixed pattern, i * 31 + 7 cut to a byte, so every run enciphers the same text; i = 9 gives
// 286, stored as 30.
std::vector<uint8_t> Message() {
    std::vector<uint8_t> v(kMessage);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(i * 31 + 7);
    return v;
}

// The key is set once before the loop, so only encryption is timed; its result goes to
// DoNotOptimize so the call cannot be dropped.
void BM_FendraEncrypt1MiB(benchmark::State& state) {
    fendra_object* object = fendra_create(FENDRA_CLASS_TWOFISH);
    fendra_bKey(object, 128, kKey, sizeof kKey);
    auto in = Message();
    std::vector<uint8_t> out(kEnvelope);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fendra_bEncrypt(object, in.data(), kMessage, out.data(), kEnvelope));
        benchmark::ClobberMemory();
    }
    // Throughput counts message bytes, not envelope bytes, in every benchmark here, so their
    // figures compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessage);
    fendra_destroy(object);
}
BENCHMARK(BM_FendraEncrypt1MiB)->Unit(benchmark::kMillisecond);

void BM_FendraDecrypt1MiB(benchmark::State& state) {
    fendra_object* object = fendra_create(FENDRA_CLASS_TWOFISH);
    fendra_bKey(object, 128, kKey, sizeof kKey);
    auto in = Message();
    std::vector<uint8_t> sealed(kEnvelope), out(kMessage);
    // Sealed once before timing; each pass deciphers the same envelope, and the length it returns
    // must equal the message length.
    fendra_bEncrypt(object, in.data(), kMessage, sealed.data(), kEnvelope);
    for (auto _ : state) {
        int32_t n = fendra_bDecrypt(object, sealed.data(), kEnvelope, out.data(), kMessage);
        if (n != kMessage) state.SkipWithError("round trip failed");
        benchmark::ClobberMemory();
    }
    // Checked once after the loop, since every pass writes the same plain text.
    if (out != in) state.SkipWithError("round trip changed the text");
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessage);
    fendra_destroy(object);
}
BENCHMARK(BM_FendraDecrypt1MiB)->Unit(benchmark::kMillisecond);

// Times only key setup, repeated on one object.
void BM_FendraKey(benchmark::State& state) {
    fendra_object* object = fendra_create(FENDRA_CLASS_TWOFISH);
    for (auto _ : state) {
        fendra_bKey(object, 128, kKey, sizeof kKey);
        benchmark::ClobberMemory();
    }
    fendra_destroy(object);
}
BENCHMARK(BM_FendraKey);

#ifdef FENDRA_BENCH_COMPARE
// The same envelope bytes as fendra enciphers, so both do the same number of blocks.
std::vector<uint8_t> Envelope() {
    auto msg = Message();
    std::vector<uint8_t> env(kEnvelope, 0);
    // The message length goes into the first four bytes, low byte first: 1 << 20 gives 00 00 10
    // 00; the message follows and the tail stays zero.
    for (int i = 0; i < 4; ++i) env[i] = uint8_t(uint32_t(kMessage) >> (8 * i));
    std::copy(msg.begin(), msg.end(), env.begin() + 4);
    return env;
}

void BM_CryptoppEncrypt1MiB(benchmark::State& state) {
    // ECB enciphers each 16-byte block on its own, matching the per-block work being compared.
    CryptoPP::ECB_Mode<CryptoPP::Twofish>::Encryption ecb(kKey, sizeof kKey);
    auto env = Envelope();
    std::vector<uint8_t> out(kEnvelope);
    // Both must produce the same cipher text, or the comparison means nothing.
    {
        fendra_object* object = fendra_create(FENDRA_CLASS_TWOFISH);
        fendra_bKey(object, 128, kKey, sizeof kKey);
        auto msg = Message();
        std::vector<uint8_t> ours(kEnvelope);
        fendra_bEncrypt(object, msg.data(), kMessage, ours.data(), kEnvelope);
        fendra_destroy(object);
        // Compared before timing; a mismatch marks the benchmark failed, though the loop still
        // runs.
        ecb.ProcessData(out.data(), env.data(), kEnvelope);
        if (ours != out) state.SkipWithError("fendra and Crypto++ disagree");
    }
    for (auto _ : state) {
        ecb.ProcessData(out.data(), env.data(), kEnvelope);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessage);
}
BENCHMARK(BM_CryptoppEncrypt1MiB)->Unit(benchmark::kMillisecond);

void BM_CryptoppDecrypt1MiB(benchmark::State& state) {
    // Seals with its own encryptor; fendra plays no part in this benchmark.
    CryptoPP::ECB_Mode<CryptoPP::Twofish>::Encryption enc(kKey, sizeof kKey);
    CryptoPP::ECB_Mode<CryptoPP::Twofish>::Decryption dec(kKey, sizeof kKey);
    auto env = Envelope();
    std::vector<uint8_t> sealed(kEnvelope), out(kEnvelope);
    enc.ProcessData(sealed.data(), env.data(), kEnvelope);
    for (auto _ : state) {
        dec.ProcessData(out.data(), sealed.data(), kEnvelope);
        benchmark::ClobberMemory();
    }
    // Compared with the whole envelope, length prefix and padding included, because ECB decryption
    // returns every block.
    if (out != env) state.SkipWithError("round trip changed the text");
    state.SetBytesProcessed(int64_t(state.iterations()) * kMessage);
}
BENCHMARK(BM_CryptoppDecrypt1MiB)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
