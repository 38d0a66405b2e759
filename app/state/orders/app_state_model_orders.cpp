#include "state/orders/app_state_model_orders.h"

#include "records/check.h"
#include "records/organization.h"
#include "records/staff_member.h"
#include "services/cloud/time_limit.h"
#include "services/orders/order_rules.h"
#include "services/orders/orders_repository.h"
#include "state/app_state_model.h"
#include "state/list_load_slot_task.h"
#include "utils/clock.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"

#include <QMetaObject>
#include <QPointer>
#include <QObject>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <algorithm>
#include <iterator>

namespace zelmora {

AppStateOrders::AppStateOrders() : _ordersRepository(std::make_unique<orders::OrdersRepository>()) {}
AppStateOrders::~AppStateOrders() = default;

AppStateModel& AppStateOrders::self() { return static_cast<AppStateModel&>(*this); }
const AppStateModel& AppStateOrders::self() const { return static_cast<const AppStateModel&>(*this); }

bool AppStateOrders::hasWaitingOrdersToday() const { return self().newOrdersToday; }
bool AppStateOrders::hasWaitingOrdersTomorrow() const { return self().newOrdersTomorrow; }
bool AppStateOrders::hasWaitingOrdersLater() const { return self().newOrdersLater; }

bool AppStateOrders::playOptionalSound(const QString& assetPath, QObject* player,
                                       const std::optional<QString>& soundTechnicalName) {
  const std::optional<QString> path = AppStateSession::optionalSoundPath(
      assetPath, soundTechnicalName, &AppStateSession::getNotificationSoundByTechnicalName);
  if (!path || path->isEmpty() || !player) return false;
  // The player is a screen's (components sit above this layer): reached by name.
  bool started = false;
  QMetaObject::invokeMethod(player, "play", Qt::DirectConnection, Q_RETURN_ARG(bool, started), Q_ARG(QString, *path));
  return started;
}

QCoro::Task<void> AppStateOrders::loadRecentOrders(QObject* player) {
  AppStateModel& s = self();
  AppStateModel::Guard guard(s);
  QPointer<QObject> playerRef(player);
  const quint64 epoch = _ordersEpoch;
  try {
    QCoro::Task<std::optional<orders::RecentOrders>> request =
        _ordersRepository->loadRecentOrders(s.getCloudApiUrl());
    QCoro::Task<std::optional<std::optional<orders::RecentOrders>>> limited =
        cloud::withinLimit(std::move(request), recentOrdersLimitMs);
    std::optional<std::optional<orders::RecentOrders>> answer = co_await std::move(limited);
    if (!guard || epoch != _ordersEpoch) co_return;
    const bool failed = !answer || !*answer;
    if (failed) s.setCloudConnectionAlive(false);
    const bool flagsBefore[] = {s.newOrdersToday, s.newOrdersTomorrow, s.newOrdersLater};
    if (!failed && s.canWeSyncDataWithoutGlitch()) {
      const OrderList visible = filterOrdersByRole((*answer)->orders);
      compareAndUpdateLocalOrders(visible);
      countOrders(visible);
      const bool waiting = s.newOrdersToday || s.newOrdersTomorrow || s.newOrdersLater;
      if (waiting && s.getTerminalToken() && playerRef) {
        playOptionalSound(defaultOrderSound, playerRef.data(), s.orderNotificationSoundTechnicalName());
      }
    }
    const bool tabsChanged = s.setNavigationItems();
    // The orders tab's badge follows the waiting flags.
    const bool flagsAfter[] = {s.newOrdersToday, s.newOrdersTomorrow, s.newOrdersLater};
    if (tabsChanged || !std::equal(std::begin(flagsBefore), std::end(flagsBefore), std::begin(flagsAfter))) s.notify(area::orders);
  } catch (...) {
    debugLog(u"Could not poll the online orders: " + errorText(std::current_exception()));
  }
}

void AppStateOrders::compareAndUpdateLocalOrders(const OrderList& fetched) {
  _recentOrders = orders::mergeOrders(std::move(_recentOrders), fetched);
  self().notify(area::orders);
}

std::optional<QString> AppStateOrders::_countedOrganizationId() const {
  const AppStateModel& s = self();
  const bool allowAll = s.getStaffToken() ? true : s.terminalCanGrabOrdersFromAllOrganizations();
  const auto organization = s.getSelectedOrganization(allowAll);
  return organization ? std::optional<QString>(organization->id) : std::nullopt;
}

void AppStateOrders::countOrders(const OrderList& list) {
  AppStateModel& s = self();
  const orders::OrderCounts c = orders::countOrders(list, _countedOrganizationId(), appClock().now());
  s.ordersTodayCount = c.today;
  s.ordersTomorrowCount = c.tomorrow;
  s.ordersLaterCount = c.later;
  s.newOrdersToday = c.waitingToday;
  s.newOrdersTomorrow = c.waitingTomorrow;
  s.newOrdersLater = c.waitingLater;
}

AppStateOrders::OrderList AppStateOrders::getRecentOrdersFiltered(int period) const {
  if (self().organizations().empty()) return {};
  return orders::ordersOfPeriod(_recentOrders, _countedOrganizationId(), period, appClock().now());
}

AppStateOrders::OrderList AppStateOrders::filterOrdersByRole(const OrderList& list) const {
  return orders::filterOrdersByRole(list, self().getCookingPlaces(), self().getAuthenticatedStaffMember().get());
}

bool AppStateOrders::staffHasAccessToOneOfOrderCookingPlaces(const sales::Order& order) const {
  return orders::staffHasAccessToOneOfOrderCookingPlaces(order, self().getCookingPlaces(),
                                                         self().getAuthenticatedStaffMember().get());
}

QCoro::Task<ListLoad<AppStateOrders::OrderList>> AppStateOrders::loadArchiveOrders() {
  AppStateModel& s = self();
  const DateTime start = s.getTopMenuSelectedDateTimeBegin();
  const DateTime end = s.getTopMenuSelectedDateTimeEnd();
  QCoro::Task<OrderList> request = _ordersRepository->loadArchiveOrders(s.getCloudApiUrl(), end, start);
  QCoro::Task<ListLoad<OrderList>> slotted = runInListLoadSlot(s.listLoadSlot(), std::move(request), OrderList{});
  ListLoad<OrderList> list = co_await std::move(slotted);
  co_return list;
}

void AppStateOrders::updateInLocalOrders(const OrderPtr& order) {
  if (order) {
    for (auto& mine : _recentOrders)
      if (mine && mine->orderTechnicalName == order->orderTechnicalName) mine = order;
  }
  self().notify(area::orders);
}

void AppStateOrders::setOrderAcceptanceAlreadyInProgress(bool value) {
  _orderAcceptanceAlreadyInProgress = value;
  self().notify(area::orders);
}

bool AppStateOrders::isOrderInFuture(const sales::Order& order) const {
  return orders::isOrderInFuture(order, appClock().now());
}

bool AppStateOrders::didAllCookingPlacesFinish(const sales::Order& order) {
  return orders::didAllCookingPlacesFinish(order);
}

std::vector<std::shared_ptr<sales::StaffMember>> AppStateOrders::getCouriers() const {
  std::vector<std::shared_ptr<sales::StaffMember>> out;
  for (const auto& member : self().staffMembers()) {
    if (!member || !member->accessModules || !member->accessModules->is_object()) continue;
    const auto it = member->accessModules->find("courier");
    if (it != member->accessModules->end() && it->is_boolean() && it->get<bool>()) out.push_back(member);
  }
  return out;
}

QCoro::Task<AppStateOrders::UpdateAnswer> AppStateOrders::placeInternalOrder(sales::Order order) {
  AppStateModel& s = self();
  s.setLastUpdateTime(appClock().now());
  const std::optional<QString> requestId = order.orderTechnicalName;
  QCoro::Task<orders::OrderUpdateAnswer> sending = _ordersRepository->updateOrder(
      s.getCloudApiUrl(), std::move(order), QStringLiteral("updateAcceptedDateTime"), requestId, false, std::nullopt);
  orders::OrderUpdateAnswer answer = co_await std::move(sending);
  co_return answer;
}

QString AppStateOrders::_getOrderDeliveryAddressText(const sales::Order& order) {
  return orders::orderDeliveryAddressText(order);
}

std::shared_ptr<sales::GuestTable> AppStateOrders::_getTableForOrder(const sales::Order& order) const {
  return self().tableForOrder(orders::orderForCheck(order));
}

void AppStateOrders::holdCheckFromAutomation(const sales::Check& check) {
  _automationHeldChecks[check.checkTechnicalName] = check.toJson().dump();
}

bool AppStateOrders::automationHoldsCheck(const sales::Check& check) const {
  const auto it = _automationHeldChecks.find(check.checkTechnicalName);
  return it != _automationHeldChecks.end() && it->second == check.toJson().dump();
}

void AppStateOrders::_clearOrdersOnSignOut() {
  ++_ordersEpoch;
  _recentOrders.clear();
  _automationHeldChecks.clear();
  _orderAcceptanceAlreadyInProgress = false;
  AppStateModel& s = self();
  s.ordersTodayCount = 0;
  s.ordersTomorrowCount = 0;
  s.ordersLaterCount = 0;
  s.newOrdersToday = false;
  s.newOrdersTomorrow = false;
  s.newOrdersLater = false;
}

}  // namespace zelmora
