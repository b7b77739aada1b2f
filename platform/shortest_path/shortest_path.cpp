#include "shortest_path.h"

namespace morva {

void ShortestPathToAll(std::int32_t sectorCount, const std::int16_t* warps, std::int32_t start,
                       std::int16_t* distances, std::int16_t* work) {
    if (sectorCount <= 0) return;
    for (std::int32_t i = 0; i < sectorCount; ++i) distances[i] = kUnreachable;
    if (start < 1 || start > sectorCount) return;
    // The breadth-first queue lives in the first sectorCount entries of work: each sector enters
    // it once, and sector numbers fit in 16 bits.
    std::int32_t head = 0, tail = 0;
    distances[start - 1] = 0;
    work[tail++] = static_cast<std::int16_t>(start);
    while (head < tail) {
        const std::int32_t s = work[head++];
        const std::int16_t next = static_cast<std::int16_t>(distances[s - 1] + 1);
        const std::int16_t* w = warps + 6 * (s - 1);
        for (int k = 0; k < 6; ++k) {
            const std::int32_t t = w[k];
            if (t < 1 || t > sectorCount || distances[t - 1] != kUnreachable) continue;
            distances[t - 1] = next;
            work[tail++] = static_cast<std::int16_t>(t);
        }
    }
}

}  // namespace morva
