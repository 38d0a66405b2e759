#pragma once
// The rows of the four shift reports, laid out from the shift's checks or
// from the calculations over them. Pure: the caller hands in what the
// terminal knows at the moment (ShiftReportContext).

#include "services/sales_reports/sales_report_calculations.h"
#include "services/sales_reports/shift_report_document.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmora::sales_reports {

struct ShiftPaymentBreakdown;
struct ShiftProductSales;
struct ShiftHourlySales;

// "Отчет по скидкам и надбавкам" over the checks closed in the shift.
ShiftReportRows shiftDiscountReportRows(const CheckList& checks, const sales::Shift& shift,
                                        const ShiftReportContext& context);

// "Выручка по типам оплат с налогами". `methodOrder`: the technical names of
// the payment methods in the app's order; `certificateCents`: the retained
// gift-certificate amount of the shift's groups.
ShiftReportRows shiftRevenueReportRows(const ShiftPaymentBreakdown& breakdown,
                                       const std::vector<QString>& methodOrder, qint64 certificateCents,
                                       const sales::Shift& shift, const ShiftReportContext& context);

// "Продажи блюд".
ShiftReportRows shiftProductSalesReportRows(const ShiftProductSales& sales, const sales::Shift& shift,
                                            const ShiftReportContext& context);

// "Выручка почасовая".
ShiftReportRows shiftHourlyRevenueReportRows(const ShiftHourlySales& hourly, const sales::Shift& shift,
                                             const ShiftReportContext& context);

// The rule text of a discount: "-10%", "-7,5% на чек", "+20 ₽/ед.", "" for none.
QString shiftDiscountRuleText(const sales::Discount& discount, const QString& currencyCode);

// The discount report's remaining (not returned) quantity of a line; none
// when it cannot be determined.
std::optional<double> shiftDiscountRemainingQuantity(const sales::Product& line);

// The name order of the product report: lower case, "ё" read as "е".
QString shiftReportSortKey(const QString& name);

}  // namespace zelmora::sales_reports
