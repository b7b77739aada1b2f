/*
 * Qt windows of the messaging feature. frmMessageCenter shows posted lines in a TerminalWidget.
 * The terminal's grid comes from the game's fixed message rows and columns when both are set,
 * otherwise from the window's size. A "Move To" button stays off until SetMoveTo gives a sector.
 * frmSendMessage is one dialog for both radios; it holds no text of its own: ShowWindow fills its
 * boxes from the Messaging core's state for its radio, OK and Cancel hand them back, and the state
 * is loaded again when the current game changes. WrapAtWords breaks the message part of each
 * displayed line at spaces.
 */
#include "message_windows.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "cp437.h"
#include "messaging/message_codec.h"
#include "terminal_widget.h"

namespace morva {

// Example with 10 columns: "hello world again" grows to "hello world", 11 characters, and breaks
// at the space after "hello"; later "world again" passes 10 as well and breaks again, giving
// "hello", "world" and "again" on three lines. A line of exactly `columns` characters is not
// broken.
std::string WrapAtWords(std::string_view text, int columns) {
    if (columns < 2) return std::string(text);
    std::string out;
    // Room for the one extra character each break adds (CR LF replaces a space), estimated
    // generously per line width.
    out.reserve(text.size() + text.size() / static_cast<std::size_t>(columns) * 2);
    std::size_t lineStart = 0;  // in out
    std::size_t lastSpace = std::string::npos;
    for (char c : text) {
        // A line end already in the text starts a new line for counting, and the last space is
        // forgotten so that no break can land in the line before.
        if (c == '\r' || c == '\n') {
            out += c;
            lineStart = out.size();
            lastSpace = std::string::npos;
            continue;
        }
        out += c;
        if (c == ' ') lastSpace = out.size() - 1;
        // A line that grew past the width breaks at its last space; a word longer than the
        // whole line is left to the terminal's own wrap.
        if (out.size() - lineStart > static_cast<std::size_t>(columns) && lastSpace != std::string::npos &&
            lastSpace >= lineStart) {
            // The space becomes CR LF, so out grows by one; the new line starts right after the LF
            // and already holds the characters typed since the space.
            out.replace(lastSpace, 1, "\r\n");
            lineStart = lastSpace + 2;
            lastSpace = std::string::npos;
        }
    }
    return out;
}

frmMessageCenter::frmMessageCenter(const ProgramState& state, QWidget* parent)
    : QWidget(parent, Qt::Window), state_(state) {
    setObjectName("frmMessageCenter");
    setWindowTitle(kTitle);
    terminal_ = new TerminalWidget(this);
    terminal_->setObjectName("MessageDisplay");
    terminal_->setEmulation(2);
    // History holds ten screens of lines; ResizeDisplay sets it again whenever the row count may
    // have changed.
    terminal_->setHistoryLines(terminal_->Rows() * 10);
    moveButton_ = new QPushButton("Move To...", this);
    moveButton_->setObjectName("cmdMoveTo");
    // Stays disabled until SetMoveTo gives a sector.
    moveButton_->setEnabled(false);
    stayOnTop_ = new QCheckBox("Stay On Top", this);
    stayOnTop_->setObjectName("chkStayOnTop");

    auto* side = new QVBoxLayout;
    side->addWidget(moveButton_);
    side->addWidget(stayOnTop_);
    side->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(terminal_, 1);
    layout->addLayout(side);

    connect(moveButton_, &QPushButton::clicked, this, [this] {
        // The click does nothing until a sector above zero is set and the owner has assigned
        // moveTo.
        if (moveSector_ > 0 && moveTo) moveTo(moveSector_);
    });
    connect(stayOnTop_, &QCheckBox::toggled, this, [this](bool on) {
        const bool shown = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, on);
        if (shown) show();  // changing the flags hides the window
    });
    resize(640, 240);
}

