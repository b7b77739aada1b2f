// The libvterm side of the terminal: feeding it the game's CP437 text, its callbacks, the
// scroll-back history and reading the screen back as CP437.
#include "terminal_widget_p.h"

#include "cp437.h"

namespace morva {
namespace {

// Only the cell's first code point is read. An empty cell and the right half of a double-width
// character both become a space, so each column yields exactly one byte. A code point that CP437
// lacks (UnicodeToCp437 returns a negative value) becomes '?'.
char CellByte(const VTermScreenCell& cell) {
  const uint32_t ch = cell.chars[0];
  if (ch == 0 || ch == kWideContinuation) return ' ';
  const int byte = UnicodeToCp437(ch);
  return byte < 0 ? '?' : static_cast<char>(byte);
}

// Discards every byte that libvterm would send back.
void OnOutput(const char*, size_t, void*) {
  // Answers to terminal queries are the session's business, not the screen's.
}

}  // namespace

// libvterm's end_row is exclusive, hence the -1. For example, start_row 3 and end_row 5 mark rows
// 3 and 4. markRows clamps the range to dirtyRows.
int TerminalWidget::Private::onDamage(VTermRect rect, void* user) {
  auto* d = static_cast<Private*>(user);
  d->markRows(rect.start_row, rect.end_row - 1);
  return 1;
}

// Both rows are marked, so the cursor is erased where it was and drawn where it now is. When the
// two rows are the same, the row is simply marked twice.
int TerminalWidget::Private::onMoveCursor(VTermPos pos, VTermPos oldpos, int visible, void* user) {
  auto* d = static_cast<Private*>(user);
  d->markRows(oldpos.row, oldpos.row);
  d->markRows(pos.row, pos.row);
  d->cursor = pos;
  d->cursorVisible = visible != 0;
  return 1;
}

// Only cursor visibility is acted on, and the cursor's row is marked so the change gets painted.
// Every other property is accepted and ignored.
int TerminalWidget::Private::onSetTermProp(VTermProp prop, VTermValue* value, void* user) {
  auto* d = static_cast<Private*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) {
    d->cursorVisible = value->boolean != 0;
    d->markRows(d->cursor.row, d->cursor.row);
  }
  return 1;
}

// Only sets a flag. writeToScreen emits bell() once libvterm has finished the whole write, so
// several BELs in one write give a single signal.
int TerminalWidget::Private::onBell(void* user) {
  static_cast<Private*>(user)->bellPending = true;
  return 1;
}

// pushed is counted even when historyMax is 0, so the line numbers used by selections stay
// consistent. trimHistory then drops the oldest lines. For example, 250 held lines with historyMax
// 250: the push makes 251, one line leaves the front, and dropped becomes 1.
int TerminalWidget::Private::onPushLine(int cols, const VTermScreenCell* cells, void* user) {
  auto* d = static_cast<Private*>(user);
  ++d->pushed;
  if (d->historyMax <= 0) return 1;
  d->history.emplace_back(cells, cells + cols);
  d->trimHistory();
  return 1;
}

// Returning 0 tells libvterm there is no line to pull back. A line stored narrower than the
// current width is padded with blank cells: stored at 80 columns and pulled into 100, columns
// 80..99 are blank. Decrementing pushed keeps screen row r at line number pushed + r.
int TerminalWidget::Private::onPopLine(int cols, VTermScreenCell* cells, void* user) {
  auto* d = static_cast<Private*>(user);
  if (d->history.empty()) return 0;
  const auto& line = d->history.back();
  const VTermScreenCell blank = d->blankCell();
  for (int c = 0; c < cols; ++c) cells[c] = c < static_cast<int>(line.size()) ? line[c] : blank;
  d->history.pop_back();
  --d->pushed;
  return 1;
}

// C++ designated initialisers must follow the member order of VTermScreenCallbacks. Members not
// named here are null.
const VTermScreenCallbacks TerminalWidget::Private::kCallbacks = {
    .damage = &onDamage,
    .moverect = nullptr,  // libvterm repaints moved areas through damage instead
    .movecursor = &onMoveCursor,
    .settermprop = &onSetTermProp,
    .bell = &onBell,
    .resize = nullptr,
    .sb_pushline = &onPushLine,
    .sb_popline = &onPopLine,
};

