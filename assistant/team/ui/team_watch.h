// The open game's team in the main window: the background sync while the game is open, its line
// in the status bar ("Team: up to date", "Team: 12 waiting, server unreachable"), and a call
// when teammates' sightings arrived so that the open map and lists read those sectors again.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "team_sync.h"

class QStatusBar;

namespace morva {

class TeamWatch : public QObject {
    Q_OBJECT
public:
    TeamWatch(QStatusBar* bar, QObject* parent);
    ~TeamWatch() override;

    // Starts the background sync of the game (stops the previous one); hidden without a team.
    void Open(const std::string& gameDatabasePath, int universeSize);
    void Close();
    QLabel* Label() const { return label_; }

    // Runs on the window thread after teammates' sightings changed the database, with the
    // sectors they came for.
    std::function<void(const std::vector<int>& sectors)> sightingsArrived;

private:
    QPointer<QLabel> label_;  // the status bar owns it and may go first
    std::unique_ptr<team::TeamBackground> sync_;
};

}  // namespace morva
