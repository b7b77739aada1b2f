#include "status_capture.h"

#include <algorithm>
#include <ctime>
#include <vector>
#include <optional>

#include "text_util.h"

namespace morva {

using text::IFind;
using text::IsNumeric;
using text::npos;
using text::ToInteger;
using text::Trim;

namespace {

std::string InsertComma(std::string t, std::size_t plainLength) {
    // Lengths 6, 5, 4 (plus the suffix, if any) get a comma after 3, 2, 1 characters.
    if (t.find(',') != std::string::npos) return t;
    std::size_t at = 0;
    if (t.size() == plainLength + 2) at = 3;
    else if (t.size() == plainLength + 1) at = 2;
    else if (t.size() == plainLength) at = 1;
    if (at == 0) return t;
    return t.substr(0, at) + "," + t.substr(at);
}

std::string WithoutCommas(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ',') out.push_back(c);
    return out;
}

// Value of a phrase up to the next LF (the CR before it left out); nothing when no LF follows.
std::optional<std::string_view> ToLineEnd(std::string_view plain, std::size_t start) {
    const std::size_t lf = plain.find('\n', start);
    if (lf == npos) return std::nullopt;
    std::size_t end = lf;
    if (end > start && plain[end - 1] == '\r') --end;
    return text::Between(plain, start, end);
}

// Up to the nearer of the next space (searched from spaceFrom) and the next CR LF (from
// crlfFrom); nothing when neither is found.
std::optional<std::string_view> ToNearerEnd(std::string_view plain, std::size_t start,
                                            std::size_t spaceFrom, std::size_t crlfFrom) {
    const std::size_t sp = spaceFrom < plain.size() ? plain.find(' ', spaceFrom) : npos;
    const std::size_t cr = crlfFrom < plain.size() ? plain.find("\r\n", crlfFrom) : npos;
    const std::size_t end = std::min(sp, cr);
    if (end == npos) return std::nullopt;
    return text::Between(plain, start, end);
}

// Up to a closing phrase found after the start on the same line ("You have 5 credits.\r\n"
// followed somewhere later by " credits and " is no value).
std::optional<std::string_view> ToPhrase(std::string_view plain, std::size_t start, std::string_view endPhrase) {
    const std::size_t e = IFind(plain, endPhrase, start);
    if (e == npos) return std::nullopt;
    const std::size_t lineBreak = plain.find_first_of("\r\n", start);
    if (lineBreak != npos && lineBreak < e) return std::nullopt;
    return text::Between(plain, start, e);
}

// The aboard column of a commerce report row, read from after the product's name:
// "Buying    2030    100%       0". Nothing when the rest of the line is not such a row.
std::optional<std::int64_t> ReportRowAboard(std::string_view plain, std::size_t from) {
    const std::size_t end = plain.find_first_of("\r\n", from);
    if (end == npos) return std::nullopt;
    std::string_view fields[5];
    int n = 0;
    std::string_view rest = plain.substr(from, end - from);
    while (!rest.empty() && n < 5) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == npos) break;
        rest.remove_prefix(start);
        const std::size_t stop = std::min(rest.find(' '), rest.size());
        fields[n++] = rest.substr(0, stop);
        rest.remove_prefix(stop);
    }
    if (n != 4 || Trim(rest).size() != 0) return std::nullopt;
    const bool buying = fields[0].size() == 6 && IFind(fields[0], "buying") == 0;
    if (!buying && !(fields[0].size() == 7 && IFind(fields[0], "selling") == 0)) return std::nullopt;
    if (fields[2].empty() || fields[2].back() != '%') return std::nullopt;
    if (!text::ToWholeIn(WithoutCommas(fields[1]), 0, 2147483647) ||
        !text::ToWholeIn(fields[2].substr(0, fields[2].size() - 1), 0, 100))
        return std::nullopt;
    return text::ToWholeIn(WithoutCommas(fields[3]), 0, 2147483647);
}

std::string Formatted(std::string_view value) {
    value = Trim(value);
    return IsNumeric(value) ? FormatPanelNumber(value) : std::string("0");
}

PanelColour SignColour(std::int64_t v) {
    return v < 0 ? PanelColour::Red : v == 0 ? PanelColour::Blue : PanelColour::Green;
}

}  // namespace

