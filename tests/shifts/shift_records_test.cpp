/*
 * Pins the JSON form of shifts, transactions and transaction categories, with no store or network:
 * which fields are required, which kinds are refused, which defaults fill gaps and in which order
 * keys are written. Reads go through fromJson, which throws JsonReadError on bad input, and
 * several tests write the record again with toJson to show that nothing is lost. Shift times are
 * read as UTC, while transaction times stay local unless marked with Z. Tests that generate new
 * records install a FakeClock and take it out again at their end.
 */
#include "records/payment_method.h"
#include "records/shift.h"
#include "records/transaction.h"
#include "records/transaction_category.h"
#include "utils/clock.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zelmora;
using namespace zelmora::sales;

namespace {

// The three fields without which Shift::fromJson throws, and nothing else, so a test sees the
// defaults for the rest.
Json minimalShift() {
  return Json{{"cloudPrefix", "demo"}, {"organizationId", "org1"}, {"shiftTechnicalName", "s1"}};
}

// Relies on Json keeping the order in which keys were added; a sorted object would make the order
// checks meaningless.
std::vector<std::string> keysOf(const Json& j) {
  std::vector<std::string> out;
  for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
  return out;
}

}  // namespace

TEST(ShiftRecord, NumberIsReadOnlyWhenMarkedOrFromTheCloud) {
  struct Case {
    const char* what;
    Json number;
    Json source;
    bool fromCloud;
    std::optional<double> expected;
  };
  // A number counts when its source is "cloud" or the caller says the JSON comes from the cloud.
  // So a bare 7 is dropped, and the same 7 is kept with fromCloud. Passing that gate is not
  // enough: text must parse as a number, and null or a boolean gives none.
  const Case cases[] = {
      {"cloud-marked 7", 7, "cloud", false, 7},
      {"unmarked 7", 7, nullptr, false, std::nullopt},
      {"unmarked 7 from the cloud", 7, nullptr, true, 7},
      {"other source", 7, "relay", false, std::nullopt},
      {"digits as text", "41", "cloud", false, 41},
      {"real as text", "7.5", "cloud", false, 7.5},
      {"text that is no number", "seven", "cloud", false, std::nullopt},
      {"null", nullptr, "cloud", false, std::nullopt},
      {"boolean", true, "cloud", true, std::nullopt},
  };
  for (const auto& c : cases) {
    Json j = minimalShift();
    j["shiftNumber"] = c.number;
    j["shiftNumberSource"] = c.source;
    const auto shift = Shift::fromJson(j, std::nullopt, c.fromCloud);
    ASSERT_EQ(bool(shift->shiftNumber), bool(c.expected)) << c.what;
    if (c.expected) {
      EXPECT_EQ(shift->shiftNumber->toDouble(), *c.expected) << c.what;
    }
  }
  // "41" and 41 give the same, integer, value.
  Json j = minimalShift();
  j["shiftNumber"] = "41";
  // The table compares doubles, which cannot tell 41 from 41.0, so the integer kind is checked
  // apart.
  EXPECT_TRUE(Shift::fromJson(j, std::nullopt, true)->shiftNumber->isInteger());
}

TEST(ShiftRecord, WritesEveryKeyInOrderAndMarksTheNumber) {
  // The second argument becomes _id; fields the JSON lacked are still written, as null or as their
  // default.
  auto shift = Shift::fromJson(minimalShift(), QStringLiteral("id1"));
  Json j = shift->toJson();
  const std::vector<std::string> order = {
      "_id", "cloudPrefix", "shiftNumber", "shiftNumberSource", "shiftTechnicalName", "terminalId", "businessUnitId",
      "businessUnitName", "businessUnitInn", "organizationId", "startedBy", "startedByFiscalName", "startedByInn",
      "closedBy", "startedCash", "closedCash", "closedCard", "income", "totalCheckSum", "totalCashPlan",
      "totalTransactionsIn", "totalTransactionsOut", "totalAppliedCertificate", "nonFiscalRevenue",
      "totalPrepayments", "totalPrepaymentRefunds", "totalAppliedPrepayment", "startedDateTime", "closedDateTime",
      "openCloseDifference", "totalGuests"};
  EXPECT_EQ(keysOf(j), order);
  EXPECT_TRUE(j["shiftNumberSource"].is_null());
  EXPECT_TRUE(j["income"].is_null());
  EXPECT_EQ(j["_id"], "id1");
  // toJson derives the source from the number: null without one, "cloud" with one. That mark is
  // what lets a plain read keep the number later.
  shift->shiftNumber = Number(7);
  j = shift->toJson();
  EXPECT_EQ(j["shiftNumberSource"], "cloud");
  // The store round: the number survives without the cloud flag.
  EXPECT_EQ(Shift::fromJson(j, std::nullopt)->shiftNumber->toInt(), 7);
}

