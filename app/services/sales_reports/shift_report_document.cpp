/*
 * Turns shift figures into ru_RU text and collects them as JSON row objects for printing. A layout
 * makes one ShiftReportRows, appends a header, its own rows and the footer, and then
 * shiftReportDocument serialises the lot together with the staff name. Rows are only appended, so
 * the order of calls is the printed order. Both public headers convert their times first and share
 * one row builder. The number formatters, kept per thread, are the only state that outlives a
 * call.
 */
#include "services/sales_reports/shift_report_document.h"

#include "l10n/discount_description.h"
#include "utils/number_text.h"
#include "utils/sales_report_time.h"

#include <nlohmann/json.hpp>

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace zelmora::sales_reports {

namespace {

// In an ICU pattern "," and "." are placeholders for any locale; the symbols object supplies the
// blank and the comma that get printed.
const char16_t* const moneyPattern = u"#,##0.00";
const char16_t* const quantityPattern = u"0.###";

// One formatter per pattern and thread (the reports may be built off the UI
// thread, and one ICU formatter is not shared between threads).
icu::DecimalFormat* reportFormatter(bool forMoney) {
  // Each thread builds a formatter at its first number of that kind and keeps it until the thread
  // ends, so returned pointers must not be handed to another thread.
  thread_local std::unique_ptr<icu::DecimalFormat> money;
  thread_local std::unique_ptr<icu::DecimalFormat> quantity;
  std::unique_ptr<icu::DecimalFormat>& slot = forMoney ? money : quantity;
  if (!slot) {
    const char16_t* pattern = forMoney ? moneyPattern : quantityPattern;
    UErrorCode status = U_ZERO_ERROR;
    // DecimalFormat adopts the symbols passed to its constructor, which is why this raw pointer is
    // never deleted here.
    auto* symbols = new icu::DecimalFormatSymbols(icu::Locale("ru", "RU"), status);
    auto format = std::make_unique<icu::DecimalFormat>(icu::UnicodeString(pattern), symbols, status);
    // The slot stays empty on failure, so the next call tries again and callers have to expect
    // null.
    if (U_FAILURE(status)) return nullptr;
    // ICU rounds halves to even by default; with this mode 0.125 prints as "0,13" and not "0,12".
    format->setRoundingMode(icu::DecimalFormat::kRoundHalfUp);
    slot = std::move(format);
  }
  return slot.get();
}

QString formattedReportNumber(double value, bool forMoney) {
  icu::DecimalFormat* format = reportFormatter(forMoney);
  if (!format) return QString::number(value, 'f', 2);
  icu::UnicodeString out;
  format->format(value, out);
  // The length is passed because an ICU buffer is not guaranteed to end in a zero.
  QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(out.getBuffer()), out.length());
  // Either no-break space can serve as the grouping sign, depending on the locale data. Each is
  // swapped for one plain blank, so the text length that the product layout measures does not
  // change.
  text.replace(QChar(0x00A0), QLatin1Char(' '));
  text.replace(QChar(0x202F), QLatin1Char(' '));
  return text;
}

QString reportTwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// The times arrive as finished text, because the two public headers differ only in the zone they
// use. A missing value prints "н/д" instead of dropping its row, so the header keeps the same nine
// rows for every shift.
void appendShiftReportHeaderRows(ShiftReportRows& rows, const QString& title, const sales::Shift& shift,
                                 const ShiftReportContext& context, const std::optional<QString>& started,
                                 const QString& now) {
  rows.text(title, reportAlignCenter);
  rows.text(QString(), reportAlignLeft);
  rows.pair(QStringLiteral("Терминал:"), context.terminalName.value_or(reportUndetermined));
  rows.pair(QStringLiteral("Юр. лицо:"), shift.businessUnitName.value_or(reportUndetermined));
  rows.pair(QStringLiteral("Кассовая смена:"), shiftNumberText(shift.shiftNumber).value_or(reportUndetermined));
  rows.pair(QStringLiteral("Смена открыта:"), started.value_or(reportUndetermined));
  rows.pair(QStringLiteral("Текущее время:"), now);
  rows.pair(QStringLiteral("Текущий пользователь:"), context.staffName.value_or(reportUndetermined));
  rows.separator();
}

}  // namespace

Json ShiftReportDocument::toJson() const {
  Json json = Json::object();
  json["reportRows"] = u8(reportRows);
  json["staffName"] = u8(staffName);
  return json;
}

// Other keys are ignored, and the row text is taken over as a string without being parsed.
std::optional<ShiftReportDocument> ShiftReportDocument::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const auto rows = json.find("reportRows");
  const auto staff = json.find("staffName");
  if (rows == json.end() || !rows->is_string() || staff == json.end() || !staff->is_string()) return std::nullopt;
  return ShiftReportDocument{qs(rows->get<std::string>()), qs(staff->get<std::string>())};
}

// The pointer leads into this set, so it must not outlive the set. Words are matched exactly, case
// included.
const ShiftReportDocument* ShiftReportSet::ofKind(const QString& kind) const {
  if (kind == u"discounts") return &discounts;
  if (kind == u"revenue") return &revenue;
  if (kind == u"hourly") return &hourly;
  if (kind == u"products") return &products;
  return nullptr;
}

Json ShiftReportSet::toJson() const {
  Json json = Json::object();
  json["discounts"] = discounts.toJson();
  json["revenue"] = revenue.toJson();
  json["hourly"] = hourly.toJson();
  json["products"] = products.toJson();
  return json;
}

