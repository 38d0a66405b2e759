/*
 * Builds the session area of the state, supplies its starting statistics and puts its fields back
 * at sign-out. The constructor and resetSessionFields take their figures from the same two builder
 * functions and the same module name, so a fresh state and a signed-out one agree on them. A key
 * added to a builder therefore reaches both paths.
 */
#include "state/session/app_state_model_session.h"

#include "state/app_state_model.h"
#include "services/session/session_store.h"
#include "services/session/session_cloud_calls.h"

#include <nlohmann/json.hpp>

namespace zelmora {

namespace {
const QString initialFinanceModule = QStringLiteral("Кассовые смены");
}  // namespace

AppStateSession::AppStateSession()
    : _sessionStore(std::make_unique<session::SessionStore>()),
      _selectedFinanceModule(initialFinanceModule),
      _statistics(std::make_unique<Json>(initialStatistics())),
      _deliveryStatistics(std::make_unique<Json>(initialDeliveryStatistics())) {}

AppStateSession::~AppStateSession() = default;

// The downcast holds only because the object is in fact an AppStateModel. While this class's
// constructor or destructor runs, the derived part does not exist, so self() must not be used
// there.
AppStateModel& AppStateSession::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateSession::self() const { return static_cast<const AppStateModel&>(*this); }

void AppStateSession::setSessionCloudCalls(std::shared_ptr<session::SessionCloudCalls> calls) {
  _cloudCalls = std::move(calls);
}

Json AppStateSession::initialStatistics() {
  Json forPeriod = Json::object();
  for (const char* key : {"total_check_sum", "total_production_cost", "total_profit", "checks_all", "average_check",
                          "online_check_sum", "checks_online", "losses", "average_online_check"}) {
    forPeriod[key] = 0;
  }
  Json out = Json::object();
  out["statisticsForPeriod"] = forPeriod;
  for (const char* key : {"statisticsYesterday", "statisticsYesterdayForPercentage", "statisticsWeekAgo"}) {
    // A braced list of pairs that start with a string becomes an object, here {"total_check_sum":
    // 0}.
    out[key] = Json{{"total_check_sum", 0}};
  }
  out["statisticsAllMonth"] = Json{{"total_check_sum", 0}, {"average_daily_check_sum", 0}};
  return out;
}

Json AppStateSession::initialDeliveryStatistics() {
  Json out = Json::object();
  for (const char* key :
       {"totalDeliveryOrdersToday", "ordersInDelivery", "myOrders", "deliveredOrders", "ordersYesterday"}) {
    out[key] = 0;
  }
  return out;
}

// Writes the fields directly, not through the setters, so no notice goes out from here. The cloud
// prefix, the running token checks and device preferences such as the language keep their values.
void AppStateSession::resetSessionFields() {
  _currentTabIndex = 0;
  _authenticatedStaffMember.reset();
  _topMenuSelectedDateTimeBegin.reset();
  _topMenuSelectedDateTimeEnd.reset();
  _selectedTimeRange = 0;
  _selectedFinanceModule = initialFinanceModule;
  ordersTodayCount = 0;
  ordersTomorrowCount = 0;
  ordersLaterCount = 0;
  newOrdersToday = false;
  newOrdersTomorrow = false;
  newOrdersLater = false;
  overdueKitchenLineCount = 0;
  _precheckLoading = false;
  // The old session's figures and counters go too: nothing of it stays in memory.
  transfersNotificationCount = 0;
  realizationsNotificationCount = 0;
  reservationsBadgeCount = 0;
  reservationsBadgeUrgent = false;
  // These two must fall with the counts: left true, they would make the zeros above stand against
  // the next session's cloud record.
  reservationsCountFromToday = false;
  reservationsUrgencyFromToday = false;
  *_statistics = initialStatistics();
  *_deliveryStatistics = initialDeliveryStatistics();
  _fiscalLoadingForCheckTechnicalName.reset();
}

void AppStateSession::_clearSessionOnSignOut() { resetSessionFields(); }

}  // namespace zelmora