TEST(ShiftRecord, TotalsDefaultToZero) {
  Json j = minimalShift();
  // An explicit null counts as zero just like a missing key.
  j["totalPrepayments"] = nullptr;
  j["totalCheckSum"] = 12.5;
  const auto s = Shift::fromJson(j, std::nullopt);
  for (const Number* n : {&s->totalCashPlan, &s->totalTransactionsIn, &s->totalTransactionsOut,
                          &s->totalAppliedCertificate, &s->nonFiscalRevenue, &s->totalPrepayments,
                          &s->totalPrepaymentRefunds, &s->totalAppliedPrepayment})
    EXPECT_EQ(n->toDouble(), 0.0);
  EXPECT_EQ(s->totalCheckSum.toDouble(), 12.5);
  // These two have no default, so an amount that was never given stays distinct from a zero.
  EXPECT_FALSE(s->startedCash);
  EXPECT_FALSE(s->openCloseDifference);
}

TEST(ShiftRecord, DateForm) {
  struct Case {
    const char* text;
    bool readable;
    qint64 microsecondsOfSecond;
  };
  // Space and T both separate date and time. A zone suffix is refused, even Z, although the time
  // is taken as UTC.
  const Case cases[] = {
      {"2024-03-05 11:07:09.120", true, 120000},
      {"2024-03-05T11:07:09.120", true, 120000},
      {"2024-03-05 11:07:09.120456", true, 120456},
      {"2024-03-05 11:07:09.120Z", false, 0},
      {"2024-03-05T11:07:09.120+03:00", false, 0},
      {"yesterday", false, 0},
  };
  for (const auto& c : cases) {
    Json j = minimalShift();
    j["startedDateTime"] = c.text;
    if (!c.readable) {
      EXPECT_THROW(Shift::fromJson(j, std::nullopt), JsonReadError) << c.text;
      continue;
    }
    const auto s = Shift::fromJson(j, std::nullopt);
    ASSERT_TRUE(s->startedDateTime) << c.text;
    EXPECT_TRUE(s->startedDateTime->isUtc()) << c.text;
    EXPECT_EQ(s->startedDateTime->hour(), 11) << "read as UTC: " << c.text;
    // The remainder strips whole seconds: .120 leaves 120000 and .120456 leaves 120456.
    EXPECT_EQ(s->startedDateTime->microsecondsSinceEpoch() % 1000000, c.microsecondsOfSecond) << c.text;
  }
}

TEST(ShiftRecord, StartTimeWithMicrosecondsRoundTrips) {
  auto shift = Shift::fromJson(minimalShift(), std::nullopt);
  // 7 ms and 654 µs together make the six digits .007654; with zero microseconds three digits are
  // written.
  const DateTime start = DateTime::utc(2024, 3, 5, 23, 59, 58, 7, 654);
  shift->startedDateTime = start;
  shift->closedDateTime = DateTime::utc(2024, 3, 6, 1, 2, 3, 400);
  const Json j = shift->toJson();
  EXPECT_EQ(j["startedDateTime"], "2024-03-05 23:59:58.007654");
  EXPECT_EQ(j["closedDateTime"], "2024-03-06 01:02:03.400") << "no microseconds when they are zero";
  const auto back = Shift::fromJson(j, std::nullopt);
  EXPECT_EQ(back->startedDateTime->microsecondsSinceEpoch(), start.microsecondsSinceEpoch());
  EXPECT_EQ(back->toJson(), j);
  // A local value is written as its UTC time.
  shift->startedDateTime = start.toLocal();
  EXPECT_EQ(shift->toJson()["startedDateTime"], "2024-03-05 23:59:58.007654");
}

TEST(ShiftRecord, RequiredFieldsAndKinds) {
  for (const char* key : {"cloudPrefix", "organizationId", "shiftTechnicalName"}) {
    Json j = minimalShift();
    j.erase(key);
    EXPECT_THROW(Shift::fromJson(j, std::nullopt), JsonReadError) << key;
  }
  Json j = minimalShift();
  // Unlike the shift number, which may come as digits in text, money is not converted.
  j["startedCash"] = "100";
  EXPECT_THROW(Shift::fromJson(j, std::nullopt), JsonReadError) << "money must be a number";
  EXPECT_THROW(Shift::fromJson(Json::array(), std::nullopt), JsonReadError);
}

