/*
 * Checks servings and the kitchen timers of ordered lines: their JSON forms first, then the
 * minutes, flags and label that recomputeVisualFields derives from the clock. The timer tests
 * share a fixture that swaps in a fake clock, and they move it with at() before each recompute
 * that depends on the time. Derived fields are a snapshot: they change when a line is read or
 * recomputed, not when the clock moves. One test also sends a whole check through JSON to show
 * that its make-until time still names the same instant.
 */
#include "records/check.h"
#include "records/product_date_times_object.h"
#include "records/serving.h"

#include "record_test_support.h"
#include "utils/clock.h"

using namespace zelmora;
using namespace zelmora::sales;
using zelmora::testing::js;

TEST(ServingJson, ReadWriteAndSharedPersons) {
  // Flags missing from the input are read as false, whereas a Serving built in code keeps them
  // unset and writes null. The person list is empty and not null in both cases.
  const auto s = Serving::fromJson(js(R"({"servingNumber":2})"));
  EXPECT_EQ(s->sentToKitchen, false);
  EXPECT_EQ(s->kitchenNotifiedToStartCooking, false);
  EXPECT_TRUE(s->tablePersonsNumbers->empty());
  EXPECT_EQ(jsonText(s->toJson()),
            R"({"servingNumber":2,"sentToKitchen":false,"kitchenNotifiedToStartCooking":false,"tablePersonsNumbers":[]})");
  Serving fresh;
  fresh.servingNumber = 1;
  EXPECT_EQ(jsonText(fresh.toJson()),
            R"({"servingNumber":1,"sentToKitchen":null,"kitchenNotifiedToStartCooking":null,"tablePersonsNumbers":[]})");

  const auto copy = s->makeCopy();
  copy->tablePersonsNumbers->push_back(3);
  EXPECT_EQ(s->tablePersonsNumbers->size(), 1u);  // a serving copy shares its person list
  // Unlike makeCopy, makeDeepCopy gives the serving its own person list. The 4 added here must not
  // reach the original, which stays at the one entry pushed through the plain copy.
  const auto deep = s->makeDeepCopy();
  deep->tablePersonsNumbers->push_back(4);
  EXPECT_EQ(s->tablePersonsNumbers->size(), 1u);

  // The inputs cover a missing number, wrong scalar types, a wrong element type inside the list
  // and a map in place of the list. A 1 is not accepted as true.
  for (const char* bad : {R"({})", R"({"servingNumber":"1"})", R"({"servingNumber":1,"sentToKitchen":1})",
                          R"({"servingNumber":1,"tablePersonsNumbers":["1"]})",
                          R"({"servingNumber":1,"tablePersonsNumbers":{}})"}) {
    EXPECT_THROW(Serving::fromJson(js(bad)), JsonReadError) << bad;
  }
}

// A missing cooking time is read as 5 and is written out as 5 from then on. A missing cancelled
// quantity is read as 0, and the writer leaves that key out as long as it is 0.
TEST(KitchenTimingJson, DefaultsAndWriterForms) {
  const auto t = ProductDateTimesObject::fromJson(js(R"({"name":"x","quantity":1})"), std::nullopt);
  EXPECT_EQ(t->cookingTime, Number(5));
  EXPECT_EQ(t->cancelledQuantity, Number(0));
  const Json j = t->toJson();
  EXPECT_EQ(j["cookingTime"], 5);
  EXPECT_FALSE(j.contains("cancelledQuantity"));
  EXPECT_EQ(jsonText(j), R"({"name":"x","_id":null,"quantity":1,"cookingTime":5,"cookingTimeMultiplier":null,)"
                         R"("productPrintedDateTime":null,"productFinishedDateTime":null,"tablePersonNumber":null,)"
                         R"("servingNumber":null,"modifiers":[],"realId":null,"constructorId":null})");

  ProductDateTimesObject w;
  w.name = "y";
  w.quantity = 2;
  w.cancelledQuantity = 1;
  w.cookingTime = 10;
  // The two times use different forms to pin the writer: a UTC time ends in Z and shows six digits
  // when it has microseconds, while a local time has no zone mark and shows three digits.
  w.productPrintedDateTime = DateTime::utc(2024, 3, 5, 11, 7, 9, 120, 456);
  w.productFinishedDateTime = DateTime::local(2024, 3, 5, 14, 20);
  const Json out = w.toJson();
  EXPECT_EQ(out["cancelledQuantity"], 1);
  EXPECT_EQ(out["productPrintedDateTime"], "2024-03-05T11:07:09.120456Z");
  EXPECT_EQ(out["productFinishedDateTime"], "2024-03-05T14:20:00.000");

  // Name and quantity are required, and an optional key still has to have the right type when
  // present. One bad entry in modifiers fails the whole line instead of being skipped.
  const char* bad[] = {
      R"({"quantity":1})",
      R"({"name":"x"})",
      R"({"name":"x","quantity":1,"cookingTime":"5"})",
      R"({"name":"x","quantity":1,"productPrintedDateTime":5})",
      R"({"name":"x","quantity":1,"productPrintedDateTime":"later"})",
      R"({"name":"x","quantity":1,"modifiers":[{"realId":"r","name":"n"}]})",
      R"({"name":"x","quantity":1,"realId":1})",
  };
  for (const char* text : bad) {
    EXPECT_THROW(ProductDateTimesObject::fromJson(js(text), std::nullopt), JsonReadError) << text;
  }
}

