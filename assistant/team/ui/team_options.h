// The "Team" part of the game's Options: the server URL and the team name. Empty boxes leave the
// team. The password is never asked for: libpq finds it (PGPASSWORD, ~/.pgpass, PGPASSFILE).
#pragma once

#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;

namespace morva {

class TeamOptionsTab : public QWidget {
    Q_OBJECT
public:
    explicit TeamOptionsTab(QWidget* parent = nullptr);

    // Fills the boxes from the game database's team (empty without one).
    void Load(const std::string& gameDatabasePath);
    // Stores what the boxes hold (nothing when unchanged). Returns why it cannot be stored
    // (the message for the player), or empty when it was.
    std::string Save();
    // Whether the last Save changed the team.
    bool Changed() const { return changed_; }

    QLineEdit* Url() { return txtUrl_; }
    QLineEdit* Team() { return txtTeam_; }
    QLabel* Waiting() { return lblWaiting_; }

private:
    std::string path_;
    std::string url_, team_;
    bool changed_ = false;
    QLineEdit* txtUrl_ = nullptr;
    QLineEdit* txtTeam_ = nullptr;
    QLabel* lblWaiting_ = nullptr;
};

}  // namespace morva
