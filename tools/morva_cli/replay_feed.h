// Capture files fed to a replay a block at a time, so a log of any size replays in the same
// memory, and the progress line a long replay shows on a terminal.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace morva::cli {

// Reads path blockSize bytes at a time and calls feed with the chunks of chunkSize bytes a read
// of the whole file would give (each file from its first byte, its last chunk shorter), so no
// result depends on where a block ends. Returns the bytes fed; throws std::runtime_error when
// the file cannot be read.
std::uint64_t FeedCaptureFile(const std::string& path, std::size_t chunkSize, std::size_t blockSize,
                              const std::function<void(const std::string&)>& feed);

// A line rewritten about once a second while a replay runs: megabytes done, megabytes a second
// and the time left. Nothing is written when not shown, nor in a replay's first second.
class ReplayProgress {
public:
    using Clock = std::chrono::steady_clock;
    ReplayProgress(std::ostream& err, std::uint64_t total, bool shown, Clock::time_point start = Clock::now());
    void Advance(std::uint64_t bytes, Clock::time_point now);
    void Advance(std::uint64_t bytes);
    // Clears the line, so what follows (a failure's message too) starts on an empty one.
    void Done();
    ~ReplayProgress() { Done(); }
    static std::string Line(std::uint64_t done, std::uint64_t total, double seconds);

private:
    std::ostream& err_;
    std::uint64_t total_, done_ = 0, nextLook_ = 0;
    bool shown_;
    Clock::time_point start_, next_;
    std::size_t width_ = 0;
};

}  // namespace morva::cli
