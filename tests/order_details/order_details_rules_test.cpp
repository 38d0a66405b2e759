// The order details page's rules as tables: which completion buttons show
// over delivery, marketplace, guest and tab; the readiness section and its
// places; what a save puts into the order; and the delivery statistics'
// change mark, period line and money.

#include "services/orders/order_details_rules.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

namespace zelmora::orders {
namespace {

using sales::Order;

// The base order for the tables below: as it stands, with the facts from terminalFacts(), both
// completion buttons show and the readiness section is on. Each case changes this order or those
// facts and checks what follows, so a changed default here can alter many cases at once.
Order cookingOrder() {
  Order o;
  o.orderTechnicalName = QStringLiteral("t1");
  o.orderState = Order::stateCooking;
  o.takeaway = 1;
  // Must equal terminalOrganization in terminalFacts(); the "other organization" case breaks just
  // this match and loses both buttons.
  o.spot = QStringLiteral("org");
  o.terminalLocalCheckCreated = true;
  o.clientId = QStringLiteral("guest");
  auto line = std::make_shared<sales::Product>();
  line->cookingPlaces = {QStringLiteral("cp-bar")};
  o.productsOrdered.push_back(line);
  // The order's only cooking place has a finish time, so the order counts as fully prepared.
  // Without this entry the first case would lose its buttons, as the "a place not finished" case
  // does by setting the time to null.
  o.cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp-bar"), DateTime::utc(2026, 12, 16, 10, 5));
  return o;
}

// Mode, period, busy and staffToken keep their defaults. The first case of the button table
// expects both buttons with them untouched, so those defaults have to permit completion.
OrderPageFacts terminalFacts() {
  OrderPageFacts f;
  f.terminalOrganization = QStringLiteral("org");
  f.ordersActionsRight = true;
  return f;
}

TEST(OrderDetailsRules, CompletionButtonsOverDeliveryMarketplaceGuestAndTab) {
  // change edits a fresh order and fresh facts before the rules are asked; close and notify are
  // the expected answers. No case expects notify without close, while a missing guest or a
  // delivery by the venue's own courier for a marketplace leaves close alone.
  struct Case {
    const char* what;
    std::function<void(Order&, OrderPageFacts&)> change;
    bool close, notify;
  };
  const Case cases[] = {
      {"takeaway with a guest", [](Order&, OrderPageFacts&) {}, true, true},
      {"takeaway without a guest", [](Order& o, OrderPageFacts&) { o.clientId.reset(); }, true, false},
      {"takeaway with an empty guest id", [](Order& o, OrderPageFacts&) { o.clientId = QString(); }, true, false},
      {"delivery of the venue", [](Order& o, OrderPageFacts&) { o.takeaway = 2; }, false, false},
      {"delivery of a marketplace order the venue delivers",
       [](Order& o, OrderPageFacts&) {
         // Delivery by itself hides both buttons, as the case before shows. The marketplace id
         // with the "native" discriminator brings close back, but notify stays hidden even though
         // clientId is still set.
         o.takeaway = 2;
         o.yandexEatsOrderId = QStringLiteral("ye-1");
         o.yandexEatsDiscriminator = QStringLiteral("native");
       },
       true, false},
      {"delivery the marketplace delivers",
       [](Order& o, OrderPageFacts&) {
         // Differs from the case above only in the discriminator, which is therefore what decides
         // whether close shows for a marketplace delivery.
         o.takeaway = 2;
         o.yandexEatsOrderId = QStringLiteral("ye-1");
         o.yandexEatsDiscriminator = QStringLiteral("marketplace");
       },
       false, false},
      {"tomorrow's tab", [](Order&, OrderPageFacts& f) { f.period = 1; }, false, false},
      {"later tab", [](Order&, OrderPageFacts& f) { f.period = 2; }, false, false},
      {"archive", [](Order&, OrderPageFacts& f) { f.mode = orderPageArchive; }, false, false},
      {"busy page", [](Order&, OrderPageFacts& f) { f.busy = true; }, false, false},
      {"cancelled by the guest", [](Order& o, OrderPageFacts&) { o.canceledByClient = true; }, false, false},
      {"check made elsewhere", [](Order& o, OrderPageFacts&) { o.terminalLocalCheckCreated = false; }, false, false},
      {"other organization", [](Order& o, OrderPageFacts&) { o.spot = QStringLiteral("other"); }, false, false},
      {"staff phone sign-in", [](Order&, OrderPageFacts& f) { f.staffToken = true; }, false, false},
      {"no right", [](Order&, OrderPageFacts& f) { f.ordersActionsRight = false; }, false, false},
      {"with the courier", [](Order& o, OrderPageFacts&) { o.orderState = Order::stateWithCourier; }, false, false},
      {"a place not finished",
       [](Order& o, OrderPageFacts&) { o.cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp-bar"), std::nullopt); },
       false, false},
  };
  // The order and facts are built anew in each pass, so one case's change can't leak into the
  // next.
  for (const Case& c : cases) {
    Order o = cookingOrder();
    OrderPageFacts f = terminalFacts();
    c.change(o, f);
    EXPECT_EQ(canShowManualClose(o, f), c.close) << c.what;
    EXPECT_EQ(canShowManualNotify(o, f), c.notify) << c.what;
  }
}

TEST(OrderDetailsRules, ReadinessSectionAndItsPlaces) {
  struct Case {
    const char* what;
    std::function<void(Order&)> change;
    // Passed to the rule separately from the order: the last case keeps the cooking order
    // unchanged and is hidden by the archive mode alone.
    QString mode;
    bool shown;
  };
  const Case cases[] = {
      {"cooking", [](Order&) {}, orderPageRecent, true},
      {"with the courier", [](Order& o) { o.orderState = Order::stateWithCourier; }, orderPageRecent, true},
      {"paid", [](Order& o) { o.orderState = Order::statePaid; }, orderPageRecent, false},
      {"internal", [](Order& o) { o.internal = true; }, orderPageRecent, false},
      {"cancelled", [](Order& o) { o.canceledByClient = true; }, orderPageRecent, false},
      {"archive", [](Order&) {}, orderPageArchive, false},
  };
  for (const Case& c : cases) {
    Order o = cookingOrder();
    c.change(o);
    EXPECT_EQ(canShowReadinessRecovery(o, c.mode), c.shown) << c.what;
  }

  auto place = [](const char* id) {
    auto p = std::make_shared<sales::CookingPlace>();
    p->id = QString::fromLatin1(id);
    p->name = QString::fromLatin1(id);
    return p;
  };
  Order o = cookingOrder();
  auto second = std::make_shared<sales::Product>();
  // Together with the first line the order names cp-bar, cp-cold, cp-unknown and cp-bar again,
  // which gives the lookup a repeated id and one the catalog lacks.
  second->cookingPlaces = {QStringLiteral("cp-cold"), QStringLiteral("cp-unknown"), QStringLiteral("cp-bar")};
  o.productsOrdered.push_back(second);
  // The catalog runs cp-kitchen, cp-cold, cp-bar. The kitchen is dropped because no line uses it,
  // and cp-cold comes before cp-bar although the order names cp-bar first.
  const auto places = orderReadinessCookingPlaces(o, {place("cp-kitchen"), place("cp-cold"), place("cp-bar")});
  // An assertion, not an expectation, because the next lines index both entries.
  ASSERT_EQ(places.size(), 2u) << "catalog order, unknown ids dropped, each place once";
  EXPECT_EQ(*places[0]->id, "cp-cold");
  EXPECT_EQ(*places[1]->id, "cp-bar");
  EXPECT_TRUE(cookingPlaceFinishTime(o, QStringLiteral("cp-bar")).has_value());
  // Here cp-cold has no entry in the map at all; the null entry set below must give the same
  // answer.
  EXPECT_FALSE(cookingPlaceFinishTime(o, QStringLiteral("cp-cold")).has_value());
  o.cookingPlacesFinishDateTimeMap.set(QStringLiteral("cp-cold"), std::nullopt);
  EXPECT_FALSE(cookingPlaceFinishTime(o, QStringLiteral("cp-cold")).has_value()) << "a null entry is not ready";
}

TEST(OrderDetailsRules, SaveTrimsTheDetailsOfADeliveryOnly) {
  OrderPageEdits e;
  e.address = QStringLiteral(" ул. Новая, 1 ");
  e.flat = QStringLiteral("  12 ");
  e.entrance = QStringLiteral(" 3");
  e.floor = QStringLiteral("5 ");
  e.intercom = QStringLiteral(" 12К ");
  e.comments = QStringLiteral(" без лука ");
  Order delivery = cookingOrder();
  delivery.takeaway = 2;
  // The delivery starts with a set time while the edits name none, so the empty value checked
  // below proves that the save clears the old time rather than leaving it.
  delivery.makeUntilDateTime = DateTime::utc(2026, 12, 16, 18);
  applyOrderPageEdits(delivery, e);
  EXPECT_EQ(delivery.clientAddress, e.address) << "as typed";
  EXPECT_EQ(delivery.clientComments, e.comments) << "as typed";
  EXPECT_EQ(delivery.clientAddressFlat, "12");
  EXPECT_EQ(delivery.clientAddressEntrance, "3");
  EXPECT_EQ(delivery.clientAddressFloor, "5");
  EXPECT_EQ(delivery.clientAddressIntercom, "12К");
  EXPECT_FALSE(delivery.makeUntilDateTime.has_value()) << "as soon as possible";

  // The same edits carry a flat of "12", yet the takeaway order must keep its own value: the
  // address details are written for a delivery only.
  Order takeaway = cookingOrder();
  takeaway.clientAddressFlat = QStringLiteral("kept");
  applyOrderPageEdits(takeaway, e);
  EXPECT_EQ(takeaway.clientAddressFlat, "kept");
}

// All four pairs of values are covered. Equal marks send nothing, even when both are true, and a
// difference in either direction sends the mark, so removing it goes out as well as setting it.
TEST(OrderDetailsRules, GuestMarkGoesOutOnlyWhenThePageChangedIt) {
  EXPECT_FALSE(guestMarkToSend(false, false));
  EXPECT_FALSE(guestMarkToSend(true, true));
  EXPECT_TRUE(guestMarkToSend(false, true));
  EXPECT_TRUE(guestMarkToSend(true, false));
}

TEST(DeliveryStatisticsRules, ChangeMark) {
  // up is compared only when a mark is expected; in rows with a null text its value has no effect.
  struct Case {
    Json stats;
    const char* text;  // nullptr: no mark
    bool up;
  };
  // The change is measured against yesterday: 12 against 8 is 4/8, so +50%, and 1 against 3 is
  // -66.7, shown as -67%. Equal counts, a zero yesterday, a missing figure and a number sent as a
  // string give no mark. The leading spaces are part of the text, two before a plus and one before
  // a minus.
  const Case cases[] = {
      {Json{{"totalDeliveryOrdersToday", 12}, {"ordersYesterday", 8}}, "  +50%", true},
      {Json{{"totalDeliveryOrdersToday", 6}, {"ordersYesterday", 8}}, " -25%", false},
      {Json{{"totalDeliveryOrdersToday", 8}, {"ordersYesterday", 8}}, nullptr, false},
      {Json{{"totalDeliveryOrdersToday", 5}, {"ordersYesterday", 0}}, nullptr, false},
      {Json{{"totalDeliveryOrdersToday", 1}, {"ordersYesterday", 3}}, " -67%", false},
      {Json{{"totalDeliveryOrdersToday", 3}, {"ordersYesterday", 8}}, " -63%", false},  // -62.5 away from zero
      {Json{{"totalDeliveryOrdersToday", 5}}, nullptr, false},
      {Json{{"totalDeliveryOrdersToday", "12"}, {"ordersYesterday", 8}}, nullptr, false},
      {Json(nullptr), nullptr, false},
  };
  for (const Case& c : cases) {
    const auto mark = deliveryChangeMark(c.stats);
    if (!c.text) {
      EXPECT_FALSE(mark.has_value()) << c.stats.dump();
      continue;
    }
    // Stops the test here, since the lines below read through the optional.
    ASSERT_TRUE(mark.has_value()) << c.stats.dump();
    EXPECT_EQ(mark->text, QString::fromUtf8(c.text)) << c.stats.dump();
    EXPECT_EQ(mark->up, c.up) << c.stats.dump();
  }
}

TEST(DeliveryStatisticsRules, FiguresAndMoney) {
  // Mixes a whole number, a fraction, a string and absent keys, so one object covers each way a
  // figure can arrive.
  const Json stats{{"myOrders", 7}, {"ordersInDelivery", 2.5}, {"deliveredOrders", "x"},
                   {"highestIncomeForOneOrder", 1234.5}, {"totalCourierIncome", 1234567}};
  EXPECT_EQ(deliveryFigureText(stats, "myOrders"), "7");
  // A plain figure keeps its fraction, unlike money, where 1234.5 below is rounded to 1235.
  EXPECT_EQ(deliveryFigureText(stats, "ordersInDelivery"), "2.5");
  EXPECT_EQ(deliveryFigureText(stats, "deliveredOrders"), "—") << "not a number";
  EXPECT_EQ(deliveryFigureText(stats, "totalDeliveryOrdersToday"), "—") << "missing";
  // Thousands are grouped with a no-break space, so an ordinary space in the expected text would
  // fail the comparison.
  EXPECT_EQ(deliveryMoneyText(stats, "highestIncomeForOneOrder", QStringLiteral("₽")), QStringLiteral("1\u00A0235 ₽"));
  EXPECT_EQ(deliveryMoneyText(stats, "totalCourierIncome", QStringLiteral("KZT")),
            QStringLiteral("1\u00A0234\u00A0567 KZT"));
  // A missing sum gives the bare dash, without the currency sign.
  EXPECT_EQ(deliveryMoneyText(stats, "myIncome", QStringLiteral("₽")), "—");
}

TEST(DeliveryStatisticsRules, PeriodLine) {
  // The line depends on the local days of begin and end, not on their times: midnight to
  // 23:59:59.999 of one day gives a single date, while two different days give both joined by " -
  // ". The last row crosses the new year and still shows no year.
  struct Case {
    DateTime begin, end;
    const char* language;
    const char* line;
  };
  const Case cases[] = {
      {DateTime::local(2026, 12, 16), DateTime::local(2026, 12, 16, 23, 59, 59, 999), "ru", "СР, 16 ДЕКАБРЯ"},
      {DateTime::local(2026, 12, 14), DateTime::local(2026, 12, 16, 23, 59, 59, 999), "ru",
       "ПН, 14 ДЕКАБРЯ - СР, 16 ДЕКАБРЯ"},
      {DateTime::local(2026, 12, 16), DateTime::local(2026, 12, 16, 23, 59, 59, 999), "en", "WED, 16 DECEMBER"},
      {DateTime::local(2026, 12, 31), DateTime::local(2027, 1, 1, 23, 59), "en", "THU, 31 DECEMBER - FRI, 1 JANUARY"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(deliveryPeriodLine(c.begin, c.end, QString::fromLatin1(c.language)), QString::fromUtf8(c.line)) << c.line;
}

}  // namespace
}  // namespace zelmora::orders
