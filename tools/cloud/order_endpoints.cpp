// The cloud's online orders of the demo venue: the current orders, the
// archive of a date range and the order updates, which raise the version of
// the stored order, stamp the changed field with the cloud's time and are
// recorded. Every route but the control path answers only a demo venue token.

#include "cloud/order_endpoints.h"

#include "cloud/demo_venue.h"

#include "common/stand_in_data.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrlQuery>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zelmora::standin {

namespace {

using Json = CloudOrders::Json;

// The status appears twice, in the body and as the HTTP status.
HttpAnswer ordersUnauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }
HttpAnswer ordersBadRequest() { return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400); }

// A local wall-clock time of `day` as the cloud writes it: UTC with "Z".
std::string orderUtcText(const QDate& day, int hour, int minute) {
  return cloudOrderTimeText(QDateTime(day, QTime(hour, minute), Qt::LocalTime));
}

// The line id derives from the product alone ("line-prod-01"), so the same product has the same
// line id in different orders.
Json orderLine(const char* realId, const char* name, double price, int quantity, const char* cookingPlace) {
  return Json{{"_id", std::string("line-") + realId},
              {"realId", realId},
              {"name", name},
              {"price", price},
              {"quantity", quantity},
              {"cookingPlaces", Json::array({cookingPlace})},
              {"businessUnitId", demo::businessUnitId1},
              {"modifiers", Json::array()}};
}

// One row of the demo table. takeaway is 0 for a hall order with a table, 1 for takeaway and 2 for
// delivery with an address; demoOnlineOrders() picks the extra fields and the total by it.
struct DemoOrderRow {
  const char* name;  // technical name
  int number;
  int takeaway;
  int dayOffset;  // from today; 99: no due time
  int hour;
  const char* state;
};

// An order or range date-time: with "Z" or an offset an instant, without a
// zone wall time in `zone` (the request's deviceTimezone; local when none).
std::optional<QDateTime> orderRangeInstant(const QString& text, const QTimeZone& zone) {
  // Empty or unreadable text gives no value, which callers treat as a missing time, not as an
  // error of their own.
  if (text.isEmpty()) return std::nullopt;
  QString t = text;
  // Terminals may separate date and time with a space; the ISO parser gets the "T" form.
  t.replace(u' ', u'T');
  QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!at.isValid()) at = QDateTime::fromString(t, Qt::ISODate);
  if (!at.isValid()) return std::nullopt;
  // Local time after parsing means the text carried no zone. The same wall clock is then placed in
  // the given zone: "2024-05-01 12:00:00" with Europe/Moscow is 09:00 UTC. Texts with "Z" or an
  // offset skip this, as they already name an instant.
  if (at.timeSpec() == Qt::LocalTime && zone.isValid()) at = QDateTime(at.date(), at.time(), zone);
  return at;
}

// Null and other non-text values count as no time, so callers can pass a field straight from an
// order that may lack it.
std::optional<QDateTime> orderJsonInstant(const Json& value, const QTimeZone& zone) {
  if (!value.is_string()) return std::nullopt;
  return orderRangeInstant(QString::fromStdString(value.get<std::string>()), zone);
}

// The top-level date-times of an order; the finish map's values travel as
// UTC wall time without a zone letter and are kept as they come.
constexpr const char* kOrderTimeKeys[] = {"makeUntilDateTime",      "createdDateTime",        "acceptedDateTime",
                                          "finishedDateTime",       "courierAppliedDateTime", "courierDeliveredDateTime"};

// The cloud reads a terminal's zone-less texts in the request's zone and
// keeps instants: the order goes out again in its own UTC form.
void storeOrderTimesAsInstants(Json& order, const QTimeZone& zone) {
  // Absent keys are not added, and null or unreadable values stay as they are. A text already in
  // the cloud's form comes out the same, so converting twice does no harm.
  for (const char* key : kOrderTimeKeys) {
    auto it = order.find(key);
    if (it == order.end()) continue;
    if (const auto at = orderJsonInstant(*it, zone)) *it = cloudOrderTimeText(*at);
  }
}

