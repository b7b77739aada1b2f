/*
 * Builds the port and sector list dialogs and the dialog for one sector's record. Each dialog
 * holds a reference to the AnalysisWindows hub, through which it reads the game database path and
 * asks to move to a sector. ListRows keeps, beside a list widget, how many rows each sector's
 * entry added. That lets a list filled whole by Fill later have only a few sectors' rows swapped
 * by Replace when sightings arrive. The max'ed out and side-by-side windows remember what their
 * last fill asked for and reuse it for those partial updates.
 */
#include "list_windows.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analysis_windows.h"
#include "lists.h"

namespace morva {

namespace {

// A double-click passes the row's first word to the hub's move-to action; the lambda keeps only a
// reference to the hub, so the hub has to outlive the list.
void MoveOnDoubleClick(QListWidget* list, AnalysisWindows& hub) {
    QObject::connect(list, &QListWidget::itemDoubleClicked, list, [&hub](QListWidgetItem* item) {
        hub.MoveTo(QString::fromStdString(analysis::FirstWord(item->text().toStdString())));
    });
}

// Adds a right-aligned Close row at the bottom of the layout; Close is the default button, so
// Enter closes the dialog through reject.
QPushButton* CloseButton(QDialog* dialog, QBoxLayout* layout) {
    auto* close = new QPushButton("Close", dialog);
    close->setDefault(true);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(close);
    layout->addLayout(row);
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::reject);
    return close;
}

// Every row is one line of text: the view then measures one row, not each of thousands again after
// every change.
QListWidget* NewList(QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setUniformItemSizes(true);
    return list;
}

// Replaces the whole content; an empty vector just leaves the list empty.
void Set(QListWidget* list, const std::vector<std::string>& lines) {
    list->clear();
    for (const std::string& l : lines) list->addItem(QString::fromStdString(l));
}

// An empty game database path means no game is open: the user is told, and the caller should stop
// before any query.
bool NeedsGame(QWidget* parent, AnalysisWindows& hub) {
    if (!hub.GameDb().empty()) return true;
    QMessageBox::information(parent, "ATTENTION", "Error. Please first select a valid Database");
    return false;
}

}  // namespace

// Each Held records the entry's order, its sector and how many rows it added to the left list;
// Replace later relies on these counts to locate rows. Side lines go in with no count of their
// own, since the two lists are expected to match line for line.
void ListRows::Fill(const std::vector<analysis::ListEntry>& entries, QListWidget* lines, QListWidget* side) {
    held_.clear();
    lines->clear();
    if (side) side->clear();
    for (const analysis::ListEntry& e : entries) {
        held_.push_back({e.order, e.sector, static_cast<int>(e.lines.size())});
        for (const std::string& l : e.lines) lines->addItem(QString::fromStdString(l));
        if (side)
            for (const std::string& l : e.side) side->addItem(QString::fromStdString(l));
    }
}

// Example: held_ is {order 10, sector 5, 2 rows}, {20, 7, 1}, {30, 9, 3} and sectors is {7}.
// Sector 7 covers row 2, which is deleted. held_ becomes [5, 9] with before = {0, 2, 5}. A fresh
// entry of order 20 then finds sector 9 by lower_bound and goes in at row before[1] = 2.
void ListRows::Replace(std::vector<int> sectors, const std::vector<analysis::ListEntry>& fresh, QListWidget* lines,
                       QListWidget* side) {
    // sectors is taken by value, so sorting it for binary_search leaves the caller's vector
    // untouched; duplicates do no harm.
    std::sort(sectors.begin(), sectors.end());
    auto named = [&](int sector) { return std::binary_search(sectors.begin(), sectors.end(), sector); };
    // Out go the sectors' rows, from the last, so that the rows before stay where they are.
    int row = 0;
    std::vector<std::pair<int, int>> gone;  // first row, count
    for (const Held& h : held_) {
        if (named(h.sector)) gone.push_back({row, h.rows});
        row += h.rows;
    }
    // Ranges are removed from the highest one down so the start rows recorded in gone stay valid;
    // rows inside a range also go from its end.
    for (auto g = gone.rbegin(); g != gone.rend(); ++g)
        for (int k = g->second - 1; k >= 0; --k) {
            delete lines->takeItem(g->first + k);
            if (side) delete side->takeItem(g->first + k);
        }
    held_.erase(std::remove_if(held_.begin(), held_.end(), [&](const Held& h) { return named(h.sector); }),
                held_.end());
    // In come their entries now, from the last, so that the rows counted before each stay right.
    std::vector<int> before(held_.size() + 1, 0);
    // before[i] is the number of rows ahead of held_[i]; it is computed once, after the removals.
    for (std::size_t i = 0; i < held_.size(); ++i) before[i + 1] = before[i] + held_[i].rows;
    // lower_bound needs held_ ascending by order, which holds when Fill and fresh both come in
    // list order. Going from the last fresh entry back means each insertion only shifts rows at or
    // after its own position. before[] therefore stays right for every entry that remains, even
    // when two fresh entries fall into the same gap. A sector with no fresh entry simply
    // disappears from the list.
    for (auto e = fresh.rbegin(); e != fresh.rend(); ++e) {
        const auto at = std::lower_bound(held_.begin(), held_.end(), e->order,
                                         [](const Held& h, std::int64_t order) { return h.order < order; });
        const int first = before[static_cast<std::size_t>(at - held_.begin())];
        for (std::size_t k = 0; k < e->lines.size(); ++k)
            lines->insertItem(first + static_cast<int>(k), QString::fromStdString(e->lines[k]));
        if (side)
            for (std::size_t k = 0; k < e->side.size(); ++k)
                side->insertItem(first + static_cast<int>(k), QString::fromStdString(e->side[k]));
        // Inserting at the same position keeps held_ sorted for the next lower_bound.
        held_.insert(at, {e->order, e->sector, static_cast<int>(e->lines.size())});
    }
}

