#pragma once
// The terminal's online-order list: the poll of the cloud's current orders
// with its sound, the merge, the counts per day, the period lists, the role
// filter, the archive of the top-bar period, and the check of an accepted
// order; one area of AppStateModel's members. The counts and waiting flags
// are the session's badge counters (ordersTodayCount, newOrdersToday, ...).

#include "records/order.h"
#include "records/sales_fwd.h"
#include "utils/json.h"
#include "state/list_load_slot.h"
#include "utils/task_fwd.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <optional>
#include <variant>
#include <vector>

class QObject;

namespace zelmora::orders {
class OrdersRepository;
}

namespace zelmora {

class AppStateModel;

class AppStateOrders {
 public:
  using OrderPtr = sales::OrderPtr;
  using OrderList = sales::OrderList;
  using UpdateAnswer = std::variant<Json, QString>;

  static constexpr qint64 recentOrdersLimitMs = 5000;
  static inline const QString defaultOrderSound = QStringLiteral("order_notification_apple.mp3");

  const OrderList& recentOrders() const { return _recentOrders; }
  bool orderAcceptanceAlreadyInProgress() const { return _orderAcceptanceAlreadyInProgress; }
  bool hasWaitingOrdersToday() const;
  bool hasWaitingOrdersTomorrow() const;
  bool hasWaitingOrdersLater() const;

  // The poll: merged, counted and rung for (terminal sign-in only) while no
  // check edit is under 3 s old; the tabs are rebuilt. Never fails.
  // `player` is the caller's sound player (may be null: nothing rings).
  QCoro::Task<void> loadRecentOrders(QObject* player);
  void compareAndUpdateLocalOrders(const OrderList& fetched);
  void countOrders(const OrderList& orders);
  OrderList getRecentOrdersFiltered(int period) const;
  OrderList filterOrdersByRole(const OrderList& orders) const;
  bool staffHasAccessToOneOfOrderCookingPlaces(const sales::Order& order) const;
  // The archive of the top-bar period through the shared list-load slot:
  // an empty list marked as cancelled when a newer list load took the slot
  // first (the caller then keeps what it shows).
  QCoro::Task<ListLoad<OrderList>> loadArchiveOrders();
  void updateInLocalOrders(const OrderPtr& order);
  void setOrderAcceptanceAlreadyInProgress(bool value);
  bool isOrderInFuture(const sales::Order& order) const;
  static bool didAllCookingPlacesFinish(const sales::Order& order);
  std::vector<std::shared_ptr<sales::StaffMember>> getCouriers() const;
  QCoro::Task<UpdateAnswer> placeInternalOrder(sales::Order order);

  // Plays the asset, or the chosen sound's entry; true when it started.
  static bool playOptionalSound(const QString& assetPath, QObject* player,
                                const std::optional<QString>& soundTechnicalName);

  // ---- Accepted order to check ---------------------------------------------
  // True once the order's check is complete. A failed attempt keeps what it
  // did (in `dataBox`); the next attempt continues that check from the first
  // step not done, so one order never gets two checks.
  QCoro::Task<bool> createCheckForAcceptedOrder(sales::Order order, bool doNotSetCheckAsCurrent = false);
  std::shared_ptr<sales::GuestTable> _getTableForOrder(const sales::Order& order) const;
  static QString _getOrderDeliveryAddressText(const sales::Order& order);
  // The `dataBox` key of the steps done for the order's check.
  static QString acceptedOrderStepsKey(const sales::Order& order);

  orders::OrdersRepository& ordersRepository() { return *_ordersRepository; }

  // A check whose kitchen ticket failed on a text its printer cannot print
  // stays out of the automatic sends until it changes (its lines stay unsent
  // for the editor's own send).
  void holdCheckFromAutomation(const sales::Check& check);
  bool automationHoldsCheck(const sales::Check& check) const;

  // Sign-out: the list and the acceptance flag go (the counts are the session's).
  void _clearOrdersOnSignOut();

 protected:
  AppStateOrders();
  ~AppStateOrders();
  AppStateOrders(const AppStateOrders&) = delete;
  AppStateOrders& operator=(const AppStateOrders&) = delete;

  AppStateModel& self();
  const AppStateModel& self() const;

 private:
  std::optional<QString> _countedOrganizationId() const;
  QCoro::Task<void> _runAcceptedOrderSteps(sales::Order order, bool doNotSetCheckAsCurrent);

  OrderList _recentOrders;
  bool _orderAcceptanceAlreadyInProgress = false;
  // Raised at sign-out: a poll started before drops its answer.
  quint64 _ordersEpoch = 0;
  std::unique_ptr<orders::OrdersRepository> _ordersRepository;
  // Technical name to the check's JSON text when it was held back.
  std::map<QString, std::string> _automationHeldChecks;
};

}  // namespace zelmora
