// Connects the windows of the other subsystems to the main window's menus and buttons. Each
// subsystem adds its windows here when it lands; until then their entries stay disabled.
#pragma once

namespace morva {

class frmMain;
void RegisterWindows(frmMain& main);

}  // namespace morva
