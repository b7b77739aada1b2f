// The port and sector lists: port classes, max'ed out ports, ports under construction, class 0
// ports, known planets and fighters, and the record of one sector.
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "lists.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

namespace morva {

class AnalysisWindows;

// The rows of an open list by the sector each belongs to, so that the sightings of a few sectors
// replace only their rows (side: the right-hand list of two side by side).
class ListRows {
public:
    void Fill(const std::vector<analysis::ListEntry>& entries, QListWidget* lines, QListWidget* side = nullptr);
    // fresh: the entries of `sectors` now, in list order.
    void Replace(std::vector<int> sectors, const std::vector<analysis::ListEntry>& fresh, QListWidget* lines,
                 QListWidget* side = nullptr);

private:
    struct Held {
        std::int64_t order;
        int sector, rows;
    };
    std::vector<Held> held_;
};

// A list of lines with an optional heading; a double-click moves to the line's first word.
class frmLineList : public QDialog {
    Q_OBJECT
public:
    frmLineList(AnalysisWindows& hub, QWidget* parent = nullptr);
    void Fill(const QString& caption, const QString& heading, const std::vector<std::string>& lines);
    void Fill(const QString& caption, const QString& heading, const std::vector<analysis::ListEntry>& entries);
    ListRows& Rows() { return rows_; }
    QListWidget* List() const { return list_; }

private:
    AnalysisWindows& hub_;
    QLabel* heading_;
    QListWidget* list_;
    ListRows rows_;
    bool skipLocation_ = false;
};

class frmMaxedOut : public QDialog {
    Q_OBJECT
public:
    frmMaxedOut(AnalysisWindows& hub, QWidget* parent = nullptr);
    void UpdatePortList();
    // Teammates' sightings of these sectors arrived: only their lines are read again.
    void TakeSightings(const std::vector<int>& sectors);
    QListWidget* List() const { return list_; }
    QComboBox* Product() const { return product_; }
    QLineEdit* Minimum() const { return minimum_; }
    QLabel* Note() const { return note_; }

private:
    AnalysisWindows& hub_;
    QListWidget* list_;
    QComboBox* product_;
    QLineEdit* minimum_;
    QLabel* note_;
    ListRows rows_;
    // What the list shows: the product and minimum of its last fill.
    int shownProduct_ = 0;
    std::string shownMinimum_;
};

// Two lists line for line: sectors on the left.
class frmSideBySide : public QDialog {
    Q_OBJECT
public:
    frmSideBySide(AnalysisWindows& hub, bool fighters, QWidget* parent = nullptr);
    // False (with the message) when no game is open.
    bool Fill();
    void TakeSightings(const std::vector<int>& sectors);
    QListWidget* Sectors() const { return sectors_; }
    QListWidget* Items() const { return items_; }

private:
    AnalysisWindows& hub_;
    bool fighters_;
    QListWidget* sectors_;
    QListWidget* items_;
    ListRows rows_;
};

class frmSectorInfo : public QDialog {
    Q_OBJECT
public:
    frmSectorInfo(AnalysisWindows& hub, QWidget* parent = nullptr);
    void Reset();
    void GetSectorData(const QString& OurSector);
    // Opened for a tree map node: the sector's record with "Generate" and the box hidden.
    void ShowReduced(const QString& sector);
    QPushButton* GenerateButton() const { return generate_; }
    QLineEdit* Box() const { return box_; }
    QLabel* PortLine() const { return port_; }
    QLabel* FighterLine() const { return fighters_; }
    QLabel* Planet(int i) const { return planets_[i]; }
    QTableWidget* Table() const { return table_; }
    QLabel* SectorLabel() const { return sector_; }
    QLabel* Note() const { return note_; }
    // "Generate" and "Move to Sector" with the box's text.
    void Generate();
    void MoveToSector();

private:
    // The box's sector, or nothing (and the note says why).
    std::optional<int> BoxSector();
    void Clear();
    AnalysisWindows& hub_;
    QLineEdit* box_;
    QLabel* note_;
    QLabel* sector_;
    QLabel* port_;
    QLabel* fighters_;
    QLabel* planets_[6];
    QTableWidget* table_;
    QPushButton* generate_;
};

}  // namespace morva