// The field each update tag stamps with the cloud's time of the change.
const char* stampedOrderField(const Json& body) {
  static const std::pair<const char*, const char*> tags[] = {
      {"updateAcceptedDateTime", "acceptedDateTime"},
      {"updateFinishedDateTime", "finishedDateTime"},
      {"updateCourierAppliedDateTime", "courierAppliedDateTime"},
      {"updateCourierDeliveredDateTime", "courierDeliveredDateTime"},
  };
  // Only the first tag set counts, in table order, so one update stamps at most one field. The
  // returned names are string literals and stay valid.
  for (const auto& [tag, field] : tags) {
    if (body.value(tag, false) == true) return field;
  }
  return nullptr;
}

// Both completed and declined orders count as finished. This decides what goes into the archive.
bool isFinishedOrderState(const Json& order) {
  const std::string state = order.value("orderState", std::string());
  return state == "Выполнен" || state == "Отклонён";
}

// Keeps one archive entry per order name: a later change of a finished order replaces its entry in
// place instead of adding a second.
void upsertByTechnicalName(std::vector<Json>& list, const Json& order) {
  const Json name = order.value("orderTechnicalName", Json());
  for (Json& o : list) {
    if (o.value("orderTechnicalName", Json()) == name) {
      o = order;
      return;
    }
  }
  list.push_back(order);
}

// An order without a numeric version counts as version 1, so its next change becomes 2.
long long storedOrderVersion(const Json& order) {
  const Json v = order.value("version", Json());
  return v.is_number() ? v.get<long long>() : 1;
}

