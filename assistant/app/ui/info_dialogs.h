// The splash window, the About window and the technical-support window.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QSplashScreen>

namespace morva {

inline constexpr const char* kVersion = "3.1.1";
inline constexpr const char* kProductName = "MORVA";

// The program's picture with the version, drawn (no image files needed).
QPixmap ProgramPicture(const QSize& size, bool withVersion);

class SplashWindow : public QSplashScreen {
public:
    SplashWindow();
};

class AboutDialog : public QDialog {
public:
    // `component` tells whether the Twofish component was found.
    explicit AboutDialog(const QString& component, QWidget* parent = nullptr);
};

// Where help is found: the help pages (by their folder, empty when missing) and the README.
class TechnicalSupport : public QDialog {
public:
    explicit TechnicalSupport(const QString& helpFolder, QWidget* parent = nullptr);
};

}  // namespace morva
