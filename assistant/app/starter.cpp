/*
 * Gathers the program state's fields and every contributor's flags into one set of conditions.
 * StarterKeys then picks the keys, and they are sent to the session. Send and SendCR type text one
 * character at a time.
 */
#include "starter.h"

#include "session/ci_telnet.h"

namespace morva {

StarterConditions StarterHub::Conditions(const ProgramState& state) const {
    StarterConditions c;
    c.promptContext = state.promptContext;
    c.cimStartPending = state.cimStartPending;
    c.next17 = state.next[17];
    // Contributors run in the order they were added, after the three fields copied from the state.
    for (const auto& contribute : contributors_) contribute(c);
    return c;
}

void StarterHub::Starter(ProgramState& state, CITelnet& telnet) const {
    state.stepChanged = false;
    state.accumulatedText.clear();
    const StarterChoice choice = StarterKeys(Conditions(state));
    for (const StarterKey& key : choice.keys) telnet.KeyPress(key.code, key.text);
    if (choice.resetCimPromptCount) state.cimPromptCount = 0;
}

void Send(CITelnet& telnet, const std::string& text) {
    // The cast to unsigned char keeps bytes above 127 from becoming negative key codes.
    for (char c : text) telnet.KeyPress(static_cast<unsigned char>(c));
}

void SendCR(CITelnet& telnet, const std::string& text) {
    Send(telnet, text);
    telnet.KeyPress(13);
}

}  // namespace morva