// Handles POST /order, also when called directly by postOrderUpdate(). The steps run in a fixed
// order: token, body shape, recording, scripted failure, repeated request id, acceptance lock, and
// only then the change. An early return at any of these leaves the stored orders untouched.
HttpAnswer answerOrderUpdate(CloudOrders& store, const HttpRequest& r) {
  if (!demo::isDemoAuthorization(r.header("Authorization"))) return ordersUnauthorized();
  Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (body.is_discarded() || !body.is_object() || !body.contains("order") || !body["order"].is_object()) {
    return ordersBadRequest();
  }
  // Recorded before the failure and repeat checks, so posts holds each well-formed attempt,
  // including those that failed or were answered from memory.
  store.posts.push_back(body);
  // A scripted failure comes before the request id is looked at and is not remembered, so a retry
  // with the same id is really applied.
  if (store.failNextPosts > 0) {
    --store.failNextPosts;
    return jsonAnswer(Json{{"statusCode", 500}, {"error", "INTERNAL"}}, 500);
  }
  const std::string requestId = body.value("orderRequestId", Json()).is_string() ? body["orderRequestId"].get<std::string>() : std::string();
  // A repeated id gets its first answer again without raising the version twice. With
  // forgetsRequestIds set the lookup is skipped and the repeat is applied as a new change.
  if (!requestId.empty() && !store.forgetsRequestIds) {
    const auto seen = store.updateAnswers.find(requestId);
    if (seen != store.updateAnswers.end()) return jsonAnswer(seen->second);
  }
  // Successful answers and lock answers both go through here, so a repeat of either gets the same
  // reply. Requests without an id are not remembered.
  const auto remembered = [&](Json answer) {
    if (!requestId.empty()) store.updateAnswers[requestId] = answer;
    return jsonAnswer(answer);
  };
  {
    // The first terminal to accept an order becomes its holder. If "A" has accepted, any later
    // update from "B" gets acceptanceLock and changes nothing, while "A" goes on as usual. Before
    // an acceptance any terminal may update. A missing standInTerminal reads as the empty text, so
    // terminals that don't name themselves count as one and don't lock each other out.
    const std::string lockedName = body["order"].value("orderTechnicalName", std::string());
    const auto holder = store.acceptanceHolders.find(lockedName);
    const std::string terminal = body.value("standInTerminal", std::string());
    if (holder == store.acceptanceHolders.end() && body.value("updateAcceptedDateTime", false) == true) {
      if (!lockedName.empty()) store.acceptanceHolders[lockedName] = terminal;
    } else if (holder != store.acceptanceHolders.end() && holder->second != terminal) {
      Json locked{{"statusCode", 200}, {"acceptanceLock", true}};
      return remembered(locked);
    }
  }
  // Without a deviceTimezone, zone-less times are read in the local zone of this process.
  const QTimeZone zone(QByteArray::fromStdString(body.value("deviceTimezone", std::string())));
  Json order = body["order"];
  storeOrderTimesAsInstants(order, zone);
  const std::string name = order.value("orderTechnicalName", std::string());
  // Points into store.orders and stays valid only until an order is added, which happens below in
  // the branch where it is null. An order without a name is never looked up.
  Json* stored = name.empty() ? nullptr : store.find(name);
  // Each change raises the cloud's revision, whatever the sender counted.
  const long long version = stored ? storedOrderVersion(*stored) + 1 : 1;
  // The sender's own version is overwritten: a stored version 3 becomes 4 even if the terminal
  // sent 9. An order the cloud did not know starts at 1.
  order["version"] = version;
  const QDateTime changedAt = store.currentTime().toUTC();
  const std::string stamp = cloudOrderTimeText(changedAt);
  // Runs after the conversion of the sent times, so for the tagged field the cloud's clock wins
  // over the terminal's.
  if (const char* field = stampedOrderField(body)) order[field] = stamp;
  if (body.value("manualUpdateCookingPlaceReady", false) == true && body.value("cookingPlaceId", Json()).is_string()) {
    // A missing or null map is replaced by an empty object first, because a key can only be set on
    // an object. The time is UTC but, unlike the stamp, has a space and no "Z".
    if (!order["cookingPlacesFinishDateTimeMap"].is_object()) order["cookingPlacesFinishDateTimeMap"] = Json::object();
    order["cookingPlacesFinishDateTimeMap"][body["cookingPlaceId"].get<std::string>()] =
        changedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
  }
  // A check-creation request marks the order; the reply tells whether a
  // terminal had asked for its check before.
  const bool createCheck = body.value("createCheck", false) == true;
  // Must be read before the stored order is overwritten below. Once set, the mark survives updates
  // that leave it out.
  const bool checkCreatedBefore = stored && stored->value("terminalLocalCheckCreated", false) == true;
  if (createCheck || checkCreatedBefore) order["terminalLocalCheckCreated"] = true;
  if (stored) {
    // The sent order replaces the stored one as a whole; fields the terminal left out are lost,
    // except the _id carried over here and the check mark above.
    if (!order.contains("_id") || order["_id"].is_null()) order["_id"] = stored->value("_id", Json());
    *stored = order;
  } else {
    // An order the cloud did not have (a terminal's internal delivery order).
    if (!order.contains("_id") || order["_id"].is_null()) order["_id"] = "cloud-" + (name.empty() ? std::string("order") : name);
    store.orders.push_back(order);
  }
  // A finished order is copied to the archive and also stays in orders; recentOrders() decides how
  // long it is still listed.
  if (isFinishedOrderState(order)) upsertByTechnicalName(store.archive, order);
  std::string updatedDate = stamp;
  // Drops the trailing "Z" from the reply's updatedDate only; the stored stamp keeps it.
  if (!store.updatedDateWithZone) updatedDate.pop_back();
  Json reply{{"statusCode", 200}, {"updatedVersion", version}, {"updatedDate", updatedDate}, {"order", order}};
  // The first check request is answered false and a later one true. A repeat of the first request
  // with the same id still gets false, since its answer is remembered.
  if (createCheck) reply["terminalLocalCheckCreated"] = checkCreatedBefore;
  return remembered(reply);
}

// The control path: a repeated request id gets the first answer again.
HttpAnswer answerOrderControl(CloudOrders& store, const HttpRequest& r, bool cancel) {
  // Serves both control routes: with cancel set the body names an order, otherwise it carries a
  // whole one. No token is asked for.
  Json body = Json::parse(r.body.toStdString(), nullptr, false);
  if (body.is_discarded() || !body.is_object()) return ordersBadRequest();
  const std::string requestId = body.value("requestId", std::string());
  if (!requestId.empty()) {
    const auto seen = store.controlAnswers.find(requestId);
    // The status is remembered with the body, so a 404 repeats as a 404. Malformed requests return
    // before they are remembered, and their id can be used again.
    if (seen != store.controlAnswers.end()) return jsonAnswer(seen->second.second, seen->second.first);
  }
  std::pair<int, Json> answer;
  if (cancel) {
    const Json name = body.value("orderTechnicalName", Json());
    if (!name.is_string()) return ordersBadRequest();
    const Json* order = store.cancelByGuest(name.get<std::string>());
    answer = order ? std::pair<int, Json>(200, Json{{"statusCode", 200}, {"order", *order}})
                   : std::pair<int, Json>(404, Json{{"statusCode", 404}, {"error", "ORDER_NOT_FOUND"}});
  } else {
    const Json order = body.value("order", Json());
    if (!order.is_object() || !order.value("orderTechnicalName", Json()).is_string()) return ordersBadRequest();
    // place() returns a reference into the list of orders; building the answer copies it at once.
    answer = {200, Json{{"statusCode", 200}, {"order", store.place(order)}}};
  }
  if (!requestId.empty()) store.controlAnswers[requestId] = answer;
  return jsonAnswer(answer.second, answer.first);
}

