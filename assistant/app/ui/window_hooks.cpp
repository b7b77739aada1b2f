#include "window_hooks.h"

#include "analysis_windows.h"
#include "cim_windows.h"
#include "frm_main.h"
#include "map_windows.h"

namespace morva {

void RegisterWindows(frmMain& main) {
    // CIM download: "Analyze CIM" after a download, "CIM Choices" after a load.
    auto* cim = new CimWindows(&main, main.Engine(),
                               [&main](const QString& key, int arg) { main.OpenWindow(key, arg); });
    cim->Choices()->available = [&main](const QString& key) { return main.HasOpener(key); };
    main.analyzeCim = [cim] { cim->ShowAnalyzeCim(); };
    main.SetOpener("cimChoices", [cim](int) { cim->ShowChoices(); });

    // Navigation and analysis: paths, pairs, dead ends, bubbles and the lists.
    auto* analysis = new AnalysisWindows(&main, main.State(), main,
                                         [&main](const QString& key, int arg) { main.OpenWindow(key, arg); });
    for (const QString& key : AnalysisWindows::Keys())
        main.SetOpener(key, [analysis, key](int arg) { analysis->OpenWindow(key, arg); });
    main.emptyPathArrays = [analysis] { analysis->Arrays().Empty(); };

    // Maps: the graphical map follows the capture through the engine's map side.
    auto* maps = new MapWindows(&main, main.State(), main);
    main.Engine().SetMapSide(&maps->Model());
    main.SetOpener("frmMap", [maps](int) { maps->OpenMap(); });
    main.SetOpener("frmTreeMap", [maps](int) { maps->OpenTreeMap(); });
    main.closeGraphicalMap = [maps] { maps->CloseMap(); };
    maps->showSectorInfo = [analysis](const QString& sector) { analysis->ShowSectorInfo(sector); };

    // After a CIM load: the pairs, and the open map learns every warp at once.
    main.Engine().Hooks().computePairs = [analysis, maps] {
        analysis->ComputePairs();
        maps->Model().Reload();
    };
}

}  // namespace morva
