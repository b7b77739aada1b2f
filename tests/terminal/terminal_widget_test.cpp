/*
 * Exercises the terminal widget only through its public calls: bytes go in with Disp, escape
 * sequences are parsed, and screenText reads the live screen back as full-width lines each ending
 * in CR. The fixture gives every test a fresh widget, and two helpers turn the screen into trimmed
 * rows and read capture files back. Key, mouse and paint tests push real Qt events, so main builds
 * the QApplication before any widget exists. Settings are also reached by number through
 * setNumbered and numbered, and the tests check that those match the named accessors.
 */
#include "terminal_widget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

using morva::TerminalWidget;

namespace {

// Screen line `row` without its CR, trailing spaces dropped.
std::string Line(const TerminalWidget& term, int row) {
  // The whole screen is rebuilt and split on CR at every call; row 0 is the top line of the live
  // screen, not of the history.
  const QByteArray text = term.screenText();
  const QList<QByteArray> lines = text.split('\r');
  // A row past the end gives a marker string, so a failed expectation prints it instead of
  // indexing out of range.
  if (row >= lines.size()) return "<no line>";
  QByteArray line = lines[row];
  while (line.endsWith(' ')) line.chop(1);
  return line.toStdString();
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  // On failure a marker is returned rather than an empty array, so a comparison against expected
  // bytes cannot pass by accident.
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

// Each test gets its own widget, so rows, columns, history and capture settings start from the
// widget's defaults every time.
class TerminalTest : public ::testing::Test {
 protected:
  TerminalWidget term;
};

TEST_F(TerminalTest, ScreenTextIsFullWidthLinesEachEndingInCr) {
  term.Disp("hi");
  const QByteArray text = term.screenText();
  // Each row gives Columns() bytes plus one CR; with 40 columns and 10 rows that is 10 * 41 = 410,
  // as the resize test checks.
  ASSERT_EQ(text.size(), term.Rows() * (term.Columns() + 1));
  EXPECT_EQ(text.left(term.Columns() + 1), QByteArray("hi") + QByteArray(term.Columns() - 2, ' ') + '\r');
  EXPECT_TRUE(text.endsWith(QByteArray(term.Columns(), ' ') + '\r'));
}

TEST_F(TerminalTest, CursorMovementPlacesText) {
  // Trace: ESC[3;5H is one-based, so AB fills row 2, columns 4 and 5; after Z at home the cursor
  // is at column 1, ESC[2C takes it to 3 for '+', ESC[2B goes down to row 2 at column 4, ESC[5C to
  // column 9 for Q, leaving it at column 10.
  term.Disp("\x1b[3;5HAB\x1b[1;1HZ\x1b[2C+\x1b[2B\x1b[5CQ");
  EXPECT_EQ(Line(term, 0), "Z  +");
  EXPECT_EQ(Line(term, 2), "    AB   Q");
  // cursorPosition is (column, row), zero-based.
  EXPECT_EQ(term.cursorPosition(), QPoint(10, 2));
}

TEST_F(TerminalTest, EraseInDisplayAndLine) {
  struct Case {
    const char* erase;
    std::vector<std::string> expected;  // rows 0..2 after the erase, cursor at row 2 column 3
  };
  // With the cursor on the fourth 'c': K clears from it to the end of the line, 1K from the line
  // start through it (columns 0 to 3), 2K the whole line, J from it to the end of the screen, and
  // 1J from the top through it.
  const Case cases[] = {
      {"\x1b[K", {"aaaaaa", "bbbbbb", "ccc"}},
      {"\x1b[1K", {"aaaaaa", "bbbbbb", "    cc"}},
      {"\x1b[2K", {"aaaaaa", "bbbbbb", ""}},
      {"\x1b[J", {"aaaaaa", "bbbbbb", "ccc"}},
      {"\x1b[1J", {"", "", "    cc"}},
  };
  for (const Case& c : cases) {
    // Clearing between cases also homes the cursor, so each case starts from the same screen.
    term.setScreenText("");
    // ESC[3;4H puts the cursor on row 2, column 3; the row of d's is there so that J can be seen
    // to erase below the cursor row.
    term.Disp("aaaaaa\r\nbbbbbb\r\ncccccc\r\ndddddd\x1b[3;4H");
    term.Disp(c.erase);
    // c.erase + 1 skips the ESC byte, so the failure message prints the readable rest of the
    // sequence.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(Line(term, row), c.expected[row]) << c.erase + 1 << " row " << row;
  }
}

TEST_F(TerminalTest, ClearScreenHomesTheCursorAsABbsTerminalDoes) {
  // Servers send ESC[2J without ESC[H and expect the next text at the top left.
  term.Disp("line one\r\nline two\x1b[2JTradeWars");
  EXPECT_EQ(Line(term, 0), "TradeWars");
  EXPECT_EQ(Line(term, 1), "");
  // Other erase forms leave the cursor where it is.
  term.Disp("\r\n\r\nabc\x1b[0Jd");
  EXPECT_EQ(Line(term, 2), "abcd");
}

TEST_F(TerminalTest, ColourSequencesLeaveOnlyText) {
  // SGR sequences, including the bare ESC[m reset, change attributes only; screenText carries
  // characters and no attributes.
  term.Disp("\x1b[1;33mHello\x1b[0m \x1b[44;37mWorld\x1b[22m!\x1b[m");
  EXPECT_EQ(Line(term, 0), "Hello World!");
}

TEST_F(TerminalTest, SequenceSplitAcrossWritesAtEveryPosition) {
  // The text mixes a cursor move, SGR, a CP437 byte and two erases, so the split points fall
  // inside every kind of sequence.
  const std::string text = "\x1b[2;3H\x1b[1;31mA\xC4\x1b[0mB\x1b[2JC\x1b[K";
  TerminalWidget whole;
  whole.Disp(text);
  // Splits run from 1 to size - 1, so both parts are non-empty; the parser has to keep a partial
  // sequence until the next Disp.
  for (size_t split = 1; split < text.size(); ++split) {
    TerminalWidget parts;
    parts.Disp(text.substr(0, split));
    parts.Disp(text.substr(split));
    EXPECT_EQ(parts.screenText(), whole.screenText()) << "split at " << split;
    EXPECT_EQ(parts.cursorPosition(), whole.cursorPosition()) << "split at " << split;
  }
  // ESC[2J clears and homes, then C is written and ESC[K clears the rest of that line, so row 0
  // holds only C.
  EXPECT_EQ(Line(whole, 0), "C");
}

TEST_F(TerminalTest, Cp437BytesRoundTripThroughTheScreen) {
  term.Disp("\xC4\xB3\xDB\x82");
  EXPECT_EQ(Line(term, 0), "\xC4\xB3\xDB\x82");
  // Every high byte shows as one cell and reads back as itself.
  term.setScreenText("");
  // 128 columns fit all 128 high bytes on row 0 without wrapping, so the first 128 bytes of the
  // screen are exactly that row.
  term.setColumns(128);
  QByteArray high;
  for (int b = 128; b < 256; ++b) high += static_cast<char>(b);
  term.Disp(high);
  EXPECT_EQ(term.screenText().left(128), high);
}

TEST_F(TerminalTest, BellIsReportedOncePerWrite) {
  int bells = 0;
  // The counter is captured by reference and read right after each Disp.
  QObject::connect(&term, &TerminalWidget::bell, [&] { ++bells; });
  term.Disp("no bell");
  EXPECT_EQ(bells, 0);
  // Two BEL bytes in one write give one signal, not two.
  term.Disp("ring\x07\x07");
  EXPECT_EQ(bells, 1);
}

TEST_F(TerminalTest, ControlBytesStayControls) {
  // Below 32 only the usual controls act; none shows a CP437 picture character.
  term.Disp(QByteArray("A\x01\x02\x7f" "B\tC\x07", 8));
  // 0x01, 0x02 and 0x7F leave neither a cell nor a cursor move; the tab takes the cursor from
  // column 2 to column 8, where C lands.
  EXPECT_EQ(Line(term, 0), "AB      C");
}

TEST_F(TerminalTest, ClearAndAppendThroughScreenText) {
  term.Disp("first\r\nsecond");
  term.setScreenText("");
  EXPECT_EQ(Line(term, 0), "");
  EXPECT_EQ(Line(term, 1), "");
  EXPECT_EQ(term.cursorPosition(), QPoint(0, 0));
  term.Disp("old");
  // Paste writes the old value followed by the clipboard text: only the new text appears.
  term.setScreenText(term.screenText() + "pasted");
  EXPECT_EQ(Line(term, 0), "oldpasted");
  EXPECT_EQ(Line(term, 1), "");
  // Any other value is shown as text.
  term.setScreenText("\r\nnew");
  EXPECT_EQ(Line(term, 1), "new");
}

TEST_F(TerminalTest, CaptureFileAppendsRawBytesUntilStopped) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath("cim4.txt");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file already holds bytes, so the check that follows shows that capture appends rather
    // than truncates.
    file.write("kept\n");
  }
  term.Disp("before");
  ASSERT_TRUE(term.setCaptureFile(path));
  EXPECT_EQ(term.captureFile(), path);
  // Recorded bytes are the raw stream, escape sequences and the CP437 byte included, not the
  // rendered screen.
  const QByteArray raw("\x1b[1;36m 2 - 2520 100%\xB3\r\n\x1b[0m", 28);
  // The split falls inside the escape sequence; both parts reach the file in order.
  term.Disp(raw.left(5));
  term.Disp(raw.mid(5));
  EXPECT_EQ(ReadFile(path), QByteArray("kept\n") + raw);  // readable while still open
  // An empty path stops capture and clears captureFile; "after" must not reach the file.
  term.setCaptureFile("");
  EXPECT_EQ(term.captureFile(), QString());
  term.Disp("after");
  EXPECT_EQ(ReadFile(path), QByteArray("kept\n") + raw);

