#include "services/printing/receipt_text.h"

#include "utils/money.h"
#include "utils/number_text.h"

#include <cmath>

namespace zelmora::printing {

QString currencyWord(const QString& currencyCode) {
  return currencyCode == u"RUB" ? QStringLiteral("руб.") : currencyCode;
}

QString amountText(double units) {
  const std::optional<qint64> cents = money::toCents(units);
  if (!cents) return QString::number(units, 'f', 2);
  const qint64 c = *cents;
  const quint64 magnitude = c < 0 ? quint64(0) - quint64(c) : quint64(c);
  QString fraction = QString::number(magnitude % 100);
  if (fraction.size() < 2) fraction.prepend(u'0');
  return (c < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + u'.' + fraction;
}

QString moneyText(double units, const QString& word) { return amountText(units) + u' ' + word; }

QString wholeNumberText(double value) {
  if (std::isfinite(value) && std::fmod(value, 1.0) == 0 && std::fabs(value) < 9.0e15)
    return QString::number(qint64(value));
  return numberText(value);
}

QString quantityPatternText(double value) {
  if (!std::isfinite(value)) return numberText(value);
  QString text = QString::number(value, 'f', 6);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  if (text == u"-0") text = QStringLiteral("0");
  return text;
}

}  // namespace zelmora::printing
