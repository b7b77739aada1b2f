/*
 * Ties an open game to a TeamBackground worker and shows its status in a permanent status bar
 * label. The worker's callbacks run on its own thread, so each one queues a call onto this
 * object's thread with invokeMethod. Close joins the worker before anything those calls touch can
 * go.
 */
#include "team_watch.h"

#include <QLabel>
#include <QMetaObject>
#include <QStatusBar>

#include "sqlite_db.h"
#include "team_local.h"

namespace morva {

TeamWatch::TeamWatch(QStatusBar* bar, QObject* parent) : QObject(parent) {
    label_ = new QLabel(bar);
    label_->setObjectName("lblTeam");
    label_->hide();
    if (bar) bar->addPermanentWidget(label_);
}

TeamWatch::~TeamWatch() { sync_.reset(); }

void TeamWatch::Close() {
    // Joined here, so nothing the worker queued can reach a window that is gone.
    sync_.reset();
    if (label_) label_->hide();
}

void TeamWatch::Open(const std::string& path, int universe) {
    Close();
    bool hasTeam = false;
    try {
        sql::Database db = sql::Database::Open(path, sql::OpenMode::ReadOnly);
        hasTeam = team::ReadTeamLink(db).has_value();
    } catch (const sql::Error&) {
    }
    // A game without a team, or one whose database cannot be read, starts no worker and keeps the
    // label hidden.
    if (!hasTeam || !label_) return;
    label_->setText("Team: ...");
    label_->show();
    team::TeamBackground::Callbacks callbacks;
    callbacks.status = [this](const std::string& text) {
        // Queued with this object as context, so Qt drops the call if the object is destroyed
        // first; text is copied into it.
        QMetaObject::invokeMethod(this, [this, text] {
            if (label_) label_->setText(QString::fromStdString(text));
        },
                                  Qt::QueuedConnection);
    };
    callbacks.arrived = [this](const std::vector<int>& sectors) {
        QMetaObject::invokeMethod(
            this, [this, sectors] { if (sightingsArrived) sightingsArrived(sectors); }, Qt::QueuedConnection);
    };
    sync_ = std::make_unique<team::TeamBackground>(path, universe, std::move(callbacks));
}

}  // namespace morva
