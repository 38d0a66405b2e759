#pragma once
// The four reports of a shift and the open shift's income figures from
// inputs gathered once on the UI thread, so that the work over tens of
// thousands of checks can run on a worker thread and its result be applied
// afterwards. Every input is owned by the inputs (checks that may still
// change are copied in), so nothing here touches the state object.

#include "services/sales_reports/shift_payment_breakdown.h"
#include "services/sales_reports/shift_report_document.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmora::sales_reports {

struct ShiftReportInputs {
  CheckList checks;
  ReservationList reservations;
  PaymentMethodList paymentMethods;  // in the app's order
  std::optional<double> defaultVatCode;
  ShiftReportContext context;
};

// The checks for a worker: closed checks as they are (a closed check is
// replaced whole, never changed in place), open ones copied.
CheckList checksForWorker(const CheckList& checks);

ShiftReportDocument buildShiftDiscountReport(const sales::Shift& shift, const ShiftReportInputs& inputs);
ShiftReportDocument buildShiftRevenueReport(const sales::Shift& shift, const ShiftReportInputs& inputs);
ShiftReportDocument buildShiftHourlyRevenueReport(const sales::Shift& shift, const ShiftReportInputs& inputs);
ShiftReportDocument buildShiftProductSalesReport(const sales::Shift& shift, const ShiftReportInputs& inputs);
// In the order discounts, revenue, hourly, products.
ShiftReportSet buildShiftReportSet(const sales::Shift& shift, const ShiftReportInputs& inputs);
// The document of a kind ("discounts", "revenue", "hourly", "products"); none for another word.
std::optional<ShiftReportDocument> buildShiftReport(const sales::Shift& shift, const ShiftReportInputs& inputs,
                                                    const QString& kind);

ShiftPaymentBreakdown shiftPaymentBreakdownOf(const sales::Shift& shift, const ShiftReportInputs& inputs);

// The retained gift-certificate part of the shift's (check, group) pairs:
// each pair's amount brought to cents before the sum (the revenue report) …
qint64 retainedCertificateCents(const CheckList& checks, const sales::Shift& shift);
// … or summed in currency units (the open shift's stored total).
double retainedCertificateTotal(const CheckList& checks, const sales::Shift& shift);

// What the open shift's income recalculation writes.
struct ShiftIncomeFigures {
  ShiftPaymentBreakdown breakdown;
  double retainedCertificates = 0;
};
ShiftIncomeFigures shiftIncomeFigures(const sales::Shift& shift, const ShiftReportInputs& inputs);

}  // namespace zelmora::sales_reports