void frmMessageCenter::ShowWindow() {
    // Placement and the band height run only on the first show; later shows keep wherever the user
    // moved the window.
    if (!placed_) {
        placed_ = true;
        QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            // The main window starts 14.7 % down the screen: the band above it is this window's,
            // so neither covers the other's menu or text.
            const QRect area = screen->availableGeometry();
            // Example: an available height of 1040 gives qRound(152.88) = 153, less 30, a band of
            // 123 pixels; on an 800-pixel screen the band is 88, under 100, and the window keeps
            // its 240 height.
            const int band = qRound(area.height() * 0.147) - 30;  // less the title bar
            // A fixed message grid sets the terminal's size itself, so the band height is applied
            // only when the game has none.
            if (band >= 100 && (state_.game.messageRows <= 0 || state_.game.messageColumns <= 0))
                resize(std::min(width(), area.width()), band);
            move(area.topLeft());
        }
    }
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    // Sized after show, when the terminal's pixel size is final, so a fitted grid matches what is
    // on screen.
    ResizeDisplay();
}

void frmMessageCenter::ResizeDisplay() {
    const auto& g = state_.game;
    if (g.messageRows > 0 && g.messageColumns > 0) {
        // Auto size is off while rows and columns are set one at a time, then turned back on; the
        // game's grid takes precedence over the window's size.
        terminal_->setAutoSize(false);
        terminal_->setRows(g.messageRows);
        terminal_->setColumns(g.messageColumns);
        terminal_->setAutoSize(true);
    } else {
        terminal_->setAutoSize(false);
        // Rows and columns that fit the terminal's current pixel size; each is set only when it
        // differs.
        const QSize grid = terminal_->gridForSize(terminal_->size());
        if (grid.height() != terminal_->Rows()) terminal_->setRows(grid.height());
        if (grid.width() != terminal_->Columns()) terminal_->setColumns(grid.width());
    }
    // Follows the row count, ten screens as in the constructor.
    terminal_->setHistoryLines(terminal_->Rows() * 10);
}

void frmMessageCenter::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The size a minimized window reports says nothing about the text grid, so the grid is left as
    // it was.
    if (windowState() & Qt::WindowMinimized) return;
    const auto& g = state_.game;
    // A fixed grid does not follow the window; only a fitted one is recomputed.
    if (!(g.messageRows > 0 && g.messageColumns > 0)) ResizeDisplay();
}

void frmMessageCenter::Write(int, const std::string& text, const std::string& line) {
    // Long lines break between words, not inside them.
    const std::size_t at = text.empty() ? std::string::npos : line.find(text);
    // An empty text, or one not found in line, shows the line as given.
    if (at == std::string::npos) {
        terminal_->Disp(std::string_view(line));
        return;
    }
    terminal_->Disp(line.substr(0, at) + WrapAtWords(text, terminal_->Columns()) + line.substr(at + text.size()));
}

void frmMessageCenter::SetMoveTo(int sector) {
    moveSector_ = sector;
    // Once a sector is set the button stays enabled; each later report replaces the sector and the
    // label.
    moveButton_->setEnabled(true);
    moveButton_->setText(QString("Move To %1").arg(sector));
}

// ---- frmFedComm / frmSecureChannel ----

