#include "cim.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "text_util.h"

namespace morva {

using text::IFind;
using text::npos;

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

bool CreateCimCapture(const std::string& path, std::int32_t stamp) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << "(?=Help\r\nTIME_CREATED $" << stamp << "#\r\n";
    return static_cast<bool>(out);
}

namespace {

// The terminal's capture holds the received bytes with their colour sequences, which sit even
// inside the computer prompt ("Computer command [" ESC "[1;33mTL" ...): they are removed.
std::string WithoutControlSequences(const std::string& line) {
    if (line.find('\x1b') == std::string::npos) return line;
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\x1b') {
            out.push_back(line[i]);
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '[') {
            i += 2;
            while (i < line.size() && !(line[i] >= 0x40 && line[i] <= 0x7e)) ++i;
        } else {
            ++i;  // a two-byte sequence
        }
    }
    return out;
}

// Reads a text file as lines without their CR LF / LF and control sequences.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        line = WithoutControlSequences(line);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return true;
}

bool Blank(const std::string& s) { return text::Trim(s).empty(); }

}  // namespace

bool RepairCIM(const std::string& gameFolder) { return RepairCIMFrom(JoinPath(gameFolder, kCimCaptureFile), gameFolder); }

bool RepairCIMFrom(const std::string& capturePath, const std::string& gameFolder) {
    std::vector<std::string> lines;
    if (!ReadLines(capturePath, lines)) return false;
    const std::string refined = JoinPath(gameFolder, kCimRefinedFile);
    std::remove(refined.c_str());
    std::string out;
    out.reserve(lines.size() * 32);
    auto write = [&](const std::string& s) {
        out += s;
        out += "\r\n";
    };
    int s = 1;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find("TIME_CREATED $") != std::string::npos) {
            write(line);
            continue;
        }
        if (s == 3) {
            if (line.find(':') != std::string::npos) s = 4;
            else if (!line.empty()) write(line);
            continue;
        }
        if (s == 2) {
            if (line.find(':') != std::string::npos) {
                write("Port Information");
                s = 3;
            } else if (!line.empty()) {
                write(line);
            }
            continue;
        }
        // Computer command [TL=00:00:00]:[1] (?=Help)? ^
        // :
        if (IFind(line, "Computer command [TL=") != npos) {
            std::size_t j = i + 1;
            while (j < lines.size() && Blank(lines[j])) ++j;
            if (j < lines.size()) {
                const std::string_view next = text::Trim(lines[j]);
                if (!next.empty() && next[0] == ':') {
                    write("Sector Information");
                    s = 2;
                    i = j;  // the prompt line is not copied
                } else if (lines[j].find("1    2") != std::string::npos) {
                    s = 2;
                    i = j;
                }
            }
        }
    }
    std::ofstream f(refined, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f << out;
    return static_cast<bool>(f);
}

bool ParseCimPortLine(std::string_view line, GameStore::CimPort& port, int universeSize) {
    //     2 - 2520 100%    850 100% - 2380 100%
    std::string fields[7];
    bool bought[7] = {};
    int n = 0;
    bool dash = false;
    std::size_t i = 0;
    while (i < line.size() && n < 7) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        std::string run;
        bool runDash = false;
        for (std::size_t k = i; k < j; ++k) {
            if (line[k] == '-') runDash = true;
            else if (line[k] != '%') run.push_back(line[k]);
        }
        i = j;
        if (run.empty()) {  // a "-" standing alone marks the next quantity
            dash = dash || runDash;
            continue;
        }
        bought[n] = dash || runDash;
        fields[n++] = std::move(run);
        dash = false;
    }
    if (n < 7) return false;
    auto sector = text::ToWholeIn(fields[0], 1, text::MaxSector(universeSize));
    if (!sector) return false;
    port.sector = *sector;
    char letters[3];
    for (int p = 0; p < 3; ++p) {
        // A value that cannot be true (an amount beyond the column, a percentage over 100) is
        // not written.
        port.amount[p] = text::ToWholeIn(fields[1 + 2 * p], 0, 2147483647);
        port.percent[p] = text::ToWholeIn(fields[2 + 2 * p], 0, 100);
        letters[p] = bought[1 + 2 * p] ? 'B' : 'S';
    }
    static constexpr const char* kClasses[] = {"BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};
    port.type.reset();
    for (int c = 0; c < 8; ++c)
        if (std::string_view(kClasses[c]) == std::string_view(letters, 3)) port.type = c + 1;
    return true;
}

