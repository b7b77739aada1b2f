/*
 * Shows the paired-port or evil-pair lists from the pair files in one of two grids, basic or
 * advanced; only one is visible at a time, and the view button's text records which. The tab bar
 * picks the pair file through Tab, and its last tab is the Filters page. The minimum amount and
 * percent typed there apply the next time Fill reads a file. Clicking a column header sorts that
 * grid, switching between largest first and smallest first. A row can be moved to, handed to the
 * paired-trading form, or printed as a report from the raw file.
 */
#include "pair_windows.h"

#include <cstdlib>

#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "analysis_windows.h"
#include "pairs.h"
#include "path_search.h"
#include "report_printer.h"

namespace morva {

namespace {

// These texts are also the view state: AdvancedView compares the button text with kToBasic.
constexpr const char* kToAdvanced = "Advanced View >>";
constexpr const char* kToBasic = "<< Basic View";

// Read-only grids with whole-row selection and no row numbers; header clicks drive SortBy.
QTableWidget* MakeGrid(QWidget* parent) {
    auto* grid = new QTableWidget(parent);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionsClickable(true);
    return grid;
}

// Text that ParseNumber rejects gives nullopt, which the filter then receives for that bound.
std::optional<long long> BoxValue(const QLineEdit* box) {
    long long v = 0;
    if (!analysis::ParseNumber(box->text().toStdString(), v)) return std::nullopt;
    return v;
}

}  // namespace

frmPairedList::frmPairedList(AnalysisWindows& hub, bool evil, QWidget* parent)
    : QDialog(parent), hub_(hub), evil_(evil) {
    setWindowTitle(evil ? "Evil Pairs" : "Paired Ports");
    resize(760, 480);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabBar(this);
    if (evil) {
        tabs_->addTab("Evil Pairs");
        tabs_->addTab("Filters");
    } else {
        for (const char* t : {"Equipment <=> Organics", "Equipment <=> Fuel", "Organics <=> Fuel", "Filters (All Ports)"})
            tabs_->addTab(t);
    }
    layout->addWidget(tabs_);
    basic_ = MakeGrid(this);
    advanced_ = MakeGrid(this);
    layout->addWidget(basic_, 1);
    layout->addWidget(advanced_, 1);
    filters_ = new QGroupBox(evil ? "Filters" : "Filter Port Data", this);
    auto* f = new QVBoxLayout(filters_);
    // Only numbers reach the filter tests.
    auto box = [&](const char* caption) {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(caption, filters_));
        auto* edit = new QLineEdit(filters_);
        // The validator's range is 0 to the largest 32-bit int, so only non-negative numbers can
        // be typed.
        edit->setValidator(new QIntValidator(0, 2147483647, edit));
        row->addWidget(edit);
        f->addLayout(row);
        return edit;
    };
    amount_ = box("Show Port with a minimum amount of:");
    percent_ = box("Show Ports with a minimum percentage of:");
    f->addStretch(1);
    layout->addWidget(filters_, 1);

    auto* buttons = new QHBoxLayout;
    view_ = new QPushButton(kToAdvanced, this);
    auto* print = new QPushButton("Print", this);
    auto* close = new QPushButton("Close", this);
    close->setDefault(true);
    buttons->addWidget(view_);
    buttons->addWidget(print);
    // The selected pair goes to the paired-trading form.
    auto* trade = new QPushButton("Pair Port", this);
    trade->setObjectName("tradePair");
    buttons->addWidget(trade);
    connect(trade, &QPushButton::clicked, this, [this] {
        // The selected row in the visible grid gives the pair: columns 0 and 1 each hold a port,
        // and PortSectorOf takes the sector from it. Nothing happens if either port gives no
        // sector or if no tradePair handler is set.
        QTableWidget* grid = AdvancedView() ? advanced_ : basic_;
        const int row = grid->currentRow();
        if (row < 0 || !grid->item(row, 0) || !grid->item(row, 1) || !hub_.tradePair) return;
        const std::string a = analysis::PortSectorOf(grid->item(row, 0)->text().toStdString());
        const std::string b = analysis::PortSectorOf(grid->item(row, 1)->text().toStdString());
        if (!a.empty() && !b.empty()) hub_.tradePair(std::atoi(a.c_str()), std::atoi(b.c_str()));
    });
    buttons->addStretch(1);
    buttons->addWidget(new QLabel("Number of Paired Ports:", this));
    count_ = new QLineEdit(this);
    count_->setReadOnly(true);
    count_->setMaximumWidth(80);
    buttons->addWidget(count_);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(tabs_, &QTabBar::currentChanged, this, &frmPairedList::TabChanged);
    connect(view_, &QPushButton::clicked, this, &frmPairedList::ToggleView);
    connect(print, &QPushButton::clicked, this, &frmPairedList::Print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    for (QTableWidget* grid : {basic_, advanced_}) {
        connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this, grid](int column) { SortBy(grid, column); });
        // A double-click on any cell moves to the sector of the row's first port.
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, grid](int row, int) {
            const QTableWidgetItem* item = grid->item(row, 0);
            if (item) hub_.MoveTo(QString::fromStdString(analysis::PortSectorOf(item->text().toStdString())));
        });
    }
}

bool frmPairedList::AdvancedView() const { return view_->text() == kToBasic; }

// Maps the tab to a pair file index, with -1 for the Filters page. Evil: tab 0 gives 0. Otherwise
// tabs 0 to 2 give 1 to 3, so "Equipment <=> Fuel" (tab 1) gives 2, FuelEquipment in the kinds
// table.
int frmPairedList::Tab() const {
    const int i = tabs_->currentIndex();
    if (evil_) return i == 0 ? 0 : -1;
    return i <= 2 ? i + 1 : -1;
}

