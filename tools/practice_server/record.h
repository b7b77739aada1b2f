// --record FILE: one JSON object a line for every event that changes the game,
// flushed as it happens, so a test reads it while the server still runs.
#pragma once

#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>

namespace practice {

class Record {
public:
    Record() = default;
    ~Record();
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    // fields: the event's own members, already JSON ("\"from\": 1, \"to\": 2").
    void Write(const std::string& trader, const std::string& event, const std::string& fields);

    // Field helpers.
    static std::string Field(const char* name, long long value);
    static std::string Field(const char* name, const std::string& text);

private:
    std::FILE* file_ = nullptr;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::mutex mutex_;
};

// "fuel", "organics", "equipment".
const char* RecordProduct(int product);

}  // namespace practice
