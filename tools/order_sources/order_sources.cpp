#include "order_sources/order_sources.h"

#include "cloud/catalog_endpoints.h"
#include "cloud/demo_venue.h"

#include <QUuid>

#include <cmath>
#include <utility>
#include <vector>

namespace zelmora::standin {

namespace {

using Json = OrderSources::Json;

// One chosen option of a modifier group of the demo menu.
struct OptionChoice {
  const char* groupId;
  const char* optionName;
};

const std::vector<Json>& menuItems(const char* kind) {
  static CatalogCloud menu = CatalogCloud::demo();
  return menu.items(QString::fromLatin1(kind));
}

const Json* menuItem(const char* kind, const std::string& id) {
  for (const Json& item : menuItems(kind)) {
    if (item.value("_id", std::string()) == id) return &item;
  }
  return nullptr;
}

// A line as the guest ordered it: the menu's product with the quantity, a
// line id of its own and the chosen options of its groups.
Json menuLine(const std::string& lineId, const char* productId, int quantity,
              std::initializer_list<OptionChoice> choices = {}) {
  const Json* product = menuItem("products", productId);
  Json line = product ? *product : Json{{"realId", productId}, {"name", productId}, {"price", 0}};
  line.erase("syncHash");
  line["_id"] = lineId;
  line["uniqueIdInCheck"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  line["quantity"] = quantity;
  Json groups = Json::array();
  for (const OptionChoice& choice : choices) {
    const Json* group = menuItem("modifiers", choice.groupId);
    if (!group) continue;
    Json g = *group;
    g.erase("syncHash");
    g.erase("cloudPrefix");
    for (Json& option : g["options"]) {
      option["appliedQuantity"] = option.value("name", std::string()) == choice.optionName ? 1 : 0;
    }
    groups.push_back(std::move(g));
  }
  line["modifiers"] = std::move(groups);
  return line;
}

// What the lines cost: each line's price and its chosen options, times its
// quantity and, for a constructor's line, the number of that constructor.
double linesCost(const Json& lines, const Json& constructorQuantities) {
  double total = 0;
  for (const Json& line : lines) {
    double times = 1;
    const Json constructorId = line.value("constructorId", Json());
    if (constructorId.is_string() && constructorQuantities.is_object()) {
      const Json n = constructorQuantities.value(constructorId.get<std::string>(), Json());
      if (n.is_number()) times = n.get<double>();
    }
    double one = line.value("price", 0.0);
    for (const Json& group : line.value("modifiers", Json::array())) {
      for (const Json& option : group.value("options", Json::array())) {
        const Json applied = option.value("appliedQuantity", Json());
        const Json add = option.value("addPrice", Json());
        if (applied.is_number() && add.is_number()) one += add.get<double>() * applied.get<double>();
      }
    }
    total += one * line.value("quantity", 1.0) * times;
  }
  return total;
}

std::string digits(long long value, int width) {
  return QString::number(value).rightJustified(width, u'0').right(width).toStdString();
}

}  // namespace

OrderSources::OrderSources(std::function<QDateTime()> now, int firstNumber)
    : _clock(std::move(now)), _nextNumber(firstNumber) {}

QDateTime OrderSources::_now() const { return _clock ? _clock() : QDateTime::currentDateTimeUtc(); }

Json OrderSources::_base(const OrderDetails& details, const char* state) {
  const QDateTime now = _now();
  const std::string technicalName = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "_" +
                                    std::to_string(now.toMSecsSinceEpoch());
  Json due;
  if (!details.undated) due = cloudOrderTimeText(details.makeUntil ? *details.makeUntil : now.addSecs(30 * 60));
  Json o{{"cloudPrefix", demo::cloudPrefix},
         {"orderTechnicalName", technicalName},
         {"clientPhone", details.clientPhone},
         {"clientName", details.clientName},
         {"takeaway", details.takeaway},
         {"payInApp", false},
         {"paid", false},
         {"makeUntilDateTime", due},
         {"hiddenByClient", false},
         {"orderNumber", _nextNumber > 0 ? Json(_nextNumber++) : Json()},
         {"orderState", state},
         {"totalCost", 0.0},
         {"createdDateTime", cloudOrderTimeText(now)},
         {"acceptedDateTime", nullptr},
         {"cookingPlacesFinishDateTimeMap", Json::object()},
         {"finishedDateTime", nullptr},
         {"productsOrdered", Json::array()},
         {"appliedGiftCents", 0},
         {"upsaleBindings", Json::array()},
         {"spot", details.spot},
         {"cutleryNeeded", false},
         {"freeDelivery", false},
         {"internal", false},
         {"unusualOrder", false},
         {"terminalLocalCheckCreated", false},
         {"webOrder", false},
         {"orderedViaAssistant", false},
         {"thirdPartyOrder", false},
         {"canceledByClient", false},
         {"version", 1}};
  if (details.takeaway == 0) {
    o["tableId"] = "demo-table-1";
    o["tableName"] = "1";
    o["hallId"] = "demo-hall-1";
    o["hallName"] = "Основной зал";
  }
  if (details.takeaway == 2) {
    o["clientCity"] = "Москва";
    o["clientAddress"] = "ул. Садовая, 12";
    o["clientAddressLatitude"] = "55.7601";
    o["clientAddressLongitude"] = "37.6186";
    o["clientAddressFlat"] = "4";
    o["clientAddressEntrance"] = "2";
    o["clientAddressFloor"] = "3";
    o["clientAddressIntercom"] = "4К";
    o["deliveryCost"] = 200;
    o["deliveryEstimatedRange"] = 3.5;
    o["deliveryEstimatedTime"] = 40;
  }
  return o;
}

namespace {

// The lines and the total of an order (delivery, when it costs, included).
void setOrderLines(Json& order, Json lines) {
  double total = linesCost(lines, order.value("constructorQuantityMap", Json()));
  const Json delivery = order.value("deliveryCost", Json());
  if (delivery.is_number() && order.value("freeDelivery", false) != true) total += delivery.get<double>();
  order["productsOrdered"] = std::move(lines);
  order["totalCost"] = std::round(total * 100) / 100;
}

}  // namespace

Json OrderSources::guestApp(bool paid, const OrderDetails& details) {
  Json o = _base(details, paid ? "Оплачен" : "Создан");
  o["clientId"] = "demo-guest-1";
  o["fcmToken"] = "demo-guest-app-push-" + o["orderTechnicalName"].get<std::string>().substr(0, 8);
  o["payInApp"] = paid;
  o["paid"] = paid;
  if (paid) o["paymentId"] = "pay-" + o["orderTechnicalName"].get<std::string>().substr(0, 8);
  o["clientComments"] = "Позвоните, пожалуйста, когда будет готово";
  o["cutleryNeeded"] = true;
  o["cutleryAmount"] = 2;
  const std::string n = std::to_string(_nextLine++);
  setOrderLines(o, Json::array({menuLine("line-app-" + n + "-1", "prod-18", 2, {{"mod-size", "Большой"}, {"mod-milk", "Овсяное"}}),
                                menuLine("line-app-" + n + "-2", "prod-28", 1)}));
  return o;
}

Json OrderSources::webPage(const OrderDetails& details) {
  Json o = _base(details, "Создан");
  o["webOrder"] = true;
  const std::string n = std::to_string(_nextLine++);
  // Two of the page's salad constructor: three salads, each with its dressing.
  Json lines = Json::array({menuLine("line-web-" + n + "-1", "prod-01", 1), menuLine("line-web-" + n + "-2", "prod-08", 2)});
  const std::string constructorId = "web-" + n;
  const std::pair<const char*, const char*> salads[] = {{"prod-12", "Масло"}, {"prod-13", "Сметана"}, {"prod-14", "Без заправки"}};
  int part = 3;
  for (const auto& [product, dressing] : salads) {
    Json line = menuLine("line-web-" + n + "-" + std::to_string(part++), product, 1, {{"mod-dressing", dressing}});
    line["constructorId"] = constructorId;
    lines.push_back(std::move(line));
  }
  o["constructorQuantityMap"] = Json{{constructorId, 2}};
  setOrderLines(o, std::move(lines));
  return o;
}

Json OrderSources::assistant(const OrderDetails& details) {
  Json o = _base(details, "Создан");
  o["orderedViaAssistant"] = true;
  o["clientComments"] = "Заказ собран ассистентом";
  const std::string n = std::to_string(_nextLine++);
  setOrderLines(o, Json::array({menuLine("line-assistant-" + n + "-1", "prod-32", 1, {{"mod-burger", "Бекон"}}),
                                menuLine("line-assistant-" + n + "-2", "prod-09", 1)}));
  return o;
}

Json OrderSources::kiosk(const OrderDetails& details) {
  OrderDetails d = details;
  d.clientPhone = "";
  Json o = _base(d, "Оплачен");
  o["payInApp"] = true;
  o["paid"] = true;
  o["electronicQueueNumber"] = _nextQueueNumber++;
  o["kioskApiKey"] = kioskApiKey;
  o["kioskRRN"] = "4" + digits(_now().toMSecsSinceEpoch() / 1000, 11);
  o["kioskAuthCode"] = "A" + digits(_now().toMSecsSinceEpoch() / 7 + o["electronicQueueNumber"].get<int>(), 5);
  const std::string n = std::to_string(_nextLine++);
  setOrderLines(o, Json::array({menuLine("line-kiosk-" + n + "-1", "prod-17", 1, {{"mod-syrup", "Карамель"}}),
                                menuLine("line-kiosk-" + n + "-2", "prod-28", 1)}));
  return o;
}

Json OrderSources::marketplace(const std::string& platform, const std::string& discriminator,
                               const OrderDetails& details) {
  OrderDetails d = details;
  d.takeaway = 2;
  Json o = _base(d, "Оплачен");
  o["payInApp"] = true;
  o["paid"] = true;
  o["yandexEatsOrderId"] = _now().toString(QStringLiteral("yyMMdd")).toStdString() + "-" + digits(_now().toMSecsSinceEpoch() % 1000000 + _nextLine, 6);
  o["yandexEatsPlatform"] = platform;
  o["yandexEatsDiscriminator"] = discriminator;
  const std::string n = std::to_string(_nextLine++);
  setOrderLines(o, Json::array({menuLine("line-market-" + n + "-1", "prod-41", 1, {{"mod-doneness", "Medium"}, {"mod-sauce", "Перечный"}}),
                                menuLine("line-market-" + n + "-2", "prod-11", 1, {{"mod-dressing", "Сметана"}})}));
  return o;
}

Json OrderSources::thirdPartyApi(const OrderDetails& details) {
  Json o = _base(details, "Создан");
  o["thirdPartyOrder"] = true;
  const std::string n = std::to_string(_nextLine++);
  setOrderLines(o, Json::array({menuLine("line-api-" + n + "-1", "prod-07", 1), menuLine("line-api-" + n + "-2", "prod-24", 2, {{"mod-size", "Маленький"}})}));
  return o;
}

const std::vector<std::string>& OrderSources::sourceNames() {
  static const std::vector<std::string> names{"guestApp",      "guestAppPaid",        "webPage",
                                              "assistant",     "kiosk",               "marketplaceYE",
                                              "marketplaceDC", "marketplaceYENative", "marketplaceDCNative",
                                              "thirdPartyApi"};
  return names;
}

Json OrderSources::byName(const std::string& name, const OrderDetails& details) {
  if (name == "guestApp") return guestApp(false, details);
  if (name == "guestAppPaid") return guestApp(true, details);
  if (name == "webPage") return webPage(details);
  if (name == "assistant") return assistant(details);
  if (name == "kiosk") return kiosk(details);
  if (name == "marketplaceYE") return marketplace("YE", "marketplace", details);
  if (name == "marketplaceDC") return marketplace("DC", "marketplace", details);
  if (name == "marketplaceYENative") return marketplace("YE", "native", details);
  if (name == "marketplaceDCNative") return marketplace("DC", "native", details);
  if (name == "thirdPartyApi") return thirdPartyApi(details);
  return Json();
}

Json placeOrder(CloudStandIn& mobileApi, Json order) { return cloudOrders(mobileApi).place(std::move(order)); }

void secondTerminalHoldsAcceptance(CloudStandIn& mobileApi, const std::string& orderTechnicalName) {
  cloudOrders(mobileApi).acceptanceHolders[orderTechnicalName] = "second-terminal";
}

std::optional<Json> cancelOrderByGuest(CloudStandIn& mobileApi, const std::string& orderTechnicalName) {
  const Json* order = cloudOrders(mobileApi).cancelByGuest(orderTechnicalName);
  return order ? std::optional<Json>(*order) : std::nullopt;
}

Json courierStepBody(const Json& order, CourierStep step, const std::string& courierId, const std::string& courierName,
                     const std::string& requestId) {
  Json copy = order;
  const char* tag = "updateCourierAppliedDateTime";
  switch (step) {
    case CourierStep::Take: copy["courierApplied"] = Json{{"name", courierName}, {"id", courierId}}; break;
    case CourierStep::Leave:
      copy["orderState"] = "Отдан курьеру";
      tag = "updateFinishedDateTime";
      break;
    case CourierStep::Deliver:
      copy["orderState"] = "Выполнен";
      tag = "updateCourierDeliveredDateTime";
      break;
  }
  const Json v = copy.value("version", Json());
  copy["version"] = (v.is_number_integer() ? v.get<long long>() : 1) + 1;
  Json body{{"order", copy}, {"deviceTimezone", "Europe/Moscow"}, {"orderRequestId", requestId}};
  body[tag] = true;
  return body;
}

std::optional<CourierStep> courierStepNamed(const std::string& name) {
  if (name == "take") return CourierStep::Take;
  if (name == "leave") return CourierStep::Leave;
  if (name == "deliver") return CourierStep::Deliver;
  return std::nullopt;
}

std::optional<Json> courierPhoneStep(CloudStandIn& mobileApi, const std::string& orderTechnicalName, CourierStep step) {
  const Json* order = cloudOrders(mobileApi).find(orderTechnicalName);
  if (!order) return std::nullopt;
  const Json body = courierStepBody(*order, step, demo::courier.id, demo::courier.name,
                                    QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString());
  return postOrderUpdate(mobileApi, body, QByteArray("Bearer ") + demo::courierStaffToken).second;
}

std::optional<Json> kitchenFinishesCookingPlace(CloudStandIn& mobileApi, const std::string& orderTechnicalName,
                                                const std::string& cookingPlaceId, const QDateTime& at) {
  Json* order = cloudOrders(mobileApi).find(orderTechnicalName);
  if (!order) return std::nullopt;
  if (!(*order)["cookingPlacesFinishDateTimeMap"].is_object()) (*order)["cookingPlacesFinishDateTimeMap"] = Json::object();
  // The finish map holds UTC wall time without a zone letter, as the cloud writes it.
  (*order)["cookingPlacesFinishDateTimeMap"][cookingPlaceId] =
      at.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
  const Json v = order->value("version", Json());
  (*order)["version"] = (v.is_number() ? v.get<long long>() : 1) + 1;
  return *order;
}

}  // namespace zelmora::standin