  // A path in a folder that does not exist makes setCaptureFile return false and leaves capture
  // off.
  EXPECT_FALSE(term.setCaptureFile(dir.filePath("missing/folder/x.txt")));
  EXPECT_EQ(term.captureFile(), QString());
}

TEST_F(TerminalTest, HistoryKeepsTheConfiguredNumberOfLines) {
  term.setRows(5);
  term.setHistoryLines(3);
  // Twelve lines L0 to L11; with 5 rows, L0 to L6 scroll off and a history of 3 keeps only L4 to
  // L6.
  for (int i = 0; i < 12; ++i) term.Disp((i ? "\r\nL" : "L") + std::to_string(i));
  // Screen shows L7..L11; L0..L6 scrolled off and the newest three are kept.
  EXPECT_EQ(Line(term, 0), "L7");
  ASSERT_EQ(term.historyCount(), 3);
  // History lines keep their padding to the column count, hence the space after "L4".
  EXPECT_TRUE(term.historyLine(0).startsWith("L4 "));
  EXPECT_TRUE(term.historyLine(2).startsWith("L6 "));
  // The scroll bar's range is the history count, and a value at the maximum shows the live screen.
  EXPECT_EQ(term.verticalScrollBar()->maximum(), 3);
  EXPECT_EQ(term.verticalScrollBar()->value(), 3);

  // Shrinking the history drops the oldest lines, keeping L6.
  term.setHistoryLines(1);
  ASSERT_EQ(term.historyCount(), 1);
  EXPECT_TRUE(term.historyLine(0).startsWith("L6 "));
  // Zero keeps no history, so lines that scroll off later are lost.
  term.setHistoryLines(0);
  term.Disp("\r\nmore");
  EXPECT_EQ(term.historyCount(), 0);
}

