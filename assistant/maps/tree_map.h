// The tree map: the sectors reachable from one sector as a tree, grown breadth first from the
// zero-turn-mapping table or the interrogation data, each node marked by its kind; and its
// drawing on any QPainter (the window's tree area and morva-cli's picture).
#pragma once

#include <QRectF>
#include <set>
#include <string>
#include <vector>

class QPainter;

namespace morva::maps {

enum class NodeKind { Normal, DeadEnd, Port, DeadEndPort };
// "NormalSector", "OneSector", "PortSector", "OnePortSector".
const char* ImageKey(NodeKind kind);
// The legend's texts.
const char* LegendText(NodeKind kind);

struct TreeNode {
    std::string key;   // "Root<sector>", a child's key its parent's plus "/<sector>"
    std::string text;  // the sector, then " (<class name>)" when it has a port
    NodeKind kind = NodeKind::Normal;
    int parent = -1;   // index of the parent node; -1 for the root
    int depth = 0;
};

// The tree of `root` for `levels` levels (1..10): the nodes in the order they were added. Lookups
// that fail answer "no"; a sector without a row shows only the root.
std::vector<TreeNode> BuildTree(const std::string& gameDb, const std::string& root, int levels, bool ztm);

// How many nodes the expansion loads for a number of levels: levels³ - levels + 1.
int ExpandedNodes(int levels);

// The sector of a node's text (the part before " ("); 0 when it is not a number.
int NodeSector(const std::string& text);

// Layout: one row per shown node, children below their parent, depth-first.
struct TreeRow {
    int node = 0;
    bool hasChildren = false;
    bool collapsed = false;
};
std::vector<TreeRow> TreeRows(const std::vector<TreeNode>& nodes, const std::set<int>& collapsed);

constexpr int kTreeRowHeight = 20;
constexpr int kTreeIndent = 22;
constexpr int kTreeMargin = 6;
// The row's expand box and icon, in the drawing area.
QRectF ExpandBox(const TreeNode& node, int row);
QRectF IconBox(const TreeNode& node, int row);
// The width the widest row needs.
int TreeWidth(const std::vector<TreeNode>& nodes, const std::vector<TreeRow>& rows);

// Paints the rows on a white area with the lines from the root; `selected` is a node index or -1.
void PaintTree(QPainter& painter, const std::vector<TreeNode>& nodes, const std::vector<TreeRow>& rows,
               int width, int height, int selected = -1);
// A node kind's picture in a square.
void PaintNodeIcon(QPainter& painter, const QRectF& box, NodeKind kind);

}  // namespace morva::maps
