// "Paired Ports" and "Evil Pairs": the result files in a basic and an advanced grid.
#pragma once

#include <QDialog>

#include <map>
#include <string>
#include <vector>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace morva {

class AnalysisWindows;

class frmPairedList : public QDialog {
    Q_OBJECT
public:
    frmPairedList(AnalysisWindows& hub, bool evil, QWidget* parent = nullptr);
    // Opening: distances, basic view, first tab, the initial sort.
    void Start();
    // Fills the visible grid for the selected tab.
    void Fill();
    QTableWidget* Basic() const { return basic_; }
    QTableWidget* Advanced() const { return advanced_; }
    QTabBar* Tabs() const { return tabs_; }
    QLineEdit* AmountBox() const { return amount_; }
    QLineEdit* PercentBox() const { return percent_; }
    QLineEdit* Count() const { return count_; }
    QPushButton* ViewButton() const { return view_; }
    void SortBy(QTableWidget* grid, int column);
    void ToggleView();
    // Enter in a filter box: the visible tab's grid refilled with the filter, in its sort order.
    void ApplyFilter();
    // The lines a print sends (title, date, header, the tab's file).
    QStringList ReportLines() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AdvancedView() const;
    int Tab() const;  // 1..3 paired kinds, 0 evil pairs, -1 the filter tab
    // The kind whose pairs the grids show: the selected one, or on the filter tab the last one.
    int GridTab() const;
    void Sort(QTableWidget* grid, int column, bool descending);
    void TabChanged(int index);
    void Show(QTableWidget* grid, const std::vector<std::vector<std::string>>& rows);
    void Print();

    AnalysisWindows& hub_;
    bool evil_;
    QTabBar* tabs_;
    QTableWidget* basic_;
    QTableWidget* advanced_;
    QGroupBox* filters_;
    QLineEdit* amount_;
    QLineEdit* percent_;
    QPushButton* view_;
    QLineEdit* count_;
    // Whether a column's next header click sorts largest first, per grid.
    std::map<std::pair<const QTableWidget*, int>, bool> nextDescending_;
    // The order each grid was last sorted in (column, largest first); a refill keeps it.
    std::map<const QTableWidget*, std::pair<int, bool>> sortedBy_;
    int lastGridTab_ = 1;
};

}  // namespace morva
