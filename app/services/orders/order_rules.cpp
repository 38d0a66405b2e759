#include "services/orders/order_rules.h"

#include "records/number.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zelmora::orders {

namespace s = zelmora::sales;

namespace {

bool orderAccessFlag(const s::StaffMember& staff, const char* key) {
  if (!staff.accessModules || !staff.accessModules->is_object()) return false;
  const auto it = staff.accessModules->find(key);
  return it != staff.accessModules->end() && it->is_boolean() && it->get<bool>();
}

// The cooking places of every line, in line order; none when the list is absent.
std::optional<std::vector<QStringList>> orderLineCookingPlaces(const s::Order& order) {
  if (!order.productsOrdered) return std::nullopt;
  std::vector<QStringList> out;
  for (const auto& line : *order.productsOrdered) out.push_back(line ? line->cookingPlaces : QStringList());
  return out;
}

bool orderJsonDiffers(const s::JsonPtr& a, const s::JsonPtr& b) {
  if (!a || !b) return bool(a) != bool(b);
  return *a != *b;
}

bool orderVersionAbove(const std::optional<s::Number>& a, const std::optional<s::Number>& b) {
  return s::valueOr0(a) > s::valueOr0(b);
}

std::optional<QString> orderRulesText(const s::Order& order, const char* key) {
  const Json& v = order.extra(key);
  if (v.is_string()) return qs(v.get<std::string>());
  return std::nullopt;
}

std::optional<s::Number> orderRulesNumber(const s::Order& order, const char* key) {
  const Json& v = order.extra(key);
  if (v.is_number()) return s::Number::fromJson(v);
  return std::nullopt;
}

std::optional<bool> orderRulesFlag(const s::Order& order, const char* key) {
  const Json& v = order.extra(key);
  if (v.is_boolean()) return v.get<bool>();
  return std::nullopt;
}

QString orderTrimmed(const std::optional<QString>& v) { return v ? v->trimmed() : QString(); }

}  // namespace

QDate localDayOf(const DateTime& instant) {
  const DateTime local = instant.toLocal();
  return QDate(local.year(), local.month(), local.day());
}

std::optional<QDate> orderLocalDay(const s::Order& order) {
  if (!order.makeUntilDateTime) return std::nullopt;
  return localDayOf(*order.makeUntilDateTime);
}

bool fetchedOrderReplacesLocal(const s::Order& fetched, const s::Order& local) {
  const double fetchedVersion = s::valueOr0(fetched.version);
  const double localVersion = s::valueOr0(local.version);
  if (fetchedVersion == 0 || localVersion == 0) return true;
  if (orderVersionAbove(fetched.version, local.version)) return true;
  if (orderJsonDiffers(fetched.cookingPlacesFinishDateTimeMap, local.cookingPlacesFinishDateTimeMap)) return true;
  if (fetchedVersion >= localVersion) {
    if (orderLineCookingPlaces(fetched) != orderLineCookingPlaces(local)) return true;
    if (orderJsonDiffers(fetched.yandexEatsDiscriminator, local.yandexEatsDiscriminator)) return true;
  }
  return false;
}

s::OrderList mergeOrders(const s::OrderList& local, const s::OrderList& fetched) {
  s::OrderList merged = local;
  for (const auto& incoming : fetched) {
    if (!incoming) continue;
    bool matched = false;
    for (auto& mine : merged) {
      if (!mine || mine->orderTechnicalName != incoming->orderTechnicalName) continue;
      matched = true;
      if (fetchedOrderReplacesLocal(*incoming, *mine)) mine = incoming;
    }
    if (!matched) merged.push_back(incoming);
  }
  std::erase_if(merged, [&](const s::OrderPtr& mine) {
    return !mine || std::none_of(fetched.begin(), fetched.end(), [&](const s::OrderPtr& f) {
      return f && f->orderTechnicalName == mine->orderTechnicalName;
    });
  });
  return merged;
}

OrderCounts countOrders(const s::OrderList& orders, const std::optional<QString>& organizationId,
                        const DateTime& now) {
  OrderCounts c;
  const QDate today = localDayOf(now);
  const QDate tomorrow = today.addDays(1);
  for (const auto& order : orders) {
    if (!order) continue;
    if (organizationId && order->spot != organizationId) continue;
    const bool waits = order->waitsForAcceptance();
    const std::optional<QDate> day = orderLocalDay(*order);
    if (!day || *day == today) {
      ++c.today;
      c.waitingToday = c.waitingToday || waits;
    } else if (*day == tomorrow) {
      ++c.tomorrow;
      c.waitingTomorrow = c.waitingTomorrow || waits;
    } else if (*day > tomorrow) {
      ++c.later;
      c.waitingLater = c.waitingLater || waits;
    }
  }
  return c;
}

s::OrderList ordersOfPeriod(const s::OrderList& orders, const std::optional<QString>& organizationId, int period,
                            const DateTime& now) {
  const QDate tomorrow = localDayOf(now).addDays(1);
  s::OrderList out;
  for (const auto& order : orders) {
    if (!order) continue;
    if (organizationId && order->spot != organizationId) continue;
    const std::optional<QDate> day = orderLocalDay(*order);
    const bool taken = period == 0   ? (!day || *day < tomorrow)
                       : period == 1 ? (day && *day == tomorrow)
                       : period == 2 ? (day && *day > tomorrow)
                                     : false;
    if (taken) out.push_back(order);
  }
  std::stable_sort(out.begin(), out.end(), [](const s::OrderPtr& a, const s::OrderPtr& b) {
    if (!a->createdDateTime || !b->createdDateTime) return a->createdDateTime && !b->createdDateTime;
    return *a->createdDateTime > *b->createdDateTime;
  });
  return out;
}

