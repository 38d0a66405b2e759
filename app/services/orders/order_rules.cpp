#include "services/orders/order_rules.h"

#include "records/number.h"
#include "services/cloud/cloud_settings.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zelmora::orders {

namespace s = zelmora::sales;

namespace {

bool orderAccessFlag(const s::StaffMember& staff, const char* key) {
  if (!staff.accessModules || !staff.accessModules->is_object()) return false;
  const auto it = staff.accessModules->find(key);
  return it != staff.accessModules->end() && it->is_boolean() && it->get<bool>();
}

// The lines' cooking places differ, line by line: by their digests when both orders carry one
// (a poll compares every order, and the lines of thousands do not stay in the cache).
bool orderLineCookingPlacesDiffer(const s::Order& a, const s::Order& b) {
  if (a.linesCookingPlacesDigest && b.linesCookingPlacesDigest)
    return *a.linesCookingPlacesDigest != *b.linesCookingPlacesDigest;
  if (a.productsOrdered.size() != b.productsOrdered.size()) return true;
  static const QStringList none;
  for (std::size_t i = 0; i < a.productsOrdered.size(); ++i) {
    const QStringList& x = a.productsOrdered[i] ? a.productsOrdered[i]->cookingPlaces : none;
    const QStringList& y = b.productsOrdered[i] ? b.productsOrdered[i]->cookingPlaces : none;
    if (x != y) return true;
  }
  return false;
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

// Where an order's due time falls against the local days of `now`: the first
// instants of tomorrow and of the day after, found once for a whole list, so
// that no order's time goes through the time zone.
class DueDays {
 public:
  explicit DueDays(const DateTime& now) {
    const QDate tomorrow = localDayOf(now).addDays(1);
    _tomorrowMs = QDateTime(tomorrow, QTime(0, 0)).toMSecsSinceEpoch();
    _dayAfterMs = QDateTime(tomorrow.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
  }
  // -1 before tomorrow, 0 tomorrow, 1 after tomorrow.
  int of(const DateTime& due) const {
    const qint64 ms = due.millisecondsSinceEpoch();
    return ms < _tomorrowMs ? -1 : ms < _dayAfterMs ? 0 : 1;
  }

 private:
  qint64 _tomorrowMs;
  qint64 _dayAfterMs;
};

}  // namespace

QDate localDayOf(const DateTime& instant) {
  // One conversion to local time, not one per field.
  return QDateTime::fromMSecsSinceEpoch(instant.millisecondsSinceEpoch(), Qt::LocalTime).date();
}

void noteLinesCookingPlacesDigest(s::Order& order) {
  // Each count and length goes in before what it counts, so that no two lists of lines read alike.
  QCryptographicHash hash(QCryptographicHash::Blake2s_128);
  const auto addCount = [&](qsizetype n) {
    const qint64 v = n;
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v));
  };
  addCount(qsizetype(order.productsOrdered.size()));
  for (const auto& line : order.productsOrdered) {
    if (!line) {
      addCount(0);
      continue;
    }
    addCount(line->cookingPlaces.size());
    for (const QString& place : line->cookingPlaces) {
      addCount(place.size());
      hash.addData(QByteArrayView(reinterpret_cast<const char*>(place.constData()), place.size() * qsizetype(sizeof(QChar))));
    }
  }
  const QByteArray bytes = hash.result();
  s::Order::LinesDigest digest;
  std::memcpy(&digest.high, bytes.constData(), sizeof digest.high);
  std::memcpy(&digest.low, bytes.constData() + sizeof digest.high, sizeof digest.low);
  order.linesCookingPlacesDigest = digest;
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
    if (orderLineCookingPlacesDiffer(fetched, local)) return true;
    if (fetched.yandexEatsDiscriminator != local.yandexEatsDiscriminator) return true;
  }
  return false;
}

