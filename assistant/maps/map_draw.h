// The graphical map's picture: the centre sector, its warps in fixed places (the first ring) and
// their warps one step further out (the second ring). Planning computes every place and colour
// from the in-memory table alone; painting puts the plan on any QPainter.
#pragma once

#include <QColor>
#include <QPointF>
#include <QSize>
#include <string>
#include <vector>

#include "map_table.h"

class QPainter;

namespace morva::maps {

struct MapGeometry {
    double cx = 0, cy = 0;  // centre, rounded to whole pixels
    double dx = 0, dy = 0;  // one step
    double k = 0;           // line inset at both ends of a joining line
    double radius = 0;      // circle radius, rounded
    double t = 0;           // triangle size
};
MapGeometry ComputeGeometry(int width, int height);

// Colours of the map and of its legend.
QColor PortClassColour(int portClass);  // classes 1..8
QColor ExploredColour();                // a sector with a warp known and no class 1..8 port
QColor ExploredLegendColour();
QColor UnexploredColour();
QColor LineColour();
QColor TriangleColour();
QColor BackgroundColour();

struct MapNode {
    int sector = 0;
    QPointF pos;
    bool triangle = false;  // a dead end: exactly one warp known
    QColor fill;
    std::string portLabel;  // the port code, printed only with port info on
    QPointF lineFrom, lineTo;
};

// The nodes in drawing order (later ones on top). Moves the centre sector to the back of each
// first-ring sector's warp list in the table, as the second ring's places need.
std::vector<MapNode> PlanMap(MapTable& table, int centre, int width, int height);

// Clears the area and draws the plan.
void PaintMap(QPainter& painter, const std::vector<MapNode>& nodes, int width, int height, bool showPortInfo);

// Plan and paint in one step, as a redraw does.
void DrawMap(QPainter& painter, MapTable& table, int centre, QSize size, bool showPortInfo);

// The centre box's rule: the typed text, or "1" when it is a number below 1 or above the
// universe. An empty box stays empty.
std::string CentreText(const std::string& typed, int universe);
// The centre sector of the box's text; 0 when it is not a sector of the universe.
int CentreSector(const std::string& text, int universe);

}  // namespace morva::maps
