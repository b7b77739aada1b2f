// "Dead End Sectors", "Bubble Finder" and the enemy-location query.
#pragma once

#include <QDialog>

#include <array>
#include <vector>

#include "bubbles.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTabBar;

namespace morva {

class AnalysisWindows;

class frmdeadend : public QDialog {
    Q_OBJECT
public:
    frmdeadend(AnalysisWindows& hub, QWidget* parent = nullptr);
    // From the menu: neither option chosen. From "CIM Choices": "CIM Data" and a run at once.
    void Reset();
    // Checks CIM Data and runs at once, without Generate's check for a chosen option.
    void ShowDeadEnds();
    // The button handler: refuses with a message while neither option is chosen, else runs
    // ShowAllDeadEnds.
    void Generate();
    // Returns to the first tab, then clears and refills all seven lists from the checked source.
    void ShowAllDeadEnds();
    QRadioButton* Cim() const { return cim_; }
    QRadioButton* Ztm() const { return ztm_; }
    // Takes lengths 1 to 7. Index 0 is null, because the array is value-initialised and only slots
    // 1 to 7 are filled.
    QListWidget* List(int length) const { return lists_[length]; }
    QTabBar* Tabs() const { return tabs_; }
    QLabel* CountLabel() const { return countLabel_; }
    QLabel* Count() const { return count_; }
    QStringList ReportLines() const;

private:
    void TabChanged(int index);
    void UpdateCounter();
    void Print();
    AnalysisWindows& hub_;
    QTabBar* tabs_;
    QStackedWidget* stack_;
    std::array<QListWidget*, 8> lists_{};
    QLabel* countLabel_;
    QLabel* count_;
    QRadioButton* cim_;
    QRadioButton* ztm_;
};

class frmBubbleFinder : public QDialog {
    Q_OBJECT
public:
    frmBubbleFinder(AnalysisWindows& hub, QWidget* parent = nullptr);
    // Opening: To Sector becomes the universe size.
    void Reset();
    // The scan runs inside this call, pumping events as it goes. The button calls it only when no
    // run is active.
    void cmdFindBubbles();
    QLineEdit* From() const { return from_; }
    QLineEdit* To() const { return to_; }
    QLineEdit* MinSectors() const { return min_; }
    QLineEdit* MaxSectors() const { return maxSectors_; }
    QLineEdit* MaxLevels() const { return maxLevels_; }
    QComboBox* Data() const { return data_; }
    QListWidget* Entrances() const { return entrances_; }
    QListWidget* Sectors() const { return sectors_; }
    QLabel* Size() const { return size_; }
    QLabel* Status() const { return status_; }

protected:
    // Also raises stop_, so a running scan is asked to end.
    void reject() override;

private:
    void ShowBubble();
    AnalysisWindows& hub_;
    QLineEdit *from_, *to_, *min_, *maxSectors_, *maxLevels_;
    QComboBox* data_;
    QLabel *examined_, *warps_, *size_, *status_;
    QListWidget* entrances_;
    QListWidget* sectors_;
    QPushButton* find_;
    // Raised by Stop or Close and passed by address to the graph build and the scan.
    bool stop_ = false;
    // True only while cmdFindBubbles runs; it decides whether the button starts or stops.
    bool running_ = false;
    // Set by Reset; it is the fallback when To Sector cannot be read.
    int universe_ = 0;
    // The bubbles of the last finished run, searched by entrance when one is picked.
    std::vector<analysis::Bubble> results_;
};

class frmHops : public QDialog {
    Q_OBJECT
public:
    frmHops(AnalysisWindows& hub, QWidget* parent = nullptr);
    QLineEdit* Box() const { return box_; }
    // Checks the hop count, fills and shows the results window, then hides this dialog.
    void Go();
    // "Possible Enemy Location".
    QDialog* Results() const { return results_; }
    QListWidget* ResultList() const { return list_; }
    // What the answer rests on: the zero-turn map and how much of it is known.
    QLabel* ResultNote() const { return note_; }

private:
    AnalysisWindows& hub_;
    QLineEdit* box_;
    // A separate window owned through the parent passed in, not through this dialog.
    QDialog* results_;
    QLabel* note_;
    QListWidget* list_;
};

}  // namespace morva
