/*
 * Prints a list of text lines. PrintReport lets the player pick a printer and, only if accepted,
 * hands it to RenderReport. RenderReport draws each line one line spacing below the last and
 * starts a new page before a line would fall within half a line of the bottom.
 */
#include "report_printer.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace morva {

QString ReportDate() { return QLocale().toString(QDate::currentDate(), QLocale::ShortFormat); }

void RenderReport(QPrinter& printer, const QStringList& lines, const std::optional<QFont>& font) {
    QPainter painter;
    if (!painter.begin(&printer)) return;
    // The font is rebuilt for the printer device, so its point size follows the printer's
    // resolution rather than the screen's.
    if (font) painter.setFont(QFont(*font, painter.device()));
    const QRect page = painter.viewport();
    const int height = painter.fontMetrics().lineSpacing();
    // drawText's y is the baseline, so the first line starts one spacing down to keep its ascent
    // on the page.
    int y = height;
    for (const QString& line : lines) {
        if (y > page.height() - height / 2) {
            printer.newPage();
            y = height;
        }
        painter.drawText(0, y, line);
        y += height;
    }
    painter.end();
}

bool PrintReport(QWidget* parent, const QStringList& lines, const std::optional<QFont>& font) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    RenderReport(printer, lines, font);
    return true;
}

}  // namespace morva
