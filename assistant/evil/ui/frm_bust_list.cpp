/*
 * Shows the sectors where the player was busted in three side-by-side lists: sector, date and
 * time. Reload fills all three from the open game's database, and a click in any list moves the
 * other two to the same row. ClearAll asks for confirmation, clears the busts in the database and
 * empties the lists. The showMessage and ask hooks replace the message boxes when they are set.
 */
#include "frm_bust_list.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include "bust_list.h"
#include "game_registry.h"
#include "morva_support.h"

namespace morva {

frmbustlist::frmbustlist(CurrentGameSettings& game, QWidget* parent) : QDialog(parent), game_(game) {
    setWindowTitle(QStringLiteral("Active Bust List"));
    auto* grid = new QGridLayout(this);
    const char* const headings[] = {"Sector", "Date", "Time"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(headings[i]), this), 0, i);
        lists_[i] = new QListWidget(this);
        grid->addWidget(lists_[i], 1, i);
        // Every list reports its row change to Select, which keeps the three columns aligned.
        connect(lists_[i], &QListWidget::currentRowChanged, this, [this](int row) { Select(row); });
    }
    // The date column gets twice the stretch of the others.
    grid->setColumnStretch(1, 2);
    auto* clear = new QPushButton(QStringLiteral("Clear All Busts"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setDefault(true);
    connect(clear, &QPushButton::clicked, this, [this] { ClearAll(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addWidget(clear);
    row->addStretch();
    row->addWidget(close);
    grid->addLayout(row, 2, 0, 1, 3);
    resize(460, 320);
}

void frmbustlist::Select(int row) {
    for (QListWidget* list : lists_) {
        // Lists already on the row, and rows out of range such as -1 after a clear, are skipped.
        // QSignalBlocker keeps setCurrentRow from raising currentRowChanged again and re-entering
        // Select.
        if (list->currentRow() != row && row >= 0 && row < list->count()) {
            const QSignalBlocker block(list);
            list->setCurrentRow(row);
        }
    }
}

void frmbustlist::Reload() {
    for (QListWidget* list : lists_) list->clear();
    // The lists are cleared first, so a missing database path leaves them empty and only the
    // message is shown.
    if (game_.gameDatabasePath.empty()) {
        const QString text = QStringLiteral("Error. Please first select a valid Database");
        if (showMessage) showMessage(text);
        else QMessageBox::information(this, QStringLiteral("ATTENTION"), text);
        return;
    }
    std::vector<evil::BustEntry> busts;
    try {
        busts = evil::ReadBustList(game_.gameDatabasePath);
    } catch (const std::exception&) {
        return;  // an unreadable database shows an empty list
    }
    // Each entry adds one item to each list, so index i is the same bust in all three columns.
    for (const auto& b : busts) {
        lists_[0]->addItem(QString::number(b.sector));
        lists_[1]->addItem(QString::fromStdString(evil::LongBustDate(b.date)));
        lists_[2]->addItem(QString::fromStdString(b.time));
    }
    // The first row is selected only when there is one.
    if (!busts.empty()) Select(0);
}

void frmbustlist::ClearAll() {
    const QString question = QStringLiteral("Clear All Busts? - This will update last bust clear date to today");
    // The message box defaults to No, so pressing Enter clears nothing.
    const bool yes = ask ? ask(question)
                         : QMessageBox::question(this, QStringLiteral("Confirm"), question,
                                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
    // With no database path only the lists are emptied. The lists are cleared rather than re-read
    // from the database.
    if (!game_.gameDatabasePath.empty()) evil::ClearAllBusts(game_, db::TodayDayNumber(), MORVA_Time());
    for (QListWidget* list : lists_) list->clear();
}

}  // namespace morva
