// The shift reports: what the terminal knows at the moment (terminal name,
// signed-in staff member, account currency, the organization's zone, payment
// methods, VAT code) gathered on the UI thread and handed to the builders of
// services/sales_reports, here or on the reports' worker thread.

#include "state/shifts/app_state_model_shifts.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "records/organization.h"
#include "records/payment_method.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "services/sales_reports/shift_report_layouts.h"
#include "services/store/serial_queue.h"
#include "state/app_state_model.h"
#include "state/shifts/app_state_model_shifts_internal.h"
#include "state/shifts/shift_reports_internal.h"
#include "utils/app_strings.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora {

namespace sr = sales_reports;

namespace shifts_area {

namespace {

// One worker for every report: builds never overlap, and the UI thread keeps one core.
store::SerialQueue& shiftReportsQueue() {
  // Created at the first report and kept until the program ends. The three onShiftReportsWorker()
  // overloads share it, which is what keeps their builds in one line.
  static const std::shared_ptr<store::SerialQueue> queue = store::SerialQueue::create();
  return *queue;
}

}  // namespace

// Reads live model state, so it has to run on the UI thread before any work is handed over.
// Whatever is unknown is left at the context's default: no signed-in staff, no readable currency,
// no organization.
sr::ShiftReportContext shiftReportContext(const AppStateModel& state, const std::optional<QString>& organizationId) {
  sr::ShiftReportContext context;
  context.terminalName = state.getTerminalName();
  if (const auto& staff = state.getAuthenticatedStaffMember()) context.staffName = staff->name;
  try {
    if (const auto info = state.getCloudInformation()) {
      // The JSON is a local whose address is passed only for the length of the call; the currency
      // code is stored in the context.
      const Json json = info->toJson();
      context.currencyCode = ui::AppStrings::currencyCode(&json);
    }
  } catch (const std::exception&) {
    // The cloud information cannot be read: the account counts in roubles.
  }
  // Taken once per context, so all parts of a report built from it carry the same moment. It is in
  // UTC, and the organization's zone travels beside it.
  context.now = appClock().nowUtc();
  // Without an organization id, or with one the model does not know, the time zone stays unset.
  if (organizationId) {
    if (const auto organization = state.getOrganizationById(*organizationId)) {
      context.organizationTimeZone = organization->timezone;
    }
  }
  return context;
}

// The overloads differ only in the result type, and a lambda selects one by what it returns. `fn`
// runs on the worker thread, so it should capture data of its own and not the model.
store::Pending<sr::ShiftReportSet> onShiftReportsWorker(AppStateModel& state, std::function<sr::ShiftReportSet()> fn) {
  return store::runOnQueue(shiftReportsQueue(), &state, std::move(fn));
}

store::Pending<std::optional<sr::ShiftReportDocument>> onShiftReportsWorker(
    AppStateModel& state, std::function<std::optional<sr::ShiftReportDocument>()> fn) {
  return store::runOnQueue(shiftReportsQueue(), &state, std::move(fn));
}

// The income figures go through the same queue, so they wait behind any report set already being
// built.
store::Pending<sr::ShiftIncomeFigures> onShiftReportsWorker(AppStateModel& state,
                                                           std::function<sr::ShiftIncomeFigures()> fn) {
  return store::runOnQueue(shiftReportsQueue(), &state, std::move(fn));
}

}  // namespace shifts_area

using namespace shifts_area;

namespace {

// What a product or hourly report reads: `checks`, else the local checks, and the context.
sr::ShiftReportInputs checksReportInputs(const AppStateModel& state, const sales::Shift& shift,
                                         const AppStateShifts::ReportCheckList* checks) {
  // Only checks and context are filled in. Reservations, payment methods and the VAT code stay at
  // their defaults, so a builder that needs them must get its inputs from _shiftReportInputs().
  sr::ShiftReportInputs inputs;
  inputs.checks = checks ? *checks : state.getLocalChecks();
  inputs.context = shiftReportContext(state, shift.organizationId);
  return inputs;
}

}  // namespace

