/*
 * Provides the tree-map dialog. A side panel takes the root sector, the number of levels and the
 * ZTM or CIM source, and MapIt builds the node list with BuildTree and hands it to a TreeCanvas
 * inside a scroll area. TreeCanvas owns the nodes, the set of collapsed node indices, the rows
 * TreeRows derives from them and the selected node. Every change to the nodes or to collapsing
 * goes through Relayout, which recomputes the rows and resizes the canvas for the scroll area. A
 * double click or Enter emits activated, which the dialog turns into a sector number for the hub's
 * showSectorInfo callback.
 */
#include "frm_tree_map.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "map_windows.h"

namespace morva {

TreeCanvas::TreeCanvas(QWidget* parent) : QWidget(parent) {
    // Strong focus lets a click give the canvas keyboard focus, so Enter reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    // PaintTree fills its whole area with white itself, so Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TreeCanvas::SetNodes(std::vector<maps::TreeNode> nodes) {
    nodes_ = std::move(nodes);
    // The collapsed indices and the selection refer to the old node list, so both are reset.
    collapsed_.clear();
    selected_ = -1;
    Relayout();
}

void TreeCanvas::Relayout() {
    rows_ = maps::TreeRows(nodes_, collapsed_);
    const QWidget* view = parentWidget();
    // For example, 30 rows need 600 pixels, which in a 420-pixel view brings up a scroll bar.
    const int needed = static_cast<int>(rows_.size()) * maps::kTreeRowHeight;
    const int viewHeight = view ? view->height() : 0;
    // A tree taller than the view gets a vertical scroll bar, which the width must leave room for.
    const int bar = needed > viewHeight ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    // The canvas is at least as wide as the view minus any scroll bar, so the white area fills the
    // view.
    const int w = std::max(maps::TreeWidth(nodes_, rows_), view ? view->width() - bar : 0);
    const int h = std::max(needed, viewHeight);
    resize(w, h);
    update();
}

// Linear search; returns -1 when the node is hidden under a collapsed ancestor.
int TreeCanvas::RowOf(int node) const {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].node == node) return static_cast<int>(r);
    return -1;
}

void TreeCanvas::Toggle(int node) {
    // erase returns 0 when the node was expanded, and the node is then collapsed instead.
    if (!collapsed_.erase(node)) collapsed_.insert(node);
    Relayout();
}

QImage TreeCanvas::Picture() const {
    QImage image(size(), QImage::Format_RGB32);
    QPainter p(&image);
    // Passing -1 leaves no selection highlight in saved pictures.
    maps::PaintTree(p, nodes_, rows_, width(), height(), -1);
    return image;
}

void TreeCanvas::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    // The clip tells PaintTree which rows the exposed region covers.
    p.setClipRect(e->rect());
    maps::PaintTree(p, nodes_, rows_, width(), height(), selected_);
}

int TreeCanvas::RowAt(const QPoint& p) const {
    const int r = p.y() / maps::kTreeRowHeight;
    // The y check is needed because integer division maps y from -19 to -1 to row 0.
    return (p.y() >= 0 && r < static_cast<int>(rows_.size())) ? r : -1;
}

void TreeCanvas::mousePressEvent(QMouseEvent* e) {
    const int r = RowAt(e->position().toPoint());
    if (r < 0) return;
    const maps::TreeRow row = rows_[static_cast<std::size_t>(r)];
    const maps::TreeNode& n = nodes_[static_cast<std::size_t>(row.node)];
    // The hit area is the 9-pixel box grown by 3 pixels on each side, 15 by 15 in all. A click
    // inside it toggles the node without changing the selection.
    if (row.hasChildren && maps::ExpandBox(n, r).adjusted(-3, -3, 3, 3).contains(e->position())) {
        Toggle(row.node);
        return;
    }
    selected_ = row.node;
    update();
}

void TreeCanvas::mouseDoubleClickEvent(QMouseEvent* e) {
    const int r = RowAt(e->position().toPoint());
    if (r < 0) return;
    const maps::TreeRow row = rows_[static_cast<std::size_t>(r)];
    // A double click on the box area is ignored, whether or not the row has children, because its
    // first press already toggled.
    if (maps::ExpandBox(nodes_[static_cast<std::size_t>(row.node)], r).adjusted(-3, -3, 3, 3).contains(e->position()))
        return;
    selected_ = row.node;
    update();
    emit activated(row.node);
}

void TreeCanvas::keyPressEvent(QKeyEvent* e) {
    // Enter acts only when a node is selected.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && selected_ >= 0) {
        emit activated(selected_);
        return;
    }
    QWidget::keyPressEvent(e);
}