s::OrderList mergeOrders(s::OrderList local, const s::OrderList& fetched) {
  // Entries are matched by orderTechnicalName (all unnamed ones match each other); the list keeps its order.
  s::OrderList merged = std::move(local);
  // The entries of one name, chained by index. A poll of thousands of orders hashes each name once,
  // keys the names in place (the orders outlive the call) and allocates nothing per name.
  struct Group {
    qsizetype head = -1;
    qsizetype tail = -1;
    bool fetched = false;
  };
  std::vector<Group> groups;
  groups.reserve(merged.size() + fetched.size() + 1);
  std::vector<qsizetype> groupOf(merged.size(), -1);
  std::vector<qsizetype> next(merged.size(), -1);
  groupOf.reserve(merged.size() + fetched.size());
  next.reserve(merged.size() + fetched.size());
  // The group's index + 1 by name; 0: none yet.
  QHash<QStringView, qsizetype> byName;
  byName.reserve(qsizetype(merged.size() + fetched.size()));
  qsizetype unnamed = 0;
  const auto groupFor = [&](const std::optional<QString>& name) -> qsizetype {
    qsizetype& slot = name ? byName[QStringView(*name)] : unnamed;
    if (!slot) {
      groups.emplace_back();
      slot = qsizetype(groups.size());
    }
    return slot - 1;
  };
  const auto link = [&](qsizetype g, qsizetype i) {
    groupOf[std::size_t(i)] = g;
    Group& group = groups[std::size_t(g)];
    if (group.tail < 0) group.head = i;
    else next[std::size_t(group.tail)] = i;
    group.tail = i;
  };
  // A replaced order lives to the end of the call: its name may be a key.
  s::OrderList replaced;
  for (std::size_t i = 0; i < merged.size(); ++i)
    if (merged[i]) link(groupFor(merged[i]->orderTechnicalName), qsizetype(i));
  for (const auto& incoming : fetched) {
    if (!incoming) continue;
    const qsizetype g = groupFor(incoming->orderTechnicalName);
    groups[std::size_t(g)].fetched = true;
    const qsizetype head = groups[std::size_t(g)].head;
    for (qsizetype i = head; i >= 0; i = next[std::size_t(i)])
      if (fetchedOrderReplacesLocal(*incoming, *merged[std::size_t(i)]))
        replaced.push_back(std::exchange(merged[std::size_t(i)], incoming));
    if (head < 0) {
      groupOf.push_back(-1);
      next.push_back(-1);
      merged.push_back(incoming);
      link(g, qsizetype(merged.size() - 1));
    }
  }
  // An entry stays while its name is fetched.
  std::size_t out = 0;
  for (std::size_t i = 0; i < merged.size(); ++i) {
    const qsizetype g = groupOf[i];
    if (merged[i] && g >= 0 && groups[std::size_t(g)].fetched) {
      if (out != i) merged[out] = std::move(merged[i]);
      ++out;
    }
  }
  merged.resize(out);
  return merged;
}

OrderCounts countOrders(const s::OrderList& orders, const std::optional<QString>& organizationId,
                        const DateTime& now) {
  OrderCounts c;
  const DueDays days(now);
  const qint64 todayMs = QDateTime(localDayOf(now), QTime(0, 0)).toMSecsSinceEpoch();
  for (const auto& order : orders) {
    if (!order) continue;
    if (organizationId && order->spot != organizationId) continue;
    const bool waits = order->waitsForAcceptance();
    const int due = order->makeUntilDateTime ? days.of(*order->makeUntilDateTime) : -1;
    // Before today counts in none of the three.
    const bool beforeToday = order->makeUntilDateTime && order->makeUntilDateTime->millisecondsSinceEpoch() < todayMs;
    if (due < 0 && !beforeToday) {
      ++c.today;
      c.waitingToday = c.waitingToday || waits;
    } else if (due == 0) {
      ++c.tomorrow;
      c.waitingTomorrow = c.waitingTomorrow || waits;
    } else if (due > 0) {
      ++c.later;
      c.waitingLater = c.waitingLater || waits;
    }
  }
  return c;
}

s::OrderList ordersOfPeriod(const s::OrderList& orders, const std::optional<QString>& organizationId, int period,
                            const DateTime& now) {
  const DueDays days(now);
  s::OrderList out;
  for (const auto& order : orders) {
    if (!order) continue;
    if (organizationId && order->spot != organizationId) continue;
    const int due = order->makeUntilDateTime ? days.of(*order->makeUntilDateTime) : -1;
    const bool taken = period == 0   ? due < 0
                       : period == 1 ? due == 0
                       : period == 2 ? due > 0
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
