// An independent reader and writer of version 1 TWX files, written from the published format
// description (256-byte header, one 96-byte network-order record per sector, a checksum that
// makes the XOR of all 32-bit words of the file zero), and a universe written the way a proxy
// helper writes its exports: every sector it knows without a visit as kind 11, every port it
// knows only by its class with amounts 0/0/0, percentages 0 and port time 0, a warp count of -1
// for no warps, the class 0 ports' header fields -1.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace morva::test::proxy {

struct Sector {
    std::int8_t info = 11;  // 0..9 port class, 10 no port, 11 unexplored, 12 destroyed
    std::int8_t navhaz = -1;
    std::int32_t sectorUpdate = 0;
    std::int32_t fighters = -1;
    std::int16_t fighterOwner = -1;
    std::int8_t fighterType = -1;
    std::int8_t anomaly = -1;
    std::int16_t armids = -1, armidOwner = -1, limpets = -1, limpetOwner = -1;
    std::array<std::int32_t, 3> portAmount{-1, -1, -1};
    std::array<std::int8_t, 3> portPercent{-1, -1, -1};
    std::int8_t warps = -1;
    std::array<std::int32_t, 6> warp{};
    std::int32_t portUpdate = 0;
    std::int32_t density = -1;
};

struct File {
    std::int32_t created = 0;
    std::int32_t version = 1;
    std::int32_t stardock = -1, sol = -1, alpha = -1, rylos = -1;
    std::vector<Sector> sectors;  // sector s at index s - 1
};

namespace detail {
inline void Put(std::string& b, std::size_t at, std::int64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>((static_cast<std::uint64_t>(v) >> (8 * (bytes - 1 - i))) & 0xFF);
}
inline std::int64_t Get(const std::string& b, std::size_t at, int bytes) {
    std::uint64_t u = 0;
    for (int i = 0; i < bytes; ++i) u = u << 8 | static_cast<unsigned char>(b[at + i]);
    const std::uint64_t sign = std::uint64_t{1} << (8 * bytes - 1);
    return static_cast<std::int64_t>((u ^ sign) - sign);  // sign-extend
}
// The checksum lanes: byte i of the XOR of all words is the XOR of the bytes at i, i + 4, ...
inline std::array<unsigned char, 4> XorLanes(const std::string& b) {
    std::array<unsigned char, 4> x{};
    for (std::size_t i = 0; i < b.size(); ++i) x[i % 4] ^= static_cast<unsigned char>(b[i]);
    return x;
}
}  // namespace detail

inline std::string Write(const File& f) {
    using detail::Put;
    std::string b(256 + 96 * f.sectors.size(), '\0');
    b.replace(0, 4, "TWEX");
    Put(b, 4, f.created, 4);
    Put(b, 8, f.version, 4);
    Put(b, 12, static_cast<std::int64_t>(f.sectors.size()), 4);
    Put(b, 16, f.stardock, 4);
    Put(b, 20, f.sol, 4);
    Put(b, 24, f.alpha, 4);
    Put(b, 28, f.rylos, 4);
    for (std::size_t i = 0; i < f.sectors.size(); ++i) {
        const Sector& s = f.sectors[i];
        const std::size_t r = 256 + 96 * i;
        Put(b, r, s.info, 1);
        Put(b, r + 1, s.navhaz, 1);
        Put(b, r + 4, s.sectorUpdate, 4);
        Put(b, r + 8, s.fighters, 4);
        Put(b, r + 12, s.fighterOwner, 2);
        Put(b, r + 14, s.fighterType, 1);
        Put(b, r + 15, s.anomaly, 1);
        Put(b, r + 16, s.armids, 2);
        Put(b, r + 18, s.armidOwner, 2);
        Put(b, r + 20, s.limpets, 2);
        Put(b, r + 22, s.limpetOwner, 2);
        for (int k = 0; k < 3; ++k) Put(b, r + 24 + 4 * k, s.portAmount[k], 4);
        for (int k = 0; k < 3; ++k) Put(b, r + 36 + k, s.portPercent[k], 1);
        Put(b, r + 39, s.warps, 1);
        for (int k = 0; k < 6; ++k) Put(b, r + 40 + 4 * k, s.warp[k], 4);
        Put(b, r + 64, s.portUpdate, 4);
        Put(b, r + 68, s.density, 4);
    }
    const auto x = detail::XorLanes(b);
    for (int i = 0; i < 4; ++i) b[32 + i] = static_cast<char>(x[i]);
    return b;
}

