/*
 * Shows local help pages in a QTextBrowser. ShowPage makes a page the home that Contents returns
 * to; Back and Forward follow the browser's history and are enabled only while it has a page in
 * that direction. Every source change retitles the window from the page's own title. Close only
 * hides the dialog, so the browser and its history stay for the next showing.
 */
#include "help_window.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace morva {

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("frmHelp");
    setWindowTitle("MORVA Help");
    browser_ = new QTextBrowser(this);
    browser_->setOpenExternalLinks(true);  // only http(s) and mailto leave the window
    auto* contents = new QPushButton("Contents", this);
    auto* back = new QPushButton("Back", this);
    auto* forward = new QPushButton("Forward", this);
    auto* close = new QPushButton("Close", this);
    // With auto-default off, Enter in the dialog does not click whichever button has focus.
    for (QPushButton* b : {contents, back, forward, close}) b->setAutoDefault(false);
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(contents, &QPushButton::clicked, this,
            [this] { browser_->setSource(QUrl::fromLocalFile(home_)); });
    connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, browser_, &QTextBrowser::forward);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpWindow::Retitle);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(contents);
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(browser_, 1);

    // Readable width, never larger than the screen.
    QSize size(780, 640);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() * 0.9);
    resize(size);
}

void HelpWindow::ShowPage(const QString& path) {
    home_ = path;
    browser_->setSource(QUrl::fromLocalFile(path));
    Retitle();
}

void HelpWindow::Retitle() {
    const QString title = browser_->documentTitle();
    // A page without a title falls back to "MORVA Help".
    setWindowTitle(title.isEmpty() ? QString("MORVA Help") : title);
}

}  // namespace morva