// dirtyRows is sized before the callbacks are attached, so damage from the reset can be recorded.
// The reset comes last, so the screen starts in the palette and default colours set above.
void TerminalWidget::Private::openScreen() {
  vt = vterm_new(rows, cols);
  // UTF-8 mode matches writeToScreen, which turns CP437 high bytes into UTF-8.
  vterm_set_utf8(vt, 1);
  vterm_output_set_callback(vt, &OnOutput, nullptr);
  screen = vterm_obtain_screen(vt);
  state = vterm_obtain_state(vt);
  for (int i = 0; i < 16; ++i) {
    VTermColor color;
    vterm_color_rgb(&color, qRed(kPalette16[i]), qGreen(kPalette16[i]), qBlue(kPalette16[i]));
    vterm_state_set_palette_color(state, i, &color);
  }
  const QRgb fgRgb = kPalette16[kDefaultForeground];
  const QRgb bgRgb = kPalette16[kDefaultBackground];
  VTermColor fg, bg;
  vterm_color_rgb(&fg, qRed(fgRgb), qGreen(fgRgb), qBlue(fgRgb));
  vterm_color_rgb(&bg, qRed(bgRgb), qGreen(bgRgb), qBlue(bgRgb));
  vterm_state_set_default_colors(state, &fg, &bg);
  dirtyRows.assign(rows, 0);
  vterm_screen_set_callbacks(screen, &kCallbacks, this);
  vterm_screen_reset(screen, 1);
}

// The caller must already have changed rows or cols, and for rows also dirtyRows. vterm_set_size
// may push or pop lines through the callbacks. The repaint is flushed at once, and auto-size runs
// last so its hint uses the new grid.
void TerminalWidget::Private::resizeScreen(bool stick) {
  dropped = 0;  // only lines the resize itself pushes out may move a scrolled-back view
  vterm_set_size(vt, rows, cols);
  vterm_screen_flush_damage(screen);
  q->updateScrollBar(stick);
  fullRepaint = true;
  q->flushRepaint();
  q->applyAutoSize();
}

// With historyMax 0 the history is emptied completely. Callers zero dropped beforehand, so it
// tells them whether the scroll range changed.
void TerminalWidget::Private::trimHistory() {
  while (static_cast<int>(history.size()) > historyMax) {
    history.pop_front();
    ++dropped;
  }
}

// A zeroed cell has chars[0] == 0, which CellByte reads as a space.
VTermScreenCell TerminalWidget::Private::blankCell() const {
  VTermScreenCell cell{};
  cell.width = 1;
  vterm_state_get_default_colors(state, &cell.fg, &cell.bg);
  return cell;
}

// The cell of a line given relative to screen row 0 (negative: history); blank when absent.
VTermScreenCell TerminalWidget::Private::cellAt(int rel, int col) const {
  if (rel >= 0) {
    VTermScreenCell cell{};
    cell.width = 1;
    vterm_screen_get_cell(screen, VTermPos{rel, col}, &cell);
    return cell;
  }
  // rel -1 is the newest history line. For example, with 10 lines held, rel -3 gives index 7. A
  // rel below -size, or a column beyond the stored width, falls through to a blank cell.
  const int index = static_cast<int>(history.size()) + rel;
  if (index >= 0) {
    const auto& line = history[index];
    if (col < static_cast<int>(line.size())) return line[col];
  }
  return blankCell();
}