bool staffHasAccessToOneOfOrderCookingPlaces(const s::Order& order, const CookingPlaceList& cookingPlaces,
                                             const s::StaffMember* staff) {
  if (!order.productsOrdered || order.productsOrdered->empty() || !staff) return false;
  for (const auto& line : *order.productsOrdered) {
    if (!line) continue;
    for (const QString& placeId : line->cookingPlaces) {
      for (const auto& place : cookingPlaces) {
        if (!place || place->id != placeId || !place->roles || !place->roles->is_array()) continue;
        for (const Json& role : *place->roles)
          if (role.is_string() && qs(role.get<std::string>()) == staff->roleId) return true;
      }
    }
  }
  return false;
}

s::OrderList filterOrdersByRole(const s::OrderList& orders, const CookingPlaceList& cookingPlaces,
                                const s::StaffMember* staff) {
  s::OrderList out;
  if (!staff) return out;
  const bool courier = orderAccessFlag(*staff, "courier");
  const bool ordersRight = orderAccessFlag(*staff, "orders");
  const bool allOrders = orderAccessFlag(*staff, "allOrders");
  for (const auto& order : orders) {
    if (!order) continue;
    bool passes = false;
    if (courier) {
      passes = order->takeawayKind() == 2 && order->orderState != s::Order::stateDeclined &&
               !order->waitsForAcceptance();
    } else {
      passes = allOrders || (ordersRight && staffHasAccessToOneOfOrderCookingPlaces(*order, cookingPlaces, staff));
    }
    if (passes) out.push_back(order);
  }
  return out;
}

bool isOrderInFuture(const s::Order& order, const DateTime& now) {
  const std::optional<QDate> day = orderLocalDay(order);
  return day && *day >= localDayOf(now).addDays(1);
}

bool didAllCookingPlacesFinish(const s::Order& order) {
  if (!order.productsOrdered || order.productsOrdered->empty()) return order.internal;
  const s::JsonPtr& finished = order.cookingPlacesFinishDateTimeMap;
  for (const auto& line : *order.productsOrdered) {
    if (!line) continue;
    for (const QString& place : line->cookingPlaces) {
      if (!finished || !finished->is_object()) return false;
      const auto it = finished->find(u8(place));
      if (it == finished->end() || it->is_null()) return false;
    }
  }
  return true;
}

QString orderDeliveryAddressText(const s::Order& order) {
  QStringList parts;
  const QString city = orderTrimmed(order.clientCity);
  const QString address = orderTrimmed(order.clientAddress);
  if (!city.isEmpty() && (address.isEmpty() || !address.toLower().contains(city.toLower()))) parts << city;
  if (!address.isEmpty()) parts << address;
  const std::pair<const char16_t*, QString> labelled[] = {
      {u"кв. / офис ", orderTrimmed(order.clientAddressFlat)},
      {u"подъезд ", orderTrimmed(order.clientAddressEntrance)},
      {u"этаж ", orderTrimmed(order.clientAddressFloor)},
      {u"домофон ", orderTrimmed(order.clientAddressIntercom)},
  };
  for (const auto& [label, value] : labelled)
    if (!value.isEmpty()) parts << QString::fromUtf16(label) + value;
  return parts.join(QStringLiteral(", "));
}

check_editing::OrderForCheck orderForCheck(const s::Order& order) {
  check_editing::OrderForCheck o;
  o.id = order.id;
  o.internal = order.internal;
  o.kioskApiKey = orderRulesText(order, "kioskApiKey");
  o.electronicQueueNumber = orderRulesNumber(order, "electronicQueueNumber");
  o.kioskRRN = orderRulesText(order, "kioskRRN");
  o.kioskAuthCode = orderRulesText(order, "kioskAuthCode");
  o.payInApp = orderRulesFlag(order, "payInApp");
  o.appliedBonus = order.appliedBonus;
  if (const auto gift = orderRulesNumber(order, "appliedGiftCents")) o.appliedGiftCents = gift->toInt();
  o.appliedPersonalDiscount = orderRulesNumber(order, "appliedPersonalDiscount");
  o.clientComments = orderRulesText(order, "clientComments");
  o.makeUntilDateTime = order.makeUntilDateTime;
  o.takeaway = order.takeaway;
  o.selectedPromocodeId = orderRulesText(order, "selectedPromocodeId");
  o.selectedPromocodeName = orderRulesText(order, "selectedPromocodeName");
  o.foundDiscountId = orderRulesText(order, "foundDiscountId");
  o.orderNumber = orderRulesNumber(order, "orderNumber");
  o.yandexEatsOrderId = order.yandexEatsOrderId;
  o.thirdPartyOrder = order.thirdPartyOrder;
  o.tableId = order.tableId;
  o.tableName = order.tableName;
  o.hallId = order.hallId;
  o.hallName = order.hallName;
  o.paymentId = orderRulesText(order, "paymentId");
  o.constructorQuantityMap = order.constructorQuantityMap ? std::make_shared<Json>(*order.constructorQuantityMap) : nullptr;
  o.clientId = orderRulesText(order, "clientId");
  o.clientName = orderRulesText(order, "clientName");
  o.clientPhone = orderRulesText(order, "clientPhone");
  o.clientAddress = order.clientAddress;
  if (order.takeawayKind() == 2) o.deliveryAddressText = orderDeliveryAddressText(order);
  if (order.productsOrdered) {
    o.hasGiftCertificateLine = std::any_of(order.productsOrdered->begin(), order.productsOrdered->end(),
                                           [](const std::shared_ptr<s::Product>& p) { return p && p->isGiftCertificate(); });
  }
  if (const auto total = orderRulesNumber(order, "totalCost")) o.totalCost = total->toDouble();
  return o;
}

}  // namespace zelmora::orders
