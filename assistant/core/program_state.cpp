/*
 * Small helpers that move the automation step flags and read the current game's settings.
 */
#include "program_state.h"

namespace morva {

void ChangeNext(ProgramState& state, int to, int from) {
    if (to >= 1 && to <= 22) state.next[to] = true;
    if (from >= 1 && from <= 22) state.next[from] = false;
    state.stepChanged = true;
}

void killnext(ProgramState& state) {
    state.scriptCount = -1;
    for (int i = 1; i <= 20; ++i) state.next[i] = false;
}

bool RequiresEnter(const ProgramState& state, int sector) {
    // In a universe of up to 5000 sectors, sector 599 needs Enter and 600 does not; larger
    // universes always need it.
    if (state.game.universeSize < 5001) return sector < 600;
    return true;
}

std::string nz(const std::string& text, const std::string& replacement) {
    return text.empty() ? replacement : text;
}

}  // namespace morva