// Starting from an array and not from null makes a report without rows serialise as "[]". A
// moved-from object holds no array: it may be destroyed or assigned to, but not appended to or
// read.
ShiftReportRows::ShiftReportRows() : _rows(std::make_unique<Json>(Json::array())) {}
ShiftReportRows::~ShiftReportRows() = default;
ShiftReportRows::ShiftReportRows(ShiftReportRows&&) noexcept = default;
ShiftReportRows& ShiftReportRows::operator=(ShiftReportRows&&) noexcept = default;

void ShiftReportRows::text(const QString& text, const std::optional<QString>& alignment) {
  Json row = Json::object();
  row["type"] = "text";
  row["text"] = u8(text);
  if (alignment) row["alignment"] = u8(*alignment);
  _rows->push_back(std::move(row));
}

void ShiftReportRows::pair(const QString& text, const QString& value) {
  Json row = Json::object();
  row["type"] = "pair";
  row["text"] = u8(text);
  row["value"] = u8(value);
  _rows->push_back(std::move(row));
}

void ShiftReportRows::table(const QString& text, const QString& count, const QString& value) {
  Json row = Json::object();
  row["type"] = "table";
  row["text"] = u8(text);
  row["count"] = u8(count);
  row["value"] = u8(value);
  _rows->push_back(std::move(row));
}

// nlohmann reads a list of two-item lists that begin with a string as an object, so this is
// {"type": "separator"} and not an array.
void ShiftReportRows::separator() { _rows->push_back(Json{{"type", "separator"}}); }

QString ShiftReportRows::jsonText() const { return qs(zelmora::jsonText(*_rows)); }

// The two decimals of the pattern absorb the binary error of the division: 1999 cents print as
// "19,99".
QString shiftReportMoneyText(qint64 cents) { return formattedReportNumber(double(cents) / 100.0, true); }

// Zero is a known amount and prints "0,00"; only an absent one becomes "н/д".
QString shiftReportMoneyText(const std::optional<qint64>& cents) {
  return cents ? shiftReportMoneyText(*cents) : reportUndetermined;
}

QString shiftReportQuantityText(double quantity) { return formattedReportNumber(quantity, false); }

std::optional<QString> shiftNumberText(const std::optional<sales::Number>& number) {
  if (!number) return std::nullopt;
  QString text = number->isInteger() ? numberText(number->toInt()) : numberText(number->toDouble());
  // A whole number held as a double loses its tail, "12.0" → "12", while "12.5" stays as it is.
  if (text.endsWith(QStringLiteral(".0"))) text.chop(2);
  return text;
}

// No zone conversion happens here, so callers convert first, as both header functions do.
QString shiftReportDateTimeText(const DateTime& value) {
  return reportTwoDigits(value.day()) + u'.' + reportTwoDigits(value.month()) + u'.' + QString::number(value.year()) + u' ' +
         reportTwoDigits(value.hour()) + u':' + reportTwoDigits(value.minute());
}

QString shiftReportCurrencySymbol(const QString& code) { return l10n::currencySymbol(code); }

QString shiftReportCurrencyLine(const QString& code) {
  // The printed reports are Russian: the currency is named in Russian too.
  if (code == u"RUB") return QStringLiteral("ВСЕ СУММЫ В РУБЛЯХ");
  if (code == u"USD") return QStringLiteral("ВСЕ СУММЫ В ДОЛЛАРАХ США");
  if (code == u"EUR") return QStringLiteral("ВСЕ СУММЫ В ЕВРО");
  if (code == u"GBP") return QStringLiteral("ВСЕ СУММЫ В ФУНТАХ СТЕРЛИНГОВ");
  if (code == u"TRY") return QStringLiteral("ВСЕ СУММЫ В ТУРЕЦКИХ ЛИРАХ");
  if (code == u"KZT") return QStringLiteral("ВСЕ СУММЫ В ТЕНГЕ");
  if (code == u"AED") return QStringLiteral("ВСЕ СУММЫ В ДИРХАМАХ ОАЭ");
  // An unlisted code is printed as given, so "CHF" ends the line with "В ВАЛЮТЕ CHF".
  return QStringLiteral("ВСЕ СУММЫ В ВАЛЮТЕ ") + code;
}

void appendStandardShiftReportHeader(ShiftReportRows& rows, const QString& title, const sales::Shift& shift,
                                     const ShiftReportContext& context) {
  std::optional<QString> started;
  if (shift.startedDateTime) started = shiftReportDateTimeText(shift.startedDateTime->toLocal());
  appendShiftReportHeaderRows(rows, title, shift, context, started, shiftReportDateTimeText(context.now.toLocal()));
}

// Opening time and report time pass through the same conversion, so they can be compared on paper.
// The hourly calculation is given the same zone, which keeps its hours in step with this header.
void appendSalesShiftReportHeader(ShiftReportRows& rows, const QString& title, const sales::Shift& shift,
                                  const ShiftReportContext& context) {
  std::optional<QString> started;
  if (shift.startedDateTime) {
    started = shiftReportDateTimeText(salesReportTime(*shift.startedDateTime, context.organizationTimeZone));
  }
  appendShiftReportHeaderRows(rows, title, shift, context, started,
                              shiftReportDateTimeText(salesReportTime(context.now, context.organizationTimeZone)));
}

void appendShiftReportFooter(ShiftReportRows& rows, const ShiftReportContext& context,
                             const std::optional<QString>& alignment) {
  rows.text(QString(), alignment);
  rows.text(shiftReportCurrencyLine(context.currencyCode), alignment);
}

// A snapshot: rows appended afterwards do not reach the document. An absent staff name becomes an
// empty text here, although the header prints "н/д", because fromJson accepts only a text under
// that key.
ShiftReportDocument shiftReportDocument(const ShiftReportRows& rows, const ShiftReportContext& context) {
  return ShiftReportDocument{rows.jsonText(), context.staffName.value_or(QString())};
}

}  // namespace zelmora::sales_reports