TEST_F(TerminalTest, ScrolledBackViewStaysOnItsLinesWhileTextArrives) {
  term.setRows(4);
  term.setHistoryLines(5);
  // Every write starts with CRLF, so row 0 stays blank: 9 lines over 4 rows put 5 in history,
  // which fills it.
  for (int i = 0; i < 8; ++i) term.Disp("\r\nL" + std::to_string(i));
  QScrollBar* bar = term.verticalScrollBar();
  ASSERT_EQ(bar->maximum(), 5);
  // A value of 1 starts the view at the second history line.
  bar->setValue(1);
  term.Disp("\r\nX");  // history is full: the oldest line goes, the view moves with its lines
  EXPECT_EQ(bar->value(), 0);
  int code = 0;
  // keyPressed passes the code by reference; this slot only reads it.
  QObject::connect(&term, &TerminalWidget::keyPressed, [&](int& c) { code = c; });
  QTest::keyClick(&term, Qt::Key_A);
  // The A key without Shift gives the lowercase code.
  EXPECT_EQ(code, 'a');
  EXPECT_EQ(bar->value(), bar->maximum());  // typing returns to the live screen
}

TEST_F(TerminalTest, ChangingColumnsKeepsAScrolledBackView) {
  term.setRows(4);
  term.setHistoryLines(5);
  // Nine lines plus the blank row 0 make 10; six leave the 4-row screen and the history of 5 drops
  // the oldest.
  for (int i = 0; i < 9; ++i) term.Disp("\r\nL" + std::to_string(i));  // the last write drops a line
  QScrollBar* bar = term.verticalScrollBar();
  bar->setValue(3);
  // A column change must not reset the scroll bar to the live screen.
  term.setColumns(100);
  EXPECT_EQ(bar->value(), 3);
}

