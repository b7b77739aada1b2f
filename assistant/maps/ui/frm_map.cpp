/*
 * Implements the graphical map window and its drawing area. frmMap keeps the centre box, the menu
 * flags and the legend in step with the shared MapModel it reaches through the hub. It registers
 * setSector and redraw callbacks, and itself as the model's view, so outside code can move the
 * centre or ask for a redraw. A centre change flows from the box through CentreChanged and Redraw
 * to MapCanvas::SetCentre, which throttles repaints; paintEvent then draws the model's table with
 * DrawMap. LoadMap loads the table and the first centre after construction, and Unload detaches
 * the callbacks on close or destruction.
 */
#include "frm_map.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "map_draw.h"
#include "map_windows.h"

namespace morva {

MapCanvas::MapCanvas(MapWindows& hub, QWidget* parent) : QWidget(parent), hub_(hub) {
    // Qt does not erase the widget before paintEvent, so what appears on screen comes only from
    // DrawMap.
    setAttribute(Qt::WA_OpaquePaintEvent);
    throttle_.setSingleShot(true);
    // The single-shot timer triggers a deferred update, and update() coalesces requests, so one
    // repaint follows.
    connect(&throttle_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void MapCanvas::SetCentre(int sector) {
    centre_ = sector;
    // A pending timer will paint the latest centre_ when it fires, so a new centre needs nothing
    // more.
    if (throttle_.isActive()) return;
    // Before the first paint the timer is invalid and the full interval counts as elapsed. If the
    // last paint was 15 ms ago, a 25 ms timer starts; if it was 50 ms ago, the update happens at
    // once.
    const qint64 since = lastPaint_.isValid() ? lastPaint_.elapsed() : kPaintInterval;
    if (since >= kPaintInterval) update();
    else throttle_.start(static_cast<int>(kPaintInterval - since));
}

void MapCanvas::paintEvent(QPaintEvent*) {
    // Timing starts at the beginning of each paint, and SetCentre measures against that moment.
    lastPaint_.start();
    QPainter p(this);
    maps::MapModel& m = hub_.Model();
    // The centre passes through CentreSector as text, so the model decides which sector is
    // actually drawn.
    maps::DrawMap(p, m.Table(), m.CentreSector(std::to_string(centre_)), size(), m.showPortInfo);
}

// Draws the same picture off screen at any requested size, so a saved picture is not tied to the
// window's size.
QImage MapCanvas::Picture(QSize size) const {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    maps::MapModel& m = hub_.Model();
    maps::DrawMap(p, m.Table(), m.CentreSector(std::to_string(centre_)), size, m.showPortInfo);
    return image;
}

frmMap::frmMap(MapWindows& hub, QWidget* parent) : QWidget(parent, Qt::Window), hub_(hub) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("Graphical Map");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    menu_ = new QMenuBar(this);
    layout->setMenuBar(menu_);
    QMenu* settings = menu_->addMenu("Settings");
    autoRedraw_ = settings->addAction("AutoRedraw");
    autoRedraw_->setCheckable(true);
    autoRedraw_->setChecked(true);
    portInfo_ = settings->addAction("Show Port Info");
    portInfo_->setCheckable(true);
    QAction* redraw = menu_->addAction("Redraw");
    QMenu* legend = menu_->addMenu("Color Legend");
    sectorColors_ = legend->addAction("Sector Colors");
    sectorColors_->setCheckable(true);
    QAction* save = menu_->addAction("Save Picture...");

    stack_ = new QStackedWidget(this);
    canvas_ = new MapCanvas(hub_, stack_);
    // MakeLegend parents its widget to stack_, so the stack must exist first.
    grpColors_ = MakeLegend();
    stack_->addWidget(canvas_);
    stack_->addWidget(grpColors_);
    // The window's own size rules decide; the legend must not hold it open.
    grpColors_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    stack_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(stack_, 1);

    auto* strip = new QWidget(this);
    strip->setFixedHeight(kStrip);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(2, 1, 2, 1);
    text1_ = new QLineEdit(strip);
    // Only digits are accepted, up to five characters, so the box never holds a sign or a letter.
    text1_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), text1_));
    text1_->setMaxLength(5);
    text1_->setFixedWidth(80);
    text1_->setToolTip("Centre sector");
    row->addWidget(text1_);
    row->addStretch(1);
    cancel_ = new QPushButton("Cancel", strip);
    cancel_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancel_->setFixedSize(0, 0);  // hidden, but its ESC still hides the window
    row->addWidget(cancel_);
    layout->addWidget(strip);

    connect(text1_, &QLineEdit::textChanged, this, &frmMap::CentreChanged);
    connect(autoRedraw_, &QAction::triggered, this, [this](bool on) { hub_.Model().autoRedraw = on; });
    connect(portInfo_, &QAction::triggered, this, [this](bool on) {
        hub_.Model().showPortInfo = on;
        Redraw();
    });
    connect(redraw, &QAction::triggered, this, &frmMap::Redraw);
    connect(sectorColors_, &QAction::triggered, this, &frmMap::ShowLegend);
    connect(save, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, "Save Picture", "map.png", "PNG pictures (*.png)");
        if (path.isEmpty()) return;
        if (!SavePicture(path))
            QMessageBox::warning(this, "Graphical Map", "The picture could not be saved to " + path);
    });
    connect(cancel_, &QPushButton::clicked, this, &QWidget::hide);

    maps::MapModel& m = hub_.Model();
    // setSector writes into the box, so a centre change from outside runs through CentreChanged
    // just as typing does.
    m.setSector = [this](int sector) { text1_->setText(QString::number(sector)); };
    m.redraw = [this] { Redraw(); };
    // view marks which window owns the hooks; Unload checks it before clearing them.
    m.view = this;
    resize(kInitialSize, kInitialSize);
}

