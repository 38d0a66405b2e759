/*
 * Talks to the online-order cloud for the terminal: it fetches the recent and archived lists,
 * posts order updates, and asks for refunds of online payments. Replies are parsed into orders, on
 * a background queue when the body is large, and a single unreadable order fails the whole list.
 * Failures inside the requests are logged and come back as a plain result: none, an empty list,
 * false or a connection-error text. The data box holds the state that must outlive a request: the
 * exact body of an unfinished check creation, written before the post and removed once the reply
 * confirms the check, and a record of each refund that could be stored.
 */
#include "services/orders/orders_repository.h"

#include "services/cloud/interceptor_http_client.h"
#include "services/orders/order_rules.h"
#include "services/shifts/shifts_repository.h"
#include "services/store/serial_queue.h"
#include "services/store/store.h"
#include "utils/debug_log.h"
#include "utils/error_text.h"
#include "utils/technical_name.h"

#include <QCoreApplication>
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

// Looked up afresh for each use and null while the box is not open, so callers test the pointer
// first.
store::Box* ordersDataBox() { return store::openedBox(store::boxes::dataBox); }

const QString ordersConnectionError = QStringLiteral("CONNECTION_ERROR");

// Where an earlier build kept the record: still honoured, so a request
// stored before an update is resent rather than replaced.
QString ordersLegacyCheckCreationKey(const sales::Order& order) {
  // Falls back from the technical name to the id, and to an empty suffix when the order has
  // neither.
  return QStringLiteral("orderCheckCreationRequest_") +
         order.orderTechnicalName.value_or(order.id.value_or(QString()));
}

// The body of the order's stored request, as it was first sent; none when
// there is none. The record is the body's JSON text (an earlier build kept
// the map itself).
std::optional<QByteArray> ordersStoredCheckCreation(store::Box& box, const sales::Order& order) {
  // The current key is tried first, so its record wins when both keys hold one.
  for (const QString& key : {OrdersRepository::_checkCreationKey(order), ordersLegacyCheckCreationKey(order)}) {
    const Json stored = box.getJson(store::Key(key));
    // Text goes back byte for byte, so a resend carries the same `orderRequestId` as the first
    // attempt.
    if (stored.is_string()) return QByteArray::fromStdString(stored.get<std::string>());
    if (stored.is_object()) return jsonBytes(stored);
  }
  return std::nullopt;
}

// A given factory serves refunds as well, with its own attempts and timeouts; the single-attempt
// client is built only when none is given.
OrdersRepository::ClientFactory ordersRefundClientFactory(OrdersRepository::ClientFactory given) {
  if (given) return given;
  return [] {
    cloud::InterceptorHttpClient::Options options;
    options.attempts = 1;  // a repeated post could refund twice
    options.attemptTimeoutMs = OrdersRepository::refundTimeoutMs;
    return std::unique_ptr<cloud::HttpClient>(std::make_unique<cloud::InterceptorHttpClient>(options));
  };
}

// Accepts only the JSON boolean true: 1, "true", a missing key or a reply that is not an object
// all give false.
bool ordersExactlyTrue(const Json& reply, std::string_view key) {
  const Json* v = reply.is_object() ? json::member(reply, key) : nullptr;
  return v && v->is_boolean() && v->get<bool>();
}

// Checks the status inside the reply body, which the callers need besides the HTTP status. The
// number 200 passes, the text "200" does not.
bool ordersStatus200(const Json& reply) {
  const Json* status = reply.is_object() ? json::member(reply, "statusCode") : nullptr;
  return status && status->is_number() && status->get<double>() == 200;
}

}  // namespace

