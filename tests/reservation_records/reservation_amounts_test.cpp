/*
 * Checks the amounts a reservation derives from its list of prepayments and how a check draws on
 * them. Reservation::fromJson validates the list as a whole, prepaymentsForCheck works out what
 * one fiscal group may still take, and applyCheckPrepayments records what the groups of a check
 * did take. Both check calls match on the reservation id and the business unit, and recording
 * returns a new reservation while the old one keeps its amounts.
 */
#include "prepayment_test_support.h"

#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/reservation.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zelmora;
using namespace zelmora::sales;
using namespace zelmora::sales::testing;

namespace {

// Holds just the fields these tests need for a readable reservation; an empty array means a loaded
// list with nothing in it, unlike a missing key.
Json reservationWith(const Json& prepayments) {
  Json j = parsed(R"({"_id":"r1","organizationId":"org","startDateTime":"2024-03-05T18:00:00.000Z"})");
  j["prepayments"] = prepayments;
  return j;
}

// Amount and cash are set to the same cents because a confirmed prepayment whose methods do not
// add up to its amount is refused.
Json confirmedMap(const char* name, qint64 cents, const char* unit = "bu1") {
  Json j = prepaymentMap(Json::object());
  j["prepaymentTechnicalName"] = name;
  j["businessUnitId"] = unit;
  j["status"] = "confirmed";
  j["amountCents"] = cents;
  j["paymentMethodsCents"] = Json{{"cash", cents}};
  return j;
}

// With 0 cents the group's prepayment map stays unset instead of holding a zero entry. Otherwise
// the map is created first, since set goes through it.
std::shared_ptr<FiscalGroup> group(int number, const char* unit, qint64 pp1Cents) {
  auto g = std::make_shared<FiscalGroup>();
  g->fiscalGroupNumber = Number(qint64(number));
  g->businessUnitId = QString::fromUtf8(unit);
  g->businessUnitInn = QStringLiteral("7701");
  if (pp1Cents) g->reservationPrepayments = CentsMap{};
  if (pp1Cents) g->reservationPrepayments->set("pp1", pp1Cents);
  return g;
}

// The name "c1" is the key under which appliedChecks keeps the cents of this check.
Check checkOf(const char* reservationId) {
  Check c;
  c.checkTechnicalName = QStringLiteral("c1");
  c.reservationId = QString::fromUtf8(reservationId);
  return c;
}

}  // namespace

TEST(ReservationRecordAmounts, ReadingRulesAndStoredAvailable) {
  // Without a prepayments key the stored available amount is used. Its fraction is cut off, so
  // 1500.9 gives 1500 and not 1501, whereas real cents inside a prepayment throw.
  const auto stored = Reservation::fromJson(
      parsed(R"({"organizationId":"o","startDateTime":"2024-03-05T18:00:00Z","availablePrepaymentCents":1500.9,
        "appliedOperations":["op1"],"statusChangedDateTime":"2024-03-05T17:00:00Z","reservationTechnicalName":"rt"})"),
      QStringLiteral("r1"));
  EXPECT_EQ(stored->availablePrepaymentCents(), 1500);
  EXPECT_EQ(stored->toJson()["availablePrepaymentCents"], 1500);
  EXPECT_TRUE(stored->toJson()["prepayments"].is_null()) << "not loaded";
  EXPECT_EQ(stored->toJson()["statusChangedDateTime"], "2024-03-05T17:00:00.000Z");
  EXPECT_EQ(stored->toJson()["reservationTechnicalName"], "rt");
  EXPECT_EQ(stored->appliedOperations, QStringList{"op1"});
  EXPECT_EQ(stored->receivedPrepaymentCents(), 0);

  const auto empty = Reservation::fromJson(reservationWith(Json::array()), QStringLiteral("r1"));
  EXPECT_EQ(empty->availablePrepaymentCents(), 0) << "an empty list is loaded";
  EXPECT_EQ(empty->toJson()["prepayments"], Json::array());

  EXPECT_THROW(Reservation::fromJson(parsed(R"({"organizationId":"o","startDateTime":"2024-03-05T18:00:00Z",
      "appliedOperations":[1]})"), std::nullopt), JsonReadError);
  // Caught by hand because the text matters as well as the type; ADD_FAILURE catches the case
  // where nothing is thrown.
  try {
    Reservation::fromJson(reservationWith(Json::array({confirmedMap("pp1", 3000), confirmedMap("pp1", 2000)})), {});
    ADD_FAILURE() << "a repeated prepayment was read";
  } catch (const ReservationFormatError& e) {
    EXPECT_EQ(e.message(), "Повторяющаяся предоплата.");
  }
  // Each fits, their totals do not.
  try {
    // Each amount is 2^62, so the total is 2^63, one more than qint64 can hold.
    Reservation::fromJson(reservationWith(Json::array({confirmedMap("pp1", 4611686018427387904),
                                                       confirmedMap("pp2", 4611686018427387904)})),
                          {});
    ADD_FAILURE() << "prepayments whose total leaves 64 bits were read";
  } catch (const ReservationFormatError& e) {
    EXPECT_EQ(e.message(), "Некорректные данные предоплаты.");
  }

  Json withApplied = confirmedMap("pp1", 3000);
  withApplied["appliedCents"] = 1000;
  withApplied["refundedCents"] = 500;
  const auto loaded = Reservation::fromJson(reservationWith(Json::array({withApplied, confirmedMap("pp2", 2000)})), {});
  EXPECT_EQ(loaded->receivedPrepaymentCents(), 5000);
  EXPECT_EQ(loaded->appliedPrepaymentCents(), 1000);
  EXPECT_EQ(loaded->refundedPrepaymentCents(), 500);
  // 5000 received - 1000 applied - 500 refunded = 3500, summed over both prepayments.
  EXPECT_EQ(loaded->availablePrepaymentCents(), 3500);
}

