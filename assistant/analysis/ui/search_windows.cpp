/*
 * Builds three analysis dialogs that share the hub for game data and for moving to a sector. The
 * dead-end dialog keeps seven lists, one per tunnel length, behind a tab bar and a stacked widget
 * held at matching indexes. Each run refills all seven lists from CIM or ZTM data, and the counter
 * follows the shown tab. The bubble finder reads its limits from number boxes and scans with a
 * progress callback that pumps the event loop, so its one button can serve as Stop mid-run. It
 * keeps the found bubbles so that picking an entrance lists that bubble's sectors. The hops query
 * validates a number, fills a separate results window and hides itself.
 */
#include "search_windows.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "analysis_windows.h"
#include "dead_ends.h"
#include "lists.h"
#include "path_search.h"
#include "report_printer.h"

namespace morva {

namespace {

// Right-justifies to five characters, so 7 becomes "    7". The sorting list widgets compare text,
// and equal-width digit strings then sort like the numbers they hold.
QString Padded(int sector) { return QString::number(sector).rightJustified(5, ' '); }

// Text that analysis::ParseNumber rejects gives the fallback instead. This is how an unreadable To
// Sector box becomes the universe size.
int BoxNumber(const QLineEdit* box, int fallback) {
    long long v = 0;
    return analysis::ParseNumber(box->text().toStdString(), v) ? static_cast<int>(v) : fallback;
}

}  // namespace

// ---- Dead ends ----

frmdeadend::frmdeadend(AnalysisWindows& hub, QWidget* parent) : QDialog(parent), hub_(hub) {
    setWindowTitle("Dead End Sectors");
    resize(620, 460);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabBar(this);
    stack_ = new QStackedWidget(this);
    // Tab index i shows lists_[i + 1]. Lengths run 1 to 7 and slot 0 stays unused, an offset that
    // TabChanged, UpdateCounter and ReportLines all rely on.
    for (int l = 1; l <= 7; ++l) {
        tabs_->addTab(analysis::DeadEndTabCaption(l));
        lists_[l] = new QListWidget(stack_);
        stack_->addWidget(lists_[l]);
        // A double-clicked line moves to the sector named by its first word.
        connect(lists_[l], &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
            hub_.MoveTo(QString::fromStdString(analysis::FirstWord(item->text().toStdString())));
        });
    }
    // Every tab in sight, "Seven Sector" too: the window is never narrower than the tabs.
    tabs_->setUsesScrollButtons(false);
    tabs_->setExpanding(false);
    layout->addWidget(tabs_);
    layout->addWidget(new QLabel("Base Of Tunnel    --->   Mouth Of Tunnel", this));
    layout->addWidget(stack_, 1);
    auto* row = new QHBoxLayout;
    countLabel_ = new QLabel(this);
    count_ = new QLabel(this);
    cim_ = new QRadioButton("CIM Data", this);
    ztm_ = new QRadioButton("ZTM Data", this);
    row->addWidget(countLabel_);
    row->addWidget(count_);
    row->addStretch(1);
    row->addWidget(cim_);
    row->addWidget(ztm_);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* generate = new QPushButton("Generate", this);
    auto* print = new QPushButton("Print", this);
    auto* close = new QPushButton("Close", this);
    generate->setDefault(true);
    buttons->addStretch(1);
    buttons->addWidget(generate);
    buttons->addWidget(print);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(tabs_, &QTabBar::currentChanged, this, &frmdeadend::TabChanged);
    connect(generate, &QPushButton::clicked, this, &frmdeadend::Generate);
    connect(print, &QPushButton::clicked, this, &frmdeadend::Print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void frmdeadend::Reset() {
    // Neither option chosen: the player picks the data first.
    cim_->setAutoExclusive(false);
    ztm_->setAutoExclusive(false);
    cim_->setChecked(false);
    ztm_->setChecked(false);
    cim_->setAutoExclusive(true);
    ztm_->setAutoExclusive(true);
}

void frmdeadend::ShowDeadEnds() {
    // Checks CIM and runs at once, so Generate's choice check is not needed on this path.
    cim_->setChecked(true);
    ShowAllDeadEnds();
}

void frmdeadend::Generate() {
    // With both radio buttons clear, the run is refused; Reset leaves them in that state.
    if (!cim_->isChecked() && !ztm_->isChecked()) {
        QMessageBox::critical(this, "ATTENTION", "Error. Please choose either CIM or ZTM to base your dead ends upon");
        return;
    }
    ShowAllDeadEnds();
}

void frmdeadend::ShowAllDeadEnds() {
    const bool ztm = ztm_->isChecked();
    // Signals are blocked so that the jump to the first tab does not fire TabChanged on lists
    // about to be cleared. The stack is therefore moved by hand to match.
    tabs_->blockSignals(true);
    tabs_->setCurrentIndex(0);
    tabs_->blockSignals(false);
    stack_->setCurrentIndex(0);
    for (int l = 1; l <= 7; ++l) lists_[l]->clear();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const analysis::DeadEndLists result = analysis::ShowAllDeadEnds(hub_.GameDb(), ztm);
    QApplication::restoreOverrideCursor();
    // noData and failed get the same message, naming the chosen source. The lists then stay empty,
    // and the counter is blanked.
    if (result.noData || result.failed) {
        QMessageBox::information(this, "ATTENTION",
                                 ztm ? "No Dead End Data. Please run ZTM first" : "No Dead End Data. Please run CIM first");
    } else {
        for (int l = 1; l <= 7; ++l)
            for (const std::string& line : result.lists[l]) lists_[l]->addItem(QString::fromStdString(line));
    }
    UpdateCounter();
}

void frmdeadend::UpdateCounter() {
    const QListWidget* list = lists_[tabs_->currentIndex() + 1];
    // An empty list, or one holding only the kNoDeadEndsOfThisLength line, counts as none. The
    // label and number are then blanked rather than showing 1 for the placeholder.
    const bool none =
        list->count() == 0 || (list->count() == 1 && list->item(0)->text() == analysis::kNoDeadEndsOfThisLength);
    countLabel_->setText(none ? QString() : "Number of Dead Ends:");
    count_->setText(none ? QString() : QString::number(list->count()));
}

void frmdeadend::TabChanged(int index) {
    stack_->setCurrentIndex(index);
    QListWidget* list = lists_[index + 1];
    // The first row of the newly shown list is selected; an empty list is left without a current
    // row.
    if (list->count() > 0) list->setCurrentRow(0);
    UpdateCounter();
}

QStringList frmdeadend::ReportLines() const {
    // Only the shown tab's length is reported: title, date, that length's heading, then each of
    // its lines.
    const int length = tabs_->currentIndex() + 1;
    QStringList lines{"Report - Dead End Sectors", ReportDate(), analysis::DeadEndHeading(length)};
    for (int i = 0; i < lists_[length]->count(); ++i) lines << lists_[length]->item(i)->text();
    return lines;
}

void frmdeadend::Print() {
    // The message box is modal, so the print dialog opens only after the player dismisses it.
    QMessageBox::information(this, "Printing Report", "Printing Report.  Please Wait.");
    PrintReport(this, ReportLines(), QFont("Times New Roman", 9));
}

// ---- Bubbles ----

frmBubbleFinder::frmBubbleFinder(AnalysisWindows& hub, QWidget* parent) : QDialog(parent), hub_(hub) {
    setWindowTitle("Bubble Finder");
    resize(560, 460);
    auto* layout = new QHBoxLayout(this);
    auto* form = new QFormLayout;
    // Each limit box takes whole numbers 0 to 32767. Its starting text matches the fallback used
    // when the box cannot be read, except To Sector, which Reset fills.
    auto box = [&](const char* caption, const QString& value) {
        auto* edit = new QLineEdit(value, this);
        edit->setValidator(new QIntValidator(0, 32767, edit));
        form->addRow(caption, edit);
        return edit;
    };
    from_ = box("From Sector:", "1");
    to_ = box("To Sector:", "");
    min_ = box("Min Sectors:", "6");
    maxSectors_ = box("Max Sectors:", "20");
    maxLevels_ = box("Max Levels:", "8");
    auto* dataRow = new QHBoxLayout;
    data_ = new QComboBox(this);
    data_->addItems({"CIM", "ZTM"});
    auto* help = new QToolButton(this);
    help->setText("?");
    dataRow->addWidget(data_);
    dataRow->addWidget(help);
    form->addRow("Data Input:", dataRow);
    examined_ = new QLabel("0", this);
    warps_ = new QLabel("0", this);
    size_ = new QLabel("0", this);
    form->addRow("Sectors Examined:", examined_);
    form->addRow("Warps Examined:", warps_);
    form->addRow("Size of Bubble:", size_);
    status_ = new QLabel("Status: Idle", this);
    QFont bold = status_->font();
    bold.setBold(true);
    status_->setFont(bold);
    form->addRow(status_);
    find_ = new QPushButton("Find Bubbles", this);
    find_->setDefault(true);
    auto* close = new QPushButton("Close", this);
    form->addRow(find_);
    form->addRow(close);
    layout->addLayout(form);
    // Both result lists sort their items and use a fixed-width font, so the padded numbers line up
    // and sort in number order.
    auto list = [&](const char* caption) {
        auto* column = new QVBoxLayout;
        column->addWidget(new QLabel(caption, this));
        auto* l = new QListWidget(this);
        l->setSortingEnabled(true);
        QFont mono("Monospace");
        mono.setStyleHint(QFont::TypeWriter);
        l->setFont(mono);
        column->addWidget(l, 1);
        layout->addLayout(column);
        return l;
    };
    entrances_ = list("Bubble Entrance");
    sectors_ = list("Sectors in Bubble");
    connect(help, &QToolButton::clicked, this, [this] {
        QMessageBox::information(
            this, "Bubble Finder",
            "ZTM: The bubbles found by ZTM are not always accurate since ZTM is not a complete snapshot of the "
            "universe. CIM: The bubbles found by CIM will be 100% accurate if you completely explore the universe. "
            "If the universe is not 100% explored, a CIM bubble might be found to be inaccurate after further "
            "exploration as more sectors are discovered.");
    });
    // One button starts and stops. During a run, the click arrives through processEvents in the
    // progress callback and only sets stop_, which the graph build and the scan receive by
    // address.
    connect(find_, &QPushButton::clicked, this, [this] {
        if (running_) stop_ = true;
        else cmdFindBubbles();
    });
    // Goes through the overridden reject, so closing mid-run also raises stop_.
    connect(close, &QPushButton::clicked, this, &frmBubbleFinder::reject);
    // Each change of the picked entrance rebuilds the sector list; a null current item just
    // empties it.
    connect(entrances_, &QListWidget::currentItemChanged, this, &frmBubbleFinder::ShowBubble);
}

void frmBubbleFinder::Reset() {
    universe_ = hub_.State().game.universeSize;
    to_->setText(QString::number(universe_));
}

void frmBubbleFinder::reject() {
    // stop_ is raised first so that a scan still running under processEvents is asked to end.
    stop_ = true;
    QDialog::reject();
}

void frmBubbleFinder::cmdFindBubbles() {
    stop_ = false;
    running_ = true;
    find_->setText("Stop");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    examined_->setText("0");
    warps_->setText("0");
    size_->setText("0");
    entrances_->clear();
    sectors_->clear();
    results_.clear();

    analysis::BubbleOptions o;
    o.from = BoxNumber(from_, 1);
    // An unreadable To Sector box means the whole universe, as recorded by the last Reset.
    o.to = BoxNumber(to_, universe_);
    o.minSectors = BoxNumber(min_, 6);
    o.maxSectors = BoxNumber(maxSectors_, 20);
    o.maxLevels = BoxNumber(maxLevels_, 8);
    // Index 1 is ZTM and index 0 is CIM, following the order of addItems.
    o.ztm = data_->currentIndex() == 1;
    analysis::BubbleFinder finder;
    finder.BuildGraph(hub_.GameDb(), universe_, o.ztm, &stop_);
    const analysis::BubbleScan scan = finder.Scan(
        o,
        [this](int percent, long sectors, long warps) {
            examined_->setText(QString::number(sectors));
            warps_->setText(QString::number(warps));
            status_->setText(QString("Status: %1% Complete").arg(percent));
            QApplication::processEvents();
        },
        &stop_);
    // A stopped run leaves both lists and results_ empty; only a finished scan fills them.
    if (!scan.stopped) {
        status_->setText("Status: Cleaning Up Bubbles");
        results_ = scan.bubbles;
        examined_->setText(QString::number(scan.sectorsExamined));
        warps_->setText(QString::number(scan.warpsExamined));
        status_->setText("Status: 100% Complete");
        // With sorting on, entrances appear in number order, not scan order, so row 0 is the
        // smallest entrance. Selecting it fires currentItemChanged, which makes ShowBubble fill
        // the sector list before its count is copied into Size.
        for (const auto& b : results_) entrances_->addItem(Padded(b.entrance));
        if (results_.empty()) entrances_->addItem("No Bubbles");
        else entrances_->setCurrentRow(0);
        size_->setText(QString::number(sectors_->count()));
    }
    // These resets run after both a stopped and a finished scan, and the status line ends at Idle
    // either way.
    find_->setText("Find Bubbles");
    stop_ = false;
    running_ = false;
    QApplication::restoreOverrideCursor();
    status_->setText("Status: Idle");
}

void frmBubbleFinder::ShowBubble() {
    sectors_->clear();
    const QListWidgetItem* item = entrances_->currentItem();
    if (item) {
        // The entrance is read back from the padded text. "No Bubbles" reads as 0 and, unless a
        // bubble has entrance 0, matches nothing, leaving the sector list empty.
        const int entrance = item->text().trimmed().toInt();
        // The search is linear, and the first bubble with that entrance wins.
        for (const auto& b : results_)
            if (b.entrance == entrance) {
                for (int s : b.sectors) sectors_->addItem(Padded(s));
                break;
            }
    }
    size_->setText(QString::number(sectors_->count()));
}

// ---- Enemy location ----

frmHops::frmHops(AnalysisWindows& hub, QWidget* parent) : QDialog(parent), hub_(hub) {
    setWindowTitle("Query for Enemy Location");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Show all sectors", this));
    box_ = new QLineEdit(this);
    row->addWidget(box_);
    row->addWidget(new QLabel("hops from Terra", this));
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    auto* go = new QPushButton("GO", this);
    go->setDefault(true);
    auto* cancel = new QPushButton("C&ancel", this);
    buttons->addStretch(1);
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(go, &QPushButton::clicked, this, &frmHops::Go);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The results window is parented to the caller's parent rather than to this dialog, and Go
    // shows it just before hiding the query.
    results_ = new QDialog(parent);
    results_->setWindowTitle("Possible Enemy Location");
    auto* r = new QVBoxLayout(results_);
    note_ = new QLabel(results_);
    note_->setWordWrap(true);
    r->addWidget(note_);
    list_ = new QListWidget(results_);
    r->addWidget(list_, 1);
    auto* close = new QPushButton("Close", results_);
    r->addWidget(close);
    connect(close, &QPushButton::clicked, results_, &QDialog::reject);
    // A double-clicked line moves to the sector named by its first word.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        hub_.MoveTo(QString::fromStdString(analysis::FirstWord(item->text().toStdString())));
    });
}

