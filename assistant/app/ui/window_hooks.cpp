#include "window_hooks.h"

#include "calculator_windows.h"
#include "cim_windows.h"
#include "frm_main.h"
#include "frm_twx.h"
#include "ship_catalog_capture.h"

namespace morva {

void RegisterWindows(frmMain& main) {
    // CIM download: "Analyze CIM" after a download, "CIM Choices" after a load.
    auto* cim = new CimWindows(&main, main.Engine(),
                               [&main](const QString& key, int arg) { main.OpenWindow(key, arg); });
    cim->Choices()->available = [&main](const QString& key) { return main.HasOpener(key); };
    main.analyzeCim = [cim] { cim->ShowAnalyzeCim(); };
    main.SetOpener("cimChoices", [cim](int) { cim->ShowChoices(); });

    // TWX files: argument 0 imports, 1 exports. After an import the pair computations run
    // through the stream engine's computePairs hook, which the analysis fills.
    frmTWX::Context twxContext;
    twxContext.databasePath = [&main] { return main.State().game.gameDatabasePath; };
    twxContext.universeSize = [&main] { return main.State().game.universeSize; };
    twxContext.releaseDatabase = [&main] { main.ReleaseGameDatabase(); };
    twxContext.computePairs = [&main] { return main.Engine().Hooks().computePairs; };
    twxContext.user = &main;
    auto* twx = new frmTWX(std::move(twxContext), &main);
    main.SetOpener("twx", [twx](int arg) {
        twx->SetImportMode(arg == 0);
        twx->show();
        twx->raise();
        twx->activateWindow();
    });

    // Calculators: one window each, kept for the run.
    CalculatorContext calc;
    calc.databasePath = [&main] { return main.State().game.gameDatabasePath; };
    auto show = [](QDialog* window) {
        return [window](int) {
            window->show();
            window->raise();
            window->activateWindow();
        };
    };
    main.SetOpener("calcPortBuilder", show(new frmportbuilder(calc, &main)));
    main.SetOpener("calcCitadelBuilder", show(new frmcidatelcalculator(calc, &main)));
    main.SetOpener("calcQuasarCannon", show(new frmQuasarCalculator(calc, &main)));
    main.SetOpener("calcShipCapture", show(new frmShipCaptureCalculator(calc, &main)));
    // The game's ship catalog fills the ship-capture calculator's table as the player views it.
    calc::AttachShipCatalogCapture(main.Engine());
}

}  // namespace morva
