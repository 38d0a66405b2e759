/*
 * Checks the rules that work on lists of orders: merging a fetched list into the local one,
 * counting and listing by local day, filtering by staff role, and the questions of cooking
 * progress and delivery address. Most tests take orders from one factory, change a few fields, and
 * compare technical names or the shared pointers themselves; a pointer tells which of two
 * equal-looking objects survived a merge. Poll marks are taken from an order's fields at the
 * moment of the call, so tests edit first and mark last, except where a later change is the point.
 */
#include "services/orders/order_rules.h"

#include "records/order.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <ctime>

using namespace zelmora;
using namespace zelmora::orders;
using sales::Order;
using sales::OrderList;

namespace {

// An order of organization org1 whose lines list `cookingPlaces` (one line each).
std::shared_ptr<Order> rulesOrder(const char* name, double version, std::vector<const char*> cookingPlaces = {"cp1"}) {
  // One order line is made for each entry, with that entry as its only cooking place; an empty
  // list gives an order without lines.
  Json lines = Json::array();
  for (const char* place : cookingPlaces)
    lines.push_back(Json{{"name", "line"}, {"price", 100}, {"quantity", 1}, {"cookingPlaces", Json::array({place})}});
  // Both the id and the technical name come from `name`, so two calls with the same name give
  // separate objects that the merge treats as one order.
  return Order::fromJson(Json{{"_id", std::string(name) + "-id"},
                              {"orderTechnicalName", name},
                              {"cloudPrefix", "ru"},
                              {"clientPhone", "+79990000000"},
                              {"clientName", "Гость"},
                              {"orderNumber", 1},
                              {"totalCost", 100},
                              {"version", version},
                              {"orderState", "Готовится"},
                              {"spot", "org1"},
                              {"takeaway", 0},
                              {"productsOrdered", std::move(lines)}});
}

// An unnamed order shows as "?" instead of being skipped, so the result has as many entries as the
// list and positions still agree.
QStringList names(const OrderList& list) {
  QStringList out;
  for (const auto& o : list) out << o->orderTechnicalName.value_or(QStringLiteral("?"));
  return out;
}

// The whole binary runs in Moscow time (UTC+3 all year), where a local day and
// a UTC day differ; set before anything reads the zone.
const bool ordersInMoscowTime = [] {
  // This runs as the initializer of a namespace-scope constant, before main starts the tests.
  // tzset makes the C library take up the changed variable; the value returned only gives the
  // constant something to hold, which the day test asserts.
  qputenv("TZ", "Europe/Moscow");
  ::tzset();
  return true;
}();

}  // namespace