frmLineList::frmLineList(AnalysisWindows& hub, QWidget* parent) : QDialog(parent), hub_(hub) {
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    layout->addWidget(heading_);
    list_ = NewList(this);
    layout->addWidget(list_, 1);
    CloseButton(this, layout);
    // Double-clicked rows move to their first word, the same as MoveOnDoubleClick, except for the
    // class 0 case below.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        const std::string word = analysis::FirstWord(item->text().toStdString());
        // "Location of Sol is unknown" names no sector.
        if (skipLocation_ && word == "Location") return;
        hub_.MoveTo(QString::fromStdString(word));
    });
}

void frmLineList::Fill(const QString& caption, const QString& heading, const std::vector<std::string>& lines) {
    setWindowTitle(caption);
    heading_->setText(heading);
    heading_->setVisible(!heading.isEmpty());
    // The "Location" skip is tied to the caption text, so that caption string must stay as it is
    // for the skip to work.
    skipLocation_ = caption == "Class 0 Ports";
    Set(list_, lines);
}

// The line-based Fill sets the caption and heading and empties the list; ListRows then fills it
// again while recording each sector's rows, so sightings can later update it.
void frmLineList::Fill(const QString& caption, const QString& heading, const std::vector<analysis::ListEntry>& entries) {
    Fill(caption, heading, std::vector<std::string>{});
    rows_.Fill(entries, list_);
}

