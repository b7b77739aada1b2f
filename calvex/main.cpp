// calvex: compacts and checks the assistant's databases in its program folder while the
// assistant is closed.
#include "repair.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>

#include <filesystem>
#include <memory>

#include "core/program_folder.h"

namespace {

// Qt implementation of RepairUi. The progress window is owned by window_, while the bar and label
// are its children and are deleted with it, so the raw pointers are only valid while window_
// lives.
class QtRepairUi : public calvex::RepairUi {
public:
    // YesNo makes No both the default and the escape button, so Enter or Esc never starts a
    // repair. Ok boxes are moved below the progress window when one is open.
    calvex::Answer Show(const std::string& title, const std::string& text, calvex::Buttons buttons) override {
        // Not a child of the progress window: the report is placed below it, so both stay seen.
        QMessageBox box;
        // An empty title falls back to the application name.
        box.setWindowTitle(title.empty() ? QApplication::applicationName() : QString::fromStdString(title));
        // The repair texts use '\r' as their line break; Qt needs '\n'.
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
        // With no progress window open, the box keeps its default position.
        if (window_) {
            box.adjustSize();
            const QRect frame = window_->frameGeometry();
            box.move(frame.left(), frame.bottom() + 12);
        }
        box.exec();
        return calvex::Answer::Ok;
    }
    void ShowProgress(const std::string& title, int maximum) override {
        // Assigning a new window deletes any earlier one, together with its bar and label.
        window_ = std::make_unique<QWidget>();
        window_->setWindowTitle(QString::fromStdString(title));
        auto* layout = new QVBoxLayout(window_.get());
        text_ = new QLabel(window_.get());
        text_->setWordWrap(true);
        text_->setMinimumWidth(480);
        bar_ = new QProgressBar(window_.get());
        bar_->setRange(0, maximum);
        bar_->setMinimumWidth(480);
        layout->addWidget(text_);
        layout->addWidget(bar_);
        window_->adjustSize();
        // The window cannot shrink below its first layout when the label's text later grows or
        // wraps.
        window_->setMinimumSize(window_->sizeHint());
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Centred across, an eighth of the way down: on a 1920-wide area a 500-wide window
            // goes to x = 710.
            window_->move(area.left() + (area.width() - window_->width()) / 2, area.top() + area.height() / 8);
        }
        window_->show();
    }
    void SetProgress(int value) override {
        // Calls made before ShowProgress or after CloseProgress are ignored.
        if (bar_) bar_->setValue(value);
    }
    void SetProgressText(const std::string& text) override {
        if (text_) text_->setText(QString::fromStdString(text));
    }
    void CloseProgress() override {
        // Cleared first because the widgets they point to are deleted with the window.
        bar_ = nullptr;
        text_ = nullptr;
        window_.reset();
    }
    void ProcessEvents() override { QApplication::processEvents(); }

private:
    std::unique_ptr<QWidget> window_;
    QProgressBar* bar_ = nullptr;
    QLabel* text_ = nullptr;
};

// --folder DIR; else the current folder when it holds a registry (started from the program
// folder); else the program folder morva itself uses.
std::filesystem::path RepairFolder(const std::vector<std::string>& args) {
    const morva::FolderInputs inputs = morva::CurrentFolderInputs(args);
    if (!inputs.folderOption.empty()) return inputs.folderOption;
    std::error_code ec;
    const auto here = std::filesystem::current_path(ec);
    // GameData.mdb is the registry file that RunRepair looks for.
    if (!ec && std::filesystem::exists(here / "GameData.mdb", ec)) return here;
    return morva::ChooseProgramFolder(inputs, morva::FolderWritable);
}

}  // namespace

int main(int argc, char** argv) {
    // Copied before QApplication is built, because QApplication removes the arguments it
    // recognises from argv.
    const std::vector<std::string> args(argv + 1, argv + argc);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("calvex"));
    QtRepairUi ui;
    calvex::RunRepair(RepairFolder(args), ui);
    // Returns 0 whatever the report holds; the outcome is only shown to the user.
    return 0;
}