frmMap::~frmMap() { Unload(); }

// Both closeEvent and the destructor call this. After the first call m.view no longer points here,
// so the hooks and m.Unload are released once, and hooks owned by another window are left alone.
void frmMap::Unload() {
    closed_ = true;
    maps::MapModel& m = hub_.Model();
    if (m.view != this) return;
    m.setSector = nullptr;
    m.redraw = nullptr;
    m.view = nullptr;
    m.Unload();
}

QWidget* frmMap::MakeLegend() {
    auto* box = new QWidget(stack_);
    box->setObjectName("grpColors");
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, maps::BackgroundColour());
    box->setPalette(pal);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(24, 24, 24, 24);
    // Rows follow port class codes 1 to 8, each coloured by PortClassColour of its code.
    const char* names[] = {"Port 1 BBS", "Port 2 BSB", "Port 3 SBB", "Port 4 SSB",
                           "Port 5 SBS", "Port 6 BSS", "Port 7 SSS", "Port 8 BBB"};
    auto swatch = [&](int r, const QString& text, const QColor& colour) {
        auto* label = new QLabel(text, box);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumHeight(26);
        label->setAutoFillBackground(true);
        QPalette p = label->palette();
        p.setColor(QPalette::Window, colour);
        p.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(p);
        label->setFrameShape(QFrame::Box);
        grid->addWidget(label, r, 0);
    };
    for (int c = 1; c <= 8; ++c) swatch(c - 1, names[c - 1], maps::PortClassColour(c));
    swatch(8, "Explored No Port", maps::ExploredLegendColour());
    swatch(9, "Unexplored Sector", maps::UnexploredColour());
    grid->addWidget(new QLabel("Superimposed Triangles are Deadends", box), 10, 0, Qt::AlignCenter);
    // The empty stretch row keeps the swatches packed at the top.
    grid->setRowStretch(11, 1);
    return box;
}

void frmMap::LoadMap() {
    UserSide& user = hub_.User();
    user.SetProgressTitle("Graphical Mapper");
    user.SetProgressLabel("Load Data for Graphical Mapper. One Moment...");
    user.SetProgressBarVisible(false);
    user.ShowProgress(true);
    // Processing events lets the progress window paint before the load blocks.
    user.ProcessEvents();
    maps::MapModel& m = hub_.Model();
    // Load returns the first centre as text.
    const std::string first = m.Load();
    autoRedraw_->setChecked(m.autoRedraw);
    portInfo_->setChecked(m.showPortInfo);
    // Setting "1" first changes the box's text, so the next setText emits textChanged even when
    // the box already held the first centre. Only a box already holding "1" with a first centre of
    // "1" emits nothing, and the Redraw below covers that case.
    text1_->setText("1");
    text1_->setText(QString::fromStdString(first));
    // The first centre is drawn whatever the box's text was before.
    Redraw();
    // After a load the map is shown, not the legend.
    ShowLegend(false);
    user.ShowProgress(false);
}

void frmMap::CentreChanged(const QString& text) {
    // Ignores the textChanged signal raised by the correction below.
    if (changing_) return;
    maps::MapModel& m = hub_.Model();
    // The model returns the text the box should hold, which may differ from what was typed.
    const QString wanted = QString::fromStdString(m.CentreChanged(text.toStdString()));
    // Another game's table loads with that game's flags.
    autoRedraw_->setChecked(m.autoRedraw);
    portInfo_->setChecked(m.showPortInfo);
    if (wanted != text) {
        changing_ = true;
        text1_->setText(wanted);
        changing_ = false;
    }
    // With AutoRedraw off, a new centre is drawn only through the Redraw menu item or a resize.
    if (m.autoRedraw) Redraw();
}

void frmMap::Redraw() {
    const int s0 = hub_.Model().CentreSector(text1_->text().toStdString());
    // When the box's text gives no sector (CentreSector returns 0), the canvas stays on its
    // previous centre.
    if (s0 != 0) canvas_->SetCentre(s0);
}

bool frmMap::SavePicture(const QString& path) const {
    // The picture is saved at the canvas's current size, using the same drawing as the screen.
    return canvas_->Picture(canvas_->size()).save(path, "PNG");
}

void frmMap::ShowLegend(bool on) {
    // Setting the check here keeps the menu item in step when LoadMap hides the legend in code.
    sectorColors_->setChecked(on);
    stack_->setCurrentWidget(on ? grpColors_ : static_cast<QWidget*>(canvas_));
}

void frmMap::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // resizing_ stops the resize() calls below from re-entering this logic; a minimised window is
    // left as it is.
    if (resizing_ || isMinimized()) return;
    resizing_ = true;
    // If the drawing area is under 160 pixels in either direction, the window snaps back to 640 by
    // 640, but only while it is visible.
    if (canvas_->width() < 160 || canvas_->height() < 160) {
        if (isVisible()) resize(kInitialSize, kInitialSize);
    } else if (windowState() == Qt::WindowNoState && height() != width()) {
        // A window in normal state is kept square by setting its height to its width; maximised or
        // full-screen windows are left alone.
        resize(width(), width());
    }
    resizing_ = false;
    // Nested resize events return early, so Redraw runs once per outer resize, after any
    // correction, at the final size.
    Redraw();
}

void frmMap::closeEvent(QCloseEvent* e) {
    // Unload runs at close, so the model lets go as soon as the window closes; the destructor's
    // later call then finds m.view changed and only sets closed_.
    Unload();
    QWidget::closeEvent(e);
}

}  // namespace morva
