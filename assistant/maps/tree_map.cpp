/*
 * Builds a tree of sectors breadth first from a root sector and then lays it out and paints it
 * with Qt. One Lookups object serves all dead-end, port and warp questions through prepared
 * statements on the game database. TreeRows turns the flat node list, where each node holds its
 * parent's index, into depth-first rows and leaves out the descendants of collapsed nodes.
 * ExpandBox, IconBox and TreeWidth derive every position from the row index and the node depth,
 * and PaintTree draws with that same geometry and font, so hit tests and pictures agree. Callers
 * build the nodes once and call TreeRows again whenever collapsing changes, before they measure or
 * paint.
 */
#include "tree_map.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_set>

#include "schema.h"
#include "sqlite_db.h"

namespace morva::maps {

// Any kind other than the three special ones gets "NormalSector".
const char* ImageKey(NodeKind kind) {
    switch (kind) {
    case NodeKind::DeadEndPort: return "OnePortSector";
    case NodeKind::DeadEnd: return "OneSector";
    case NodeKind::Port: return "PortSector";
    default: return "NormalSector";
    }
}

const char* LegendText(NodeKind kind) {
    switch (kind) {
    case NodeKind::DeadEndPort: return "Dead End Sector With port";
    case NodeKind::DeadEnd: return "Dead End Sector";
    case NodeKind::Port: return "Sector Has Port";
    default: return "Normal Sector";
    }
}

// BuildTree expands this many nodes. For 4 levels that is 64 - 4 + 1 = 61; for 1 level it is just
// the root.
int ExpandedNodes(int levels) { return levels * levels * levels - levels + 1; }

// The digits before " (" are parsed by hand, with no exceptions. When " (" is absent, find returns
// npos and substr keeps the whole text.
int NodeSector(const std::string& text) {
    // "17 (SBB)": the sector is what stands before the space ahead of "(".
    std::string s = text.substr(0, text.find(" ("));
    // Allowing at most five digits keeps the running value well inside int before the range check
    // below.
    if (s.empty() || s.size() > 5) return 0;
    int v = 0;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return 0;
        v = v * 10 + (ch - '0');
    }
    // Values above 32767 read as 0: "40000" gives 0, while "32767" is kept.
    return v <= 32767 ? v : 0;
}

namespace {

// Holds one read-only connection and three prepared statements that are reused for every query. If
// the path is empty, or opening or preparing throws, ok_ stays false and every query answers false
// or empty, so BuildTree then yields only the root.
class Lookups {
public:
    Lookups(const std::string& gameDb, bool ztm) {
        try {
            if (gameDb.empty()) return;
            db_ = sql::Database::Open(gameDb, sql::OpenMode::ReadOnly);
            // ztm picks the tables that answer the dead-end and warp questions; the port query is
            // the same for both.
            deadEnd_ = db_.Prepare(ztm ? "SELECT 1 FROM OneSectorDeadEndZTM WHERE Sector = ?"
                                       : "SELECT 1 FROM OneSectorDeadEndCIM WHERE Sector = ?");
            port_ = db_.Prepare("SELECT Type FROM Port WHERE Sector = ?");
            warps_ = db_.Prepare(ztm ? "SELECT WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM ZTM "
                                       "WHERE Sector = ?"
                                     : "SELECT WarpOne, WarpTwo, WarpThree, WarpFour, WarpFive, WarpSix FROM "
                                       "WarpUniverse WHERE Sector = ?");
            ok_ = true;
        } catch (const sql::Error&) {
            ok_ = false;
        }
    }

    bool DeadEnd(int sector) { return Any(deadEnd_, sector); }

    // " (<class name>)" when the sector has a port, else empty.
    std::string PortType(int sector) {
        // Sector 0 is what NodeSector returns for text it cannot parse, so it is never looked up.
        if (!ok_ || sector == 0) return {};
        try {
            // Resetting before each bind lets the one prepared statement serve every sector.
            port_.Reset();
            port_.Bind(1, sector);
            if (!port_.Step()) return {};
            // A Null Type is passed to PortClassName as -1.
            const std::string name(db::PortClassName(port_.IsNull(0) ? -1 : port_.ColumnInt(0)));
            return " (" + name + ")";
        } catch (const sql::Error&) {
            return {};
        }
    }

