#include "window_hooks.h"

#include "cim_windows.h"
#include "frm_main.h"

namespace morva {

void RegisterWindows(frmMain& main) {
    // CIM download: "Analyze CIM" after a download, "CIM Choices" after a load.
    auto* cim = new CimWindows(&main, main.Engine(),
                               [&main](const QString& key, int arg) { main.OpenWindow(key, arg); });
    cim->Choices()->available = [&main](const QString& key) { return main.HasOpener(key); };
    main.analyzeCim = [cim] { cim->ShowAnalyzeCim(); };
    main.SetOpener("cimChoices", [cim](int) { cim->ShowChoices(); });
}

}  // namespace morva
