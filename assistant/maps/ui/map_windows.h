// The map windows and what they share. Wiring in the main window:
//   auto* maps = new MapWindows(&main, main.State(), main);
//   main.Engine().SetMapSide(&maps->Model());
//   main.SetOpener("frmMap", ...); main.SetOpener("frmTreeMap", ...);
//   main.closeGraphicalMap = [maps] { maps->CloseMap(); };
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

#include "core/program_state.h"
#include "map_model.h"
#include "user_side.h"

class QWidget;

namespace morva {

class frmMap;
class frmTreeMap;

class MapWindows : public QObject {
    Q_OBJECT
public:
    MapWindows(QWidget* parent, ProgramState& state, UserSide& user);
    ~MapWindows() override;
    maps::MapModel& Model() { return model_; }
    ProgramState& State() { return state_; }
    UserSide& User() { return user_; }

    // The graphical map: loaded when it opens, brought forward when it is open.
    frmMap* OpenMap();
    // Closes and unloads the graphical map (another game was opened).
    void CloseMap();
    frmTreeMap* OpenTreeMap();

    // Shows the sector information window for a tree map node.
    std::function<void(const QString& sector)> showSectorInfo;

private:
    QWidget* parent_;
    ProgramState& state_;
    UserSide& user_;
    maps::MapModel model_;
    QPointer<frmMap> map_;
    QPointer<frmTreeMap> tree_;
};

}  // namespace morva
