// The gift-certificate parts of the shift reports.

#include "state/shifts/shift_reports_internal.h"

#include "services/pricing/pricing_engine.h"

namespace zelmora::shifts_area {

namespace {

template <typename F>
void forEachRetainedCertificate(const sales_reports::CheckList& checks, const sales::Shift& shift, F&& fn) {
  sales_reports::forEachShiftPaymentGroup(checks, shift, [&](const sales_reports::ShiftPaymentGroup& pair) {
    fn(pricing::PricingEngine::getRetainedGroupCertificate(*pair.check, *pair.group,
                                                           sales_reports::salesGroupGiftCents(*pair.group),
                                                           sales_reports::salesGroupGiftReturnedCents(*pair.group)));
  });
}

}  // namespace

qint64 retainedCertificateCents(const sales_reports::CheckList& checks, const sales::Shift& shift) {
  qint64 cents = 0;
  forEachRetainedCertificate(checks, shift, [&](double retained) { cents += sales_reports::centsOf(retained); });
  return cents;
}

double retainedCertificateTotal(const sales_reports::CheckList& checks, const sales::Shift& shift) {
  double total = 0;
  forEachRetainedCertificate(checks, shift, [&](double retained) { total += retained; });
  return total;
}

}  // namespace zelmora::shifts_area
