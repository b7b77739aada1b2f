// Internals of TerminalWidget shared by its source files: the widget's state, the libvterm
// screen it drives and the limits and colours they use. Not for use outside this folder.
#pragma once

#include "terminal_widget.h"

#include <QFile>
#include <QRgb>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <vterm.h>
}

namespace morva {

inline constexpr int kMaxRows = 500;
inline constexpr int kMaxColumns = 1000;
inline constexpr int kMaxHistory = 100000;
inline constexpr int kRepaintDelayMs = 10;
// libvterm's mark for the right half of a double-width character.
inline constexpr uint32_t kWideContinuation = 0xFFFFFFFFu;

// The classic CGA colours a BBS player expects; 8..15 are the bright forms used for bold.
inline constexpr QRgb kPalette16[16] = {
    0xFF000000, 0xFFAA0000, 0xFF00AA00, 0xFFAA5500, 0xFF0000AA, 0xFFAA00AA, 0xFF00AAAA, 0xFFAAAAAA,
    0xFF555555, 0xFFFF5555, 0xFF55FF55, 0xFFFFFF55, 0xFF5555FF, 0xFFFF55FF, 0xFF55FFFF, 0xFFFFFFFF,
};
inline constexpr int kDefaultForeground = 7;
inline constexpr int kDefaultBackground = 0;

struct TerminalWidget::Private {
  TerminalWidget* q = nullptr;
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
  VTermState* state = nullptr;
  int rows = 25;
  int cols = 80;
  int emulation = 2;
  int setting36 = 0;
  int setting70 = 0;
  bool autoSize = false;
  QSize hint;

  // Lines scrolled off the top, oldest first. `pushed` counts every line that ever left the
  // screen (minus those pulled back), so screen row r is line number pushed + r; the history
  // holds the line numbers pushed - history.size() .. pushed - 1. Selections use these numbers.
  int historyMax = 250;
  std::deque<std::vector<VTermScreenCell>> history;
  qint64 pushed = 0;
  int dropped = 0;  // history lines discarded during the current write
  bool bellPending = false;

  QFile capture;
  QString capturePath;

  QFont font;
  int cellW = 8;
  int cellH = 16;
  qreal ascent = 12;
  bool integralAdvance = false;

  std::vector<char> dirtyRows;
  bool fullRepaint = false;
  QTimer repaintTimer;
  bool adjustingScroll = false;

  VTermPos cursor{0, 0};
  bool cursorVisible = true;

  bool selecting = false;
  bool hasSelection = false;
  qint64 anchorLine = 0;
  int anchorCol = 0;
  qint64 endLine = 0;
  int endCol = 0;

  // A small scanner beside libvterm's parser: an ANSI-BBS screen homes the cursor on ESC[2J,
  // which libvterm (an xterm-style screen) does not.
  enum class Scan { Ground, Escape, Csi } scan = Scan::Ground;
  std::string csiParams;
  std::string converted;

  // terminal_screen.cpp: the libvterm side.
  void openScreen();                // creates the screen at rows x cols with the BBS colours
  void resizeScreen(bool stick);    // after rows or cols changed
  void trimHistory();               // drops the oldest lines beyond historyMax, counting them
  VTermScreenCell blankCell() const;  // a space in the default colours
  VTermScreenCell cellAt(int rel, int col) const;
  // libvterm screen callbacks; `user` is the Private.
  static int onDamage(VTermRect rect, void* user);
  static int onMoveCursor(VTermPos pos, VTermPos oldpos, int visible, void* user);
  static int onSetTermProp(VTermProp prop, VTermValue* value, void* user);
  static int onBell(void* user);
  static int onPushLine(int cols, const VTermScreenCell* cells, void* user);
  static int onPopLine(int cols, VTermScreenCell* cells, void* user);
  static const VTermScreenCallbacks kCallbacks;

  // The pixels around the cells: the frame and the scroll bar.
  QSize chrome() const {
    const int frame = 2 * q->frameWidth();
    return QSize(frame + q->verticalScrollBar()->sizeHint().width(), frame);
  }
  // The size that shows exactly rows x cols.
  QSize exactSize() const { return QSize(cols * cellW, rows * cellH) + chrome(); }

  void markRows(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, static_cast<int>(dirtyRows.size()) - 1);
    for (int r = first; r <= last; ++r) dirtyRows[r] = 1;
  }

  int topRelative() const {
    return q->verticalScrollBar()->value() - static_cast<int>(history.size());
  }
  // The column and the line (relative to screen row 0; negative: history) under a point.
  std::pair<int, int> cellUnder(QPoint pos) const {
    const int col = std::clamp(pos.x() / cellW, 0, cols - 1);
    const int rel = std::clamp(topRelative() + pos.y() / cellH, -static_cast<int>(history.size()), rows - 1);
    return {col, rel};
  }
  bool atBottom() const {
    const QScrollBar* bar = q->verticalScrollBar();
    return bar->value() >= bar->maximum();
  }

  bool lineExists(qint64 line) const {
    const qint64 rel = line - pushed;
    return rel >= -static_cast<qint64>(history.size()) && rel < rows;
  }

  void normalisedSelection(qint64& l0, int& c0, qint64& l1, int& c1) const {
    l0 = anchorLine, c0 = anchorCol, l1 = endLine, c1 = endCol;
    if (l1 < l0 || (l1 == l0 && c1 < c0)) {
      std::swap(l0, l1);
      std::swap(c0, c1);
    }
  }

  bool isSelected(qint64 line, int col) const {
    if (!hasSelection) return false;
    qint64 l0, l1;
    int c0, c1;
    normalisedSelection(l0, c0, l1, c1);
    if (line < l0 || line > l1) return false;
    if (line == l0 && col < c0) return false;
    if (line == l1 && col > c1) return false;
    return true;
  }
};

}  // namespace morva