std::string FormatPanelNumber(std::string_view value) {
    std::string v(Trim(value));
    bool negative = false;
    if (!v.empty() && v[0] == '-') {
        negative = true;
        v.erase(0, 1);
    }
    std::string out;
    if (v.size() > 9) {
        auto n = ToInteger(v);
        out = InsertComma(std::to_string(n ? *n / 1000000 : 0) + "M", 5);
    } else if (v.size() >= 8) {
        const std::string digits = WithoutCommas(v);
        auto n = ToInteger(digits);
        out = InsertComma((n ? std::to_string(*n / 1000) : digits.substr(0, digits.size() - 3)) + "K", 5);
    } else {
        out = InsertComma(v, 4);
    }
    return negative ? "-" + out : out;
}

std::optional<std::int64_t> PanelNumber(std::string_view label) {
    std::string v = WithoutCommas(Trim(label));
    std::int64_t scale = 1;
    if (!v.empty() && (v.back() == 'K' || v.back() == 'M')) {
        scale = v.back() == 'K' ? 1000 : 1000000;
        v.pop_back();
    }
    auto n = ToInteger(v);
    if (!n) return std::nullopt;
    return text::SaturatingMul(*n, scale);
}

std::string LongDate(const std::string& iso) {
    std::tm tm{};
    if (iso.size() < 10 || std::sscanf(iso.c_str(), "%d-%d-%d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday) != 3)
        return iso;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    tm.tm_hour = 12;
    // Fills the weekday (and carries a day or month past its end into the next), without the
    // time zone file that mktime reads again on every call.
    if (const std::time_t t = timegm(&tm); t != -1) gmtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%A, %B %d, %Y", &tm);
    return buf;
}

void StatusCapture::SetPanel(PanelLabel label, const std::string& text, PanelColour colour) {
    PanelValue& v = state_.Panel(label);
    const PanelColour newColour = colour == PanelColour::Default ? v.colour : colour;
    if (v.text == text && v.colour == newColour) return;
    v.text = text;
    v.colour = newColour;
    user_.SetPanelValue(label, v);
}

void StatusCapture::CompressData1(std::string_view two, std::size_t tail, const text::PhraseFilter* filter) {
    auto may = [&](std::string_view phrase) { return !filter || filter->MayHold(phrase); };
    auto shows = [&](std::string_view phrase) { return may(phrase) && text::IFindEndingFrom(two, phrase, tail) != npos; };
    // Command [TL=00:00:00]:[1] (?=Help)? :
    if (shows("command [tl=")) {
        state_.commandPromptActive = true;
        if (shows("establishing connection")) state_.commandPromptActive = false;
    }

    // Written as it arrives, so a crash keeps the session; a line ends after 31 chunks.
    if (user_.LogFileOpen()) {
        if (++logChunks_ > 30) {
            user_.WriteLogLine(state_.plainChunk);
            logChunks_ = 0;
        } else {
            user_.AppendLog(state_.plainChunk);
        }
    }

    // The prompt that came last sets the context ("Computer command [" also holds "command [",
    // so a command prompt counts only without "computer " or "corporate " before it).
    std::size_t latest = npos;
    int context = 0;
    auto consider = [&](std::size_t at, int ctx) {
        if (at != npos && (latest == npos || at > latest)) {
            latest = at;
            context = ctx;
        }
    };
    auto endsWith = [&](std::size_t at, std::string_view phrase) {
        return at >= phrase.size() && IFind(two.substr(at - phrase.size(), phrase.size()), phrase) == 0;
    };
    for (std::size_t q = may("command [") ? text::IFindEndingFrom(two, "command [", tail) : npos; q != npos;
         q = IFind(two, "command [", q + 1))
        if (!endsWith(q, "computer ") && !endsWith(q, "corporate ")) consider(q, 1);
    static constexpr std::pair<std::string_view, int> kContexts[] = {
        {"computer c", 2}, {"corporate c", 3}, {"landing seq", 4}, {"docking", 5}};
    for (const auto& [phrase, ctx] : kContexts)
        for (std::size_t q = may(phrase) ? text::IFindEndingFrom(two, phrase, tail) : npos; q != npos;
             q = IFind(two, phrase, q + 1))
            consider(q, ctx);
    if (context != 0) state_.promptContext = static_cast<std::int16_t>(context);

    // Sector  : 822 in uncharted space.  ->  "   [Sector 822 Visited On ... At ...]"
    // The first display whose number ends in this chunk; a number cut at the end of the chunk
    // is read with the next one.
    std::int64_t sector = 0;
    for (std::size_t s = may("sector  : ") ? IFind(two, "sector  : ", tail >= 18 ? tail - 18 : 0) : npos; s != npos;
         s = IFind(two, "sector  : ", s + 1)) {
        if (s > 0 && two[s - 1] != '\r' && two[s - 1] != '\n') continue;  // inside a planet's or beacon's name
        std::size_t end = s + 10;
        while (end < two.size() && end < s + 19 && two[end] >= '0' && two[end] <= '9') ++end;
        if (end >= two.size() || end < tail) continue;
        for (std::size_t i = s + 10; i < end; ++i) sector = sector * 10 + (two[i] - '0');
        break;
    }
    if (sector == 0) return;
    if (!store_.Open()) return;
    const LastVisit visit = store_.FindLastVisit(sector);
    std::string line = state_.statusText + "   [Sector " + std::to_string(sector);
    // Rows made by a CIM load, an import or a scan carry no visit.
    if (!visit.found || visit.date.empty()) line += " first visit]";
    else line += " Visited On " + LongDate(visit.date) + " At " + visit.time + "]";
    user_.SetStatusLine(line);
}

void StatusCapture::RefundLastWarp() {
    const std::string& shown = state_.Panel(PanelLabel::mcTurns).text;
    if (lastWarpCharge_ <= 0 || !IsNumeric(shown)) return;
    const std::int64_t turns = text::SaturatingAdd(ToInteger(shown).value_or(0), lastWarpCharge_);
    lastWarpCharge_ = 0;
    SetPanel(PanelLabel::mcTurns, std::to_string(turns), turns > 19 ? PanelColour::Green : PanelColour::Red);
}

void StatusCapture::CaptureShipStatus(const text::PhraseFilter* chunkFilter) {
    {
        const std::string& cs = state_.currentSector;
        static const std::string kNone = "0";
        SetPanel(PanelLabel::mcSector, !cs.empty() && sectorNumber_.IsNumeric(cs) ? cs : kNone);
    }
    std::string& window = window_;
    window.assign(lineCarry_);
    window += state_.gameChunk;
    const std::size_t carried = lineCarry_.size();
    lineCarry_.clear();
    carryFilter_.Prepare(filter_, chunkFilter, window, carried);
    const std::size_t last = window.rfind('\n');
    std::size_t keep = last == std::string::npos ? 0 : last + 1;
    // The lines after "Fighters       : " in the ship's info display count only with it, so the
    // display is read whole: from that line on it waits for the blank line that ends it.
    static constexpr std::string_view kFighters = "fighters       : ";
    if (const std::size_t f = chunkFilter ? Find(window, kFighters) : IFind(window, kFighters);
        f != npos && f < keep && window.find("\r\n\r\n", f) == npos) {
        const std::size_t lineStart = window.rfind('\n', f);
        keep = lineStart == std::string::npos ? 0 : lineStart + 1;
    }
    if (keep < window.size() && window.size() - keep <= kMaxLineCarry) {
        lineCarry_.assign(window, keep);
        window.resize(keep);
    }
    if (window.empty()) {  // all of it carried on: a line longer than the chunks
        if (chunkFilter) carryFilter_.Keep(lineCarry_, carried);
        else carryFilter_.Drop();
        return;
    }
    carryFilter_.Drop();
    if (!chunkFilter) filter_.Build(window);
    CaptureLines(window);
}

void StatusCapture::CaptureLines(std::string_view plain) {
    // A value shown twice in the chunk (two port reports, an info display after a trade) is the
    // later one; changes reported after it ("You receive 5 experience point(s).") add to it.
    auto last = [&](std::string_view phrase) {
        std::size_t found = npos;
        for (std::size_t p = Find(plain, phrase); p != npos; p = Find(plain, phrase, p + 1)) found = p;
        return found;
    };
    auto later = [](std::size_t a, std::size_t b) { return a == npos ? b : b == npos ? a : std::max(a, b); };
    auto each = [&](std::string_view phrase, std::size_t from, auto&& fn) {
        for (std::size_t p = Find(plain, phrase, from == npos ? 0 : from); p != npos;
             p = Find(plain, phrase, p + 1))
            fn(p);
    };

    // Turns left     : 3000        /    One turn deducted, 2988 turns left.
    auto setTurns = [&](std::string_view value, bool allowUnlimited) {
        value = Trim(value);
        if (allowUnlimited && text::IHas(value, "Unlimited")) {
            SetPanel(PanelLabel::mcTurns, "No Limit", PanelColour::Green);
            return;
        }
        auto n = IsNumeric(value) ? ToInteger(value) : std::nullopt;
        const std::string shown = n ? std::string(value) : std::string("0");
        SetPanel(PanelLabel::mcTurns, shown, n && *n > 19 ? PanelColour::Green : PanelColour::Red);
    };
    // Turns to Warp  : 1
    if (std::size_t p = last("turns to warp  : "); p != npos)
        if (auto v = ToLineEnd(plain, p + 17); v && IsNumeric(Trim(*v)))
            if (auto n = ToInteger(Trim(*v)); n && *n >= 0 && *n <= 1000) state_.turnsPerWarp = static_cast<int>(*n);
    const std::size_t turnsLeft = last("turns left     : "), deducted = last("one turn deducted, ");
    if (turnsLeft != npos || deducted != npos) lastWarpCharge_ = 0;
    if (turnsLeft != npos && (deducted == npos || turnsLeft > deducted)) {
        if (auto v = ToLineEnd(plain, turnsLeft + 17)) setTurns(*v, true);
    } else if (deducted != npos) {
        if (auto v = ToNearerEnd(plain, deducted + 19, deducted + 19, deducted + 17)) setTurns(*v, false);
    }
    // Warping to Sector 993   /   Auto Warping to sector 2   -- each warp costs its turns.
    if (state_.turnsPerWarp > 0)
        each("warping to sector ", later(turnsLeft, deducted), [&](std::size_t) {
            const std::string& shown = state_.Panel(PanelLabel::mcTurns).text;
            if (!IsNumeric(shown)) return;  // "No Limit"
            const std::int64_t before = ToInteger(shown).value_or(0);
            const std::int64_t left = std::max<std::int64_t>(0, text::SaturatingSub(before, state_.turnsPerWarp));
            lastWarpCharge_ = before - left;
            setTurns(std::to_string(left), false);
        });

    // Rank and Exp   : 0 points, Alignment=0 Neutral
    const std::size_t rank = last("rank and exp   : ");
    if (rank != npos)
        if (auto v = ToPhrase(plain, rank + 17, " points")) SetPanel(PanelLabel::mcExp, Formatted(*v));
    each("you receive ", rank, [&](std::size_t p) {
        if (auto v = ToPhrase(plain, p + 12, " experience point(s).")) {
            auto add = ToInteger(Trim(*v));
            const std::int64_t now = PanelNumber(state_.Panel(PanelLabel::mcExp).text).value_or(0);
            SetPanel(PanelLabel::mcExp, add ? FormatPanelNumber(std::to_string(text::SaturatingAdd(now, *add))) : "0");
        }
    });
    auto setAlign = [&](std::optional<std::int64_t> v) {
        if (!v) SetPanel(PanelLabel::mcAlign, "0", PanelColour::Blue);
        else SetPanel(PanelLabel::mcAlign, FormatPanelNumber(std::to_string(*v)), SignColour(*v));
    };
    const std::size_t align = last(", alignment=");
    if (align != npos)
        if (auto v = ToNearerEnd(plain, align + 12, align + 12, align + 17))
            setAlign(IsNumeric(Trim(*v)) ? ToInteger(Trim(*v)) : std::nullopt);
    each("alignment went down by ", align, [&](std::size_t p) {
        if (auto v = ToPhrase(plain, p + 23, " point(s).")) {
            auto down = ToInteger(Trim(*v));
            const std::int64_t now = PanelNumber(state_.Panel(PanelLabel::mcAlign).text).value_or(0);
            setAlign(down ? std::optional<std::int64_t>(text::SaturatingSub(now, *down)) : std::nullopt);
        }
    });

    // Credits        : 100,000    /    You have 624,461 credits and 30 empty cargo holds.
    // ("You have been promoted" and "You have 0 in your holds." are no credits.)
    std::size_t creditsAt = npos;
    std::string_view credits;
    if (std::size_t p = last("credits        : "); p != npos)
        if (auto v = ToLineEnd(plain, p + 17)) creditsAt = p, credits = *v;
    each("you have ", creditsAt, [&](std::size_t p) {
        if (auto v = ToPhrase(plain, p + 9, " credits and ")) creditsAt = p, credits = *v;
    });
    if (creditsAt != npos) SetPanel(PanelLabel::mcCredits, Formatted(credits));

    // Fighters       : 5,000    /    Done. You have 2,499 fighter(s) in close support.
    const std::size_t infoFigs = last("fighters       : ");
    auto figColour = [](std::string_view shown) {
        auto n = PanelNumber(shown);
        return n && *n == 0 ? PanelColour::Red : PanelColour::Green;
    };
    std::size_t figsAt = npos;
    std::string figs;
    if (infoFigs != npos)
        if (auto v = ToLineEnd(plain, infoFigs + 17)) figsAt = infoFigs, figs = Formatted(*v);
    auto figsFrom = [&](std::string_view phrase, std::size_t offset) {
        each(phrase, figsAt, [&](std::size_t p) {
            if (auto v = ToNearerEnd(plain, p + offset, p + 17, p + 17); v && IsNumeric(Trim(*v)))
                figsAt = p, figs = FormatPanelNumber(Trim(*v));
        });
    };
    figsFrom("done. you have ", 15);
    figsFrom(" fighter(s),", 12);
    if (figsAt != npos) SetPanel(PanelLabel::mcFigs, figs, figColour(figs));
    each(" destroyed ", figsAt, [&](std::size_t p) {
        if (auto v = ToPhrase(plain, p + 11, " fighters."); v && IsNumeric(Trim(*v))) {
            const std::int64_t lost = ToInteger(Trim(*v)).value_or(0);
            const std::int64_t now = PanelNumber(state_.Panel(PanelLabel::mcFigs).text).value_or(0);
            SetPanel(PanelLabel::mcFigs, std::to_string(text::SaturatingSub(now, lost)),
                     lost == 0 ? PanelColour::Red : PanelColour::Green);
        }
    });

    // Shield points  : 0
    if (std::size_t p = last("shield points  : "); p != npos) {
        if (auto v = ToNearerEnd(plain, p + 17, p + 17, p + 17); v && IsNumeric(Trim(*v))) {
            const std::int64_t n = ToInteger(Trim(*v)).value_or(0);
            SetPanel(PanelLabel::mcShields, FormatPanelNumber(Trim(*v)),
                     n < 0 ? PanelColour::Red : PanelColour::Green);
        }
    } else if (infoFigs != npos) {
        SetPanel(PanelLabel::mcShields, "0");
    }

    if (infoFigs != npos) {
        static constexpr std::pair<std::string_view, PanelLabel> kDevices[] = {
            {"cloaking device: ", PanelLabel::mcCloaks},
            {"photon missiles: ", PanelLabel::mcPhotons},
            {"ether probes   : ", PanelLabel::mcProbes},
            {"armid mines  t1: ", PanelLabel::mcMines}};
        for (const auto& [phrase, label] : kDevices) {
            const std::size_t p = Find(plain, phrase, infoFigs);
            if (p == npos) {
                SetPanel(label, "0");
                continue;
            }
            auto v = label == PanelLabel::mcProbes ? ToLineEnd(plain, p + 17)
                                                   : ToNearerEnd(plain, p + 17, p + 17, p + 17);
            if (v) SetPanel(label, Formatted(*v));
        }
    }

    CaptureTrades(plain, CaptureHolds(plain));

    // Jettison: "  30 holds of Fuel Ore jettisoned."
    static constexpr std::pair<std::string_view, PanelLabel> kJettison[] = {
        {" holds of fuel ore jettisoned.", PanelLabel::mcFuel},
        {" holds of organics jettisoned.", PanelLabel::mcOrganics},
        {" holds of equipment jettisoned.", PanelLabel::mcEquipment}};
    for (const auto& [phrase, holdLabel] : kJettison)
        // Structured bindings are captured through a copy: older clang cannot capture them.
        each(phrase, 0, [&, label = holdLabel](std::size_t p) {
            if (p < 3) return;
            const std::string_view count = Trim(plain.substr(p - 3, 4));
            if (!IsNumeric(count)) return;
            const std::int64_t n = ToInteger(count).value_or(0);
            SetPanel(label, std::to_string(text::SaturatingSub(PanelNumber(state_.Panel(label).text).value_or(0), n)));
            SetPanel(PanelLabel::mcEmpty, std::to_string(text::SaturatingAdd(
                                              PanelNumber(state_.Panel(PanelLabel::mcEmpty).text).value_or(0), n)));
        });

    // A hold count below 0 or above the total shows "N/A". Labels as they were after the last
    // check pass it again unchanged, so the check runs only when one of them has changed.
    static constexpr PanelLabel kHoldLabels[] = {PanelLabel::mcTotalHolds, PanelLabel::mcEmpty, PanelLabel::mcFuel,
                                                 PanelLabel::mcOrganics, PanelLabel::mcEquipment,
                                                 PanelLabel::mcColonists};
    bool same = true;
    for (std::size_t i = 0; i < checkedHolds_.size(); ++i) same = same && checkedHolds_[i] == state_.Panel(kHoldLabels[i]).text;
    if (same) return;
    const auto total = PanelNumber(state_.Panel(PanelLabel::mcTotalHolds).text);
    for (PanelLabel label : {PanelLabel::mcEmpty, PanelLabel::mcFuel, PanelLabel::mcOrganics,
                             PanelLabel::mcEquipment, PanelLabel::mcColonists}) {
        auto n = PanelNumber(state_.Panel(label).text);
        if (n && (*n < 0 || (total && *n > *total))) SetPanel(label, "N/A");
    }
    for (std::size_t i = 0; i < checkedHolds_.size(); ++i) checkedHolds_[i] = state_.Panel(kHoldLabels[i]).text;
}

std::size_t StatusCapture::CaptureHolds(std::string_view plain) {
    // Total Holds    : 30 - Fuel Ore=10 Organics=5 Empty=15   (the last one shown counts)
    std::size_t p = npos;
    for (std::size_t q = Find(plain, "total holds    : "); q != npos; q = Find(plain, "total holds    : ", q + 1))
        p = q;
    if (p == npos) return npos;
    auto total = ToNearerEnd(plain, p + 17, p + 17, p + 17);
    if (!total) return npos;
    if (!IsNumeric(Trim(*total))) {
        SetPanel(PanelLabel::mcTotalHolds, "0", PanelColour::DarkGreen);
        return p;
    }
    SetPanel(PanelLabel::mcTotalHolds, FormatPanelNumber(Trim(*total)), PanelColour::DarkGreen);
    const std::size_t from = p + 17;
    if (std::size_t e = Find(plain, "empty=", from); e == npos) {
        SetPanel(PanelLabel::mcEmpty, "0");
    } else if (auto v = ToLineEnd(plain, e + 6); v && IsNumeric(Trim(*v))) {
        SetPanel(PanelLabel::mcEmpty, std::string(Trim(*v)));
    }
    static constexpr std::pair<std::string_view, PanelLabel> kHolds[] = {
        {"fuel ore=", PanelLabel::mcFuel},
        {"organics=", PanelLabel::mcOrganics},
        {"equipment=", PanelLabel::mcEquipment},
        {"colonists=", PanelLabel::mcColonists}};
    for (const auto& [phrase, label] : kHolds) {
        const std::size_t h = Find(plain, phrase, from);
        if (h == npos) {
            SetPanel(label, "0");
            continue;
        }
        const std::size_t start = h + phrase.size();
        if (auto v = ToNearerEnd(plain, start, start, start); v && IsNumeric(Trim(*v)))
            SetPanel(label, std::string(Trim(*v)));
    }
    for (const auto& [phrase, label] : kHolds) {
        const std::size_t h = Find(plain, phrase, from);
        if (h == npos) continue;
        if (auto v = ToLineEnd(plain, h + phrase.size()); v && IsNumeric(Trim(*v)))
            SetPanel(label, std::string(Trim(*v)));
    }
    return p;
}

void StatusCapture::CaptureTrades(std::string_view plain, std::size_t holdsShown) {
    // The chunk's trade lines in the order they came, so that two trades in one chunk each
    // count, with the product each one names:
    //   How many holds of Fuel Ore do you want to sell [20]? 20
    //   Agreed, 20 units.
    //   ...
    //   You have 1,230 credits and 20 empty cargo holds.
    static constexpr std::string_view kProducts[] = {
        "ore do you want to buy",  "organics do you want to buy",  "equipment do you want to buy",
        "ore do you want to sell", "organics do you want to sell", "equipment do you want to sell"};
    //   Fuel Ore   Buying    2030    100%       0     (a commerce report row: the last is aboard)
    enum Kind { Product, Agreed, Refused, YouHave, OnBoard };
    struct Event {
        std::size_t at;
        Kind kind;
        int product;
        std::int64_t value = 0;
    };
    std::vector<Event> events;
    auto lineStart = [&](std::size_t p) { return p == 0 || plain[p - 1] == '\n' || plain[p - 1] == '\r'; };
    static constexpr std::string_view kReportNames[] = {"fuel ore ", "organics ", "equipment "};
    for (int i = 0; i < 3; ++i)
        for (std::size_t p = Find(plain, kReportNames[i]); p != npos; p = Find(plain, kReportNames[i], p + 1)) {
            if (!lineStart(p)) continue;
            if (auto aboard = ReportRowAboard(plain, p + kReportNames[i].size())) events.push_back({p, OnBoard, i, *aboard});
        }
    for (int i = 0; i < 6; ++i)
        for (std::size_t p = Find(plain, kProducts[i]); p != npos; p = Find(plain, kProducts[i], p + 1))
            events.push_back({p, Product, i + 1});
    for (std::size_t p = Find(plain, "agreed, "); p != npos; p = Find(plain, "agreed, ", p + 1))
        events.push_back({p, Agreed, 0});
    for (std::size_t p = Find(plain, "we're not interested."); p != npos;
         p = Find(plain, "we're not interested.", p + 1))
        events.push_back({p, Refused, 0});
    for (std::size_t p = Find(plain, "you have "); p != npos; p = Find(plain, "you have ", p + 1))
        events.push_back({p, YouHave, 0});
    std::sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });

    // Settles an agreed trade; the holds display shown after it already holds the result.
    auto settle = [&](std::size_t at) {
        state_.tradePending = false;
        if (holdsShown != npos && holdsShown > at) return;
        auto q = IsNumeric(Trim(state_.tradeQuantity)) ? ToInteger(Trim(state_.tradeQuantity)) : std::nullopt;
        if (!q || *q < 0 || *q >= 32000) return;
        const int product = state_.tradePendingProduct;
        if (product < 1 || product > 6) return;
        static constexpr PanelLabel kLabels[] = {PanelLabel::mcFuel, PanelLabel::mcOrganics,
                                                 PanelLabel::mcEquipment};
        const PanelLabel label = kLabels[(product - 1) % 3];
        const std::int64_t sign = product <= 3 ? 1 : -1;
        SetPanel(label, std::to_string(text::SaturatingAdd(PanelNumber(state_.Panel(label).text).value_or(0), sign * *q)));
        SetPanel(PanelLabel::mcEmpty, std::to_string(text::SaturatingSub(
                                          PanelNumber(state_.Panel(PanelLabel::mcEmpty).text).value_or(0), sign * *q)));
    };
    for (const Event& e : events) {
        switch (e.kind) {
        case Product:
            state_.tradeProduct = static_cast<std::int16_t>(e.product);
            break;
        case Agreed: {
            // Agreed, 50 units.
            const std::size_t start = e.at + 8;
            const std::size_t sp = plain.find(' ', start), cr = plain.find("\r\n", start);
            const std::size_t end = std::min(sp, cr);
            if (end == npos) break;
            const std::string_view quantity = text::Between(plain, start, end);
            if (!IsNumeric(quantity)) break;  // "Agreed, and a pleasure ..."
            state_.tradeQuantity = std::string(quantity);
            state_.tradePending = true;
            state_.tradePendingProduct = state_.tradeProduct;
            break;
        }
        case Refused:  // the port refused the offer: nothing changed hands
            state_.tradePending = false;
            break;
        case YouHave:
            if (state_.tradePending) settle(e.at);
            // The port tells the empty holds after every trade and on docking; they put right
            // what the panel could not follow (a steal, a planet's load, another ship).
            if (lineStart(e.at))
                if (auto v = ToPhrase(plain, e.at + 9, " empty cargo holds.")) {
                    const std::size_t and_ = IFind(*v, " credits and ");
                    if (and_ != npos)
                        if (auto n = text::ToWholeIn(v->substr(and_ + 13), 0, 2147483647))
                            SetPanel(PanelLabel::mcEmpty, std::to_string(*n));
                }
            break;
        case OnBoard: {
            static constexpr PanelLabel kLabels[] = {PanelLabel::mcFuel, PanelLabel::mcOrganics, PanelLabel::mcEquipment};
            SetPanel(kLabels[e.product], std::to_string(e.value));
            break;
        }
        }
    }
}

}  // namespace morva
