#include "services/orders/orders_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/shifts/shifts_repository.h"
#include "services/store/store.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/technical_name.h"

#include <QUrlQuery>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace zelmora::orders {

namespace {

QString ordersApiOrigin(QString host) {
  if (!host.contains(QStringLiteral("://"))) host.prepend(QStringLiteral("https://"));
  return host;
}

// A local date-time text without a zone: the cloud reads it in `deviceTimezone`.
QString ordersLocalText(const DateTime& t) { return t.toLocal().toText(); }

store::Box* ordersDataBox() { return store::openedBox(store::boxes::dataBox); }

const QString ordersConnectionError = QStringLiteral("CONNECTION_ERROR");

}  // namespace

sales::OrderList ordersFromList(const Json& list) {
  if (!list.is_array()) throw JsonReadError("orders is not a list");
  sales::OrderList out;
  out.reserve(list.size());
  for (const Json& element : list) out.push_back(sales::Order::fromJson(element));
  return out;
}

OrdersRepository::OrdersRepository(ClientFactory clientFactory) : _client(std::move(clientFactory)) {}

OrdersRepository::~OrdersRepository() = default;  // the client closes with it

cloud::HttpClient& OrdersRepository::client() { return _client.get(); }

QString OrdersRepository::checkCreationKey(const sales::Order& order) {
  return QStringLiteral("orderCheckCreationRequest_") +
         order.orderTechnicalName.value_or(order.id.value_or(QString()));
}

QCoro::Task<std::optional<RecentOrders>> OrdersRepository::loadRecentOrders(QString host) {
  try {
    const QUrl url(ordersApiOrigin(host) + QStringLiteral("/order"));
    const cloud::HttpResponse r = co_await client().get(url, {}, recentTimeoutMs);
    if (r.statusCode != 200) co_return std::nullopt;
    const Json reply = parseJson(r.body);
    const Json* list = reply.is_object() ? json::member(reply, "orders") : nullptr;
    if (!list) co_return std::nullopt;
    co_return RecentOrders{ordersFromList(*list)};
  } catch (...) {
    debugLog(u"Could not load the online orders: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

QCoro::Task<sales::OrderList> OrdersRepository::loadArchiveOrders(QString host, DateTime end, DateTime start) {
  try {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("startDate"), ordersLocalText(start));
    q.addQueryItem(QStringLiteral("endDate"), ordersLocalText(end));
    q.addQueryItem(QStringLiteral("deviceTimezone"), shifts::deviceTimezoneName());
    QUrl url(ordersApiOrigin(host) + QStringLiteral("/archiveOrder"));
    url.setQuery(q);
    const cloud::HttpResponse r = co_await client().get(url, {}, archiveTimeoutMs);
    if (r.statusCode != 200) co_return sales::OrderList{};
    const Json reply = parseJson(r.body);
    const Json* list = reply.is_object() ? json::member(reply, "orders") : nullptr;
    if (!list) co_return sales::OrderList{};
    co_return ordersFromList(*list);
  } catch (...) {
    debugLog(u"Could not load the archived orders: " + errorText(std::current_exception()));
    co_return sales::OrderList{};
  }
}

QCoro::Task<OrderUpdateAnswer> OrdersRepository::updateOrder(QString host, sales::Order order,
                                                             std::optional<QString> tag,
                                                             std::optional<QString> requestId, bool createCheck,
                                                             std::optional<QString> cookingPlaceId) {
  try {
    Json body;
    store::Box* box = createCheck ? ordersDataBox() : nullptr;
    const QString key = checkCreationKey(order);
    if (box) {
      const Json stored = box->getJson(store::Key(key));
      if (stored.is_object()) body = stored;
    }
    if (!body.is_object()) {
      body = Json::object();
      body["order"] = order.toJson();
      body["deviceTimezone"] = u8(shifts::deviceTimezoneName());
      body["orderRequestId"] = u8(requestId.value_or(uuidV4()));
      if (tag) body[u8(*tag)] = true;
      if (cookingPlaceId) body["cookingPlaceId"] = u8(*cookingPlaceId);
      if (createCheck) {
        body["createCheck"] = true;
        if (box) co_await box->safePut(store::Key(key), store::Value::fromJson(body));
      }
    }
    const QUrl url(ordersApiOrigin(host) + QStringLiteral("/order"));
    const cloud::HttpResponse r = co_await client().post(url, jsonBytes(body), {}, updateTimeoutMs);
    if (r.statusCode != 200) co_return ordersConnectionError;
    Json reply = parseJson(r.body);
    const Json* status = reply.is_object() ? json::member(reply, "statusCode") : nullptr;
    if (!status || !status->is_number() || status->get<double>() != 200) co_return ordersConnectionError;
    if (box) co_await box->safeDelete(store::Key(key));
    co_return reply;
  } catch (...) {
    debugLog(u"Could not send the order update: " + errorText(std::current_exception()));
    co_return ordersConnectionError;
  }
}

}  // namespace zelmora::orders