// setClock is given the address of a fixture member, so TearDown has to reset it before the
// fixture is destroyed; otherwise the global pointer would outlive the clock. Times are set in
// microseconds since the epoch, which makes local and UTC values interchangeable in at().
class KitchenTimers : public ::testing::Test {
 protected:
  void SetUp() override { setClock(&clock); }
  void TearDown() override { setClock(nullptr); }
  void at(const DateTime& t) { clock.setNowUs(t.microsecondsSinceEpoch()); }
  FakeClock clock{DateTime::local(2024, 3, 5, 12, 0).microsecondsSinceEpoch()};
};

// Planned time is the cooking time plus the multiplier for each unit after the first. With 3
// ordered and 1 cancelled, 2 remain, so the plan is 10 + 4 * 1 = 14 minutes.
TEST_F(KitchenTimers, PlannedLateAndCritical) {
  ProductDateTimesObject t;
  t.name = "x";
  t.quantity = 3;
  t.cancelledQuantity = 1;
  t.cookingTime = 10;
  t.cookingTimeMultiplier = 4;
  const DateTime printed = DateTime::local(2024, 3, 5, 12, 0);
  // The print time is stored in UTC, yet the label must read 12:00, so the label is made from the
  // local form of the time.
  t.productPrintedDateTime = printed.toUtc();
  EXPECT_EQ(t.remainingQuantity(), 2);
  struct Case {
    int minutes;
    bool late, critical;
  };
  // Late starts one minute past the plan, at 15, and gives way to critical at 25. The two flags
  // are never set together in these rows, so a critical line is not also late.
  const Case cases[] = {{14, false, false}, {15, true, false}, {24, true, false}, {25, false, true}, {40, false, true}};
  for (const auto& c : cases) {
    // The extra 30 seconds show that elapsed time counts whole minutes: 14 minutes 30 seconds is
    // still 14 and not yet late.
    at(printed.addMinutes(c.minutes).addSeconds(30));
    t.recomputeVisualFields(std::nullopt);
    EXPECT_EQ(t.plannedMinutes, 14);
    EXPECT_EQ(t.elapsedMinutes, c.minutes);
    EXPECT_EQ(t.isLate, c.late) << c.minutes;
    EXPECT_EQ(t.isCritical, c.critical) << c.minutes;
    EXPECT_EQ(t.startTimeLabel, "12:00");
  }
}

// Cancelling more than was ordered gives 0 remaining and not -3. The plan then stays at the base
// 10 minutes; using 0 - 1 extra units would wrongly shorten it to 6.
TEST_F(KitchenTimers, RemainingAndThresholdEdges) {
  ProductDateTimesObject t;
  t.quantity = 2;
  t.cancelledQuantity = 5;
  t.cookingTime = 10;
  t.cookingTimeMultiplier = 4;
  EXPECT_EQ(t.remainingQuantity(), 0);
  EXPECT_EQ(t.plannedCookingMinutes(), 10);
  t.quantity = 2;
  t.cancelledQuantity = 1;
  EXPECT_EQ(t.plannedCookingMinutes(), 10);  // one unit left: no multiplier

  struct Case {
    double planned;
    int minutes;
    bool late, critical;
  };
  // A plan of 5 is late at 6 and critical at 9. Very short plans skip the late stage: a plan of 1
  // is critical at minute 1, and a plan of 0 at once.
  const Case cases[] = {{5, 5, false, false}, {5, 6, true, false}, {5, 8, true, false}, {5, 9, false, true},
                        {1, 1, false, true},  {1, 0, false, false}, {0, 0, false, true}};
  const DateTime printed = DateTime::local(2024, 3, 5, 12, 0);
  for (const auto& c : cases) {
    ProductDateTimesObject x;
    x.quantity = 1;
    x.cookingTime = Number(c.planned);
    x.productPrintedDateTime = printed;
    at(printed.addMinutes(c.minutes));
    x.recomputeVisualFields(std::nullopt);
    EXPECT_EQ(x.isLate, c.late) << c.planned << " " << c.minutes;
    EXPECT_EQ(x.isCritical, c.critical) << c.planned << " " << c.minutes;
  }
}

