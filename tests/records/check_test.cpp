/*
 * Pins down how a Check is read from JSON, written back, copied, generated and totalled. Most
 * tests start from a sample file or from the three-key minimal document, change a few keys and
 * compare either the fields or the exact written text. A read either yields a whole check or
 * throws JsonReadError. State and certificate sums come from calls on the check, so the tests set
 * the underlying fields and watch the answers change.
 */
#include "records/check.h"

#include "record_test_support.h"
#include "utils/clock.h"

#include <QRegularExpression>

using namespace zelmora;
using namespace zelmora::sales;
using zelmora::testing::BadRead;
using zelmora::testing::js;
using zelmora::testing::readSample;
using zelmora::testing::sampleJson;

namespace {

// Hands the document's "_id" to fromJson as the separate id argument, and only when it is text; a
// missing or non-text "_id" becomes no id.
std::shared_ptr<Check> readCheck(const Json& j) {
  const Json* id = json::member(j, "_id");
  return Check::fromJson(j, id && id->is_string() ? std::optional<QString>(qs(id->get<std::string>())) : std::nullopt);
}

// Reads without error as it stands, so in the failure table below the one change made to it is the
// only cause of the throw.
Json minimalCheck() { return js(R"({"checkHumanName":"1","checkTechnicalName":"p_x_1","cloudPrefix":"p"})"); }

}  // namespace

TEST(CheckJson, GoldenSamplesRoundTripByteForByte) {
  for (const char* name : {"check_full.json", "check_minimal.json"}) {
    // The comparison is on text, so key order, nulls and the spelling of numbers all count, not
    // just equal values.
    const std::string text = readSample(name);
    EXPECT_EQ(jsonText(readCheck(parseJson(text))->toJson()), text) << name;
  }
}

TEST(CheckJson, FullSampleReadsKindsAndZones) {
  const auto c = readCheck(sampleJson("check_full.json"));
  EXPECT_EQ(c->id, QStringLiteral("65f0a1b2c3"));
  // A number remembers whether it was read as an integer or a real. Without that, 10.0 would come
  // back as 10 and the round trip would no longer match byte for byte.
  EXPECT_TRUE(c->takeaway->isInteger());
  EXPECT_FALSE(c->appliedCertificate->isInteger());
  EXPECT_EQ(c->appliedGiftCents, 2500);
  EXPECT_FALSE(c->localCreatedDateTime->isUtc());
  EXPECT_TRUE(c->createdDateTime->isUtc());
  EXPECT_TRUE(c->sentToKitchenDateTime->isUtc());
  EXPECT_EQ(c->sentToKitchenDateTime->microsecond(), 456);
  ASSERT_EQ(c->productsOrdered.size(), 1u);
  EXPECT_EQ(c->productsOrdered[0]->id, "line-doc-1");
  ASSERT_EQ(c->fiscalGroups.size(), 2u);
  EXPECT_EQ(c->fiscalGroups[0]->giftCertificateCents, 2500);
  EXPECT_EQ(c->productsDateTimes.size(), 2u);
  EXPECT_EQ(c->electronicCertificateCents(), 2500);  // only the paid group counts
  EXPECT_DOUBLE_EQ(c->certificatePaymentTotal(), 35.0);
  EXPECT_EQ(c->state(), CheckState::closed);
}

TEST(CheckJson, DateTextForms) {
  Check c;
  c.checkHumanName = "1";
  c.checkTechnicalName = "p_x_1";
  c.cloudPrefix = "p";
  c.localCreatedDateTime = DateTime::local(2024, 3, 5, 14, 7, 9, 120);
  // The last two arguments are milliseconds and the microseconds within them: 120 and 456 are
  // written as .120456. With no microseconds, as in the line before, the text stops at .120.
  c.sentToKitchenDateTime = DateTime::utc(2024, 3, 5, 11, 7, 9, 120, 456);
  // A UTC make-until time is written as local wall-clock text of the same instant.
  c.makeUntilDateTime = DateTime::utc(2024, 3, 5, 12, 0);
  const Json j = c.toJson();
  EXPECT_EQ(j["localCreatedDateTime"], "2024-03-05 14:07:09.120");
  EXPECT_EQ(j["sentToKitchenDateTime"], "2024-03-05 11:07:09.120456Z");
  EXPECT_EQ(j["makeUntilDateTime"], "2024-03-05 15:00:00.000");  // Europe/Moscow
  EXPECT_TRUE(j["closedDateTime"].is_null());

  const auto back = Check::fromJson(j, std::nullopt);
  // Equality compares the instant, not the zone: 12:00 UTC went out as 15:00 Moscow time and comes
  // back as a local value that still equals the UTC one.
  EXPECT_EQ(*back->makeUntilDateTime, *c.makeUntilDateTime);
  EXPECT_FALSE(back->makeUntilDateTime->isUtc());
  EXPECT_EQ(*back->sentToKitchenDateTime, *c.sentToKitchenDateTime);
  EXPECT_TRUE(back->sentToKitchenDateTime->isUtc());

  // Other accepted forms: "T", a date alone, a numeric offset (held in UTC).
  Json other = minimalCheck();
  // A single fraction digit is accepted, and 14:07 at +03:00 becomes 11:07 UTC.
  other["createdDateTime"] = "2024-03-05T14:07:09.1+03:00";
  // A date without a time reads as midnight.
  other["closedDateTime"] = "2024-03-05";
  const auto o = Check::fromJson(other, std::nullopt);
  EXPECT_TRUE(o->createdDateTime->isUtc());
  EXPECT_EQ(o->createdDateTime->hour(), 11);
  EXPECT_EQ(o->closedDateTime->hour(), 0);
}

