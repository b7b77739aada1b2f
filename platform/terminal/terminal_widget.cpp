#include "terminal_widget.h"

#include "cp437.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

extern "C" {
#include <vterm.h>
}

namespace morva {
namespace {

constexpr int kMaxRows = 500;
constexpr int kMaxColumns = 1000;
constexpr int kMaxHistory = 100000;
constexpr int kRepaintDelayMs = 10;
constexpr uint32_t kWideContinuation = 0xFFFFFFFFu;

// The classic CGA colours a BBS player expects; 8..15 are the bright forms used for bold.
constexpr QRgb kPalette16[16] = {
    0xFF000000, 0xFFAA0000, 0xFF00AA00, 0xFFAA5500, 0xFF0000AA, 0xFFAA00AA, 0xFF00AAAA, 0xFFAAAAAA,
    0xFF555555, 0xFFFF5555, 0xFF55FF55, 0xFFFFFF55, 0xFF5555FF, 0xFFFF55FF, 0xFF55FFFF, 0xFFFFFFFF,
};
constexpr int kDefaultForeground = 7;
constexpr int kDefaultBackground = 0;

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
  if ((defaultIndex == kDefaultForeground && VTERM_COLOR_IS_DEFAULT_FG(&color)) ||
      (defaultIndex == kDefaultBackground && VTERM_COLOR_IS_DEFAULT_BG(&color))) {
    index = defaultIndex;
  } else if (VTERM_COLOR_IS_INDEXED(&color)) {
    index = color.indexed.idx;
  } else {
    const QRgb rgb = qRgb(color.rgb.red, color.rgb.green, color.rgb.blue);
    for (int i = 0; i < 8 && bold; ++i) {
      if (kPalette16[i] == rgb) return kPalette16[i + 8];
    }
    return rgb;
  }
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
  look.ch = (cell.chars[0] == 0 || cell.chars[0] == kWideContinuation) ? U' ' : cell.chars[0];
  // Only foreground text is brightened by bold; backgrounds keep their colour.
  look.fg = ResolveColor(cell.fg, cell.attrs.bold, kDefaultForeground);
  look.bg = ResolveColor(cell.bg, false, kDefaultBackground);
  look.underline = cell.attrs.underline != 0;
  if (cell.attrs.reverse) std::swap(look.fg, look.bg);
  return look;
}

char CellByte(const VTermScreenCell& cell) {
  const uint32_t ch = cell.chars[0];
  if (ch == 0 || ch == kWideContinuation) return ' ';
  const int byte = UnicodeToCp437(ch);
  return byte < 0 ? '?' : static_cast<char>(byte);
}

}  // namespace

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

  // The cell of a line given relative to screen row 0 (negative: history); blank when absent.
  VTermScreenCell cellAt(int rel, int col) const {
    VTermScreenCell cell{};
    cell.width = 1;
    if (rel < 0) {
      const int index = static_cast<int>(history.size()) + rel;
      if (index >= 0) {
        const auto& line = history[index];
        if (col < static_cast<int>(line.size())) return line[col];
      }
      VTermColor fg, bg;
      vterm_state_get_default_colors(state, &fg, &bg);
      cell.fg = fg;
      cell.bg = bg;
      return cell;
    }
    vterm_screen_get_cell(screen, VTermPos{rel, col}, &cell);
    return cell;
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

  // libvterm screen callbacks.
  static int onDamage(VTermRect rect, void* user) {
    auto* d = static_cast<Private*>(user);
    d->markRows(rect.start_row, rect.end_row - 1);
    return 1;
  }
  static int onMoveCursor(VTermPos pos, VTermPos oldpos, int visible, void* user) {
    auto* d = static_cast<Private*>(user);
    d->markRows(oldpos.row, oldpos.row);
    d->markRows(pos.row, pos.row);
    d->cursor = pos;
    d->cursorVisible = visible != 0;
    return 1;
  }
  static int onSetTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* d = static_cast<Private*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) {
      d->cursorVisible = value->boolean != 0;
      d->markRows(d->cursor.row, d->cursor.row);
    }
    return 1;
  }
  static int onBell(void* user) {
    static_cast<Private*>(user)->bellPending = true;
    return 1;
  }
  static int onResize(int, int, void*) { return 1; }
  static int onPushLine(int cols, const VTermScreenCell* cells, void* user) {
    auto* d = static_cast<Private*>(user);
    ++d->pushed;
    if (d->historyMax <= 0) return 1;
    d->history.emplace_back(cells, cells + cols);
    if (static_cast<int>(d->history.size()) > d->historyMax) {
      d->history.pop_front();
      ++d->dropped;
    }
    return 1;
  }
  static int onPopLine(int cols, VTermScreenCell* cells, void* user) {
    auto* d = static_cast<Private*>(user);
    if (d->history.empty()) return 0;
    const auto& line = d->history.back();
    VTermColor fg, bg;
    vterm_state_get_default_colors(d->state, &fg, &bg);
    for (int c = 0; c < cols; ++c) {
      if (c < static_cast<int>(line.size())) {
        cells[c] = line[c];
      } else {
        cells[c] = VTermScreenCell{};
        cells[c].width = 1;
        cells[c].fg = fg;
        cells[c].bg = bg;
      }
    }
    d->history.pop_back();
    --d->pushed;
    return 1;
  }
  static void onOutput(const char*, size_t, void*) {
    // Answers to terminal queries are the session's business, not the screen's.
  }

  static const VTermScreenCallbacks kCallbacks;
};