frmSendMessage::frmSendMessage(Messaging& messaging, Radio radio, QWidget* parent)
    : QDialog(parent), messaging_(messaging), radio_(radio) {
    // The radio chooses only the object name and the visible texts; all behaviour is shared.
    const bool fedComm = radio == Radio::FedComm;
    setObjectName(fedComm ? "frmFedComm" : "frmSecureChannel");
    setWindowTitle(fedComm ? "Federation Communications Channel" : "Sending Secure Transmission");
    message_ = new QLineEdit(this);
    message_->setObjectName("txtMessage");
    // A message holds at most 250 characters.
    message_->setMaxLength(250);
    encrypt_ = new QCheckBox(fedComm ? "Encrypt Fed-Comm" : "Encrypt Private Channel", this);
    encrypt_->setObjectName("chkEncrypt");
    // Without the component the user cannot tick the check box, and the tooltip says why.
    if (!messaging.CanEncipher()) {
        encrypt_->setEnabled(false);
        encrypt_->setToolTip("The Twofish component (libfendra.so) was not found.");
    }
    keyLabel_ = new QLabel("Key:", this);
    key_ = new QLineEdit(this);
    key_->setObjectName("txtKey");
    key_->setPlaceholderText("hex digit pairs: 3F09A1C47E82B65D");
    ok_ = new QPushButton("OK", this);
    ok_->setDefault(true);
    auto* cancel = new QPushButton("C&ancel", this);
    hint_ = new QLabel(this);
    hint_->setObjectName("lblHint");
    hint_->setWordWrap(true);
    hint_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The hint appears only after a refused OK.
    hint_->hide();

    auto* keyRow = new QHBoxLayout;
    keyRow->addWidget(encrypt_);
    keyRow->addWidget(keyLabel_);
    keyRow->addWidget(key_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addLayout(keyRow);
    layout->addWidget(hint_);
    layout->addLayout(buttons);
    setMinimumWidth(520);

    // Ticking shows the key box and moves the focus to it; unticking hides it and returns the
    // focus to the message box.
    connect(encrypt_, &QCheckBox::toggled, this, [this](bool on) {
        ShowKey(on);
        (on ? key_ : message_)->setFocus(Qt::OtherFocusReason);
    });
    connect(ok_, &QPushButton::clicked, this, &frmSendMessage::Ok);
    connect(cancel, &QPushButton::clicked, this, &frmSendMessage::reject);

    // Loading: the core's state for this window starts fresh.
    messaging_.Load(radio_);
    // The game name for which Load ran; ShowWindow loads again when the current game differs.
    loadedFor_ = messaging_.State().game.currentGameName;
    ShowKey(false);
}

void frmSendMessage::ShowKey(bool on) {
    keyLabel_->setVisible(on);
    key_->setVisible(on);
}

void frmSendMessage::ShowWindow() {
    if (messaging_.State().game.currentGameName != loadedFor_) {
        messaging_.Load(radio_);
        loadedFor_ = messaging_.State().game.currentGameName;
    }
    const SendWindowState& w = messaging_.Window(radio_);
    hint_->hide();
    // The core holds code page 437 text; the box shows it as UTF-8, and Ok converts it back.
    message_->setText(QString::fromStdString(Cp437ToUtf8(w.messageBox)));
    // The keys a new game starts with are known to every copy and always refused: the box
    // starts empty then, showing the form a key takes.
    key_->setText(IsDefaultKey(w.keyBox) ? QString() : QString::fromStdString(w.keyBox));
    {
        // Signals are blocked so that setting the check does not run the toggled handler, which
        // would move the focus to the key box; ShowKey below shows or hides the key instead.
        const QSignalBlocker quiet(encrypt_);
        encrypt_->setChecked(w.encrypt);
    }
    ShowKey(w.encrypt);
    show();
    raise();
    activateWindow();
    message_->setFocus(Qt::OtherFocusReason);
}

void frmSendMessage::Ok() {
    SendWindowState& w = messaging_.Window(radio_);
    // messaging_.Ok gets only the radio, so the boxes are stored in the core's state for that
    // radio before it runs.
    w.messageBox = Utf8ToCp437(message_->text().toStdString());
    w.encrypt = encrypt_->isChecked();
    w.keyBox = key_->text().toStdString();
    if (!messaging_.Ok(radio_)) {
        // Encipherment was asked for and cannot be done: nothing is sent in the clear.
        hint_->setText(QString::fromStdString(messaging_.okRefusal));
        hint_->show();
        // The whole text: the window grows to the wrapped label's height.
        layout()->activate();
        const int needed = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width())
                                                         : layout()->totalSizeHint().height();
        if (needed > height()) resize(width(), needed);
        // The key box is focused and selected so that a new key can be typed over the refused one;
        // the window stays open.
        key_->setFocus(Qt::OtherFocusReason);
        key_->selectAll();
        return;
    }
    // A sent message only hides the window; its boxes stay in the core for the next ShowWindow.
    hide();
}

void frmSendMessage::reject() {
    // The core is told first, then the message box is emptied; the window is hidden, not
    // destroyed.
    messaging_.Cancel(radio_);
    message_->clear();
    hide();
}

}  // namespace morva
