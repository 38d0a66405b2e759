/*
 * Turns typed text into a number by trying a whole number first, so "1500" stays an integer while
 * "12,5" becomes "12.5" and is read as a double.
 */
#include "screens/common/entered_amount.h"

#include <cmath>

namespace zelmora::ui {

std::optional<sales::Number> readEnteredAmount(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  QString plain = text;
  plain.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  if (!plain.contains(QLatin1Char('.'))) {
    const qint64 whole = plain.toLongLong(&ok);
    if (ok) return sales::Number(whole);
  }
  // Digits too many for a qint64 fail above and are read here as a double.
  const double value = plain.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return sales::Number(value);
}

}  // namespace zelmora::ui
