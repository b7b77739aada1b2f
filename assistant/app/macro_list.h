// The macro keys: 13 script paths, entry n (1 to 12) bound to Shift+Fn, entry 0 unbound.
// macros.ini holds them on one line, comma separated, ending in CR LF.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace morva {

class MacroList {
public:
    static constexpr int kEntries = 13;

    const std::string& Entry(int n) const { return entries_.at(n); }
    void SetEntry(int n, const std::string& path) { entries_.at(n) = path; }
    void Clear(int n) { entries_.at(n).clear(); }

    // Reads the first line of the file; a missing file gives 13 empty entries. Extra fields are
    // dropped, missing ones stay empty.
    static MacroList Load(const std::string& path);
    // Rewrites the file whole. False when it cannot be written.
    bool Save(const std::string& path) const;

    std::string Line() const;
    static MacroList FromLine(const std::string& line);

    // Rows of the macro window: (path, "SHIFT + Fn") for every non-empty entry, sorted by the
    // shortcut text in descending order as the window keeps them.
    std::vector<std::pair<std::string, std::string>> Rows() const;

private:
    std::array<std::string, kEntries> entries_;
};

// The key typed into the "Macros" input box: F1 to F9, F11 or F12 in any letter case gives the
// entry number; anything else (F10 included) is refused.
std::optional<int> ParseMacroKey(const std::string& answer);

// "SHIFT + F" followed by the entry number.
std::string MacroShortcut(int n);

// The entry number read back from a row's shortcut text; nullopt when it is not a number.
std::optional<int> MacroNumberFromShortcut(const std::string& shortcut);

}  // namespace morva
