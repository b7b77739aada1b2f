#include "map_windows.h"

#include <QLineEdit>

#include "frm_map.h"
#include "frm_tree_map.h"

namespace morva {

namespace {

template <class T>
void Forward(T* w) {
    w->show();
    w->raise();
    w->activateWindow();
}

}  // namespace

MapWindows::MapWindows(QWidget* parent, ProgramState& state, UserSide& user)
    : QObject(parent), parent_(parent), state_(state), user_(user), model_(state) {}

MapWindows::~MapWindows() {
    // The windows go first: they let go of the model they point into.
    delete map_.data();
    delete tree_.data();
}

frmMap* MapWindows::OpenMap() {
    // A window the player closed waits for its deletion; a new one loads afresh.
    if (map_ && map_->Closed()) delete map_.data();
    if (!map_) {
        map_ = new frmMap(*this, parent_);
        map_->LoadMap();
    }
    Forward(map_.data());
    return map_.data();
}

void MapWindows::CloseMap() {
    if (map_) {
        map_->close();
        delete map_.data();
    }
    model_.Unload();
}

frmTreeMap* MapWindows::OpenTreeMap() {
    if (!tree_) tree_ = new frmTreeMap(*this, parent_);
    Forward(tree_.data());
    tree_->SectorBox()->setFocus();
    return tree_.data();
}

}  // namespace morva