    std::vector<int> Warps(int sector) {
        std::vector<int> out;
        if (!ok_ || sector == 0) return out;
        try {
            warps_.Reset();
            warps_.Bind(1, sector);
            if (!warps_.Step()) return out;
            for (int w = 0; w < 6; ++w) {
                // A warp stored as 0 is no warp, like a Null one.
                if (warps_.IsNull(w)) continue;
                const std::int64_t v = warps_.ColumnInt64(w);
                // Only values from 1 to 32767 count, the same range NodeSector accepts, so a
                // child's text parses back to the same sector when that child is expanded.
                if (v > 0 && v <= 32767) out.push_back(static_cast<int>(v));
            }
        } catch (const sql::Error&) {
            // A failure part-way through discards the warps already read, so a sector either has
            // its full list or no children.
            out.clear();
        }
        return out;
    }

private:
    // Existence test: true when the bound query returns at least one row.
    bool Any(sql::Statement& st, int sector) {
        if (!ok_ || sector == 0) return false;
        try {
            st.Reset();
            st.Bind(1, sector);
            return st.Step();
        } catch (const sql::Error&) {
            return false;
        }
    }

    sql::Database db_;
    sql::Statement deadEnd_, port_, warps_;
    bool ok_ = false;
};

// The dead-end flag decides the shape and the port flag the "$" mark; both together give
// DeadEndPort.
NodeKind Kind(bool deadEnd, bool port) {
    if (deadEnd) return port ? NodeKind::DeadEndPort : NodeKind::DeadEnd;
    return port ? NodeKind::Port : NodeKind::Normal;
}

}  // namespace

// Nodes are appended in breadth-first order, so each node's index is larger than its parent's, and
// the loop below uses the growing vector as its queue.
std::vector<TreeNode> BuildTree(const std::string& gameDb, const std::string& root, int levels, bool ztm) {
    Lookups look(gameDb, ztm);
    std::vector<TreeNode> nodes;
    std::unordered_set<std::string> keys;
    const int rootSector = NodeSector(root);
    {
        const std::string portType = look.PortType(rootSector);
        TreeNode n;
        n.key = "Root" + root;
        n.text = root + portType;
        // The root's text keeps whatever was typed, so a root that is not a number gets sector 0
        // and no children.
        n.kind = Kind(look.DeadEnd(rootSector), !portType.empty());
        nodes.push_back(n);
        keys.insert(n.key);
    }
    // Clamping happens after the root exists, so even an out-of-range request returns at least the
    // root.
    levels = std::clamp(levels, 1, 10);
    const int expand = ExpandedNodes(levels);
    // Expands the first `expand` nodes in insertion order. For example, levels 2 gives expand 7,
    // so nodes 0 to 6 get children. The loop also stops early when no unexpanded nodes remain.
    for (int i = 0; i < expand && i < static_cast<int>(nodes.size()); ++i) {
        const int sector = NodeSector(nodes[static_cast<std::size_t>(i)].text);
        for (int w : look.Warps(sector)) {
            const std::string portType = look.PortType(w);
            TreeNode child;
            // The separator keeps paths apart that would otherwise spell the same key
            // (1 then 23, 12 then 3).
            child.key = nodes[static_cast<std::size_t>(i)].key + "/" + std::to_string(w);
            // A key only repeats when the same warp appears twice in one parent's list, and that
            // second copy is skipped. A sector reached along different paths still appears once
            // per path.
            if (!keys.insert(child.key).second) continue;
            child.text = std::to_string(w) + portType;
            child.kind = Kind(look.DeadEnd(w), !portType.empty());
            child.parent = i;
            child.depth = nodes[static_cast<std::size_t>(i)].depth + 1;
            nodes.push_back(std::move(child));
        }
    }
    return nodes;
}