// Prepayments are used up in turn until the limit is reached, and those of another business unit
// are passed over.
TEST(ReservationRecordAmounts, PrepaymentsForCheck) {
  const auto r = Reservation::fromJson(
      reservationWith(Json::array({confirmedMap("pp1", 3000), confirmedMap("pp2", 2000), confirmedMap("pp3", 900, "bu2")})),
      QStringLiteral("r1"));
  const Check check = checkOf("r1");
  struct Case {
    qint64 limit;
    std::vector<std::pair<QString, qint64>> expected;
  };
  // A limit of 4000 takes all 3000 of pp1 and 1000 of pp2. At 9000 only 5000 is found, because the
  // 900 of pp3 belongs to bu2.
  const Case cases[] = {{4000, {{"pp1", 3000}, {"pp2", 1000}}}, {0, {}}, {9000, {{"pp1", 3000}, {"pp2", 2000}}}};
  for (const Case& c : cases) {
    const CentsMap got = r->prepaymentsForCheck(check, *group(1, "bu1", 0), c.limit);
    EXPECT_EQ(std::vector(got.begin(), got.end()), c.expected) << c.limit;
  }
  // Another group of the check already takes 1200 of pp1.
  Check twoGroups = checkOf("r1");
  twoGroups.fiscalGroups = {group(1, "bu1", 0), group(2, "bu1", 1200)};
  // 3000 - 1200 = 1800 remain of pp1 although the limit would allow 2000.
  EXPECT_EQ(*r->prepaymentsForCheck(twoGroups, *twoGroups.fiscalGroups[0], 2000).find("pp1"), 1800);
  EXPECT_TRUE(r->prepaymentsForCheck(checkOf("other"), *group(1, "bu1", 0), 4000).empty());
}

// The recorded use of a check is a total that can rise but not fall, so repeating the call is
// harmless.
TEST(ReservationRecordAmounts, ApplyCheckPrepaymentsOnlyGrows) {
  Json pp1 = confirmedMap("pp1", 3000);
  pp1["appliedCents"] = 1000;
  pp1["appliedChecks"] = Json{{"c1", 1000}};
  const auto r = Reservation::fromJson(reservationWith(Json::array({pp1})), QStringLiteral("r1"));
  Check check = checkOf("r1");
  // The bu1 groups add up to 1500 + 1000 = 2500, which replaces the 1000 already recorded for c1
  // instead of adding to it; the bu2 group does not count towards pp1.
  check.fiscalGroups = {group(1, "bu1", 1500), group(2, "bu1", 1000), group(3, "bu2", 700)};
  const auto applied = r->applyCheckPrepayments(check);
  EXPECT_EQ((*applied->prepayments)[0]->appliedCents, 2500);
  EXPECT_EQ(*(*applied->prepayments)[0]->appliedChecks.find("c1"), 2500);
  const auto again = applied->applyCheckPrepayments(check);
  EXPECT_EQ(jsonText(again->toJson()), jsonText(applied->toJson())) << "a second call changes nothing";
  check.fiscalGroups = {group(1, "bu1", 500)};
  EXPECT_EQ((*applied->applyCheckPrepayments(check)->prepayments)[0]->appliedCents, 2500) << "less leaves the larger";

  // 4000 exceeds the 3000 of pp1, so the same data rule that guards reading refuses the result.
  check.fiscalGroups = {group(1, "bu1", 4000)};
  try {
    r->applyCheckPrepayments(check);
    ADD_FAILURE() << "a use beyond the amount was recorded";
  } catch (const ReservationFormatError& e) {
    EXPECT_EQ(e.message(), "Некорректные данные предоплаты.");
  }
  // A check of another reservation changes nothing, and the 1000 shows that the earlier calls left
  // r untouched.
  EXPECT_EQ((*r->applyCheckPrepayments(checkOf("other"))->prepayments)[0]->appliedCents, 1000);

  // Groups whose cents each fit but whose sum passes 64 bits are refused, not wrapped into a small use.
  const qint64 half = std::numeric_limits<qint64>::max() / 2 + 1;
  // Half is 2^62, so two groups already reach 2^63. A wrapped total would be negative, fall below
  // the recorded 1000 and pass silently as a smaller use.
  check.fiscalGroups = {group(1, "bu1", half), group(2, "bu1", half), group(3, "bu1", 2)};
  EXPECT_THROW(r->applyCheckPrepayments(check), ReservationFormatError);
  Check wrapped = checkOf("r1");
  // Taking the minimum away from 3000 would overflow upwards; here the answer is an empty offer,
  // where recording throws.
  wrapped.fiscalGroups = {group(1, "bu1", 0), group(2, "bu1", std::numeric_limits<qint64>::min())};
  EXPECT_TRUE(r->prepaymentsForCheck(wrapped, *wrapped.fiscalGroups[0], 4000).empty());
}