namespace {

// All or nothing: the first order that cannot be read ends the loop by throwing, so a caller never
// gets a shortened list. `unread` is filled before the throw and left for the caller to log.
sales::OrderList ordersFromListNoting(const Json& list, QString* unread) {
  if (!list.is_array()) throw JsonReadError("orders is not a list");
  sales::OrderList out;
  out.reserve(list.size());
  for (const Json& element : list) {
    try {
      out.push_back(sales::Order::fromJson(element));
      // Here, off the UI thread: the poll's merge compares these instead of the fields.
      orders::notePollMarks(*out.back());
    } catch (const JsonReadError& e) {
      // The id and the reason only: the body holds the guest's name and phone.
      const Json* id = element.is_object() ? json::member(element, "_id") : nullptr;
      const QString named = id && id->is_string() ? qs(id->get<std::string>()) : QStringLiteral("without an id");
      *unread = u"Could not read the order " + named + u": " + QString::fromUtf8(e.what());
      throw;
    }
  }
  return out;
}

// A reply body read: its orders (none without a list), or the failure with the
// line that names the unread order. Runs on any thread; the log is the caller's.
struct OrdersBodyRead {
  // None means the reply had no "orders" member, while an empty list means it had one with nothing
  // in it. The two must stay apart, because a merge with an empty list removes every local order.
  std::optional<sales::OrderList> orders;
  QString unread;
  std::exception_ptr error;
};

// Exceptions are caught and carried in the result, so that the awaiting coroutine can log first
// and then rethrow them.
OrdersBodyRead readOrdersBody(const QByteArray& body) {
  OrdersBodyRead read;
  try {
    const Json reply = parseJson(body);
    const Json* list = reply.is_object() ? json::member(reply, "orders") : nullptr;
    if (list) read.orders = ordersFromListNoting(*list, &read.unread);
  } catch (...) {
    read.error = std::current_exception();
  }
  return read;
}

// A big list is read off the UI thread: a busy venue's poll would hold it for frames.
constexpr qsizetype backgroundReadBytes = 64 * 1024;

store::SerialQueue& ordersReadQueue() {
  static const std::shared_ptr<store::SerialQueue> queue = store::SerialQueue::create();
  return *queue;
}

// The orders of a reply body, or none; throws what the reading threw.
QCoro::Task<std::optional<sales::OrderList>> ordersOfBody(QByteArray body) {
  OrdersBodyRead read;
  // The limit is 65536 bytes: a body of 65535 is read in place, one of 65536 goes to the queue.
  if (body.size() < backgroundReadBytes) {
    read = readOrdersBody(body);
  } else {
    // The lambda captures the body by value, so the reading on the other thread does not depend on
    // this coroutine's copy.
    auto reading = store::runOnQueue(ordersReadQueue(), QCoreApplication::instance(), [body] { return readOrdersBody(body); });
    read = co_await std::move(reading);
  }
  // Must come before the rethrow, which leaves the function and would lose the line naming the
  // order.
  if (!read.unread.isEmpty()) debugLog(read.unread);
  if (read.error) std::rethrow_exception(read.error);
  co_return std::move(read.orders);
}

}  // namespace

// The direct way to read a list that is already parsed: it runs on the calling thread, logs the
// unread order and passes the exception on.
sales::OrderList ordersFromList(const Json& list) {
  QString unread;
  try {
    return ordersFromListNoting(list, &unread);
  } catch (...) {
    if (!unread.isEmpty()) debugLog(unread);
    throw;
  }
}

OrdersRepository::OrdersRepository(ClientFactory clientFactory)
    : _client(clientFactory), _refundClient(ordersRefundClientFactory(clientFactory)) {}

OrdersRepository::~OrdersRepository() = default;  // the client closes with it

cloud::HttpClient& OrdersRepository::client() { return _client.get(); }

// The prefix keeps apart orders of different clouds that share a technical name: prefix "a" and
// name "17" give "orderCheckCreation_a_17".
QString OrdersRepository::_checkCreationKey(const sales::Order& order) {
  return QStringLiteral("orderCheckCreation_") + order.cloudPrefix + u'_' + order.orderTechnicalName.value_or(QString());
}

QString OrdersRepository::_refundKey(const QString& orderId) { return QStringLiteral("orderRefund_") + orderId; }

// Tells only whether this terminal holds a refund record. False does not prove that no refund was
// made: the box may be closed, or storing the record may have failed.
bool OrdersRepository::hasRegisteredRefund(const QString& orderId) const {
  store::Box* box = ordersDataBox();
  return box && !orderId.isEmpty() && box->containsKey(store::Key(_refundKey(orderId)));
}

bool OrdersRepository::hasPendingCheckCreation(const sales::Order& order) const {
  store::Box* box = ordersDataBox();
  return box && ordersStoredCheckCreation(*box, order).has_value();
}

// Clears both keys, because the lookup reads both: a record left under the earlier key would be
// resent as the body of the next check request. The order is taken by value, so it stays valid
// across the awaits.
QCoro::Task<void> OrdersRepository::completeCheckCreation(sales::Order order) {
  store::Box* box = ordersDataBox();
  if (!box) co_return;
  const QString key = _checkCreationKey(order);
  const QString legacy = ordersLegacyCheckCreationKey(order);
  if (box->containsKey(store::Key(key))) co_await box->safeDelete(store::Key(key));
  if (box->containsKey(store::Key(legacy))) co_await box->safeDelete(store::Key(legacy));
}

// True needs HTTP 200, a body status of 200 and a `refundId` that is not null. False also covers a
// timeout or an unreadable reply, so it does not prove that the money stayed.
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
        // Kept as the JSON value that came, whether a number or text.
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

