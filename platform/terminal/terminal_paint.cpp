// Drawing the cells, the scroll bar over the history and the batching of repaints.
#include "terminal_widget_p.h"

#include <QPaintEvent>
#include <QPainter>

namespace morva {
namespace {

// Maps a 256-colour index: 0 to 15 come from kPalette16, 16 to 231 form a 6×6×6 cube, and 232 to
// 255 are greys. Index 196 gives i = 180 and steps (5, 0, 0), which is (255, 0, 0). The greys run
// from 8 at index 232 to 238 at index 255.
QRgb PaletteColor(int index) {
  if (index < 16) return kPalette16[index];
  if (index < 232) {
    static constexpr int kSteps[6] = {0, 95, 135, 175, 215, 255};
    const int i = index - 16;
    return qRgb(kSteps[i / 36], kSteps[(i / 6) % 6], kSteps[i % 6]);
  }
  const int grey = 8 + 10 * (index - 232);
  return qRgb(grey, grey, grey);
}

// One colour of a cell; bold brightens the eight dark colours, as ANSI-BBS terminals do.
QRgb ResolveColor(const VTermColor& color, bool bold, int defaultIndex) {
  int index = -1;
  // defaultIndex decides whether the foreground or the background default test applies.
  if ((defaultIndex == kDefaultForeground && VTERM_COLOR_IS_DEFAULT_FG(&color)) ||
      (defaultIndex == kDefaultBackground && VTERM_COLOR_IS_DEFAULT_BG(&color))) {
    index = defaultIndex;
  } else if (VTERM_COLOR_IS_INDEXED(&color)) {
    index = color.indexed.idx;
  } else {
    const QRgb rgb = qRgb(color.rgb.red, color.rgb.green, color.rgb.blue);
    // A direct RGB colour is brightened only when bold is set and it exactly equals one of the
    // eight dark palette entries.
    for (int i = 0; i < 8 && bold; ++i) {
      if (kPalette16[i] == rgb) return kPalette16[i + 8];
    }
    return rgb;
  }
  // Bold moves indexed colours 0 to 7 up to 8 to 15, so 1 becomes 9.
  if (bold && index < 8) index += 8;
  return PaletteColor(index);
}

struct CellLook {
  char32_t ch = ' ';
  QRgb fg = kPalette16[kDefaultForeground];
  QRgb bg = kPalette16[kDefaultBackground];
  bool underline = false;
};

CellLook Look(const VTermScreenCell& cell) {
  CellLook look;
  // Empty cells and wide-character continuations are drawn as blanks.
  look.ch = (cell.chars[0] == 0 || cell.chars[0] == kWideContinuation) ? U' ' : cell.chars[0];
  // Only foreground text is brightened by bold; backgrounds keep their colour.
  look.fg = ResolveColor(cell.fg, cell.attrs.bold, kDefaultForeground);
  look.bg = ResolveColor(cell.bg, false, kDefaultBackground);
  look.underline = cell.attrs.underline != 0;
  // Reverse is applied after resolving, so a bold-brightened foreground becomes the background.
  if (cell.attrs.reverse) std::swap(look.fg, look.bg);
  return look;
}

}  // namespace

void TerminalWidget::updateScrollBar(bool stickToBottom) {
  QScrollBar* bar = verticalScrollBar();
  const int oldValue = bar->value();
  const int count = static_cast<int>(d_->history.size());
  // This flag makes scrollContentsBy skip its repaint while the range and value are being reset.
  d_->adjustingScroll = true;
  bar->setPageStep(d_->rows);
  // Values run from 0 to the history size; the maximum is the live screen, which atBottom and
  // scrollToBottom rely on.
  bar->setRange(0, count);
  // When not at the bottom, the old value moves back by d_->dropped, clamped at 0.
  bar->setValue(stickToBottom ? count : std::max(0, oldValue - d_->dropped));
  d_->adjustingScroll = false;
}

void TerminalWidget::scrollToBottom() {
  QScrollBar* bar = verticalScrollBar();
  // Setting the value only when it differs avoids a needless scroll and repaint.
  if (bar->value() != bar->maximum()) bar->setValue(bar->maximum());
}

void TerminalWidget::scrollContentsBy(int, int) {
  // While following the live screen, rows are repainted from libvterm's damage instead.
  if (!d_->adjustingScroll) viewport()->update();
}

void TerminalWidget::flushRepaint() {
  d_->repaintTimer.stop();
  // A full repaint is used when one is requested or when the view is scrolled back; either way
  // every dirty flag is cleared.
  if (d_->fullRepaint || !d_->atBottom()) {
    d_->fullRepaint = false;
    std::fill(d_->dirtyRows.begin(), d_->dirtyRows.end(), 0);
    viewport()->update();
    return;
  }
  QRegion region;
  const int width = viewport()->width();
  for (int r = 0; r < d_->rows; ++r) {
    if (!d_->dirtyRows[r]) continue;
    d_->dirtyRows[r] = 0;
    // Each dirty row becomes a full-width strip; with cellH 16, row 3 covers y 48 to 63.
    region += QRect(0, r * d_->cellH, width, d_->cellH);
  }
  if (!region.isEmpty()) viewport()->update(region);
}

void TerminalWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect area = event->rect();
  painter.fillRect(area, QColor::fromRgb(kPalette16[kDefaultBackground]));
  painter.setFont(d_->font);

