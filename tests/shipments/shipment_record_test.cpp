// The shipment record's reading and writing, its derived values, and the
// repository's GET /shipment against the cloud stand-in.

#include "stock/stock_cloud_fixture.h"

#include "cloud/shipment_endpoints.h"
#include "records/shipment.h"
#include "services/shipments/shipments_repository.h"
#include "support/fake_clock_drive.h"
#include "support/signed_in_admin.h"

#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using stock::Shipment;
namespace sh = standin::shipments;

// The row sets paidFromKassa, paid, sentToBank, doNotSendTo1C and overdue to true, and mixes value
// types, such as a number in paymentNumber. It leaves out businessUnitId,
// shipmentDeliveryIncludedInTotal, recognitionResultId and paymentDate. The tests below rely on
// those gaps, so a key added here changes what they check.
Json fullRow() {
  return Json{{"_id", "s1"},
              {"cloudPrefix", "demo"},
              {"documentNumber", "ТН-1"},
              {"paymentNumber", 7781},
              {"organizationId", "demo-org-1"},
              {"warehouseId", "demo-wh-bar"},
              {"staffId", "demo-staff-manager"},
              {"staffName", "Мария"},
              {"shipmentDate", "2024-03-05T11:07:00.000Z"},
              {"updatedDate", "2024-03-05 12:00:00.250"},
              {"ingredients", Json::array({Json{{"ingredientName", "Капуста"}, {"quantity", 2}, {"hidden", false}}})},
              {"shipmentTotal", 100},
              {"shipmentNds", 16.67},
              {"shipmentDeliveryCost", 10.5},
              {"recognitionOperationNumber", 17},
              {"paidFromKassa", true},
              {"paid", true},
              {"sentToBank", true},
              {"doNotSendTo1C", true},
              {"overdue", true},
              {"staffCreatedName", "Анна"}};
}

TEST(ShipmentRecord, WritingKeepsThePaymentFlagsAndDropsWhatTheCloudSets) {
  const auto s = Shipment::fromRow(fullRow());
  EXPECT_EQ(s->id, u"s1"_qs);
  EXPECT_EQ(s->paymentNumber, u"7781"_qs) << "the text form of any value";
  EXPECT_EQ(s->recognitionOperationNumber, u"17"_qs);
  EXPECT_TRUE(s->sentToBank && s->doNotSendTo1C && s->overdue);
  EXPECT_EQ(s->staffCreatedName, u"Анна"_qs);
  EXPECT_TRUE(s->shipmentDeliveryIncludedInTotal) << "absent reads true";
  EXPECT_EQ(s->businessUnitId, QString()) << "absent reads empty";

  const Json written = s->toJson();
  // The keys are compared as an ordered list, so a key written in another place fails the test
  // just as a missing one does.
  std::vector<std::string> keys;
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{
                      "_id", "cloudPrefix", "documentNumber", "paymentNumber", "organizationId", "warehouseId",
                      "businessUnitId", "counteragentId", "shipmentCategoryId", "staffId", "staffName", "shipmentDate",
                      "updatedDate", "ingredients", "shipmentTotal", "shipmentNds", "shipmentDeliveryCost",
                      "shipmentDeliveryIncludedInTotal", "recognitionResultId", "recognitionOperationNumber",
                      "paidFromKassa", "paid"}))
      << "no sentToBank, doNotSendTo1C, overdue, staffCreatedName; no unset paymentDate";
  EXPECT_EQ(written["paid"], true);
  EXPECT_EQ(written["paidFromKassa"], true);
  // The two dates follow different rules: the shipment date gets a space in place of its T and
  // keeps the Z, while the updated date is written with no Z.
  EXPECT_EQ(written["shipmentDate"], "2024-03-05 11:07:00.000Z");
  EXPECT_EQ(written["updatedDate"], "2024-03-05 12:00:00.250") << "every Z removed";
  EXPECT_EQ(written["shipmentTotal"], Json(100)) << "amounts as sent";
  EXPECT_EQ(written["recognitionResultId"], Json());
  EXPECT_EQ(written["ingredients"], fullRow()["ingredients"]);

  // Read again, the same record: an unset shipment date is the text "null", a set payment date UTC ISO text.
  Json row = fullRow();
  row.erase("shipmentDate");
  // 15:30 at +03:00 is 12:30 UTC, so the text expected below shows that the offset is applied and
  // not just cut off.
  row["paymentDate"] = "2024-03-05T15:30:00+03:00";
  const Json again = Shipment::fromRow(row)->toJson();
  EXPECT_EQ(again["shipmentDate"], "null");
  EXPECT_EQ(again["paymentDate"], "2024-03-05T12:30:00.000Z");
  EXPECT_EQ(again.items().begin().key(), "_id");
  // A payment date that is set comes after every other key; one that is not set leaves no key at
  // all, as the list above shows.
  EXPECT_EQ((--again.end()).key(), "paymentDate");
}

