// The session's terminal on the terminal widget.
#pragma once

#include "session/session_ports.h"

namespace morva {

class TerminalWidget;

// Adapts the terminal widget to the session's TerminalPort interface.
class TerminalWidgetPort : public TerminalPort {
public:
    explicit TerminalWidgetPort(TerminalWidget* widget) : widget_(widget) {}
    void Disp(const std::string& bytes) override;
    int Columns() const override;
    int Rows() const override;
    void SetEmulation(int emulation) override;
    void SetNumbered(int number, int value) override;

private:
    // Not owned: every method dereferences it, so the widget must be non-null and outlive this
    // port.
    TerminalWidget* widget_;
};

}  // namespace morva
