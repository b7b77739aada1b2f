// morva: the assistant. Runs from its program folder, which holds the registry, the template
// game database, macros.ini and one folder per game.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "app/macro_list.h"
#include "app/ui/frm_main.h"
#include "app/ui/info_dialogs.h"
#include "app/ui/window_hooks.h"
#include "core/program_state.h"

namespace {

// The program must be started from its own folder: the file found there under the program's
// name (letter case included) must be this executable.
bool RunsFromProgramFolder(const QString& folder) {
    const QFileInfo self(QCoreApplication::applicationFilePath());
    const QStringList found = QDir(folder).entryList({self.fileName()}, QDir::Files | QDir::Executable);
    return found.contains(self.fileName(), Qt::CaseSensitive) && self.fileName() == "morva";
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("morva");
    QApplication::setApplicationVersion(morva::kVersion);

    const QString programFolder = QDir::currentPath();
    if (!RunsFromProgramFolder(programFolder)) {
        // The old text, then what a Linux player has to do about it.
        const QString folder = QFileInfo(QCoreApplication::applicationFilePath()).absolutePath();
        QMessageBox::information(nullptr, "MORVA",
                                 "cant find morva.exe, please restart\n\nStart morva from its program folder:\n"
                                 "cd \"" + folder + "\" && ./morva");
        return 1;
    }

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