void installCloudOrderEndpoints(CloudStandIn& mobileApi, CloudStandIn&) {
  // A stand-in at the address of an earlier one starts afresh.
  auto& slot = standInDataSlot<CloudOrders>(mobileApi);
  slot = std::make_shared<CloudOrders>();
  std::shared_ptr<CloudOrders> store = slot;
  store->resetDemoOrders(QDate::currentDate());

  mobileApi.route("GET", QStringLiteral("/order"), [store](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return ordersUnauthorized();
    Json list = Json::array();
    // recentOrders() returns copies, so moving them into the answer does not empty the stored
    // orders.
    for (Json& o : store->recentOrders()) list.push_back(std::move(o));
    return jsonAnswer(Json{{"statusCode", 200}, {"orders", std::move(list)}});
  });

  mobileApi.route("GET", QStringLiteral("/archiveOrder"), [store](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return ordersUnauthorized();
    const QTimeZone zone(r.query.queryItemValue(QStringLiteral("deviceTimezone")).toUtf8());
    const auto begin = orderRangeInstant(r.query.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded), zone);
    const auto end = orderRangeInstant(r.query.queryItemValue(QStringLiteral("endDate"), QUrl::FullyDecoded), zone);
    // Both ends of the range are required; a missing or unreadable one is a bad request, not an
    // open range.
    if (!begin || !end) return ordersBadRequest();
    Json list = Json::array();
    for (const Json& o : store->archive) {
      const auto at = orderJsonInstant(o.value("makeUntilDateTime", Json()), zone);
      // Both ends are inclusive and the due time decides, not the finish time. An archived order
      // without a due time is in no range.
      if (at && *at >= *begin && *at <= *end) list.push_back(o);
    }
    HttpAnswer answer = jsonAnswer(Json{{"statusCode", 200}, {"orders", std::move(list)}});
    // The scripted delay holds for one answer and is then reset to 0. Requests refused above with
    // 401 or 400 leave it waiting.
    answer.delayMs = std::exchange(store->delayNextArchiveMs, 0);
    return answer;
  });

  mobileApi.route("POST", QStringLiteral("/order"), [store](const HttpRequest& r) { return answerOrderUpdate(*store, r); });

  // The refund of an order's online payment: a refund id, or a scripted refusal.
  mobileApi.route("POST", QStringLiteral("/orderReturnOnlinePayment"), [store](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return ordersUnauthorized();
    Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.value("orderId", Json()).is_string()) return ordersBadRequest();
    store->refundRequests.push_back(body);
    if (store->refuseNextRefunds > 0) {
      --store->refuseNextRefunds;
      return jsonAnswer(Json{{"statusCode", 400}, {"error", "REFUND_REFUSED"}});
    }
    // Numbered by the refunds made, so a refusal uses up no number: after one refusal the first
    // success is still "refund-1".
    const std::string refundId = "refund-" + std::to_string(store->refunds.size() + 1);
    store->refunds.push_back(Json{{"orderId", body["orderId"]}, {"amount", body.value("operationAmount", Json())},
                                  {"refundId", refundId}});
    return jsonAnswer(Json{{"statusCode", 200}, {"refundId", refundId}});
  });

  mobileApi.route("POST", QStringLiteral("/standIn/placeOrder"),
                  [store](const HttpRequest& r) { return answerOrderControl(*store, r, false); });
  mobileApi.route("POST", QStringLiteral("/standIn/cancelOrder"),
                  [store](const HttpRequest& r) { return answerOrderControl(*store, r, true); });
  mobileApi.route("POST", QStringLiteral("/standIn/ordersFault"), [store](const HttpRequest& r) {
    const Json body = Json::parse(r.body.toStdString(), nullptr, false);
    // Only the archive route supports a scripted delay; any other path is rejected rather than
    // ignored.
    if (!body.is_object() || body.value("path", std::string()) != "/archiveOrder") return ordersBadRequest();
    // A negative delay becomes 0, and 0 cancels one that is still waiting.
    store->delayNextArchiveMs = std::max(0, body.value("delayMs", 0));
    return jsonAnswer(Json{{"statusCode", 200}});
  });
  // Shows the raw list without a token, including finished orders that GET /order no longer
  // returns.
  mobileApi.route("GET", QStringLiteral("/standIn/orders"), [store](const HttpRequest&) {
    Json list = Json::array();
    for (const Json& o : store->orders) list.push_back(o);
    return jsonAnswer(Json{{"statusCode", 200}, {"orders", std::move(list)}});
  });
}