void TerminalWidget::writeToScreen(const char* bytes, size_t length) {
  using Scan = Private::Scan;
  // The buffer lives in Private, so its capacity is reused from call to call. For 100 input bytes
  // it reserves 125; runs of high bytes can still make it grow.
  std::string& out = d_->converted;
  out.clear();
  out.reserve(length + length / 4);
  for (size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    // Leaving the scanner in Ground means a high byte ends any sequence being tracked.
    if (b >= 0x80) {
      // libvterm reads UTF-8; the game writes CP437.
      AppendUtf8(out, Cp437ToUnicode(b));
      d_->scan = Scan::Ground;
      continue;
    }
    out += static_cast<char>(b);
    // The byte has already been appended, so libvterm's own parser aborts as well.
    if (b == 0x18 || b == 0x1A) {  // CAN and SUB abort a sequence
      d_->scan = Scan::Ground;
      continue;
    }
    // The scan state persists in Private, so an ESC[2J split across two Disp calls is still
    // caught.
    switch (d_->scan) {
      case Scan::Ground:
        if (b == 0x1B) d_->scan = Scan::Escape;
        break;
      case Scan::Escape:
        if (b == '[') {
          d_->scan = Scan::Csi;
          d_->csiParams.clear();
        } else if (b != 0x1B && b >= 0x20) {
          d_->scan = Scan::Ground;
        }
        break;
      case Scan::Csi:
        if (b >= 0x40 && b <= 0x7E) {
          // Only parameters exactly "2" trigger this. ESC[2J becomes ESC[2J ESC[H, while ESC[J and
          // ESC[0J pass through unchanged.
          if (b == 'J' && d_->csiParams == "2") out += "\x1b[H";
          d_->scan = Scan::Ground;
        } else if (b == 0x1B) {
          d_->scan = Scan::Escape;
        } else if (b >= 0x20 && d_->csiParams.size() < 32) {
          d_->csiParams += static_cast<char>(b);
        }
        break;
    }
  }

  // These values are read before libvterm runs. When the history is full, a push plus a drop
  // leaves its size unchanged, so dropped and pushed are what reveal the shift.
  const bool stick = d_->atBottom();
  const size_t historyBefore = d_->history.size();
  const qint64 pushedBefore = d_->pushed;
  d_->dropped = 0;
  vterm_input_write(d_->vt, out.data(), out.size());
  vterm_screen_flush_damage(d_->screen);
  if (d_->history.size() != historyBefore || d_->dropped != 0 || d_->pushed != pushedBefore) {
    updateScrollBar(stick);
    // A scrolled-back view shows history rows that have moved, so every row repaints, not only the
    // damaged screen rows.
    if (!stick) d_->fullRepaint = true;
  }
  // The timer is single-shot and only started when idle, so a burst of writes within
  // kRepaintDelayMs is painted once.
  if (!d_->repaintTimer.isActive()) d_->repaintTimer.start();
  if (d_->bellPending) {
    d_->bellPending = false;
    emit bell();
  }
}

QByteArray TerminalWidget::screenText() const {
  QByteArray text;
  // At 80x25 the reserve is 81 * 25 = 2025 bytes. The live screen is read, not the scrolled view.
  text.reserve((d_->cols + 1) * d_->rows);
  VTermScreenCell cell;
  for (int r = 0; r < d_->rows; ++r) {
    for (int c = 0; c < d_->cols; ++c) {
      vterm_screen_get_cell(d_->screen, VTermPos{r, c}, &cell);
      text += CellByte(cell);
    }
    text += '\r';
  }
  return text;
}

void TerminalWidget::setScreenText(const QByteArray& text) {
  if (text.isEmpty()) {
    // This goes through writeToScreen rather than Disp, so nothing reaches the capture file.
    static constexpr char kClear[] = "\x1b[0m\x1b[2J\x1b[H";
    writeToScreen(kClear, sizeof kClear - 1);
    return;
  }
  const QByteArray current = screenText();
  // If current is 2025 bytes and text is current + "hi", only "hi" is written.
  const QByteArray shown = text.startsWith(current) ? text.mid(current.size()) : text;
  if (!shown.isEmpty()) writeToScreen(shown.constData(), static_cast<size_t>(shown.size()));
}

int TerminalWidget::historyLines() const { return d_->historyMax; }

void TerminalWidget::setHistoryLines(int lines) {
  // For example, -5 clamps to 0, which empties the history.
  d_->historyMax = std::clamp(lines, 0, kMaxHistory);
  const bool stick = d_->atBottom();
  d_->dropped = 0;
  d_->trimHistory();
  if (d_->dropped) {
    updateScrollBar(stick);
    viewport()->update();
  }
}

int TerminalWidget::historyCount() const { return static_cast<int>(d_->history.size()); }

QByteArray TerminalWidget::historyLine(int index) const {
  QByteArray text;
  if (index < 0 || index >= historyCount()) return text;
  // The result has the width the line had when it was pushed, which may differ from the current
  // cols.
  for (const VTermScreenCell& cell : d_->history[index]) text += CellByte(cell);
  return text;
}

}  // namespace morva
