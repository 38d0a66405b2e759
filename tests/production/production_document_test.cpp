// The production record's JSON form, its cloud client against the stand-in,
// and the form's row arithmetic: units, portions and number kinds.

#include "stock/stock_cloud_fixture.h"

#include "cloud/stock_document_endpoints.h"
#include "records/production.h"
#include "services/stock/produced_item_row.h"
#include "services/stock/production_repository.h"
#include "support/fake_clock_drive.h"

#include <qcoro/qcorotask.h>

#include <QUrlQuery>

namespace zelmora::testing {
namespace {

namespace sd = standin::stock_documents;
using stock::ProducedItemRow;
using stock::Production;

// Keys come out in the order the object holds them. The tests compare that order with lists such
// as "_id", "cloudPrefix", "organizationId", which is not alphabetical, so `Json` has to be the
// insertion-ordered kind.
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> out;
  for (const auto& [k, v] : object.items()) out.push_back(k);
  return out;
}

// A consistent row: 2 portions of 150.0 make the 300.0 in "quantity". The real 300.0 beside the
// integer 2 lets tests that compare dumped text notice when a number changes its kind.
Json portionItem() {
  return Json::parse(R"({"itemId":"prep-broth","itemName":"Бульон говяжий","measurementItemId":"mi-g",
    "quantity":300.0,"quantityUnit":"portion","portionQuantity":2,"portionWeight":150.0,"type":"preparation"})");
}

// The id, warehouse and staff id are left unset here, and their keys are still expected in the
// output: an unset field is written as null, not left out.
TEST(ProductionRecord, WritesItsKeysInOrderInUtcAndKeepsTheKindOfEveryNumber) {
  Production p;
  p.cloudPrefix = QStringLiteral("demo");
  p.organizationId = QStringLiteral("demo-org-1");
  p.producedItems = Json::array({portionItem()});
  p.staffName = QStringLiteral("Мария");
  p.createdDateTime = DateTime::local(2024, 3, 5, 10, 30, 0);
  const Json json = p.toJson();
  EXPECT_EQ(keysOf(json), (std::vector<std::string>{"_id", "cloudPrefix", "organizationId", "warehouseId",
                                                     "producedItems", "staffId", "staffName", "createdDateTime"}));
  EXPECT_TRUE(json["_id"].is_null());
  EXPECT_TRUE(json["warehouseId"].is_null());
  // The date was built as local time, so the closing "Z" shows the conversion to UTC, and parsing
  // the text back must give the same moment.
  const QString created = qs(json["createdDateTime"].get<std::string>());
  EXPECT_TRUE(created.endsWith(QStringLiteral("Z"))) << created.toStdString();
  EXPECT_EQ(DateTime::tryParse(created), p.createdDateTime);
  // Checked on the text because JSON numbers 300 and 300.0 compare equal as values. The comma in
  // each search string matters too: `2,` matches neither 2.0 nor 20.
  const std::string text = json.dump();
  EXPECT_NE(text.find(R"("quantity":300.0,)"), std::string::npos) << text;
  EXPECT_NE(text.find(R"("portionQuantity":2,)"), std::string::npos) << text;
  EXPECT_EQ(keysOf(json["producedItems"][0]), keysOf(portionItem())) << "the item maps as given";

  // Read back: the id from the caller, the cost keys of the cloud kept.
  Json row = json;
  // A key that the record did not write itself; reading must carry it through inside the item.
  row["producedItems"][0]["totalItemCost"] = 12.5;
  // The row's own "_id" is null, so "p-1" can only come from the second argument.
  const auto back = Production::fromJson(row, QStringLiteral("p-1"));
  EXPECT_EQ(back->id, QStringLiteral("p-1"));
  EXPECT_EQ(back->createdDateTime, p.createdDateTime);
  EXPECT_EQ(back->producedItems[0]["totalItemCost"], 12.5);
  EXPECT_EQ(back->toString(), QStringLiteral("p-1 (organizationId: demo-org-1, items: ") +
                                  qs(row["producedItems"].dump()) + QStringLiteral(")"));
}

