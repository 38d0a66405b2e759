// The rows, the date window and the validity of the transfer and realization
// forms, and how a create answer is told apart, without widgets.

#include "records/measurement_item.h"
#include "services/stock/stock_document_form.h"
#include "services/stock/stock_document_submission.h"
#include "services/stock/stock_item_row.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <map>

namespace zelmora::testing {
namespace {

using stock::StockItemRow;

// The weight is the unit's size in the root unit. With the gram at 1, a kilogram is 1000 and a
// milligram 0.001, so a gram amount divided by the weight gives the amount in that unit. Names go
// through UTF-8 because the tests pass Cyrillic ones; ids are plain ASCII.
std::shared_ptr<sales::MeasurementItem> unit(const char* id, const char* name, double weight) {
  auto m = std::make_shared<sales::MeasurementItem>();
  m->id = QString::fromLatin1(id);
  m->name = QString::fromUtf8(name);
  m->weightInRoot = sales::Number(weight);
  return m;
}

// Owns the three units and builds the lookups that the row and form code take. The id lookup from
// get() holds a raw pointer to this object, so a Units must outlive what it returned; the tests
// keep theirs in a local or a fixture member.
struct Units {
  std::map<QString, std::shared_ptr<sales::MeasurementItem>> byId{
      {"mi-g", unit("mi-g", "гр", 1)}, {"mi-kg", unit("mi-kg", "кг", 1000)}, {"mi-mg", unit("mi-mg", "мг", 0.001)}};
  stock::StockRowUnits get() const {
    const auto* self = this;
    // An id outside the map gives null rather than an exception, as at() would throw. The
    // "mi-gone" row of the validity table depends on this.
    return {[self](const QString& id) {
              const auto it = self->byId.find(id);
              return it == self->byId.end() ? nullptr : it->second;
            },
            byId.at("mi-g"),
            [](const QString& id) -> std::optional<double> {
              // Only the broth has a portion weight. The empty answer for other ids is what makes
              // a switch to portions fail for beef.
              if (id == u"prep-broth") return 250.0;
              return std::nullopt;
            }};
  }
};

Json ingredientItem() {
  return Json{{"measurementItemId", "mi-g"}, {"itemId", "ing-beef"}, {"itemName", "Говядина"},
              {"costsPerOrganization", {{"demo-org-1", 0.4}}}, {"type", "ingredient"}};
}
// Unlike the ingredient, this item names no measurement unit, so pick() has to supply one; the
// tests expect grams.
Json preparationItem() {
  return Json{{"itemId", "prep-broth"}, {"itemName", "Бульон"}, {"costsPerOrganization", {{"demo-org-1", 0.35}}},
              {"type", "preparation"}};
}

// A comma and a point both work as the decimal separator, and a trailing point is accepted. A
// sign, a second separator, letters or a lone separator leave no quantity at all instead of a
// partly parsed number.
TEST(StockItemRowTest, QuantityTextTable) {
  struct Case {
    const char* text;
    std::optional<double> quantity;
  } const cases[] = {
      {"2,5", 2.5}, {"2.5", 2.5}, {"3", 3.0}, {"3.", 3.0}, {"", std::nullopt}, {",", std::nullopt},
      {"1,2,3", std::nullopt}, {"-1", std::nullopt}, {"abc", std::nullopt},
  };
  const Units units;
  for (const Case& c : cases) {
    // A fresh row for each text, so a rejected one cannot pass or fail on a quantity left by the
    // case before.
    StockItemRow row;
    row.pick(ingredientItem(), units.get());
    row.quantityChanged(QString::fromUtf8(c.text));
    EXPECT_EQ(row.quantity, c.quantity) << c.text;
    const Json map = row.toMap();
    // An emptied field is no quantity: the map says null, never 1 or 0.
    if (!c.quantity) {
      EXPECT_TRUE(map["quantity"].is_null()) << c.text;
    }
  }
}

// Follows one broth row through grams, portions, kilograms and back to portions. The steps build
// on each other, so changing a number early on changes the expectations after it.
TEST(StockItemRowTest, PortionsDeriveFromGramsAndOtherUnitsNeverConvert) {
  const Units units;
  StockItemRow row;
  row.pick(preparationItem(), units.get());
  EXPECT_EQ(row.measurementItemId, QStringLiteral("mi-g")) << "a preparation is counted in grams";
  row.quantityChanged(QStringLiteral("500"));
  // The result is the text the quantity field should now show, and an empty result means the
  // change was not made. Here 500 g at 250 g a portion gives 2 portions.
  const std::optional<QString> shown = row.measurementItemChanged(QStringLiteral("portion"), units.get());
  ASSERT_TRUE(shown);
  EXPECT_EQ(*shown, QStringLiteral("2.0"));
  EXPECT_EQ(row.portionQuantity, 2.0);
  EXPECT_EQ(row.portionWeight, 250.0);
  EXPECT_EQ(row.quantityUnit, QStringLiteral("portion"));
  // The row stays in grams underneath; being in portions is marked by quantityUnit alone.
  EXPECT_EQ(row.measurementItemId, QStringLiteral("mi-g"));
  // While the row is in portions the typed number counts portions, and the quantity follows in
  // grams: 3 x 250 = 750.
  row.quantityChanged(QStringLiteral("3"));
  EXPECT_EQ(row.quantity, 750.0);
  EXPECT_EQ(row.portionQuantity, 3.0);
  // Kilograms keep the number as it stands.
  EXPECT_EQ(row.measurementItemChanged(QStringLiteral("mi-kg"), units.get()), QStringLiteral("750.0"));
  // Leaving portions carries over the gram figure 750, not the 3 portions, and it is not divided
  // by 1000: the row now means 750 kg.
  EXPECT_EQ(row.quantity, 750.0);
  EXPECT_FALSE(row.quantityUnit);
  EXPECT_FALSE(row.portionQuantity);
  EXPECT_EQ(row.measurementItemId, QStringLiteral("mi-kg"));
  // An ingredient has no portions: the row stays as it is.
  StockItemRow beef;
  beef.pick(ingredientItem(), units.get());
  beef.quantityChanged(QStringLiteral("4"));
  EXPECT_FALSE(beef.measurementItemChanged(QStringLiteral("portion"), units.get()));
  EXPECT_FALSE(beef.quantityUnit);
  EXPECT_EQ(beef.quantity, 4.0);
  // An emptied field in portions leaves no grams behind.
  row.measurementItemChanged(QStringLiteral("portion"), units.get());
  row.quantityChanged(QString());
  EXPECT_FALSE(row.quantity);
  EXPECT_FALSE(row.portionQuantity);
}

TEST(StockItemRowTest, PickKeepsQuantityAndMapRoundTrips) {
  const Units units;
  StockItemRow row;
  row.pick(preparationItem(), units.get());
  row.quantityChanged(QStringLiteral("500"));
  row.measurementItemChanged(QStringLiteral("portion"), units.get());
  // The row was showing 2 portions of broth. Picking an ingredient drops the portions, so the
  // field falls back to the quantity beneath them, 500, now counted in the new item's unit.
  EXPECT_EQ(row.pick(ingredientItem(), units.get()), QStringLiteral("500.0")) << "the typed quantity stays";
  EXPECT_FALSE(row.portionQuantity);
  EXPECT_FALSE(row.portionWeight);
  EXPECT_EQ(row.measurementItemId, QStringLiteral("mi-g"));
  const Json map = row.toMap();
  std::vector<std::string> keys;
  for (const auto& [k, v] : map.items()) keys.push_back(k);
  // The comparison covers order as well as names, so it relies on Json keeping insertion order.
  // The portion keys are expected although the row has no portions at this point: unset fields
  // still appear in the map.
  EXPECT_EQ(keys, (std::vector<std::string>{"itemId", "itemName", "measurementItemId", "quantity", "quantityUnit",
                                            "portionQuantity", "portionWeight", "maximumQuantity",
                                            "costsPerOrganization", "type"}));
  EXPECT_EQ(map["costsPerOrganization"], ingredientItem()["costsPerOrganization"]);
  // A kept portion row starts with its portions in the field, as they were typed.
  const Json kept{{"itemId", "prep-broth"}, {"itemName", "Бульон"}, {"type", "preparation"}, {"measurementItemId", "mi-g"},
                  {"quantity", 750.0}, {"quantityUnit", "portion"}, {"portionQuantity", 3.0}, {"portionWeight", 250.0}};
  QString shown;
  // fromMap() hands back the field's text through its second argument. For a row in portions that
  // is the portion count 3, while the quantity stays at 750 g.
  const StockItemRow back = StockItemRow::fromMap(kept, &shown);
  EXPECT_EQ(shown, QStringLiteral("3"));
  EXPECT_EQ(back.quantity, 750.0);
  EXPECT_TRUE(back.inPortions());
  // A kept quantity reads back as typed: no ".0" on a whole one, the digits of a fraction.
  const struct {
    double quantity;
    const char* shown;
  } typed[] = {{500.0, "500"}, {2.5, "2.5"}, {0.125, "0.125"}, {1000000.0, "1000000"}};
  for (const auto& c : typed) {
    QString field;
    StockItemRow::fromMap(Json{{"itemId", "ing-beef"}, {"measurementItemId", "mi-g"}, {"quantity", c.quantity}}, &field);
    EXPECT_EQ(field, QString::fromLatin1(c.shown)) << c.quantity;
  }
}

TEST(StockItemRowTest, AvailabilityInTheRowsUnit) {
  const Units units;
  // Beef is listed under both ingredients and preparations with different amounts, so the result
  // shows which list was read: 2500 g for the row, 7 g for the form.
  const Json report{{"ingredients", Json::array({{{"ingredientId", "ing-beef"}, {"latestQuantity", 2500}}})},
                    {"preparations", Json::array({{{"ingredientId", "ing-beef"}, {"latestQuantity", 7}},
                                                  {{"ingredientId", "prep-broth"}, {"latestQuantity", 2000}}})}};
  const stock::WarehouseReportIndex index(report);
  StockItemRow row;
  row.pick(ingredientItem(), units.get());
  row.measurementItemChanged(QStringLiteral("mi-kg"), units.get());
  row.quantityChanged(QStringLiteral("3"));
  // 2500 g / 1000 = 2.5 kg.
  EXPECT_DOUBLE_EQ(stock::stockRowAvailability(row.toMap(), &index, units.get()), 2.5) << "the row reads its own type's list";
  EXPECT_GT(*row.quantity, stock::stockRowAvailability(row.toMap(), &index, units.get())) << "red at 3";
  // The form reads the last entry of both lists.
  EXPECT_DOUBLE_EQ(stock::stockFormAvailability(QStringLiteral("ing-beef"), QStringLiteral("mi-g"), &index, units.get()), 7);
  // The same 7 g in milligrams: 7 / 0.001 = 7000.
  EXPECT_DOUBLE_EQ(stock::stockFormAvailability(QStringLiteral("ing-beef"), QStringLiteral("mi-mg"), &index, units.get()), 7000);
  // No report counts as nothing available, not as no limit. The failed report below, which has an
  // error and no lists, ends the same way.
  EXPECT_EQ(stock::stockRowAvailability(row.toMap(), nullptr, units.get()), 0);
  const stock::WarehouseReportIndex failed(Json{{"error", "CONNECTION_ERROR"}});
  EXPECT_EQ(stock::stockFormAvailability(QStringLiteral("ing-beef"), QStringLiteral("mi-kg"), &failed, units.get()), 0);
}

TEST(StockDocumentDateTest, PickerTable) {
  // A fixed noon keeps the table independent of the day the test runs. 12:01 on the same day is
  // therefore already in the future.
  const DateTime now = DateTime::local(2024, 3, 5, 12, 0, 0);
  struct Case {
    QDate day;
    const char* hour;
    const char* minute;
    std::optional<DateTime> reported;
  } const cases[] = {
      {QDate(2024, 3, 5), "11", "30", DateTime::local(2024, 3, 5, 11, 30)},
      {QDate(2024, 3, 5), "24", "0", std::nullopt},
      {QDate(2024, 3, 5), "10", "60", std::nullopt},
      {QDate(2024, 3, 5), "", "5", std::nullopt},
      {QDate(2024, 3, 5), "12", "01", std::nullopt},  // later than now
      {QDate(2024, 3, 4), "23", "59", DateTime::local(2024, 3, 4, 23, 59)},
      {QDate(2023, 3, 5), "12", "0", std::nullopt},  // 366 days back: 2024 is a leap year
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stock::stockPickerDateTime(c.day, QString::fromLatin1(c.hour), QString::fromLatin1(c.minute), now),
              c.reported)
        << c.day.toString().toStdString() << " " << c.hour << ":" << c.minute;
  }
  EXPECT_TRUE(stock::stockDocumentDateValid(now, now));
  // 365 x 86,400 s = 31,536,000 s. Both ends of the window are inclusive: now itself passes, as
  // does this oldest moment, while one second further back or one millisecond ahead fails.
  EXPECT_TRUE(stock::stockDocumentDateValid(now.addSeconds(-31'536'000), now)) << "365 days back exactly";
  EXPECT_FALSE(stock::stockDocumentDateValid(now.addSeconds(-31'536'001), now));
  EXPECT_FALSE(stock::stockDocumentDateValid(now.addMilliseconds(1), now));
}

class StockFormValidityTest : public ::testing::Test {
 protected:
  // The quantity is a Json so that a case can pass null, the form an emptied field takes in the
  // map.
  Json row(const char* id, Json quantity, const char* unitId = "mi-g") {
    return Json{{"itemId", id}, {"itemName", "Говядина"}, {"measurementItemId", unitId}, {"quantity", quantity},
                {"type", "ingredient"}};
  }
  // Fills in facts that are valid apart from what a case varies: the date is an hour before now
  // and both warehouses are set. The facts point at the rows parameter, which lives until the
  // check returns.
  bool valid(std::vector<Json> rows, bool negative = false, const char* target = "wh-2") {
    stock::StockFormFacts f;
    f.date = DateTime::local(2024, 3, 5, 11, 0);
    f.now = DateTime::local(2024, 3, 5, 12, 0);
    f.sourceWarehouseId = QStringLiteral("wh-1");
    f.targetWarehouseId = QString::fromLatin1(target);
    f.allowNegativeMoves = negative;
    f.rows = &rows;
    f.report = &index;
    f.units = units.get();
    return stock::stockFormValid(f);
  }
  Units units;
  stock::WarehouseReportIndex index{
      Json{{"ingredients", Json::array({{{"ingredientId", "ing-beef"}, {"latestQuantity", 2500}}})}}};
};

TEST_F(StockFormValidityTest, RowsTable) {
  // 9999 is far above the 2500 in the report, so the row would fail the form if hidden rows were
  // counted.
  Json deleted = row("ing-beef", 9999);
  deleted["hidden"] = true;
  Json unnamed = row("ing-beef", 1);
  unnamed["itemName"] = "";
  struct Case {
    const char* what;
    std::vector<Json> rows;
    // Cases that test something other than stock mostly allow negative moves, so that a rejection
    // cannot come from the availability limit.
    bool negative;
    bool valid;
  } const cases[] = {
      {"equal to the availability", {row("ing-beef", 2500)}, false, true},
      {"above it", {row("ing-beef", 2500.5)}, false, false},
      {"above it, negative moves allowed", {row("ing-beef", 9999)}, true, true},
      {"in kilograms", {row("ing-beef", 2.5, "mi-kg")}, false, true},
      {"an emptied quantity", {row("ing-beef", nullptr)}, true, false},
      {"zero", {row("ing-beef", 0)}, true, false},
      {"a unit that is not loaded", {row("ing-beef", 1, "mi-gone")}, true, false},
      {"no name", {unnamed}, true, false},
      {"a deleted row is skipped", {row("ing-beef", 1), deleted}, false, true},
      {"no rows", {}, true, false},
      {"every row deleted", {deleted}, true, false},
      {"a new row", {stock::newStockRow()}, true, false},
  };
  for (const Case& c : cases) EXPECT_EQ(valid(c.rows, c.negative), c.valid) << c.what;
  // The row is well within stock and the rest is filled in, which leaves the empty target as the
  // only reason to refuse.
  EXPECT_FALSE(valid({row("ing-beef", 1)}, false, "")) << "a transfer needs its target";
}

TEST(StockDocumentLookUpTest, SameDocumentAndAnswers) {
  const Json sent{{"_id", nullptr}, {"sourceWarehouseId", "wh-1"}, {"targetWarehouseId", "wh-2"}, {"staffId", "s-1"},
                  {"createdDateTime", "2024-03-05T09:00:12.345Z"},
                  {"transferItems", Json::array({{{"itemId", "ing-beef"}, {"measurementItemId", "mi-kg"}, {"quantity", 2.0}}})}};
  // The cloud's copy differs from the sent one by an id, a status and the form of its values, and
  // still has to match; otherwise a stored document would be taken for missing and sent twice.
  Json listed = sent;
  listed["_id"] = "tran-new-1";
  listed["status"] = "initiated";
  // Milliseconds are ignored: 12.345 s matches 12.000 s, while 13.000 s below does not.
  listed["createdDateTime"] = "2024-03-05T09:00:12.000Z";
  listed["transferItems"][0]["quantity"] = 2;  // the cloud writes a whole number as an integer
  EXPECT_TRUE(stock::sameStockDocument(listed, sent, "transferItems"));
  Json other = listed;
  other["createdDateTime"] = "2024-03-05T09:00:13.000Z";
  EXPECT_FALSE(stock::sameStockDocument(other, sent, "transferItems"));
  // Start again from the matching copy, so that a single field differs in each check.
  other = listed;
  other["transferItems"][0]["quantity"] = 3;
  EXPECT_FALSE(stock::sameStockDocument(other, sent, "transferItems"));
  other = listed;
  other["staffId"] = "s-2";
  EXPECT_FALSE(stock::sameStockDocument(other, sent, "transferItems"));

  using stock::CreateOutcome;
  // Saved needs a success code in the body, not just HTTP 200. A 4xx is a refusal even with an
  // empty body. A 5xx, the client's 599 or an unreadable 200 stays unknown, because the document
  // may have been stored all the same.
  struct Case {
    int status;
    const char* body;
    CreateOutcome outcome;
  } const answers[] = {
      {200, R"({"statusCode":200,"_id":"x"})", CreateOutcome::Saved},
      {200, R"({"statusCode":400,"error":"BAD"})", CreateOutcome::Refused},
      {200, "<html>gateway</html>", CreateOutcome::Unknown},
      {200, R"({"ok":true})", CreateOutcome::Unknown},
      {400, R"({"statusCode":400})", CreateOutcome::Refused},
      {401, "", CreateOutcome::Refused},
      {500, R"({"statusCode":500})", CreateOutcome::Unknown},
      {502, "", CreateOutcome::Unknown},
      {599, R"({"error":"CONNECTION_ERROR"})", CreateOutcome::Unknown},
  };
  for (const Case& c : answers)
    EXPECT_EQ(stock::classifyCreateAnswer(c.status, QByteArray(c.body)), c.outcome) << c.status << " " << c.body;
}

}  // namespace
}  // namespace zelmora::testing
