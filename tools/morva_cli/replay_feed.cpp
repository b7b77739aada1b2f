/*
 * Streams a capture file to a callback in fixed-size chunks through one bounded buffer, and draws
 * a throttled progress line on the error stream. FeedCaptureFile carries a partial chunk across
 * block reads, so chunk edges match those of a whole-file read. ReplayProgress is fed byte counts
 * through Advance. The one-argument form reads the clock only every kLookEvery bytes, the
 * two-argument form redraws at most once a second, and Done or the destructor blanks the line.
 */
#include "replay_feed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace morva::cli {

std::uint64_t FeedCaptureFile(const std::string& path, std::size_t chunkSize, std::size_t blockSize,
                              const std::function<void(const std::string&)>& feed) {
    // Zero sizes become 1, since chunkSize - 1 below would otherwise wrap around.
    chunkSize = std::max<std::size_t>(chunkSize, 1);
    blockSize = std::max<std::size_t>(blockSize, 1);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be read");
    // A chunk cut by a block's end waits at the front for the rest of its bytes.
    std::vector<char> buffer(chunkSize - 1 + blockSize);
    std::string piece;
    // held counts the bytes in the buffer; after each pass at most chunkSize - 1 of them remain,
    // so another block of blockSize always fits behind them.
    std::size_t held = 0;
    std::uint64_t fed = 0;
    for (;;) {
        in.read(buffer.data() + held, static_cast<std::streamsize>(blockSize));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (in.bad()) throw std::runtime_error(path + ": cannot be read");
        held += got;
        // A short read means end of file. A file whose size is a multiple of blockSize ends with
        // one more read of 0 bytes, which still flushes what is held. An empty file feeds nothing
        // and returns 0.
        const bool end = got < blockSize;
        std::size_t p = 0;
        // Whole chunks go out while one fits, and at the end the shorter remainder goes too.
        // Example with chunk 4 and block 10: the first block feeds 2 chunks and keeps 2 bytes,
        // then the next read lands after them and 12 bytes feed 3 chunks.
        for (; held - p >= chunkSize || (end && p < held); p += piece.size()) {
            piece.assign(buffer.data() + p, std::min(chunkSize, held - p));
            feed(piece);
            fed += piece.size();
        }
        if (end) return fed;
        // The unfed tail moves to the front so the next read appends to it.
        std::memmove(buffer.data(), buffer.data() + p, held - p);
        held -= p;
    }
}

namespace {

// How many bytes go by between two looks at the clock: a look costs more than a small chunk.
constexpr std::uint64_t kLookEvery = 256 * 1024;

// Rounds to whole seconds: 3725.4 gives "1:02:05" and 75 gives "1:15"; the hours field appears
// only from 3600 on.
std::string Minutes(double seconds) {
    const long long s = std::llround(seconds);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
    return text;
}

}  // namespace

ReplayProgress::ReplayProgress(std::ostream& err, std::uint64_t total, bool shown, Clock::time_point start)
    : err_(err), total_(total), shown_(shown), start_(start), next_(start + std::chrono::seconds(1)) {}

// nextLook_ starts at 0, so the first call reads the clock; after that the clock is read again
// only once kLookEvery more bytes are done.
void ReplayProgress::Advance(std::uint64_t bytes) {
    done_ += bytes;
    if (!shown_ || done_ < nextLook_) return;
    nextLook_ = done_ + kLookEvery;
    Advance(0, Clock::now());
}

void ReplayProgress::Advance(std::uint64_t bytes, Clock::time_point now) {
    done_ += bytes;
    // next_ starts a second after start_, so nothing appears in the first second, and after that
    // at most one line a second.
    if (!shown_ || now < next_) return;
    next_ = now + std::chrono::seconds(1);
    const std::string line = Line(done_, total_, std::chrono::duration<double>(now - start_).count());
    // Spaces cover what is left of a longer line before it.
    err_ << '\r' << line << std::string(width_ > line.size() ? width_ - line.size() : 0, ' ') << std::flush;
    // width_ keeps the widest line written, for the padding above and for Done.
    width_ = std::max(width_, line.size());
}

void ReplayProgress::Done() {
    // A width_ of 0 means nothing was drawn, so a hidden or short replay writes nothing here;
    // resetting it makes a second Done, such as the destructor's, silent.
    if (width_ > 0) err_ << '\r' << std::string(width_, ' ') << '\r' << std::flush;
    width_ = 0;
}

std::string ReplayProgress::Line(std::uint64_t done, std::uint64_t total, double seconds) {
    const double mb = 1e6;
    // Example: done 50e6, total 150e6, 10 seconds gives a rate of 5.0 and 100 MB left, which is 20
    // s: "50.0 of 150.0 MB, 5.0 MB/s, 0:20 left". At 0 seconds or 0 bytes the rate is 0 and the
    // time shows "?".
    const double rate = seconds > 0 ? static_cast<double>(done) / mb / seconds : 0;
    char text[128];
    std::snprintf(text, sizeof text, "%.1f of %.1f MB, %.1f MB/s, ", static_cast<double>(done) / mb,
                  static_cast<double>(total) / mb, rate);
    // Clamped at 0 when more than total has been done.
    const double left = static_cast<double>(total > done ? total - done : 0) / mb;
    return text + (rate > 0 ? Minutes(left / rate) : std::string("?")) + " left";
}

}  // namespace morva::cli
