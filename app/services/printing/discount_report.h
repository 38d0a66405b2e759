#pragma once
// The discount and shift reports on a receipt printer: the report rows laid
// out in 48 columns of font A, and their ESC/POS bytes.

#include "services/printing/capability_profile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace zelmora::printing {

struct PrintedLine {
  QString text;
  bool centered = false;
  friend bool operator==(const PrintedLine&, const PrintedLine&) = default;
};

inline constexpr int reportLineWidth = 48;

// Trimmed, every run of white space one space.
QString normalizeReportText(const QString& text);
// Lines of at most `width` characters, cut at the last space that fits, else hard.
QStringList wrapReportText(const QString& text, int width);

// Raises PrintingError ("Некорректные данные отчета по скидкам.") on malformed rows.
std::vector<PrintedLine> formatDiscountReport(const QString& rowsJson);
// Reset, every line in font A size 1 in `encoding` ("UTF8" or a code-table name), the cut.
QByteArray buildDiscountReportBytes(const QString& rowsJson, const QString& encoding, const CapabilityProfile& profile);

}  // namespace zelmora::printing
