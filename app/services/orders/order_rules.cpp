#include "services/orders/order_rules.h"

#include "records/number.h"
#include "services/cloud/cloud_settings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <set>

namespace zelmora::orders {

namespace s = zelmora::sales;

namespace {

bool orderAccessFlag(const s::StaffMember& staff, const char* key) {
  if (!staff.accessModules || !staff.accessModules->is_object()) return false;
  const auto it = staff.accessModules->find(key);
  return it != staff.accessModules->end() && it->is_boolean() && it->get<bool>();
}

// The cooking places of every line, in line order.
std::vector<QStringList> orderLineCookingPlaces(const s::Order& order) {
  std::vector<QStringList> out;
  for (const auto& line : order.productsOrdered) out.push_back(line ? line->cookingPlaces : QStringList());
  return out;
}

// Maps differ in their entries, or in the order of equal entries.
bool orderFinishTimesDiffer(const s::Order::FinishMap& a, const s::Order::FinishMap& b) {
  if (a.size() != b.size()) return true;
  auto i = a.begin();
  for (auto j = b.begin(); j != b.end(); ++i, ++j)
    if (i->first != j->first || i->second != j->second) return true;
  return false;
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
  const double fetchedVersion = fetched.version.toDouble();
  const double localVersion = local.version.toDouble();
  if (fetchedVersion == 0 || localVersion == 0) return true;
  if (fetchedVersion > localVersion) return true;
  if (orderFinishTimesDiffer(fetched.cookingPlacesFinishDateTimeMap, local.cookingPlacesFinishDateTimeMap)) return true;
  if (fetchedVersion >= localVersion) {
    if (orderLineCookingPlaces(fetched) != orderLineCookingPlaces(local)) return true;
    if (fetched.yandexEatsDiscriminator != local.yandexEatsDiscriminator) return true;
  }
  return false;
}

s::OrderList mergeOrders(const s::OrderList& local, const s::OrderList& fetched) {
  // Entries are matched by orderTechnicalName (all unnamed ones match each other); the list keeps its order.
  s::OrderList merged = local;
  std::map<std::optional<QString>, std::vector<std::size_t>> byName;
  for (std::size_t i = 0; i < merged.size(); ++i)
    if (merged[i]) byName[merged[i]->orderTechnicalName].push_back(i);
  std::set<std::optional<QString>> fetchedNames;
  for (const auto& incoming : fetched) {
    if (!incoming) continue;
    fetchedNames.insert(incoming->orderTechnicalName);
    auto& places = byName[incoming->orderTechnicalName];
    for (const std::size_t i : places)
      if (fetchedOrderReplacesLocal(*incoming, *merged[i])) merged[i] = incoming;
    if (places.empty()) {
      places.push_back(merged.size());
      merged.push_back(incoming);
    }
  }
  std::erase_if(merged, [&](const s::OrderPtr& mine) { return !mine || !fetchedNames.count(mine->orderTechnicalName); });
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
  if (order.productsOrdered.empty() || !staff) return false;
  for (const auto& line : order.productsOrdered) {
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
  if (order.productsOrdered.empty()) return order.internal;
  for (const auto& line : order.productsOrdered) {
    if (!line) continue;
    for (const QString& place : line->cookingPlaces) {
      const std::optional<DateTime>* at = order.cookingPlacesFinishDateTimeMap.find(place);
      if (!at || !*at) return false;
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

std::optional<QUrl> orderDeliveryUri(const s::Order& order, const QString& mapHost) {
  const QString address = orderTrimmed(order.clientAddress);
  if (address.isEmpty()) return std::nullopt;
  const QString city = orderTrimmed(order.clientCity);
  const QString query =
      !city.isEmpty() && !address.toLower().contains(city.toLower()) ? city + QStringLiteral(", ") + address : address;
  QUrl url;
  url.setScheme(QStringLiteral("https"));
  url.setHost(mapHost.isEmpty() ? cloud::cloudSettings().mapSearchHost : mapHost);
  // One path segment: a "/" inside the query is encoded, not a new segment.
  const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(query));
  url.setPath(QStringLiteral("/search/") + segment, QUrl::TolerantMode);
  return url;
}

check_editing::OrderForCheck orderForCheck(const s::Order& order) {
  check_editing::OrderForCheck o;
  o.id = order.id;
  o.internal = order.internal;
  o.kioskApiKey = order.kioskApiKey;
  o.electronicQueueNumber = order.electronicQueueNumber;
  o.kioskRRN = order.kioskRRN;
  o.kioskAuthCode = order.kioskAuthCode;
  o.payInApp = order.payInApp;
  o.appliedBonus = order.appliedBonus;
  if (order.appliedGiftCents != 0) o.appliedGiftCents = order.appliedGiftCents;
  o.appliedPersonalDiscount = order.appliedPersonalDiscount;
  o.clientComments = order.clientComments;
  o.makeUntilDateTime = order.makeUntilDateTime;
  o.takeaway = order.takeaway;
  o.selectedPromocodeId = order.selectedPromocodeId;
  o.selectedPromocodeName = order.selectedPromocodeName;
  o.foundDiscountId = order.foundDiscountId;
  o.orderNumber = order.orderNumber;
  o.yandexEatsOrderId = order.yandexEatsOrderId;
  o.thirdPartyOrder = order.thirdPartyOrder;
  o.tableId = order.tableId;
  o.tableName = order.tableName;
  o.hallId = order.hallId;
  o.hallName = order.hallName;
  o.paymentId = order.paymentId;
  o.constructorQuantityMap = order.constructorQuantityMap ? std::make_shared<Json>(*order.constructorQuantityMap) : nullptr;
  o.clientId = order.clientId;
  o.clientName = order.clientName;
  o.clientPhone = order.clientPhone;
  o.clientAddress = order.clientAddress;
  if (order.takeawayKind() == 2) o.deliveryAddressText = orderDeliveryAddressText(order);
  o.hasGiftCertificateLine = std::any_of(order.productsOrdered.begin(), order.productsOrdered.end(),
                                         [](const std::shared_ptr<s::Product>& p) { return p && p->isGiftCertificate(); });
  o.totalCost = order.totalCost;
  return o;
}

}  // namespace zelmora::orders