// Of the fields tried here, only the cloud prefix is required. A missing or null date is accepted,
// while a value of the wrong kind makes the whole read fail.
TEST(ProductionRecord, ReadingFailsOnlyOnTheWrongKinds) {
  struct Case {
    const char* name;
    Json row;
    bool reads;
  };
  const Case cases[] = {
      {"no date", Json{{"cloudPrefix", "demo"}}, true},
      {"a null date", Json{{"cloudPrefix", "demo"}, {"createdDateTime", nullptr}}, true},
      {"no cloud prefix", Json{{"organizationId", "o"}}, false},
      {"a date that is not text", Json{{"cloudPrefix", "demo"}, {"createdDateTime", 5}}, false},
      {"items that are not a list", Json{{"cloudPrefix", "demo"}, {"producedItems", "x"}}, false},
      {"not a map", Json::array(), false},
  };
  for (const Case& c : cases) {
    // Stays null both when `fromJson` throws and when it returns null, so either counts as a
    // failed read.
    std::shared_ptr<Production> read;
    try {
      read = Production::fromJson(c.row, std::nullopt);
    } catch (const std::exception&) {
    }
    EXPECT_EQ(read != nullptr, c.reads) << c.name;
    // Only the "no date" row gets this far: the null-date row does contain the key, and the failed
    // rows leave `read` null. A missing date must be written back as null, not replaced by the
    // current time.
    if (read && !c.row.contains("createdDateTime")) {
      EXPECT_TRUE(read->toJson()["createdDateTime"].is_null()) << c.name;
    }
  }
}

class ProductionRepositoryTest : public StockCloudTest {
 protected:
  void SetUp() override {
    StockCloudTest::SetUp();
    sd::resetStockDocuments();
    Json rows = Json::array();
    // Gives p1 at 09:00, p2 at 10:00 and p3 at 11:00 local time on 5 March, each stored as UTC
    // text like the cloud's own documents.
    for (int i = 1; i <= 3; ++i) {
      rows.push_back(Json{{"_id", "p" + std::to_string(i)},
                          {"cloudPrefix", "demo"},
                          {"organizationId", "demo-org-1"},
                          {"producedItems", Json::array({portionItem()})},
                          {"createdDateTime", u8(DateTime::local(2024, 3, 5, 8 + i, 0, 0).toUtc().toIso8601())}});
    }
    // Noon of the day before, which lies outside the period the list test asks for. It brings the
    // stored documents to four.
    rows.push_back(Json{{"_id", "old"}, {"cloudPrefix", "demo"},
                        {"createdDateTime", u8(DateTime::local(2024, 3, 4, 12, 0, 0).toUtc().toIso8601())}});
    sd::setStockDocuments("productionResults", rows);
  }
  void TearDown() override {
    sd::resetStockDocuments();
    StockCloudTest::TearDown();
  }
  QString host() { return mobile.host(); }
};

// Four documents are stored and three must come back: "old" lies before the start of the requested
// day.
TEST_F(ProductionRepositoryTest, TheStateLoadsTheTopBarsPeriodInTheCloudsOrder) {
  const auto loaded = driveOnFakeClock(clock, state->loadProductionList());
  ASSERT_TRUE(loaded);
  EXPECT_FALSE(loaded->cancelled);
  ASSERT_EQ(loaded->value.size(), 3u);
  EXPECT_EQ(loaded->value[0]["_id"], "p1");
  EXPECT_EQ(loaded->value[2]["_id"], "p3");
  EXPECT_EQ(loaded->value[0]["producedItems"][0]["quantity"].dump(), "300.0");

  const auto requests = mobile.http().requestsTo(QStringLiteral("/production"));
  ASSERT_EQ(requests.size(), 1);
  const QUrlQuery& q = requests.front().query;
  // The period travels as wall-clock text without a zone mark, which is why the request must also
  // carry a non-empty deviceTimezone. The end is compared only down to the second, leaving its
  // fraction open.
  EXPECT_EQ(q.queryItemValue(QStringLiteral("startDate"), QUrl::FullyDecoded), QStringLiteral("2024-03-05 00:00:00.000"));
  EXPECT_TRUE(q.queryItemValue(QStringLiteral("endDate"), QUrl::FullyDecoded).startsWith(QStringLiteral("2024-03-05 23:59:59")));
  EXPECT_FALSE(q.queryItemValue(QStringLiteral("deviceTimezone")).isEmpty());
}

