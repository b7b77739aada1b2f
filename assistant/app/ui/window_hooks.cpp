#include "window_hooks.h"

#include <QObject>
#include <QPushButton>
#include <ctime>

#include "analysis_windows.h"
#include "evil_hooks.h"
#include "calculator_windows.h"
#include "cim_windows.h"
#include "cp437.h"
#include "database/game_registry.h"
#include "frm_auto_explore.h"
#include "frm_bust_list.h"
#include "frm_ether_explore.h"
#include "frm_steal_sell.h"
#include "exploration_hooks.h"
#include "frm_main.h"
#include "frm_move_player.h"
#include "frm_photon.h"
#include "frm_megajettison.h"
#include "frm_paired.h"
#include "planet_forms.h"
#include "planet_hooks.h"
#include "frm_start_ztm.h"
#include "frm_twx.h"
#include "map_windows.h"
#include "message_windows.h"
#include "game_registry.h"
#include "morva_support.h"
#include "script_host.h"
#include "script_windows.h"
#include "ship_catalog_capture.h"
#include "team_watch.h"
#include "terminal_widget.h"
#include "trading_hooks.h"

namespace morva {
namespace {

// The messaging core and its three windows, owned by the main window.
class MessagingWindows : public QObject {
public:
    explicit MessagingWindows(frmMain& main)
        : QObject(&main), main_(main), messaging_(main.State(), main.Twofish()) {
        center_ = new frmMessageCenter(main.State(), &main);
        messaging_.SetView(center_);
        messaging_.Attach(main.Engine().Hooks(), [&main](const std::string& text) { main.Engine().Send(text); });
        messaging_.starter = [&main] { main.Starter(); };
        center_->moveTo = [&main](int sector) { main.OpenWindow("frmMovePlayer", sector); };
        main.Starters().AddContributor([this](StarterConditions& c) {
            c.fedCommPending = c.fedCommPending || messaging_.Window(Radio::FedComm).pending;
            c.secureChannelPending = c.secureChannelPending || messaging_.Window(Radio::Secure).pending;
        });
        main.messageCenterText = [this](int category, const std::string& text) { messaging_.addText(text, category); };
        main.messageCenterTitle = [this](const std::string& title) {
            center_->setWindowTitle(QString::fromStdString(Cp437ToUtf8(title)));
        };
        main.resizeMessageCenter = [this] { center_->ResizeDisplay(); };
        main.messageCenterColumns = [this] { return center_->Display()->Columns(); };
        main.messageCenterRows = [this] { return center_->Display()->Rows(); };
        main.SetOpener("messageCenter", [this](int) { center_->ShowWindow(); });
        main.SetOpener("fedComm", [this](int) { Send(Radio::FedComm); });
        main.SetOpener("secureChannel", [this](int) { Send(Radio::Secure); });
    }
    // A move under way: "Move To..." waits for the next fighter report.
    void DisableMoveTo() { center_->MoveToButton()->setEnabled(false); }

private:
    void Send(Radio radio) {
        auto& window = send_[static_cast<int>(radio)];
        if (!window) window = new frmSendMessage(messaging_, radio, &main_);
        window->ShowWindow();
    }

