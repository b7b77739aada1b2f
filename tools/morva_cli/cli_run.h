// morva-cli session ... --run AUTOMATION [NAME=VALUE]... GAME: an automation started headless at
// the first Command prompt after the scripts, with the checks and messages of its window.
#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "program_state.h"
#include "text_util.h"
#include "user_side.h"

namespace morva {
class StreamEngine;
}

namespace morva::cli {

struct RunRequest {
    std::string automation;
    std::vector<std::pair<std::string, std::string>> values;  // NAME=VALUE, in the order given
};

// The request's NAME=VALUE pairs, each one of `names` and given once; throws
// std::invalid_argument with the message otherwise.
std::map<std::string, std::string> RunValues(const RunRequest& r, std::initializer_list<const char*> names);

// "help run": every automation and its names.
extern const char* const kRunHelp;

// The Message Center lines, message boxes and status label of the run, one line each.
class ConsoleUser : public UserSide {
public:
    explicit ConsoleUser(std::ostream& out) : out_(out) {}
    void SetStatusLabel(const std::string& text) override;
    void addText(int category, const std::string& text) override;
    MessageAnswer MessageBox(const std::string& title, const std::string& text, MessageButtons buttons,
                             MessageIcon icon) override;
    bool printStatus = false;

private:
    std::ostream& out_;
};

class HeadlessRun {
public:
    virtual ~HeadlessRun() = default;
    // After every chunk (newText) and whenever the scripts may have ended; `ready` once they
    // are done. Starts once the game has shown its Command prompt.
    virtual void AfterChunk(bool ready, bool newText) = 0;
    virtual bool Finished() const = 0;
    // 0 completed, 1 stopped on an error or by Ctrl+C.
    virtual int ExitCode() const = 0;
    // Ctrl+C: stops at once, nothing more is sent.
    virtual void Interrupt() = 0;
};

// Checks the request against the game's database (the form's checks and messages); throws
// std::invalid_argument with the message on bad input.
std::unique_ptr<HeadlessRun> MakeRun(const RunRequest& request, StreamEngine& engine);
// The same checks without a session: the message, or "" when the request is good.
std::string CheckRun(const RunRequest& request, const std::string& gameDatabase, int universeSize = 0);

// Whether the game has shown its Command prompt once the login answers are done, also when a chunk
// cut the phrase; radio bodies do not count. The login answers type "i", "c", "n" ahead and leave
// the computer's settings with "q" keys: the Command prompt of the info display may arrive in the
// same chunk as their end, so after them only a prompt that follows the computer's counts (exact
// case: "Computer command [TL=" is the computer's own).
class PromptWatch {
public:
    bool Seen(const ProgramState& state, bool newText) {
        if (state.loginState != 0) {
            afterLogin_ = true;
            tail_.clear();
            return seen_;
        }
        if (!newText || seen_) return seen_;
        tail_ += state.gameChunk;
        if (afterLogin_) {
            const std::size_t computer = tail_.find("Computer command");
            if (computer == std::string::npos) {
                Keep(16);
                return seen_;
            }
            tail_.erase(0, computer + 16);
            afterLogin_ = false;
        }
        if (tail_.find("Command [TL=") != std::string::npos) seen_ = true;
        Keep(16);
        return seen_;
    }

private:
    void Keep(std::size_t n) {
        if (tail_.size() > n) tail_.erase(0, tail_.size() - n);
    }
    std::string tail_;
    bool afterLogin_ = false;
    bool seen_ = false;
};


}  // namespace morva::cli
