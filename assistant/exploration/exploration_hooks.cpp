#include "exploration_hooks.h"

#include "stream_engine.h"

namespace morva::exploration {

namespace {

std::function<void(std::uint16_t)> KeysOf(StreamEngine& engine, std::function<void(std::uint16_t)> keyPress) {
    if (keyPress) return keyPress;
    return [&engine](std::uint16_t code) { engine.Send(std::string(1, static_cast<char>(code & 0xFF))); };
}

}  // namespace

ExplorationAutomations::ExplorationAutomations(StreamEngine& engine, std::function<void(std::uint16_t)> keyPress)
    : ztm(engine.State(), engine.User(), [&engine](const std::string& keys) { engine.Send(keys); },
          KeysOf(engine, std::move(keyPress))) {
    PipelineHooks& hooks = engine.Hooks();
    hooks.zeroTurnMapping = [this] { ztm.Pass(); };
    hooks.kills[PipelineHooks::killztm] = [this] { ztm.killztm(); };
}

}  // namespace morva::exploration
