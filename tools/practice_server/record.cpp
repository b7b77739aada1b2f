/*
 * Writes game events as one JSON object per line, stamped with seconds since Open ran. Write
 * builds the line from the trader, the event name and already-formatted fields made with Field. It
 * holds the mutex only around the write and flush. With no file open, Write does nothing.
 */
#include "record.h"

#include "json.h"

namespace practice {

Record::~Record() {
    if (file_) std::fclose(file_);
}

// fopen with "w" truncates an existing file, and start_ is reset so "t" counts from here.
bool Record::Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "w");
    start_ = std::chrono::steady_clock::now();
    return file_ != nullptr;
}

void Record::Write(const std::string& trader, const std::string& event, const std::string& fields) {
    if (!file_) return;
    // Seconds as a double, printed with three decimals: 2.5 s becomes "2.500".
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    char when[32];
    std::snprintf(when, sizeof when, "%.3f", t);
    const std::string line = std::string("{\"t\": ") + when + ", \"trader\": " + json::Quote(trader) +
                             ", \"event\": " + json::Quote(event) + (fields.empty() ? "" : ", " + fields) + "}\n";
    std::lock_guard lock(mutex_);
    std::fputs(line.c_str(), file_);
    std::fflush(file_);
}

std::string Record::Field(const char* name, long long value) {
    return json::Quote(name) + ": " + std::to_string(value);
}

std::string Record::Field(const char* name, const std::string& text) { return json::Quote(name) + ": " + json::Quote(text); }

// Indices 0 to 2 name the three products; every other value, negative included, gives "colonists".
const char* RecordProduct(int product) {
    static const char* const kNames[3] = {"fuel", "organics", "equipment"};
    return product >= 0 && product < 3 ? kNames[product] : "colonists";
}

}  // namespace practice