// The table shows how the rules rank. A version of 0 on either side lets the fetched order in, and
// so does a higher fetched version. A different finish map wins even against a higher local
// version, 4 against 3, while an added line counts at equal versions but not at 3 against 2. A
// changed quantity alone is not a reason to replace.
TEST(OrderMerge, ReplacementRules) {
  struct Case {
    const char* what;
    double localVersion;
    double fetchedVersion;
    std::function<void(Order& local, Order& fetched)> change;
    bool replaced;
  };
  const Case cases[] = {
      {"fetched version 0", 5, 0, [](Order&, Order&) {}, true},
      {"local version 0", 0, 3, [](Order&, Order&) {}, true},
      {"higher fetched version", 2, 3, [](Order&, Order&) {}, true},
      {"same version, same lines", 2, 2, [](Order&, Order&) {}, false},
      {"higher local version, same lines and finish map", 4, 3, [](Order&, Order&) {}, false},
      {"higher local version, finish map differs", 4, 3,
       [](Order&, Order& f) { f.cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp1"), DateTime::utc(2024, 3, 5, 10)); },
       true},
      {"a place not finished on one side, absent on the other", 2, 2,
       [](Order& l, Order&) { l.cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp1"), std::nullopt); }, true},
      {"same version, only a quantity changed", 2, 2,
       [](Order&, Order& f) { f.productsOrdered[0]->setQuantity(sales::Number(qint64(4))); }, false},
      {"same version, a line's cooking places changed", 2, 2,
       [](Order&, Order& f) { f.productsOrdered[0]->cookingPlaces = QStringList{QStringLiteral("cp2")}; }, true},
      {"same version, one more line", 2, 2,
       [](Order&, Order& f) { f.productsOrdered.push_back(f.productsOrdered[0]->makeCopy()); }, true},
      {"higher local version, one more line", 3, 2,
       [](Order&, Order& f) { f.productsOrdered.push_back(f.productsOrdered[0]->makeCopy()); }, false},
      {"same version, Yandex discriminator changed", 2, 2,
       [](Order&, Order& f) { f.yandexEatsDiscriminator = QStringLiteral("b"); }, true},
  };
  // The poll's orders carry their marks; others (updated copies, or none of the two) are read from the fields.
  for (const Case& c : cases) {
    for (const auto& [localMarked, fetchedMarked] : {std::pair{false, false}, {true, true}, {true, false}, {false, true}}) {
      auto local = rulesOrder("o1", c.localVersion);
      auto fetched = rulesOrder("o1", c.fetchedVersion);
      // The change comes before the marks, since marks taken earlier would describe the fields as
      // they were and the marked runs would test something else.
      c.change(*local, *fetched);
      if (localMarked) notePollMarks(*local);
      if (fetchedMarked) notePollMarks(*fetched);
      const OrderList merged = mergeOrders({local}, {fetched});
      ASSERT_EQ(merged.size(), 1u) << c.what;
      // Comparing shared pointers asks which object was kept, not whether the contents match; with
      // equal fields a comparison by value could not tell them apart.
      EXPECT_EQ(merged[0] == fetched, c.replaced) << c.what << ", marked: " << localMarked << fetchedMarked;
      // The arguments run the other way round from mergeOrders: the fetched order comes first
      // here. Both have the same type, so a swap would compile and turn the version rules around.
      EXPECT_EQ(fetchedOrderReplacesLocal(*fetched, *local), c.replaced) << c.what;
    }
  }
}

// A poll over a list of marked orders: an order changed in one field the rule reads is taken, an
// unchanged one keeps its object, gone ones go, new ones come last, the list keeps its order.
TEST(OrderMerge, APollOfMarkedOrdersTakesOnlyWhatChanged) {
  struct Case {
    const char* what;
    std::function<void(Order&)> change;  // on the fetched copy of "b"
    bool taken;
  };
  // Both copies of "b" start at version 1, so each case but the higher version has to be decided
  // by the changed field alone. The guest's name is not among the fields that decide, so that edit
  // leaves the local object in place until a version rises.
  const Case cases[] = {
      {"nothing changed", [](Order&) {}, false},
      {"a higher version", [](Order& o) { o.version = sales::Number(qint64(2)); }, true},
      {"a place finished", [](Order& o) { o.cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp1"), DateTime::utc(2024, 3, 5, 10)); }, true},
      {"a line's place", [](Order& o) { o.productsOrdered[0]->cookingPlaces = QStringList{QStringLiteral("cp2")}; }, true},
      {"the Yandex discriminator", [](Order& o) { o.yandexEatsDiscriminator = QStringLiteral("x"); }, true},
      {"only the guest's name", [](Order& o) { o.clientName = QStringLiteral("Другой"); }, false},
  };
  // The default `change` is an empty std::function, which tests as false and must not be called;
  // the orders other than "b" take this path.
  const auto marked = [](const char* name, const std::function<void(Order&)>& change = {}) {
    auto o = rulesOrder(name, 1);
    if (change) change(*o);
    notePollMarks(*o);
    return o;
  };
  for (const Case& c : cases) {
    const OrderList local = {marked("a"), marked("b"), marked("gone"), marked("c")};
    // The fetched list is deliberately in another order. Following the local one gives a, b, c,
    // and "new" goes to the end although it was fetched before "a".
    const OrderList fetched = {marked("c"), marked("b", c.change), marked("new"), marked("a")};
    const OrderList merged = mergeOrders(local, fetched);
    ASSERT_EQ(names(merged), (QStringList{"a", "b", "c", "new"})) << c.what;
    EXPECT_EQ(merged[0], local[0]) << c.what;
    EXPECT_EQ(merged[1] == fetched[1], c.taken) << c.what;
    EXPECT_EQ(merged[1] == local[1], !c.taken) << c.what;
    // Once "gone" is dropped, "c" moves from index 3 to index 2, hence the differing indexes. The
    // names are asserted first, so these accesses stay within the list.
    EXPECT_EQ(merged[2], local[3]) << c.what;
    EXPECT_EQ(merged[3], fetched[2]) << c.what;
  }
}

// The card actions change a listed order's version, state and organization in place: the marks
// leave those to the fields, and no copy carries marks its fields may no longer match.
TEST(OrderMerge, MarksFollowChangesMadeInPlace) {
  auto listed = rulesOrder("o1", 2);
  notePollMarks(*listed);
  // The marks were noted at version 2. Had the merge taken the version from them, the fetched 3
  // would beat 2 and replace the listed order; read from the field it is 3 against 3, and the
  // listed object stays.
  listed->version = sales::Number(qint64(3));  // raised by a card action
  auto fetched = rulesOrder("o1", 3);
  notePollMarks(*fetched);
  EXPECT_EQ(mergeOrders({listed}, {fetched})[0], listed) << "the same version and lines: the listed one stays";
  auto older = rulesOrder("o1", 2);
  notePollMarks(*older);
  EXPECT_EQ(mergeOrders({listed}, {older})[0], listed) << "an older version does not replace it";

  Order byValue = *listed;
  EXPECT_FALSE(byValue.pollMarks.get()) << "a copy by value";
  Order assigned;
  notePollMarks(assigned);
  // The target has marks of its own before the assignment. They described its former fields, so
  // assignment has to clear them as well as not bring over those of the source.
  assigned = *listed;
  EXPECT_FALSE(assigned.pollMarks.get()) << "an assigned order";
  EXPECT_FALSE(listed->makeCopy()->pollMarks.get()) << "makeCopy";
  EXPECT_TRUE(listed->pollMarks.get());
}

// Orders read by the poll carry a digest of their lines' cooking places, and the merge compares
// the digests: they must decide as the lines do, and an order without one as its lines read now.
TEST(OrderMerge, LinesDigestsDecideAsTheLines) {
  using Places = std::vector<std::vector<const char*>>;
  struct Case {
    const char* what;
    // The outer vector holds the order's lines, the inner one the cooking place ids of a line. So
    // {} is an order without lines and {{}} an order with one line that has no place.
    Places local;
    Places fetched;
    bool replaced;
  };
  // Several pairs would look the same to a digest that merely ran the ids together: "cp12" against
  // "cp1" and "2", or cp1 and cp2 on one line against the same two spread over two lines. The
  // boundaries between ids and between lines have to count, and so do the number of lines and the
  // order of ids within a line.
  const Case cases[] = {
      {"same places", {{"cp1"}, {"cp1", "cp2"}}, {{"cp1"}, {"cp1", "cp2"}}, false},
      {"only one line's place changed", {{"cp1"}, {"cp1", "cp2"}}, {{"cp1"}, {"cp1", "cp3"}}, true},
      {"a place moved to the next line", {{"cp1", "cp2"}, {}}, {{"cp1"}, {"cp2"}}, true},
      {"one id read as two", {{"cp12"}}, {{"cp1", "2"}}, true},
      {"the places of a line in another order", {{"cp1", "cp2"}}, {{"cp2", "cp1"}}, true},
      {"one more line without places", {{"cp1"}}, {{"cp1"}, {}}, true},
      {"no lines against one line without places", {}, {{}}, true},
  };
  const auto order = [](const Places& places, bool digested) {
    // The factory gives a line exactly one place, so it is used only to get the right number of
    // lines; the loop then overwrites the placeholder "cp1" with the wanted ids, possibly none,
    // before a digest is taken.
    auto o = rulesOrder("o1", 2, std::vector<const char*>(places.size(), "cp1"));
    for (std::size_t i = 0; i < places.size(); ++i) {
      QStringList ids;
      for (const char* id : places[i]) ids << QString::fromUtf8(id);
      o->productsOrdered[i]->cookingPlaces = ids;
    }
    if (digested) notePollMarks(*o);
    return o;
  };
  for (const Case& c : cases) {
    // With a digest on one side only, the other side's lines must lead to the same answer as two
    // digests would, whichever side lacks it.
    for (const auto& [localDigested, fetchedDigested] : {std::pair{true, true}, {true, false}, {false, true}}) {
      auto local = order(c.local, localDigested);
      auto fetched = order(c.fetched, fetchedDigested);
      const OrderList merged = mergeOrders({local}, {fetched});
      ASSERT_EQ(merged.size(), 1u) << c.what;
      EXPECT_EQ(merged[0] == fetched, c.replaced)
          << c.what << (localDigested && fetchedDigested ? ", both digested" : ", one digested");
    }
  }

  // An absent line counts as one without places, as the lines compare.
  auto withoutLine = order({{"cp1"}, {}}, false);
  // The list keeps its two entries, the second now a null pointer, so both noting the marks and
  // comparing lines have to cope with null. The result matches {{"cp1"}, {}} and the local order
  // stays.
  withoutLine->productsOrdered[1] = nullptr;
  notePollMarks(*withoutLine);
  EXPECT_EQ(mergeOrders({order({{"cp1"}, {}}, true)}, {withoutLine})[0] == withoutLine, false);

  // A copy's lines may change after it is made: it carries no digest, and its lines are compared.
  auto read = order({{"cp1"}}, true);
  auto copy = read->makeCopy();
  EXPECT_FALSE(copy->pollMarks.get());
  // With a digest carried over from `read`, the copy would still look like cp1 and this change
  // would be lost at equal versions.
  copy->productsOrdered[0]->cookingPlaces = QStringList{QStringLiteral("cp2")};
  EXPECT_EQ(mergeOrders({order({{"cp1"}}, true)}, {copy})[0], copy) << "the copy's changed line counts";
}

TEST(OrderMerge, AppendsNewRemovesGoneAndKeepsOrder) {
  auto a = rulesOrder("a", 1), b = rulesOrder("b", 1), c = rulesOrder("c", 1), d = rulesOrder("d", 1);
  auto dup = rulesOrder("a", 1);
  // Two consecutive gone orders (b, c) both go; every local copy of a stays matched.
  const OrderList merged = mergeOrders({a, b, c, dup, d}, {rulesOrder("d", 2), rulesOrder("e", 1), rulesOrder("a", 1)});
  // Both local orders named "a" survive, since one fetched "a" of the same version matches each of
  // them. Then comes "d", then "e", which was not known locally, although the fetched list runs d,
  // e, a.
  EXPECT_EQ(names(merged), (QStringList{"a", "a", "d", "e"}));
  // Index 2 is "d", whose local version 1 gave way to the fetched 2.
  EXPECT_EQ(merged[2]->version.toInt(), 2);
}

// Orders without a name match each other only, never one named "" (the names are hashed, the unnamed apart).
TEST(OrderMerge, UnnamedOrdersMatchEachOtherOnly) {
  auto unnamed = rulesOrder("x", 1);
  unnamed->orderTechnicalName = std::nullopt;
  auto emptyName = rulesOrder("", 1);
  auto fetchedUnnamed = rulesOrder("x", 2);
  fetchedUnnamed->orderTechnicalName = std::nullopt;
  // If a missing name were treated as an empty one, emptyName would find a match in fetchedUnnamed
  // and the result would have two entries instead of one.
  const OrderList merged = mergeOrders({unnamed, emptyName}, {fetchedUnnamed});
  ASSERT_EQ(merged.size(), 1u) << "the order named \"\" is no longer fetched";
  EXPECT_EQ(merged[0], fetchedUnnamed) << "the higher version replaces the unnamed one";
  const OrderList kept = mergeOrders({unnamed, emptyName}, {rulesOrder("", 1)});
  // The lists compare by pointer: at equal versions the local emptyName object itself must remain,
  // not the fetched order of the same name.
  EXPECT_EQ(kept, OrderList{emptyName}) << "no unnamed order fetched: the unnamed one goes";
}

TEST(OrderDays, CountsAndPeriodsTakeTheLocalDay) {
  ASSERT_TRUE(ordersInMoscowTime);
  // 21:30 UTC on the 4th is 00:30 on the 5th at UTC+3. If the zone were not in force, the rows
  // below would fall on other days, so the test stops here.
  ASSERT_EQ(DateTime::utc(2024, 3, 4, 21, 30).toLocal().day(), 5) << "the zone is in force";
  const DateTime now = DateTime::local(2024, 3, 5, 12, 0);
  struct Row {
    const char* name;
    std::optional<DateTime> due;
    const char* state;
    const char* spot;
  };
  const Row rows[] = {
      {"yesterday", DateTime::local(2024, 3, 4, 18, 0), "Создан", "org1"},
      {"after-midnight", DateTime::utc(2024, 3, 4, 21, 30), "Готовится", "org1"},  // 00:30 local on the 5th
      {"undated", std::nullopt, "Готовится", "org1"},
      {"tomorrow-late", DateTime::utc(2024, 3, 6, 20, 30), "Оплачен", "org1"},  // 23:30 local on the 6th
      {"tomorrow-after-midnight", DateTime::utc(2024, 3, 5, 21, 30), "Выполнен", "org1"},  // 00:30 on the 6th
      {"later", DateTime::local(2024, 3, 9, 10, 0), "Создан", "org1"},
      {"other-org-today", DateTime::local(2024, 3, 5, 15, 0), "Создан", "org2"},
  };
  OrderList list;
  for (const Row& r : rows) {
    auto o = rulesOrder(r.name, 1);
    o->makeUntilDateTime = r.due;
    o->orderState = QString::fromUtf8(r.state);
    o->spot = QString::fromLatin1(r.spot);
    list.push_back(o);
  }
  struct Case {
    std::optional<QString> organization;
    OrderCounts counts;
  };
  // The numbers are the orders due today, tomorrow and later, the flags whether some wait in those
  // periods. For org1 today holds after-midnight and undated, both already cooking, so its flag is
  // false; yesterday's new order does not raise it. Taking every organization adds
  // other-org-today, which is new: 2 becomes 3 and the flag turns true.
  const Case cases[] = {
      {QStringLiteral("org1"), {2, 2, 1, false, true, true}},
      {std::nullopt, {3, 2, 1, true, true, true}},  // every organization
  };
  for (const Case& c : cases)
    EXPECT_EQ(countOrders(list, c.organization, now), c.counts) << c.organization.value_or(QStringLiteral("all")).toStdString();

  EXPECT_EQ(names(ordersOfPeriod(list, QStringLiteral("org1"), 1, now)),
            (QStringList{"tomorrow-late", "tomorrow-after-midnight"}));
  EXPECT_EQ(names(ordersOfPeriod(list, QStringLiteral("org1"), 2, now)), QStringList{"later"});
  // The three are yesterday, after-midnight and undated, while the count for today above is 2.
  // Period 0 therefore also lists overdue orders, and its size may exceed the count.
  EXPECT_EQ(ordersOfPeriod(list, QStringLiteral("org1"), 0, now).size(), 3u) << "yesterday is listed, not counted";

  EXPECT_FALSE(isOrderInFuture(*list[1], now)) << "00:30 local today is today, whatever its UTC date";
  // Index 4 is tomorrow-after-midnight. Its UTC date is still the 5th, the same as today, so
  // comparing UTC days would call it not in the future.
  EXPECT_TRUE(isOrderInFuture(*list[4], now));
  // Index 2 has no due time, and such an order is treated as due now.
  EXPECT_FALSE(isOrderInFuture(*list[2], now));
}

TEST(OrderPeriods, LatestCreatedFirstUndatedLast) {
  const DateTime now = DateTime::local(2024, 3, 5, 12, 0);
  auto make = [](const char* name, std::optional<DateTime> created) {
    auto o = rulesOrder(name, 1);
    o->createdDateTime = created;
    return o;
  };
  const OrderList list = {make("none-1", std::nullopt), make("early", DateTime::local(2024, 3, 5, 8)),
                          make("late", DateTime::local(2024, 3, 5, 11)), make("none-2", std::nullopt)};
  // None of these orders was given a due time, so period 0 takes them all and only the creation
  // time sorts them. The two without one go last and keep their order from the list, none-1 before
  // none-2.
  EXPECT_EQ(names(ordersOfPeriod(list, std::nullopt, 0, now)), (QStringList{"late", "early", "none-1", "none-2"}));
}

TEST(OrderRoles, WhoSeesWhich) {
  auto place = std::make_shared<sales::CookingPlace>();
  place->id = QStringLiteral("cp1");
  place->roles = std::make_shared<Json>(Json::array({"cook"}));
  // No roles are set on cp2, so an order cooked only there is not shown to a member who has just
  // the orders right.
  auto bare = std::make_shared<sales::CookingPlace>();
  bare->id = QStringLiteral("cp2");
  const CookingPlaceList places{place, bare};

  auto order = [](const char* name, int takeaway, const char* state, const char* cookingPlace) {
    auto o = rulesOrder(name, 1, {cookingPlace});
    o->takeaway = sales::Number(qint64(takeaway));
    o->orderState = QString::fromUtf8(state);
    return o;
  };
  const OrderList list = {
      order("hall-cp1", 0, "Готовится", "cp1"),       order("delivery-created", 2, "Создан", "cp2"),
      order("delivery-paid", 2, "Оплачен", "cp2"),    order("delivery-declined", 2, "Отклонён", "cp2"),
      order("delivery-cooking", 2, "Готовится", "cp2"), order("takeaway-courier", 1, "Отдан курьеру", "cp1"),
  };
  auto staff = [](const char* role, Json modules) {
    auto s = std::make_shared<sales::StaffMember>();
    s->roleId = QString::fromLatin1(role);
    s->accessModules = std::make_shared<Json>(std::move(modules));
    return s;
  };
  struct Case {
    const char* what;
    std::shared_ptr<sales::StaffMember> member;
    QStringList visible;
  };
  // The cook gets the two orders with a line at cp1, whatever their delivery type. The courier
  // right comes before the others: with the cook role and all orders as well, only
  // delivery-cooking is left. The hall and takeaway orders drop out, and so do the deliveries that
  // are created, paid or declined.
  const Case cases[] = {
      {"nobody signed in", nullptr, {}},
      {"all orders", staff("x", {{"allOrders", true}}), names(list)},
      {"orders at the cook's place", staff("cook", {{"orders", true}}), {"hall-cp1", "takeaway-courier"}},
      {"orders without a role at any place", staff("waiter", {{"orders", true}}), {}},
      {"a role without the orders right", staff("cook", Json::object()), {}},
      {"courier, even with all orders", staff("cook", {{"courier", true}, {"allOrders", true}}), {"delivery-cooking"}},
  };
  for (const Case& c : cases) EXPECT_EQ(names(filterOrdersByRole(list, places, c.member.get())), c.visible) << c.what;
}

TEST(OrderQuestions, FinishedByAllCookingPlacesAndAddress) {
  auto noLines = rulesOrder("n", 1, {});
  EXPECT_FALSE(didAllCookingPlacesFinish(*noLines));
  noLines->internal = true;
  EXPECT_TRUE(didAllCookingPlacesFinish(*noLines)) << "no lines: finished exactly when internal";

  // Each place has its own line here, and the order is finished only when both places have a time
  // in the map. An empty map, or a time for cp1 alone, is not enough.
  auto two = rulesOrder("t", 1, {"cp1", "cp2"});
  EXPECT_FALSE(didAllCookingPlacesFinish(*two));
  two->cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp1"), DateTime::utc(2024, 3, 5, 10));
  two->cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp2"), std::nullopt);
  EXPECT_FALSE(didAllCookingPlacesFinish(*two)) << "a null entry is not finished";
  two->cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp2"), DateTime::utc(2024, 3, 5, 11));
  EXPECT_TRUE(didAllCookingPlacesFinish(*two));

  struct Case {
    const char *city, *address, *flat, *entrance, *floor, *intercom;  // null: absent
    const char* text;
  };
  // The city is left out when the address already names it; " москва " against "Москва, ..." shows
  // that outer spaces and letter case do not matter. A blank part such as "  " is dropped together
  // with its label, as an absent one is, and with nothing given the text is empty.
  const Case cases[] = {
      {"Москва", "ул. Садовая, 12", "4", "2", "3", "4К",
       "Москва, ул. Садовая, 12, кв. / офис 4, подъезд 2, этаж 3, домофон 4К"},
      {" москва ", "Москва, ул. Садовая, 12", nullptr, nullptr, nullptr, nullptr, "Москва, ул. Садовая, 12"},
      {"Казань", nullptr, nullptr, nullptr, nullptr, nullptr, "Казань"},
      {nullptr, "ул. Ленина, 1", "  ", nullptr, " ", nullptr, "ул. Ленина, 1"},
      {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ""},
  };
  auto text = [](const char* v) { return v ? std::optional<QString>(QString::fromUtf8(v)) : std::nullopt; };
  for (const Case& c : cases) {
    Order o;
    o.clientCity = text(c.city);
    o.clientAddress = text(c.address);
    o.clientAddressFlat = text(c.flat);
    o.clientAddressEntrance = text(c.entrance);
    o.clientAddressFloor = text(c.floor);
    o.clientAddressIntercom = text(c.intercom);
    EXPECT_EQ(orderDeliveryAddressText(o).toStdString(), std::string(c.text));
  }
}

TEST(OrderQuestions, DeliveryAddressLink) {
  struct Case {
    const char *city, *address;  // null: absent
    const char* link;            // null: no link
  };
  // The city and address are trimmed and joined as in the address text, then percent-encoded as
  // one path segment: the slash in "1/2" becomes %2F and does not split the path. Unlike the text,
  // a city alone is not enough, so a blank or absent address gives no link.
  const Case cases[] = {
      {"Kazan", "kazan, Lenin street 1", "https://maps.test/search/kazan%2C%20Lenin%20street%201"},
      {"Kazan", "Lenin street 1", "https://maps.test/search/Kazan%2C%20Lenin%20street%201"},
      {" Kazan ", " Lenin street 1/2 ", "https://maps.test/search/Kazan%2C%20Lenin%20street%201%2F2"},
      {nullptr, "Lenin street 1", "https://maps.test/search/Lenin%20street%201"},
      {"Kazan", "   ", nullptr},
      {"Kazan", nullptr, nullptr},
  };
  auto text = [](const char* v) { return v ? std::optional<QString>(QString::fromUtf8(v)) : std::nullopt; };
  for (const Case& c : cases) {
    Order o;
    o.clientCity = text(c.city);
    o.clientAddress = text(c.address);
    const std::optional<QUrl> link = orderDeliveryUri(o, QStringLiteral("maps.test"));
    if (!c.link) {
      EXPECT_FALSE(link) << c.address;
      continue;
    }
    ASSERT_TRUE(link) << c.address;
    // toEncoded keeps the percent escapes, which are what this table checks; a decoded form would
    // hide whether the comma and slash were escaped.
    EXPECT_EQ(link->toEncoded().toStdString(), std::string(c.link));
  }
  Order moscow;
  moscow.clientAddress = QStringLiteral("ул. Садовая, 12");
  const auto byDefault = orderDeliveryUri(moscow);
  ASSERT_TRUE(byDefault);
  EXPECT_EQ(byDefault->host(), QStringLiteral("2gis.ru")) << "the map host of the settings";
  // QUrl::path returns the decoded path by default, so the address reads here as it was entered.
  // No city was set, hence none stands before the street.
  EXPECT_EQ(byDefault->path(), QStringLiteral("/search/ул. Садовая, 12"));
}