    frmMain& main_;
    Messaging messaging_;
    frmMessageCenter* center_ = nullptr;
    frmSendMessage* send_[2] = {nullptr, nullptr};
};

// Paired-port trading and mega jettison: their passes in the pipeline and their two windows.
class TradingWindows : public QObject {
public:
    explicit TradingWindows(frmMain& main) : QObject(&main), trading_(main.Engine()) {
        paired_ = new trading::frmPaired(trading_.paired, main.State(), &main);
        jettison_ = new trading::frmMegajettison(trading_.jettison, main.State(), &main);
        main.SetOpener("frmPaired", [this](int multiHop) { paired_->ShowForMode(multiHop == 1); });
        main.SetOpener("frmMegaJettison", [this](int) {
            jettison_->show();
            jettison_->raise();
            jettison_->activateWindow();
        });
    }
    void ShowPair(int sector1, int sector2) { paired_->ShowPair(sector1, sector2, false); }

private:
    trading::TradingAutomations trading_;
    trading::frmPaired* paired_ = nullptr;
    trading::frmMegajettison* jettison_ = nullptr;
};

// The planet automations: their passes in the pipeline and their forms.
class PlanetWindows : public QObject {
public:
    explicit PlanetWindows(frmMain& main) : QObject(&main), planets_(main.Engine()) {
        auto open = [](QDialog* form) {
            form->show();
            form->raise();
            form->activateWindow();
        };
        auto* colonize = new planets::frmNewColonize(planets_.colonizer, main.State(), &main);
        auto* buyDump = new planets::frmBuyDump(planets_.buyDump, &main);
        auto* shields = new planets::frmBuyShields(planets_.shields, &main);
        auto* resources = new planets::frmMover(planets_.mover, false, false, &main);
        auto* colonists = new planets::frmMover(planets_.colonistMover, true, false, &main);
        auto* multiResource = new planets::frmMover(planets_.multiResource, false, true, &main);
        auto* multiColonist = new planets::frmMover(planets_.multiColonist, true, true, &main);
        main.SetOpener("frmColonize", [open, colonize](int) { open(colonize); });
        main.SetOpener("frmBuyDump", [open, buyDump](int) { open(buyDump); });
        main.SetOpener("frmPlanetShields", [open, shields](int) { open(shields); });
        main.SetOpener("resourceMover", [open, resources](int) { open(resources); });
        main.SetOpener("colonistMover", [open, colonists](int) { open(colonists); });
        main.SetOpener("multiResource", [open, multiResource](int) { open(multiResource); });
        main.SetOpener("multiColonist", [open, multiColonist](int) { open(multiColonist); });
    }

private:
    planets::PlanetAutomations planets_;
};

}  // namespace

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
    main.Engine().Hooks().computePairs = [analysis] { analysis->ComputePairs(); };
    auto* messaging = new MessagingWindows(main);
    auto* trading = new TradingWindows(main);
    new PlanetWindows(main);
    analysis->tradePair = [trading](int sector1, int sector2) { trading->ShowPair(sector1, sector2); };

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
    calc.templatePath = [&main] { return db::TemplatePath(main.State().game.programFolder); };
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

    // Script host: "&Run User Scripts", the macro keys, ESC and the keyboard lock.
    auto* side = new QtScriptSide(
        &main, main.Terminal(),
        [&main](const std::string& c) { main.Telnet().KeyPress(static_cast<unsigned char>(c.empty() ? 0 : c[0]), c); },
        [&main](const std::string& text) {
            if (main.messageCenterText) main.messageCenterText(1, text);
            else main.Terminal()->Disp(std::string_view(text));
        });
    side->online = [&main] { return main.Telnet().Connected(); };
    side->connectedTo = [&main] { return main.Telnet().PeerName(); };
    side->disconnect = [&main] { main.DisconnectSession(); };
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

    // Bust list: the capture and warnings in the pipeline, the window, the clearing at opening.
    auto* evil = new evil::EvilAutomations(main.Engine());
    QObject::connect(&main, &QObject::destroyed, [evil] { delete evil; });
    auto* ssm = new frmSSM(evil->ssm, &main);
    auto* sst = new frmSST(evil->sst, &main);
    main.SetOpener("frmSSM", [ssm](int) {
        ssm->show();
        ssm->raise();
        ssm->activateWindow();
    });
    main.SetOpener("frmSST", [sst](int) {
        sst->show();
        sst->raise();
        sst->activateWindow();
    });
    auto* bustList = new frmbustlist(main.State().game, &main);
    main.SetOpener("frmBustList", [bustList](int) {
        bustList->Reload();
        bustList->show();
        bustList->raise();
        bustList->activateWindow();
    });
    main.clearOldBusts = [&main] {
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        evil::ClearOldBusts(main.State().game, local.tm_year + 1900, db::TodayDayNumber(), MORVA_Time());
    };

