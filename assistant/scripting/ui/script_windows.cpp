/*
 * Provides the Qt side of scripting: the script chooser dialog, the notification and request
 * windows, and QtScriptSide, which carries out the host's requests on a terminal widget and a main
 * window. Text crosses between the game's CP437 bytes and Qt's Unicode strings at each window.
 * PostToUi is the poster that queues work onto the application's thread. The last folder a script
 * was chosen or started from is shared by the file dialog and the start button.
 */
#include "script_windows.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "cp437.h"
#include "terminal_widget.h"

namespace morva {

namespace {

// Game text is CP437; Qt strings are built from the UTF-8 form, and typed text goes back the other
// way.
QString FromGame(const std::string& text) { return QString::fromStdString(Cp437ToUtf8(text)); }
std::string ToGame(const QString& text) { return Utf8ToCp437(text.toStdString()); }

const char* kFilter = "ZOC Script (*.zrx *.zoc *.rexx);;All Files (*)";

// Places the window at the centre of the primary screen's available area; with no screen it stays
// where it is.
void Centre(QWidget* w) {
    if (QScreen* s = QGuiApplication::primaryScreen()) w->move(s->availableGeometry().center() - w->rect().center());
}

}  // namespace

// Queued on qApp, so each function runs later on the application's thread, in the order it was
// posted.
void PostToUi(std::function<void()> f) { QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection); }

namespace {
QString& ScriptFolder() {
    // One folder for the program's lifetime, empty until a script is chosen or started.
    static QString folder;
    return folder;
}
}  // namespace

QString LastScriptFolder() { return ScriptFolder(); }

void RememberScriptFolder(const QString& scriptPath) {
    // An empty path, such as from a cancelled dialog, keeps the previous folder.
    if (!scriptPath.isEmpty()) ScriptFolder() = QFileInfo(scriptPath).absolutePath();
}

QString ChooseScriptFile(QWidget* parent) {
    const QString path = QFileDialog::getOpenFileName(parent, "Open REXX Script", ScriptFolder(), kFilter);
    RememberScriptFolder(path);
    return path;
}

// ---- frmZoc

frmZoc::frmZoc(std::function<void(const std::string&)> start, QWidget* parent)
    : QDialog(parent), start_(std::move(start)) {
    setWindowTitle("User Defined Scripts");
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Script Name:"));
    nameBox_ = new QLineEdit;
    nameBox_->setObjectName("txtScriptName");
    nameBox_->setMinimumWidth(320);
    row->addWidget(nameBox_);
    auto* browse = new QPushButton("&Browse");
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addWidget(new QLabel("Hit ESC to stop any script"));
    auto* buttons = new QHBoxLayout;
    auto* startButton = new QPushButton("&Start Script");
    startButton->setDefault(true);
    auto* cancel = new QPushButton("&Cancel");
    buttons->addStretch();
    buttons->addWidget(startButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(browse, &QPushButton::clicked, this, &frmZoc::Browse);
    connect(startButton, &QPushButton::clicked, this, &frmZoc::StartClicked);
    // Cancel only hides the dialog, so the typed name survives for the next opening.
    connect(cancel, &QPushButton::clicked, this, &QDialog::hide);
}

void frmZoc::Browse() {
    // A chooseFile hook replaces the file dialog when it is set; an empty result changes nothing.
    const QString path = chooseFile ? chooseFile() : ChooseScriptFile(this);
    if (path.isEmpty()) return;
    scriptName = path.toStdString();
    nameBox_->setText(path);
}

void frmZoc::StartClicked() {
    auto tell = [this](const QString& text) {
        if (attention) attention(text);
        else QMessageBox::information(this, "ATTENTION", text);
    };
    // The box is editable: a typed path counts as much as a browsed one.
    const QString typed = nameBox_->text().trimmed();
    // Both refusals go through tell, which uses the attention hook when one is set and a box
    // otherwise.
    if (typed.isEmpty()) {
        tell("Please enter a script name");
        return;
    }
    if (!QFileInfo(typed).isFile()) {
        tell("There is no script file " + typed + ". Please enter the path of a script or use Browse.");
        return;
    }
    scriptName = typed.toStdString();
    RememberScriptFolder(typed);
    // The dialog is hidden before start_ runs, so boxes shown while the script starts are not
    // covered by it.
    hide();
    if (start_) start_(scriptName);
}

// ---- frmZocNotify

frmZocNotify::frmZocNotify(const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setWindowTitle("ZocNotify");
    // The window deletes itself when it closes, three seconds after construction; the timer is
    // tied to the window, so it never fires after the window is gone.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    notify_ = new QLabel(text);
    notify_->setObjectName("Notify");
    notify_->setAlignment(Qt::AlignCenter);
    notify_->setMargin(16);
    layout->addWidget(notify_);
    adjustSize();
    Centre(this);
    QTimer::singleShot(3000, this, &QWidget::close);
}

// ---- frmZocRequest

frmZocRequest::frmZocRequest(const QString& title, std::function<void(int)> chosen, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), chosen_(std::move(chosen)) {
    setWindowTitle(title);
    // The window deletes itself on close; chosen_ reports at most one answer before that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    answers_ = new QListWidget;
    answers_->setObjectName("Answers");
    layout->addWidget(answers_);
    auto* ok = new QPushButton("OK");
    ok->setDefault(true);
    layout->addWidget(ok);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(ok, &QPushButton::clicked, this, &frmZocRequest::Ok);
    // A double click chooses its row directly, with no separate OK needed.
    connect(answers_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) { Choose(answers_->row(item)); });
}

