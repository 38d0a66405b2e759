/*
 * Merges polled orders into the local list, and counts, filters and formats orders for display. A
 * merge reduces the compared fields to digests, groups local and fetched entries by name digest,
 * and lets a fetched order take a local one's place by the rule in sideReplaces. Digests may be
 * computed ahead with notePollMarks; otherwise the merge computes them itself. Counting and
 * listing share DueDays, so both split tomorrow and later at the same instants. The address
 * functions and orderForCheck read one order and leave it unchanged.
 */
#include "services/orders/order_rules.h"

#include "records/number.h"
#include "services/cloud/cloud_settings.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>
#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zelmora::orders {

namespace s = zelmora::sales;

namespace {

// Grants only on a held true: a missing module map, a missing key or a value such as 1 or "true"
// gives no right.
bool orderAccessFlag(const s::StaffMember& staff, const char* key) {
  if (!staff.accessModules || !staff.accessModules->is_object()) return false;
  const auto it = staff.accessModules->find(key);
  return it != staff.accessModules->end() && it->is_boolean() && it->get<bool>();
}

using Marks = s::Order::PollMarks;

// Digests of one field each: every count and length goes in before what it counts, so that no two
// values read alike.
class FieldDigest {
 public:
  void addCount(qsizetype n) {
    const qint64 v = n;
    _hash.addData(QByteArrayView(reinterpret_cast<const char*>(&v), sizeof v));
  }
  // The length in front keeps "ab", "c" apart from "a", "bc", whose characters run together the
  // same.
  void addText(const QString& text) {
    addCount(text.size());
    _hash.addData(QByteArrayView(reinterpret_cast<const char*>(text.constData()), text.size() * qsizetype(sizeof(QChar))));
  }
  void addOptionalText(const std::optional<QString>& text) {
    // Absent adds 0, while an empty text adds 1 and then length 0, so the two differ.
    addCount(text ? 1 : 0);
    if (text) addText(*text);
  }
  s::Order::Digest result() {
    const QByteArray bytes = _hash.result();
    s::Order::Digest digest;
    // Blake2s_128 yields 16 bytes; the first go to high and those after them to low, so the two
    // fields together may not take more.
    std::memcpy(&digest.high, bytes.constData(), sizeof digest.high);
    std::memcpy(&digest.low, bytes.constData() + sizeof digest.high, sizeof digest.low);
    return digest;
  }

 private:
  QCryptographicHash _hash{QCryptographicHash::Blake2s_128};
};

// What the replacement rule reads of one side, copied once per merge: the orders lie apart in
// memory, and a list of thousands does not stay in the cache.
struct Side {
  s::Order::Digest finishTimes;
  s::Order::Digest lines;
  double version = 0;
};

Side sideOf(const s::Order& order, const Marks& marks) {
  return Side{marks.finishTimes, marks.linesAndDiscriminator, order.version.toDouble()};
}

Marks marksOf(const s::Order& order) {
  const Marks* kept = order.pollMarks.get();
  // Kept marks are taken as they are, without comparing them to the order's fields.
  return kept ? *kept : pollMarksOf(order);
}

bool sideReplaces(const Side& fetched, const Side& local) {
  // Version 0 on either side gives the fetched order the place at once. Otherwise a newer version
  // wins, and differing finish times win even for an older one.
  if (fetched.version == 0 || local.version == 0) return true;
  if (fetched.version > local.version) return true;
  if (fetched.finishTimes != local.finishTimes) return true;
  // A greater version has returned already, so this is the equal case: at 5 against 5 differing
  // lines replace, at 4 against 5 they do not.
  if (fetched.version >= local.version && fetched.lines != local.lines) return true;
  return false;
}

// The poll's lists are thousands of orders that lie apart in memory: a pass over one asks for the
// fields it reads (kept side by side at the head of each order) some entries ahead, so that the
// reads do not wait on memory one after the other.
constexpr std::size_t kReadAhead = 16;
void prefetchHead(const s::OrderList& list, std::size_t at) {
  if (at >= list.size() || !list[at]) return;
  const s::Order& order = *list[at];
  // Relies on Order declaring version before makeUntilDateTime with the wanted fields in between;
  // moving either member changes what is loaded early, but not the results.
  const char* from = reinterpret_cast<const char*>(&order.version);
  const char* to = reinterpret_cast<const char*>(&order.makeUntilDateTime + 1);
  for (const char* p = from; p < to; p += 64) __builtin_prefetch(p);
  __builtin_prefetch(to - 1);
}
// The count compares the organization's and the state's texts too: once an order's head is in,
// their addresses are known.
void prefetchCounted(const s::OrderList& list, std::size_t at) {
  // Works in two stages: called with i + 16, it asks for the head of entry i + 32 and for the
  // texts of entry i + 16, whose head was asked for 16 calls before.
  prefetchHead(list, at + kReadAhead);
  if (at >= list.size() || !list[at]) return;
  const s::Order& order = *list[at];
  if (order.spot) __builtin_prefetch(order.spot->constData());
  __builtin_prefetch(order.orderState.constData());
}

// The entries of one name, chained by index; the name's digest beside them.
struct Group {
  // The head and tail are indices into the merged list, -1 while the group has no entry;
  // mergeOrders keeps the links between them in its next vector.
  s::Order::Digest name;
  qint32 head = -1;
  qint32 tail = -1;
  bool fetched = false;
};

// Group indices by name digest, open addressing over the groups themselves: a slot is one index,
// so that the table of a poll of thousands stays small in the cache; no string is read or hashed.
class GroupsByName {
 public:
  GroupsByName(std::size_t names, std::vector<Group>& groups) : _groups(groups) {
    // A power of two lets _mask stand in for a modulo. The quarter of room over names leaves an
    // empty slot that ends the probing: 100 names need 125 and get 128. The table does not grow,
    // so names must be an upper bound.
    std::size_t capacity = 16;
    while (capacity < names + names / 4) capacity *= 2;
    _slots.assign(capacity, -1);
    _mask = capacity - 1;
  }
  // The group of `name`, a new one when none yet.
  qint32 groupOf(const s::Order::Digest& name) {
    std::size_t i = std::size_t(name.low) & _mask;
    while (_slots[i] >= 0) {
      if (_groups[std::size_t(_slots[i])].name == name) return _slots[i];
      i = (i + 1) & _mask;
    }
    _slots[i] = qint32(_groups.size());
    _groups.push_back(Group{name});
    return _slots[i];
  }

