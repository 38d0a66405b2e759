/*
 * Runs fillSeatingCheck on checks built in memory and compares the filled check with literal
 * expectations. A test builds a reservation from a JSON literal and a check with numbered servings
 * and two fiscal groups, then passes both in, with a flag for a check that was already open and an
 * optional table. The call changes the check in place, so a new check is built for each call. The
 * first two tests share one preorder literal, and changing it moves the expectations of both.
 */
#include "services/reservations/reservation_rules.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/reservation.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zelmora;
using namespace zelmora::sales;
using namespace zelmora::reservations;

namespace {

// The fixed fields are written over the literal, so an organizationId or startDateTime given in it
// is lost, while a reservationNumber of its own is kept. The id r1 goes in as a separate argument;
// the expected "reservation_r1_" prefixes rest on it.
std::shared_ptr<Reservation> reservationWith(const char* extra) {
  Json j = parseJson(std::string_view(extra));
  j["organizationId"] = "org";
  j["startDateTime"] = "2024-03-05T18:00:00Z";
  if (!j.contains("reservationNumber")) j["reservationNumber"] = 17;
  return Reservation::fromJson(j, QStringLiteral("r1"));
}

std::shared_ptr<Check> checkWithServings(int count) {
  auto c = std::make_shared<Check>();
  c->checkTechnicalName = QStringLiteral("chk");
  for (int n = 1; n <= count; ++n) {
    auto s = std::make_shared<Serving>();
    s->servingNumber = Number(qint64(n));
    c->servings.push_back(s);
  }
  // The number is taken from the size before the push, so bu1 gets group 1 and bu2 gets group 2.
  // The fiscalGroupNumber expectations depend on this order.
  for (const char* unit : {"bu1", "bu2"}) {
    auto g = std::make_shared<FiscalGroup>();
    g->fiscalGroupNumber = Number(qint64(c->fiscalGroups.size() + 1));
    g->businessUnitId = QString::fromLatin1(unit);
    c->fiscalGroups.push_back(g);
  }
  return c;
}

std::vector<qint64> seatingServingNumbers(const Check& c) {
  std::vector<qint64> out;
  for (const auto& s : c.servings) out.push_back(s->servingNumber.toInt());
  return out;
}

// Reads through tablePersonsNumbers without testing it, so the serving passed in must have it set.
std::vector<qint64> seatingPersons(const Serving& s) {
  std::vector<qint64> out;
  for (const auto& n : *s.tablePersonsNumbers) out.push_back(n.toInt());
  return out;
}

// The three lines differ in what they leave out. The soup has kitchen, selection and
// per-organization values that must not reach the check; the steak has only a realId, a unit that
// checkWithServings does not create and no person; the last has no id, unique id or serving.
const char* twoServingPreorder = R"({"type":"reservation","guestCount":2,"preorder":{"servings":[
  {"servingNumber":1,"sentToKitchen":true,"kitchenNotifiedToStartCooking":true,"tablePersonsNumbers":[1,2]},
  {"servingNumber":2,"tablePersonsNumbers":[1]}],
  "productsOrdered":[
  {"_id":"soup","name":"Суп","price":300,"priceWithDiscounts":250,"uniqueIdInCheck":"u1","servingNumber":1,
   "tablePersonNumber":2,"businessUnitId":"bu2","sentToKitchen":true,"selected":true,"selectedQuantity":1,
   "pricesPerOrganization":{"org":280},
   "modifiers":[{"_id":"m1","realId":"m1","name":"Соус","options":[{"name":"Сырный","addPrice":50,"addPriceWithDiscounts":40,
     "addPricesPerOrganization":{"org":45}}]}]},
  {"realId":"steak","name":"Стейк","price":900,"uniqueIdInCheck":"u2","servingNumber":2,"businessUnitId":"bu9"},
  {"name":"Без номера","price":10}]}})";

}  // namespace

