// calvex: compacts and checks the assistant's databases in the current folder while the
// assistant is closed.
#include "repair.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>
#include <memory>

namespace {

class QtRepairUi : public calvex::RepairUi {
public:
    calvex::Answer Show(const std::string& title, const std::string& text, calvex::Buttons buttons) override {
        QMessageBox box(window_.get());
        box.setWindowTitle(title.empty() ? QApplication::applicationName() : QString::fromStdString(title));
        box.setText(QString::fromStdString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        if (buttons == calvex::Buttons::YesNo) {
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::No);
            box.setEscapeButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes ? calvex::Answer::Yes : calvex::Answer::No;
        }
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return calvex::Answer::Ok;
    }
    void ShowProgress(const std::string& title, int maximum) override {
        window_ = std::make_unique<QWidget>();
        window_->setWindowTitle(QString::fromStdString(title));
        auto* layout = new QVBoxLayout(window_.get());
        bar_ = new QProgressBar(window_.get());
        bar_->setRange(0, maximum);
        bar_->setMinimumWidth(360);
        layout->addWidget(bar_);
        window_->show();
    }
    void SetProgress(int value) override {
        if (bar_) bar_->setValue(value);
    }
    void CloseProgress() override {
        bar_ = nullptr;
        window_.reset();
    }
    void ProcessEvents() override { QApplication::processEvents(); }

private:
    std::unique_ptr<QWidget> window_;
    QProgressBar* bar_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("calvex"));
    QtRepairUi ui;
    calvex::RunRepair(std::filesystem::current_path(), ui);
    return 0;
}