TEST(CheckJson, GiftCentsFlagsAndOptionalKeys) {
  Json j = minimalCheck();
  auto c = Check::fromJson(j, std::nullopt);
  EXPECT_EQ(c->appliedGiftCents, 0);
  // Absent keys follow three patterns here: these flags become false, "current" stays unset and is
  // written as null, and keys such as "appliedDiscounts" are left out of the output altogether.
  EXPECT_EQ(c->online, false);
  EXPECT_EQ(c->deleted, false);
  EXPECT_EQ(c->correctionCheck, false);
  EXPECT_FALSE(c->current.has_value());
  EXPECT_FALSE(c->appliedDiscounts.has_value());
  Json out = c->toJson();
  EXPECT_FALSE(out.contains("appliedGiftCents"));
  EXPECT_FALSE(out.contains("appliedDiscounts"));
  EXPECT_FALSE(out.contains("discountCalculationMode"));
  EXPECT_FALSE(out.contains("onlineOrderTotalCents"));
  EXPECT_TRUE(out["current"].is_null());
  EXPECT_EQ(out["thirdPartyOrder"], false);
  EXPECT_EQ(out["productsOrdered"], Json::array());
  EXPECT_EQ(out["servings"], Json::array());

  // Cents given as a real are cut toward zero, so 12.7 gives 12 and -3.9 gives -3, where rounding
  // down would give -4.
  j["appliedGiftCents"] = 12.7;
  j["onlineOrderTotalCents"] = -3.9;
  // This flag takes text as false and does not fail the read, unlike "deleted" and "current",
  // which refuse a wrong kind.
  j["thirdPartyOrder"] = "true";
  j["_id"] = "ignored";
  c = Check::fromJson(j, QStringLiteral("beside"));
  EXPECT_EQ(c->appliedGiftCents, 12);
  EXPECT_EQ(c->onlineOrderTotalCents, -3);
  EXPECT_EQ(c->thirdPartyOrder, false);
  // The id passed beside the document wins over the "_id" inside it, and it is the one written
  // back.
  EXPECT_EQ(c->id, QStringLiteral("beside"));
  out = c->toJson();
  EXPECT_EQ(out["appliedGiftCents"], 12);
  EXPECT_TRUE(out["appliedGiftCents"].is_number_integer());
  EXPECT_EQ(out["_id"], "beside");
}

