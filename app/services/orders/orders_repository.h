#pragma once
// The cloud's online orders: the current list ("/order"), the archive of a
// date range ("/archiveOrder"), the order update (POST "/order") and the
// refund of an order's online payment. Never throws to its callers: a failure
// is none, an empty list, the text "CONNECTION_ERROR" or false.
//
// A request that asks for the order's check is stored in `dataBox` before it
// goes out and resent word for word until the cloud says a terminal's check
// exists or the caller completes it, so a lost reply or a restart never
// makes a second, different request.

#include "records/order.h"
#include "services/cloud/lazy_cloud_client.h"
#include "utils/date_time.h"
#include "utils/json.h"
#include "utils/task_fwd.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace zelmora::cloud {
class HttpClient;
}

namespace zelmora::orders {

struct RecentOrders {
  sales::OrderList orders;
};

// The decoded reply map of an accepted update, or the text "CONNECTION_ERROR".
using OrderUpdateAnswer = std::variant<Json, QString>;

class OrdersRepository final {
 public:
  using ClientFactory = cloud::LazyCloudClient::Factory;

  static constexpr qint64 recentTimeoutMs = 7000;
  static constexpr qint64 archiveTimeoutMs = 15000;
  static constexpr qint64 updateTimeoutMs = 15000;
  static constexpr qint64 refundTimeoutMs = 15000;

  // `clientFactory` empty: the cloud client (InterceptorHttpClient), made on
  // first use; refunds go through one of their own with a single attempt.
  explicit OrdersRepository(ClientFactory clientFactory = {});
  ~OrdersRepository();
  OrdersRepository(const OrdersRepository&) = delete;
  OrdersRepository& operator=(const OrdersRepository&) = delete;

  // GET /order within 7 s; none on a non-200 status, a time-out or an unreadable reply.
  QCoro::Task<std::optional<RecentOrders>> loadRecentOrders(QString host);
  // GET /archiveOrder for the range (local date-time texts and the zone name);
  // empty on any failure.
  QCoro::Task<sales::OrderList> loadArchiveOrders(QString host, DateTime end, DateTime start);
  // POST /order. Empty `tag` and `cookingPlaceId` are left out. With
  // `createCheck` the request is first stored under the order's
  // check-creation key, and a stored one is sent instead, unchanged; the
  // record goes when the reply has `terminalLocalCheckCreated` true.
  QCoro::Task<OrderUpdateAnswer> updateOrder(QString host, sales::Order order, std::optional<QString> tag,
                                             std::optional<QString> requestId, bool createCheck,
                                             std::optional<QString> cookingPlaceId);
  // Removes the order's check-creation record (none: nothing happens).
  QCoro::Task<void> completeCheckCreation(sales::Order order);
  bool hasPendingCheckCreation(const sales::Order& order) const;
  // POST /orderReturnOnlinePayment {orderId, operationAmount}; true only for
  // a reply with `statusCode` 200 and a `refundId`. Sent once: a repeat could
  // refund twice.
  QCoro::Task<bool> orderReturnOnlinePayment(QString host, QString orderId, double amount);
  // A registered refund is kept in `dataBox` (order id, refundId, amount)
  // before anything else is sent, so a later decline of the same order does
  // not ask for the money a second time.
  bool hasRegisteredRefund(const QString& orderId) const;
  static QString _refundKey(const QString& orderId);

  // The `dataBox` key of an order's check-creation record.
  static QString _checkCreationKey(const sales::Order& order);

 private:
  cloud::HttpClient& client();

  cloud::LazyCloudClient _client;
  cloud::LazyCloudClient _refundClient;
};

// The orders of a reply list (each read with its `_id`); throws JsonReadError.
sales::OrderList ordersFromList(const Json& list);

}  // namespace zelmora::orders
