#pragma once
// Helpers of the shift reports' sources (app/state/shifts/shift_reports*.cpp
// and closed_shifts*.cpp).

#include "services/sales_reports/sales_report_calculations.h"
#include "services/sales_reports/shift_payment_breakdown.h"
#include "services/sales_reports/shift_report_document.h"

#include <QString>

#include <optional>

namespace zelmora {
class AppStateModel;
}

namespace zelmora::shifts_area {

// The terminal name, staff member, currency, time and the zone of `organizationId`.
sales_reports::ShiftReportContext shiftReportContext(const AppStateModel& state,
                                                     const std::optional<QString>& organizationId);

// The retained gift-certificate cents of the shift's (check, group) pairs,
// each pair's amount brought to cents before the sum (the revenue report).
qint64 retainedCertificateCents(const sales_reports::CheckList& checks, const sales::Shift& shift);
// The same amounts summed in currency units (the open shift's stored total).
double retainedCertificateTotal(const sales_reports::CheckList& checks, const sales::Shift& shift);

}  // namespace zelmora::shifts_area
