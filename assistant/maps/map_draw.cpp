/*
 * Lays out and paints a two-ring map around a centre sector. PlanMap puts the centre in the middle
 * of the area and the centre's warps at fixed offsets by warp slot. It puts each of those sectors'
 * own warps at offsets chosen by that slot's pattern, and turns table records into nodes with
 * fills, dead-end markers and inset line ends. PaintMap recomputes the same geometry from the size
 * and draws the nodes in order. DrawMap runs both, and paints only the background when the centre
 * is not a sector of the table. PlanMap also reorders warp lists in the table.
 */
#include "map_draw.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace morva::maps {

namespace {

// Offsets are multiplied by the geometry's dx and dy. ux and uy scale the inset k at both ends of
// the joining line.
struct Place {
    double x, y;    // in steps from the parent
    double ux, uy;  // direction of the joining line
};

// First ring: the place of warp 1..6 of the centre, in steps, and the pattern of its warps.
enum Pattern { kLeft, kRight, kUp, kDown };
struct FirstPlace {
    Place place;
    Pattern pattern;
};
// Indexed by the centre's warp slot. Slots 5 and 6 sit on diagonals, and each entry's pattern
// picks the row of kSecondRing for its sector's warps.
constexpr FirstPlace kFirstRing[6] = {
    {{-2, 0, -1, 0}, kLeft},  {{2, 0, 1, 0}, kRight},      {{0, -2, 0, -1}, kUp},
    {{0, 2, 0, 1}, kDown},    {{2.5, 3, 1, 1}, kRight},    {{-2.5, -3, -1, -1}, kLeft},
};

// Second ring: warp 1..6 of a first-ring sector by its pattern.
constexpr Place kSecondRing[4][6] = {
    // left
    {{-1, 0, -1, 0}, {-1, 1, -1, 1}, {-1, -1, -1, -1}, {0, -1, 0, -1}, {0, 1, 0, 1}, {-2, 0, -1, 0}},
    // right
    {{1, 0, 1, 0}, {1, 1, 1, 1}, {1, -1, 1, -1}, {0, -1, 0, -1}, {0, 1, 0, 1}, {0, 2, 0, 1}},
    // up
    {{0, -1, 0, -1}, {1, 0, 1, 0}, {-1, 0, -1, 0}, {1, -1, 1, -1}, {-1, -1, -1, -1}, {0, -2, 0, -1}},
    // down
    {{0, 1, 0, 1}, {1, 0, 1, 0}, {-1, 0, -1, 0}, {1, 1, 1, 1}, {-1, 1, -1, 1}, {0, 2, 0, 1}},
};

// Fill order: a port class 1..8 gives its colour, otherwise a known warp gives the explored
// colour, otherwise the unexplored one. The line runs from the parent toward the node, inset by k
// times (ux, uy) at each end.
MapNode Node(const MapTable& table, const MapGeometry& g, int sector, QPointF at, QPointF from, double ux,
             double uy) {
    const MapRecord& r = table.Record(sector);
    MapNode n;
    n.sector = sector;
    n.pos = at;
    const int cls = r[kPortClass];
    n.fill = cls >= 1 && cls <= 8 ? PortClassColour(cls) : r[kWarpCount] > 0 ? ExploredColour() : UnexploredColour();
    n.triangle = r[kWarpCount] == 1;
    n.portLabel = std::string(PortCode(cls));
    n.lineFrom = QPointF(from.x() + ux * g.k, from.y() + uy * g.k);
    n.lineTo = QPointF(at.x() - ux * g.k, at.y() - uy * g.k);
    return n;
}

}  // namespace

// Example: 900 by 900 gives centre (450, 450), step 100, inset and radius 36, triangle 56.25. Plan
// and paint agree only when given the same size.
MapGeometry ComputeGeometry(int width, int height) {
    MapGeometry g;
    g.cx = std::round(width / 2.0);
    g.cy = std::round(height / 2.0);
    g.dx = width / 9.0;
    g.dy = height / 9.0;
    g.k = width / 25.0;
    g.radius = std::round(width / 25.0);
    g.t = width / 16.0;
    return g;
}

QColor PortClassColour(int portClass) {
    static const QColor kColours[8] = {{255, 0, 0},     {255, 255, 0},   {255, 128, 0}, {0, 192, 0},
                                       {128, 255, 255}, {128, 128, 255}, {255, 0, 255}, {0, 128, 0}};
    // Any class outside 1..8 falls back to the explored colour.
    return portClass >= 1 && portClass <= 8 ? kColours[portClass - 1] : ExploredColour();
}
QColor ExploredColour() { return {255, 255, 192}; }
QColor ExploredLegendColour() { return {255, 224, 192}; }
QColor UnexploredColour() { return {128, 64, 0}; }
QColor LineColour() { return {192, 0, 0}; }
QColor TriangleColour() { return {128, 0, 0}; }
QColor BackgroundColour() { return {224, 224, 224}; }

