// frmTWX: "Import File in TWX Format" / "Export File in TWX Format". Runs ImportTWX or ExportTWX
// with a progress bar and an abort button, then (import) the processing of the new data.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace morva {

class UserSide;

class frmTWX : public QDialog {
    Q_OBJECT
public:
    struct Context {
        // The open game's database ("" when no game is open) and universe size.
        std::function<std::string()> databasePath;
        std::function<int()> universeSize;
        // Lets the stream engine commit and let go of the game database before a run.
        std::function<void()> releaseDatabase;
        // The paired-port and evil-pair computations run after an import ("Process Data On
        // Completion"); empty while the analysis is not there, and the step is then skipped.
        std::function<std::function<void()>()> computePairs;
        // The progress window of the main window (may be null).
        UserSide* user = nullptr;
    };

    frmTWX(Context context, QWidget* parent = nullptr);

    // importMode true: import; sets every caption. Clears the abort flag.
    void SetImportMode(bool importMode);
    bool ImportMode() const { return importMode_; }

    // Message boxes ("ATTENTION", information icon); tests replace them.
    std::function<void(const QString& text)> showMessage;

    QLineEdit* FileBox() const { return txtFile_; }
    QPushButton* StartButton() const { return cmdStart_; }
    QPushButton* AbortButton() const { return cmdAbort_; }
    QCheckBox* CloseOnCompletion() const { return chkClose_; }
    QCheckBox* ProcessOnCompletion() const { return chkProcess_; }
    QLabel* StatusLine() const { return lblStatus_; }
    QLabel* IdleLabel() const { return lblIdle_; }
    QProgressBar* Bar() const { return bar_; }
    bool abortImportExport = false;
    // Called once per sector while running (tests abort from here).
    std::function<void(int sector)> onSector;

    void Start();
    void Browse();

private:
    void Message(const QString& text);

    Context context_;
    bool importMode_ = true;
    QLabel* lblFile_ = nullptr;
    QLineEdit* txtFile_ = nullptr;
    QPushButton* cmdBrowse_ = nullptr;
    QPushButton* cmdStart_ = nullptr;
    QPushButton* cmdAbort_ = nullptr;
    QPushButton* cmdClose_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* lblIdle_ = nullptr;
    QCheckBox* chkClose_ = nullptr;
    QCheckBox* chkProcess_ = nullptr;
    QLabel* lblStatus_ = nullptr;
};

}  // namespace morva
