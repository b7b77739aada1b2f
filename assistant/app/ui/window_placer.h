// Places the program's windows the first time each is shown: below the main window's menus and
// toolbar, where it covers no other open window when the screen has room, else at a step of a
// cascade no other open window starts at, and within the screen. A window that
// places itself (it was moved before it was shown) and the standard message, file, input and
// print dialogs are left alone. Every window but those is also made wide enough for its title.
#pragma once

#include <QObject>
#include <QPointer>

class QMainWindow;
class QWidget;

namespace morva {

class WindowPlacer : public QObject {
    Q_OBJECT
public:
    // Watches every window shown in the application from now on.
    explicit WindowPlacer(QMainWindow* main);
    // Where the window goes: the first free step of the cascade under the menus, its size cut
    // to what fits there.
    void Place(QWidget* window);
    // A window is at least as wide as its title bar needs to show its whole title.
    void FitTitle(QWidget* window);

    static constexpr int kStep = 28;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Placeable(const QWidget* window) const;
    QPointer<QMainWindow> main_;
};

}  // namespace morva