TEST(ShipmentRecord, WhatFailsTheReadingAndWhatReadsAsNone) {
  struct Case {
    const char* name;
    const char* key;
    Json value;  // null: the key removed
    // True when fromRow() must throw; false when the row must still be read, with no payment date.
    bool fails;
  };
  const Case cases[] = {
      {"no cloudPrefix", "cloudPrefix", nullptr, true},
      {"an organization id that is not a text", "organizationId", 5, true},
      {"a malformed shipment date", "shipmentDate", "05.03.2024", true},
      {"a malformed updated date", "updatedDate", "yesterday", true},
      {"a total that is not a number", "shipmentTotal", "100", true},
      {"a malformed payment date", "paymentDate", "soon", false},
      {"an empty payment date", "paymentDate", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json row = fullRow();
    if (c.value.is_null()) row.erase(c.key);
    else row[c.key] = c.value;
    if (c.fails) {
      EXPECT_THROW(Shipment::fromRow(row), JsonReadError);
    } else {
      // Only paymentDate is looked at here, and fullRow() has none. A tolerated case for another
      // key would pass without that key being checked.
      EXPECT_FALSE(Shipment::fromRow(row)->paymentDate);
    }
  }
}

TEST(ShipmentRecord, TheDocumentTotalAndTheStatusLabel) {
  struct Total {
    // A null in total or delivery goes into the row as a null value, whereas a null in included
    // leaves its key out.
    Json total;
    Json delivery;
    Json included;  // null: the key left out
    double expected;
  };
  // The double nearest to 1.005 lies just below it, and 1.005 * 100 gives 100.49999999999999, so
  // plain rounding would end at 1.00. The expected 1.01 asks for rounding of the decimal figure.
  // The other rows show that the delivery is added unless the flag is false (370 + 31.25 = 401.25,
  // else 370) and that a null total counts as 0.
  const Total totals[] = {{1.005, nullptr, nullptr, 1.01},
                          {370.0, 31.25, nullptr, 401.25},
                          {370.0, 31.25, true, 401.25},
                          {370.0, 31.25, false, 370.0},
                          {nullptr, 12, nullptr, 12.0}};
  for (const Total& c : totals) {
    Json row{{"cloudPrefix", "demo"}, {"organizationId", "o"}, {"shipmentTotal", c.total}, {"shipmentDeliveryCost", c.delivery}};
    if (!c.included.is_null()) row["shipmentDeliveryIncludedInTotal"] = c.included;
    EXPECT_EQ(Shipment::fromJson(row, u"x"_qs)->documentTotal(), c.expected) << jsonText(row);
  }
  struct Status {
    bool overdue, paidFromKassa, paid, sentToBank;
    const char* label;
  };
  // The values stand in the order of the struct: overdue, paidFromKassa, paid, sentToBank. The
  // first three rows set two flags at once to fix the precedence: overdue beats the bank, but a
  // payment, from the till or not, beats overdue.
  const Status statuses[] = {{true, false, false, true, "Оплата просрочена"}, {true, true, false, false, "Оплачена из кассы"},
                             {true, false, true, false, "Оплачена"},          {false, false, false, true, "В банке"},
                             {false, false, false, false, "Создана"}};
  for (const Status& c : statuses) {
    Shipment s;
    s.overdue = c.overdue;
    s.paidFromKassa = c.paidFromKassa;
    s.paid = c.paid;
    s.sentToBank = c.sentToBank;
    EXPECT_EQ(s.statusLabel(), QString::fromUtf8(c.label));
  }
}

class ShipmentsRepositoryTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    sh::resetShipments(QDateTime::fromMSecsSinceEpoch(clock.nowMs()));
  }
  void TearDown() override {
    sh::resetShipments();
    StockCloudTest::TearDown();
  }
  std::optional<stock::ShipmentList> load(std::optional<QString> staffId) {
    const DateTime start = state->getTopMenuSelectedDateTimeBegin();
    const DateTime end = state->getTopMenuSelectedDateTimeEnd();
    // The end of the period goes first and its start last. Both are DateTime, so a swap would
    // compile and ask for the wrong period.
    return runTask(repository.loadShipmentsByToken(state->getCloudApiUrl(), end, std::move(staffId), start));
  }
  stock::ShipmentsRepository repository;
};

TEST_F(ShipmentsRepositoryTest, ReadsTheDaysShipmentsAsksForTheStaffMemberAndFailsOnAMalformedBody) {
  const auto all = load(u"demo-staff-manager"_qs);
  ASSERT_TRUE(all);
  ASSERT_EQ(all->size(), 5u);
  EXPECT_EQ(all->front()->id, u"demo-sh-overdue"_qs);
  EXPECT_EQ(all->front()->ingredients.size(), 3u);
  auto queries = sh::shipmentQueries();
  ASSERT_EQ(queries.size(), 1u);
  EXPECT_EQ(queries[0]["staffId"], "demo-staff-manager");
  EXPECT_TRUE(queries[0].contains("deviceTimezone"));
  EXPECT_EQ(queries[0]["startDate"], u8(state->getTopMenuSelectedDateTimeBegin().toLocal().toText()));

  ASSERT_TRUE(load(std::nullopt));
  EXPECT_FALSE(sh::shipmentQueries().back().contains("staffId")) << "only when given";

  // A refusal or another status reads as no shipments.
  for (const sh::ShipmentsFault fault : {sh::ShipmentsFault{.statusCode = 500}, sh::ShipmentsFault{.status = 403}}) {
    sh::setShipmentsFault(fault);
    const auto none = load(std::nullopt);
    // The optional must hold a list, and that list must be empty: an error status is neither an
    // exception nor a missing result.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
  }
  sh::setShipmentsFault({.malformed = true});
  EXPECT_THROW(load(std::nullopt), JsonReadError);
  // The fault is cleared first, so the next throw can only come from the row itself, whose
  // organizationId is a number.
  sh::setShipmentsFault({});
  Json rows = Json::array({Json{{"_id", "bad"}, {"cloudPrefix", "demo"}, {"organizationId", 1}}});
  sh::setShipments(rows);
  EXPECT_THROW(load(std::nullopt), JsonReadError) << "a shipment that cannot be read fails the whole load";
}

}  // namespace
}  // namespace zelmora::testing
