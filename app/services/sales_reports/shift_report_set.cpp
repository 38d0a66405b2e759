/*
 * Connects the gathered inputs to the calculations and layouts. Each builder works out its figures
 * from the const inputs, has them laid out as rows and seals these into a document. Nothing is
 * kept between calls, and the full set and the single report go through the same builders, so both
 * give the same document for the same inputs. The context supplies one report time to headers and
 * calculations alike.
 */
#include "services/sales_reports/shift_report_set.h"

#include "services/pricing/pricing_engine.h"
#include "services/sales_reports/shift_hourly_sales.h"
#include "services/sales_reports/shift_product_sales.h"
#include "services/sales_reports/shift_report_layouts.h"

namespace zelmora::sales_reports {

namespace {

// Hands the callback the retained amount of each (check, group) pair in currency units. Both sums
// below use it, so they cover the same pairs and differ only in when they round.
template <typename F>
void forEachRetainedCertificate(const CheckList& checks, const sales::Shift& shift, F&& fn) {
  forEachShiftPaymentGroup(checks, shift, [&](const ShiftPaymentGroup& pair) {
    fn(pricing::PricingEngine::getRetainedGroupCertificate(*pair.check, *pair.group, salesGroupGiftCents(*pair.group),
                                                           salesGroupGiftReturnedCents(*pair.group)));
  });
}

}  // namespace

// Call it where open checks are edited, before the work is handed over; copying them on the worker
// could meet a check halfway through a change.
CheckList checksForWorker(const CheckList& checks) {
  CheckList out;
  out.reserve(checks.size());
  for (const auto& check : checks) {
    // Empty entries are dropped, so the result may be shorter than the input.
    if (!check) continue;
    out.push_back(check->closedDateTime ? check : check->makeCopy());
  }
  return out;
}

// Rounding per pair can differ from rounding the sum: three pairs retaining 10.004 each give 3000
// cents here and about 30.012 in retainedCertificateTotal.
qint64 retainedCertificateCents(const CheckList& checks, const sales::Shift& shift) {
  qint64 cents = 0;
  forEachRetainedCertificate(checks, shift, [&](double retained) { cents += centsOf(retained); });
  return cents;
}

double retainedCertificateTotal(const CheckList& checks, const sales::Shift& shift) {
  double total = 0;
  forEachRetainedCertificate(checks, shift, [&](double retained) { total += retained; });
  return total;
}

// The revenue report and the income figures both take their breakdown from here, so the two cannot
// disagree on payment methods, VAT code or reservations.
ShiftPaymentBreakdown shiftPaymentBreakdownOf(const sales::Shift& shift, const ShiftReportInputs& inputs) {
  return calculateShiftPaymentBreakdown(inputs.checks, shift, inputs.paymentMethods, inputs.defaultVatCode,
                                        inputs.reservations);
}

ShiftReportDocument buildShiftDiscountReport(const sales::Shift& shift, const ShiftReportInputs& inputs) {
  return shiftReportDocument(shiftDiscountReportRows(inputs.checks, shift, inputs.context), inputs.context);
}

ShiftReportDocument buildShiftRevenueReport(const sales::Shift& shift, const ShiftReportInputs& inputs) {
  const ShiftPaymentBreakdown breakdown = shiftPaymentBreakdownOf(shift, inputs);
  // These names must be the keys the breakdown uses for its method rows, as the layout looks each
  // one up there. Empty entries are skipped.
  std::vector<QString> order;
  for (const auto& method : inputs.paymentMethods)
    if (method) order.push_back(method->technicalName);
  return shiftReportDocument(shiftRevenueReportRows(breakdown, order, retainedCertificateCents(inputs.checks, shift),
                                                    shift, inputs.context),
                             inputs.context);
}

// Time and zone come from the same context that the header prints, so hour rows and header speak
// of the same clock.
ShiftReportDocument buildShiftHourlyRevenueReport(const sales::Shift& shift, const ShiftReportInputs& inputs) {
  const ShiftHourlySales hourly =
      calculateShiftHourlySales(inputs.checks, shift, inputs.context.now, inputs.context.organizationTimeZone);
  return shiftReportDocument(shiftHourlyRevenueReportRows(hourly, shift, inputs.context), inputs.context);
}

ShiftReportDocument buildShiftProductSalesReport(const sales::Shift& shift, const ShiftReportInputs& inputs) {
  const ShiftProductSales sales = calculateShiftProductSales(inputs.checks, shift, inputs.context.now);
  return shiftReportDocument(shiftProductSalesReportRows(sales, shift, inputs.context), inputs.context);
}

// Each report walks the checks on its own and reads nothing from the others, so a change to one
// builder leaves the other three alone.
ShiftReportSet buildShiftReportSet(const sales::Shift& shift, const ShiftReportInputs& inputs) {
  ShiftReportSet set;
  set.discounts = buildShiftDiscountReport(shift, inputs);
  set.revenue = buildShiftRevenueReport(shift, inputs);
  set.hourly = buildShiftHourlyRevenueReport(shift, inputs);
  set.products = buildShiftProductSalesReport(shift, inputs);
  return set;
}

// Builds only the report asked for, sparing the work of the other three. The words must stay the
// same as those of ShiftReportSet::ofKind, so that a kind means one report whether it is built or
// looked up.
std::optional<ShiftReportDocument> buildShiftReport(const sales::Shift& shift, const ShiftReportInputs& inputs,
                                                    const QString& kind) {
  if (kind == u"discounts") return buildShiftDiscountReport(shift, inputs);
  if (kind == u"revenue") return buildShiftRevenueReport(shift, inputs);
  if (kind == u"hourly") return buildShiftHourlyRevenueReport(shift, inputs);
  if (kind == u"products") return buildShiftProductSalesReport(shift, inputs);
  return std::nullopt;
}

// The certificate total stays unrounded here, unlike the cents the revenue report prints.
ShiftIncomeFigures shiftIncomeFigures(const sales::Shift& shift, const ShiftReportInputs& inputs) {
  return ShiftIncomeFigures{shiftPaymentBreakdownOf(shift, inputs), retainedCertificateTotal(inputs.checks, shift)};
}

}  // namespace zelmora::sales_reports