// Gathers everything a full report reads into one object, on the calling thread. With `forWorker`
// the checks and payment methods are detached from the records the UI thread goes on using;
// without it the inputs share those records and must be consumed on this thread.
std::shared_ptr<sr::ShiftReportInputs> AppStateShifts::_shiftReportInputs(const sales::Shift& shift,
                                                                         const ReportCheckList* checks,
                                                                         const ReportReservationList* reservations,
                                                                         bool forWorker) {
  AppStateModel& s = self();
  auto inputs = std::make_shared<sr::ShiftReportInputs>();
  const ReportCheckList& list = checks ? *checks : s.getLocalChecks();
  inputs->checks = forWorker ? sr::checksForWorker(list) : list;
  // Reservations read here are parsed anew from the store and shared with nobody, so `forWorker`
  // makes no difference to them. A list passed in is used as given.
  inputs->reservations = reservations ? *reservations : getShiftReservations(shift);
  inputs->paymentMethods = s.getPaymentMethods();
  if (forWorker) {
    // Replaces the pointers in the inputs' own list; the model's payment methods are left alone.
    // Null entries are kept as they are.
    for (auto& method : inputs->paymentMethods)
      if (method) method = method->makeCopy();
  }
  if (shift.businessUnitId) {
    // The default VAT code is set only when the unit is known and has one; otherwise the inputs
    // keep their initial value.
    if (const auto unit = s.getBusinessUnitById(*shift.businessUnitId); unit && unit->nds) {
      inputs->defaultVatCode = unit->nds->toDouble();
    }
  }
  inputs->context = shiftReportContext(s, shift.organizationId);
  return inputs;
}

sr::ShiftReportDocument AppStateShifts::prepareShiftDiscountReport(const sales::Shift& shift,
                                                                   const ReportCheckList* checks) {
  // Works from checks and context alone, so it skips the reservation scan that
  // _shiftReportInputs() would make. One context serves both the rows and the document, which
  // keeps their time and currency the same.
  const ReportCheckList& list = checks ? *checks : self().getLocalChecks();
  const sr::ShiftReportContext context = shiftReportContext(self(), shift.organizationId);
  return sr::shiftReportDocument(sr::shiftDiscountReportRows(list, shift, context), context);
}

// Scans the whole reservations box and keeps the records whose cloud prefix and organization both
// equal the shift's. Each call reads and parses again, so a caller that needs the list several
// times should pass it on.
AppStateShifts::ReportReservationList AppStateShifts::getShiftReservations(const sales::Shift& shift) const {
  ReportReservationList list;
  store::Box* box = openShiftsAreaBox(store::boxes::reservations);
  // Without an open box the shift simply has no reservations; this is not treated as an error.
  if (!box) return list;
  for (const store::Value& value : box->values()) {
    if (!value.isMap()) continue;
    const Json map = value.toJson();
    const auto prefix = map.find("cloudPrefix");
    const auto organization = map.find("organizationId");
    // The type is tested before get<std::string>(), which throws on anything else. These lines are
    // outside the try below, so a numeric prefix such as 12 has to be skipped here or it would end
    // the scan.
    if (prefix == map.end() || !prefix->is_string() || qs(prefix->get<std::string>()) != shift.cloudPrefix) continue;
    if (organization == map.end() || !organization->is_string() ||
        qs(organization->get<std::string>()) != shift.organizationId) {
      continue;
    }
    std::optional<QString> id;
    // The id is optional: a record without a string "_id" is still parsed, and the log line then
    // shows an empty id.
    if (const auto idIt = map.find("_id"); idIt != map.end() && idIt->is_string()) id = qs(idIt->get<std::string>());
    try {
      list.push_back(sales::Reservation::fromJson(map, id));
    } catch (const std::exception& e) {
      // One unreadable reservation must not stop the shift's reports.
      debugLog(u"Could not read the reservation " + id.value_or(QString()) + u" for the shift reports: " +
               QString::fromUtf8(e.what()));
    }
  }
  return list;
}

sr::ShiftPaymentBreakdown AppStateShifts::getShiftPaymentBreakdown(const sales::Shift& shift,
                                                                   const ReportCheckList* checks,
                                                                   const ReportReservationList* reservations) {
  // Passes false for `forWorker`: the breakdown is computed at once on the calling thread, so the
  // live records can be read without copying.
  return sr::shiftPaymentBreakdownOf(shift, *_shiftReportInputs(shift, checks, reservations, false));
}

