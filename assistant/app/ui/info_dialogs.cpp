/*
 * Draws the program's picture in code with QPainter and builds the three informational windows
 * around it. ProgramPicture paints a gradient sky, a fixed star field, a planet and the product
 * name, with the version on request. The splash window shows it at 480x270 with the version; the
 * About window shows it at 360x200 without, putting the version in a label beneath instead. The
 * technical-support window only lays out rich text naming the help folder and the README.
 */
#include "info_dialogs.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace morva {

QPixmap ProgramPicture(const QSize& size, bool withVersion) {
    // The pixmap starts with undefined contents; the gradient fill below covers every pixel before
    // anything else is drawn.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(8, 12, 40));
    sky.setColorAt(1, QColor(30, 10, 60));
    p.fillRect(pixmap.rect(), sky);
    // A few fixed stars and a planet: the same picture every run.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 230, 255));
    for (int i = 0; i < 60; ++i) {
        // Positions come from i alone, so the stars land in the same places every run; at 480x270,
        // i = 1 gives a star at (110, 86) with radius 1.1, and the radii cycle 0.6, 1.1, 1.6.
        const int x = (i * 97 + 13) % size.width();
        const int y = (i * 57 + 29) % size.height();
        p.drawEllipse(QPointF(x, y), (i % 3) * 0.5 + 0.6, (i % 3) * 0.5 + 0.6);
    }
    // The planet sits partly off the bottom right corner: at 480x270 its centre is (408, 229.5)
    // with radius 108, so it reaches past both edges and is clipped.
    QRadialGradient planet(size.width() * 0.8, size.height() * 0.75, size.height() * 0.45);
    planet.setColorAt(0, QColor(80, 160, 220));
    planet.setColorAt(1, QColor(10, 40, 90));
    p.setBrush(planet);
    p.drawEllipse(QPointF(size.width() * 0.85, size.height() * 0.85), size.height() * 0.4,
                  size.height() * 0.4);
    QFont title = p.font();
    title.setBold(true);
    // The title scales with the height: 67 px at 270, 50 px at 200, centred in the top two thirds
    // of the picture.
    title.setPixelSize(size.height() / 4);
    p.setFont(title);
    p.setPen(QColor(255, 200, 60));
    p.drawText(QRect(0, 0, size.width(), size.height() * 2 / 3), Qt::AlignCenter, kProductName);
    if (withVersion) {
        QFont small = p.font();
        small.setBold(false);
        // At 270 high this is 19 px; the floor of 10 px keeps small pictures readable. The version
        // band spans from half to three quarters of the height.
        small.setPixelSize(std::max(10, size.height() / 14));
        p.setFont(small);
        p.setPen(QColor(220, 220, 240));
        p.drawText(QRect(0, size.height() / 2, size.width(), size.height() / 4), Qt::AlignCenter,
                   QString("Version ") + kVersion);
    }
    return pixmap;
}

SplashWindow::SplashWindow() : QSplashScreen(ProgramPicture(QSize(480, 270), true)) {
    setObjectName("frmSplash");
}

AboutDialog::AboutDialog(const QString& component, QWidget* parent) : QDialog(parent) {
    setObjectName("frmAbout");
    setWindowTitle(QString(kProductName) + " -- Version " + kVersion);
    auto* picture = new QLabel(this);
    // No version in the picture here, since the label below already shows it.
    picture->setPixmap(ProgramPicture(QSize(360, 200), false));
    auto* version = new QLabel(QString("Version ") + kVersion, this);
    version->setAlignment(Qt::AlignCenter);
    auto* text = new QLabel(
        "A desktop assistant for Trade Wars 2002: play in its terminal while it records the "
        "universe the game shows you.",
        this);
    text->setWordWrap(true);
    auto* componentLabel = new QLabel(component, this);
    componentLabel->setObjectName("lblComponent");
    componentLabel->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(picture, 0, Qt::AlignCenter);
    layout->addWidget(version);
    layout->addWidget(text);
    layout->addWidget(componentLabel);
    layout->addWidget(buttons);
}

TechnicalSupport::TechnicalSupport(const QString& helpFolder, QWidget* parent) : QDialog(parent) {
    setObjectName("frmSupport");
    setWindowTitle("Technical Support");
    auto* text = new QLabel(this);
    text->setObjectName("lblSupport");
    text->setTextFormat(Qt::RichText);
    text->setWordWrap(true);
    // Selectable so that the folder path can be copied from the window.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An empty folder means the pages are missing; otherwise the path is HTML-escaped so that
    // characters such as < or & show as text in the rich-text label.
    const QString pages = helpFolder.isEmpty()
                              ? QString("<p>The help pages were not installed with this copy.</p>")
                              : QString("<p>The help pages (Help &gt; Documentation, F1) explain every window. "
                                        "They are in<br><code>%1</code></p>")
                                    .arg(helpFolder.toHtmlEscaped());
    text->setText(pages +
                  "<p>README.md, beside the source code (installed as share/doc/morva/README.md), tells "
                  "how to build, install and start the "
                  "program, where it keeps its data, and how to use morva-cli, calvex and the "
                  "practice server.</p>");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

}  // namespace morva
