/*
 * Turns write-off JSON and instants into the strings and sums the page shows, without touching a
 * widget. Values are type-checked before they are read, so a missing key or a wrong type becomes
 * 0, an empty string or a dash instead of an exception. The count and total texts build on the
 * smaller helpers here.
 */
#include "screens/writeoffs/writeoffs_texts.h"

#include "components/account_currency.h"
#include "utils/number_text.h"

#include <nlohmann/json.hpp>

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace zelmora::ui::writeoffs {

double groupedEntryLosses(const Json& entry, bool retailPrices) {
  if (!entry.is_object()) return 0;
  const auto it = entry.find(retailPrices ? "retailLosses" : "losses");
  return it != entry.end() && it->is_number() ? it->get<double>() : 0.0;
}

double totalLosses(const Json& grouped, bool retailPrices) {
  double sum = 0;
  if (!grouped.is_object()) return sum;
  for (const auto& [name, entry] : grouped.items()) sum += groupedEntryLosses(entry, retailPrices);
  return sum;
}

QString itemText(const Json& item, const char* key) {
  if (!item.is_object()) return {};
  const auto it = item.find(key);
  return it != item.end() && it->is_string() ? qs(it->get<std::string>()) : QString();
}

QString receivedNumberText(const Json* value) {
  if (!value) return QStringLiteral("—");
  // is_number_integer() also holds for unsigned values. Reading those as quint64 keeps the digits
  // of numbers above the signed 64-bit maximum.
  if (value->is_number_integer()) {
    return value->is_number_unsigned() ? QString::number(value->get<quint64>()) : numberText(value->get<qint64>());
  }
  if (value->is_number_float()) return numberText(value->get<double>());
  return QStringLiteral("—");
}

QString groupedCountText(const Json& entry) {
  const Json* count = nullptr;
  QString unit;
  if (entry.is_object()) {
    if (const auto it = entry.find("count"); it != entry.end()) count = &*it;
    if (const auto it = entry.find("measurementItemName"); it != entry.end() && it->is_string())
      unit = qs(it->get<std::string>());
  }
  // A null `count` pointer becomes the dash, and the closing point is still added, so an entry
  // that is not an object gives "—.".
  QString out = receivedNumberText(count);
  if (!unit.isEmpty()) out += u' ' + unit;
  return out + u'.';
}

QString groupedLossesText(double losses, const QString& currencySymbol) {
  return QString::number(losses, 'f', 2) + u' ' + currencySymbol;
}

QString totalLossesText(double total, const QString& currencyCode) { return ruWholeMoneyText(total, currencyCode); }

QString writeoffDateText(const DateTime& instant, const QString& languageTag, const char16_t* pattern) {
  // The wall-clock fields go to ICU as a GMT instant, so its zone cannot shift them.
  const DateTime local = instant.toLocal();
  // At UTC+3 an instant of 21:30 UTC has the local fields 00:30 of the next day. They are rebuilt
  // as 00:30 UTC and formatted in GMT, so the text reads 00:30.
  const DateTime wall =
      DateTime::utc(local.year(), local.month(), local.day(), local.hour(), local.minute(), local.second());
  UErrorCode status = U_ZERO_ERROR;
  QByteArray tag = languageTag.isEmpty() ? QByteArrayLiteral("ru") : languageTag.toLatin1();
  // ICU locale ids use underscores and take keywords after "@": "ar-EG" becomes
  // "ar_EG@numbers=latn", which keeps western digits in Arabic.
  tag.replace('-', '_');
  tag += "@numbers=latn";
  icu::SimpleDateFormat format(icu::UnicodeString(pattern), icu::Locale(tag.constData()), status);
  if (U_FAILURE(status)) return local.toText();
  // The formatter takes ownership of the zone, so it must not be deleted here.
  format.adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"GMT")));
  icu::UnicodeString out;
  format.format(double(wall.millisecondsSinceEpoch()), out);
  return QString(reinterpret_cast<const QChar*>(out.getBuffer()), out.length());
}

double statsCardWidthFactor(const QString& deviceMode) {
  if (deviceMode == u"phonePortrait") return 0.93;
  if (deviceMode == u"phoneLandscape") return 0.85;
  if (deviceMode == u"tabletPortrait") return 0.95;
  return 0.97;
}

}  // namespace zelmora::ui::writeoffs