TEST_F(TerminalTest, ColumnsAndRowsResizeTheScreen) {
  term.setColumns(40);
  term.setRows(10);
  EXPECT_EQ(term.Columns(), 40);
  EXPECT_EQ(term.Rows(), 10);
  EXPECT_EQ(term.screenText().size(), 10 * 41);
  // 45 characters wrap at 40: row 0 is full and 5 go on row 1.
  term.Disp(std::string(45, 'x'));
  EXPECT_EQ(Line(term, 0), std::string(40, 'x'));
  EXPECT_EQ(Line(term, 1), std::string(5, 'x'));
  // The numbered setter reaches the same column count; 0 is raised to 1.
  term.setNumbered(TerminalWidget::kColumns, 0);  // clamped, never an empty screen
  EXPECT_EQ(term.Columns(), 1);
}

TEST_F(TerminalTest, AutoSizeFollowsRowsAndColumnsOnlyWhenOn) {
  const QSize cell = term.cellSize();
  term.setAutoSize(true);
  const QSize at80 = term.sizeHint();
  // With no layout around it, turning auto size on resizes the widget to its size hint.
  EXPECT_EQ(term.size(), at80);  // no layout: the widget sizes itself
  term.setColumns(60);
  // The hint changes by one cell width per column: 80 to 60 columns is 20 cells narrower.
  EXPECT_EQ(term.sizeHint().width(), at80.width() - 20 * cell.width());
  EXPECT_EQ(term.size(), term.sizeHint());

  // With auto size off, the changes below update sizeHint but leave the widget's own size alone.
  term.setNumbered(TerminalWidget::kAutoSize, false);
  const QSize before = term.size();
  term.setRows(10);
  term.setColumns(30);
  EXPECT_EQ(term.size(), before);
  EXPECT_EQ(term.sizeHint().width(), at80.width() - 20 * cell.width());
  term.setAutoSize(true);
  // Rows went to 10 and the hint is 15 cells shorter than at the start, so the widget started with
  // 25 rows.
  EXPECT_EQ(term.sizeHint().height(), at80.height() - 15 * cell.height());
  // gridForSize inverts sizeHint: the hint for 30 by 10 maps back to 30 by 10.
  EXPECT_EQ(term.gridForSize(term.sizeHint()), QSize(30, 10));
  // One pixel short of a cell adds no column, while two full cell heights add two rows: 30 by 10
  // becomes 30 by 12.
  EXPECT_EQ(term.gridForSize(term.sizeHint() + QSize(cell.width() - 1, cell.height() * 2)), QSize(30, 12));
  // A zero size is raised to a 1 by 1 grid.
  EXPECT_EQ(term.gridForSize(QSize(0, 0)), QSize(1, 1));
}