std::vector<MapNode> PlanMap(MapTable& table, int centre, int width, int height) {
    const MapGeometry g = ComputeGeometry(width, height);
    std::vector<MapNode> nodes;
    const QPointF c(g.cx, g.cy);
    // The centre is joined to itself by a line of length zero.
    nodes.push_back(Node(table, g, centre, c, c, 0, 0));
    const MapRecord first = table.Record(centre);
    for (int w = 0; w < 6; ++w) {
        const int n = first[kFirstWarp + w];
        // An empty slot is skipped, but the other warps keep their places, because places follow
        // the slot and not the count.
        if (n <= 0) continue;
        const FirstPlace& fp = kFirstRing[w];
        const QPointF at(g.cx + fp.place.x * g.dx, g.cy + fp.place.y * g.dy);
        nodes.push_back(Node(table, g, n, at, c, fp.place.ux, fp.place.uy));

        // The centre goes to the back of n's list, so that n's own warps take the first places.
        if (MapRecord* r = table.Find(n)) {
            // Each swap moves the centre one cell later while the next cell holds a warp. Example:
            // [5, centre, 7, 9, 0, 0] becomes [5, 7, 9, centre, 0, 0] and stops before the zero.
            // The change stays in the table.
            for (int f = kFirstWarp; f < kLastWarp; ++f)
                if ((*r)[f] == centre && (*r)[f + 1] != 0) std::swap((*r)[f], (*r)[f + 1]);
        }
        const MapRecord second = table.Record(n);
        for (int v = 0; v < 6; ++v) {
            const int m = second[kFirstWarp + v];
            // The centre and empty slots are skipped. A sector reached through two first-ring
            // sectors gets a node each time.
            if (m <= 0 || m == centre) continue;
            const Place& p = kSecondRing[fp.pattern][v];
            nodes.push_back(Node(table, g, m, QPointF(at.x() + p.x * g.dx, at.y() + p.y * g.dy), at, p.ux, p.uy));
        }
    }
    return nodes;
}

void PaintMap(QPainter& painter, const std::vector<MapNode>& nodes, int width, int height, bool showPortInfo) {
    const MapGeometry g = ComputeGeometry(width, height);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.fillRect(QRectF(0, 0, width, height), BackgroundColour());
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // Example: width 640 gives 10 pixels, width 900 gives 14.
    font.setPixelSize(std::clamp(width / 64, 10, 14));
    painter.setFont(font);
    const QFontMetricsF fm(font);
    for (const MapNode& n : nodes) {
        const double x = n.pos.x(), y = n.pos.y();
        if (n.triangle) {
            painter.setPen(QPen(TriangleColour(), 2));
            painter.setBrush(Qt::NoBrush);
            // An open triangle drawn as four points with the first repeated: the apex lies t above
            // the centre and the base t/2 below.
            const QPointF corners[4] = {{x, y - g.t}, {x - g.t, y + g.t / 2}, {x + g.t, y + g.t / 2}, {x, y - g.t}};
            painter.drawPolyline(corners, 4);
        } else {
            painter.setPen(QPen(Qt::black, 1));
            painter.setBrush(n.fill);
            painter.drawEllipse(n.pos, g.radius, g.radius);
        }
        // The number's left edge at x - 16 just above the middle, the port label's at x - 8
        // just below it, so that the two lines never overlap whatever the font.
        painter.setPen(Qt::black);
        painter.drawText(QPointF(x - 16, y - 4 + fm.ascent() / 2), QString::number(n.sector));
        if (showPortInfo && !n.portLabel.empty())
            painter.drawText(QPointF(x - 8, y + 4 + fm.ascent()), QString::fromStdString(n.portLabel));
        // Skips the centre's zero-length line.
        if (n.lineFrom != n.lineTo) {
            painter.setPen(QPen(LineColour(), 1));
            painter.drawLine(n.lineFrom, n.lineTo);
        }
    }
    painter.restore();
}

void DrawMap(QPainter& painter, MapTable& table, int centre, QSize size, bool showPortInfo) {
    // The centre is checked against the table's bound, not the game's universe, so a table sized
    // for a smaller universe draws only the background.
    if (CentreSector(std::to_string(centre), table.UpperBound()) == 0) {
        PaintMap(painter, {}, size.width(), size.height(), showPortInfo);
        return;
    }
    PaintMap(painter, PlanMap(table, centre, size.width(), size.height()), size.width(), size.height(),
             showPortInfo);
}

// Any non-digit gives "1". The value is capped at 1000000 so long input cannot overflow. Example:
// universe 1000: "0" gives "1", and "007" is kept as typed.
std::string CentreText(const std::string& typed, int universe) {
    if (typed.empty()) return typed;
    long long v = 0;
    for (char ch : typed) {
        if (ch < '0' || ch > '9') return "1";
        v = std::min(v * 10 + (ch - '0'), 1000000LL);
    }
    return (v < 1 || v > universe) ? "1" : typed;
}

int CentreSector(const std::string& text, int universe) {
    // More than six characters gives 0, so the value always fits before the range check.
    if (text.empty() || text.size() > 6) return 0;
    long long v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return 0;
        v = v * 10 + (ch - '0');
    }
    return (v >= 1 && v <= universe) ? static_cast<int>(v) : 0;
}

}  // namespace morva::maps