const EndpointRegistration cloudOrdersRegistration("orders", &installCloudOrderEndpoints);

}  // namespace

// Builds the current orders relative to the given day, so the demo always has orders for
// yesterday, today and later. They cover the three kinds of order and several states; one has no
// due time.
std::vector<Json> demoOnlineOrders(const QDate& today) {
  static const DemoOrderRow rows[] = {
      {"demo-order-hall-today", 101, 0, 0, 19, "Создан"},
      {"demo-order-takeaway-today", 102, 1, 0, 13, "Оплачен"},
      {"demo-order-delivery-today", 103, 2, 0, 20, "Готовится"},
      {"demo-order-delivery-courier", 104, 2, 0, 21, "Отдан курьеру"},
      {"demo-order-takeaway-yesterday", 105, 1, -1, 18, "Выполнен"},
      {"demo-order-hall-tomorrow", 106, 0, 1, 12, "Создан"},
      {"demo-order-delivery-tomorrow", 107, 2, 1, 14, "Отклонён"},
      {"demo-order-delivery-later", 108, 2, 3, 18, "Оплачен"},
      {"demo-order-takeaway-undated", 109, 1, 99, 0, "Готовится"},
  };
  std::vector<Json> out;
  for (const DemoOrderRow& row : rows) {
    Json lines = Json::array();
    lines.push_back(orderLine("prod-01", "Борщ с говядиной", 390, 1, "cp-kitchen"));
    // The totals below follow from these lines: a hall order is 390, the others 390 + 2 × 450 =
    // 1290, and a delivery adds 200 to make 1490. Change prices and totals together.
    if (row.takeaway != 0) lines.push_back(orderLine("prod-11", "Салат Цезарь с курицей", 450, 2, "cp-cold"));
    // The creation day is capped at today, so an order due tomorrow was created today and
    // yesterday's was created yesterday. The minute comes from the order number: 101 % 60 gives
    // 09:41.
    Json o{{"_id", std::string(row.name) + "-id"},
           {"cloudPrefix", demo::cloudPrefix},
           {"orderTechnicalName", row.name},
           {"orderNumber", row.number},
           {"version", 1},
           {"orderState", row.state},
           {"spot", demo::organizationId},
           {"takeaway", row.takeaway},
           {"makeUntilDateTime", row.dayOffset == 99 ? Json() : Json(orderUtcText(today.addDays(row.dayOffset), row.hour, 0))},
           {"createdDateTime", orderUtcText(today.addDays(std::min(row.dayOffset, 0)), 9, row.number % 60)},
           {"cookingPlacesFinishDateTimeMap", Json::object()},
           {"productsOrdered", std::move(lines)},
           {"clientName", "Гость"},
           {"clientPhone", "+79990000000"},
           {"internal", false},
           {"thirdPartyOrder", false},
           {"unusualOrder", false},
           {"freeDelivery", false},
           {"totalCost", row.takeaway == 0 ? 390.0 : 1290.0}};
    if (row.takeaway == 0) {
      o["tableName"] = "Стол 1";
      o["hallName"] = "Основной зал";
    }
    if (row.takeaway == 2) {
      o["deliveryCost"] = 200;
      o["clientCity"] = "Москва";
      o["clientAddress"] = "ул. Садовая, 12";
      o["clientAddressFlat"] = "4";
      o["clientAddressEntrance"] = "2";
      o["clientAddressFloor"] = "3";
      o["clientAddressIntercom"] = "4К";
      o["totalCost"] = 1490.0;
    }
    out.push_back(std::move(o));
  }
  return out;
}

