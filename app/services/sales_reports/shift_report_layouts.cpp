/*
 * Lays out the revenue, product and hourly reports as rows ready for printing. Each function
 * starts an empty row list, appends the header and column titles, then the sorted body, the totals
 * and the footer. Totals are asked of the calculation results and not added up from the printed
 * rows, so skipped or split rows cannot change them. Sorting works on local copies or on pointers
 * into the const input, which therefore stays in its own order and must not change during the
 * call.
 */
#include "services/sales_reports/shift_report_layouts.h"

#include "services/sales_reports/shift_hourly_sales.h"
#include "services/sales_reports/shift_payment_breakdown.h"
#include "services/sales_reports/shift_product_sales.h"

#include <algorithm>
#include <set>

namespace zelmora::sales_reports {

namespace {

// Prints one section: its titles, a row per payment method and the section total. Methods come in
// the app's order, followed by those the section holds but the order does not name. With the order
// card, cash and a section holding cash, gift, card, the rows run card, cash, gift.
void revenueSection(ShiftReportRows& rows, const ShiftPaymentSection& section, const std::vector<QString>& methodOrder,
                    bool fiscal) {
  rows.text(fiscal ? QStringLiteral("Фискальные типы оплат:") : QStringLiteral("Нефискальные типы оплат:"),
            reportAlignLeft);
  rows.separator();
  rows.table(QStringLiteral("Тип оплаты"), QStringLiteral("Чеков"), QStringLiteral("Сумма"));
  rows.separator();
  std::vector<QString> keys;
  // Lets a name in once, so a repeated entry in the order, or one found in both sources, does not
  // print its amount twice.
  std::set<QString> seen;
  for (const QString& key : methodOrder)
    if (seen.insert(key).second) keys.push_back(key);
  for (const auto& [key, row] : section.methodRows)
    if (seen.insert(key).second) keys.push_back(key);
  for (const QString& key : keys) {
    const ShiftPaymentRow* row = section.methodRows.find(key);
    // The order lists every method the app gave, so one without payments in this section is simply
    // not found. A method whose amount comes to zero is left out too.
    if (!row || row->cents == 0) continue;
    rows.table(row->displayName, QString::number(row->checkKeys.size()), shiftReportMoneyText(row->cents));
  }
  if (section.methodRows.empty()) rows.text(QStringLiteral("Нет"), reportAlignLeft);
  rows.separator();
  // The count is the section's own set of checks, so it need not equal the sum of the counts
  // above.
  rows.table(fiscal ? QStringLiteral("Итого (Фискальные типы)") : QStringLiteral("Итого (Нефискальные типы)"),
             QString::number(section.checkKeys.size()), shiftReportMoneyText(section.amountCents()));
}

// A product or modifier: one table row, or a text and a pair when a column would overflow.
void productItem(ShiftReportRows& rows, const QString& label, const ProductSalesAmount& amount) {
  // The limits apply to the formatted text, blanks and comma included. Money of "1 234 567,89" has
  // 12 characters and stays in the table; "12 345 678,90" has 13 and is split. A quantity of
  // "1,255" fits, "12,345" does not.
  const QString quantity = shiftReportQuantityText(amount.quantity);
  const QString money = shiftReportMoneyText(amount.amountCents());
  if (quantity.size() > 5 || money.size() > 12) {
    rows.text(label, std::nullopt);
    rows.pair(QStringLiteral("Кол-во: ") + quantity, money);
  } else {
    rows.table(label, quantity, money);
  }
}

QString twoDigitHour(int hour) { return QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')); }

QString dateOfHour(const DateTime& hour) {
  return QStringLiteral("%1.%2.%3")
      .arg(hour.day(), 2, 10, QLatin1Char('0'))
      .arg(hour.month(), 2, 10, QLatin1Char('0'))
      .arg(hour.year());
}

}  // namespace

// Lower-casing has to come first, so that "Ё" is caught as well. Without the replacement "ё",
// whose code follows "я", would put "Ёлка" after "Яблоко".
QString shiftReportSortKey(const QString& name) {
  QString key = name.toLower();
  key.replace(QChar(0x0451), QChar(0x0435));  // ё → е
  return key;
}

ShiftReportRows shiftRevenueReportRows(const ShiftPaymentBreakdown& breakdown,
                                       const std::vector<QString>& methodOrder, qint64 certificateCents,
                                       const sales::Shift& shift, const ShiftReportContext& context) {
  ShiftReportRows rows;
  appendStandardShiftReportHeader(rows, QStringLiteral("Выручка по типам оплат с налогами"), shift, context);
  // The fiscal section goes first because the VAT block printed after it belongs to that section
  // alone.
  for (const bool fiscal : {true, false}) {
    revenueSection(rows, fiscal ? breakdown.fiscalSection : breakdown.nonFiscalSection, methodOrder, fiscal);
    if (fiscal) {
      rows.text(QString(), reportAlignLeft);
      rows.text(QStringLiteral("В том числе НДС:"), reportAlignLeft);
      rows.separator();
      // The rows are copied out to be sorted by rate, so 20, 0, 10 print as 0, 10, 20. Two codes
      // with the same rate keep the order of the map, thanks to the stable sort.
      std::vector<ShiftVatRow> vat;
      for (const auto& [code, row] : breakdown.vatRows) vat.push_back(row);
      std::stable_sort(vat.begin(), vat.end(), [](const auto& a, const auto& b) { return a.vatRate < b.vatRate; });
      for (const ShiftVatRow& row : vat) {
        rows.text(QStringLiteral("НДС ") + QString::number(row.vatRate) + QStringLiteral("%:"), reportAlignLeft);
        rows.pair(QStringLiteral("Оборот"), shiftReportMoneyText(row.turnoverCents));
        rows.pair(QStringLiteral("Сумма налога"), shiftReportMoneyText(row.vatCents));
      }
      rows.pair(QStringLiteral("Итого оборот с НДС"), shiftReportMoneyText(breakdown.vatTurnoverCents()));
      rows.pair(QStringLiteral("Итого НДС"), shiftReportMoneyText(breakdown.vatAmountCents()));
    }
    rows.separator();
  }
  rows.table(QStringLiteral("Итого (Все типы оплат)"), QString::number(breakdown.checkCount()),
             shiftReportMoneyText(breakdown.amountCents()));
  // The three prepayment lines appear for any amount other than zero, negative ones included; the
  // certificate line below needs a positive one.
  if (breakdown.prepaymentsReceivedCents != 0)
    rows.pair(QStringLiteral("Внесено предоплат:"), shiftReportMoneyText(breakdown.prepaymentsReceivedCents));
  if (breakdown.prepaymentsRefundedCents != 0)
    rows.pair(QStringLiteral("Возвращено предоплат:"), shiftReportMoneyText(breakdown.prepaymentsRefundedCents));
  if (breakdown.prepaymentsAppliedCents != 0)
    rows.pair(QStringLiteral("Зачтено предоплат:"), shiftReportMoneyText(breakdown.prepaymentsAppliedCents));
  if (certificateCents > 0) rows.pair(QStringLiteral("Сертификатом:"), shiftReportMoneyText(certificateCents));
  rows.separator();
  appendShiftReportFooter(rows, context, reportAlignLeft);
  return rows;
}

ShiftReportRows shiftProductSalesReportRows(const ShiftProductSales& sales, const sales::Shift& shift,
                                            const ShiftReportContext& context) {
  ShiftReportRows rows;
  appendSalesShiftReportHeader(rows, QStringLiteral("Продажи блюд"), shift, context);
  rows.table(QStringLiteral("Блюдо / модификатор"), QStringLiteral("Кол."), QStringLiteral("Сумма"));
  rows.separator();
  // Holds the sort key so that it is computed once per product and not at each comparison. The row
  // pointer leads into the caller's sales.
  struct Ordered {
    QString sortKey;
    QString key;
    const ProductSalesRow* row;
  };
  std::vector<Ordered> products;
  products.reserve(sales.productRows.size());
  // Binding by reference matters: the address of a copied row would dangle after its turn of the
  // loop.
  for (const auto& [key, row] : sales.productRows) products.push_back({shiftReportSortKey(row.name), key.value_or(QString()), &row});
  // Products with equal names are ordered by their key, so their order does not depend on which
  // was sold first. One without a key counts as empty and precedes its namesakes.
  std::stable_sort(products.begin(), products.end(), [](const Ordered& a, const Ordered& b) {
    const int byName = QString::compare(a.sortKey, b.sortKey, Qt::CaseSensitive);
    return byName != 0 ? byName < 0 : QString::compare(a.key, b.key, Qt::CaseSensitive) < 0;
  });
  for (const Ordered& product : products) {
    // Trimming makes an article of blanks count as none, so the label does not begin with a stray
    // blank.
    const QString article = product.row->article.value_or(QString()).trimmed();
    productItem(rows, article.isEmpty() ? product.row->name : article + u' ' + product.row->name, *product.row);
    std::vector<std::pair<QString, const ProductSalesAmount*>> options;
    // Options are sorted by the name they print, and equal sort keys keep their order from the
    // map.
    for (const auto& [name, option] : product.row->modifiers) options.emplace_back(shiftReportSortKey(option.name), &option);
    std::stable_sort(options.begin(), options.end(), [](const auto& a, const auto& b) {
      return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0;
    });
    // Options follow their product directly, since the "М: " mark alone does not say whose they
    // are. The same width limits apply to them.
    for (const auto& [sortKey, option] : options) productItem(rows, QStringLiteral("М: ") + option->name, *option);
  }
  if (products.empty()) rows.text(QStringLiteral("Нет продаж"), std::nullopt);
  rows.separator();
  rows.pair(QStringLiteral("Блюд:"), shiftReportQuantityText(sales.quantity()));
  rows.pair(QStringLiteral("Модификаторов:"), shiftReportQuantityText(sales.modifierQuantity()));
  rows.pair(QStringLiteral("Итого:"), shiftReportMoneyText(sales.amountCents()));
  rows.separator();
  appendShiftReportFooter(rows, context, std::nullopt);
  return rows;
}

ShiftReportRows shiftHourlyRevenueReportRows(const ShiftHourlySales& hourly, const sales::Shift& shift,
                                             const ShiftReportContext& context) {
  ShiftReportRows rows;
  appendSalesShiftReportHeader(rows, QStringLiteral("Выручка почасовая"), shift, context);
  rows.table(QStringLiteral("Период"), QStringLiteral("Чеков"), QStringLiteral("Выручка"));
  rows.separator();
  // Pointers spare copying each hour's set of checks; the loop below must go on taking entries by
  // reference for them to stay valid.
  std::vector<const std::pair<DateTime, HourlySalesRow>*> hours;
  for (const auto& entry : hourly.hourRows) hours.push_back(&entry);
  std::stable_sort(hours.begin(), hours.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  QString previousDate;
  for (const auto* entry : hours) {
    const QString date = dateOfHour(entry->first);
    // The date is printed when it differs from the previous row's, and the empty start value makes
    // the first row print one. A shift with sales from 22:00 to 01:00 gives a date, 22, 23, the
    // next date, 00, 01. This relies on the sort above: unsorted hours would repeat dates.
    if (date != previousDate) rows.text(date, reportAlignLeft);
    previousDate = date;
    const QString hh = twoDigitHour(entry->first.hour());
    // Hour 9 reads "09:00-09:59". Hours without an entry get no row, so the periods may have gaps.
    rows.table(hh + QStringLiteral(":00-") + hh + QStringLiteral(":59"),
               QString::number(entry->second.checkKeys.size()), shiftReportMoneyText(entry->second.amountCents));
  }
  if (hours.empty()) rows.text(QStringLiteral("Нет продаж"), reportAlignLeft);
  rows.separator();
  rows.table(QStringLiteral("Итого"), QString::number(hourly.checkCount()), shiftReportMoneyText(hourly.amountCents()));
  rows.separator();
  appendShiftReportFooter(rows, context, reportAlignLeft);
  return rows;
}

}  // namespace zelmora::sales_reports
