#include "records/order.h"

#include "records/record_json.h"

namespace zelmora::sales {

namespace {

// A date as the cloud wrote it when unchanged, else in ISO form with "Z" for UTC.
Json orderDateJson(const Json& asRead, std::string_view key, const std::optional<DateTime>& value) {
  if (const Json* raw = json::member(asRead, key); raw && raw->is_string()) {
    const auto parsed = DateTime::tryParse(qs(raw->get<std::string>()));
    if (parsed && value && *parsed == *value && parsed->isUtc() == value->isUtc()) return *raw;
  }
  return rj::dateIso(value);
}

}  // namespace

std::shared_ptr<Order> Order::fromJson(const Json& json) {
  if (!json.is_object()) json::fail("order", "a map");
  auto o = std::make_shared<Order>();
  o->id = rj::optId(json);
  o->orderTechnicalName = rj::optText(json, "orderTechnicalName");
  o->version = rj::optNumber(json, "version");
  o->orderState = rj::optText(json, "orderState");
  o->spot = rj::optText(json, "spot");
  o->takeaway = rj::optNumber(json, "takeaway");
  o->makeUntilDateTime = rj::optDateTime(json, "makeUntilDateTime");
  o->createdDateTime = rj::optDateTime(json, "createdDateTime");
  o->cookingPlacesFinishDateTimeMap = rj::optValue(json, "cookingPlacesFinishDateTimeMap");
  if (const Json* lines = rj::optMapList(json, "productsOrdered")) {
    ProductList list;
    list.reserve(lines->size());
    for (const Json& line : *lines) list.push_back(Product::fromJson(line, rj::optId(line).value_or(QString())));
    o->productsOrdered = std::move(list);
  }
  o->yandexEatsDiscriminator = rj::optValue(json, "yandexEatsDiscriminator");
  o->yandexEatsOrderId = rj::optText(json, "yandexEatsOrderId");
  o->thirdPartyOrder = rj::flagOrFalse(json, "thirdPartyOrder");
  o->internal = rj::flagOrFalse(json, "internal");
  o->unusualOrder = rj::flagOrFalse(json, "unusualOrder");
  o->freeDelivery = rj::flagOrFalse(json, "freeDelivery");
  o->deliveryCost = rj::optNumber(json, "deliveryCost");
  o->appliedBonus = rj::optNumber(json, "appliedBonus");
  o->constructorQuantityMap = rj::optValue(json, "constructorQuantityMap");
  o->tableId = rj::optText(json, "tableId");
  o->tableName = rj::optText(json, "tableName");
  o->hallId = rj::optText(json, "hallId");
  o->hallName = rj::optText(json, "hallName");
  o->clientCity = rj::optText(json, "clientCity");
  o->clientAddress = rj::optText(json, "clientAddress");
  o->clientAddressFlat = rj::optText(json, "clientAddressFlat");
  o->clientAddressEntrance = rj::optText(json, "clientAddressEntrance");
  o->clientAddressFloor = rj::optText(json, "clientAddressFloor");
  o->clientAddressIntercom = rj::optText(json, "clientAddressIntercom");
  o->asRead = std::make_shared<const Json>(json);
  return o;
}

Json Order::toJson() const {
  Json out = asRead ? *asRead : Json::object();
  out["_id"] = rj::text(id);
  out["orderTechnicalName"] = rj::text(orderTechnicalName);
  out["version"] = rj::number(version);
  out["orderState"] = rj::text(orderState);
  out["spot"] = rj::text(spot);
  out["takeaway"] = rj::number(takeaway);
  out["makeUntilDateTime"] = orderDateJson(out, "makeUntilDateTime", makeUntilDateTime);
  out["createdDateTime"] = orderDateJson(out, "createdDateTime", createdDateTime);
  out["cookingPlacesFinishDateTimeMap"] = rj::value(cookingPlacesFinishDateTimeMap);
  if (productsOrdered) {
    Json lines = Json::array();
    for (const auto& line : *productsOrdered) lines.push_back(line ? line->toJson() : Json());
    out["productsOrdered"] = std::move(lines);
  } else {
    out["productsOrdered"] = nullptr;
  }
  out["yandexEatsDiscriminator"] = rj::value(yandexEatsDiscriminator);
  out["yandexEatsOrderId"] = rj::text(yandexEatsOrderId);
  out["thirdPartyOrder"] = thirdPartyOrder;
  out["internal"] = internal;
  out["unusualOrder"] = unusualOrder;
  out["freeDelivery"] = freeDelivery;
  out["deliveryCost"] = rj::number(deliveryCost);
  out["appliedBonus"] = rj::number(appliedBonus);
  out["constructorQuantityMap"] = rj::value(constructorQuantityMap);
  out["tableId"] = rj::text(tableId);
  out["tableName"] = rj::text(tableName);
  out["hallId"] = rj::text(hallId);
  out["hallName"] = rj::text(hallName);
  out["clientCity"] = rj::text(clientCity);
  out["clientAddress"] = rj::text(clientAddress);
  out["clientAddressFlat"] = rj::text(clientAddressFlat);
  out["clientAddressEntrance"] = rj::text(clientAddressEntrance);
  out["clientAddressFloor"] = rj::text(clientAddressFloor);
  out["clientAddressIntercom"] = rj::text(clientAddressIntercom);
  return out;
}

std::shared_ptr<Order> Order::makeCopy() const {
  auto copy = std::make_shared<Order>(*this);
  if (productsOrdered) {
    ProductList lines;
    for (const auto& line : *productsOrdered) lines.push_back(line ? line->makeCopy() : nullptr);
    copy->productsOrdered = std::move(lines);
  }
  copy->cookingPlacesFinishDateTimeMap = rj::copyOf(cookingPlacesFinishDateTimeMap);
  copy->yandexEatsDiscriminator = rj::copyOf(yandexEatsDiscriminator);
  copy->constructorQuantityMap = rj::copyOf(constructorQuantityMap);
  return copy;
}

const Json& Order::extra(std::string_view key) const {
  if (!asRead) return rj::nullValue();
  const Json* v = json::member(*asRead, key);
  return v ? *v : rj::nullValue();
}

}  // namespace zelmora::sales
