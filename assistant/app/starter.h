// Starter, Send and SendCR: how automations and windows put keys on the session.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/program_state.h"
#include "starter_keys.h"

namespace morva {

class CITelnet;

class StarterHub {
public:
    // Each running subsystem reports its own flags into the conditions.
    using Contributor = std::function<void(StarterConditions&)>;
    void AddContributor(Contributor c) { contributors_.push_back(std::move(c)); }

    StarterConditions Conditions(const ProgramState& state) const;
    // Clears stepChanged and accumulatedText, then sends the chosen key(s).
    void Starter(ProgramState& state, CITelnet& telnet) const;

private:
    std::vector<Contributor> contributors_;
};

// Each character of the text to KeyPress as its code; SendCR adds a carriage return.
void Send(CITelnet& telnet, const std::string& text);
void SendCR(CITelnet& telnet, const std::string& text);

}  // namespace morva
