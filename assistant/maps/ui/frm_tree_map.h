// frmTreeMap ("Map"): the sectors reachable from one sector as a tree, from the ZTM or the CIM
// data, with the legend of the four node pictures.
#pragma once

#include <QDialog>
#include <set>
#include <vector>

#include "tree_map.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QScrollArea;

namespace morva {

class MapWindows;

// The tree's drawing area: every shown row, painted by the maps' tree drawing.
class TreeCanvas : public QWidget {
    Q_OBJECT
public:
    explicit TreeCanvas(QWidget* parent);
    void SetNodes(std::vector<maps::TreeNode> nodes);
    const std::vector<maps::TreeNode>& Nodes() const { return nodes_; }
    const std::vector<maps::TreeRow>& Rows() const { return rows_; }
    // Row of a node; -1 when it is hidden under a collapsed parent.
    int RowOf(int node) const;
    void Toggle(int node);
    QImage Picture() const;

signals:
    void activated(int node);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Relayout();
    int RowAt(const QPoint& p) const;
    std::vector<maps::TreeNode> nodes_;
    std::vector<maps::TreeRow> rows_;
    std::set<int> collapsed_;
    int selected_ = -1;
};

class frmTreeMap : public QDialog {
    Q_OBJECT
public:
    frmTreeMap(MapWindows& hub, QWidget* parent = nullptr);
    QLineEdit* SectorBox() const { return txtSectorToMap_; }
    QComboBox* LevelsList() const { return levels_; }
    QRadioButton* ZtmOption() const { return ztm_; }
    QRadioButton* CimOption() const { return cim_; }
    TreeCanvas* Tree() const { return canvas_; }
    // "Map It !!!".
    void MapIt();
    bool SavePicture(const QString& path) const;

private:
    MapWindows& hub_;
    QLineEdit* txtSectorToMap_;
    QComboBox* levels_;
    QRadioButton* ztm_;
    QRadioButton* cim_;
    QScrollArea* scroll_;
    TreeCanvas* canvas_;
};

}  // namespace morva