CimLoad updateMORVA(const std::string& gameFolder, GameStore& store, int universeSize, UserSide& user) {
    CimLoad result;
    user.SetProgressValue(17);
    std::vector<std::string> lines;
    if (!ReadLines(JoinPath(gameFolder, kCimRefinedFile), lines)) {
        result.message = std::string("cannot read ") + kCimRefinedFile;
        return result;
    }
    // The write lock is taken once: a load waiting on every line for a lock held elsewhere
    // would take hours and store nothing.
    if (std::string why = store.BeginLoad(kCimLockWaitMs); !why.empty()) {
        result.message = why + "; nothing was loaded";
        return result;
    }
    const long long failedBefore = store.FailedWrites();
    user.SetBusy(true);
    const std::int64_t maxSector = text::MaxSector(universeSize);
    if (universeSize < 1) universeSize = 1;

    using Clock = std::chrono::steady_clock;
    auto lastEvents = Clock::now();
    int shown = 17;
    auto progress = [&](int value, std::size_t lineNo) {
        if (value != shown) {
            shown = value;
            user.SetProgressValue(value);
        }
        // Let events run about every 15 ms; checking the clock on every line would cost more
        // than the line itself.
        if ((lineNo & 63) == 0 && Clock::now() - lastEvents > std::chrono::milliseconds(15)) {
            user.ProcessEvents();
            lastEvents = Clock::now();
        }
    };

    enum class Section { None, Sectors, Ports } section = Section::None;
    std::int32_t stamp = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (const std::size_t t = line.find("TIME_CREATED $"); t != std::string::npos) {
            const std::size_t hash = line.find('#', t + 14);
            // A stamp that does not fit 32 bits is refused, not cut.
            auto v = text::ToWholeIn(line.substr(t + 14, hash == npos ? npos : hash - t - 14), INT32_MIN, INT32_MAX);
            if (v) stamp = static_cast<std::int32_t>(*v);
            continue;
        }
        if (line.find("Sector Information") != std::string::npos) {
            section = Section::Sectors;
            continue;
        }
        if (section == Section::Sectors && line.find("Port Information") != std::string::npos) {
            section = Section::Ports;
            continue;
        }
        if (section == Section::Sectors) {
            //    1     2     3     4     5     6     7
            std::int64_t values[7] = {};
            int count = 0;
            bool bad = false;
            std::size_t i = 0;
            while (i < line.size() && count < 7) {
                while (i < line.size() && line[i] == ' ') ++i;
                if (i >= line.size()) break;
                std::size_t j = line.find(' ', i);
                if (j == npos) j = line.size();
                // A sector or warp outside the universe ("1.5" is none) is not stored.
                auto v = text::ToWholeIn(std::string_view(line).substr(i, j - i), 1, maxSector);
                if (!v) {
                    if (count == 0) bad = true;
                    values[count++] = 0;
                } else {
                    values[count++] = *v;
                }
                i = j;
            }
            if (bad || count == 0 || values[0] < 1) continue;
            std::array<std::int64_t, 6> warps{};
            for (int w = 0; w < 6; ++w) warps[w] = w + 1 < count ? values[w + 1] : 0;
            store.CimSector(values[0], warps, count - 1, stamp);
            ++result.sectors;
            progress(17 + static_cast<int>(std::lround(static_cast<double>(values[0]) / universeSize * 35)), n);
        } else if (section == Section::Ports) {
            GameStore::CimPort port;
            if (!ParseCimPortLine(line, port, universeSize)) continue;
            store.CimPortRow(port, stamp);
            ++result.ports;
            progress(52 + static_cast<int>(std::lround(static_cast<double>(port.sector) / universeSize * 18)), n);
        }
    }
    // One transaction or nothing.
    if (store.FailedWrites() != failedBefore) {
        result.message = store.LastError() + "; nothing was loaded";
        store.Rollback();
    } else if (!store.Commit()) {
        result.message = store.LastError() + "; nothing was loaded";
    }
    user.SetBusy(false);
    user.SetProgressValue(70);
    result.ok = result.message.empty();
    if (!result.ok) result.sectors = result.ports = 0;
    result.stamp = stamp;
    return result;
}

}  // namespace morva
