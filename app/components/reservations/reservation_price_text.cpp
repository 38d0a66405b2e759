/*
 * Formats prices and quantities for display and reads typed text back into prices. Amounts go
 * through russianNumber, an ICU formatter, while quantities use plain Qt number text; the line and
 * total builders join the two. The two parsers return 0 for empty text and nullopt for refused
 * text, so a caller has to test the optional and not the value.
 */
#include "components/reservations/reservation_price_text.h"

#include "records/number.h"
#include "utils/number_text.h"

#include <QRegularExpression>

#include <unicode/decimfmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>

namespace zelmora::ui::reservation_price {

// An ICU failure, in the symbols or in the pattern, falls back to numberText, so the caller still
// gets a text, though without the Russian separators.
QString russianNumber(double value, const char16_t* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  auto symbols = std::make_unique<icu::DecimalFormatSymbols>(icu::Locale("ru", "RU"), status);
  if (U_FAILURE(status)) return numberText(value);
  // Set here rather than trusted to the locale data, which has changed its
  // group separator between releases.
  symbols->setSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol, icu::UnicodeString(u"\u00A0"));
  symbols->setSymbol(icu::DecimalFormatSymbols::kMonetaryGroupingSeparatorSymbol, icu::UnicodeString(u"\u00A0"));
  symbols->setSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol, icu::UnicodeString(u","));
  symbols->setSymbol(icu::DecimalFormatSymbols::kMonetarySeparatorSymbol, icu::UnicodeString(u","));
  // The format takes ownership of the symbols, hence release().
  icu::DecimalFormat format(icu::UnicodeString(pattern), symbols.release(), status);
  if (U_FAILURE(status)) return numberText(value);
  format.setRoundingMode(icu::DecimalFormat::kRoundHalfUp);  // ICU's half-up is away from zero
  icu::UnicodeString out;
  format.format(value, out);
  // The length is passed because ICU's buffer need not be null-terminated; QString copies the
  // characters before `out` goes away.
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

QString moneyText(double amount, const QString& currencySign) {
  return russianNumber(amount, u"#,##0.00") + u' ' + currencySign;
}

QString unitPriceText(double price, const QString& currencySign, const QString& perGram) {
  return russianNumber(price, u"#,##0.00######") + u' ' + currencySign + perGram;
}

QString quantityText(double quantity) {
  if (!std::isfinite(quantity)) return QString::number(quantity);
  // The 1e15 bound keeps the cast to qint64 in range.
  if (quantity == std::trunc(quantity) && std::fabs(quantity) < 1e15) return QString::number(qint64(quantity));
  // With two decimals always present, the trimming stops at the point and never eats zeros of the
  // whole part: 10.001 gives "10.00", then "10.", then "10".
  QString text = QString::number(quantity, 'f', 2);
  while (text.endsWith(u'0')) text.chop(1);
  if (text.endsWith(u'.')) text.chop(1);
  return text;
}

QString preorderPriceText(double price, double quantity, const QString& currencySign, const QString& perGram) {
  QString text = unitPriceText(price, currencySign, perGram);
  // The total comes from the unrounded price: 0.125 × 3 = 0.375 is written "0,38".
  if (quantity != 1) text += u" ×" + quantityText(quantity) + u" = " + moneyText(price * quantity, currencySign);
  return text;
}

QString editorTotalText(double price, double quantity, const QString& currencySign) {
  return u"× " + quantityText(quantity) + u" = " + moneyText(price * quantity, currencySign);
}

// A sign, an exponent or a second separator fails the pattern, so "-5", "1e3" and "1,5,2" give
// nullopt.
std::optional<double> editorPriceValue(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return 0.0;
  QString normalised = trimmed;
  normalised.replace(u',', u'.');
  static const QRegularExpression form(QStringLiteral("^\\d+(\\.\\d*)?$|^\\.\\d+$"));
  if (!form.match(normalised).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = normalised.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < 0 || value > 1000000000.0) return std::nullopt;
  return value;
}

QString fieldPriceText(const sales::Number& price) { return price.toString(); }

// Unlike quantityText, a fraction is not cut to two decimals here.
QString fieldQuantityText(double quantity) {
  if (quantity == std::trunc(quantity) && std::fabs(quantity) < 1e15) return QString::number(qint64(quantity));
  return numberText(quantity).replace(u'.', u',');
}

QString fieldTotalText(double price, double quantity, const QString& currencySign) {
  return u"×" + fieldQuantityText(quantity) + u" = " + moneyText(price * quantity, currencySign);
}

// The first character must be a digit, so ",5" is refused here although editorPriceValue takes it.
// "12," passes, which lets the user go on to the decimals.
bool fieldAcceptsText(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[0-9]+([.,]?[0-9]*)?$"));
  return text.isEmpty() || pattern.match(text).hasMatch();
}

std::optional<double> fieldPriceValue(const QString& text) {
  if (text.isEmpty()) return 0.0;
  if (!fieldAcceptsText(text)) return std::nullopt;
  bool ok = false;
  QString plain = text;
  plain.replace(u',', u'.');
  // "12," becomes "12." and then "12", which reads as 12.
  if (plain.endsWith(u'.')) plain.chop(1);
  const double value = plain.toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < 0 || value > 1000000000.0) return std::nullopt;
  return value;
}

}  // namespace zelmora::ui::reservation_price