void frmPairedList::Start() {
    // Distances are prepared first because Fill's advanced rows take their distance text from the
    // path arrays.
    hub_.PrepareDistances();
    nextDescending_.clear();
    view_->setText(kToAdvanced);
    filters_->hide();
    advanced_->hide();
    basic_->show();
    // Signals are blocked so that choosing tab 0 does not run TabChanged, which would fill the
    // grid a second time before the Fill below.
    tabs_->blockSignals(true);
    tabs_->setCurrentIndex(0);
    tabs_->blockSignals(false);
    Fill();
    if (!evil_) {
        // Opens sorted by "Minimum Amount", largest first; the next click sorts smallest first.
        SortBy(basic_, 2);
    }
}

void frmPairedList::Fill() {
    // The evil pairs have one file whatever tab is chosen.
    const int tab = evil_ ? 0 : Tab();
    // On the Filters tab of the paired ports there is no file to read, and the grids keep what
    // they show.
    if (tab < 0) return;
    basic_->setRowCount(0);
    advanced_->setRowCount(0);
    static const analysis::PairKind kinds[] = {analysis::PairKind::Evil, analysis::PairKind::EquipmentOrganic,
                                               analysis::PairKind::FuelEquipment, analysis::PairKind::FuelOrganic};
    const auto lines = analysis::ReadPairFile(hub_.State().game.gameFolder, kinds[tab]);
    const analysis::PairFilter filter{BoxValue(amount_), BoxValue(percent_)};
    const bool advanced = AdvancedView();
    const auto& arrays = hub_.Arrays();
    const auto rows = analysis::PairRows(lines, evil_, advanced, filter,
                                         [&arrays](int s) { return arrays.DistanceText(s); });
    QTableWidget* grid = advanced ? advanced_ : basic_;
    QStringList headers;
    for (const std::string& c : analysis::PairColumns(tab, advanced)) headers << QString::fromStdString(c);
    grid->setColumnCount(headers.size());
    grid->setHorizontalHeaderLabels(headers);
    Show(grid, rows);
    // The count is of the rows left after filtering, not of the file's lines.
    count_->setText(QString::number(grid->rowCount()));
}

void frmPairedList::Show(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows) {
    grid->setRowCount(static_cast<int>(rows.size()));
    // Cells beyond the grid's column count are dropped.
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < static_cast<int>(rows[r].size()) && c < grid->columnCount(); ++c)
            grid->setItem(r, c, new QTableWidgetItem(QString::fromStdString(rows[r][c])));
    grid->resizeColumnsToContents();
}

// Each grid and column pair remembers its next direction, and only Start clears that memory.
// Example: the first click on a column sorts it descending and the second ascending. The rows are
// read back as text and stable-sorted by their leading number, so rows with equal keys keep their
// previous order.
void frmPairedList::SortBy(QTableWidget* grid, int column) {
    if (column < 0 || column >= grid->columnCount()) return;
    auto key = std::make_pair(static_cast<const QTableWidget*>(grid), column);
    auto it = nextDescending_.find(key);
    const bool descending = it == nextDescending_.end() ? true : it->second;
    nextDescending_[key] = !descending;
    std::vector<std::vector<std::string>> rows(grid->rowCount());
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            rows[r].push_back(item ? item->text().toStdString() : std::string());
        }
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const long long x = analysis::LeadingNumber(a[column]), y = analysis::LeadingNumber(b[column]);
        return descending ? x > y : x < y;
    });
    Show(grid, rows);
}

void frmPairedList::TabChanged(int) {
    // On the Filters page the evil list hides both grids, while the paired-ports list keeps its
    // grid visible above the filters.
    if (Tab() < 0) {
        filters_->show();
        if (evil_) {
            basic_->hide();
            advanced_->hide();
        }
        return;
    }
    filters_->hide();
    (AdvancedView() ? advanced_ : basic_)->show();
    // Coming back to a pair tab fills again, so filters typed in the meantime take effect.
    Fill();
}

void frmPairedList::ToggleView() {
    const bool toAdvanced = !AdvancedView();
    view_->setText(toAdvanced ? kToBasic : kToAdvanced);
    basic_->setVisible(!toAdvanced);
    advanced_->setVisible(toAdvanced);
    // On the Filters tab of the paired ports the newly shown grid is not filled; it gets filled
    // when a pair tab is chosen again.
    if (evil_ || Tab() >= 0) Fill();
}

// The report is the raw pair file under a title, the date and a header, so grid filters and
// sorting do not apply; on a Filters tab it is empty.
QStringList frmPairedList::ReportLines() const {
    const int tab = Tab();
    if (tab < 0) return {};
    static const analysis::PairKind kinds[] = {analysis::PairKind::Evil, analysis::PairKind::EquipmentOrganic,
                                               analysis::PairKind::FuelEquipment, analysis::PairKind::FuelOrganic};
    QStringList lines{analysis::PairReportTitle(tab), ReportDate(), analysis::PairReportHeader(tab)};
    for (const std::string& l : analysis::ReadPairFile(hub_.State().game.gameFolder, kinds[tab]))
        lines << QString::fromStdString(l);
    return lines;
}

void frmPairedList::Print() {
    // The information box is modal, so printing starts only after it is dismissed.
    QMessageBox::information(this, "Printing Report", "Printing Report.  Please Wait.");
    std::optional<QFont> font;
    if (!evil_) font = QFont("Times New Roman", 9);
    PrintReport(this, ReportLines(), font);
}

}  // namespace morva