std::vector<Json> demoArchivedOrders(const QDate& today) {
  struct Row {
    const char* name;
    int number;
    int takeaway;
    const char* spot;
    int hour;
    const char* state;
    bool courier;
    bool hardGuest;
  };
  // Today's finished orders of both organizations: the courier's deliveries
  // (two of the café, one of the bar), a takeaway and a declined hall order.
  static const Row rows[] = {
      {"demo-archive-delivery-1", 201, 2, demo::organizationId, 10, "Выполнен", true, false},
      {"demo-archive-delivery-2", 202, 2, demo::organizationId, 12, "Выполнен", true, true},
      {"demo-archive-hall-declined", 203, 0, demo::organizationId, 9, "Отклонён", false, false},
      {"demo-archive-bar-takeaway", 204, 1, demo::secondOrganizationId, 11, "Выполнен", false, true},
      {"demo-archive-bar-delivery", 205, 2, demo::secondOrganizationId, 13, "Выполнен", true, false},
  };
  std::vector<Json> out;
  for (const Row& row : rows) {
    Json lines = Json::array();
    lines.push_back(orderLine("prod-01", "Борщ с говядиной", 390, 1, "cp-kitchen"));
    if (row.takeaway != 0) lines.push_back(orderLine("prod-11", "Салат Цезарь с курицей", 450, 2, "cp-cold"));
    // The times of a row follow from its hour. With hour 10 the order is created at 09:05,
    // accepted at 09:10, finished at 10:20 and due at 10:30.
    Json o{{"_id", std::string(row.name) + "-id"},
           {"cloudPrefix", demo::cloudPrefix},
           {"orderTechnicalName", row.name},
           {"orderNumber", row.number},
           {"version", 4},
           {"orderState", row.state},
           {"spot", row.spot},
           {"acceptedSpot", row.spot},
           {"takeaway", row.takeaway},
           {"makeUntilDateTime", orderUtcText(today, row.hour, 30)},
           {"createdDateTime", orderUtcText(today, row.hour - 1, 5)},
           {"acceptedDateTime", orderUtcText(today, row.hour - 1, 10)},
           {"finishedDateTime", orderUtcText(today, row.hour, 20)},
           {"cookingPlacesFinishDateTimeMap", Json::object()},
           {"productsOrdered", std::move(lines)},
           {"clientName", "Гость архива"},
           {"clientPhone", "+79990000099"},
           {"internal", false},
           {"thirdPartyOrder", false},
           {"unusualOrder", false},
           {"hardGuest", row.hardGuest},
           {"totalCost", row.takeaway == 0 ? 390.0 : 1290.0}};
    if (row.takeaway == 2) {
      o["deliveryCost"] = 200;
      o["clientCity"] = "Москва";
      o["clientAddress"] = "ул. Тверская, 7";
      o["totalCost"] = 1490.0;
    }
    // The courier takes the order between acceptance and finish, and delivery shares the finish
    // time: for hour 10 that is 09:40 and 10:20.
    if (row.courier) {
      o["courierApplied"] = Json{{"name", demo::courier.name}, {"id", demo::courier.id}};
      o["courierAppliedDateTime"] = orderUtcText(today, row.hour - 1, 40);
      o["courierDeliveredDateTime"] = orderUtcText(today, row.hour, 20);
    }
    out.push_back(std::move(o));
  }
  return out;
}

// Fills both lists from the demo data. Of the nine current orders, the completed 105 and the
// declined 107 also enter the archive, which then holds seven with the five archive-only ones.
void CloudOrders::resetDemoOrders(const QDate& today) {
  orders.clear();
  archive.clear();
  for (Json& o : demoOnlineOrders(today)) {
    // The copy for the archive must come before the move on the next line, which empties the
    // order.
    if (isFinishedOrderState(o)) archive.push_back(o);
    orders.push_back(std::move(o));
  }
  // Past only: the archive has them, the current list does not.
  for (Json& o : demoArchivedOrders(today)) archive.push_back(std::move(o));
}