TEST(SeatingCheck, PreorderServingsFollowTheChecksOwnAndTheirLinesMoveWithThem) {
  struct Case {
    int ownServings;
    std::vector<qint64> servings;     // of the filled check
    std::vector<qint64> lineServings;  // of the preorder lines, in order
  };
  // With three own servings the preorder's 1 and 2 become 4 and 5, so lines on 1, 2 and no serving
  // land on 4, 5 and 4. With none the offset is 0 and the numbers stay.
  const Case cases[] = {
      {3, {1, 2, 3, 4, 5}, {4, 5, 4}},
      {0, {1, 2}, {1, 2, 1}},
  };
  for (const Case& c : cases) {
    auto check = checkWithServings(c.ownServings);
    fillSeatingCheck(*check, *reservationWith(twoServingPreorder), true, std::nullopt);
    EXPECT_EQ(seatingServingNumbers(*check), c.servings) << c.ownServings;
    std::vector<qint64> lines;
    for (const auto& p : check->productsOrdered) lines.push_back(p->servingNumber->toInt());
    EXPECT_EQ(lines, c.lineServings) << c.ownServings;
    EXPECT_EQ(check->reservationId, "r1");
    EXPECT_EQ(check->reservationNumber, "17");
    // The first added serving follows the check's own, at index 3 or 0. The preorder marks it as
    // sent and cooking, so false below shows that both flags are reset.
    const auto& added = *check->servings[size_t(c.ownServings)];
    EXPECT_EQ(added.sentToKitchen, false);
    EXPECT_EQ(added.kitchenNotifiedToStartCooking, false);
    EXPECT_EQ(seatingPersons(added), (std::vector<qint64>{1, 2}));
  }
}

TEST(SeatingCheck, PreorderLinesAreFreshCheckLines) {
  auto check = checkWithServings(3);
  fillSeatingCheck(*check, *reservationWith(twoServingPreorder), true, std::nullopt);
  ASSERT_EQ(check->productsOrdered.size(), 3u);
  const auto& soup = *check->productsOrdered[0];
  EXPECT_EQ(soup.id, "soup");
  EXPECT_EQ(soup.uniqueIdInCheck, "reservation_r1_u1");
  EXPECT_FALSE(soup.sentToKitchen);
  EXPECT_FALSE(soup.selected);
  EXPECT_EQ(soup.selectedQuantity.toInt(), 0);
  EXPECT_FALSE(soup.pricesPerOrganization);
  // The literal has 250 here and 40 on the option below; they come back as the full 300 and 50.
  EXPECT_EQ(soup.priceWithDiscounts->toInt(), 300) << "the price before discounts";
  EXPECT_EQ(soup.fiscalGroupNumber->toInt(), 2) << "the group of its business unit";
  EXPECT_EQ(soup.tablePersonNumber->toInt(), 2);
  const auto& option = *soup.modifiers.at(0)->options.at(0);
  EXPECT_FALSE(option.addPricesPerOrganization);
  EXPECT_EQ(option.addPriceWithDiscounts->toInt(), 50);
  const auto& steak = *check->productsOrdered[1];
  EXPECT_EQ(steak.id, "steak") << "the real id without an id";
  EXPECT_EQ(steak.fiscalGroupNumber->toInt(), 1) << "an unknown unit takes the first group";
  EXPECT_EQ(steak.tablePersonNumber->toInt(), 1);
  const auto& plain = *check->productsOrdered[2];
  EXPECT_EQ(plain.id, "");
  EXPECT_EQ(plain.uniqueIdInCheck, "reservation_r1_");
  EXPECT_EQ(plain.servingNumber->toInt(), 4) << "no serving counts as the first";
}