TEST(CheckJson, WrongKindsFailTheWholeRead) {
  // Each entry breaks one thing, at the top level or deep inside a list. A single bad element
  // fails the whole read, so a caller never receives a check with some of its lines missing.
  const BadRead cases[] = {
      {"no human name", [](Json& j) { j.erase("checkHumanName"); }},
      {"technical name a number", [](Json& j) { j["checkTechnicalName"] = 5; }},
      {"cloud prefix null", [](Json& j) { j["cloudPrefix"] = nullptr; }},
      {"text key with a number", [](Json& j) { j["comments"] = 1; }},
      {"number key with text", [](Json& j) { j["checkPaidTotal"] = "10"; }},
      {"boolean key with a number", [](Json& j) { j["deleted"] = 1; }},
      {"current with text", [](Json& j) { j["current"] = "true"; }},
      {"gift cents with text", [](Json& j) { j["appliedGiftCents"] = "12"; }},
      {"date-time not text", [](Json& j) { j["closedDateTime"] = 1709636829120; }},
      {"date-time unreadable", [](Json& j) { j["createdDateTime"] = "yesterday"; }},
      {"lines not a list", [](Json& j) { j["productsOrdered"] = Json::object(); }},
      {"line not a map", [](Json& j) { j["productsOrdered"] = Json::array({1}); }},
      {"line without _id", [](Json& j) { j["productsOrdered"] = js(R"([{"name":"x"}])"); }},
      {"line with a bad barcode", [](Json& j) { j["productsOrdered"] = js(R"([{"_id":"a","name":"x","barcodes":[1]}])"); }},
      {"serving without number", [](Json& j) { j["servings"] = js(R"([{"sentToKitchen":true}])"); }},
      {"fiscal group not a map", [](Json& j) { j["fiscalGroups"] = Json::array({"g"}); }},
      {"timing with a numeric _id", [](Json& j) { j["productsDateTimes"] = js(R"([{"_id":1,"name":"x","quantity":1}])"); }},
      {"discount without amount", [](Json& j) { j["appliedDiscount"] = js(R"({"name":"d","type":"reduction"})"); }},
      {"discount list element not a map", [](Json& j) { j["appliedDiscounts"] = Json::array({nullptr}); }},
      {"constructor map a list", [](Json& j) { j["constructorQuantityMap"] = Json::array(); }},
      {"paid groups' certificate cents past 64 bits", [](Json& j) {
         // Both groups have a paidTotal, so both count toward the certificate sum. The first holds
         // the largest signed 64-bit value and one more cent would overflow it; the read itself
         // has to refuse this, not a later call for the total.
         j["fiscalGroups"] = js(R"([{"fiscalGroupNumber":1,"paidTotal":1,"giftCertificateCents":9223372036854775807},
                                     {"fiscalGroupNumber":2,"paidTotal":1,"giftCertificateCents":1}])");
       }},
  };
  for (const auto& c : cases) {
    // A fresh document for each entry keeps one change from leaking into the next case.
    Json j = minimalCheck();
    c.mutate(j);
    EXPECT_THROW(Check::fromJson(j, std::nullopt), JsonReadError) << c.what;
  }
}

TEST(CheckState, PrecedenceAndTexts) {
  struct Case {
    bool deleted, closed, bill, kitchen;
    CheckState state;
    const char* text;
  };
  // Several conditions hold at once in the upper rows, so the order of precedence decides:
  // deleted, closed, bill printed, in kitchen, open. The third row has both a printed bill and a
  // kitchen time and must answer billPrinted.
  const Case cases[] = {
      {true, true, true, true, CheckState::deleted, "Удалён"},
      {false, true, true, true, CheckState::closed, "Закрыт"},
      {false, false, true, true, CheckState::billPrinted, "Выбит пречек"},
      {false, false, false, false, CheckState::open, "Открыт"},
      {false, false, false, true, CheckState::inKitchen, "На кухне"},
  };
  const DateTime t = DateTime::local(2024, 3, 5, 12);
  for (const auto& c : cases) {
    Check check;
    check.deleted = c.deleted;
    if (c.closed) check.closedDateTime = t;
    if (c.bill) check.precheckPrintedDateTime = t;
    if (c.kitchen) check.sentToKitchenDateTime = t.toUtc();
    EXPECT_EQ(check.state(), c.state) << c.text;
    EXPECT_EQ(check.stateText(), QString::fromUtf8(c.text));
  }
}

TEST(CheckCopy, EditingTheCopyNeverChangesTheLiveCheck) {
  const auto live = readCheck(sampleJson("check_full.json"));
  // The text of the whole live check is taken first, so a change that leaks through any written
  // field shows up in the comparison after the edits.
  const std::string before = jsonText(live->toJson());
  const auto copy = live->makeCopy();
  EXPECT_EQ(jsonText(copy->toJson()), before);

  // The edits reach lines, modifiers, options, payment methods and maps, because a copy that
  // cloned just the outer objects would still share the inner ones.
  copy->servings[0]->sentToKitchen = false;
  copy->servings[0]->tablePersonsNumbers->push_back(3);
  copy->productsDateTimes[0]->cancelledQuantity = 2;
  copy->productsDateTimes[0]->modifiers[0]->options[0]->appliedQuantity = 9;
  (*copy->constructorQuantityMap)["1"] = 5;
  copy->productsOrdered[0]->setQuantity(7);
  copy->productsOrdered[0]->modifiers[0]->options[0]->appliedQuantity = 0;
  copy->productsOrdered[0]->appliedDiscount->appliedTotalCents = 1;
  copy->fiscalGroups[0]->paymentMethods->set("cash", 1);
  copy->appliedDiscounts->at(0)->amount = 99;
  copy->appliedDiscount->name = "changed";
  EXPECT_EQ(jsonText(live->toJson()), before);

  EXPECT_NE(copy->servings[0].get(), live->servings[0].get());
  EXPECT_NE(copy->productsDateTimes[0].get(), live->productsDateTimes[0].get());
  EXPECT_NE(copy->constructorQuantityMap.get(), live->constructorQuantityMap.get());
  // Marking-code objects keep their identity on a line copy.
  EXPECT_EQ(copy->productsOrdered[0]->kmCodesObjects[0].get(), live->productsOrdered[0]->kmCodesObjects[0].get());
}

