#include "window_hooks.h"

#include "frm_main.h"

namespace morva {

void RegisterWindows(frmMain& /*main*/) {}

}  // namespace morva
