// Deterministic random numbers for the practice universe.
// The standard distributions differ between library versions, so everything a
// seed decides goes through this generator and its own range mapping.
#pragma once

#include <cstdint>
#include <vector>

namespace practice {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}

    // splitmix64: tiny, fast, and the same on every platform.
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }

    // Uniform in [lo, hi], both inclusive; rejection keeps it unbiased.
    int Range(int lo, int hi) {
        if (hi <= lo) return lo;
        const std::uint64_t span = static_cast<std::uint64_t>(hi - lo) + 1;
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
        std::uint64_t v;
        do {
            v = Next();
        } while (v >= limit);
        return lo + static_cast<int>(v % span);
    }

    // True with the given chance in percent.
    bool Chance(int percent) { return Range(0, 99) < percent; }

    template <typename T>
    void Shuffle(std::vector<T>& items) {
        for (int i = static_cast<int>(items.size()) - 1; i > 0; --i) {
            const int j = Range(0, i);
            std::swap(items[i], items[j]);
        }
    }

private:
    std::uint64_t state_;
};

}  // namespace practice
