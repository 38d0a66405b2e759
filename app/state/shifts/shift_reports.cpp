// The shift reports: what the terminal knows at the moment (terminal name,
// signed-in staff member, account currency, the organization's zone) handed
// to the layouts of services/sales_reports over the organization's checks.

#include "state/shifts/app_state_model_shifts.h"

#include "records/business_unit.h"
#include "records/check.h"
#include "records/cloud_information.h"
#include "records/organization.h"
#include "records/payment_method.h"
#include "records/reservation.h"
#include "records/staff_member.h"
#include "services/pricing/pricing_engine.h"
#include "services/sales_reports/shift_hourly_sales.h"
#include "services/sales_reports/shift_payment_breakdown.h"
#include "services/sales_reports/shift_product_sales.h"
#include "services/sales_reports/shift_report_layouts.h"
#include "state/app_state_model.h"
#include "state/shifts/app_state_model_shifts_internal.h"
#include "state/shifts/shift_reports_internal.h"
#include "utils/app_strings.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

namespace zelmora {

namespace sr = sales_reports;

namespace shifts_area {

sr::ShiftReportContext shiftReportContext(const AppStateModel& state, const std::optional<QString>& organizationId) {
  sr::ShiftReportContext context;
  context.terminalName = state.getTerminalName();
  if (const auto& staff = state.getAuthenticatedStaffMember()) context.staffName = staff->name;
  try {
    if (const auto info = state.getCloudInformation()) {
      const Json json = info->toJson();
      context.currencyCode = ui::AppStrings::currencyCode(&json);
    }
  } catch (const std::exception&) {
    // The cloud information cannot be read: the account counts in roubles.
  }
  context.now = appClock().nowUtc();
  if (organizationId) {
    if (const auto organization = state.getOrganizationById(*organizationId)) {
      context.organizationTimeZone = organization->timezone;
    }
  }
  return context;
}

}  // namespace shifts_area

using namespace shifts_area;

sr::ShiftReportDocument AppStateShifts::_shiftReportDocument(const sr::ShiftReportRows& rows) const {
  const auto& staff = self().getAuthenticatedStaffMember();
  return sr::ShiftReportDocument{rows.jsonText(), staff ? staff->name : QString()};
}

sr::ShiftReportDocument AppStateShifts::prepareShiftDiscountReport(const sales::Shift& shift,
                                                                   const ReportCheckList* checks) {
  const ReportCheckList& list = checks ? *checks : self().getLocalChecks();
  const sr::ShiftReportContext context = shiftReportContext(self(), shift.organizationId);
  return _shiftReportDocument(sr::shiftDiscountReportRows(list, shift, context));
}

AppStateShifts::ReportReservationList AppStateShifts::getShiftReservations(const sales::Shift& shift) const {
  ReportReservationList list;
  store::Box* box = openShiftsAreaBox(store::boxes::reservations);
  if (!box) return list;
  for (const store::Value& value : box->values()) {
    if (!value.isMap()) continue;
    const Json map = value.toJson();
    const auto prefix = map.find("cloudPrefix");
    const auto organization = map.find("organizationId");
    if (prefix == map.end() || !prefix->is_string() || qs(prefix->get<std::string>()) != shift.cloudPrefix) continue;
    if (organization == map.end() || !organization->is_string() ||
        qs(organization->get<std::string>()) != shift.organizationId) {
      continue;
    }
    std::optional<QString> id;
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
  AppStateModel& s = self();
  const ReportCheckList& list = checks ? *checks : s.getLocalChecks();
  std::optional<double> defaultVat;
  if (shift.businessUnitId) {
    if (const auto unit = s.getBusinessUnitById(*shift.businessUnitId); unit && unit->nds) {
      defaultVat = unit->nds->toDouble();
    }
  }
  ReportReservationList own;
  if (!reservations) own = getShiftReservations(shift);
  return sr::calculateShiftPaymentBreakdown(list, shift, s.getPaymentMethods(), defaultVat,
                                            reservations ? *reservations : own);
}

sr::ShiftReportDocument AppStateShifts::prepareShiftRevenueReport(const sales::Shift& shift,
                                                                  const ReportCheckList* checks,
                                                                  const ReportReservationList* reservations) {
  AppStateModel& s = self();
  const sr::ShiftPaymentBreakdown breakdown = getShiftPaymentBreakdown(shift, checks, reservations);
  std::vector<QString> order;
  for (const auto& method : s.getPaymentMethods())
    if (method) order.push_back(method->technicalName);
  const ReportCheckList& list = checks ? *checks : s.getLocalChecks();
  const sr::ShiftReportContext context = shiftReportContext(s, shift.organizationId);
  return _shiftReportDocument(
      sr::shiftRevenueReportRows(breakdown, order, retainedCertificateCents(list, shift), shift, context));
}

sr::ShiftReportRows AppStateShifts::_shiftSalesReportHeader(const sales::Shift& shift, const DateTime& reportTime,
                                                            const QString& title) const {
  sr::ShiftReportContext context = shiftReportContext(self(), shift.organizationId);
  context.now = reportTime;
  sr::ShiftReportRows rows;
  sr::appendSalesShiftReportHeader(rows, title, shift, context);
  return rows;
}

sr::ShiftReportDocument AppStateShifts::prepareShiftProductSalesReport(const sales::Shift& shift,
                                                                       const ReportCheckList* checks) {
  const ReportCheckList& list = checks ? *checks : self().getLocalChecks();
  const sr::ShiftReportContext context = shiftReportContext(self(), shift.organizationId);
  const sr::ShiftProductSales sales = sr::calculateShiftProductSales(list, shift, context.now);
  return _shiftReportDocument(sr::shiftProductSalesReportRows(sales, shift, context));
}

sr::ShiftReportDocument AppStateShifts::prepareShiftHourlyRevenueReport(const sales::Shift& shift,
                                                                        const ReportCheckList* checks) {
  const ReportCheckList& list = checks ? *checks : self().getLocalChecks();
  const sr::ShiftReportContext context = shiftReportContext(self(), shift.organizationId);
  const sr::ShiftHourlySales hourly =
      sr::calculateShiftHourlySales(list, shift, context.now, context.organizationTimeZone);
  return _shiftReportDocument(sr::shiftHourlyRevenueReportRows(hourly, shift, context));
}

sr::ShiftReportSet AppStateShifts::_prepareShiftReports(const sales::Shift& shift, const ReportCheckList* checks,
                                                        const ReportReservationList* reservations) {
  sr::ShiftReportSet set;
  set.discounts = prepareShiftDiscountReport(shift, checks);
  set.revenue = prepareShiftRevenueReport(shift, checks, reservations);
  set.hourly = prepareShiftHourlyRevenueReport(shift, checks);
  set.products = prepareShiftProductSalesReport(shift, checks);
  return set;
}

}  // namespace zelmora
