/*
 * Keeps one C file handle for the capture log. Start replaces any open file with a newly truncated
 * one. Append writes and flushes each piece, Stop writes a final line and closes, and any write
 * without an open file does nothing.
 */
#include "capture_log.h"

namespace morva {

CaptureLog::~CaptureLog() {
    if (file_) std::fclose(file_);
}

bool CaptureLog::Start(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "wb");
    path_ = file_ ? path : std::string();
    return file_ != nullptr;
}

void CaptureLog::Append(const std::string& text) {
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fflush(file_);
}

void CaptureLog::WriteLine(const std::string& text) { Append(text + "\r\n"); }

void CaptureLog::Stop(const std::string& lastLine) {
    if (!file_) return;
    WriteLine(lastLine);
    std::fclose(file_);
    file_ = nullptr;
}

std::string SuggestedLogName(const std::string& gameName, int year, int month, int day) {
    std::string base;
    // Slash, backslash, NUL and control characters become "_", so "A/B" starts "A_B". An empty
    // name, "." or ".." becomes "morva".
    for (char c : gameName) base += (c == '/' || c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 32) ? '_' : c;
    if (base.empty() || base == "." || base == "..") base = "morva";
    char date[32];
    std::snprintf(date, sizeof date, "-%04d-%02d-%02d.log", year, month, day);
    return base + date;
}

}  // namespace morva