// Tests can set now to fix the clock; when it is empty the system time is used.
QDateTime CloudOrders::currentTime() const { return now ? now() : QDateTime::currentDateTimeUtc(); }

// Lists the orders without a finish time and those finished today or later, by local calendar day.
// The finish time decides, not the state: the demo's completed order of yesterday has no
// finishedDateTime and so stays listed.
std::vector<Json> CloudOrders::recentOrders() const {
  const QDate today = currentTime().toLocalTime().date();
  std::vector<Json> out;
  for (const Json& o : orders) {
    const auto finished = orderJsonInstant(o.value("finishedDateTime", Json()), QTimeZone());
    if (finished && finished->toLocalTime().date() < today) continue;
    out.push_back(o);
  }
  return out;
}

// The pointer leads into the vector, so it must not be kept across anything that adds or clears
// orders. Null when no order has the name.
Json* CloudOrders::find(const std::string& orderTechnicalName) {
  for (Json& o : orders) {
    if (o.value("orderTechnicalName", Json()) == orderTechnicalName) return &o;
  }
  return nullptr;
}

// Puts an order in as if a guest had placed it. A known name replaces the stored order, keeping
// its _id if the new one has none and raising its version. The returned reference is valid only
// until the list changes again.
const Json& CloudOrders::place(Json order) {
  const std::string name = order.value("orderTechnicalName", std::string());
  if (Json* stored = find(name)) {
    if (!order.contains("_id") || order["_id"].is_null()) order["_id"] = stored->value("_id", Json());
    order["version"] = storedOrderVersion(*stored) + 1;
    *stored = std::move(order);
    return *stored;
  }
  // A new order gets the cloud's id (first, as the cloud writes it) and, when
  // the peer left it to the cloud, the next order number.
  Json placed{{"_id", order.value("_id", Json()).is_null() ? Json("cloud-" + name) : order["_id"]}};
  if (!order.value("orderNumber", Json()).is_number()) {
    long long last = 0;
    for (const Json& o : orders) {
      // Takes the highest whole number among the current orders; archive-only orders are not
      // looked at. With the untouched demo orders 101 to 109 the next one is 110.
      const Json n = o.value("orderNumber", Json());
      if (n.is_number_integer()) last = std::max(last, n.get<long long>());
    }
    order["orderNumber"] = last + 1;
  }
  if (!order.value("version", Json()).is_number()) order["version"] = 1;
  for (auto& [key, value] : order.items()) {
    // The _id is skipped because it was settled above; a null one from the peer would otherwise
    // overwrite the generated id.
    if (key != "_id") placed[key] = std::move(value);
  }
  orders.push_back(std::move(placed));
  return orders.back();
}

// Sets the mark and raises the version, but leaves orderState alone and archives nothing. Null
// when the order is unknown, which the control route answers with 404.
const Json* CloudOrders::cancelByGuest(const std::string& orderTechnicalName) {
  Json* stored = find(orderTechnicalName);
  if (!stored) return nullptr;
  (*stored)["canceledByClient"] = true;
  (*stored)["version"] = storedOrderVersion(*stored) + 1;
  return stored;
}

std::string cloudOrderTimeText(const QDateTime& at) {
  // The "Z" is a plain letter in the format, so converting to UTC first is what makes it true.
  return at.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

CloudOrders& cloudOrders(CloudStandIn& mobileApi) {
  return standInData<CloudOrders>(mobileApi);
}

// Runs an update without the network but through the same handler, so token, recording, lock and
// remembered answers behave as for a real request. An answer that isn't JSON comes back as null
// next to its status.
std::pair<int, CloudOrders::Json> postOrderUpdate(CloudStandIn& mobileApi, const CloudOrders::Json& body,
                                                  const QByteArray& authorization) {
  HttpRequest request;
  request.method = "POST";
  request.path = QStringLiteral("/order");
  request.headers.append({QByteArrayLiteral("Authorization"), authorization});
  request.body = QByteArray::fromStdString(body.dump());
  const HttpAnswer answer = answerOrderUpdate(cloudOrders(mobileApi), request);
  const CloudOrders::Json decoded = CloudOrders::Json::parse(answer.body.toStdString(), nullptr, false);
  return {answer.status, decoded.is_discarded() ? CloudOrders::Json() : decoded};
}

}  // namespace zelmora::standin
