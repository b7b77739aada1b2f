// A Message Center that records what is posted, and the Twofish component from the program folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "messaging/fendra_loader.h"
#include "messaging/message_center.h"

namespace morva::test {

// One recorded Write holds its category and text. The defaulted == lets tests compare whole
// records with EXPECT_EQ.
struct Posted {
    int category;
    std::string text;
    bool operator==(const Posted&) const = default;
};

// CR and LF print as escapes, so a failed comparison shows the line endings.
inline std::ostream& operator<<(std::ostream& os, const Posted& p) {
    std::string shown;
    for (char c : p.text) shown += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return os << p.category << ":" << shown;
}

class RecordingCenter : public MessageCenterView {
public:
    bool Visible() const override { return visible; }
    // Category and text go to posted, and the formatted line goes to lines at the same index.
    void Write(int category, const std::string& text, const std::string& line) override {
        posted.push_back({category, text});
        lines.push_back(line);
    }
    void SetMoveTo(int sector) override { moveTo = sector; }

    bool visible = true;
    std::vector<Posted> posted;
    std::vector<std::string> lines;
    int moveTo = 0;
};

// The library is loaded once from the program folder and shared by every caller. A test asserts it
// is non-null before relying on it.
inline std::shared_ptr<FendraLibrary> Twofish() {
    static std::shared_ptr<FendraLibrary> library = FendraLibrary::Load(MORVA_PROGRAM_DIR);
    return library;
}

}  // namespace morva::test