frmMaxedOut::frmMaxedOut(AnalysisWindows& hub, QWidget* parent) : QDialog(parent), hub_(hub) {
    setWindowTitle("Find Max'ed Out Ports");
    resize(720, 420);
    auto* layout = new QVBoxLayout(this);
    list_ = NewList(this);
    layout->addWidget(list_, 1);
    auto* row = new QHBoxLayout;
    product_ = new QComboBox(this);
    product_->addItems({"Fuel Ore", "Organics", "Equipment"});
    // The form opens with Organics and a minimum of 10000, but the list stays empty until the
    // first change or Refresh.
    product_->setCurrentIndex(1);
    minimum_ = new QLineEdit("10000", this);
    auto* refresh = new QPushButton("Refresh", this);
    refresh->setDefault(true);
    auto* close = new QPushButton("Close", this);
    row->addWidget(product_);
    row->addWidget(new QLabel("Minimum", this));
    row->addWidget(minimum_);
    row->addStretch(1);
    row->addWidget(refresh);
    row->addWidget(close);
    layout->addLayout(row);
    note_ = new QLabel(this);
    note_->hide();
    layout->addWidget(note_);
    MoveOnDoubleClick(list_, hub_);
    connect(product_, &QComboBox::currentIndexChanged, this, &frmMaxedOut::UpdatePortList);
    // textChanged queries again on every keystroke, so the list follows the box as it is typed.
    connect(minimum_, &QLineEdit::textChanged, this, &frmMaxedOut::UpdatePortList);
    connect(refresh, &QPushButton::clicked, this, &frmMaxedOut::UpdatePortList);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void frmMaxedOut::UpdatePortList() {
    // Text that is not a number leaves the list as it is; the number reaches SQL bound.
    const QString text = minimum_->text();
    const auto entries = analysis::MaxedOutEntries(hub_.GameDb(), product_->currentIndex(), text.toStdString());
    if (entries) {
        rows_.Fill(*entries, list_);
        // The product and minimum are recorded only on success, so TakeSightings queries again
        // with the same values the list was built from, not with what the controls hold now.
        shownProduct_ = product_->currentIndex();
        shownMinimum_ = text.toStdString();
    }
    // The list left as it was says why.
    note_->setText(QString("\"%1\" is not a number: the list is still the one for the last minimum.").arg(text));
    // The note shows only when the text gave no entries and is not blank.
    note_->setVisible(!entries && !text.trimmed().isEmpty());
}

void frmMaxedOut::TakeSightings(const std::vector<int>& sectors) {
    // Passing the sectors narrows the query to them; if it gives no result the list is left as it
    // is.
    if (const auto fresh = analysis::MaxedOutEntries(hub_.GameDb(), shownProduct_, shownMinimum_, &sectors))
        rows_.Replace(sectors, *fresh, list_);
}

frmSideBySide::frmSideBySide(AnalysisWindows& hub, bool fighters, QWidget* parent)
    : QDialog(parent), hub_(hub), fighters_(fighters) {
    setWindowTitle(fighters ? "Show Known Fighters" : "Show Known Planets");
    resize(600, 420);
    auto* layout = new QVBoxLayout(this);
    if (fighters) layout->addWidget(new QLabel("Click on the Sector in order to see the corresponding Fighters", this));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("Sector", this), 0, 0);
    grid->addWidget(new QLabel(fighters ? "Fighters (Owner) Type" : "Planets", this), 0, 1);
    sectors_ = NewList(this);
    items_ = NewList(this);
    grid->addWidget(sectors_, 1, 0);
    grid->addWidget(items_, 1, 1);
    grid->setColumnStretch(1, 3);
    layout->addLayout(grid, 1);
    CloseButton(this, layout);
    MoveOnDoubleClick(sectors_, hub_);
    // The two lists stay on the same row: selecting a row on one side selects it on the other. The
    // second setCurrentRow finds its row already current and emits nothing, so the pair does not
    // loop. The count check skips rows the other list does not have.
    connect(sectors_, &QListWidget::currentRowChanged, items_, [this](int row) {
        if (row < items_->count()) items_->setCurrentRow(row);
    });
    connect(items_, &QListWidget::currentRowChanged, sectors_, [this](int row) {
        if (row < sectors_->count()) sectors_->setCurrentRow(row);
    });
}

bool frmSideBySide::Fill() {
    if (!NeedsGame(parentWidget(), hub_)) return false;
    // items_ is the side list, so each sector's lines on the left sit beside its items on the
    // right.
    rows_.Fill(fighters_ ? analysis::KnownFighterEntries(hub_.GameDb()) : analysis::KnownPlanetEntries(hub_.GameDb()),
               sectors_, items_);
    // Selecting the first row also selects the first item through the row link.
    if (sectors_->count() > 0) sectors_->setCurrentRow(0);
    return true;
}

void frmSideBySide::TakeSightings(const std::vector<int>& sectors) {
    const std::string db = hub_.GameDb();
    // Only the named sectors are read again, and their rows replace the old ones in both lists.
    rows_.Replace(sectors,
                  fighters_ ? analysis::KnownFighterEntries(db, &sectors) : analysis::KnownPlanetEntries(db, &sectors),
                  sectors_, items_);
}

