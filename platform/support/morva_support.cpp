/*
 * Keeps one filter and one output buffer shared across calls: Translate replaces the buffer with a
 * piece's plain text, Get_Packet copies it out, and Done also stops the script runner.
 */
#include "morva_support.h"

#include <cstring>
#include <ctime>
#include <string>

#include "plain_text.h"
#include "script_runner.h"

namespace {
morva::PlainTextFilter g_filter;
std::string g_packet;
}  // namespace

extern "C" {

void MORVA_Init(void) {
    g_filter.Reset();
    g_packet.clear();
}

void MORVA_Done(void) {
    morva::support::StopScriptRunner();
    g_filter.Reset();
    g_packet.clear();
    g_packet.shrink_to_fit();
}

int32_t MORVA_Translate_Packet(const char *buffer, int32_t length) {
    // A null buffer or a length of zero or less gives 0, and the filter's state carries over to
    // the next piece untouched.
    g_packet.clear();
    if (buffer && length > 0) g_filter.Feed(std::string_view(buffer, static_cast<size_t>(length)), g_packet);
    return static_cast<int32_t>(g_packet.size());
}

void MORVA_Get_Packet(char *buffer) {
    // Copies exactly the length the last Translate returned, with no terminating NUL.
    if (buffer && !g_packet.empty()) std::memcpy(buffer, g_packet.data(), g_packet.size());
}

int32_t MORVA_Time(void) {
    return static_cast<int32_t>(std::time(nullptr));
}

}  // extern "C"
