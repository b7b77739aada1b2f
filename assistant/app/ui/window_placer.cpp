#include "window_placer.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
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

// Room in a title bar besides the title: the window's icon and its buttons, on either side of a
// centred title.
constexpr int kTitleBarRoom = 150;
// No wider than this for a title: a route in the Message Center's title may be as long as it likes.
constexpr int kWidestForTitle = 640;

bool StandardDialog(const QWidget* w) {
    for (const char* name : kStandardDialogs)
        if (w->inherits(name)) return true;
    return false;
}

}  // namespace

WindowPlacer::WindowPlacer(QMainWindow* main) : QObject(main), main_(main) { qApp->installEventFilter(this); }

bool WindowPlacer::Placeable(const QWidget* w) const {
    if (!w->isWindow() || w == main_ || w->property(kPlaced).toBool()) return false;
    // Moved before it was shown: the window (or the player) chose its place.
    if (w->testAttribute(Qt::WA_Moved)) return false;
    const Qt::WindowType type = w->windowType();
    if (type != Qt::Window && type != Qt::Dialog) return false;
    if (w->windowFlags() & Qt::FramelessWindowHint) return false;
    return !StandardDialog(w);
}

void WindowPlacer::FitTitle(QWidget* w) {
    // A desktop's window manager cuts a title that does not fit ("Move… ector"). Its title font
    // is often bold and a little larger than the windows' own.
    if (!w->isWindow() || w == main_ || StandardDialog(w) || w->windowTitle().isEmpty()) return;
    const Qt::WindowType type = w->windowType();
    if ((type != Qt::Window && type != Qt::Dialog) || (w->windowFlags() & Qt::FramelessWindowHint)) return;
    QFont font = w->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() > 0 ? font.pointSizeF() * 1.2 : 12);
    int needed = std::min(QFontMetrics(font).horizontalAdvance(w->windowTitle()) + kTitleBarRoom, kWidestForTitle);
    if (QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
        needed = std::min(needed, screen->availableGeometry().width());
    needed = std::max({needed, w->minimumWidth(), w->minimumSizeHint().width()});
    if (needed == w->minimumWidth()) return;
    if (w->maximumWidth() < needed) w->setMaximumWidth(needed);
    w->setMinimumWidth(needed);
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::WindowTitleChange) && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        FitTitle(w);
        if (type == QEvent::Show && Placeable(w)) Place(w);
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
