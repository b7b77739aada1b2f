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

void CaptureLog::WriteLine(const std::string& text) {
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
    std::fflush(file_);
}

void CaptureLog::Stop(const std::string& lastLine) {
    if (!file_) return;
    WriteLine(lastLine);
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace morva
