// The help pages, shown inside the program so that a desktop without a default browser still
// has them. Links between the pages are followed here; links to the web open in the browser.
#pragma once

#include <QDialog>

class QTextBrowser;

namespace morva {

class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows a page of the help folder and makes it the "Contents" page.
    void ShowPage(const QString& path);
    QTextBrowser* Browser() { return browser_; }

private:
    void Retitle();

    QTextBrowser* browser_ = nullptr;
    QString home_;
};

}  // namespace morva
