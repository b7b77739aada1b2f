#include "window_placer.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace morva {

namespace {

constexpr const char* kPlaced = "morvaPlaced";

// Qt's own dialogs centre themselves over their parent, which suits them.
constexpr const char* kStandardDialogs[] = {"QMessageBox",  "QFileDialog",         "QInputDialog",
                                             "QProgressDialog", "QColorDialog",   "QFontDialog",
                                             "QErrorMessage", "QAbstractPrintDialog", "QPageSetupDialog",
                                             "QPrintPreviewDialog"};

}  // namespace

WindowPlacer::WindowPlacer(QMainWindow* main) : QObject(main), main_(main) { qApp->installEventFilter(this); }

bool WindowPlacer::Placeable(const QWidget* w) const {
    if (!w->isWindow() || w == main_ || w->property(kPlaced).toBool()) return false;
    // Moved before it was shown: the window (or the player) chose its place.
    if (w->testAttribute(Qt::WA_Moved)) return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;
    if (w->windowFlags() & Qt::FramelessWindowHint) return false;
    for (const char* name : kStandardDialogs)
        if (w->inherits(name)) return false;
    return true;
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (Placeable(w)) Place(w);
    }
    return QObject::eventFilter(watched, event);
}

void WindowPlacer::Place(QWidget* w) {
    w->setProperty(kPlaced, true);
    QScreen* screen = main_ && main_->screen() ? main_->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    QRect area = screen->availableGeometry();
    // Below the menus and the toolbar of the main window, where its terminal starts.
    if (main_ && main_->isVisible() && main_->centralWidget()) {
        const int top = main_->centralWidget()->mapToGlobal(QPoint(0, 0)).y();
        if (top > area.top() && top < area.bottom() - 100) area.setTop(top);
    }
    const QPoint origin = area.topLeft() + QPoint(kStep, kStep / 2);
    auto taken = [&](const QPoint& p) {
        for (QWidget* other : QApplication::topLevelWidgets()) {
            if (other == w || other == main_ || !other->isVisible()) continue;
            if ((other->pos() - p).manhattanLength() < kStep / 2) return true;
        }
        return false;
    };
    // A place where the window covers no other, if the screen has one.
    auto uncovered = [&]() -> std::optional<QPoint> {
        const QSize size = w->frameGeometry().size();
        for (int y = origin.y(); y + size.height() <= area.bottom(); y += kStep)
            for (int x = origin.x(); x + size.width() <= area.right(); x += kStep) {
                const QRect r(QPoint(x, y), size);
                bool clear = true;
                for (QWidget* other : QApplication::topLevelWidgets())
                    if (other != w && other != main_ && other->isVisible() && other->frameGeometry().intersects(r)) {
                        clear = false;
                        break;
                    }
                if (clear) return QPoint(x, y);
            }
        return std::nullopt;
    };
    // Else a cascade down and right; a full one starts again at the top, further right.
    auto firstFree = [&]() -> QPoint {
        for (int column = 0; column < 8; ++column)
            for (int k = 0; k < 16; ++k) {
                const QPoint c = origin + QPoint(column * 6 * kStep + k * kStep, k * kStep);
                if (c.y() + 120 > area.bottom() || c.x() + 120 > area.right()) break;
                if (!taken(c)) return c;
            }
        return origin;
    };
    QPoint p = uncovered().value_or(firstFree());
    // A window larger than the room left keeps to the screen.
    const int width = std::max(w->minimumWidth(), std::min(w->width(), area.right() - p.x()));
    const int height = std::max(w->minimumHeight(), std::min(w->height(), area.bottom() - p.y()));
    if (width != w->width() || height != w->height()) w->resize(width, height);
    if (p.x() + w->width() > area.right()) p.setX(std::max(area.left(), area.right() - w->width()));
    if (p.y() + w->height() > area.bottom()) p.setY(std::max(area.top(), area.bottom() - w->height()));
    w->move(p);
}

}  // namespace morva
