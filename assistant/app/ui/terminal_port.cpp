/*
 * Forwards each terminal call from the session straight to the wrapped widget; Disp only turns the
 * string into a view of the same bytes.
 */
#include "terminal_port.h"

#include "terminal_widget.h"

namespace morva {

void TerminalWidgetPort::Disp(const std::string& bytes) { widget_->Disp(std::string_view(bytes)); }
int TerminalWidgetPort::Columns() const { return widget_->Columns(); }
int TerminalWidgetPort::Rows() const { return widget_->Rows(); }
void TerminalWidgetPort::SetEmulation(int emulation) { widget_->setEmulation(emulation); }
void TerminalWidgetPort::SetNumbered(int number, int value) { widget_->setNumbered(number, value); }

}  // namespace morva
