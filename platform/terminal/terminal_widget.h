// The terminal the game is played in: an ANSI-BBS screen (libvterm underneath) that shows the
// game's 8-bit CP437 text and reports the keys the player types. It never talks to the network
// itself: the session writes received text with Disp() and sends the keys it is told about.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QFont>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QVariant>

#include <memory>
#include <string_view>

namespace morva {

class TerminalWidget : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Numbers of the settings reached through numbered()/setNumbered().
  enum Setting {
    kColumns = 26,       // int, read/write: Columns()
    kRows = 27,          // int, read/write: Rows()
    kWrite = 34,         // write only: Disp()
    kScreenText = 35,    // read: screenText(); write: setScreenText()
    kSetting36 = 36,     // int, stored only
    kAutoSize = 38,      // bool: autoSize()
    kCaptureFile = 42,   // path: captureFile()/setCaptureFile()
    kHistoryLines = 43,  // int: historyLines()
    kSelectedText = 57,  // read only: selectedText()
    kSetting70 = 70,     // int, stored only
  };

  explicit TerminalWidget(QWidget* parent = nullptr);
  ~TerminalWidget() override;

  // Shows text, interpreting ANSI/VT100 escape sequences. The bytes are CP437; a sequence split
  // across two calls is handled. When a capture file is open the bytes are appended to it first,
  // exactly as given.
  void Disp(const QByteArray& bytes);
  void Disp(std::string_view bytes);
  void Disp(const char* text);  // NUL-terminated

  // 2 = ANSI, 4 = VT100. Both behave as an ANSI-BBS terminal; the value is only kept.
  int Emulation() const;
  void setEmulation(int emulation);

  // Screen size in character cells (clamped to 1..500 rows, 1..1000 columns).
  int Columns() const;
  void setColumns(int columns);
  int Rows() const;
  void setRows(int rows);

  // When on, sizeHint() is the size that shows exactly Rows() x Columns() and the widget asks its
  // layout (or, without one, itself) to take that size whenever rows, columns or font change.
  // When off nothing is resized; the owner sizes the widget and may set rows and columns to suit.
  bool autoSize() const;
  void setAutoSize(bool on);

  // Every screen line at full width, each followed by a CR, as CP437 bytes; characters that
  // CP437 lacks read as '?'.
  QByteArray screenText() const;
  // "" clears the screen and homes the cursor (the scroll-back history is kept). Any other value
  // is shown as text; when it begins with the current screenText() (the "old value followed by
  // new text" form) only the part after it is shown, so the screen is not written twice.
  void setScreenText(const QByteArray& text);

  // Starts appending every byte given to Disp() to the file at `path`, keeping what it holds;
  // "" stops and closes it. Returns false when the file cannot be opened (capture is then off).
  bool setCaptureFile(const QString& path);
  QString captureFile() const;

  // How many lines that scroll off the top are kept (0..100000); the scroll bar and the mouse
  // wheel show them.
  int historyLines() const;
  void setHistoryLines(int lines);
  // Lines held at present, and one of them as CP437 (0 = oldest), full width, no CR.
  int historyCount() const;
  QByteArray historyLine(int index) const;

  // The text selected with the mouse (drag, or double-click for one word) as Unicode; lines are
  // joined with CR LF, trailing spaces of each line dropped. Empty when nothing is selected.
  QString selectedText() const;
  void clearSelection();

  // Generic access by setting number (see Setting). Text written to 34/35 may be a QByteArray
  // (CP437 bytes) or a QString (converted to CP437). Unknown numbers are ignored / read invalid.
  QVariant numbered(int setting) const;
  void setNumbered(int setting, const QVariant& value);

  // The font the cells are drawn with; the cell size follows its metrics. Never drawn bold.
  // A font that is not fixed-pitch on this system (e.g. "Terminal" when absent) keeps its size
  // but takes the family of defaultFont().
  QFont terminalFont() const;
  void setTerminalFont(const QFont& font);
  QSize cellSize() const;
  // Columns x rows that fit in a widget of the given size (at least 1 x 1): what the owner sets
  // when the rows and columns are to follow the window.
  QSize gridForSize(const QSize& widgetSize) const;
  // A fixed-pitch font ("DejaVu Sans Mono" when present, else the system's fixed font).
  static QFont defaultFont();
  // The font size rule for a screen `screenWidth` pixels wide: up to 640 pixels, sizes 6..10 are
  // tried until the font's real size is at least 7; wider, 8..13 until it is at least 9.
  static QFont fontForScreenWidth(int screenWidth, const QFont& base = defaultFont());

  // Cursor position, zero-based: x = column, y = row.
  QPoint cursorPosition() const;

  QSize sizeHint() const override;

 signals:
  // Every key pressed in the terminal, before keyPressed/keySequence (Qt key code).
  void keyDown(int key, Qt::KeyboardModifiers modifiers);
  // A typed character, as its CP437 code: Enter 13, Backspace 8, Tab 9, Escape 27, Ctrl+letter
  // 1..26. Handlers run in connection order and may replace the code (0 = swallowed); the
  // widget sends nothing itself. Connect directly only (the code is passed by reference).
  void keyPressed(int& code);
  // A key that sends an escape sequence (ANSI-BBS keys): Up ESC[A, Down ESC[B, Right ESC[C,
  // Left ESC[D, Home ESC[H, End ESC[K, Insert ESC[@, Delete DEL (127), PageUp ESC[V,
  // PageDown ESC[U. Shift+PageUp/PageDown scroll the history and send nothing.
  void keySequence(const QByteArray& sequence);
  // The widget's size changed.
  void resized();
  // The text held a BEL (7); the widget makes no sound itself.
  void bell();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool focusNextPrevChild(bool next) override;

 private:
  struct Private;
  friend struct Private;
  std::unique_ptr<Private> d_;

  void writeToScreen(const char* bytes, size_t length);
  void flushRepaint();
  void updateScrollBar(bool stickToBottom);
  void applyAutoSize();
  void scrollToBottom();
};

}  // namespace morva
