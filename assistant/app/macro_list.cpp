/*
 * Stores macro texts in a fixed number of slots, saved as one comma-separated line ending in CR LF
 * and loaded by splitting that line again. Rows pairs each non-empty slot with its "SHIFT + Fn"
 * shortcut text. The parse helpers turn a typed key or a shortcut text back into a number.
 */
#include "macro_list.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace morva {

MacroList MacroList::FromLine(const std::string& line) {
    MacroList list;
    std::string text = line;
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    size_t start = 0;
    // Each comma-separated field fills the next slot: "a,,b" gives "a", "" and "b". Fields past
    // kEntries are dropped, and a line with fewer fields leaves the later slots as constructed.
    for (int n = 0; n < kEntries; ++n) {
        size_t comma = text.find(',', start);
        list.entries_[n] = text.substr(start, comma == std::string::npos ? std::string::npos
                                                                          : comma - start);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return list;
}

MacroList MacroList::Load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty list rather than an error.
    if (!in) return MacroList{};
    std::string line;
    std::getline(in, line);
    return FromLine(line);
}

std::string MacroList::Line() const {
    std::string line;
    for (int n = 0; n < kEntries; ++n) {
        if (n) line += ',';
        line += entries_[n];
    }
    return line;
}

bool MacroList::Save(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << Line() << "\r\n";
    // Success means the stream is still good after the flush.
    return static_cast<bool>(out.flush());
}

std::vector<std::pair<std::string, std::string>> MacroList::Rows() const {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int n = 0; n < kEntries; ++n)
        if (!entries_[n].empty()) rows.emplace_back(entries_[n], MacroShortcut(n));
    // Text order, descending: "SHIFT + F9" comes before "SHIFT + F12".
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return rows;
}

std::optional<int> ParseMacroKey(const std::string& answer) {
    // Takes "F" or "f" with one or two digits and no leading zero, giving 1 to 12 except 10. For
    // example, "f3" gives 3, while "F10", "F05" and "F0" give nothing.
    if (answer.size() < 2 || answer.size() > 3) return std::nullopt;
    if (std::toupper(static_cast<unsigned char>(answer[0])) != 'F') return std::nullopt;
    int n = 0;
    for (size_t i = 1; i < answer.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(answer[i]))) return std::nullopt;
        n = n * 10 + (answer[i] - '0');
    }
    if (answer[1] == '0') return std::nullopt;
    if (n < 1 || n > 12 || n == 10) return std::nullopt;
    return n;
}

std::string MacroShortcut(int n) { return "SHIFT + F" + std::to_string(n); }

std::optional<int> MacroNumberFromShortcut(const std::string& shortcut) {
    static const std::string prefix = "SHIFT + F";
    // The text must begin with the prefix. The one or two digits after it give the slot number,
    // which must be below kEntries.
    if (shortcut.rfind(prefix, 0) != 0) return std::nullopt;
    std::string rest = shortcut.substr(prefix.size());
    if (rest.empty() || rest.size() > 2) return std::nullopt;
    int n = 0;
    for (char c : rest) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n >= MacroList::kEntries) return std::nullopt;
    return n;
}

}  // namespace morva
