/*
 * Runs a TWX import or export against the open game's database and shows its progress. Start calls
 * the core synchronously on the GUI thread; the window stays alive only because the per-sector
 * progress callback pumps events, with socket notifiers excluded. The Abort button just sets
 * abortImportExport, which the core polls after each record. SetImportMode switches every caption
 * and resets the idle state between runs. A finished import with "Process Data" checked then runs
 * the Context's pair computation behind the main window's progress display.
 */
#include "frm_twx.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "stream/user_side.h"
#include "twx_file.h"

namespace morva {

// Ends with SetImportMode(true), so the dialog opens as an import with every caption filled.
frmTWX::frmTWX(Context context, QWidget* parent) : QDialog(parent), context_(std::move(context)) {
    auto* layout = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    lblFile_ = new QLabel(this);
    txtFile_ = new QLineEdit(this);
    txtFile_->setMinimumWidth(320);
    cmdBrowse_ = new QPushButton("Browse", this);
    // Not auto-default, so Enter in the file box presses Start, the dialog's default button,
    // rather than Browse.
    cmdBrowse_->setAutoDefault(false);
    fileRow->addWidget(lblFile_);
    fileRow->addWidget(txtFile_, 1);
    fileRow->addWidget(cmdBrowse_);
    layout->addLayout(fileRow);

    // The bar and the idle label share one place.
    auto* barPlace = new QStackedWidget(this);
    bar_ = new QProgressBar(this);
    bar_->setRange(0, 100);
    lblIdle_ = new QLabel(this);
    lblIdle_->setAlignment(Qt::AlignCenter);
    barPlace->addWidget(lblIdle_);
    barPlace->addWidget(bar_);
    // Fixing the height to the bar's hint keeps the dialog from resizing when the stack switches
    // between the label and the bar.
    barPlace->setFixedHeight(bar_->sizeHint().height());
    layout->addWidget(barPlace);
    chkClose_ = new QCheckBox("Close This Form On Completion", this);
    chkClose_->setChecked(true);
    chkProcess_ = new QCheckBox("Process Data On Completion (recommended)", this);
    layout->addWidget(chkClose_);
    layout->addWidget(chkProcess_);

    auto* buttons = new QHBoxLayout;
    cmdStart_ = new QPushButton(this);
    cmdStart_->setDefault(true);
    cmdAbort_ = new QPushButton(this);
    cmdAbort_->setVisible(false);
    cmdClose_ = new QPushButton("Close", this);
    cmdClose_->setAutoDefault(false);
    buttons->addWidget(cmdStart_);
    buttons->addWidget(cmdAbort_);
    buttons->addStretch(1);
    buttons->addWidget(cmdClose_);
    layout->addLayout(buttons);
    lblStatus_ = new QLabel(this);
    layout->addWidget(lblStatus_);

    connect(cmdBrowse_, &QPushButton::clicked, this, &frmTWX::Browse);
    connect(cmdStart_, &QPushButton::clicked, this, &frmTWX::Start);
    // Only raises the flag; the run sees it through progress.abortRequested once the step callback
    // has let this click through.
    connect(cmdAbort_, &QPushButton::clicked, this, [this] { abortImportExport = true; });
    connect(cmdClose_, &QPushButton::clicked, this, &QDialog::reject);
    SetImportMode(true);
}

// The process box is checked only for imports; an export hides and unchecks it, so Start never
// runs processing after an export.
void frmTWX::SetImportMode(bool importMode) {
    importMode_ = importMode;
    setWindowTitle(importMode ? "Import File in TWX Format" : "Export File in TWX Format");
    lblFile_->setText(importMode ? "Import File" : "Export File");
    cmdStart_->setText(importMode ? "IMPORT" : "EXPORT");
    cmdAbort_->setText(importMode ? "ABORT Import" : "ABORT Export");
    lblIdle_->setText(importMode ? "Import Not Running" : "Export Not Running");
    chkProcess_->setVisible(importMode);
    chkProcess_->setChecked(importMode);
    bar_->setVisible(false);
    // After addWidget the stacked widget is the bar's parent, so this finds the shared place and
    // shows the idle label.
    if (auto* place = qobject_cast<QStackedWidget*>(bar_->parentWidget())) place->setCurrentWidget(lblIdle_);
    lblStatus_->clear();  // the last run may have been the other kind
    abortImportExport = false;
}

void frmTWX::Message(const QString& text) {
    if (showMessage) showMessage(text);
    else QMessageBox::information(this, "ATTENTION", text);
}

void frmTWX::Browse() {
    const QString filter = "TWX File (*.twx);;All Files (*)";
    const QString title = "Select File for Import/Export";
    // Imports use the open dialog and exports the save dialog, both starting from the current
    // text.
    const QString name = importMode_ ? QFileDialog::getOpenFileName(this, title, txtFile_->text(), filter)
                                     : QFileDialog::getSaveFileName(this, title, txtFile_->text(), filter);
    // A cancelled dialog returns an empty name and leaves the box as it was.
    if (!name.isEmpty()) txtFile_->setText(name);
}

void frmTWX::Start() {
    auto* place = qobject_cast<QStackedWidget*>(bar_->parentWidget());
    auto showBar = [&](bool visible) {
        bar_->setVisible(visible);
        if (place) place->setCurrentWidget(visible ? static_cast<QWidget*>(bar_) : lblIdle_);
    };
    // A missing callback counts as no open game, or as a universe of 0.
    const std::string db = context_.databasePath ? context_.databasePath() : std::string();
    const int universe = context_.universeSize ? context_.universeSize() : 0;
    if (db.empty()) {
        Message("Open a game first: TWX files are read into and written from the open game's database.");
        return;
    }
    // Lets the stream engine release the database before the core opens it.
    if (context_.releaseDatabase) context_.releaseDatabase();

    cmdStart_->setVisible(false);
    cmdAbort_->setVisible(true);
    bar_->setValue(0);
    const std::string path = txtFile_->text().toLocal8Bit().toStdString();
    // An empty path leaves the idle label in place of the bar.
    if (!path.empty()) showBar(true);

    QElapsedTimer sinceEvents;
    sinceEvents.start();
    twx::Progress progress;
    // Captures locals by reference; it is only called from inside the synchronous ImportTWX or
    // ExportTWX below.
    progress.step = [&](int s, int total) {
        if (onSector) onSector(s);
        // The window is served every few milliseconds, not for each of thousands of sectors;
        // socket data waits so no chunk is captured into the database mid-run.
        if (s != 1 && s != total && sinceEvents.elapsed() < 30) return;
        // The 64-bit product gives whole percents: sector 2500 of 20000 shows 12.
        bar_->setValue(static_cast<int>(100LL * s / total));
        lblStatus_->setText(QString::fromStdString(twx::ProgressText(importMode_, s, total)));
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        sinceEvents.restart();
    };
    progress.abortRequested = [this] { return abortImportExport; };
    const twx::Result result = importMode_ ? twx::ImportTWX(db, path, universe, progress)
                                           : twx::ExportTWX(db, path, universe, progress);
    const bool failed = result.failed;
    // A click that arrives after the last record still counts as an abort.
    const bool aborted = abortImportExport || result.aborted;

    cmdStart_->setVisible(true);
    cmdAbort_->setVisible(false);
    if (failed) Message(QString::fromLocal8Bit(result.message.c_str()));
    // Skipped rows leave the run going, but the player learns the file is not all stored.
    if (!failed && result.failedRecords > 0)
        Message(QString("Not recorded: %1 of %2 sectors could not be stored (%3)")
                    .arg(result.failedRecords)
                    .arg(result.sectors)
                    .arg(QString::fromStdString(result.lastError)));
    if (aborted)
        lblStatus_->setText(importMode_ ? "Import Aborted. Some Data May Be Incomplete. Please Reimport the Data"
                                        : "Export Aborted");
    const bool done = !failed && !aborted;
    if (done) {
        // Said in the window and, since it may close now, in the main window's status line.
        const std::string summary =
            std::to_string(result.sectors) + (importMode_ ? " sectors imported" : " sectors exported");
        lblStatus_->setText(QString::fromStdString(summary));
        if (context_.user) context_.user->SetStatusLine(summary);
    }
    // Hiding first takes the dialog off screen during the pair computation; close() below follows
    // once it is done.
    if (done && chkClose_->isChecked()) hide();
    // Processing runs only after a complete import; failures, aborts and every export only restore
    // the idle label.
    if (failed || aborted || !chkProcess_->isChecked()) {
        showBar(false);
    } else {
        // Lets the hide and the status text paint before the long computation blocks the thread.
        QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers);
        std::function<void()> compute = context_.computePairs ? context_.computePairs() : std::function<void()>();
        if (compute) {
            if (context_.user) {
                context_.user->SetProgressLabel("Creating Paired Ports Now...");
                context_.user->SetProgressBarVisible(false);
                context_.user->ShowProgress(true);
            }
            compute();
            if (context_.user) context_.user->ShowProgress(false);
        }
        showBar(false);
    }
    if (done && chkClose_->isChecked()) close();
    // Cleared so the next Start does not begin already aborted.
    abortImportExport = false;
}

}  // namespace morva
