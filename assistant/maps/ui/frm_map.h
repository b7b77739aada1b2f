// frmMap: the graphical map window. The drawing area shows the plan of the centre sector; the
// strip below holds the centre box; the legend takes the drawing area's place on request.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QAction;
class QLineEdit;
class QMenuBar;
class QPushButton;
class QStackedWidget;

namespace morva {

class MapWindows;

// The drawing area: paints the last drawn centre from the in-memory table only.
class MapCanvas : public QWidget {
    Q_OBJECT
public:
    // At most one picture every kPaintInterval ms while the capture asks for more: a replay or a
    // fast autopilot run then costs the capture a few pictures a second, not one per sector.
    static constexpr int kPaintInterval = 40;

    MapCanvas(MapWindows& hub, QWidget* parent);
    void SetCentre(int sector);
    int Centre() const { return centre_; }
    // The picture at the given size, as the area would show it.
    QImage Picture(QSize size) const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    MapWindows& hub_;
    int centre_ = 0;
    QElapsedTimer lastPaint_;
    QTimer throttle_;
};

class frmMap : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStrip = 22;
    static constexpr int kInitialSize = 640;

    frmMap(MapWindows& hub, QWidget* parent = nullptr);
    ~frmMap() override;

    // The window's load: table, flags and the first centre.
    void LoadMap();
    // Draws the centre box's sector when it holds one.
    void Redraw();
    bool SavePicture(const QString& path) const;
    // Closed and unloaded: only its deletion is pending.
    bool Closed() const { return closed_; }

    QLineEdit* Text1() const { return text1_; }
    MapCanvas* Canvas() const { return canvas_; }
    QWidget* Legend() const { return grpColors_; }
    QAction* AutoRedrawAction() const { return autoRedraw_; }
    QAction* PortInfoAction() const { return portInfo_; }
    QAction* SectorColorsAction() const { return sectorColors_; }

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    // Clears mapLoaded and lets go of the capture's hooks, once.
    void Unload();
    void CentreChanged(const QString& text);
    void ShowLegend(bool on);
    QWidget* MakeLegend();

    MapWindows& hub_;
    QMenuBar* menu_;
    QStackedWidget* stack_;
    MapCanvas* canvas_;
    QWidget* grpColors_;
    QLineEdit* text1_;
    QPushButton* cancel_;
    QAction* autoRedraw_;
    QAction* portInfo_;
    QAction* sectorColors_;
    bool resizing_ = false;
    bool changing_ = false;
    bool closed_ = false;
};

}  // namespace morva