// None stands for any failure and for a reply without a list; a venue without orders gives an
// empty list instead.
QCoro::Task<std::optional<RecentOrders>> OrdersRepository::loadRecentOrders(QString host) {
  try {
    const QUrl url(ordersApiOrigin(host) + QStringLiteral("/order"));
    QCoro::Task<cloud::HttpResponse> getting = client().get(url, {}, recentTimeoutMs);
    const cloud::HttpResponse r = co_await std::move(getting);
    if (r.statusCode != 200) co_return std::nullopt;
    QCoro::Task<std::optional<sales::OrderList>> reading = ordersOfBody(r.body);
    std::optional<sales::OrderList> list = co_await std::move(reading);
    if (!list) co_return std::nullopt;
    co_return RecentOrders{std::move(*list)};
  } catch (...) {
    debugLog(u"Could not load the online orders: " + errorText(std::current_exception()));
    co_return std::nullopt;
  }
}

// Unlike the recent list, a failure and a period without orders look the same here: both give an
// empty list. Note the parameter order, `end` before `start`.
QCoro::Task<sales::OrderList> OrdersRepository::loadArchiveOrders(QString host, DateTime end, DateTime start) {
  try {
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("startDate"), ordersLocalText(start));
    q.addQueryItem(QStringLiteral("endDate"), ordersLocalText(end));
    q.addQueryItem(QStringLiteral("deviceTimezone"), shifts::deviceTimezoneName());
    QUrl url(ordersApiOrigin(host) + QStringLiteral("/archiveOrder"));
    url.setQuery(q);
    QCoro::Task<cloud::HttpResponse> getting = client().get(url, {}, archiveTimeoutMs);
    const cloud::HttpResponse r = co_await std::move(getting);
    if (r.statusCode != 200) co_return sales::OrderList{};
    QCoro::Task<std::optional<sales::OrderList>> reading = ordersOfBody(r.body);
    std::optional<sales::OrderList> list = co_await std::move(reading);
    co_return list ? std::move(*list) : sales::OrderList{};
  } catch (...) {
    debugLog(u"Could not load the archived orders: " + errorText(std::current_exception()));
    co_return sales::OrderList{};
  }
}

// Answers with the cloud's reply, or with the connection-error text for any failure. With
// `createCheck` the body is stored before it is posted, and every later call for the same order
// sends that stored body until a reply confirms the check.
QCoro::Task<OrderUpdateAnswer> OrdersRepository::updateOrder(QString host, sales::Order order,
                                                             std::optional<QString> tag,
                                                             std::optional<QString> requestId, bool createCheck,
                                                             std::optional<QString> cookingPlaceId) {
  try {
    const QString timezone = shifts::deviceTimezoneName();
    // Looked up only for a check creation, so plain updates neither read nor write the stored
    // record.
    store::Box* box = createCheck ? ordersDataBox() : nullptr;
    // Never ask for a check without the record that makes the ask repeatable.
    if (createCheck && !box) throw std::runtime_error("the data box is not open");
    // A stored body wins over the arguments of this call. If the first attempt went out with
    // request id "A" and timed out, a second call with id "B" still sends "A", along with the
    // order as it was then.
    std::optional<QByteArray> bytes = box ? ordersStoredCheckCreation(*box, order) : std::nullopt;
    if (!bytes) {
      Json body = Json::object();
      body["order"] = order.toJson();
      body["deviceTimezone"] = u8(timezone);
      body["orderRequestId"] = u8(requestId && !requestId->isEmpty() ? *requestId : uuidV4());
      // The tag is itself the field name: a tag "x" adds "x": true to the body.
      if (tag && !tag->isEmpty()) body[u8(*tag)] = true;
      if (cookingPlaceId && !cookingPlaceId->isEmpty()) body["cookingPlaceId"] = u8(*cookingPlaceId);
      if (createCheck) body["createCheck"] = true;
      bytes = jsonBytes(body);
      if (createCheck) {
        // Wrapped as JSON text rather than as an object, so the stored bytes are exactly those
        // posted below.
        const store::Value record = store::Value::fromJson(Json(bytes->toStdString()));
        QCoro::Task<void> storing = box->safePut(store::Key(_checkCreationKey(order)), record);
        // Awaited before the post: if storing throws, the catch below answers and nothing has been
        // sent.
        co_await std::move(storing);
      }
    }
    const QUrl url(ordersApiOrigin(host) + QStringLiteral("/order"));
    QCoro::Task<cloud::HttpResponse> posting = client().post(url, *bytes, {}, updateTimeoutMs);
    const cloud::HttpResponse r = co_await std::move(posting);
    // This return and the next leave the record in place, so another try repeats the same request.
    if (r.statusCode != 200) co_return ordersConnectionError;
    Json reply = parseJson(r.body);
    if (!ordersStatus200(reply)) co_return ordersConnectionError;
    // A successful reply is not enough to drop the record; without an explicit true the creation
    // still counts as pending.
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