  const int cellW = d_->cellW;
  const int cellH = d_->cellH;
  const int top = d_->topRelative();
  const bool live = d_->atBottom();
  // Only rows meeting the exposed rectangle are drawn; with cellH 16, area y 40 to 79 gives rows 2
  // to 4.
  const int firstRow = std::max(0, area.top() / cellH);
  // The last row is also limited so that the relative row top + v never passes the live screen's
  // last row.
  const int lastRow = std::min(area.bottom() / cellH, d_->rows - 1 - top);
  std::vector<CellLook> looks(d_->cols);

  for (int v = firstRow; v <= lastRow; ++v) {
    const int rel = top + v;
    if (rel >= d_->rows) break;
    const qint64 line = d_->pushed + rel;
    const int y = v * cellH;
    for (int c = 0; c < d_->cols; ++c) {
      const VTermScreenCell cell = d_->cellAt(rel, c);
      CellLook look = Look(cell);
      const bool cursorHere = live && d_->cursorVisible && rel == d_->cursor.row && c == d_->cursor.col;
      // The cursor and the selection each invert the colours, so a selected cursor cell shows
      // normal colours.
      if (cursorHere != d_->isSelected(line, c)) std::swap(look.fg, look.bg);
      looks[c] = look;
    }
    // Backgrounds, in runs of one colour.
    for (int c = 0; c < d_->cols;) {
      int end = c + 1;
      while (end < d_->cols && looks[end].bg == looks[c].bg) ++end;
      // The area was already filled with the default background, so only other colours are
      // painted.
      if (looks[c].bg != kPalette16[kDefaultBackground]) {
        painter.fillRect(QRect(c * cellW, y, (end - c) * cellW, cellH), QColor::fromRgb(looks[c].bg));
      }
      c = end;
    }
    // Glyphs: block elements are filled so ANSI art has no gaps; ASCII runs are drawn in one
    // call when the font's advance is a whole number of pixels, otherwise cell by cell.
    for (int c = 0; c < d_->cols;) {
      const CellLook& look = looks[c];
      const int x = c * cellW;
      const QColor fg = QColor::fromRgb(look.fg);
      // The underline is one pixel below the baseline.
      if (look.underline) painter.fillRect(QRect(x, y + static_cast<int>(d_->ascent) + 1, cellW, 1), fg);
      switch (look.ch) {
        case U' ': ++c; continue;
        case U'\u2588': painter.fillRect(QRect(x, y, cellW, cellH), fg); ++c; continue;
        case U'\u2580': painter.fillRect(QRect(x, y, cellW, cellH / 2), fg); ++c; continue;
        // The lower half takes cellH - cellH/2, so with an odd cellH of 17 the halves are 8 and 9
        // and leave no gap.
        case U'\u2584': painter.fillRect(QRect(x, y + cellH / 2, cellW, cellH - cellH / 2), fg); ++c; continue;
        case U'\u258C': painter.fillRect(QRect(x, y, cellW / 2, cellH), fg); ++c; continue;
        case U'\u2590': painter.fillRect(QRect(x + cellW / 2, y, cellW - cellW / 2, cellH), fg); ++c; continue;
        case U'\u2591':
        case U'\u2592':
        case U'\u2593': {
          QColor shade = fg;
          // The three shade blocks are the foreground colour at 25, 50 and 75 percent opacity.
          shade.setAlphaF(look.ch == U'\u2591' ? 0.25 : look.ch == U'\u2592' ? 0.5 : 0.75);
          painter.fillRect(QRect(x, y, cellW, cellH), shade);
          ++c;
          continue;
        }
        default: break;
      }
      int end = c + 1;
      if (d_->integralAdvance && look.ch < 0x80) {
        // A run continues only through non-space ASCII cells with the same foreground and
        // underline; a space ends it, since spaces draw nothing.
        while (end < d_->cols && looks[end].ch < 0x80 && looks[end].ch != U' ' &&
               looks[end].fg == look.fg && !looks[end].underline == !look.underline)
          ++end;
      }
      std::u32string run;
      for (int k = c; k < end; ++k) run += looks[k].ch;
      painter.setPen(fg);
      // Text is placed on the baseline, one ascent below the row's top.
      painter.drawText(QPointF(x, y + d_->ascent),
                       QString::fromUcs4(run.data(), static_cast<qsizetype>(run.size())));
      c = end;
    }
  }
}

}  // namespace morva
