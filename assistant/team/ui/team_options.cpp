/*
 * Shows and stores a game database's team link in the Options dialog. Load reads the link and
 * keeps it as the baseline that Save compares the boxes with. Save checks the new values, writes
 * or clears the link, and records in changed_ whether it did.
 */
#include "team_options.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "sqlite_db.h"
#include "team_local.h"
#include "team_server.h"

namespace morva {

TeamOptionsTab::TeamOptionsTab(QWidget* parent) : QWidget(parent) {
    setObjectName("tabTeam");
    auto* form = new QFormLayout(this);
    txtUrl_ = new QLineEdit(this);
    txtUrl_->setPlaceholderText("postgresql://player@server/morva");
    txtTeam_ = new QLineEdit(this);
    // Qt counts characters, not bytes, so a name with multi-byte characters can still exceed the
    // 63 bytes CheckTeamName allows; Save catches that.
    txtTeam_->setMaxLength(63);
    lblWaiting_ = new QLabel(this);
    form->addRow("Team Server URL:", txtUrl_);
    form->addRow("Team Name:", txtTeam_);
    form->addRow(new QLabel("(The password comes from PGPASSWORD or the password file ~/.pgpass; "
                            "leave both boxes empty to stop sharing)",
                            this));
    form->addRow("Waiting to be sent:", lblWaiting_);
}

// Any database error leaves the boxes empty and shows 0 waiting; the count is read only when a
// link exists.
void TeamOptionsTab::Load(const std::string& path) {
    path_ = path;
    url_.clear();
    team_.clear();
    changed_ = false;
    long long waiting = 0;
    try {
        sql::Database db = sql::Database::Open(path, sql::OpenMode::ReadOnly);
        if (const auto link = team::ReadTeamLink(db)) {
            url_ = link->url;
            team_ = link->team;
            waiting = team::WaitingCount(db);
        }
    } catch (const sql::Error&) {
    }
    txtUrl_->setText(QString::fromStdString(url_));
    txtTeam_->setText(QString::fromStdString(team_));
    lblWaiting_->setText(QString::number(waiting));
}

std::string TeamOptionsTab::Save() {
    changed_ = false;
    // The URL is trimmed but the team name is kept as typed, so spaces around a name are compared
    // and checked.
    const std::string url = txtUrl_->text().trimmed().toStdString();
    const std::string team = txtTeam_->text().toStdString();
    // Unchanged boxes succeed without touching the database, even when no game is open.
    if (url == url_ && team == team_) return {};
    if (path_.empty()) return "No game is open.";
    // Both boxes empty means leaving the team; exactly one empty is refused.
    if (!url.empty() || !team.empty()) {
        if (url.empty() || team.empty()) return "A team needs both the server URL and the team name.";
        if (const std::string why = team::CheckServerUrl(url); !why.empty()) return "Team: " + why + ".";
        if (const std::string why = team::CheckTeamName(team); !why.empty()) return "Team: " + why + ".";
    }
    try {
        sql::Database db = sql::Database::Open(path_);
        if (url.empty()) team::ClearTeamLink(db);
        else team::SetTeamLink(db, url, team);
    } catch (const sql::Error& e) {
        return std::string("The team could not be stored: ") + e.what();
    }
    // The stored values become the new baseline only after the write succeeded.
    url_ = url;
    team_ = team;
    changed_ = true;
    return {};
}

}  // namespace morva
