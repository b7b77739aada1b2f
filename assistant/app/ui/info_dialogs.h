// The splash window, the About window and the technical-support window.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QSplashScreen>

namespace morva {

inline constexpr const char* kVersion = "3.1.1";
inline constexpr const char* kProductName = "MORVA";
inline constexpr const char* kHomepage = "https://morva.example.org/";
inline constexpr const char* kForum = "https://morva.example.org/forum/";
inline constexpr const char* kSupportMail = "support@morva.example.org";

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

class TechnicalSupport : public QDialog {
public:
    explicit TechnicalSupport(QWidget* parent = nullptr);
};

}  // namespace morva
