#pragma once
// Helpers of the shift reports' sources (app/state/shifts/shift_reports*.cpp
// and closed_shifts*.cpp).

#include "services/sales_reports/shift_report_document.h"
#include "services/sales_reports/shift_report_set.h"
#include "services/store/pending.h"

#include <QString>

#include <optional>

namespace zelmora {
class AppStateModel;
}

namespace zelmora::shifts_area {

// The terminal name, staff member, currency, time and the zone of `organizationId`.
sales_reports::ShiftReportContext shiftReportContext(const AppStateModel& state,
                                                     const std::optional<QString>& organizationId);

// Runs `fn` on the reports' worker thread; the result comes back on the UI thread.
store::Pending<sales_reports::ShiftReportSet> onShiftReportsWorker(
    AppStateModel& state, std::function<sales_reports::ShiftReportSet()> fn);
store::Pending<std::optional<sales_reports::ShiftReportDocument>> onShiftReportsWorker(
    AppStateModel& state, std::function<std::optional<sales_reports::ShiftReportDocument>()> fn);
store::Pending<sales_reports::ShiftIncomeFigures> onShiftReportsWorker(
    AppStateModel& state, std::function<sales_reports::ShiftIncomeFigures()> fn);

}  // namespace zelmora::shifts_area