namespace {

// The 16-pixel icon is drawn one pixel in from the edges of an 18-pixel transparent pixmap.
QPixmap Icon(maps::NodeKind kind) {
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    maps::PaintNodeIcon(p, QRectF(1, 1, 16, 16), kind);
    return pm;
}

}  // namespace

frmTreeMap::frmTreeMap(MapWindows& hub, QWidget* parent) : QDialog(parent), hub_(hub) {
    setWindowTitle("Map");
    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel("Enter a Sector To Map:", this));
    txtSectorToMap_ = new QLineEdit(this);
    // At most five digits are accepted; an empty box is rejected later in MapIt.
    txtSectorToMap_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), txtSectorToMap_));
    side->addWidget(txtSectorToMap_);
    side->addWidget(new QLabel("Number Of Levels", this));
    levels_ = new QComboBox(this);
    for (int i = 1; i <= 10; ++i) levels_->addItem(QString::number(i));
    // Index 3 means four levels, since index i stands for i + 1 levels.
    levels_->setCurrentIndex(3);
    side->addWidget(levels_);
    auto* data = new QGroupBox("Data File To Use:", this);
    auto* dataRow = new QHBoxLayout(data);
    ztm_ = new QRadioButton("ZTM", data);
    cim_ = new QRadioButton("CIM", data);
    ztm_->setChecked(true);
    dataRow->addWidget(ztm_);
    dataRow->addWidget(cim_);
    side->addWidget(data);
    auto* mapIt = new QPushButton("Map It !!!", this);
    mapIt->setDefault(true);
    auto* save = new QPushButton("Save Picture...", this);
    auto* close = new QPushButton("Close", this);
    side->addWidget(mapIt);
    side->addWidget(save);
    side->addWidget(close);
    side->addSpacing(12);
    side->addWidget(new QLabel("Legend:", this));
    for (auto kind : {maps::NodeKind::Normal, maps::NodeKind::DeadEnd, maps::NodeKind::Port,
                      maps::NodeKind::DeadEndPort}) {
        auto* line = new QHBoxLayout;
        auto* picture = new QLabel(this);
        picture->setPixmap(Icon(kind));
        line->addWidget(picture);
        line->addWidget(new QLabel(maps::LegendText(kind), this), 1);
        side->addLayout(line);
    }
    side->addStretch(1);
    outer->addLayout(side);

    scroll_ = new QScrollArea(this);
    scroll_->setBackgroundRole(QPalette::Base);
    // The canvas starts as a child of the viewport, and Relayout sizes it against that parent.
    canvas_ = new TreeCanvas(scroll_->viewport());
    scroll_->setWidget(canvas_);
    scroll_->setMinimumSize(360, 420);
    outer->addWidget(scroll_, 1);

    connect(mapIt, &QPushButton::clicked, this, &frmTreeMap::MapIt);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, "Save Picture", "tree.png", "PNG pictures (*.png)");
        if (path.isEmpty()) return;
        if (!SavePicture(path)) QMessageBox::warning(this, "Map", "The picture could not be saved to " + path);
    });
    connect(canvas_, &TreeCanvas::activated, this, [this](int node) {
        const auto& nodes = canvas_->Nodes();
        // Ignores out-of-range indices and a hub with no showSectorInfo callback. Otherwise it
        // passes the sector parsed from the node's text, which is 0 for a root that is not a
        // number.
        if (node < 0 || node >= static_cast<int>(nodes.size()) || !hub_.showSectorInfo) return;
        hub_.showSectorInfo(QString::number(maps::NodeSector(nodes[static_cast<std::size_t>(node)].text)));
    });
    resize(620, 560);
}

void frmTreeMap::MapIt() {
    const QString root = txtSectorToMap_->text();
    if (root.isEmpty()) {
        QMessageBox::critical(this, "ATTENTION", "Error! Please enter a sector to map");
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto nodes = maps::BuildTree(hub_.State().game.gameDatabasePath, root.toStdString(), levels_->currentIndex() + 1,
                                 ztm_->isChecked());
    QApplication::restoreOverrideCursor();
    // BuildTree always returns at least the root, so last is 0 or more. Because nodes are added
    // breadth first, last is a node at the deepest level reached.
    const int last = static_cast<int>(nodes.size()) - 1;
    canvas_->SetNodes(std::move(nodes));
    // SetNodes cleared all collapsing, so every node has a row, and the view scrolls down to the
    // last one.
    const int row = canvas_->RowOf(last);
    // The row's middle is brought into view with one row height of margin above and below.
    if (row >= 0) scroll_->ensureVisible(0, row * maps::kTreeRowHeight + maps::kTreeRowHeight / 2, 0, maps::kTreeRowHeight);
}

bool frmTreeMap::SavePicture(const QString& path) const { return canvas_->Picture().save(path, "PNG"); }

}  // namespace morva