// For a preorder the timer starts at the make-until time minus the plan, unless the line was
// printed later than that. Here 18:00 minus 20 minutes is 17:40, so at 17:30 the elapsed time is
// held at 0 and at 17:50 it is 10.
TEST_F(KitchenTimers, PreorderStartFinishFreezeAndLabels) {
  ProductDateTimesObject t;
  t.quantity = 1;
  t.cookingTime = 20;
  t.productPrintedDateTime = DateTime::local(2024, 3, 5, 12, 0);
  const DateTime makeUntil = DateTime::local(2024, 3, 5, 18, 0);
  at(DateTime::local(2024, 3, 5, 17, 30));
  t.recomputeVisualFields(makeUntil);
  EXPECT_EQ(t.elapsedMinutes, 0);
  at(DateTime::local(2024, 3, 5, 17, 50));
  t.recomputeVisualFields(makeUntil);
  EXPECT_EQ(t.elapsedMinutes, 10);
  EXPECT_FALSE(t.isLate);
  EXPECT_FALSE(t.isCritical);
  // A make-until held in UTC counts as the instant it names.
  t.recomputeVisualFields(makeUntil.toUtc());
  EXPECT_EQ(t.elapsedMinutes, 10);
  // Printed at 17:50, after the planned start of 17:40, so the print time becomes the start and
  // nothing has elapsed yet.
  t.productPrintedDateTime = DateTime::local(2024, 3, 5, 17, 50);
  t.recomputeVisualFields(makeUntil);
  EXPECT_EQ(t.elapsedMinutes, 0);

  t.productPrintedDateTime = DateTime::local(2024, 3, 5, 12, 0);
  // A finish time stops the timer: the clock still stands at 17:50, but elapsed is 12:07 minus
  // 12:00, which is 7.
  t.productFinishedDateTime = DateTime::local(2024, 3, 5, 12, 7);
  t.recomputeVisualFields(std::nullopt);
  EXPECT_EQ(t.elapsedMinutes, 7);

  // The label gains the day and month because the print day differs from the clock's current day,
  // 5 March.
  t.productPrintedDateTime = DateTime::local(2024, 3, 4, 23, 5);
  t.recomputeVisualFields(std::nullopt);
  EXPECT_EQ(t.startTimeLabel, "23:05, 04.03");
}

// A make-until time held in UTC (as received) and the same check after a store
// round trip (written as local time) give one timer, in a zone off UTC.
TEST_F(KitchenTimers, MakeUntilInUtcTimesAlikeBeforeAndAfterAStoreRoundTrip) {
  // The zone is set for the whole process, and tzset makes the C library read the variable again.
  // It must happen before the local times below are built, as they depend on the zone. Moscow is
  // three hours ahead of UTC, so mixing up the two forms shows in the result.
  const QByteArray savedTz = qgetenv("TZ");
  qputenv("TZ", "Europe/Moscow");
  ::tzset();
  Check check;
  check.checkHumanName = "1";
  check.checkTechnicalName = "p_x_1";
  check.cloudPrefix = "p";
  check.makeUntilDateTime = DateTime::local(2024, 3, 5, 18, 0).toUtc();  // 15:00 UTC
  auto line = std::make_shared<ProductDateTimesObject>();
  line->name = "x";
  line->quantity = 1;
  line->cookingTime = 20;
  line->productPrintedDateTime = DateTime::local(2024, 3, 5, 12, 0);
  check.productsDateTimes.push_back(line);
  at(DateTime::local(2024, 3, 5, 17, 50));

  // The start is 17:40 local time, giving 10 minutes at 17:50. Taking the UTC fields 15:00 as
  // local would move the start to 14:40 and give 190.
  line->recomputeVisualFields(check.makeUntilDateTime);
  EXPECT_EQ(line->elapsedMinutes, 10);
  const auto stored = Check::fromJson(parseJson(jsonText(check.toJson())), std::nullopt);
  ASSERT_EQ(stored->productsDateTimes.size(), 1u);
  // Makes sure the stored copy really holds the other form, local instead of UTC; without this the
  // second recompute would repeat the first case.
  EXPECT_FALSE(stored->makeUntilDateTime->isUtc());
  stored->productsDateTimes[0]->recomputeVisualFields(stored->makeUntilDateTime);
  EXPECT_EQ(stored->productsDateTimes[0]->elapsedMinutes, 10);

  // A null byte array means TZ was not set at all, which is not the same as set to an empty value,
  // so that case removes the variable.
  if (savedTz.isNull()) {
    qunsetenv("TZ");
  } else {
    qputenv("TZ", savedTz);
  }
  ::tzset();
}

// Reading a line computes its elapsed minutes at once and lets them go below zero: 12:00 minus
// 12:10 is -10. recomputeVisualFields then holds the value at 0.
TEST_F(KitchenTimers, FuturePrintTimeIsNegativeOnlyUntilRecomputed) {
  at(DateTime::local(2024, 3, 5, 12, 0));
  const auto t = ProductDateTimesObject::fromJson(
      js(R"({"name":"x","quantity":1,"productPrintedDateTime":"2024-03-05T12:10:00.000"})"), QStringLiteral("k"));
  EXPECT_EQ(t->elapsedMinutes, -10);
  EXPECT_FALSE(t->isCritical);
  t->recomputeVisualFields(std::nullopt);
  EXPECT_EQ(t->elapsedMinutes, 0);
}
