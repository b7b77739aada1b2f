// "Active Bust List": the sectors where the player was busted, with date and time, and
// "Clear All Busts".
#pragma once

#include <QDialog>
#include <functional>

#include "program_state.h"

class QListWidget;

namespace morva {

class frmbustlist : public QDialog {
    Q_OBJECT
public:
    // Messages and the question go through these when set (tests); else message boxes.
    std::function<void(const QString& text)> showMessage;
    std::function<bool(const QString& text)> ask;

    frmbustlist(CurrentGameSettings& game, QWidget* parent);
    // Fills the lists from the open game's database (the window's Load).
    void Reload();
    void ClearAll();
    QListWidget* List(int i) const { return lists_[i]; }

private:
    void Select(int row);
    CurrentGameSettings& game_;
    QListWidget* lists_[3] = {};
};

}  // namespace morva
