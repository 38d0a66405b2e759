#include "screens/check_guest/guest_texts.h"

#include "records/check.h"
#include "utils/money.h"

#include <QLocale>

namespace zelmora::ui {

namespace {

QLocale guestRussianLocale() { return QLocale(QLocale::Russian, QLocale::Russia); }

}  // namespace

QString guestWholeCurrencyText(double units, const QString& sign) {
  const double whole = money::roundToWholeUnits(units);
  return guestRussianLocale().toString(whole, 'f', 0) + QChar(0x00A0) + sign;
}

QString guestGiftAmountText(qint64 cents) {
  const bool negative = cents < 0;
  const quint64 magnitude = negative ? quint64(0) - quint64(cents) : quint64(cents);
  QString text = guestRussianLocale().toString(qulonglong(magnitude / 100));
  const quint64 rest = magnitude % 100;
  if (rest != 0) {
    QString decimals = QStringLiteral("%1").arg(rest, 2, 10, QLatin1Char('0'));
    if (decimals.endsWith(u'0')) decimals.chop(1);
    text += guestRussianLocale().decimalPoint() + decimals;
  }
  return negative ? u'-' + text : text;
}

QString guestBirthdayText(const std::optional<DateTime>& birthdate) {
  if (!birthdate) return QStringLiteral("-");
  const DateTime local = birthdate->toLocal();
  return QStringLiteral("%1.%2.%3")
      .arg(local.day(), 2, 10, QLatin1Char('0'))
      .arg(local.month(), 2, 10, QLatin1Char('0'))
      .arg(local.year(), 4, 10, QLatin1Char('0'));
}

CheckGuestBlockTexts checkGuestBlockTexts(const sales::Check& check) {
  CheckGuestBlockTexts out;
  out.hasGuest = check.clientId.has_value();
  if (out.hasGuest) {
    QString digits = check.clientPhone.value_or(QString());
    digits.remove(u'+');
    out.phone = u'+' + digits;
  }
  if (check.clientName) out.name = check.clientName;
  return out;
}

}  // namespace zelmora::ui