// Whatever goes wrong, the caller gets a list with nothing in it, so callers of this load cannot
// tell a failure from a day without production.
TEST_F(ProductionRepositoryTest, AFailedOrOddListAnswerIsAnEmptyList) {
  struct Case {
    const char* name;
    std::optional<sd::StockDocumentFault> fault;
    std::optional<Json> body;
  };
  const Case cases[] = {
      {"HTTP 500", sd::StockDocumentFault{.status = 500}, std::nullopt},
      {"no connection", sd::StockDocumentFault{.dropConnection = true}, std::nullopt},
      {"an empty list", std::nullopt, Json{{"statusCode", 200}, {"productionResults", Json::array()}}},
      {"no list", std::nullopt, Json{{"statusCode", 200}}},
      {"not a list", std::nullopt, Json{{"statusCode", 200}, {"productionResults", "none"}}},
  };
  for (const Case& c : cases) {
    sd::resetStockDocuments();
    if (c.fault) sd::setStockDocumentFault(QStringLiteral("/production"), *c.fault);
    if (c.body) mobile.route("GET", QStringLiteral("/production"), standin::jsonAnswer(*c.body));
    stock::ProductionRepository repository;
    // The end of the period is passed before its start: 23:59:59 first, then midnight of the same
    // day.
    const auto list = driveOnFakeClock(clock, repository.loadProductionListByToken(
                                                  host(), DateTime::local(2024, 3, 5, 23, 59, 59), DateTime::local(2024, 3, 5)));
    ASSERT_TRUE(list) << c.name;
    EXPECT_TRUE(list->empty()) << c.name;
  }
}

TEST_F(ProductionRepositoryTest, ProduceIsTrueOnlyForAStatusCodeOf200) {
  Production p;
  p.cloudPrefix = QStringLiteral("demo");
  p.organizationId = QStringLiteral("demo-org-1");
  p.producedItems = Json::array({portionItem()});
  p.createdDateTime = DateTime::local(2024, 3, 5, 10, 0, 0);
  stock::ProductionRepository repository;
  EXPECT_EQ(driveOnFakeClock(clock, repository.produce(host(), p)), true);
  const auto posted = sd::postedBodies(QStringLiteral("/production"));
  ASSERT_EQ(posted.size(), 1u);
  // The record is wrapped: the body has the single key "production" and nothing beside it.
  EXPECT_EQ(keysOf(posted[0]), std::vector<std::string>{"production"});
  EXPECT_EQ(posted[0]["production"].dump(), p.toJson().dump()) << "the record's keys in order, numbers as held";
  // Three documents of the day, "old" and the one just posted make five.
  EXPECT_EQ(sd::stockDocuments("productionResults").size(), 5u) << "stored beside the four";

  struct Case {
    const char* name;
    int status;
    const char* body;
    bool produced;
  };
  // Both levels must agree: a 200 in the body does not rescue an HTTP 500, and HTTP 200 does not
  // rescue a body without the code. The code must be a number equal to 200, so 200.0 passes and
  // the text "200" does not.
  const Case cases[] = {
      {"statusCode 400 under 200", 200, R"({"statusCode":400})", false},
      {"no statusCode", 200, R"({"ok":true})", false},
      {"the text 200", 200, R"({"statusCode":"200"})", false},
      {"200 written as a real", 200, R"({"statusCode":200.0})", true},
      {"not JSON", 200, "ok", false},
      {"HTTP 500", 500, R"({"statusCode":200})", false},
  };
  for (const Case& c : cases) {
    mobile.route("POST", QStringLiteral("/production"), standin::HttpAnswer::json(QByteArray(c.body), c.status));
    EXPECT_EQ(driveOnFakeClock(clock, repository.produce(host(), p)), c.produced) << c.name;
  }
}

