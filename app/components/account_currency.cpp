/*
 * Builds money text from whole numbers: the double is rounded to an integer first, and only then
 * split into sign, grouped digits and currency sign. The formatters never look up the account's
 * currency; the caller passes the code in, so an amount in another currency is formatted the same
 * way.
 */
#include "components/account_currency.h"

#include "l10n/discount_description.h"
#include "records/cloud_information.h"
#include "state/app_state_model.h"
#include "utils/money.h"

#include <exception>

namespace zelmora::ui {

QString accountCurrencyCode(const AppStateModel& model) {
  try {
    if (const auto info = model.getCloudInformation()) return info->currencyOrDefault();
  } catch (const std::exception&) {
    // An unreadable record names no currency.
  }
  return QStringLiteral("RUB");
}

QString accountCurrencySymbol(const AppStateModel& model) { return l10n::currencySymbol(accountCurrencyCode(model)); }

namespace {

// The digits of `magnitude` in groups of three, split by a no-break space as in ru_RU.
QString ruGroupedDigits(qint64 magnitude) {
  const QString whole = QString::number(magnitude);
  QString grouped;
  for (qsizetype i = 0; i < whole.size(); ++i) {
    // The number of digits left decides the break: 1234567 has 7, so a space goes in at i = 1 and
    // i = 4.
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += QChar(0x00A0);
    grouped += whole[i];
  }
  return grouped;
}

}  // namespace

QString ruMoneyText(double amount, QStringView currencyCode) {
  // An amount that toCents gives no value for reads as 0,00. The sign is taken after rounding, so
  // -0.001 carries no minus.
  const qint64 cents = money::toCents(amount).value_or(0);
  const qint64 magnitude = cents < 0 ? -cents : cents;
  const QString fraction = QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
  return (cents < 0 ? QStringLiteral("-") : QString()) + ruGroupedDigits(magnitude / 100) + u',' + fraction + u' ' +
         l10n::currencySymbol(currencyCode);
}

QString ruWholeMoneyText(double amount, QStringView currencyCode) {
  const qint64 whole = money::roundHalfAwayFromZero(amount).value_or(0);
  const qint64 magnitude = whole < 0 ? -whole : whole;
  return (whole < 0 ? QStringLiteral("-") : QString()) + ruGroupedDigits(magnitude) + u' ' +
         l10n::currencySymbol(currencyCode);
}

}  // namespace zelmora::ui