const VTermScreenCallbacks TerminalWidget::Private::kCallbacks = {
    &Private::onDamage,   nullptr,         &Private::onMoveCursor, &Private::onSetTermProp,
    &Private::onBell,     &Private::onResize, &Private::onPushLine, &Private::onPopLine,
};

TerminalWidget::TerminalWidget(QWidget* parent) : QAbstractScrollArea(parent), d_(new Private) {
  d_->q = this;
  d_->vt = vterm_new(d_->rows, d_->cols);
  vterm_set_utf8(d_->vt, 1);
  vterm_output_set_callback(d_->vt, &Private::onOutput, nullptr);
  d_->screen = vterm_obtain_screen(d_->vt);
  d_->state = vterm_obtain_state(d_->vt);
  for (int i = 0; i < 16; ++i) {
    VTermColor color;
    vterm_color_rgb(&color, qRed(kPalette16[i]), qGreen(kPalette16[i]), qBlue(kPalette16[i]));
    vterm_state_set_palette_color(d_->state, i, &color);
  }
  VTermColor fg, bg;
  vterm_color_rgb(&fg, 0xAA, 0xAA, 0xAA);
  vterm_color_rgb(&bg, 0, 0, 0);
  vterm_state_set_default_colors(d_->state, &fg, &bg);
  d_->dirtyRows.assign(d_->rows, 0);
  vterm_screen_set_callbacks(d_->screen, &Private::kCallbacks, d_.get());
  vterm_screen_reset(d_->screen, 1);

  d_->repaintTimer.setSingleShot(true);
  d_->repaintTimer.setInterval(kRepaintDelayMs);
  connect(&d_->repaintTimer, &QTimer::timeout, this, &TerminalWidget::flushRepaint);

  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(Qt::IBeamCursor);
  setTerminalFont(defaultFont());
  updateScrollBar(true);
  d_->hint = QSize();  // computed on first request
}

TerminalWidget::~TerminalWidget() {
  d_->capture.close();
  vterm_free(d_->vt);
}

// ---------------------------------------------------------------- text in