 private:
  std::vector<Group>& _groups;
  std::vector<qint32> _slots;
  std::size_t _mask = 0;
};

QString orderTrimmed(const std::optional<QString>& v) { return v ? v->trimmed() : QString(); }

// Where an order's due time falls against the local days of `now`: the first
// instants of tomorrow and of the day after, found once for a whole list, so
// that no order's time goes through the time zone.
class DueDays {
 public:
  explicit DueDays(const DateTime& now) {
    // Days are added on the calendar and then turned into instants, so a day of 23 or 25 hours at
    // a clock change still ends at local midnight.
    const QDate tomorrow = localDayOf(now).addDays(1);
    _tomorrowMs = QDateTime(tomorrow, QTime(0, 0)).toMSecsSinceEpoch();
    _dayAfterMs = QDateTime(tomorrow.addDays(1), QTime(0, 0)).toMSecsSinceEpoch();
  }
  // -1 before tomorrow, 0 tomorrow, 1 after tomorrow.
  int of(const DateTime& due) const {
    const qint64 ms = due.millisecondsSinceEpoch();
    // Each boundary belongs to the later day: an order due at tomorrow's first instant gives 0.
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

s::Order::PollMarks pollMarksOf(const s::Order& order) {
  Marks marks;
  // An unnamed order is told by this flag, not by its name digest; a held but empty name counts as
  // a name.
  marks.named = bool(order.orderTechnicalName);
  if (order.orderTechnicalName) {
    FieldDigest name;
    name.addText(*order.orderTechnicalName);
    marks.name = name.result();
  }
  // Entries in their order: two maps of the same entries in another order differ.
  FieldDigest finish;
  finish.addCount(qsizetype(order.cookingPlacesFinishDateTimeMap.size()));
  for (const auto& [place, at] : order.cookingPlacesFinishDateTimeMap) {
    finish.addText(place);
    finish.addCount(at ? 1 : 0);
    if (at) finish.addCount(at->microsecondsSinceEpoch());
  }
  marks.finishTimes = finish.result();
  FieldDigest lines;
  lines.addCount(qsizetype(order.productsOrdered.size()));
  for (const auto& line : order.productsOrdered) {
    // A null line still adds a count, so the lines after it keep their place in the digest.
    if (!line) {
      lines.addCount(0);
      continue;
    }
    // Only the cooking places of a line enter. At an equal version, a change elsewhere in the line
    // does not by itself make the fetched order replace the local one.
    lines.addCount(line->cookingPlaces.size());
    for (const QString& place : line->cookingPlaces) lines.addText(place);
  }
  lines.addOptionalText(order.yandexEatsDiscriminator);
  marks.linesAndDiscriminator = lines.result();
  return marks;
}

// The marks hold the fields as they are at this moment; note them again after changing the name,
// finish times, lines or discriminator.
void notePollMarks(s::Order& order) { order.pollMarks.set(pollMarksOf(order)); }

std::optional<QDate> orderLocalDay(const s::Order& order) {
  if (!order.makeUntilDateTime) return std::nullopt;
  return localDayOf(*order.makeUntilDateTime);
}

bool fetchedOrderReplacesLocal(const s::Order& fetched, const s::Order& local) {
  return sideReplaces(sideOf(fetched, marksOf(fetched)), sideOf(local, marksOf(local)));
}

// With local A, B, C and fetched C, D the result is C, D: the fetch decides who stays, and an
// empty fetch empties the list.
s::OrderList mergeOrders(s::OrderList local, const s::OrderList& fetched) {
  // Entries are matched by orderTechnicalName (all unnamed ones match each other); the list keeps its order.
  s::OrderList merged = std::move(local);
  const std::size_t most = merged.size() + fetched.size();
  std::vector<Group> groups;
  groups.reserve(most + 1);
  // The vectors groupOf, next and sides run parallel to merged, so an entry appended to it needs
  // one in each of them.
  std::vector<qint32> groupOf(merged.size(), -1);
  std::vector<qint32> next(merged.size(), -1);
  std::vector<Side> sides(merged.size());
  groupOf.reserve(most);
  next.reserve(most);
  sides.reserve(most);
  GroupsByName byName(most, groups);
  qint32 unnamed = -1;
  const auto groupFor = [&](const Marks& marks) -> qint32 {
    if (marks.named) return byName.groupOf(marks.name);
    if (unnamed < 0) {
      unnamed = qint32(groups.size());
      groups.emplace_back();
    }
    return unnamed;
  };
  const auto link = [&](qint32 g, qint32 i) {
    groupOf[std::size_t(i)] = g;
    Group& group = groups[std::size_t(g)];
    if (group.tail < 0) group.head = i;
    else next[std::size_t(group.tail)] = i;
    group.tail = i;
  };
  for (std::size_t i = 0; i < merged.size(); ++i) {
    prefetchHead(merged, i + kReadAhead);
    // A null entry keeps group -1 and is dropped at the end.
    if (!merged[i]) continue;
    const Marks marks = marksOf(*merged[i]);
    sides[i] = sideOf(*merged[i], marks);
    link(groupFor(marks), qint32(i));
  }
  for (std::size_t k = 0; k < fetched.size(); ++k) {
    prefetchHead(fetched, k + kReadAhead);
    const s::OrderPtr& incoming = fetched[k];
    if (!incoming) continue;
    const Marks marks = marksOf(*incoming);
    const Side side = sideOf(*incoming, marks);
    const qint32 g = groupFor(marks);
    // Set even if the incoming order loses, as being fetched is what keeps the local entry.
    groups[std::size_t(g)].fetched = true;
    const qint32 head = groups[std::size_t(g)].head;
    for (qint32 i = head; i >= 0; i = next[std::size_t(i)]) {
      // Entries of the same name are each tested, so one incoming order may take several places.
      if (sideReplaces(side, sides[std::size_t(i)])) {
        merged[std::size_t(i)] = incoming;
        // A later fetched order of this name is then weighed against the one that took the place.
        sides[std::size_t(i)] = side;
      }
    }
    if (head < 0) {
      // The parallel vectors grow first because link writes to groupOf at the new index.
      groupOf.push_back(-1);
      next.push_back(-1);
      sides.push_back(side);
      merged.push_back(incoming);
      link(g, qint32(merged.size() - 1));
    }
  }
  // An entry stays while its name is fetched.
  std::size_t out = 0;
  // Kept entries slide forward over dropped ones; out does not pass i, so nothing unread is
  // overwritten.
  for (std::size_t i = 0; i < merged.size(); ++i) {
    const qint32 g = groupOf[i];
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
  for (std::size_t i = 0; i < orders.size(); ++i) {
    prefetchCounted(orders, i + kReadAhead);
    const s::OrderPtr& order = orders[i];
    if (!order) continue;
    // With no organization given, orders of every spot count.
    if (organizationId && order->spot != organizationId) continue;
    const bool waits = order->waitsForAcceptance();
    // An order without a due time counts as today's.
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
  for (std::size_t i = 0; i < orders.size(); ++i) {
    prefetchCounted(orders, i + kReadAhead);
    const s::OrderPtr& order = orders[i];
    if (!order) continue;
    if (organizationId && order->spot != organizationId) continue;
    const int due = order->makeUntilDateTime ? days.of(*order->makeUntilDateTime) : -1;
    // Period 0 also takes orders due before today, which countOrders leaves out of its today
    // count. Another period number takes none.
    const bool taken = period == 0   ? due < 0
                       : period == 1 ? due == 0
                       : period == 2 ? due > 0
                                     : false;
    if (taken) out.push_back(order);
  }
  std::stable_sort(out.begin(), out.end(), [](const s::OrderPtr& a, const s::OrderPtr& b) {
    // Newest first, undated last. Two undated orders compare as equal, which a valid ordering
    // requires, and the stable sort leaves them in list order.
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
        // A place missing from the catalog or without a role list grants nothing; one matching
        // role at one place is enough.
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
    // The courier flag decides first: even with allOrders set, a courier gets just the deliveries
    // that are neither declined nor waiting for acceptance.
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
  // Calendar days are compared, so at 23:50 an order due at 00:10 is already in the future, though
  // 20 minutes away.
  return day && *day >= localDayOf(now).addDays(1);
}

bool didAllCookingPlacesFinish(const s::Order& order) {
  // An order without lines counts as finished only if it is internal. A line without cooking
  // places holds nothing up.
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
  // The city is left out when the address already contains it, ignoring case.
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
  // TolerantMode keeps the sequences encoded above; setPath's default mode would take "%" as plain
  // text and encode it again.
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
  // The map is copied, so a change to the check's map does not reach the order's.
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
