#include "sector_capture.h"

#include <algorithm>

#include "text_util.h"

namespace morva {

using text::Between;
using text::IFind;
using text::npos;
using text::Trim;

namespace {

using text::ToWholeIn;

constexpr std::int64_t kMaxCount16 = 32767;        // an integer column (mines)
constexpr std::int64_t kMaxCount32 = 2147483647;   // a long integer column (fighters, density)

// Line end of a display line: its nearest CR or LF.
std::size_t LineEnd(std::string_view s, std::size_t from) { return text::FindLineBreak(s, from); }

// Start of the line after the line end at e ("\r\n", "\r\r\n", "\n" or "\r").
std::size_t NextLineStart(std::string_view s, std::size_t e) {
    while (e < s.size() && s[e] == '\r') ++e;
    if (e < s.size() && s[e] == '\n') ++e;
    return e;
}

// Command [TL=11:59:59]:[1234] (?=Help)? :   -- the sector field starts 23 characters after
// "command [" ("Computer command [" has the same shape). Open: the window ends before the field
// has ended, so the prompt is read again with the next chunk.
constexpr std::size_t kPromptField = 23;
constexpr std::size_t kFieldWidth = 5;
bool PromptFieldOpen(std::string_view s, std::size_t prompt) {
    const std::size_t field = prompt + kPromptField;
    if (field >= s.size()) return true;
    const std::size_t close = s.find(']', field);
    return (close == npos || close > field + kFieldWidth) && s.size() <= field + kFieldWidth;
}
std::string PromptSectorText(std::string_view s, std::size_t prompt) {
    const std::size_t field = prompt + kPromptField;
    std::size_t close = s.find(']', field);
    if (close == npos || close > field + kFieldWidth) close = std::min(field + kFieldWidth, s.size());
    return std::string(s.substr(field, close - field));
}

bool LineStartAt(std::string_view s, std::size_t p, bool startIsLine) {
    return p == 0 ? startIsLine : s[p - 1] == '\r' || s[p - 1] == '\n';
}

// A label where the game prints it, at the start of a line: the same words inside a beacon, a
// planet's or a ship's name are another player's text. Position 0 counts when startIsLine.
std::size_t FindLabel(std::string_view s, std::string_view label, std::size_t from = 0, bool startIsLine = true) {
    for (std::size_t p = IFind(s, label, from); p != npos; p = IFind(s, label, p + 1))
        if (LineStartAt(s, p, startIsLine)) return p;
    return npos;
}

// End of a label's line together with the indented lines that continue it
// ("Mines   : 10 (Type 1 Armid)" / "        : 25 (Type 2 Limpet)").
std::size_t BlockEnd(std::string_view d, std::size_t label) {
    std::size_t e = LineEnd(d, label);
    while (e != npos) {
        const std::size_t next = NextLineStart(d, e);
        if (next >= d.size() || d[next] != ' ') break;
        e = LineEnd(d, next);
    }
    return e == npos ? d.size() : e;
}

// "Sector  : 1234 in uncharted space." -> "1234": the ten characters after the label, cut before
// the "in" they contain.
std::string DisplaySectorText(std::string_view window, std::size_t labelPos) {
    std::string_view f = Between(window, labelPos + 10, labelPos + 20);
    const std::size_t i = IFind(f, "in");
    if (i != npos) {
        if (i == 0) return std::string(f);  // no number before the word: not a sector
        f = f.substr(0, i - 1);
    }
    return std::string(f);
}

}  // namespace

// A sector display ends at its blank line (the returned position is its last line's end):
//   Warps to Sector(s) :  2 - 3
//   <blank>
//   Command [TL=...
// npos when the text holds no blank line yet.
std::size_t DisplayEnd(std::string_view d) {
    for (std::size_t e = LineEnd(d, 0); e != npos;) {
        const std::size_t next = NextLineStart(d, e);
        if (next >= d.size()) return npos;
        if (d[next] == '\r' || d[next] == '\n') return e;
        e = LineEnd(d, next);
    }
    return npos;
}

namespace {

bool NavPointScreen(std::string_view text, std::size_t display, std::size_t end) {
    std::size_t prompt = 0;
    for (std::size_t c = IFind(text, "command ["); c != npos && c < display; c = IFind(text, "command [", c + 1))
        prompt = c;
    const std::size_t n = IFind(text, "navpoint", prompt);
    return n != npos && n < end;
}

}  // namespace

int ClassCode(std::string_view letters) {
    static constexpr std::string_view kClasses[] = {"BBS", "BSB", "SBB", "SSB",
                                                    "SBS", "BSS", "SSS", "BBB"};
    for (int i = 0; i < 8; ++i)
        if (letters == kClasses[i]) return i + 1;
    return 0;
}

std::vector<ScanLine> ParseDensityScan(std::string_view block) {
    // Sector    822  ==>            100  Warps : 6    NavHaz :     0%    Anom : No
    // Sector (  820) ==>            100  Warps : 2    NavHaz :     0%    Anom : No
    std::vector<ScanLine> lines;
    std::size_t s = 0;
    while (true) {
        const std::size_t k = IFind(block, "Sector", s);
        if (k == npos) break;
        const std::size_t a = IFind(block, "==>", s);
        const std::size_t w = IFind(block, "Warps :", s);
        const std::size_t n = IFind(block, "NavHaz :", s);
        const std::size_t an = IFind(block, "Anom :", s);
        s = (an == npos ? s : std::max(s, an)) + 2;
        if (a == npos && w == npos) break;
        if (lines.size() >= 6) continue;
        ScanLine line;
        std::string_view sector = a == npos ? std::string_view{} : Trim(Between(block, k + 6, a));
        const std::size_t open = sector.find('('), close = sector.find(')');
        if (open != npos && close != npos && close > open) sector = sector.substr(open + 1, close - open - 1);
        line.sector = std::string(sector);
        if (a != npos && w != npos) line.density = std::string(Trim(Between(block, a + 3, w)));
        if (w != npos && n != npos) line.warps = std::string(Between(block, w + 7, n));
        if (n != npos && an != npos) {
            std::string_view hz = Trim(Between(block, n + 8, an));
            if (!hz.empty()) hz.remove_suffix(1);  // the "%"
            line.navhaz = std::string(hz);
        }
        line.anomaly = an == npos ? -1 : (IFind(Between(block, an + 7, an + 9), "No") != npos ? 0 : 1);
        lines.push_back(std::move(line));
    }
    return lines;
}

SectorDisplay ParseSectorDisplay(std::string_view d) {
    SectorDisplay r;
    // Nothing after the display's own end belongs to it (a ship catalog's "Max Fighters:", a
    // planet list shown later in the chunk).
    if (const std::size_t end = DisplayEnd(d); end != npos) d = d.substr(0, NextLineStart(d, end));
    r.sectorText = DisplaySectorText(d, 0);
    // "Sector  : 1.5 in x." is no sector.
    if (auto v = text::ToWhole(r.sectorText)) {
        r.numeric = true;
        r.sector = *v;
    }

    // NavHaz  :   5% (Space Debris/Asteroids)
    if (const std::size_t h = FindLabel(d, "NavHaz  : "); h == npos) {
        r.navhaz = 0;
    } else if (const std::size_t sd = IFind(Between(d, 0, LineEnd(d, h)), "(Space Debris", h);
               sd != npos && sd >= h + 12) {
        r.navhaz = ToWholeIn(Between(d, h + 10, sd - 2), 0, 100);
    }
    // Mines   : 10 (Type 1 Armid) (yours)
    //         : 25 (Type 2 Limpet) (yours)
    if (const std::size_t m = FindLabel(d, "Mines   : "); m == npos) {
        r.armids = 0;
        r.limpits = 0;
    } else {
        const std::string_view mines = Between(d, 0, BlockEnd(d, m));
        if (const std::size_t a = IFind(mines, "(Type 1 Armid", m); a != npos)
            r.armids = ToWholeIn(Between(mines, m + 10, a), 0, kMaxCount16);
        if (const std::size_t l = IFind(mines, "(Type 2 Limpet)", m); l != npos) {
            const std::size_t c = IFind(mines, ": ", std::max(m, l >= 10 ? l - 10 : 0));
            if (c != npos && c < l) r.limpits = ToWholeIn(Between(mines, c + 2, l), 0, kMaxCount16);
        }
    }

    // Planets : (M) Home
    //           (L) Second        <- continuation lines are indented
    // Each name runs up to its line's CR, last letter included: nothing trails it in the game's
    // text ("(H) Terra\r\n"), so dropping a character would cut the name.
    std::array<std::string, 6> planets{};
    if (const std::size_t p = FindLabel(d, "Planets : "); p != npos) {
        std::size_t end = LineEnd(d, p + 10);
        if (end != npos) {
            planets[0] = std::string(Between(d, p + 10, end));
            int read = 1;
            while (read < 9) {
                const std::size_t line = NextLineStart(d, end);
                if (line + 3 >= d.size() || d[line + 3] != ' ') break;
                const std::size_t start = line + 9;
                const std::size_t next = LineEnd(d, start);
                if (next == npos || start > next) break;
                if (read < 6) planets[read] = std::string(Between(d, start, next));
                ++read;
                end = next;
            }
        }
    }
    for (int i = 0; i < 6; ++i) {
        const std::string_view t = Trim(planets[i]);
        r.contents.planets[i] = t.empty() ? std::string(" ") : std::string(t);
    }

    // Fighters: 1,000 (belong to your Corp) [Defensive]      <- kept up to the CR, like a planet
    if (const std::size_t f = FindLabel(d, "Fighters: "); f != npos) {
        if (const std::size_t end = LineEnd(d, f + 10); end != npos) {
            auto& c = r.contents;
            c.hasFighters = true;
            c.fighterText = std::string(Trim(Between(d, f + 10, end)));
            if (const std::size_t open = c.fighterText.find('('); open != npos)
                c.fighterNumber = ToWholeIn(std::string_view(c.fighterText).substr(0, open), 0, kMaxCount32);
            if (IFind(c.fighterText, "Mercenaries") != npos) c.fighterType = 0;
            if (IFind(c.fighterText, "Toll") != npos) c.fighterType = 1;
            if (IFind(c.fighterText, "Offensive") != npos) c.fighterType = 2;
            if (IFind(c.fighterText, "Defensive") != npos) c.fighterType = 3;
        }
    }

    // The display's "Ports" line, wherever it stands (behind a Beacon line in FedSpace); only
    // that line names the port, since a beacon or a planet name is another player's text.
    //   Ports   : Sol, Class 0 (Special)
    //   Ports   : Stargate Alpha I, Class 9 (Special) (StarDock)
    //   Ports   : Canis Major, Class 3 (SBB)
    for (std::size_t l = d.find('\n'); l != npos; l = d.find('\n', l + 1)) {
        if (IFind(d.substr(l + 1, 10), "Ports   : ") != 0) continue;
        const std::size_t end = LineEnd(d, l + 1);
        const std::string_view line = Between(d, l + 11, end == npos ? d.size() : end);
        if (IFind(line, ", Class 0 ") != npos) {
            r.specialPort = IFind(line, "Sol") != npos              ? 13
                            : IFind(line, "Alpha Centauri") != npos ? 14
                            : IFind(line, "Rylos") != npos          ? 15
                                                                    : 30;
        } else if (IFind(line, ", Class 9 ") != npos) {
            r.specialPort = 9;
        } else if (IFind(line, " <=-DANGER-=> ") != npos) {
            r.specialPort = 12;
        } else if (const std::size_t open = line.find('('); open != npos && open + 4 < line.size() &&
                                                             line[open + 4] == ')') {
            r.classPort = ClassCode(line.substr(open + 1, 3));
        }
        break;
    }
    return r;
}

int ParseWarpList(std::string_view list, std::array<std::int64_t, 6>& warps, std::int64_t maxSector) {
    // Warps to Sector(s) :  (820) - (823) - 993 - (2914) - 4240 - 8303
    warps.fill(0);
    int parts = 0;
    std::size_t start = 0;
    while (parts < 11) {
        std::size_t dash = list.find('-', start);
        if (parts == 10) dash = npos;  // the eleventh part holds the rest
        std::string_view part = list.substr(start, dash == npos ? npos : dash - start);
        const std::size_t open = part.find('('), close = part.find(')');
        if (open != npos && close != npos && close > open) part = part.substr(open + 1, close - open - 1);
        part = Trim(part);
        if (parts < 6) {
            warps[parts] = ToWholeIn(part, 1, maxSector).value_or(0);
        }
        ++parts;
        if (dash == npos) break;
        start = dash + 1;
    }
    return std::min(parts, 6);
}

std::size_t SectorCapture::Label(std::string_view window, std::string_view label, std::size_t from,
                                 bool startsLine) const {
    return filter_.MayHold(label) ? FindLabel(window, label, from, startsLine) : npos;
}

void SectorCapture::StoreScan(std::string_view window, std::int32_t stamp) {
    // Every scan of the window, each from its title up to the next command prompt.
    for (std::size_t p = IFind(filter_, window, "relative density scan"); p != npos;
         p = IFind(filter_, window, "relative density scan", p + 1)) {
        const std::size_t q = IFind(filter_, window, "command [tl", p);
        if (q == npos) return;
        StoreScanBlock(window.substr(p, q - p), stamp);
    }
}

void SectorCapture::StoreScanBlock(std::string_view block, std::int32_t stamp) {
    const std::int64_t maxSector = text::MaxSector(state_.game.universeSize);
    for (const ScanLine& line : ParseDensityScan(block)) {
        auto sector = ToWholeIn(line.sector, 1, maxSector);
        if (!sector) continue;
        store_.DensityScan(*sector, ToWholeIn(line.density, -1, kMaxCount32), ToWholeIn(line.navhaz, 0, 100),
                           line.anomaly < 0 ? OptInt() : OptInt(line.anomaly), stamp);
    }
}

void SectorCapture::CaptureDisplays(MapSide& map, std::int32_t stamp, const text::PhraseFilter* chunkFilter) {
    warps_.clear();
    std::string& window = window_;
    const std::size_t carried = carry_.size();
    window.assign(carry_);
    window += state_.gameChunk;
    if (!carryFilter_.Prepare(filter_, chunkFilter, window, carried)) filter_.Build(window);

    // Hold back what has not ended yet.
    std::size_t cut = window.size();
    std::size_t lastScan = npos;
    for (std::size_t p = IFind(filter_, window, "relative density scan"); p != npos;
         p = IFind(filter_, window, "relative density scan", p + 1))
        lastScan = p;
    if (lastScan != npos && IFind(filter_, window, "command [tl", lastScan) == npos) cut = lastScan;
    std::size_t last = npos;
    for (std::size_t q = Label(window, "sector  : ", 0, startsLine_); q != npos;
         q = Label(window, "sector  : ", q + 3, startsLine_))
        last = q;
    if (last != npos && last < cut && DisplayEnd(std::string_view(window).substr(last)) == npos) cut = last;
    std::size_t lastList = npos;
    for (std::size_t w = IFind(filter_, window, "warps to sector(s) :"); w != npos;
         w = IFind(filter_, window, "warps to sector(s) :", w + 5))
        lastList = w;
    if (lastList != npos && lastList < cut && LineEnd(window, lastList + 20) == npos) cut = lastList;

    // Whether the text after a cut begins a line: a label is read only at the start of one.
    const bool windowStartsLine = startsLine_;
    auto startsLineAt = [&](std::size_t p) { return LineStartAt(window, p, windowStartsLine); };
    if (cut < window.size() && window.size() - cut <= kMaxCarryBytes) {
        startsLine_ = startsLineAt(cut);
        carry_.assign(window, cut);
        window.resize(cut);
    } else {
        // A label cut at the end of the chunk ("Sector  " ...) is completed by the next one. The
        // tail after the last line break cannot hold the label of anything captured here.
        carry_.clear();
        std::size_t keep = window.size() - std::min<std::size_t>(kLabelTail, window.size());
        for (std::size_t i = window.size(); i > keep; --i)
            if (window[i - 1] == '\r' || window[i - 1] == '\n') {
                keep = i;
                break;
            }
        // So is a command prompt whose sector field the chunk cut: the sector the ship is in
        // must not depend on where the game's text was cut.
        const std::size_t lineStart = window.find_last_of("\r\n");
        const std::size_t from = lineStart == npos ? 0 : lineStart + 1;
        std::size_t prompt = npos;
        for (std::size_t c = IFind(filter_, window, "command [", from); c != npos; c = IFind(filter_, window, "command [", c + 1))
            prompt = c;
        if (prompt != npos && prompt < keep && window.size() - prompt <= kMaxPromptCarry && PromptFieldOpen(window, prompt))
            keep = prompt;
        if (keep < window.size()) carry_.assign(window, keep);
        startsLine_ = window.empty() ? windowStartsLine : startsLineAt(keep);
    }
    if (window.empty()) {  // the whole window carried on: a display still coming
        carryFilter_.Keep(carry_, carried);
        return;
    }
    carryFilter_.Drop();
    CaptureWindow(window, windowStartsLine, map, stamp);
}

void SectorCapture::Flush(MapSide& map, std::int32_t stamp) {
    if (carry_.empty()) return;
    std::string window;
    window.swap(carry_);
    warps_.clear();
    const bool startsLine = startsLine_;
    startsLine_ = LineStartAt(window, window.size(), startsLine);
    carryFilter_.Drop();
    filter_.Build(window);
    CaptureWindow(window, startsLine, map, stamp);
    CaptureWarpLists(map);
}

void SectorCapture::CaptureWindow(std::string_view window, bool startsLine, MapSide& map, std::int32_t stamp) {
    StoreScan(window, stamp);
    const int universe = state_.game.universeSize;
    const std::int64_t maxSector = text::MaxSector(universe);
    auto nextDisplay = [&](std::size_t from) { return Label(window, "sector  : ", from, startsLine); };

    // Select (H)olo Scan or (D)ensity Scan or (Q)uit? [D] H
    // The displays of a holo scan, up to the next command prompt, show sectors around the ship:
    // they are recorded, but only a sector the ship is in counts as visited.
    auto holoAt = [&, holoBefore = holoScan_](std::size_t pos) {
        std::size_t holo = npos, prompt = npos;
        for (std::size_t h = IFind(filter_, window, "(h)olo scan"); h != npos && h < pos; h = IFind(filter_, window, "(h)olo scan", h + 1))
            holo = h;
        for (std::size_t c = IFind(filter_, window, "command ["); c != npos && c < pos; c = IFind(filter_, window, "command [", c + 1))
            prompt = c;
        if (holo == npos && prompt == npos) return holoBefore;
        return holo != npos && (prompt == npos || holo > prompt);
    };
    holoScan_ = holoAt(window.size());

    for (std::size_t pos = nextDisplay(0); pos != npos;) {
        const std::size_t next = nextDisplay(pos + 3);
        const std::string_view d = window.substr(pos, next == npos ? npos : next - pos);
        // Sectors listed on the NavPoint screens are not displays: a display is skipped when
        // "NavPoint" shows since the command prompt before it.
        if (NavPointScreen(window, pos, next == npos ? window.size() : next)) {
            pos = next;
            continue;
        }
        SectorDisplay r = ParseSectorDisplay(d);
        state_.currentSector = r.sectorText;
        // A display without a sector number, or one outside the universe, is skipped alone.
        if (!r.numeric || r.sector < 1 || r.sector > maxSector) {
            pos = next;
            continue;
        }
        const std::int64_t sector = r.sector;

        if (state_.loginState == 0 && map.MapOpen() && sector <= universe && state_.game.updateMapFlag)
            map.SetMapSector(static_cast<int>(sector));
        if (sector < map.ExplorerListUpperBound()) map.ClearExplorerEntry(static_cast<int>(sector));

        store_.SectorDisplay(sector, r.navhaz, r.armids, r.limpits, r.contents, stamp, !holoAt(pos));
        int portType = 0;
        if (r.specialPort != 0) {
            store_.SetPortType(sector, r.specialPort, stamp);
            portType = r.specialPort;
        }
        if (r.classPort != 0 && sector <= universe) {
            store_.SetPortType(sector, r.classPort, stamp);
            portType = r.classPort;
        }
        if (portType != 0 && map.TableUpperBound() == universe && sector <= universe)
            map.SetTableCell(static_cast<int>(sector), 9, portType);
        pos = next;
    }

    // Warp lists, each for the display above it (or the sector of a later prompt). A list is
    // the rest of its own line: the next "Command", "Auto Warping", "Probe" ... line may lie
    // behind further displays of the chunk, whose text would then be read as warps.
    for (std::size_t w = Label(window, "warps to sector(s) :", 0, startsLine); w != npos;
         w = Label(window, "warps to sector(s) :", w + 5, startsLine)) {
        const std::size_t end = LineEnd(window, w + 20);
        if (end == npos) continue;
        PendingWarps pw;
        pw.list = std::string(Between(window, w + 20, end));
        // The display above, or the command prompt when one came after it: the sector the
        // ship was in where the list stands; with neither in the window, the last one before.
        // With nothing before it at all, whose it is cannot be told.
        const std::string sectorText = SectorTextAt(window, w, startsLine);
        if (sectorText.empty() && !sectorBefore_) continue;
        auto v = ToWholeIn(sectorText.empty() ? *sectorBefore_ : sectorText, 1, maxSector);
        if (!v) continue;
        pw.sector = *v;
        warps_.push_back(std::move(pw));
    }
    if (std::string last = SectorTextAt(window, window.size(), startsLine); !last.empty()) sectorBefore_ = std::move(last);
}

std::string SectorCapture::SectorTextAt(std::string_view window, std::size_t pos, bool startsLine) const {
    std::size_t display = npos;
    for (std::size_t q = Label(window, "sector  : ", 0, startsLine); q != npos && q < pos;
         q = Label(window, "sector  : ", q + 3, startsLine))
        display = q;
    std::size_t prompt = npos;
    for (std::size_t c = IFind(filter_, window, "command ["); c != npos && c < pos; c = IFind(filter_, window, "command [", c + 1))
        if (!PromptFieldOpen(window, c) && (display == npos || c > display)) prompt = c;
    if (prompt != npos) return PromptSectorText(window, prompt);
    if (display != npos) {
        std::string t = DisplaySectorText(window, display);
        return t.empty() ? std::string(" ") : t;  // a display without a number is no sector
    }
    return {};
}

void SectorCapture::CaptureWarpLists(MapSide& map) {
    const int universe = state_.game.universeSize;
    for (const PendingWarps& pw : warps_) {
        const std::int64_t sector = pw.sector;
        if (sector < 1 || sector > universe) continue;
        std::array<std::int64_t, 6> warps{};
        const int count = ParseWarpList(pw.list, warps, text::MaxSector(universe));
        const bool added = store_.AddWarps(sector, warps, count);
        if (map.TableUpperBound() == universe) {
            const int s = static_cast<int>(sector);
            map.SetTableCell(s, 1, s);
            for (int i = 0; i < count; ++i) map.SetTableCell(s, 3 + i, static_cast<int>(warps[i]));
            map.SetTableCell(s, 2, count + 1);
        }
        if (map.MapOpen() && (added || state_.loginState == 0)) map.RefreshMap();
    }
    warps_.clear();
}

}  // namespace morva