TEST(CheckNew, GeneratedCheckShape) {
  FakeClock clock(DateTime::local(2024, 3, 5, 9, 5, 7, 120, 45).microsecondsSinceEpoch());
  // The clock is a local object handed over by pointer, so it has to be withdrawn before this test
  // returns.
  setClock(&clock);
  auto group = FiscalGroup::generateNewFiscalGroup(QStringLiteral("bu1"), QStringLiteral("7700"), Number(6), Number(1),
                                                   Number(1), std::nullopt, std::nullopt);
  const auto c = Check::generateNewCheck("demo", {group}, QStringLiteral("Иван"), QStringLiteral("s1"),
                                         QStringLiteral("org1"), QStringLiteral("t1"));
  setClock(nullptr);
  // The name is hour, minute and second as two digits each, then the microsecond part without
  // padding: 09, 05, 07 and 45. The 120 milliseconds are not used. One to three trailing digits
  // explain the range of 7 to 9 in the pattern below.
  EXPECT_EQ(c->checkHumanName, "09050745");
  EXPECT_TRUE(QRegularExpression("^\\d{7,9}$").match(c->checkHumanName).hasMatch());
  // The technical name is the prefix, a random version 4 UUID and the creation time in
  // milliseconds. The clock is read again here, which matches only because the fake clock stands
  // still.
  EXPECT_TRUE(QRegularExpression("^demo_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}_" +
                                 QString::number(clock.nowMs()) + "$")
                  .match(c->checkTechnicalName)
                  .hasMatch())
      << c->checkTechnicalName.toStdString();
  EXPECT_EQ(c->schemaVersion, Number(3));
  EXPECT_EQ(c->current, true);
  EXPECT_EQ(c->createdDateTime, c->localCreatedDateTime);
  EXPECT_FALSE(c->createdDateTime->isUtc());
  EXPECT_EQ(c->fiscalGroups.size(), 1u);
  // The check holds the very group it was given, not a copy, so later changes to that group are
  // seen through the check.
  EXPECT_EQ(c->fiscalGroups[0].get(), group.get());
  EXPECT_EQ(c->state(), CheckState::open);
  const Json j = c->toJson();
  EXPECT_EQ(j["schemaVersion"], 3);
  EXPECT_EQ(j["checkOperationNumber"], 0);
  EXPECT_EQ(j["createdDateTime"], "2024-03-05 09:05:07.120045");
  // A generated check has no "online" value and writes null, whereas a check read without the key
  // holds false.
  EXPECT_TRUE(j["online"].is_null());
  EXPECT_EQ(Check::fromJson(j, std::nullopt)->toJson()["current"], true);
}

TEST(CheckTotals, CertificateCentsAndItemMap) {
  Json j = minimalCheck();
  j["appliedGiftCents"] = 700;
  j["appliedCertificate"] = 5;
  j["fiscalGroups"] = js(R"([{"fiscalGroupNumber":1,"giftCertificateCents":300}])");
  auto unpaid = Check::fromJson(j, std::nullopt);
  // Until the check has a paid total, the check's own 700 gift cents count and the group's 300 are
  // ignored. The total adds the applied certificate: 7.00 + 5 = 12.0.
  EXPECT_EQ(unpaid->electronicCertificateCents(), 700);
  EXPECT_DOUBLE_EQ(unpaid->certificatePaymentTotal(), 12.0);
  // With a paid total the sum comes from the fiscal groups instead, and a group counts only once
  // it has its own paidTotal. The result goes from 700 to 0, then to 300 when the group is paid.
  j["checkPaidTotal"] = 100;
  EXPECT_EQ(Check::fromJson(j, std::nullopt)->electronicCertificateCents(), 0);  // group not paid
  j["fiscalGroups"][0]["paidTotal"] = 100;
  EXPECT_EQ(Check::fromJson(j, std::nullopt)->electronicCertificateCents(), 300);

  j["openedById"] = "s1";
  EXPECT_EQ(jsonText(Check::fromJson(j, std::nullopt)->toItemMap()),
            R"({"itemId":"p_x_1","itemName":"1","openedBy":"s1","type":"check"})");
}
