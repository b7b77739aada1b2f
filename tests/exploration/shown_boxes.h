// The exploration tests' user side: every message box's text kept, each answered Ok.
#pragma once

#include <string>
#include <vector>

#include "user_side.h"

namespace morva::exploration {

struct ShownBoxes : UserSide {
    MessageAnswer MessageBox(const std::string&, const std::string& text, MessageButtons, MessageIcon) override {
        shown.push_back(text);
        return MessageAnswer::Ok;
    }
    std::vector<std::string> shown;
};

}  // namespace morva::exploration
