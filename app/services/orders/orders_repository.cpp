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

// Where an earlier build kept the record: still honoured, so a request
// stored before an update is resent rather than replaced.
QString ordersLegacyCheckCreationKey(const sales::Order& order) {
  return QStringLiteral("orderCheckCreationRequest_") +
         order.orderTechnicalName.value_or(order.id.value_or(QString()));
}

// The body of the order's stored request, as it was first sent; none when
// there is none. The record is the body's JSON text (an earlier build kept
// the map itself).
std::optional<QByteArray> ordersStoredCheckCreation(store::Box& box, const sales::Order& order) {
  for (const QString& key : {OrdersRepository::_checkCreationKey(order), ordersLegacyCheckCreationKey(order)}) {
    const Json stored = box.getJson(store::Key(key));
    if (stored.is_string()) return QByteArray::fromStdString(stored.get<std::string>());
    if (stored.is_object()) return jsonBytes(stored);
  }
  return std::nullopt;
}

OrdersRepository::ClientFactory ordersRefundClientFactory(OrdersRepository::ClientFactory given) {
  if (given) return given;
  return [] {
    cloud::InterceptorHttpClient::Options options;
    options.attempts = 1;  // a repeated post could refund twice
    options.attemptTimeoutMs = OrdersRepository::refundTimeoutMs;
    return std::unique_ptr<cloud::HttpClient>(std::make_unique<cloud::InterceptorHttpClient>(options));
  };
}

bool ordersExactlyTrue(const Json& reply, std::string_view key) {
  const Json* v = reply.is_object() ? json::member(reply, key) : nullptr;
  return v && v->is_boolean() && v->get<bool>();
}

bool ordersStatus200(const Json& reply) {
  const Json* status = reply.is_object() ? json::member(reply, "statusCode") : nullptr;
  return status && status->is_number() && status->get<double>() == 200;
}

}  // namespace

sales::OrderList ordersFromList(const Json& list) {
  if (!list.is_array()) throw JsonReadError("orders is not a list");
  sales::OrderList out;
  out.reserve(list.size());
  for (const Json& element : list) {
    try {
      out.push_back(sales::Order::fromJson(element));
    } catch (const JsonReadError& e) {
      // The id and the reason only: the body holds the guest's name and phone.
      const Json* id = element.is_object() ? json::member(element, "_id") : nullptr;
      const QString named = id && id->is_string() ? qs(id->get<std::string>()) : QStringLiteral("without an id");
      debugLog(u"Could not read the order " + named + u": " + QString::fromUtf8(e.what()));
      throw;
    }
  }
  return out;
}

OrdersRepository::OrdersRepository(ClientFactory clientFactory)
    : _client(clientFactory), _refundClient(ordersRefundClientFactory(clientFactory)) {}

OrdersRepository::~OrdersRepository() = default;  // the client closes with it

cloud::HttpClient& OrdersRepository::client() { return _client.get(); }

QString OrdersRepository::_checkCreationKey(const sales::Order& order) {
  return QStringLiteral("orderCheckCreation_") + order.cloudPrefix + u'_' + order.orderTechnicalName.value_or(QString());
}

QString OrdersRepository::_refundKey(const QString& orderId) { return QStringLiteral("orderRefund_") + orderId; }

bool OrdersRepository::hasRegisteredRefund(const QString& orderId) const {
  store::Box* box = ordersDataBox();
  return box && !orderId.isEmpty() && box->containsKey(store::Key(_refundKey(orderId)));
}

bool OrdersRepository::hasPendingCheckCreation(const sales::Order& order) const {
  store::Box* box = ordersDataBox();
  return box && ordersStoredCheckCreation(*box, order).has_value();
}

QCoro::Task<void> OrdersRepository::completeCheckCreation(sales::Order order) {
  store::Box* box = ordersDataBox();
  if (!box) co_return;
  const QString key = _checkCreationKey(order);
  const QString legacy = ordersLegacyCheckCreationKey(order);
  if (box->containsKey(store::Key(key))) co_await box->safeDelete(store::Key(key));
  if (box->containsKey(store::Key(legacy))) co_await box->safeDelete(store::Key(legacy));
}

