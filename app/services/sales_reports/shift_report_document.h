#pragma once
// The printable shift report: a flat list of rows (text, pair, table,
// separator) as one JSON text, and the name of the staff member who asked for
// it. Every report printer and register takes this document unchanged. The
// texts are Russian whatever the interface language: they are printed.

#include "records/number.h"
#include "records/shift.h"
#include "utils/date_time.h"
#include "utils/json.h"

#include <QString>

#include <memory>
#include <optional>

namespace zelmora::sales_reports {

struct ShiftReportDocument {
  QString reportRows;  // a JSON array of row objects, as text
  QString staffName;

  // {"reportRows": text, "staffName": text}
  Json toJson() const;
  // None unless `json` is a map whose two keys are texts.
  static std::optional<ShiftReportDocument> fromJson(const Json& json);
};

// The four reports of one shift, as the closed-shift cache keeps them.
struct ShiftReportSet {
  ShiftReportDocument discounts;
  ShiftReportDocument revenue;
  ShiftReportDocument hourly;
  ShiftReportDocument products;

  // The document of a kind ("discounts", "revenue", "hourly", "products"); null for another word.
  const ShiftReportDocument* ofKind(const QString& kind) const;
  // {"discounts": …, "revenue": …, "hourly": …, "products": …}
  Json toJson() const;
};

// Rows as they are built. Every key and value of a row is a text.
class ShiftReportRows {
 public:
  ShiftReportRows();
  ~ShiftReportRows();
  ShiftReportRows(ShiftReportRows&&) noexcept;
  ShiftReportRows& operator=(ShiftReportRows&&) noexcept;

  // `alignment` none: the row has no alignment key.
  void text(const QString& text, const std::optional<QString>& alignment);
  void pair(const QString& text, const QString& value);
  void table(const QString& text, const QString& count, const QString& value);
  void separator();

  const Json& json() const { return *_rows; }
  QString jsonText() const;

 private:
  std::unique_ptr<Json> _rows;
};

inline const QString reportAlignLeft = QStringLiteral("left");
inline const QString reportAlignCenter = QStringLiteral("center");
inline const QString reportUndetermined = QStringLiteral("н/д");

// What a report reads of the terminal at the moment it is built.
struct ShiftReportContext {
  std::optional<QString> terminalName;
  std::optional<QString> staffName;  // the signed-in staff member's name
  QString currencyCode = QStringLiteral("RUB");
  DateTime now;  // the report time, an instant
  // The zone of the shift's organization (product and hourly reports);
  // none when the organization is not loaded or names none.
  std::optional<QString> organizationTimeZone;
};

// "#,##0.00" in ru_RU of cents ÷ 100, no-break spaces made blanks: 123456 → "1 234,56".
QString shiftReportMoneyText(qint64 cents);
// The same, "н/д" for an undetermined amount.
QString shiftReportMoneyText(const std::optional<qint64>& cents);
// "0.###" in ru_RU: 2 → "2", 1.5 → "1,5", 0.3333 → "0,333".
QString shiftReportQuantityText(double quantity);
// The number without a trailing ".0"; none without a number.
std::optional<QString> shiftNumberText(const std::optional<sales::Number>& number);
// "dd.MM.yyyy HH:mm" of the fields the value holds.
QString shiftReportDateTimeText(const DateTime& value);
QString shiftReportCurrencySymbol(const QString& currencyCode);
// The closing line: "ВСЕ СУММЫ В РУБЛЯХ" for a rouble account, else the account's currency.
QString shiftReportCurrencyLine(const QString& currencyCode);

// The nine header rows of the discount and revenue reports (device-local times).
void appendStandardShiftReportHeader(ShiftReportRows& rows, const QString& title, const sales::Shift& shift,
                                     const ShiftReportContext& context);
// The same with the times in the organization's zone (UTC without one).
void appendSalesShiftReportHeader(ShiftReportRows& rows, const QString& title, const sales::Shift& shift,
                                  const ShiftReportContext& context);
// An empty text and the currency line, with the alignment given (none: no key).
void appendShiftReportFooter(ShiftReportRows& rows, const ShiftReportContext& context,
                             const std::optional<QString>& alignment);

ShiftReportDocument shiftReportDocument(const ShiftReportRows& rows, const ShiftReportContext& context);

}  // namespace zelmora::sales_reports
