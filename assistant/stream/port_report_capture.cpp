#include "port_report_capture.h"

#include <algorithm>

#include "sector_capture.h"
#include "text_util.h"

namespace morva {

using text::IFind;
using text::npos;

namespace {
bool StartsWith(const text::PhraseFilter* filter, std::string_view line, std::string_view phrase) {
    return line.size() >= phrase.size() && (!filter || filter->MayHold(phrase)) &&
           IFind(line.substr(0, phrase.size()), phrase) == 0;
}
}  // namespace

bool ParseCommerceLine(std::string_view line, CommerceLine& out) {
    static constexpr std::string_view kNames[] = {"Fuel Ore ", "Organics ", "Equipment "};
    int product = -1;
    for (int i = 0; i < 3; ++i)
        if (IFind(line, kNames[i]) == 0) product = i;
    if (product < 0) return false;
    std::string_view rest = line.substr(kNames[product].size());
    auto word = [&rest]() {
        const std::size_t b = rest.find_first_not_of(' ');
        if (b == npos) return std::string_view();
        const std::size_t e = rest.find(' ', b);
        const std::string_view w = rest.substr(b, e == npos ? npos : e - b);
        rest = e == npos ? std::string_view() : rest.substr(e);
        return w;
    };
    const std::string_view status = word(), amount = word(), percent = word();
    if (status != "Buying" && status != "Selling") return false;
    if (percent.size() < 2 || percent.back() != '%') return false;
    const std::string_view digits = percent.substr(0, percent.size() - 1);
    auto all = [](std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789,") == npos; };
    if (!all(amount) || !all(digits)) return false;
    auto a = text::ToInteger(amount), p = text::ToInteger(digits);
    if (!a || !p || *a > 65535 || *p > 100) return false;
    out.product = product;
    out.buying = status == "Buying";
    out.amount = *a;
    out.percent = *p;
    return true;
}

void PortReportCapture::Capture(std::string_view gameChunk, std::int32_t stamp, const text::PhraseFilter* chunkFilter) {
    // A line whole in the chunk is read where it stands; only a line cut by the chunk's end is
    // kept, up to kMaxLine characters.
    std::size_t start = 0;
    while (start < gameChunk.size()) {
        const std::size_t end = text::FindLineBreak(gameChunk, start);
        const std::string_view piece = gameChunk.substr(start, end == npos ? npos : end - start);
        if (end == npos) {
            line_.append(piece.substr(0, kMaxLine - std::min(kMaxLine, line_.size())));
            return;
        }
        if (line_.empty()) {
            if (!piece.empty()) Line(piece.substr(0, kMaxLine), stamp, chunkFilter);
        } else {
            line_.append(piece.substr(0, kMaxLine - std::min(kMaxLine, line_.size())));
            Line(line_, stamp, nullptr);
            line_.clear();
        }
        start = end + 1;
    }
}

void PortReportCapture::Line(std::string_view line, std::int32_t stamp, const text::PhraseFilter* filter) {
    // Most lines are neither a prompt nor a report's first line: the filter says so at once.
    constexpr std::string_view kPrompt = "Command [TL=";
    // Command [TL=00:00:00]:[822] (?=Help)? : P      -- the port is docked from here. Read from
    // the text itself, so the sector is the same however the text was cut into chunks.
    if (const std::size_t c = filter ? IFind(*filter, line, kPrompt) : IFind(line, kPrompt);
        c != npos && IFind(line, "Computer ") == npos) {
        const std::size_t open = line.find("]:[", c);
        const std::size_t close = open == npos ? npos : line.find(']', open + 3);
        if (close != npos) {
            const std::string_view field = line.substr(open + 3, close - open - 3);
            promptSector_ = text::ToWholeIn(field, 1, text::MaxSector(state_.game.universeSize)).value_or(0);
        }
        inReport_ = false;
        return;
    }
    // "Commerce report for:" (no name) is the Shipyards' price list, not a port.
    if (StartsWith(filter, line, "Commerce report for ")) {
        inReport_ = true;
        linesInReport_ = 0;
        seen_.fill(false);
        port_ = {};
        return;
    }
    if (!inReport_) return;
    if (++linesInReport_ > kMaxReportLines) {
        inReport_ = false;
        return;
    }
    CommerceLine l;
    if (!ParseCommerceLine(line, l)) return;
    seen_[l.product] = true;
    port_.amount[l.product] = l.amount;
    port_.percent[l.product] = l.percent;
    buying_[l.product] = l.buying;
    if (!(seen_[0] && seen_[1] && seen_[2])) return;
    inReport_ = false;

    if (promptSector_ == 0) return;
    port_.sector = promptSector_;
    const std::string letters = {buying_[0] ? 'B' : 'S', buying_[1] ? 'B' : 'S', buying_[2] ? 'B' : 'S'};
    if (const int type = ClassCode(letters)) port_.type = type;
    store_.DockedPortReport(port_, stamp);
}

}  // namespace morva