QCoro::Task<bool> OrdersRepository::orderReturnOnlinePayment(QString host, QString orderId, double amount) {
  try {
    Json body = Json::object();
    body["orderId"] = u8(orderId);
    body["operationAmount"] = amount;
    const QUrl url(ordersApiOrigin(host) + QStringLiteral("/orderReturnOnlinePayment"));
    const cloud::HttpHeaders headers{{QByteArray("Content-Type"), QByteArray("application/json")}};
    QCoro::Task<cloud::HttpResponse> posting = _refundClient.get().post(url, jsonBytes(body), headers, refundTimeoutMs);
    const cloud::HttpResponse r = co_await std::move(posting);
    if (r.statusCode != 200) co_return false;
    const Json reply = parseJson(r.body);
    const Json* refundId = reply.is_object() ? json::member(reply, "refundId") : nullptr;
    if (!ordersStatus200(reply) || !refundId || refundId->is_null()) co_return false;
    // The money moved: a failure to keep the record must not report the refund as failed.
    try {
      if (store::Box* box = ordersDataBox()) {
        Json record = Json::object();
        record["orderId"] = u8(orderId);
        record["refundId"] = *refundId;
        record["amount"] = amount;
        QCoro::Task<void> storing = box->safePut(store::Key(_refundKey(orderId)), store::Value::fromJson(record));
        co_await std::move(storing);
      }
    } catch (...) {
      debugLog(u"Could not keep the order's refund record: " + errorText(std::current_exception()));
    }
    co_return true;
  } catch (...) {
    debugLog(u"Could not refund the order's online payment: " + errorText(std::current_exception()));
    co_return false;
  }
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
    const QString timezone = shifts::deviceTimezoneName();
    store::Box* box = createCheck ? ordersDataBox() : nullptr;
    // Never ask for a check without the record that makes the ask repeatable.
    if (createCheck && !box) throw std::runtime_error("the data box is not open");
    std::optional<QByteArray> bytes = box ? ordersStoredCheckCreation(*box, order) : std::nullopt;
    if (!bytes) {
      Json body = Json::object();
      body["order"] = order.toJson();
      body["deviceTimezone"] = u8(timezone);
      body["orderRequestId"] = u8(requestId && !requestId->isEmpty() ? *requestId : uuidV4());
      if (tag && !tag->isEmpty()) body[u8(*tag)] = true;
      if (cookingPlaceId && !cookingPlaceId->isEmpty()) body["cookingPlaceId"] = u8(*cookingPlaceId);
      if (createCheck) body["createCheck"] = true;
      bytes = jsonBytes(body);
      if (createCheck) {
        const store::Value record = store::Value::fromJson(Json(bytes->toStdString()));
        QCoro::Task<void> storing = box->safePut(store::Key(_checkCreationKey(order)), record);
        co_await std::move(storing);
      }
    }
    const QUrl url(ordersApiOrigin(host) + QStringLiteral("/order"));
    QCoro::Task<cloud::HttpResponse> posting = client().post(url, *bytes, {}, updateTimeoutMs);
    const cloud::HttpResponse r = co_await std::move(posting);
    if (r.statusCode != 200) co_return ordersConnectionError;
    Json reply = parseJson(r.body);
    if (!ordersStatus200(reply)) co_return ordersConnectionError;
    if (createCheck && ordersExactlyTrue(reply, "terminalLocalCheckCreated")) {
      QCoro::Task<void> completing = completeCheckCreation(order);
      co_await std::move(completing);
    }
    co_return reply;
  } catch (...) {
    debugLog(u"Could not send the order update: " + errorText(std::current_exception()));
    co_return ordersConnectionError;
  }
}

}  // namespace zelmora::orders