// The children lists are rebuilt from the parent indices on each call. A stack walk then emits
// each node before its descendants, which is the order an expanded tree view shows.
std::vector<TreeRow> TreeRows(const std::vector<TreeNode>& nodes, const std::set<int>& collapsed) {
    std::vector<std::vector<int>> children(nodes.size());
    // The loop starts at 1 because node 0 is the root and has no parent.
    for (std::size_t i = 1; i < nodes.size(); ++i)
        if (nodes[i].parent >= 0) children[static_cast<std::size_t>(nodes[i].parent)].push_back(static_cast<int>(i));
    std::vector<TreeRow> rows;
    // The walk starts at node 0, so an empty list must return before the stack is seeded.
    if (nodes.empty()) return rows;
    std::vector<int> stack{0};
    while (!stack.empty()) {
        const int n = stack.back();
        stack.pop_back();
        TreeRow r;
        r.node = n;
        r.hasChildren = !children[static_cast<std::size_t>(n)].empty();
        r.collapsed = collapsed.count(n) > 0;
        rows.push_back(r);
        // A collapsed node keeps its own row and its expand box, but all its descendants are
        // hidden.
        if (r.collapsed) continue;
        const auto& c = children[static_cast<std::size_t>(n)];
        // Children are pushed in reverse so the first child is popped, and shown, first.
        for (auto it = c.rbegin(); it != c.rend(); ++it) stack.push_back(*it);
    }
    return rows;
}

// A 9-pixel box centred vertically in its row. For depth 1 and row 2, x = 6 + 22 = 28 and y = 40 +
// 5.5 = 45.5.
QRectF ExpandBox(const TreeNode& node, int row) {
    const double x = kTreeMargin + node.depth * kTreeIndent;
    const double y = row * kTreeRowHeight + (kTreeRowHeight - 9) / 2.0;
    return {x, y, 9, 9};
}

// The icon sits 13 pixels right of the expand box's left edge and 2 pixels below the row top.
QRectF IconBox(const TreeNode& node, int row) {
    const double x = kTreeMargin + node.depth * kTreeIndent + 13;
    return {x, row * kTreeRowHeight + 2.0, 16, 16};
}

namespace {

// Using one font for both measuring and painting keeps TreeWidth's result equal to the drawn label
// widths.
QFont TreeFont() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(12);
    return font;
}

}  // namespace

// The width is the rightmost label end over all rows, plus a right margin. For example, a depth-1
// label starts at 6 + 22 + 13 + 16 + 4 = 61 pixels.
int TreeWidth(const std::vector<TreeNode>& nodes, const std::vector<TreeRow>& rows) {
    const QFontMetricsF fm(TreeFont());
    double w = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const TreeNode& n = nodes[static_cast<std::size_t>(rows[r].node)];
        w = std::max(w, IconBox(n, static_cast<int>(r)).right() + 4 + fm.horizontalAdvance(QString::fromStdString(n.text)));
    }
    return static_cast<int>(w) + kTreeMargin;
}

// A port takes precedence over a dead end for the fill colour, while a dead end still sets the
// triangle shape and the dark red, thicker outline.
void PaintNodeIcon(QPainter& painter, const QRectF& box, NodeKind kind) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const bool deadEnd = kind == NodeKind::DeadEnd || kind == NodeKind::DeadEndPort;
    const bool port = kind == NodeKind::Port || kind == NodeKind::DeadEndPort;
    // The 1.5-pixel inset keeps outlines up to 1.6 pixels wide inside the square.
    const QRectF b = box.adjusted(1.5, 1.5, -1.5, -1.5);
    const QColor fill = port ? QColor(0, 160, 0) : deadEnd ? QColor(220, 60, 60) : QColor(90, 140, 220);
    painter.setPen(QPen(deadEnd ? QColor(128, 0, 0) : QColor(40, 40, 40), deadEnd ? 1.6 : 1));
    painter.setBrush(fill);
    if (deadEnd) {
        const QPointF tri[3] = {{b.center().x(), b.top()}, {b.left(), b.bottom()}, {b.right(), b.bottom()}};
        painter.drawPolygon(tri, 3);
    } else {
        painter.drawEllipse(b);
    }
    if (port) {
        // A port carries a "$" on its picture.
        QFont f = TreeFont();
        f.setPixelSize(static_cast<int>(b.height() * 0.7));
        f.setBold(true);
        painter.setFont(f);
        painter.setPen(Qt::white);
        // Inside a triangle, the "$" is moved down a quarter of the height into the wider base.
        painter.drawText(deadEnd ? b.adjusted(0, b.height() * 0.25, 0, 0) : b, Qt::AlignCenter, QStringLiteral("$"));
    }
    // Restoring undoes the pen, brush, font and hint changes, so the caller's painter state is
    // left as it was.
    painter.restore();
}

