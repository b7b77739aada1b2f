#include "cim.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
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

// Reads a text file as lines without their line ends and control sequences. A CR inside a line
// is the game drawing over it (a prompt drawn again after a message: ": " CR ESC[K message CR
// ESC[0m LF), so each piece between CRs is a line of its own.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        line = WithoutControlSequences(line);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t from = 0;
        for (std::size_t cr = line.find('\r'); cr != std::string::npos; cr = line.find('\r', from)) {
            lines.push_back(line.substr(from, cr - from));
            from = cr + 1;
        }
        lines.push_back(from == 0 ? std::move(line) : line.substr(from));
    }
    return true;
}

// The space-separated fields of a line.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::size_t j = line.find(' ', i);
        if (j == npos) j = line.size();
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

bool Digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A port row's fields split into its seven numbers and the three "bought" marks; false when the
// line is not one.
bool PortFields(std::string_view line, std::string_view (&numbers)[7], bool (&bought)[3]) {
    const std::vector<std::string_view> f = Fields(line);
    std::size_t i = 0;
    if (f.empty() || !Digits(f[i])) return false;
    numbers[0] = f[i++];
    for (int p = 0; p < 3; ++p) {
        bought[p] = false;
        if (i < f.size() && f[i] == "-") {
            bought[p] = true;
            ++i;
        }
        if (i + 2 > f.size()) return false;
        std::string_view amount = f[i++];
        if (!bought[p] && !amount.empty() && amount[0] == '-') {
            bought[p] = true;
            amount.remove_prefix(1);
        }
        std::string_view percent = f[i++];
        if (percent.empty() || percent.back() != '%') return false;
        percent.remove_suffix(1);
        if (!Digits(amount) || !Digits(percent)) return false;
        numbers[1 + 2 * p] = amount;
        numbers[2 + 2 * p] = percent;
    }
    return i == f.size();
}

// The CIM prompt where the game draws it: a line that is only ": ", or ": " and the key it took.
bool CimPrompt(std::string_view line) {
    if (line.substr(0, 1) != ":") return false;
    return text::Trim(line.substr(1)).size() <= 1;
}

bool Blank(const std::string& s) { return text::Trim(s).empty(); }

}  // namespace

bool CimSectorRowShape(std::string_view line) {
    const std::vector<std::string_view> f = Fields(line);
    if (f.empty() || f.size() > 7) return false;
    for (std::string_view v : f)
        if (!Digits(v)) return false;
    return true;
}

bool CimPortRowShape(std::string_view line) {
    std::string_view numbers[7];
    bool bought[3];
    return PortFields(line, numbers, bought);
}

CimRepair RepairCIM(const std::string& gameFolder) { return RepairCIMFrom(JoinPath(gameFolder, kCimCaptureFile), gameFolder); }