sr::ShiftReportDocument AppStateShifts::prepareShiftRevenueReport(const sales::Shift& shift,
                                                                  const ReportCheckList* checks,
                                                                  const ReportReservationList* reservations) {
  return sr::buildShiftRevenueReport(shift, *_shiftReportInputs(shift, checks, reservations, false));
}

// Builds only the header rows, for a report whose time the caller has fixed.
sr::ShiftReportRows AppStateShifts::_shiftSalesReportHeader(const sales::Shift& shift, const DateTime& reportTime,
                                                            const QString& title) const {
  sr::ShiftReportContext context = shiftReportContext(self(), shift.organizationId);
  // Replaces the clock reading, so the header shows the caller's time and not the moment this
  // function ran.
  context.now = reportTime;
  sr::ShiftReportRows rows;
  sr::appendSalesShiftReportHeader(rows, title, shift, context);
  return rows;
}

sr::ShiftReportDocument AppStateShifts::prepareShiftProductSalesReport(const sales::Shift& shift,
                                                                       const ReportCheckList* checks) {
  // The inputs are a temporary that lives until the builder returns, so the document must not keep
  // references into them.
  return sr::buildShiftProductSalesReport(shift, checksReportInputs(self(), shift, checks));
}

sr::ShiftReportDocument AppStateShifts::prepareShiftHourlyRevenueReport(const sales::Shift& shift,
                                                                        const ReportCheckList* checks) {
  return sr::buildShiftHourlyRevenueReport(shift, checksReportInputs(self(), shift, checks));
}

sr::ShiftReportSet AppStateShifts::_prepareShiftReports(const sales::Shift& shift, const ReportCheckList* checks,
                                                        const ReportReservationList* reservations) {
  // The inputs are gathered once for the whole set, so its reports agree on the checks, the
  // reservations and the time.
  return sr::buildShiftReportSet(shift, *_shiftReportInputs(shift, checks, reservations, false));
}

// Gathers on the calling thread, builds on the worker and resumes with the result. `shift` must
// not be null, as it is dereferenced straight away. The parameters are shared pointers held in the
// coroutine frame, which keeps the lists alive while they are read.
QCoro::Task<sr::ShiftReportSet> AppStateShifts::_prepareShiftReportsOffThread(
    ShiftPtr shift, std::shared_ptr<const ReportCheckList> checks,
    std::shared_ptr<const ReportReservationList> reservations) {
  std::shared_ptr<const sr::ShiftReportInputs> inputs =
      _shiftReportInputs(*shift, checks.get(), reservations.get(), true);
  // The worker reads this copy, so changes made to the shift on the UI thread during the build do
  // not reach the report.
  std::shared_ptr<const sales::Shift> copy = shift->makeCopy();
  // The lambda holds its own shared pointers, so the inputs and the copy last until the build
  // ends, whatever becomes of this coroutine.
  store::Pending<sr::ShiftReportSet> building =
      onShiftReportsWorker(self(), [inputs, copy] { return sr::buildShiftReportSet(*copy, *inputs); });
  sr::ShiftReportSet set = co_await building;
  co_return set;
}

QCoro::Task<std::optional<sr::ShiftReportDocument>> AppStateShifts::prepareShiftReportOffThread(ShiftPtr shift,
                                                                                               QString kind) {
  // A null shift gives no document and puts nothing on the queue.
  if (!shift) co_return std::nullopt;
  // The null lists mean the local checks and the stored reservations are used, as they stand at
  // the time of the call and not when the worker gets to them.
  std::shared_ptr<const sr::ShiftReportInputs> inputs = _shiftReportInputs(*shift, nullptr, nullptr, true);
  std::shared_ptr<const sales::Shift> copy = shift->makeCopy();
  // `kind` is captured by value along with the data and decides on the worker which report is
  // built. The result is optional, so callers must be ready for no document.
  store::Pending<std::optional<sr::ShiftReportDocument>> building =
      onShiftReportsWorker(self(), [inputs, copy, kind] { return sr::buildShiftReport(*copy, *inputs, kind); });
  std::optional<sr::ShiftReportDocument> document = co_await building;
  co_return document;
}

}  // namespace zelmora
