// The capture log file: the stream engine collects the plain text of about 31 chunks and hands
// it over as one line; the file is created empty when the log starts.
#pragma once

#include <cstdio>
#include <string>

namespace morva {

// A first name for a new log: the game and the date, "Alpha-2026-12-13.log". Characters a file
// name cannot hold become "_"; without a game the name starts with "morva".
std::string SuggestedLogName(const std::string& gameName, int year, int month, int day);

class CaptureLog {
public:
    CaptureLog() = default;
    CaptureLog(const CaptureLog&) = delete;
    CaptureLog& operator=(const CaptureLog&) = delete;
    ~CaptureLog();

    // Creates the file empty; false when it cannot be created.
    bool Start(const std::string& path);
    // One line followed by CR LF. Write errors are ignored: the log never disturbs the session.
    void WriteLine(const std::string& text);
    // Writes the last, partial group as a final line and closes the file.
    void Stop(const std::string& lastLine);

    bool Open() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace morva
