// The capture log file: the stream engine appends the plain text of every chunk as it arrives
// (flushed, so a crash loses nothing) and ends a line after every 31 chunks; the file is created
// empty when the log starts.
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
    // Text without a line end, on disk at once. Write errors are ignored: the log never disturbs
    // the session.
    void Append(const std::string& text);
    // The text followed by CR LF.
    void WriteLine(const std::string& text);
    // Ends the last, partial line and closes the file.
    void Stop(const std::string& lastLine = {});

    bool Open() const { return file_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace morva