void frmHops::Go() {
    const std::string text = box_->text().toStdString();
    long long hops = 0;
    // Empty text gets its own message before any parsing is tried.
    if (text.empty()) {
        QMessageBox::information(this, "Enter the number of hops", "Please enter in a number.");
        return;
    }
    // The value must parse and lie in -32768 to 32767 before the int cast. Unparsable and
    // out-of-range text get the same message.
    if (!analysis::ParseNumber(text, hops) || hops < -32768 || hops > 32767) {
        QMessageBox::information(this, "Please enter in a number", "Please enter in a number.");
        return;
    }
    list_->clear();
    const auto sectors = analysis::EnemyLocations(hub_.GameDb(), static_cast<int>(hops));
    for (const std::string& s : sectors) list_->addItem(QString::fromStdString(s));
    // The hops come from zero-turn mapping alone: an empty list may only mean it has not run.
    const int known = analysis::ZtmHopsKnown(hub_.GameDb());
    // For example, with 300 sectors known in a 1000-sector universe, the note names 300 of the
    // 1000 sectors.
    QString note = QString("From the zero-turn map (ZTM), which knows the hops from Terra of %1 of the %2 sectors.")
                       .arg(known)
                       .arg(hub_.State().game.universeSize);
    // An empty result adds a sentence. With no known hops it tells the player to run the mapping;
    // otherwise it says that no known sector lies at that distance.
    if (sectors.empty())
        note += known == 0 ? QString(" Run Zero Turn Mapping (Mapping menu) to fill it.")
                           : QString(" None of them is %1 hops from Terra.").arg(hops);
    note_->setText(note);
    // The results are shown and raised before the query hides itself.
    results_->show();
    results_->raise();
    hide();
}

}  // namespace morva