void TerminalWidget::Disp(const QByteArray& bytes) {
  Disp(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

void TerminalWidget::Disp(const char* text) { Disp(std::string_view(text ? text : "")); }

void TerminalWidget::Disp(std::string_view bytes) {
  if (bytes.empty()) return;
  if (d_->capture.isOpen()) {
    d_->capture.write(bytes.data(), static_cast<qint64>(bytes.size()));
    d_->capture.flush();
  }
  writeToScreen(bytes.data(), bytes.size());
}

void TerminalWidget::writeToScreen(const char* bytes, size_t length) {
  using Scan = Private::Scan;
  std::string& out = d_->converted;
  out.clear();
  out.reserve(length + length / 4);
  for (size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b >= 0x80) {
      // libvterm reads UTF-8; the game writes CP437.
      AppendUtf8(out, Cp437ToUnicode(b));
      d_->scan = Scan::Ground;
      continue;
    }
    out += static_cast<char>(b);
    if (b == 0x18 || b == 0x1A) {  // CAN and SUB abort a sequence
      d_->scan = Scan::Ground;
      continue;
    }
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

  const bool stick = d_->atBottom();
  const size_t historyBefore = d_->history.size();
  const qint64 pushedBefore = d_->pushed;
  d_->dropped = 0;
  vterm_input_write(d_->vt, out.data(), out.size());
  vterm_screen_flush_damage(d_->screen);
  if (d_->history.size() != historyBefore || d_->dropped != 0 || d_->pushed != pushedBefore) {
    updateScrollBar(stick);
    if (!stick) d_->fullRepaint = true;
  }
  if (!d_->repaintTimer.isActive()) d_->repaintTimer.start();
  if (d_->bellPending) {
    d_->bellPending = false;
    emit bell();
  }
}

// ---------------------------------------------------------------- settings

int TerminalWidget::Emulation() const { return d_->emulation; }
void TerminalWidget::setEmulation(int emulation) { d_->emulation = emulation; }

int TerminalWidget::Columns() const { return d_->cols; }
int TerminalWidget::Rows() const { return d_->rows; }

void TerminalWidget::setColumns(int columns) {
  columns = std::clamp(columns, 1, kMaxColumns);
  if (columns == d_->cols) return;
  const bool stick = d_->atBottom();
  d_->cols = columns;
  vterm_set_size(d_->vt, d_->rows, d_->cols);
  vterm_screen_flush_damage(d_->screen);
  updateScrollBar(stick);
  d_->fullRepaint = true;
  flushRepaint();
  applyAutoSize();
}

void TerminalWidget::setRows(int rows) {
  rows = std::clamp(rows, 1, kMaxRows);
  if (rows == d_->rows) return;
  const bool stick = d_->atBottom();
  d_->rows = rows;
  d_->dirtyRows.assign(rows, 0);
  d_->dropped = 0;
  vterm_set_size(d_->vt, d_->rows, d_->cols);
  vterm_screen_flush_damage(d_->screen);
  updateScrollBar(stick);
  d_->fullRepaint = true;
  flushRepaint();
  applyAutoSize();
}

bool TerminalWidget::autoSize() const { return d_->autoSize; }

void TerminalWidget::setAutoSize(bool on) {
  d_->autoSize = on;
  applyAutoSize();
}

void TerminalWidget::applyAutoSize() {
  if (!d_->autoSize) return;
  const int frame = 2 * frameWidth();
  d_->hint = QSize(d_->cols * d_->cellW + frame + verticalScrollBar()->sizeHint().width(),
                   d_->rows * d_->cellH + frame);
  updateGeometry();
  if (!parentWidget() || !parentWidget()->layout()) resize(d_->hint);
}

QSize TerminalWidget::sizeHint() const {
  if (d_->hint.isValid()) return d_->hint;
  const int frame = 2 * frameWidth();
  return QSize(d_->cols * d_->cellW + frame + verticalScrollBar()->sizeHint().width(),
               d_->rows * d_->cellH + frame);
}

QByteArray TerminalWidget::screenText() const {
  QByteArray text;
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
    static constexpr char kClear[] = "\x1b[0m\x1b[2J\x1b[H";
    writeToScreen(kClear, sizeof kClear - 1);
    return;
  }
  const QByteArray current = screenText();
  const QByteArray shown = text.startsWith(current) ? text.mid(current.size()) : text;
  if (!shown.isEmpty()) writeToScreen(shown.constData(), static_cast<size_t>(shown.size()));
}

bool TerminalWidget::setCaptureFile(const QString& path) {
  if (d_->capture.isOpen()) d_->capture.close();
  d_->capturePath.clear();
  if (path.isEmpty()) return true;
  d_->capture.setFileName(path);
  if (!d_->capture.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  d_->capturePath = path;
  return true;
}

QString TerminalWidget::captureFile() const { return d_->capturePath; }

int TerminalWidget::historyLines() const { return d_->historyMax; }

void TerminalWidget::setHistoryLines(int lines) {
  lines = std::clamp(lines, 0, kMaxHistory);
  d_->historyMax = lines;
  const bool stick = d_->atBottom();
  d_->dropped = 0;
  while (static_cast<int>(d_->history.size()) > lines) {
    d_->history.pop_front();
    ++d_->dropped;
  }
  if (d_->dropped) {
    updateScrollBar(stick);
    viewport()->update();
  }
}

int TerminalWidget::historyCount() const { return static_cast<int>(d_->history.size()); }

QByteArray TerminalWidget::historyLine(int index) const {
  QByteArray text;
  if (index < 0 || index >= historyCount()) return text;
  for (const VTermScreenCell& cell : d_->history[index]) text += CellByte(cell);
  return text;
}

QString TerminalWidget::selectedText() const {
  if (!d_->hasSelection) return {};
  qint64 l0, l1;
  int c0, c1;
  d_->normalisedSelection(l0, c0, l1, c1);
  QStringList lines;
  for (qint64 line = l0; line <= l1; ++line) {
    if (!d_->lineExists(line)) continue;
    const int rel = static_cast<int>(line - d_->pushed);
    const int from = line == l0 ? c0 : 0;
    const int to = line == l1 ? c1 : d_->cols - 1;
    std::u32string chars;
    for (int c = from; c <= to && c < d_->cols; ++c) {
      const VTermScreenCell cell = d_->cellAt(rel, c);
      if (cell.chars[0] == kWideContinuation) continue;
      chars += cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
    }
    while (!chars.empty() && chars.back() == U' ') chars.pop_back();
    lines << QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
  }
  return lines.join(QStringLiteral("\r\n"));
}

void TerminalWidget::clearSelection() {
  if (!d_->hasSelection && !d_->selecting) return;
  d_->hasSelection = false;
  d_->selecting = false;
  viewport()->update();
}

QVariant TerminalWidget::numbered(int setting) const {
  switch (setting) {
    case kColumns: return Columns();
    case kRows: return Rows();
    case kScreenText: return screenText();
    case kSetting36: return d_->setting36;
    case kAutoSize: return autoSize();
    case kCaptureFile: return captureFile();
    case kHistoryLines: return historyLines();
    case kSelectedText: return selectedText();
    case kSetting70: return d_->setting70;
    default: return {};
  }
}

namespace {
QByteArray TextBytes(const QVariant& value) {
  if (value.typeId() == QMetaType::QByteArray) return value.toByteArray();
  return QByteArray::fromStdString(Utf8ToCp437(value.toString().toStdString()));
}
}  // namespace

void TerminalWidget::setNumbered(int setting, const QVariant& value) {
  switch (setting) {
    case kColumns: setColumns(value.toInt()); break;
    case kRows: setRows(value.toInt()); break;
    case kWrite: Disp(TextBytes(value)); break;
    case kScreenText: setScreenText(TextBytes(value)); break;
    case kSetting36: d_->setting36 = value.toInt(); break;
    case kAutoSize: setAutoSize(value.toBool()); break;
    case kCaptureFile: setCaptureFile(value.toString()); break;
    case kHistoryLines: setHistoryLines(value.toInt()); break;
    case kSetting70: d_->setting70 = value.toInt(); break;
    default: break;
  }
}

// ---------------------------------------------------------------- font

QFont TerminalWidget::terminalFont() const { return d_->font; }

void TerminalWidget::setTerminalFont(const QFont& font) {
  d_->font = font;
  if (!QFontInfo(font).fixedPitch()) {
    // A family the system lacks (such as "Terminal") may resolve to a proportional font, which
    // would not line up in cells: keep the size, take the fixed-pitch family.
    d_->font.setFamily(defaultFont().family());
    d_->font.setStyleHint(QFont::TypeWriter);
    d_->font.setFixedPitch(true);
  }
  d_->font.setBold(false);
  d_->font.setKerning(false);
  const QFontMetricsF metrics(d_->font);
  const qreal advance = metrics.horizontalAdvance(QLatin1Char('M'));
  d_->cellW = std::max(1, static_cast<int>(std::ceil(advance)));
  d_->cellH = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  d_->ascent = metrics.ascent();
  d_->integralAdvance = std::abs(advance - std::round(advance)) < 0.01 &&
                        QFontInfo(d_->font).fixedPitch();
  verticalScrollBar()->setSingleStep(1);
  applyAutoSize();
  viewport()->update();
}

QSize TerminalWidget::cellSize() const { return QSize(d_->cellW, d_->cellH); }

QSize TerminalWidget::gridForSize(const QSize& widgetSize) const {
  const int frame = 2 * frameWidth();
  const int width = widgetSize.width() - frame - verticalScrollBar()->sizeHint().width();
  const int height = widgetSize.height() - frame;
  return QSize(std::clamp(width / d_->cellW, 1, kMaxColumns), std::clamp(height / d_->cellH, 1, kMaxRows));
}

QFont TerminalWidget::defaultFont() {
  QFont font;
  if (QFontDatabase::families().contains(QStringLiteral("DejaVu Sans Mono"))) {
    font = QFont(QStringLiteral("DejaVu Sans Mono"));
  } else {
    font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  }
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPointSize(10);
  font.setBold(false);
  return font;
}

QFont TerminalWidget::fontForScreenWidth(int screenWidth, const QFont& base) {
  const bool narrow = screenWidth <= 640;
  const int first = narrow ? 6 : 8;
  const int last = narrow ? 10 : 13;
  const int wanted = narrow ? 7 : 9;
  QFont font = base;
  font.setBold(false);
  for (int size = first; size <= last; ++size) {
    font.setPointSize(size);
    if (QFontInfo(font).pointSize() >= wanted) break;
  }
  return font;
}

QPoint TerminalWidget::cursorPosition() const { return QPoint(d_->cursor.col, d_->cursor.row); }

// ---------------------------------------------------------------- painting

void TerminalWidget::updateScrollBar(bool stickToBottom) {
  QScrollBar* bar = verticalScrollBar();
  const int oldValue = bar->value();
  const int count = static_cast<int>(d_->history.size());
  d_->adjustingScroll = true;
  bar->setPageStep(d_->rows);
  bar->setRange(0, count);
  bar->setValue(stickToBottom ? count : std::max(0, oldValue - d_->dropped));
  d_->adjustingScroll = false;
}

void TerminalWidget::scrollToBottom() {
  QScrollBar* bar = verticalScrollBar();
  if (bar->value() != bar->maximum()) bar->setValue(bar->maximum());
}

void TerminalWidget::scrollContentsBy(int, int) {
  // While following the live screen, rows are repainted from libvterm's damage instead.
  if (!d_->adjustingScroll) viewport()->update();
}

void TerminalWidget::flushRepaint() {
  d_->repaintTimer.stop();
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
  const int firstRow = std::max(0, area.top() / cellH);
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
      if (cursorHere != d_->isSelected(line, c)) std::swap(look.fg, look.bg);
      looks[c] = look;
    }
    // Backgrounds, in runs of one colour.
    for (int c = 0; c < d_->cols;) {
      int end = c + 1;
      while (end < d_->cols && looks[end].bg == looks[c].bg) ++end;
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
      if (look.underline) painter.fillRect(QRect(x, y + static_cast<int>(d_->ascent) + 1, cellW, 1), fg);
      switch (look.ch) {
        case U' ': ++c; continue;
        case U'\u2588': painter.fillRect(QRect(x, y, cellW, cellH), fg); ++c; continue;
        case U'\u2580': painter.fillRect(QRect(x, y, cellW, cellH / 2), fg); ++c; continue;
        case U'\u2584': painter.fillRect(QRect(x, y + cellH / 2, cellW, cellH - cellH / 2), fg); ++c; continue;
        case U'\u258C': painter.fillRect(QRect(x, y, cellW / 2, cellH), fg); ++c; continue;
        case U'\u2590': painter.fillRect(QRect(x + cellW / 2, y, cellW - cellW / 2, cellH), fg); ++c; continue;
        case U'\u2591':
        case U'\u2592':
        case U'\u2593': {
          QColor shade = fg;
          shade.setAlphaF(look.ch == U'\u2591' ? 0.25 : look.ch == U'\u2592' ? 0.5 : 0.75);
          painter.fillRect(QRect(x, y, cellW, cellH), shade);
          ++c;
          continue;
        }
        default: break;
      }
      int end = c + 1;
      if (d_->integralAdvance && look.ch < 0x80) {
        while (end < d_->cols && looks[end].ch < 0x80 && looks[end].ch != U' ' &&
               looks[end].fg == look.fg && !looks[end].underline == !look.underline)
          ++end;
      }
      std::u32string run;
      for (int k = c; k < end; ++k) run += looks[k].ch;
      painter.setPen(fg);
      painter.drawText(QPointF(x, y + d_->ascent),
                       QString::fromUcs4(run.data(), static_cast<qsizetype>(run.size())));
      c = end;
    }
  }
}

void TerminalWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  emit resized();
}

// ---------------------------------------------------------------- keys and mouse

bool TerminalWidget::focusNextPrevChild(bool) {
  return false;  // Tab belongs to the game
}

void TerminalWidget::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const Qt::KeyboardModifiers mods = event->modifiers();
  emit keyDown(key, mods);
  event->accept();

  if ((mods & Qt::ShiftModifier) && (key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
    QScrollBar* bar = verticalScrollBar();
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
  if (code < 0 && (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier) && key >= Qt::Key_A &&
      key <= Qt::Key_Z) {
    code = key - Qt::Key_A + 1;
  }
  if (code < 0) {
    const QList<uint> chars = event->text().toUcs4();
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
  d_->anchorLine = d_->endLine = d_->pushed + rel;
  d_->anchorCol = d_->endCol = col;
  d_->selecting = true;
  d_->hasSelection = false;
  if (had) viewport()->update();
}

void TerminalWidget::mouseMoveEvent(QMouseEvent* event) {
  if (!d_->selecting) return;
  QPoint pos = event->position().toPoint();
  pos.setY(std::clamp(pos.y(), 0, std::max(0, viewport()->height() - 1)));
  const auto [col, rel] = d_->cellUnder(pos);
  const qint64 line = d_->pushed + rel;
  if (line == d_->endLine && col == d_->endCol && d_->hasSelection) return;
  d_->endLine = line;
  d_->endCol = col;
  d_->hasSelection = d_->endLine != d_->anchorLine || d_->endCol != d_->anchorCol;
  viewport()->update();
}

void TerminalWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && d_->selecting) {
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
  auto isWordCell = [&](int c) {
    const uint32_t ch = d_->cellAt(rel, c).chars[0];
    return ch != 0 && ch != ' ' && ch != kWideContinuation;
  };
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

}  // namespace morva