// Empty when the bytes are not a whole, checksummed version 1 file.
inline std::optional<File> Read(const std::string& b) {
    using detail::Get;
    if (b.size() < 256 || b.compare(0, 4, "TWEX") != 0) return std::nullopt;
    if (detail::XorLanes(b) != std::array<unsigned char, 4>{}) return std::nullopt;
    File f;
    f.created = static_cast<std::int32_t>(Get(b, 4, 4));
    f.version = static_cast<std::int32_t>(Get(b, 8, 4));
    const std::int64_t count = Get(b, 12, 4);
    if (f.version != 1 || count < 1 || b.size() != 256 + 96 * static_cast<std::size_t>(count)) return std::nullopt;
    f.stardock = static_cast<std::int32_t>(Get(b, 16, 4));
    f.sol = static_cast<std::int32_t>(Get(b, 20, 4));
    f.alpha = static_cast<std::int32_t>(Get(b, 24, 4));
    f.rylos = static_cast<std::int32_t>(Get(b, 28, 4));
    for (std::int64_t i = 0; i < count; ++i) {
        const std::size_t r = 256 + 96 * static_cast<std::size_t>(i);
        Sector s;
        s.info = static_cast<std::int8_t>(Get(b, r, 1));
        s.navhaz = static_cast<std::int8_t>(Get(b, r + 1, 1));
        s.sectorUpdate = static_cast<std::int32_t>(Get(b, r + 4, 4));
        s.fighters = static_cast<std::int32_t>(Get(b, r + 8, 4));
        s.fighterOwner = static_cast<std::int16_t>(Get(b, r + 12, 2));
        s.fighterType = static_cast<std::int8_t>(Get(b, r + 14, 1));
        s.anomaly = static_cast<std::int8_t>(Get(b, r + 15, 1));
        s.armids = static_cast<std::int16_t>(Get(b, r + 16, 2));
        s.armidOwner = static_cast<std::int16_t>(Get(b, r + 18, 2));
        s.limpets = static_cast<std::int16_t>(Get(b, r + 20, 2));
        s.limpetOwner = static_cast<std::int16_t>(Get(b, r + 22, 2));
        for (int k = 0; k < 3; ++k) s.portAmount[k] = static_cast<std::int32_t>(Get(b, r + 24 + 4 * k, 4));
        for (int k = 0; k < 3; ++k) s.portPercent[k] = static_cast<std::int8_t>(Get(b, r + 36 + k, 1));
        s.warps = static_cast<std::int8_t>(Get(b, r + 39, 1));
        for (int k = 0; k < 6; ++k) s.warp[k] = static_cast<std::int32_t>(Get(b, r + 40 + 4 * k, 4));
        s.portUpdate = static_cast<std::int32_t>(Get(b, r + 64, 4));
        s.density = static_cast<std::int32_t>(Get(b, r + 68, 4));
        f.sectors.push_back(s);
    }
    return f;
}

// What a proxy helper keeps of a record: a port when the kind is a class 0..9 or 12 (it reads
// 10, 11 and anything above 12 as no port), and the warps up to the first 0.
inline std::optional<int> PortOf(const Sector& s) {
    if ((s.info >= 0 && s.info <= 9) || s.info == 12) return s.info;
    return std::nullopt;
}
inline std::vector<std::int32_t> WarpsOf(const Sector& s) {
    std::vector<std::int32_t> w;
    for (std::int32_t v : s.warp) {
        if (v <= 0) break;
        w.push_back(v);
    }
    return w;
}

// A proxy's export of a 12-sector universe (times are Unix seconds).
//   1 Sol (class 0, visited)     2 class 2 port with a report   3 visited, no port
//   4, 5 known from a CIM download only (kind 11)               6 class 3 known by its class only
//   7 the Stardock, class only   8 class 1 port, visited, class only   9 destroyed port
//  10 nothing known              11 a density scan only        12 class 5 with a report
inline File ProxyUniverse() {
    File f;
    f.created = 1700000500;
    f.stardock = 7;
    f.sectors.resize(12);
    auto visited = [&](int n, std::int8_t info, std::int32_t when, std::vector<std::int32_t> warps) {
        Sector& s = f.sectors[n - 1];
        s.info = info;
        s.navhaz = 0;
        s.sectorUpdate = when;
        s.fighters = 0;
        s.armids = s.limpets = 0;
        s.density = 0;
        s.anomaly = 0;
        s.warps = static_cast<std::int8_t>(warps.empty() ? -1 : warps.size());
        for (std::size_t k = 0; k < warps.size(); ++k) s.warp[k] = warps[k];
        if (info >= 1 && info <= 9) {  // a port known by its class: what a proxy writes
            s.portAmount = {0, 0, 0};
            s.portPercent = {0, 0, 0};
        }
        return &s;
    };
    auto calculated = [&](int n, std::vector<std::int32_t> warps) {
        Sector* s = visited(n, 11, 0, warps);
        s->navhaz = -1;
        s->fighters = -1;
        s->armids = s->limpets = -1;
        s->density = -1;
        s->anomaly = -1;
        return s;
    };
    visited(1, 0, 1700000100, {2, 3, 7});
    Sector* s2 = visited(2, 2, 1700000200, {1, 3});
    s2->portAmount = {1500, 800, 2200};
    s2->portPercent = {90, 100, 45};
    s2->portUpdate = 1700000210;
    s2->fighters = 300;
    s2->fighterType = 3;
    visited(3, 10, 1700000300, {1, 2, 4});
    calculated(4, {5});
    calculated(5, {6});
    calculated(6, {4, 8})->info = 3;
    f.sectors[5].portAmount = {0, 0, 0};
    f.sectors[5].portPercent = {0, 0, 0};
    visited(7, 9, 1700000400, {1, 8});
    visited(8, 1, 1700000450, {6, 7});
    visited(9, 12, 1700000460, {8});
    calculated(10, {});
    Sector* s11 = calculated(11, {});
    s11->density = 100;
    s11->navhaz = 0;
    s11->anomaly = 0;
    Sector* s12 = visited(12, 5, 1700000470, {11});
    s12->portAmount = {0, 3000, 0};
    s12->portPercent = {0, 88, 0};
    s12->portUpdate = 1700000470;
    return f;
}

}  // namespace morva::test::proxy