// ---- the form's rows ---------------------------------------------------------------------------

stock::ProducedItemUnits demoUnits() {
  stock::ProducedItemUnits u;
  u.gramId = QStringLiteral("mi-g");
  u.pieceId = QStringLiteral("mi-pcs");
  // Only "prep-600" has a portion weight, 600.0 / 4 = 150.0. For any other id the empty result
  // means that the item cannot be counted in portions.
  u.preparationPortionWeight = [](const QString& id) -> std::optional<double> {
    if (id == QStringLiteral("prep-600")) return 600.0 / 4;
    return std::nullopt;
  };
  return u;
}

// Holds only what identifies the item. Quantity, unit and portion fields are left for the row to
// fill in.
Json picked(const char* id, const char* name, const char* type) {
  return Json{{"itemId", id}, {"itemName", name}, {"type", type}};
}

// The steps build on one row, so their order matters: each expectation depends on the amounts left
// by the step before.
TEST(ProducedItemRowTest, APreparationInPortionsKeepsIntegersAndRealsAsTheyCome) {
  ProducedItemRow row;
  row.pick(picked("prep-600", "Заготовка", "preparation"), demoUnits());
  EXPECT_EQ(row.measurementItemId, QStringLiteral("mi-g")) << "a preparation is counted in grams";
  row.quantityChanged(stock::readProducedQuantity(QStringLiteral("450")));
  EXPECT_EQ(row.quantity.dump(), "450");
  row.measurementItemChanged(QStringLiteral("portion"), demoUnits());
  // 450 g / 150.0 g = 3.0. The typed 450 was an integer, but dividing by a real weight gives a
  // real, and the field shows it as such.
  EXPECT_EQ(row.portionQuantity.dump(), "3.0");
  EXPECT_EQ(row.quantityText(), QStringLiteral("3.0"));
  // With portions chosen, the typed number counts portions: 2 is kept as an integer, and the grams
  // follow as 2 * 150.0 = 300.0.
  row.quantityChanged(stock::readProducedQuantity(QStringLiteral("2")));
  const Json map = row.toMap();
  EXPECT_EQ(map.dump(),
            R"({"itemId":"prep-600","itemName":"Заготовка","measurementItemId":"mi-g","quantity":300.0,)"
            R"("quantityUnit":"portion","portionQuantity":2,"portionWeight":150.0,"type":"preparation"})");
  // Going back to grams clears the portion unit and count but keeps the 300.0 g and the weight, so
  // portions can be chosen again without picking the item anew.
  row.measurementItemChanged(QStringLiteral("mi-g"), demoUnits());
  EXPECT_EQ(row.toMap()["quantityUnit"], nullptr);
  EXPECT_EQ(row.toMap()["portionQuantity"], nullptr);
  EXPECT_EQ(row.toMap()["quantity"].dump(), "300.0");
  EXPECT_EQ(row.toMap()["portionWeight"].dump(), "150.0");
  EXPECT_EQ(row.quantityText(), QStringLiteral("300.0"));

  // Another item keeps the amount, drops the portions and takes its own unit.
  row.measurementItemChanged(QStringLiteral("portion"), demoUnits());
  // Picked while the row is in portions, so the pick itself has to end the portion mode and drop
  // the old item's weight.
  row.pick(picked("prod-01", "Борщ", "product"), demoUnits());
  EXPECT_EQ(row.measurementItemId, QStringLiteral("mi-pcs"));
  EXPECT_EQ(row.quantity.dump(), "300.0");
  EXPECT_FALSE(row.inPortions());
  EXPECT_TRUE(row.portionWeight.is_null());
  // No portions without a portion weight: nothing changes.
  row.measurementItemChanged(QStringLiteral("portion"), demoUnits());
  EXPECT_FALSE(row.inPortions());
}

