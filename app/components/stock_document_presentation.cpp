/*
 * Turns the JSON of a stock document line into display text. stockDocumentQuantity reads the
 * line's unit and takes one of two paths: the raw value with the caller's unit, or a portion count
 * followed by its weight from stockDocumentGrams. Portion counts and weights go through
 * stockNumberText and follow the locale, while plainText is given no locale.
 */
#include "components/stock_document_presentation.h"

#include "l10n/default_names.h"
#include "l10n/formatting_locale.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <QLocale>

#include <memory>

namespace zelmora::ui {

namespace {

// A line that is not a JSON object yields null, which callers test before reading, so such a line
// ends as a dash and a unit.
const Json* memberOf(const Json& line, const QString& key) {
  return line.is_object() ? json::member(line, key.toStdString()) : nullptr;
}

QString unitName(const QObject* context, const QString& name) {
  return l10n::localizeDefaultName(context, name, u"measurementItem");
}

// The JSON value as written: an integer as its digits, a real in its shortest form with a fraction.
QString plainText(const Json& value) {
  // Tested before is_number(), which is also true for integers: 3 keeps its own digits instead of
  // passing through a double.
  if (json::isInt(value)) return QString::fromStdString(value.dump());
  if (value.is_number()) return numberText(value.get<double>());
  if (value.is_string()) return qs(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

}  // namespace

QString stockNumberText(const QLocale& locale, double value) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale icuLocale(locale.name().toStdString().c_str());
  // The formatter adopts this pointer, so it is not deleted here.
  auto* symbols = new icu::DecimalFormatSymbols(icuLocale, status);
  icu::DecimalFormat format(icu::UnicodeString("0.###"), symbols, status);
  // U_FAILURE ignores ICU's warnings, such as a fallback to another locale's data; only real
  // errors drop to the text without a locale.
  if (U_FAILURE(status)) return numberText(value);
  format.setGroupingUsed(false);
  icu::UnicodeString out;
  format.format(value, out);
  // Both sides hold UTF-16; the length is passed because the ICU buffer need not end in a zero.
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

QString stockDocumentGrams(const QObject* context, double grams) {
  return u'(' + stockNumberText(l10n::formattingLocale(context), grams) + u' ' +
         unitName(context, QStringLiteral("гр.")) + u')';
}

QString stockDocumentQuantity(const QObject* context, const Json& line, const QString& field, const QString& unit) {
  const Json* value = memberOf(line, field);
  const Json* quantityUnit = memberOf(line, QStringLiteral("quantityUnit"));
  const bool portions = quantityUnit && quantityUnit->is_string() && quantityUnit->get<std::string>() == "portion";
  if (!portions) {
    const QString text = value && !value->is_null() ? plainText(*value) : QStringLiteral("—");
    return text + u' ' + unitName(context, unit);
  }
  const Json* count = memberOf(line, QStringLiteral("portionQuantity"));
  // A missing count gives a dash, yet the weight below is still added when `field` holds a number.
  QString out = count && count->is_number() ? stockNumberText(l10n::formattingLocale(context), count->get<double>())
                                            : QStringLiteral("—");
  out += u' ' + unitName(context, QStringLiteral("порц."));
  if (value && value->is_number()) out += u' ' + stockDocumentGrams(context, value->get<double>());
  return out;
}

}  // namespace zelmora::ui
