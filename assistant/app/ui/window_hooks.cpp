#include "window_hooks.h"

#include <QObject>

#include "cim_windows.h"
#include "frm_main.h"
#include "script_host.h"
#include "script_windows.h"
#include "terminal_widget.h"

namespace morva {

void RegisterWindows(frmMain& main) {
    // CIM download: "Analyze CIM" after a download, "CIM Choices" after a load.
    auto* cim = new CimWindows(&main, main.Engine(),
                               [&main](const QString& key, int arg) { main.OpenWindow(key, arg); });
    cim->Choices()->available = [&main](const QString& key) { return main.HasOpener(key); };
    main.analyzeCim = [cim] { cim->ShowAnalyzeCim(); };
    main.SetOpener("cimChoices", [cim](int) { cim->ShowChoices(); });

    // Script host: "&Run User Scripts", the macro keys, ESC and the keyboard lock.
    auto* side = new QtScriptSide(
        &main, main.Terminal(),
        [&main](const std::string& c) { main.Telnet().KeyPress(static_cast<unsigned char>(c.empty() ? 0 : c[0]), c); },
        [&main](const std::string& text) {
            if (main.messageCenterText) main.messageCenterText(1, text);
            else main.Terminal()->Disp(std::string_view(text));
        });
    auto* host = new ScriptHost(main.State(), *side, PostToUi);
    host->Reset();
    QObject::connect(&main, &QObject::destroyed, [host, side] {
        delete host;
        delete side;
    });
    main.Engine().Hooks().scriptFeed = [host](char c) { host->FeedScriptChar(c); };
    main.startScript = [host](const std::string& path) { return host->StartScript(path); };
    main.stopScript = [host] { host->StopScript(); };
    main.keyboardLocked = [host] { return host->KeyboardLocked(); };
    auto* scripts = new frmZoc([host](const std::string& path) { host->StartScript(path); }, &main);
    main.SetOpener("frmScripts", [scripts](int) {
        scripts->show();
        scripts->raise();
        scripts->activateWindow();
    });
}

}  // namespace morva
