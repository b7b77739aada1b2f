// Keys, the mouse and the selection it makes.
#include "terminal_widget_p.h"

#include "cp437.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>

namespace morva {

bool TerminalWidget::focusNextPrevChild(bool) {
  // Qt calls this for Tab and Backtab; returning false keeps focus here so keyPressEvent can send
  // code 9.
  return false;  // Tab belongs to the game
}

void TerminalWidget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  // keyDown fires for every key, including the Shift+Page keys that are then handled only here.
  emit keyDown(key, mods);
  event->accept();

  if ((mods & Qt::ShiftModifier) && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
    QScrollBar* bar = verticalScrollBar();
    // Scrolls the history by one page less a row, at least 1; with 25 rows that is 24 lines.
    bar->setValue(bar->value() + (key == Qt::Key_PageUp ? -1 : 1) * std::max(1, d_->rows - 1));
    return;
  }

  const char* sequence = nullptr;
  switch (key) {
    case Qt::Key_Up: sequence = "\x1b[A"; break;
    case Qt::Key_Down: sequence = "\x1b[B"; break;
    case Qt::Key_Right: sequence = "\x1b[C"; break;
    case Qt::Key_Left: sequence = "\x1b[D"; break;
    case Qt::Key_Home: sequence = "\x1b[H"; break;
    case Qt::Key_End: sequence = "\x1b[K"; break;
    case Qt::Key_Insert: sequence = "\x1b[@"; break;
    case Qt::Key_Delete: sequence = "\x7f"; break;
    case Qt::Key_PageUp: sequence = "\x1b[V"; break;
    case Qt::Key_PageDown: sequence = "\x1b[U"; break;
    default: break;
  }
  if (sequence) {
    // Any key sent to the game returns the view to the live screen first.
    scrollToBottom();
    emit keySequence(QByteArray(sequence));
    return;
  }

  int code = -1;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: code = 13; break;
    case Qt::Key_Backspace: code = 8; break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: code = 9; break;
    case Qt::Key_Escape: code = 27; break;
    default: break;
  }
  // Ctrl+letter gives a control code: Ctrl+C is 'C' - 'A' + 1 = 3. With Alt also held, the key
  // falls through to its typed text instead.
  if (code < 0 && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A &&
      key <= Qt::Key_Z) {
    code = key - Qt::Key_A + 1;
  }
  if (code < 0) {
    const QList<uint> chars = event->text().toUcs4();
    // Only a single typed code point is sent; characters CP437 lacks give -1 and the key is
    // dropped.
    if (chars.size() == 1) code = UnicodeToCp437(chars.front());
  }
  if (code < 0) return;
  scrollToBottom();
  emit keyPressed(code);
}

void TerminalWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const auto [col, rel] = d_->cellUnder(event->position().toPoint());
  const bool had = d_->hasSelection;
  // Lines are numbered as pushed plus the screen-relative row, the same numbering selectedText and
  // isSelected use.
  d_->anchorLine = d_->endLine = d_->pushed + rel;
  d_->anchorCol = d_->endCol = col;
  d_->selecting = true;
  // A click alone selects nothing until the mouse reaches another cell; the repaint only clears an
  // earlier selection.
  d_->hasSelection = false;
  if (had) viewport()->update();
}

void TerminalWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!d_->selecting) return;
  QPoint pos = event->position().toPoint();
  // Only y is clamped, so dragging above or below the viewport still picks the top or bottom row.
  pos.setY(std::clamp(pos.y(), 0, std::max(0, viewport()->height() - 1)));
  const auto [col, rel] = d_->cellUnder(pos);
  const qint64 line = d_->pushed + rel;
  // Skips the repaint when the end cell has not changed.
  if (line == d_->endLine && col == d_->endCol && d_->hasSelection) return;
  d_->endLine = line;
  d_->endCol = col;
  d_->hasSelection = d_->endLine != d_->anchorLine || d_->endCol != d_->anchorCol;
  viewport()->update();
}

void TerminalWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && d_->selecting) {
    // The release position goes through the move logic once more so it counts before dragging
    // ends.
    mouseMoveEvent(event);
    d_->selecting = false;
    return;
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void TerminalWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mouseDoubleClickEvent(event);
    return;
  }
  const auto [col, rel] = d_->cellUnder(event->position().toPoint());
  // A word is a run of cells that are non-empty, not spaces and not wide-character continuations.
  auto isWordCell = [&](int c) {
    const uint32_t ch = d_->cellAt(rel, c).chars[0];
    return ch != 0 && ch != ' ' && ch != kWideContinuation;
  };
  // Dragging stops here, so later move events cannot change the word selection.
  d_->selecting = false;
  if (!isWordCell(col)) return;
  int first = col;
  int last = col;
  while (first > 0 && isWordCell(first - 1)) --first;
  while (last < d_->cols - 1 && isWordCell(last + 1)) ++last;
  d_->anchorLine = d_->endLine = d_->pushed + rel;
  d_->anchorCol = first;
  d_->endCol = last;
  d_->hasSelection = true;
  viewport()->update();
}

QString TerminalWidget::selectedText() const {
  if (!d_->hasSelection) return {};
  qint64 l0, l1;
  int c0, c1;
  d_->normalisedSelection(l0, c0, l1, c1);
  QStringList lines;
  for (qint64 line = l0; line <= l1; ++line) {
    // Lines with no stored content are skipped and produce no line in the result.
    if (!d_->lineExists(line)) continue;
    const int rel = static_cast<int>(line - d_->pushed);
    const int from = line == l0 ? c0 : 0;
    const int to = line == l1 ? c1 : d_->cols - 1;
    std::u32string chars;
    for (int c = from; c <= to && c < d_->cols; ++c) {
      const VTermScreenCell cell = d_->cellAt(rel, c);
      // A wide character is taken once, empty cells read as spaces, and trailing spaces are
      // trimmed per line.
      if (cell.chars[0] == kWideContinuation) continue;
      chars += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    }
    while (!chars.empty() && chars.back() == U' ') chars.pop_back();
    lines << QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
  }
  return lines.join(QStringLiteral("\r\n"));
}

void TerminalWidget::clearSelection() {
  // Nothing to clear means no repaint.
  if (!d_->hasSelection && !d_->selecting) return;
  d_->hasSelection = false;
  d_->selecting = false;
  viewport()->update();
}

}  // namespace morva