// Connector lines are drawn first so that icons, boxes and labels paint over their ends.
void PaintTree(QPainter& painter, const std::vector<TreeNode>& nodes, const std::vector<TreeRow>& rows, int width,
               int height, int selected) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRectF(0, 0, width, height), Qt::white);
    painter.setFont(TreeFont());
    std::map<int, int> rowOf;
    // rowOf gives each shown node its row. Every shown child has its parent shown too, because
    // TreeRows hides all descendants of a collapsed node.
    for (std::size_t r = 0; r < rows.size(); ++r) rowOf[rows[r].node] = static_cast<int>(r);
    // Only the rows inside the area (and the clip, when the window paints a part) are drawn.
    const QRectF area = painter.hasClipping() ? painter.clipBoundingRect() & QRectF(0, 0, width, height)
                                              : QRectF(0, 0, width, height);
    // For example, a clip from y 45 to 130 gives firstRow 2 and lastRow 7, or the row count when
    // that is smaller.
    const int firstRow = std::max(0, static_cast<int>(area.top()) / kTreeRowHeight);
    const int lastRow = std::min(static_cast<int>(rows.size()), static_cast<int>(area.bottom()) / kTreeRowHeight + 1);
    // Lines from each parent's picture down to its children.
    painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const TreeNode& n = nodes[static_cast<std::size_t>(rows[r].node)];
        if (n.parent < 0) continue;
        const int pr = rowOf[n.parent];
        // A connector spans from the parent's row down to the child's row, so it is skipped only
        // when that whole span lies outside the visible rows.
        if (pr >= lastRow || static_cast<int>(r) < firstRow) continue;
        const QRectF picture = IconBox(nodes[static_cast<std::size_t>(n.parent)], pr);
        const double x = picture.center().x();
        const double y = static_cast<int>(r) * kTreeRowHeight + kTreeRowHeight / 2.0;
        painter.drawLine(QPointF(x, picture.bottom()), QPointF(x, y));
        const QRectF box = ExpandBox(n, static_cast<int>(r));
        // The horizontal arm ends at the child's expand box when it has one, and otherwise at its
        // icon.
        painter.drawLine(QPointF(x, y), QPointF(rows[r].hasChildren ? box.left() : IconBox(n, static_cast<int>(r)).left(), y));
    }
    for (int r = firstRow; r < lastRow; ++r) {
        const TreeRow& row = rows[static_cast<std::size_t>(r)];
        const TreeNode& n = nodes[static_cast<std::size_t>(row.node)];
        if (row.hasChildren) {
            const QRectF box = ExpandBox(n, r);
            painter.setPen(QColor(100, 100, 100));
            painter.setBrush(Qt::white);
            painter.drawRect(box);
            painter.setPen(Qt::black);
            painter.drawLine(QPointF(box.left() + 2, box.center().y()), QPointF(box.right() - 2, box.center().y()));
            // A collapsed node gets the vertical bar that turns the minus into a plus.
            if (row.collapsed)
                painter.drawLine(QPointF(box.center().x(), box.top() + 2), QPointF(box.center().x(), box.bottom() - 2));
        }
        const QRectF icon = IconBox(n, r);
        PaintNodeIcon(painter, icon, n.kind);
        const QRectF text(icon.right() + 4, r * kTreeRowHeight, width, kTreeRowHeight);
        const QString label = QString::fromStdString(n.text);
        // The highlight covers only the label text plus 2 pixels on each side, not the whole row.
        if (row.node == selected) {
            const QRectF hl(text.left() - 2, text.top() + 1, QFontMetricsF(TreeFont()).horizontalAdvance(label) + 4,
                            kTreeRowHeight - 2);
            painter.fillRect(hl, QColor(48, 96, 192));
            painter.setPen(Qt::white);
        } else {
            painter.setPen(Qt::black);
        }
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    painter.restore();
}

}  // namespace morva::maps