frmSectorInfo::frmSectorInfo(AnalysisWindows& hub, QWidget* parent) : QDialog(parent), hub_(hub) {
    setWindowTitle("Sector Information");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    box_ = new QLineEdit(this);
    top->addWidget(box_);
    layout->addLayout(top);
    note_ = new QLabel(this);
    note_->hide();
    layout->addWidget(note_);
    auto* grid = new QGridLayout;
    auto label = [&](int row, const char* caption) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        auto* value = new QLabel(this);
        grid->addWidget(value, row, 1);
        return value;
    };
    sector_ = label(0, "Sector   :");
    port_ = label(1, "Port       :");
    fighters_ = label(2, "Fighters :");
    // Planets take six labels in column 1, on grid rows 3 to 8; only the first one has a caption.
    planets_[0] = label(3, "Planets  :");
    for (int i = 1; i < 6; ++i) {
        planets_[i] = new QLabel(this);
        grid->addWidget(planets_[i], 3 + i, 1);
    }
    layout->addLayout(grid);
    table_ = new QTableWidget(3, 3, this);
    table_->setHorizontalHeaderLabels({"Amount", "Percent", "Type"});
    table_->setVerticalHeaderLabels({"Fuel", "Organics", "Equipment"});
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    {
        // Room for the widest values, so no column hides behind the others.
        const char* widest[] = {"3,276,700", "100%", "Selling"};
        // The widest values go into row 0 and the columns are sized to them. The minimum size is
        // then the row header width plus the total column width, plus the frame on both sides and
        // a few spare pixels. After that the columns stretch and the samples are cleared.
        for (int c = 0; c < 3; ++c) table_->setItem(0, c, new QTableWidgetItem(widest[c]));
        table_->resizeColumnsToContents();
        const int frame = 2 * table_->frameWidth() + 4;
        table_->setMinimumSize(table_->verticalHeader()->sizeHint().width() + table_->horizontalHeader()->length() + frame,
                               table_->horizontalHeader()->sizeHint().height() + table_->verticalHeader()->length() + frame);
        table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        table_->clearContents();
    }
    layout->addWidget(table_);
    auto* buttons = new QHBoxLayout;
    auto* generate = generate_ = new QPushButton("Generate", this);
    generate->setDefault(true);
    auto* move = new QPushButton("Move to Sector", this);
    auto* close = new QPushButton("Close", this);
    buttons->addWidget(generate);
    buttons->addWidget(move);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(generate, &QPushButton::clicked, this, &frmSectorInfo::Generate);
    connect(move, &QPushButton::clicked, this, &frmSectorInfo::MoveToSector);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Undoes the layout of ShowReduced: the box and Generate come back and take the focus for typing a
// sector.
void frmSectorInfo::Reset() {
    // From the menu the box takes the sector; the label shows the one whose record is shown.
    sector_->show();
    box_->show();
    generate_->show();
    box_->setFocus();
}

// Only whole numbers from 1 to the universe size are accepted, with spaces around them allowed.
// With a universe of 5000, " 42 " gives 42, while "5001" or "abc" give nothing and show the note.
std::optional<int> frmSectorInfo::BoxSector() {
    const QString text = box_->text().trimmed();
    bool ok = false;
    const int sector = text.toInt(&ok);
    const int universe = hub_.State().game.universeSize;
    if (ok && sector >= 1 && sector <= universe) {
        note_->hide();
        return sector;
    }
    note_->setText(QString("\"%1\" is not a sector: enter a number from 1 to %2.").arg(text).arg(universe));
    note_->show();
    return std::nullopt;
}

void frmSectorInfo::Clear() {
    sector_->clear();
    port_->clear();
    fighters_->clear();
    for (QLabel* p : planets_) p->clear();
    table_->clearContents();
}

void frmSectorInfo::Generate() {
    // One record at a time: text that names no sector leaves nothing of the last one.
    Clear();
    if (const auto sector = BoxSector()) GetSectorData(QString::number(*sector));
}

// Moving does not clear or reload the record shown.
void frmSectorInfo::MoveToSector() {
    if (const auto sector = BoxSector()) hub_.MoveTo(QString::number(*sector));
}

void frmSectorInfo::ShowReduced(const QString& sector) {
    // The hidden box and button leave their row, so "Move to Sector" and "Close" take their place.
    box_->hide();
    generate_->hide();
    note_->hide();
    sector_->show();
    Clear();
    GetSectorData(sector);
}

// Callers clear the fields first, so a sector with no record leaves the form empty.
void frmSectorInfo::GetSectorData(const QString& OurSector) {
    const auto record = analysis::GetSectorData(hub_.GameDb(), OurSector.toStdString());
    if (!record) return;
    // The box takes the shown sector too, so "Move to Sector" moves to it even in the reduced
    // layout where the box is hidden.
    box_->setText(QString::number(record->sector));
    sector_->setText(QString::number(record->sector));
    port_->setText(QString::fromStdString(record->port));
    fighters_->setText(QString::fromStdString(record->fighters));
    for (int i = 0; i < 6; ++i) planets_[i]->setText(QString::fromStdString(record->planets[i]));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Rows are Fuel, Organics and Equipment; columns take amount, percent and type. A
            // sector without a port gets empty cells.
            const std::string& v = c == 0 ? record->amount[r] : c == 1 ? record->percent[r] : record->type[r];
            table_->setItem(r, c, new QTableWidgetItem(record->hasPort ? QString::fromStdString(v) : QString()));
        }
}

}  // namespace morva