TEST(ProducedItemRowTest, TypedTextsAndRowValidity) {
  struct Read {
    const char* text;
    const char* number;
  };
  // A comma works as the decimal point, a trailing point already makes the number real (2.0), and
  // leading zeros are dropped. Empty or non-numeric text gives null, not 0.
  const Read reads[] = {{"2", "2"}, {"2,5", "2.5"}, {"2.", "2.0"}, {"007", "7"}, {"", "null"}, {"abc", "null"}};
  for (const Read& r : reads)
    EXPECT_EQ(stock::readProducedQuantity(QString::fromUtf8(r.text)).dump(), r.number) << r.text;

  // The variants below each spoil one field of this row, so a failing case points at a single
  // rule.
  const Json complete = portionItem();
  Json zero = complete;
  zero["quantity"] = 0;
  Json emptied = complete;
  emptied["quantity"] = nullptr;
  Json noUnit = complete;
  noUnit["measurementItemId"] = nullptr;
  Json noName = complete;
  noName["itemName"] = "";
  // Built from the zero row, so it is both hidden and incomplete. That shows hidden rows are
  // skipped before completeness is judged.
  Json removed = zero;
  removed["hidden"] = true;
  struct Case {
    const char* name;
    std::vector<Json> rows;
    bool valid;
  };
  // Validity needs at least one row that is not hidden, and every such row complete. One bad
  // visible row spoils a form that also has a good one.
  const Case cases[] = {
      {"one complete row", {complete}, true},
      {"no rows", {}, false},
      {"every row removed", {removed}, false},
      {"a removed incomplete row beside a complete one", {removed, complete}, true},
      {"a quantity of 0", {complete, zero}, false},
      {"an emptied quantity", {emptied}, false},
      {"no unit", {noUnit}, false},
      {"an empty name", {noName}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(stock::producedRowsValid(c.rows), c.valid) << c.name;
  EXPECT_EQ(stock::producedItemsToSend({removed, complete}), Json::array({complete}));

  // An emptied field on a portion row leaves no quantity and shows nothing.
  ProducedItemRow row = ProducedItemRow::fromMap(complete);
  // Reading empty text gives null, and on a portion row that must clear the quantity too; a
  // leftover 300.0 would let the row still pass as complete.
  row.quantityChanged(stock::readProducedQuantity(QString()));
  EXPECT_TRUE(row.quantity.is_null());
  EXPECT_EQ(row.quantityText(), QString());
  EXPECT_FALSE(stock::producedRowComplete(row.toMap()));
}

TEST(ProducedItemRowTest, AListedDocumentIsTheSentOneBySecondStaffOrganizationAndItems) {
  const Json sent{{"cloudPrefix", "demo"}, {"organizationId", "o1"}, {"staffId", "s1"},
                  {"producedItems", Json::array({portionItem()})}, {"createdDateTime", "2024-03-05T07:00:00.000Z"}};
  // The listed copy differs only in ways that must not matter: an added id, an added item cost and
  // 400 ms, which stays within the same second as the sent 07:00:00.
  Json listed = sent;
  listed["_id"] = "x";
  listed["producedItems"][0]["totalItemCost"] = 3;
  listed["createdDateTime"] = "2024-03-05T07:00:00.400Z";
  EXPECT_TRUE(stock::sameProduction(listed, sent));
  for (const char* key : {"organizationId", "staffId"}) {
    Json other = listed;
    other[key] = "other";
    EXPECT_FALSE(stock::sameProduction(other, sent)) << key;
  }
  Json otherItems = listed;
  // Starts from the copy that matches, so the portion count, 3 against 2, is the only reason for
  // the mismatch.
  otherItems["producedItems"][0]["portionQuantity"] = 3;
  EXPECT_FALSE(stock::sameProduction(otherItems, sent));
}

}  // namespace
}  // namespace zelmora::testing