    // Maps: the graphical map follows the capture through the engine's map side.
    auto* maps = new MapWindows(&main, main.State(), main);
    main.Engine().SetMapSide(&maps->Model());
    main.SetOpener("frmMap", [maps](int) { maps->OpenMap(); });
    main.SetOpener("frmTreeMap", [maps](int) { maps->OpenTreeMap(); });
    main.closeGraphicalMap = [maps] { maps->CloseMap(); };
    maps->showSectorInfo = [analysis](const QString& sector) { analysis->ShowSectorInfo(sector); };

    // Exploration: zero-turn mapping; its first keys go the terminal's way.
    auto* exploration = new exploration::ExplorationAutomations(
        main.Engine(), [&main](std::uint16_t code) { main.Telnet().KeyPress(code); });
    auto* ztmWindow = new exploration::frmStartZTM(exploration->ztm, &main);
    main.SetOpener("frmStartZTM", [ztmWindow](int) { ztmWindow->ShowWindow(); });
    exploration->mover.starter = [&main] { main.Starter(); };
    main.Starters().AddContributor([exploration](StarterConditions& c) {
        c.movePlayerActive = c.movePlayerActive || exploration->mover.movePlayerActive();
        c.escapeActive = c.escapeActive || exploration->mover.escapeActive();
        c.photonMoveActive = c.photonMoveActive || exploration->photon.Running();
        c.autoExploreActive = c.autoExploreActive || exploration->explorer.Running();
        c.etherProbeActive = c.etherProbeActive || exploration->probes.Running();
    });
    exploration->photon.starter = [&main] { main.Starter(); };
    auto* photonWindow = new exploration::frmphoton(exploration->photon, &main);
    main.SetOpener("frmPhoton", [photonWindow](int) { photonWindow->ShowWindow(); });
    // Move To Sector: the lists hand over moveTargetSector, the Message Center its sector.
    auto* moveWindow = new exploration::frmMovePlayer(main.State(), exploration->mover, &main);
    // The paired-trading form fills itself for the sector the ship is in when it opens next.
    moveWindow->moved = [&main, analysis, messaging] {
        analysis->CloseLists();
        messaging->DisableMoveTo();
        main.activateWindow();
    };
    main.SetOpener("moveToSector", [moveWindow](int) { moveWindow->ShowWindow(); });
    // The automations outlive their windows (the ZTM window lets go of its automation when it
    // goes): a main window's children go in the order they came, so this keeper goes after them.
    QObject::connect(new QObject(&main), &QObject::destroyed, [exploration] { delete exploration; });
    main.SetOpener("frmMovePlayer", [&main, moveWindow](int sector) {
        main.State().moveTargetSector = std::to_string(sector);
        moveWindow->ShowWindow();
    });
    // Auto explore (its first key, "i", through Starter) and ether-probe exploration.
    exploration->explorer.starter = [&main] { main.Starter(); };
    exploration->probes.starter = [&main] { main.Starter(); };
    auto* exploreWindow = new exploration::frmAutoExplore(exploration->explorer, &main);
    main.SetOpener("autoExplore", [exploreWindow](int) { exploreWindow->ShowWindow(); });
    auto* etherWindow = new exploration::frmEtherExplore(exploration->probes, &main);
    main.SetOpener("etherProbe", [etherWindow](int) { etherWindow->ShowWindow(); });
    // Escape to Predetermined Sector (Ctrl+F3) and the toolbar's Quick Escape.
    main.SetOpener("escape", [&main, exploration](int) {
        exploration->mover.StartEscape();
        main.activateWindow();
    });

    // Teammates' sightings arrived: the open map and lists read those sectors again, paths are
    // recomputed.
    main.Team()->sightingsArrived = [&main, maps, analysis](const std::vector<int>& sectors) {
        maps->Model().Reload(sectors);
        if (main.emptyPathArrays) main.emptyPathArrays();
        analysis->TakeSightings(sectors);
    };

    // After a CIM load: the pairs, and the open map learns every warp at once.
    main.Engine().Hooks().computePairs = [analysis, maps] {
        analysis->ComputePairs();
        maps->Model().Reload();
    };
}

}  // namespace morva