// Collects the areas the viewport repaints.
class PaintRecorder : public QObject {
 public:
  QList<QRect> rects;
  // Returning false lets every paint event go on to the viewport; the filter only records its
  // rectangle.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) rects << static_cast<QPaintEvent*>(event)->rect();
    return false;
  }
  // Spins the event loop in 10 ms steps, up to 100 of them, until a paint arrives; returns whether
  // one did.
  bool waitForPaint() {
    for (int i = 0; i < 100 && rects.isEmpty(); ++i) QTest::qWait(10);
    return !rects.isEmpty();
  }
};

TEST_F(TerminalTest, RepaintsOnlyChangedRowsAndBatchesFloods) {
  PaintRecorder recorder;
  // The filter goes on the viewport, which receives the paint events checked below.
  term.viewport()->installEventFilter(&recorder);
  term.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&term));
  // The cursor moves to row 5, and the wait lets paints from showing the window finish before
  // recording starts.
  term.Disp("\x1b[6;1H");
  QTest::qWait(60);
  recorder.rects.clear();

  // One character on row 5 must repaint only that row's band; QRect::bottom is inclusive, hence
  // the strict bound at 6 * cellH.
  term.Disp("x");
  ASSERT_TRUE(recorder.waitForPaint());
  const int cellH = term.cellSize().height();
  for (const QRect& rect : recorder.rects) {
    EXPECT_GE(rect.top(), 5 * cellH);
    EXPECT_LT(rect.bottom(), 6 * cellH);
  }

  // A flood written without the event loop running is painted once, not per write.
  recorder.rects.clear();
  // The 300 writes run without the event loop, so their repaints must be batched into at most two
  // paint events.
  for (int i = 0; i < 300; ++i) term.Disp("line " + std::to_string(i) + "\r\n");
  ASSERT_TRUE(recorder.waitForPaint());
  QTest::qWait(60);
  EXPECT_LE(recorder.rects.size(), 2);

  int resized = 0;
  QObject::connect(&term, &TerminalWidget::resized, [&] { ++resized; });
  // The signal is counted straight after the call, so one resize must give exactly one resized
  // emission.
  term.resize(term.size() + QSize(5, 5));
  EXPECT_EQ(resized, 1);
}

TEST_F(TerminalTest, KeyPressedCodeCanBeReplacedOrSwallowed) {
  std::vector<int> seen;
  std::vector<int> downs;
  QObject::connect(&term, &TerminalWidget::keyDown, [&](int key, Qt::KeyboardModifiers) { downs.push_back(key); });
  // Slots run in connection order, so this rewrite happens before the recorder below sees the
  // code: 'a' becomes 'b' and '`' becomes 0.
  QObject::connect(&term, &TerminalWidget::keyPressed, [](int& code) {
    if (code == 'a') code = 'b';
    if (code == '`') code = 0;
  });
  QObject::connect(&term, &TerminalWidget::keyPressed, [&](int& code) { seen.push_back(code); });
  QTest::keyClick(&term, Qt::Key_A);
  QTest::keyClick(&term, Qt::Key_QuoteLeft, Qt::NoModifier);
  QTest::keyClick(&term, Qt::Key_Z);
  EXPECT_EQ(seen, (std::vector<int>{'b', 0, 'z'}));
  // keyDown gets the Qt key of every press, before and regardless of any rewriting of the code.
  EXPECT_EQ(downs, (std::vector<int>{Qt::Key_A, Qt::Key_QuoteLeft, Qt::Key_Z}));
}