TEST(SeatingCheck, ServingsAndGuestsOfTheSeating) {
  struct Case {
    const char* reservation;
    bool givenCheck;
    int ownServings;
    std::vector<qint64> servings;
    std::vector<qint64> personsOfLast;  // of the last serving, when there is one
    size_t lines;
    const char* what;
  };
  // A new check gets a serving even without products, an open check only when there are products,
  // and an order gets none. In the joining tea case serving 3 follows 1 and 2, and its persons 1
  // and 2 come from guestCount 2.
  const Case cases[] = {
      {R"({"guestCount":4})", false, 0, {1}, {1, 2, 3, 4}, 0, "four guests at a free table"},
      {R"({})", false, 0, {1}, {1}, 0, "guests unknown: one"},
      {R"({"guestCount":0})", false, 0, {1}, {}, 0, "no guests: a serving without seatingPersons"},
      {R"({"guestCount":3,"preorder":{"servings":[]}})", true, 2, {1, 2}, {}, 0,
       "no products, joining an open check: nothing added"},
      {R"({"guestCount":2,"preorder":{"productsOrdered":[{"_id":"tea","name":"Чай","price":90}]}})", true, 2,
       {1, 2, 3}, {1, 2}, 1, "products without servings, joining: one serving after the check's"},
      {R"({"type":"order","guestCount":2,"preorder":{"servings":[{"servingNumber":1}],
          "productsOrdered":[{"_id":"tea","name":"Чай","price":90,"servingNumber":1,"tablePersonNumber":1}]}})",
       false, 0, {}, {}, 1, "an order: no servings"},
  };
  for (const Case& c : cases) {
    auto check = checkWithServings(c.ownServings);
    fillSeatingCheck(*check, *reservationWith(c.reservation), c.givenCheck, std::nullopt);
    EXPECT_EQ(seatingServingNumbers(*check), c.servings) << c.what;
    // The order case ends with no servings, and back() on an empty vector is undefined.
    if (!check->servings.empty()) {
      EXPECT_EQ(seatingPersons(*check->servings.back()), c.personsOfLast) << c.what;
    }
    EXPECT_EQ(check->productsOrdered.size(), c.lines) << c.what;
    EXPECT_EQ(check->reservationId, "r1") << c.what;
    EXPECT_EQ(check->reservationNumber, "17") << c.what;
  }
}

TEST(SeatingCheck, ANewCheckTakesTheTableAndTheGuestAnOrderNoTable) {
  // The same table is offered to all three checks, but only the new check of a plain reservation
  // takes it.
  const SeatingTable table{QStringLiteral("t1"), QStringLiteral("5"), QStringLiteral("h1"), QStringLiteral("Веранда")};
  auto check = checkWithServings(0);
  fillSeatingCheck(*check, *reservationWith(R"({"guestName":"Пётр","guestPhone":"+7999","comments":"у окна"})"), false,
                   table);
  EXPECT_EQ(check->tableId, "t1");
  EXPECT_EQ(check->tableName, "5");
  EXPECT_EQ(check->hallId, "h1");
  EXPECT_EQ(check->hallName, "Веранда");
  EXPECT_EQ(check->clientName, "Пётр");
  EXPECT_EQ(check->clientPhone, "+7999");
  EXPECT_EQ(check->comments, "у окна");

  auto order = checkWithServings(0);
  // Set beforehand, so that the missing name below proves the field is cleared and not merely left
  // unwritten.
  order->tableName = QStringLiteral("old");
  fillSeatingCheck(*order, *reservationWith(R"({"type":"order","guestName":"Ирина"})"), false, table);
  EXPECT_FALSE(order->tableId);
  EXPECT_FALSE(order->tableName);
  EXPECT_FALSE(order->hallId);
  EXPECT_FALSE(order->hallName);
  EXPECT_EQ(order->clientName, "Ирина");
  EXPECT_TRUE(order->servings.empty());

  // A check that was open keeps its own table and guest.
  auto open = checkWithServings(1);
  open->tableName = QStringLiteral("7");
  open->clientName = QStringLiteral("Анна");
  fillSeatingCheck(*open, *reservationWith(R"({"guestName":"Пётр"})"), true, table);
  EXPECT_EQ(open->tableName, "7");
  EXPECT_EQ(open->clientName, "Анна");
}
