// The cloud's online orders of the demo venue: the current orders, the
// archive of a date range and the order updates, which raise the version of
// the stored order and are recorded. Every route answers only a demo venue token.

#include "cloud/order_endpoints.h"

#include "cloud/demo_venue.h"

#include "common/stand_in_data.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <QUrlQuery>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zelmora::standin {

namespace {

using Json = CloudOrders::Json;

HttpAnswer ordersUnauthorized() { return jsonAnswer(Json{{"statusCode", 401}, {"error", "UNAUTHORIZED"}}, 401); }

// A local wall-clock time of `day` as the cloud writes it: UTC with "Z".
std::string orderUtcText(const QDate& day, int hour, int minute) {
  const QDateTime local(day, QTime(hour, minute), Qt::LocalTime);
  return local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")).toStdString();
}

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

struct DemoOrderRow {
  const char* name;  // technical name
  int number;
  int takeaway;
  int dayOffset;  // from today; 99: no due time
  int hour;
  const char* state;
};

std::optional<QDateTime> orderRangeInstant(const QString& text, const QTimeZone& zone) {
  if (text.isEmpty()) return std::nullopt;
  QString t = text;
  t.replace(u' ', u'T');
  QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
  if (!at.isValid()) at = QDateTime::fromString(t, Qt::ISODate);
  if (!at.isValid()) return std::nullopt;
  if (at.timeSpec() == Qt::LocalTime && zone.isValid()) at = QDateTime(at.date(), at.time(), zone);
  return at;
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
    for (const Json& o : store->orders) list.push_back(o);
    return jsonAnswer(Json{{"statusCode", 200}, {"orders", std::move(list)}});
  });

  mobileApi.route("GET", QStringLiteral("/archiveOrder"), [store](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return ordersUnauthorized();
    const QTimeZone zone(r.query.queryItemValue(QStringLiteral("deviceTimezone")).toUtf8());
    const auto begin = orderRangeInstant(r.query.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded), zone);
    const auto end = orderRangeInstant(r.query.queryItemValue(QStringLiteral("endDate"), QUrl::FullyDecoded), zone);
    if (!begin || !end) return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    Json list = Json::array();
    for (const Json& o : store->archive) {
      const Json due = o.value("makeUntilDateTime", Json());
      if (!due.is_string()) continue;
      const auto at = orderRangeInstant(QString::fromStdString(due.get<std::string>()), zone);
      if (at && *at >= *begin && *at <= *end) list.push_back(o);
    }
    return jsonAnswer(Json{{"statusCode", 200}, {"orders", std::move(list)}});
  });

  mobileApi.route("POST", QStringLiteral("/order"), [store](const HttpRequest& r) {
    if (!demo::isDemoAuthorization(r.header("Authorization"))) return ordersUnauthorized();
    Json body = Json::parse(r.body.toStdString(), nullptr, false);
    if (body.is_discarded() || !body.is_object() || !body.contains("order") || !body["order"].is_object()) {
      return jsonAnswer(Json{{"statusCode", 400}, {"error", "BAD_REQUEST"}}, 400);
    }
    store->posts.push_back(body);
    if (store->failNextPosts > 0) {
      --store->failNextPosts;
      return jsonAnswer(Json{{"statusCode", 500}, {"error", "INTERNAL"}}, 500);
    }
    Json order = body["order"];
    const Json name = order.value("orderTechnicalName", Json());
    long long version = 0;
    for (Json& o : store->orders) {
      if (o.value("orderTechnicalName", Json()) != name) continue;
      const Json v = o.value("version", Json());
      if (v.is_number()) version = v.get<long long>();
    }
    order["version"] = version + 1;
    // A check-creation request marks the order; the reply tells whether a
    // terminal had asked for its check before.
    bool checkCreatedBefore = false;
    for (Json& o : store->orders) {
      if (o.value("orderTechnicalName", Json()) != name) continue;
      checkCreatedBefore = o.value("terminalLocalCheckCreated", false) == true;
      if (body.value("createCheck", false) == true || checkCreatedBefore) order["terminalLocalCheckCreated"] = true;
      o = order;
    }
    Json reply{{"statusCode", 200}, {"order", order}};
    if (body.value("createCheck", false) == true) reply["terminalLocalCheckCreated"] = checkCreatedBefore;
    return jsonAnswer(reply);
  });
}

const EndpointRegistration cloudOrdersRegistration("orders", &installCloudOrderEndpoints);

}  // namespace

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
    if (row.takeaway != 0) lines.push_back(orderLine("prod-11", "Салат Цезарь с курицей", 450, 2, "cp-cold"));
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

void CloudOrders::resetDemoOrders(const QDate& today) {
  orders.clear();
  archive.clear();
  for (Json& o : demoOnlineOrders(today)) {
    const std::string state = o.value("orderState", std::string());
    if (state == "Выполнен" || state == "Отклонён") archive.push_back(o);
    orders.push_back(std::move(o));
  }
}

CloudOrders& cloudOrders(CloudStandIn& mobileApi) {
  return standInData<CloudOrders>(mobileApi);
}

}  // namespace zelmora::standin
