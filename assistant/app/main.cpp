// morva: the assistant. Its program folder holds the registry, the template game database,
// macros.ini and one folder per game.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/macro_list.h"
#include "app/ui/frm_main.h"
#include "app/ui/info_dialogs.h"
#include "app/ui/window_hooks.h"
#include "core/program_folder.h"
#include "core/program_state.h"
#include "database/game_registry.h"

int main(int argc, char** argv) {
    // The program folder: --folder DIR, else the executable's own program folder when it can be
    // written, else the XDG data folder, made ready on the first start.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::printf("usage: morva [--folder DIR] [--print-folder]\n"
                    "  --folder DIR    keep the registry, the games and macros.ini in DIR\n"
                    "  --print-folder  prepare the program folder, print it and end\n");
        return 0;
    }
    const morva::FolderInputs inputs = morva::CurrentFolderInputs(args);
    const std::filesystem::path folder = morva::ChooseProgramFolder(inputs, morva::FolderWritable);
    std::string problem = morva::PrepareProgramFolder(folder, inputs.executableFolder);
    if (problem.empty() && !morva::db::EnsureRegistry(folder.string()))
        problem = "cannot create the registry " + morva::db::RegistryPath(folder.string());
    if (std::find(args.begin(), args.end(), "--print-folder") != args.end()) {
        if (!problem.empty()) {
            std::fprintf(stderr, "morva: %s\n", problem.c_str());
            return 1;
        }
        std::printf("%s\n", folder.c_str());
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("morva");
    QApplication::setApplicationVersion(morva::kVersion);
    if (!problem.empty()) {
        QMessageBox::critical(nullptr, "MORVA", QString::fromStdString("morva cannot start: " + problem));
        return 1;
    }
    const QString programFolder = QString::fromStdString(folder.string());

    morva::ProgramState state;
    state.game.programFolder = programFolder.toStdString();

    morva::frmMain main(state);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    morva::SplashWindow splash;
    splash.show();
    QCoreApplication::processEvents();
    main.Display();
    QApplication::restoreOverrideCursor();
    splash.finish(&main);

    // Program-wide start values.
    state.scriptCount = -1;
    state.scriptRunning = false;
    state.game.updateMapFlag = true;
    state.game.showPortTypeOnMap = false;
    state.game.escapeSector = 1;
    state.blindPromptToggle = 0;

    const QString ini = QDir(programFolder).filePath("macros.ini");
    main.Macros() = QFileInfo::exists(ini) ? morva::MacroList::Load(ini.toStdString())
                                           : morva::MacroList{};
    morva::RegisterWindows(main);
    main.ShowConnectDialog();
    return app.exec();
}
