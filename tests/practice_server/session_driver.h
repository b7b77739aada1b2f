// Drives a practice-server session without sockets: keys in, game text out.
#pragma once

#include <regex>
#include <string>

#include "game.h"
#include "session.h"

namespace practice::testing {

// The text with colour and cursor sequences removed, as the assistant reads it.
inline std::string Plain(const std::string& text) {
    static const std::regex kSequence("\x1b\\[[0-9;]*[A-Za-z]");
    return std::regex_replace(text, kSequence, "");
}

// Logs in a trader the game already knows: name, game "A", the title's [Pause],
// "T", no log, and the [Pause]s after the welcome, Who's Playing and "You have
// been on today.".
class Driver {
public:
    Driver(Game& game, const std::string& name) : session_(game) {
        game.Enlist(name);
        session_.Start();
        login_ = Take();
        for (const std::string& keys : {name + "\r", std::string("a"), std::string(" "), std::string("t"),
                                       std::string("n"), std::string(" "), std::string(" "), std::string("\r")}) {
            login_ += Keys(keys);
        }
    }

    // Sends keys one at a time, as a player types, and returns all game text.
    std::string Keys(const std::string& keys) {
        for (char key : keys) session_.OnKeys(std::string(1, key));
        return Take();
    }

    std::string Take() {
        std::string out;
        for (const auto& chunk : session_.TakeOutput()) out += chunk.text;
        return out;
    }

    Session& session() { return session_; }
    const std::string& login() const { return login_; }

private:
    Session session_;
    std::string login_;
};

}  // namespace practice::testing
