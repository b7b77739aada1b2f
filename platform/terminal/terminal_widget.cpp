// TerminalWidget's public members: set-up, text in, settings and the font.
#include "terminal_widget_p.h"

#include "cp437.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLayout>

#include <cmath>

namespace morva {
namespace {

// Text written through setNumbered(): bytes are CP437 already, a QString is converted.
QByteArray TextBytes(const QVariant& value) {
  // Any non-QByteArray value goes through toString() and UTF-8 before conversion to CP437.
  if (value.typeId() == QMetaType::QByteArray) return value.toByteArray();
  return QByteArray::fromStdString(Utf8ToCp437(value.toString().toStdString()));
}

}  // namespace

TerminalWidget::TerminalWidget(QWidget* parent) : QAbstractScrollArea(parent), d_(new Private) {
  // Private's helpers, such as chrome() and atBottom(), reach the widget through q, so q is set
  // before anything else.
  d_->q = this;
  d_->openScreen();

  d_->repaintTimer.setSingleShot(true);
  d_->repaintTimer.setInterval(kRepaintDelayMs);
  connect(&d_->repaintTimer, &QTimer::timeout, this, &TerminalWidget::flushRepaint);

  setFocusPolicy(Qt::StrongFocus);
  // chrome() always counts the scroll bar's width, so the bar is kept visible to make exactSize()
  // match the real layout.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  // This tells Qt that the paint event covers every pixel, so the background is not erased first.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  viewport()->setCursor(Qt::IBeamCursor);
  setTerminalFont(defaultFont());
  updateScrollBar(true);
}

// The destructor body runs before d_ is destroyed, so vt is freed while Private still exists.
TerminalWidget::~TerminalWidget() { vterm_free(d_->vt); }

// ---------------------------------------------------------------- text in

void TerminalWidget::Disp(const QByteArray& bytes) {
  Disp(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

// A null pointer becomes an empty view, which Disp ignores.
void TerminalWidget::Disp(const char* text) { Disp(std::string_view(text ? text : "")); }

void TerminalWidget::Disp(std::string_view bytes) {
  // Zero-length input never reaches the capture file or libvterm.
  if (bytes.empty()) return;
  if (d_->capture.isOpen()) {
    d_->capture.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // The raw bytes are flushed before they are displayed, so the file holds exactly what was
    // received.
    d_->capture.flush();
  }
  writeToScreen(bytes.data(), bytes.size());
}

bool TerminalWidget::setCaptureFile(const QString& path) {
  if (d_->capture.isOpen()) d_->capture.close();
  d_->capturePath.clear();
  if (path.isEmpty()) return true;
  d_->capture.setFileName(path);
  // On failure capturePath stays empty, so captureFile() reports "" and capture is off.
  if (!d_->capture.open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  d_->capturePath = path;
  return true;
}

QString TerminalWidget::captureFile() const { return d_->capturePath; }

// ---------------------------------------------------------------- settings

int TerminalWidget::Emulation() const { return d_->emulation; }
void TerminalWidget::setEmulation(int emulation) { d_->emulation = emulation; }

int TerminalWidget::Columns() const { return d_->cols; }
int TerminalWidget::Rows() const { return d_->rows; }

void TerminalWidget::setColumns(int columns) {
  columns = std::clamp(columns, 1, kMaxColumns);
  if (columns == d_->cols) return;
  // stick is read before the change, because the resize alters the scroll range.
  const bool stick = d_->atBottom();
  d_->cols = columns;
  d_->resizeScreen(stick);
}

void TerminalWidget::setRows(int rows) {
  rows = std::clamp(rows, 1, kMaxRows);
  if (rows == d_->rows) return;
  const bool stick = d_->atBottom();
  d_->rows = rows;
  // libvterm's damage callbacks during the resize index dirtyRows by row, so dirtyRows must
  // already match the new row count.
  d_->dirtyRows.assign(rows, 0);
  d_->resizeScreen(stick);
}

bool TerminalWidget::autoSize() const { return d_->autoSize; }

void TerminalWidget::setAutoSize(bool on) {
  d_->autoSize = on;
  applyAutoSize();
}

void TerminalWidget::applyAutoSize() {
  if (!d_->autoSize) return;
  // The stored hint is what sizeHint() returns. updateGeometry() tells the layout, and without a
  // layout the widget resizes itself.
  d_->hint = d_->exactSize();
  updateGeometry();
  if (!parentWidget() || !parentWidget()->layout()) resize(d_->hint);
}

QSize TerminalWidget::sizeHint() const { return d_->hint.isValid() ? d_->hint : d_->exactSize(); }

void TerminalWidget::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  emit resized();
}

QPoint TerminalWidget::cursorPosition() const { return QPoint(d_->cursor.col, d_->cursor.row); }

QVariant TerminalWidget::numbered(int setting) const {
  switch (setting) {
    case kColumns: return Columns();
    case kRows: return Rows();
    case kScreenText: return screenText();
    // The numbered settings 36 and 70 are stored and returned without being interpreted.
    case kSetting36: return d_->setting36;
    case kAutoSize: return autoSize();
    case kCaptureFile: return captureFile();
    case kHistoryLines: return historyLines();
    case kSelectedText: return selectedText();
    case kSetting70: return d_->setting70;
    default: return {};
  }
}

void TerminalWidget::setNumbered(int setting, const QVariant& value) {
  switch (setting) {
    case kColumns: setColumns(value.toInt()); break;
    case kRows: setRows(value.toInt()); break;
    // kWrite has no case in numbered(), so reading it gives an invalid QVariant.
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
  // QFontInfo describes the font actually resolved on this system, not the one requested.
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
  // The cell width is the 'M' advance rounded up, with a minimum of 1: 7.2 px gives 8.
  d_->cellW = std::max(1, static_cast<int>(std::ceil(advance)));
  d_->cellH = std::max(1, static_cast<int>(std::ceil(metrics.height())));
  d_->ascent = metrics.ascent();
  // The flag is true only when the advance is within 0.01 of a whole number: 8.004 qualifies, 7.2
  // does not.
  d_->integralAdvance = std::abs(advance - std::round(advance)) < 0.01 &&
                        QFontInfo(d_->font).fixedPitch();
  applyAutoSize();
  viewport()->update();
}

QSize TerminalWidget::cellSize() const { return QSize(d_->cellW, d_->cellH); }

QSize TerminalWidget::gridForSize(const QSize& widgetSize) const {
  const QSize room = widgetSize - d_->chrome();
  // With chrome() at 20x4 and 8x16 cells, a 660x404 widget gives 640/8 by 400/16, which is 80x25.
  // Anything smaller than one cell still gives 1.
  return QSize(std::clamp(room.width() / d_->cellW, 1, kMaxColumns),
               std::clamp(room.height() / d_->cellH, 1, kMaxRows));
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
  // Whatever family is chosen, the size is always 10 points.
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
  // Sizes grow until the resolved size reaches wanted. If none does, the last size tried (10 or
  // 13) is kept.
  for (int size = first; size <= last; ++size) {
    font.setPointSize(size);
    if (QFontInfo(font).pointSize() >= wanted) break;
  }
  return font;
}

}  // namespace morva
