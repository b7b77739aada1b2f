// Printing a report of text lines through the print dialog (a PDF file is a valid printer).
#pragma once

#include <QFont>
#include <QStringList>

#include <optional>

class QPrinter;
class QWidget;

namespace morva {

// Asks for a printer and prints the lines, one a line, page after page. A font, when given, is
// used for the report; else the printer's default. False when the player cancels.
bool PrintReport(QWidget* parent, const QStringList& lines, const std::optional<QFont>& font = std::nullopt);
// The drawing itself, for a printer already set up.
void RenderReport(QPrinter& printer, const QStringList& lines, const std::optional<QFont>& font);
// The report's date line.
QString ReportDate();

}  // namespace morva