TEST_F(TerminalTest, KeysGiveCodesOrSequences) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    int code;            // expected keyPressed code, -1 none
    QByteArray sequence;  // expected keySequence, empty none
  };
  const Case cases[] = {
      {Qt::Key_Return, Qt::NoModifier, "\r", 13, {}},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", 8, {}},
      {Qt::Key_Tab, Qt::NoModifier, "\t", 9, {}},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27, {}},
      {Qt::Key_C, Qt::ControlModifier, "", 3, {}},
      {Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)), 0x82, {}},
      {Qt::Key_Up, Qt::NoModifier, "", -1, "\x1b[A"},
      {Qt::Key_Left, Qt::NoModifier, "", -1, "\x1b[D"},
      {Qt::Key_Delete, Qt::NoModifier, "", -1, "\x7f"},
      {Qt::Key_F1, Qt::ShiftModifier, "", -1, {}},
  };
  for (const Case& c : cases) {
    int code = -1;
    QByteArray sequence;
    int down = 0;
    // The connections are made per case and dropped at its end, so no lambda outlives the locals
    // it captures.
    auto a = QObject::connect(&term, &TerminalWidget::keyPressed, [&](int& k) { code = k; });
    auto b = QObject::connect(&term, &TerminalWidget::keySequence, [&](const QByteArray& s) { sequence = s; });
    auto d = QObject::connect(&term, &TerminalWidget::keyDown, [&](int key, Qt::KeyboardModifiers m) {
      if (key == c.key && m == c.mods) ++down;
    });
    QKeyEvent event(QEvent::KeyPress, c.key, c.mods, c.text);
    // sendEvent delivers at once, so the captured values can be checked right after.
    QApplication::sendEvent(&term, &event);
    EXPECT_EQ(code, c.code) << c.key;
    EXPECT_EQ(sequence, c.sequence) << c.key;
    EXPECT_EQ(down, 1) << c.key;
    QObject::disconnect(a);
    QObject::disconnect(b);
    QObject::disconnect(d);
  }
}