TEST(ShiftRecord, NewShiftAndCopies) {
  FakeClock clock;
  // Installs a pointer to a local object, so it has to be taken out before this test returns.
  setClock(&clock);
  std::vector<std::shared_ptr<PaymentMethod>> methods;
  for (const char* name : {"cash", "card"}) {
    auto m = std::make_shared<PaymentMethod>();
    m->technicalName = QString::fromLatin1(name);
    methods.push_back(m);
  }
  Shift::NewShift args;
  args.cloudPrefix = QStringLiteral("demo");
  args.organizationId = QStringLiteral("org1");
  args.businessUnitId = QStringLiteral("bu1");
  args.paymentMethods = methods;
  args.startedDateTime = clock.nowUtc();
  const auto shift = Shift::generateNewShift(args);
  EXPECT_TRUE(shift->shiftTechnicalName.endsWith(u'_' + QString::number(clock.nowMs())));
  // 36 characters, an underscore and the clock's milliseconds; the fake clock stands still, so
  // nowMs() gives the same value here as at creation.
  EXPECT_EQ(shift->shiftTechnicalName.size(), 36 + 1 + QString::number(clock.nowMs()).size());
  ASSERT_TRUE(shift->income);
  ASSERT_EQ(shift->income->size(), 2u);
  // Cash before card is the order of the methods given; sorted by name, card would come first.
  EXPECT_EQ(shift->income->begin()->first, "cash");
  EXPECT_EQ(shift->startedCash->toDouble(), 0.0);
  EXPECT_FALSE(shift->shiftNumber);
  EXPECT_FALSE(shift->closedDateTime);

  // A copy shares the income map.
  const auto copy = shift->makeCopy();
  EXPECT_EQ(copy->income.get(), shift->income.get());
  // The copy's change shows in the original, so code that edits income through a copy edits both.
  copy->income->set(QStringLiteral("cash"), Number(5));
  EXPECT_EQ(shift->income->find(QStringLiteral("cash"))->value().toInt(), 5);

  args.paymentMethods.clear();
  // No methods give an empty map, not an absent one.
  EXPECT_TRUE(Shift::generateNewShift(args)->income->empty());
  args.organizationId.reset();
  EXPECT_THROW(Shift::generateNewShift(args), std::invalid_argument);
  setClock(nullptr);
}

TEST(TransactionRecord, LocalTimeAndKeyOrder) {
  FakeClock clock;
  setClock(&clock);
  Transaction::NewTransaction args;
  args.amount = Number(150);
  args.type = Transaction::typeIn;
  args.cloudPrefix = QStringLiteral("demo");
  args.shiftTechnicalName = QStringLiteral("s1");
  const auto t = Transaction::generateNewTransaction(args);
  // A transaction may lack its organization, where a new shift without one throws.
  EXPECT_FALSE(t->organizationId);
  EXPECT_FALSE(t->createdDateTime->isUtc());
  const Json j = t->toJson();
  EXPECT_EQ(keysOf(j), (std::vector<std::string>{"_id", "transactionTechnicalName", "cloudPrefix",
                                                  "shiftTechnicalName", "businessUnitId", "organizationId",
                                                  "transactionCategoryId", "amount", "type", "createdDateTime",
                                                  "comments", "staffCreatedName"}));
  const std::string created = j["createdDateTime"].get<std::string>();
  // A T without a final Z is the local form. Reading takes the missing Z as local time again, so
  // the instant survives the round.
  EXPECT_NE(created.find('T'), std::string::npos);
  EXPECT_EQ(created.back() == 'Z', false) << created;
  const auto back = Transaction::fromJson(j, std::nullopt);
  EXPECT_EQ(back->createdDateTime->microsecondsSinceEpoch(), t->createdDateTime->microsecondsSinceEpoch());
  EXPECT_FALSE(back->createdDateTime->isUtc());
  // A cloud value with "Z" is UTC and written back so.
  Json cloud = j;
  cloud["createdDateTime"] = "2024-03-05T10:00:00.000Z";
  EXPECT_EQ(Transaction::fromJson(cloud, std::nullopt)->toJson()["createdDateTime"], "2024-03-05T10:00:00.000Z");
  for (const char* key : {"cloudPrefix", "type", "amount"}) {
    Json broken = j;
    broken.erase(key);
    EXPECT_THROW(Transaction::fromJson(broken, std::nullopt), JsonReadError) << key;
  }
  setClock(nullptr);
}

TEST(TransactionCategoryRecord, ReadAndWrite) {
  const Json ok{{"cloudPrefix", "demo"}, {"name", "Инкассация"}, {"availableOnTerminal", true}};
  const auto c = TransactionCategory::fromJson(ok, QStringLiteral("c1"));
  EXPECT_EQ(keysOf(c->toJson()), (std::vector<std::string>{"_id", "cloudPrefix", "name", "availableOnTerminal"}));
  EXPECT_EQ(c->toString(), u"{id: c1, name: Инкассация, availableOnTerminal: true}");
  for (const char* key : {"cloudPrefix", "name", "availableOnTerminal"}) {
    Json broken = ok;
    broken.erase(key);
    EXPECT_THROW(TransactionCategory::fromJson(broken, std::nullopt), JsonReadError) << key;
  }
  Json textFlag = ok;
  // No conversion from text: the string "true" is refused, not read as a flag.
  textFlag["availableOnTerminal"] = "true";
  EXPECT_THROW(TransactionCategory::fromJson(textFlag, std::nullopt), JsonReadError);
}