void frmZocRequest::Add_Options(const std::vector<std::string>& choices) {
    // count_ bounds the rows Choose accepts.
    count_ = choices.size();
    for (const std::string& c : choices) answers_->addItem(FromGame(c));
    adjustSize();
    Centre(this);
}

void frmZocRequest::Ok() {
    const int row = answers_->currentRow();
    // OK without a selected row does nothing, and the window stays open.
    if (row < 0 || answers_->selectedItems().isEmpty()) return;
    Choose(row);
}

void frmZocRequest::Choose(int row) {
    if (answered_ || row < 0 || row >= static_cast<int>(count_)) return;
    // answered_ is set before close(), so a reject reached while closing does not also report -1.
    answered_ = true;
    if (chosen_) chosen_(row);
    close();
}

void frmZocRequest::reject() {
    // Esc closes the window: the script hears of it rather than waiting for ever.
    if (!answered_) {
        answered_ = true;
        if (chosen_) chosen_(-1);
    }
    QDialog::reject();
}

// ---- QtScriptSide

QtScriptSide::QtScriptSide(QWidget* window, TerminalWidget* terminal, std::function<void(const std::string&)> keyPress,
                           std::function<void(const std::string&)> message)
    : window_(window), terminal_(terminal), keyPress_(std::move(keyPress)), message_(std::move(message)) {}

void QtScriptSide::Write(const std::string& bytes) { terminal_->Disp(bytes); }

void QtScriptSide::Say(const std::string& line) {
    // A SAY that starts mid-line begins a new line first, and ESC [0m resets colours so the line
    // shows in plain text.
    const bool midLine = terminal_->cursorPosition().x() > 0;
    terminal_->Disp((midLine ? "\r\n" : "") + std::string("\x1b[0m") + line + "\r\n");
}
// An empty screen text clears the terminal.
void QtScriptSide::ClearScreen() { terminal_->setScreenText(QByteArray()); }
std::string QtScriptSide::ScreenText() const { return terminal_->screenText().toStdString(); }
int QtScriptSide::Columns() const { return terminal_->Columns(); }
void QtScriptSide::KeyPress(const std::string& character) { keyPress_(character); }

std::optional<std::string> QtScriptSide::InputBox(const std::string& prompt, const std::string& title,
                                                  const std::string& defaultText, bool password) {
    bool ok = false;
    const QString answer = QInputDialog::getText(window_, FromGame(title), FromGame(prompt),
                                                 password ? QLineEdit::Password : QLineEdit::Normal,
                                                 FromGame(defaultText), &ok);
    // Cancel gives nothing, which command 100 answers as "##CANCEL##"; typed text comes back in
    // CP437.
    if (!ok) return std::nullopt;
    return ToGame(answer);
}

bool QtScriptSide::MessageBox(const std::string& text, const std::string& title, BoxStyle style) {
    if (style == BoxStyle::YesNo)
        return QMessageBox::question(window_, FromGame(title), FromGame(text), QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    if (style == BoxStyle::Error) QMessageBox::critical(window_, FromGame(title), FromGame(text));
    else QMessageBox::information(window_, FromGame(title), FromGame(text));
    // Plain and error boxes have only OK, so they always report true.
    return true;
}

void QtScriptSide::Beep() { QApplication::beep(); }

void QtScriptSide::Pause(int milliseconds) {
    // The window is repainted before and after the sleep, because the sleep blocks the
    // application's thread and nothing redraws during it.
    window_->repaint();
    QThread::msleep(static_cast<unsigned long>(milliseconds));
    window_->repaint();
}

// The window is owned by window_ and deletes itself when its timer closes it.
void QtScriptSide::Notify(const std::string& text) { (new frmZocNotify(FromGame(text), window_))->show(); }

void QtScriptSide::Request(const std::string& title, const std::vector<std::string>& choices,
                           std::function<void(int)> chosen) {
    // The window deletes itself on close; chosen reaches the host's generation check.
    auto* request = new frmZocRequest(FromGame(title), std::move(chosen), window_);
    request->Add_Options(choices);
    request->show();
}

std::pair<int, int> QtScriptSide::Cursor() const {
    const QPoint at = terminal_->cursorPosition();
    return {at.x(), at.y()};
}

std::string QtScriptSide::Clipboard() const { return ToGame(QGuiApplication::clipboard()->text()); }

void QtScriptSide::SetClipboard(const std::string& text) { QGuiApplication::clipboard()->setText(FromGame(text)); }

void QtScriptSide::PostMessage(const std::string& text) {
    // Without a message hook the line is shown on the terminal instead.
    if (message_) message_(text);
    else terminal_->Disp(text);
}

void QtScriptSide::Done(const std::string& text) {
    // A box that is not modal and deletes itself on close, so the end of a script does not block
    // the callback that reports it.
    auto* box = new QMessageBox(QMessageBox::Information, "MORVA", FromGame(text), QMessageBox::Ok, window_);
    box->setObjectName("scriptDone");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

void QtScriptSide::Attention(const std::string& text) {
    // A modal box: the caller waits until it is dismissed.
    QMessageBox::information(window_, "ATTENTION", FromGame(text));
}

}  // namespace morva