TEST_F(TerminalTest, MouseDragSelectsTextAcrossLines) {
  term.Disp("Sector  : 190\r\nWarps   : 39 - 79\r\nCommand");
  term.resize(term.sizeHint());
  const QSize cell = term.cellSize();
  // Centre of a cell in viewport coordinates, away from cell edges.
  auto at = [&](int col, int row) { return QPointF((col + 0.5) * cell.width(), (row + 0.5) * cell.height()); };
  QWidget* view = term.viewport();
  auto send = [&](QEvent::Type type, QPointF pos, Qt::MouseButtons buttons) {
    // The changing button is always the left one; buttons gives what is held, and release passes
    // NoButton.
    QMouseEvent event(type, pos, view->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
  // Column 10 of row 0 is the '1' of "190"; column 11 of row 1 is the '9' of "39". The end cell is
  // included, rows are joined with CRLF and row 0's padding is dropped.
  send(QEvent::MouseButtonPress, at(10, 0), Qt::LeftButton);
  send(QEvent::MouseMove, at(5, 1), Qt::LeftButton);
  send(QEvent::MouseMove, at(11, 1), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, at(11, 1), Qt::NoButton);
  EXPECT_EQ(term.selectedText(), QString("190\r\nWarps   : 39"));
  // The numbered kSelectedText reading matches selectedText.
  EXPECT_EQ(term.numbered(TerminalWidget::kSelectedText).toString(), term.selectedText());

  // Dragging backwards selects the same way; a click without a drag selects nothing.
  send(QEvent::MouseButtonPress, at(6, 2), Qt::LeftButton);
  send(QEvent::MouseMove, at(0, 2), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, at(0, 2), Qt::NoButton);
  EXPECT_EQ(term.selectedText(), QString("Command"));
  // Press and release on the same cell clear the selection.
  send(QEvent::MouseButtonPress, at(3, 0), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, at(3, 0), Qt::NoButton);
  EXPECT_EQ(term.selectedText(), QString());

  // A double-click takes the word under the pointer.
  send(QEvent::MouseButtonDblClick, at(11, 1), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, at(11, 1), Qt::NoButton);
  EXPECT_EQ(term.selectedText(), QString("39"));
  send(QEvent::MouseButtonDblClick, at(0, 0), Qt::LeftButton);
  EXPECT_EQ(term.selectedText(), QString("Sector"));
}

TEST_F(TerminalTest, ScrolledBackViewShowsHistoryLines) {
  term.setRows(3);
  term.setHistoryLines(10);
  // Six lines on three rows send h0 to h2 into history.
  term.Disp("h0\r\nh1\r\nh2\r\ns0\r\ns1\r\ns2");
  ASSERT_EQ(term.historyCount(), 3);
  term.resize(term.sizeHint());
  // A value of 1 skips h0, so view rows 0 to 2 hold h1, h2 and s0.
  term.verticalScrollBar()->setValue(1);  // view rows: h1, h2, s0
  const QSize cell = term.cellSize();
  QWidget* view = term.viewport();
  auto send = [&](QEvent::Type type, int col, int row, Qt::MouseButtons buttons) {
    const QPointF pos((col + 0.5) * cell.width(), (row + 0.5) * cell.height());
    QMouseEvent event(type, pos, view->mapToGlobal(pos), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &event);
  };
  // View row 0 column 0 to view row 2 column 1 covers h1, h2 and both characters of s0.
  send(QEvent::MouseButtonPress, 0, 0, Qt::LeftButton);
  send(QEvent::MouseMove, 1, 2, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, 1, 2, Qt::NoButton);
  EXPECT_EQ(term.selectedText(), QString("h1\r\nh2\r\ns0"));
  // The selection stays on its lines when more text scrolls the screen.
  term.Disp("\r\ns3");
  EXPECT_EQ(term.selectedText(), QString("h1\r\nh2\r\ns0"));
}

TEST_F(TerminalTest, ColoursFollowTheBbsPalette) {
  struct Case {
    const char* text;  // one cell drawn at the top left
    QRgb expected;
  };
  // Full blocks (0xDB) show the foreground and spaces the background: default grey AA, bold gives
  // white, colour 33 draws AA5500, bold does not brighten background 44, reverse paints a space in
  // the grey, and 95 gives bright magenta.
  const Case cases[] = {
      {"\x1b[0m\xDB", 0xFFAAAAAA},    {"\x1b[1m\xDB", 0xFFFFFFFF},     {"\x1b[31m\xDB", 0xFFAA0000},
      {"\x1b[1;31m\xDB", 0xFFFF5555}, {"\x1b[1;30m\xDB", 0xFF555555},  {"\x1b[33m\xDB", 0xFFAA5500},
      {"\x1b[44m ", 0xFF0000AA},      {"\x1b[1;44m ", 0xFF0000AA},     {"\x1b[7m ", 0xFFAAAAAA},
      {"\x1b[0m ", 0xFF000000},       {"\x1b[36;1m\xDB", 0xFF55FFFF},  {"\x1b[95m\xDB", 0xFFFF55FF},
  };
  term.resize(term.sizeHint());
  const QSize cell = term.cellSize();
  for (const Case& c : cases) {
    term.setScreenText("");
    term.Disp(c.text);
    // The grab renders the viewport; the centre of cell (0, 0) is sampled.
    const QImage image = term.viewport()->grab().toImage();
    const QRgb pixel = image.pixel(cell.width() / 2, cell.height() / 2);
    // c.text + 2 skips ESC and '[' so the failure message shows the parameters.
    EXPECT_EQ(pixel, c.expected) << c.text + 2;
  }
  // The cursor shows as a block in the text colour.
  term.setScreenText("");
  // After clearing, the cursor sits at (0, 0) and fills its cell in the default grey.
  const QImage image = term.viewport()->grab().toImage();
  EXPECT_EQ(image.pixel(cell.width() / 2, cell.height() / 2), 0xFFAAAAAA);
}

TEST_F(TerminalTest, NumberedSettingsMapOntoMembers) {
  QTemporaryDir dir;
  // These numbers read back the value they were given.
  term.setNumbered(TerminalWidget::kSetting70, 2);
  term.setNumbered(TerminalWidget::kSetting36, 4);
  term.setNumbered(TerminalWidget::kRows, 30);
  term.setNumbered(TerminalWidget::kHistoryLines, 300);
  term.setNumbered(TerminalWidget::kCaptureFile, dir.filePath("c.txt"));
  // A QByteArray goes to the screen as raw bytes, so 0xC4 stays 0xC4.
  term.setNumbered(TerminalWidget::kWrite, QByteArray("\x1b[2;1Hbytes\xC4"));
  // A QString is turned into CP437, so U+2500 appears as the byte 0xC4.
  term.setNumbered(TerminalWidget::kWrite, QString("\r\ntext\u2500"));
  EXPECT_EQ(term.numbered(TerminalWidget::kSetting70).toInt(), 2);
  EXPECT_EQ(term.numbered(TerminalWidget::kSetting36).toInt(), 4);
  EXPECT_EQ(term.Rows(), 30);
  EXPECT_EQ(term.numbered(TerminalWidget::kRows).toInt(), 30);
  EXPECT_EQ(term.historyLines(), 300);
  EXPECT_EQ(term.numbered(TerminalWidget::kCaptureFile).toString(), dir.filePath("c.txt"));
  EXPECT_EQ(Line(term, 1), "bytes\xC4");
  EXPECT_EQ(Line(term, 2), "text\xC4");
  EXPECT_EQ(term.numbered(TerminalWidget::kScreenText).toByteArray(), term.screenText());
  // A null QString through kScreenText clears the screen.
  term.setNumbered(TerminalWidget::kScreenText, QString());
  EXPECT_EQ(Line(term, 1), "");
  // An empty path stops capture; the file then holds both writes, the QString one already as CP437
  // bytes.
  term.setNumbered(TerminalWidget::kCaptureFile, QString());
  EXPECT_EQ(ReadFile(dir.filePath("c.txt")), QByteArray("\x1b[2;1Hbytes\xC4\r\ntext\xC4"));
  // An unknown number returns an invalid QVariant rather than failing.
  EXPECT_FALSE(term.numbered(999).isValid());
}

TEST_F(TerminalTest, RealGameTextShowsItsLines) {
  // The directory comes from the MORVA_CAPTURES_DIR macro supplied at build time.
  QFile file(QStringLiteral(MORVA_CAPTURES_DIR) +
             "/mrdon_twist_integration__parsing__quick_stats.script.server-cp437.bin");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  TerminalWidget chunked;
  term.Disp(bytes);
  // Seven-byte chunks split the sequences and CP437 bytes at many points; the result must match
  // the single write.
  for (qsizetype i = 0; i < bytes.size(); i += 7) chunked.Disp(bytes.mid(i, 7));
  const QByteArray screen = term.screenText();
  // The string breaks after each \xB3 so that the C and F that follow are not read as hex digits
  // of the escape.
  EXPECT_TRUE(screen.contains(" Sect 286\xB3Turns 20,000\xB3" "Creds 374,916\xB3" "Figs 2,500")) << screen.toStdString();
  EXPECT_TRUE(screen.contains("Command [TL=00:00:00]:[286] (?=Help)? : "));
  EXPECT_EQ(chunked.screenText(), screen);
}

TEST_F(TerminalTest, FontSizeRuleByScreenWidth) {
  // The font size is chosen from the screen width: 640 gives 7 points, 1920 gives 9, and the font
  // is not bold.
  EXPECT_EQ(TerminalWidget::fontForScreenWidth(640).pointSize(), 7);
  EXPECT_EQ(TerminalWidget::fontForScreenWidth(1920).pointSize(), 9);
  EXPECT_FALSE(TerminalWidget::fontForScreenWidth(1920).bold());
  QFont big = TerminalWidget::defaultFont();
  big.setPointSize(20);
  const QSize small = term.cellSize();
  // A larger font gives taller cells.
  term.setTerminalFont(big);
  EXPECT_GT(term.cellSize().height(), small.height());
  // The program asks for "Terminal"; whatever the system makes of that, cells stay aligned.
  term.setTerminalFont(QFont(QStringLiteral("Terminal"), 9));
  // Whatever family the system picks, the font in use is fixed pitch and keeps the asked point
  // size.
  EXPECT_TRUE(QFontInfo(term.terminalFont()).fixedPitch());
  EXPECT_EQ(term.terminalFont().pointSize(), 9);
  // Asking for a proportional family still ends with a fixed-pitch font.
  term.setTerminalFont(QFont(QStringLiteral("DejaVu Sans"), 11));
  EXPECT_TRUE(QFontInfo(term.terminalFont()).fixedPitch());
}

}  // namespace

int main(int argc, char** argv) {
  // The QApplication must exist before the fixtures build any widget; it sees argv before
  // InitGoogleTest does.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
