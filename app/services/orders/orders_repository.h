#pragma once
// The cloud's online orders: the current list ("/order"), the archive of a
// date range ("/archiveOrder") and the order update (POST "/order"). Never
// throws to its callers: a failure is none, an empty list or the text
// "CONNECTION_ERROR".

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

  // `clientFactory` empty: the cloud client (InterceptorHttpClient), made on first use.
  explicit OrdersRepository(ClientFactory clientFactory = {});
  ~OrdersRepository();
  OrdersRepository(const OrdersRepository&) = delete;
  OrdersRepository& operator=(const OrdersRepository&) = delete;

  // GET /order within 7 s; none on a non-200 status, a time-out or an unreadable reply.
  QCoro::Task<std::optional<RecentOrders>> loadRecentOrders(QString host);
  // GET /archiveOrder for the range (local date-time texts and the zone name);
  // empty on any failure.
  QCoro::Task<sales::OrderList> loadArchiveOrders(QString host, DateTime end, DateTime start);
  // POST /order. With `createCheck` the request is first stored in `dataBox`
  // under the order's check-creation key, and a stored one is resent as it
  // is (same request id) until the cloud has taken it.
  QCoro::Task<OrderUpdateAnswer> updateOrder(QString host, sales::Order order, std::optional<QString> tag,
                                             std::optional<QString> requestId, bool createCheck,
                                             std::optional<QString> cookingPlaceId);

  // The `dataBox` key of an order's stored check-creation request.
  static QString checkCreationKey(const sales::Order& order);

 private:
  cloud::HttpClient& client();

  cloud::LazyCloudClient _client;
};

// The orders of a reply list (each read with its `_id`); throws JsonReadError.
sales::OrderList ordersFromList(const Json& list);

}  // namespace zelmora::orders
