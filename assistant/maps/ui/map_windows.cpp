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

frmMap* MapWindows::OpenMap() {
    if (!map_) {
        map_ = new frmMap(*this, parent_);
        map_->LoadMap();
    }
    Forward(map_.data());
    return map_.data();
}

void MapWindows::CloseMap() {
    if (map_) map_->close();
    model_.Unload();
}

frmTreeMap* MapWindows::OpenTreeMap() {
    if (!tree_) tree_ = new frmTreeMap(*this, parent_);
    Forward(tree_.data());
    tree_->SectorBox()->setFocus();
    return tree_.data();
}

}  // namespace morva
