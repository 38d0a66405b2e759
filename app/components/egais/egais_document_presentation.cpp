/*
 * Turns raw EGAIS values into what the cards display: a status code into a colour and an icon, a
 * number into a Russian-style sum, a date into short text. The functions keep no state between
 * calls and answer with a neutral result, grey, the plain document icon or "—", when the input is
 * unknown or missing.
 */
#include "components/egais/egais_document_presentation.h"

#include "components/account_currency.h"
#include "components/theme.h"
#include "l10n/discount_description.h"
#include "utils/egais_date.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QRegularExpression>

#include <cmath>
#include <memory>

namespace zelmora::ui {

namespace {

// Ties round away from zero, so 0.125 becomes "0,13". `symbols` is handed over to the format,
// which deletes it. If ICU cannot set up the format, the number comes out plain, with a point and
// two decimals, instead of failing.
QString egaisIcuFormat(double value, const char* pattern, bool grouping) {  // ru_RU
  UErrorCode status = U_ZERO_ERROR;
  static const icu::Locale ru("ru_RU");
  auto* symbols = new icu::DecimalFormatSymbols(ru, status);
  icu::DecimalFormat format(icu::UnicodeString(pattern), symbols, status);
  if (U_FAILURE(status)) return QString::number(value, 'f', 2);
  format.setGroupingUsed(grouping);
  format.setRoundingMode(icu::DecimalFormat::kRoundHalfUp);
  icu::UnicodeString out;
  format.format(value, out);
  QString text(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
  // Some ICU versions group with a narrow no-break space.
  text.replace(QChar(0x202F), QChar(0x00A0));
  return text;
}

QString egaisTwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

}  // namespace

// The codes are compared exactly, case included. The same codes are listed in egaisIcon(), so a
// new status has to be added in both to keep colour and icon in step.
QColor egaisTone(const QString& status) {
  if (status == u"Accepted") return theme::green;
  if (status == u"Pending" || status == u"Pending_EGAIS" || status == u"Pending_Supplier") return theme::orange;
  if (status == u"Rejected") return theme::red;
  return theme::grey;
}

StockGlyph egaisIcon(const QString& status) {
  if (status == u"Accepted") return StockGlyph::TickCircle;
  if (status == u"Pending" || status == u"Pending_EGAIS" || status == u"Pending_Supplier") return StockGlyph::Clock;
  if (status == u"Rejected") return StockGlyph::CrossCircle;
  return StockGlyph::Document;
}

QString egaisMoney(std::optional<double> value, const QString& currencyCode) {
  if (!value || !std::isfinite(*value)) return QStringLiteral("—");
  return egaisIcuFormat(*value, "#,##0.00", true) + u' ' + l10n::currencySymbol(currencyCode);
}

QString egaisMoney(const AppStateModel& model, std::optional<double> value) {
  return egaisMoney(value, accountCurrencyCode(model));
}

QString egaisDay(const std::optional<QString>& text) {
  if (!text) return QStringLiteral("—");
  // The date as written: the leading YYYY-MM-DD of a readable ISO-8601 text.
  const std::optional<DateTime> parsed = DateTime::tryParse(*text);
  // The dashes are optional and the greedy year gives digits back until two pairs remain: both
  // "2024-03-05" and "20240305" split into 2024, 03 and 05, shown as "05.03.24". The text must
  // also parse as a date, so a mere run of digits in the right shape is not enough.
  static const QRegularExpression datePart(QStringLiteral("^\\s*(-?\\d{4,})-?(\\d{2})-?(\\d{2})"));
  const QRegularExpressionMatch m = datePart.match(*text);
  if (!parsed || !m.hasMatch()) return QStringLiteral("—");
  const QString year = m.captured(1);
  return m.captured(3) + u'.' + m.captured(2) + u'.' + year.right(2);
}

QString egaisDate(const std::optional<DateTime>& instant, const QString& timeZone) {
  if (!instant) return QStringLiteral("—");
  const DateTime wall = egais::egaisWallTime(*instant, timeZone);
  // The double remainder keeps the two-digit year from going negative: 2024 gives 24, and -1 gives
  // 99.
  return egaisTwoDigits(wall.day()) + u'.' + egaisTwoDigits(wall.month()) + u'.' + egaisTwoDigits(((wall.year() % 100) + 100) % 100) +
         QStringLiteral(", ") + egaisTwoDigits(wall.hour()) + u':' + egaisTwoDigits(wall.minute());
}

}  // namespace zelmora::ui
