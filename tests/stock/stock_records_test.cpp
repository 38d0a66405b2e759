/*
 * Pins down how the ingredient, warehouse, counteragent, shipment category and write-off category
 * records are read from JSON and written back. Table rows pair a JSON text with a function that
 * runs the record's reader, and for round trips its writer too. Results are compared as text,
 * which makes key order and number format part of what is checked. Bad input must end in a
 * JsonReadError, while an absent optional key is read and later written as null or as an empty
 * container.
 */
#include "records/counteragent.h"
#include "records/ingredient.h"
#include "records/shipment_category.h"
#include "records/warehouse.h"
#include "records/writeoff_category.h"

#include "stock/stock_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <functional>

namespace zelmora::testing {
namespace {

// The input doubles as the expected output, so each text has to hold all the keys the writer puts
// out, in the writer's order and with its nulls spelled out. A field added to a record must be
// added to its text here as well.
TEST(StockRecords, GoldenRoundTripsKeepKeysAndOrder) {
  struct Case {
    const char* name;
    const char* json;
    std::function<Json(const Json&)> roundTrip;
  };
  const Case cases[] = {
      {"ingredient",
       R"({"_id":"i1","name":"Молоко","category":{"_id":"c1"},"barcodes":["460"],"cloudPrefix":"p",)"
       R"("measurementItemId":"ml","costsPerOrganization":{"o1":0.09,"o2":null},)"
       R"("warehouseIdsPerOrganization":{"o1":["w1","w2"]},"roles":["r1"],"holdingTemperature":"cold",)"
       R"("kcalTotal":64,"kcalDetails":{"carbs":4.7,"protein":3.2,"fat":null}})",
       [](const Json& j) { return catalog::Ingredient::fromJson(j, QStringLiteral("i1"))->toJson(); }},
      {"warehouse",
       R"({"_id":"w1","cloudPrefix":"p","name":"Кухня","organizationId":"o1","allowNegativeMoves":true,)"
       R"("allowNegativeWriteoffs":null})",
       [](const Json& j) { return stock::Warehouse::fromRow(j)->toJson(); }},
      {"counteragent", R"({"_id":"c1","cloudPrefix":"p","name":"Фермер","type":"supplier"})",
       [](const Json& j) { return stock::Counteragent::fromRow(j)->toJson(); }},
      {"shipment category", R"({"_id":"s1","cloudPrefix":"p","name":"Продукты"})",
       [](const Json& j) { return stock::ShipmentCategory::fromRow(j)->toJson(); }},
      {"write-off category", R"({"_id":"k1","cloudPrefix":"p","name":"Порча","order":2.5})",
       [](const Json& j) { return stock::WriteoffCategory::fromRow(j)->toJson(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(jsonText(c.roundTrip(js(c.json))), c.json);
  }
}

TEST(StockRecords, AbsentValuesAreWrittenAsNullOrEmpty) {
  // The row has no "_id"; the ingredient takes its id from the second argument, and "i2" still
  // comes out as the first key.
  const auto i = catalog::Ingredient::fromJson(js(R"({"name":"Соль","cloudPrefix":"p","measurementItemId":"g"})"),
                                               QStringLiteral("i2"));
  // Absent values do not all end up alike: barcodes and roles become empty lists and the costs an
  // empty map, but the warehouse ids per organization become null. Treating the two maps the same
  // way would change the written text.
  EXPECT_EQ(jsonText(i->toJson()),
            R"({"_id":"i2","name":"Соль","category":null,"barcodes":[],"cloudPrefix":"p","measurementItemId":"g",)"
            R"("costsPerOrganization":{},"warehouseIdsPerOrganization":null,"roles":[],"holdingTemperature":null,)"
            R"("kcalTotal":null,"kcalDetails":null})");
  EXPECT_EQ(jsonText(stock::Warehouse::fromRow(js(R"({"_id":"w","cloudPrefix":"p","name":"n"})"))->toJson()),
            R"({"_id":"w","cloudPrefix":"p","name":"n","organizationId":null,"allowNegativeMoves":null,)"
            R"("allowNegativeWriteoffs":null})");
  EXPECT_EQ(jsonText(stock::WriteoffCategory::fromRow(js(R"({"_id":"k","cloudPrefix":"p","name":"n"})"))->toJson()),
            R"({"_id":"k","cloudPrefix":"p","name":"n","order":null})");
  EXPECT_EQ(jsonText(stock::Counteragent::fromRow(js(R"({"_id":"c","cloudPrefix":"p","name":"n"})"))->toJson()),
            R"({"_id":"c","cloudPrefix":"p","name":"n","type":null})");
}

// A key may be missing only if it is optional, but an optional key that is present must still have
// the right kind. Nothing is converted: the text "true" is no flag, the text "1" is no number and
// the number 3 is no id.
TEST(StockRecords, ReadersFailOnAWrongKindOrAMissingRequiredKey) {
  struct Case {
    const char* name;
    const char* json;
    std::function<void(const Json&)> read;
  };
  // The records read by these helpers are dropped, as the exception is all that matters.
  auto ingredient = [](const Json& j) { catalog::Ingredient::fromJson(j, QStringLiteral("i")); };
  auto warehouse = [](const Json& j) { stock::Warehouse::fromRow(j); };
  auto counteragent = [](const Json& j) { stock::Counteragent::fromRow(j); };
  auto shipmentCategory = [](const Json& j) { stock::ShipmentCategory::fromRow(j); };
  auto writeoffCategory = [](const Json& j) { stock::WriteoffCategory::fromRow(j); };
  // Apart from the first case, which is not an object at all, a row breaks one rule and is
  // otherwise complete, so the failure can be traced to the key that its name mentions.
  const Case cases[] = {
      {"ingredient not a map", R"([])", ingredient},
      {"ingredient without a unit", R"({"name":"n","cloudPrefix":"p"})", ingredient},
      {"ingredient without a cloud", R"({"name":"n","measurementItemId":"g"})", ingredient},
      {"ingredient with a number name", R"({"name":1,"cloudPrefix":"p","measurementItemId":"g"})", ingredient},
      {"ingredient with warehouses not lists",
       R"({"name":"n","cloudPrefix":"p","measurementItemId":"g","warehouseIdsPerOrganization":{"o":"w"}})", ingredient},
      {"ingredient with a text cost",
       R"({"name":"n","cloudPrefix":"p","measurementItemId":"g","costsPerOrganization":{"o":"1"}})", ingredient},
      {"warehouse without id", R"({"cloudPrefix":"p","name":"n"})", warehouse},
      {"warehouse with a text flag", R"({"_id":"w","cloudPrefix":"p","name":"n","allowNegativeMoves":"true"})",
       warehouse},
      {"counteragent without a name", R"({"_id":"c","cloudPrefix":"p"})", counteragent},
      {"counteragent with a number type", R"({"_id":"c","cloudPrefix":"p","name":"n","type":1})", counteragent},
      {"shipment category without a cloud", R"({"_id":"s","name":"n"})", shipmentCategory},
      {"write-off category with a text order", R"({"_id":"k","cloudPrefix":"p","name":"n","order":"1"})",
       writeoffCategory},
      {"write-off category with a number id", R"({"_id":3,"cloudPrefix":"p","name":"n"})", writeoffCategory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(c.read(js(c.json)), JsonReadError);
  }
}

TEST(StockRecords, PickerItemsAndLogTexts) {
  const auto i = catalog::Ingredient::fromJson(
      js(R"({"name":"Молоко","cloudPrefix":"p","measurementItemId":"ml","costsPerOrganization":{"o1":0.09},)"
         R"("warehouseIdsPerOrganization":{"o1":["w1","w2"]},"roles":["r"]})"),
      QStringLiteral("i1"));
  // In the picker item the id and the name become itemId and itemName, a type is added, and the
  // roles are left out although this ingredient has one.
  EXPECT_EQ(jsonText(i->toItemMap()),
            R"({"measurementItemId":"ml","itemId":"i1","itemName":"Молоко","costsPerOrganization":{"o1":0.09},)"
            R"("warehouseIdsPerOrganization":{"o1":["w1","w2"]},"type":"ingredient"})");
  EXPECT_EQ(i->warehouseIdsOf(QStringLiteral("o1")), (QStringList{QStringLiteral("w1"), QStringLiteral("w2")}));
  // An organization without an entry gives an empty list, so a caller can loop over the result
  // without checking first.
  EXPECT_TRUE(i->warehouseIdsOf(QStringLiteral("o2")).isEmpty());
  EXPECT_EQ(jsonText(stock::Counteragent::fromRow(js(R"({"_id":"c1","cloudPrefix":"p","name":"Фермер"})"))->toItemMap()),
            R"({"itemId":"c1","itemName":"Фермер","type":"counteragent"})");
  EXPECT_EQ(stock::ShipmentCategory::fromRow(js(R"({"_id":"s1","cloudPrefix":"p","name":"Продукты"})"))->toString(),
            QStringLiteral("{Продукты, id: s1}"));
  // The order is written as "2", without a decimal part, although the same field also takes
  // fractions such as 2.5.
  EXPECT_EQ(stock::WriteoffCategory::fromRow(js(R"({"_id":"k1","cloudPrefix":"p","name":"Порча","order":2})"))->toString(),
            QStringLiteral("Порча (id: k1, order: 2)"));
}

}  // namespace
}  // namespace zelmora::testing
