/*
 * Builds the text from the discount's type and the sign of its amount, while the digits always
 * come from the absolute value. The types "percentage" and "fix_price" return early; any other
 * type gets the check-level wording, which a positive minimum check total then wraps in the
 * threshold text.
 */
#include "l10n/discount_description.h"

#include <cmath>
#include <limits>

#include "l10n/app_localizations.h"
#include "records/discount.h"
#include "utils/number_text.h"

namespace zelmora::l10n {

namespace {

// The shortest text that reads back as the number, without a final ".0".
QString amountText(const sales::Number& value, bool absolute) {
  QString text;
  if (value.isInteger()) {
    const qint64 v = value.toInt();
    // The absolute value of the lowest integer does not fit: write it from the real.
    if (absolute && v == std::numeric_limits<qint64>::min())
      text = numberText(std::fabs(value.toDouble()));
    else
      text = numberText(absolute && v < 0 ? -v : v);
  } else {
    const double v = value.toDouble();
    text = numberText(absolute ? std::fabs(v) : v);
  }
  // A real 10.0 ends up as "10", the same as the integer 10, while 12.5 keeps its fraction.
  if (text.endsWith(u".0")) text.chop(2);
  return text;
}

}  // namespace

QString currencySymbol(QStringView code) {
  if (code == u"RUB") return QStringLiteral("₽");
  if (code == u"GBP") return QStringLiteral("£");
  if (code == u"USD") return QStringLiteral("$");
  if (code == u"TRY") return QStringLiteral("₺");
  if (code == u"KZT") return QStringLiteral("₸");
  if (code == u"AED") return QStringLiteral("د.إ");
  if (code == u"EUR") return QStringLiteral("€");
  return code.toString();
}

QString localizedDiscountDescription(const sales::Discount& discount, const AppLocalizations& catalog,
                                     QStringView currencyCode) {
  const double amount = discount.amount.toDouble();
  const QString text = amountText(discount.amount, true);
  // The sign shows the effect on the price, so it is the reverse of the stored one: -10 gives
  // "+10%" and 10 gives "−10%". Zero has no sign.
  const QString sign = amount < 0 ? QStringLiteral("+") : amount > 0 ? QStringLiteral("\u2212") : QString();
  const QString symbol = currencySymbol(currencyCode);

  if (discount.type == u"percentage") return sign + text + QLatin1Char('%');
  // The amount goes in without a sign here; the choice between the two texts carries the
  // direction.
  if (discount.type == u"fix_price")
    return amount < 0 ? catalog.terminalb268a952f3(text, symbol) : catalog.terminal1c3f91296c(text, symbol);

  const QString word = amount < 0 ? catalog.terminalf6ea28a8b0() : catalog.terminal0f03b10884();
  // Any type but "check_percentage" that gets this far is shown as a sum in the currency.
  const QString unit = discount.type == u"check_percentage" ? QStringLiteral("%") : symbol;
  const QString description = catalog.terminal3bccd22a41(word, sign, text, unit);
  // An absent threshold counts as 0 and adds nothing.
  const sales::Number threshold = discount.minCheckTotal.value_or(sales::Number(0));
  if (threshold.toDouble() > 0)
    return catalog.discountActivationThreshold(description, amountText(threshold, false), symbol);
  return description;
}

}  // namespace zelmora::l10n