// Real servers put radio, fighter and computer reports, turn notices and ships warping in between
// any two lines, and draw a prompt again after them. So a section ends only at the CIM prompt
// that follows its rows, and inside the reports only the rows go through; the rest is counted.
CimRepair RepairCIMFrom(const std::string& capturePath, const std::string& gameFolder) {
    CimRepair result;
    std::vector<std::string> lines;
    if (!ReadLines(capturePath, lines)) return result;
    const std::string refined = JoinPath(gameFolder, kCimRefinedFile);
    std::remove(refined.c_str());
    std::string out;
    out.reserve(lines.size() * 32);
    auto write = [&](std::string_view s) {
        out += s;
        out += "\r\n";
    };
    enum class State { Before, Sectors, Ports, After } s = State::Before;
    bool rowsInSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.find("TIME_CREATED $") != std::string::npos) {
            write(line);
            continue;
        }
        if (s == State::Sectors || s == State::Ports) {
            if (CimPrompt(line)) {
                // The prompt after the section's rows ends it; one before them is the same
                // prompt drawn again.
                if (rowsInSection) {
                    if (s == State::Sectors) write("Port Information");
                    s = s == State::Sectors ? State::Ports : State::After;
                    rowsInSection = false;
                }
            } else if (s == State::Sectors && CimSectorRowShape(line)) {
                write(line);
                rowsInSection = true;
            } else if (CimPortRowShape(line)) {
                if (s == State::Sectors) write("Port Information");  // an empty sector report
                s = State::Ports;
                write(line);
                rowsInSection = true;
            } else if (!Blank(line)) {
                ++result.skipped;
            }
            continue;
        }
        // Computer command [TL=00:00:00]:[1] (?=Help)? ^
        // :
        if (s == State::Before && IFind(line, "Computer command [TL=") != npos) {
            // The first prompt or row after it opens the reports; messages in between are passed over.
            std::size_t j = i + 1;
            while (j < lines.size() && !CimPrompt(lines[j]) && !CimSectorRowShape(lines[j]) &&
                   IFind(lines[j], "Computer command [TL=") == npos)
                ++j;
            if (j >= lines.size()) continue;
            if (CimPrompt(lines[j])) {
                write("Sector Information");
                s = State::Sectors;
                i = j;  // the prompt line is not copied
            } else if (lines[j].find("1    2") != std::string::npos) {
                s = State::Sectors;
                i = j;
            }
        }
    }
    std::ofstream f(refined, std::ios::binary | std::ios::trunc);
    if (!f) return result;
    f << out;
    result.ok = static_cast<bool>(f);
    return result;
}

bool ParseCimPortLine(std::string_view line, GameStore::CimPort& port, int universeSize) {
    //     2 - 2520 100%    850 100% - 2380 100%
    std::string_view fields[7];
    bool bought[3];
    if (!PortFields(line, fields, bought)) return false;
    auto sector = text::ToWholeIn(fields[0], 1, text::MaxSector(universeSize));
    if (!sector) return false;
    GameStore::CimPort read;
    read.sector = *sector;
    char letters[3];
    for (int p = 0; p < 3; ++p) {
        // A value that cannot be true (an amount beyond the column, a percentage over 100) makes
        // the line no port row.
        read.amount[p] = text::ToWholeIn(fields[1 + 2 * p], 0, 2147483647);
        read.percent[p] = text::ToWholeIn(fields[2 + 2 * p], 0, 100);
        if (!read.amount[p] || !read.percent[p]) return false;
        letters[p] = bought[p] ? 'B' : 'S';
    }
    static constexpr const char* kClasses[] = {"BBS", "BSB", "SBB", "SSB", "SBS", "BSS", "SSS", "BBB"};
    read.type.reset();
    for (int c = 0; c < 8; ++c)
        if (std::string_view(kClasses[c]) == std::string_view(letters, 3)) read.type = c + 1;
    port = read;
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
            // A row is stored whole or not at all: a sector or warp outside the universe, or a
            // field that is no number, makes it no row.
            const std::vector<std::string_view> f = Fields(line);
            if (f.empty()) continue;
            std::int64_t values[7] = {};
            bool bad = f.size() > 7;
            for (std::size_t k = 0; k < f.size() && !bad; ++k) {
                auto v = Digits(f[k]) ? text::ToWholeIn(f[k], 1, maxSector) : std::nullopt;
                if (v) values[k] = *v;
                else bad = true;
            }
            if (bad) {
                ++result.skipped;
                continue;
            }
            const int count = static_cast<int>(f.size());
            std::array<std::int64_t, 6> warps{};
            for (int w = 0; w < 6; ++w) warps[w] = w + 1 < count ? values[w + 1] : 0;
            store.CimSector(values[0], warps, count - 1, stamp);
            ++result.sectors;
            progress(17 + static_cast<int>(std::lround(static_cast<double>(values[0]) / universeSize * 35)), n);
        } else if (section == Section::Ports) {
            GameStore::CimPort port;
            if (!ParseCimPortLine(line, port, universeSize)) {
                if (!Blank(line)) ++result.skipped;
                continue;
            }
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
