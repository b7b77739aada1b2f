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
std::string CheckRun(const RunRequest& request, const std::string& gameDatabase);

}  // namespace morva::cli
