/*
 * Checks how the stock and catalog records are read from JSON, written back and printed. Most of
 * the expectations compare whole texts, so key order, explicit nulls and the form of numbers and
 * dates are part of what is fixed here. Reading is strict: a checklist either parses completely or
 * throws JsonReadError, while keys that are merely absent get defaults. A change to a record's
 * keys therefore has to be made in these texts too.
 */
#include "records/counteragent.h"
#include "records/ingredient.h"
#include "records/inventory_checklist.h"
#include "records/inventory_item_result.h"
#include "records/warehouse.h"

#include "stock/stock_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using stock::InventoryChecklist;

// Puts the given text of an items array into a checklist that has its required fields. The
// argument must be a complete JSON array, brackets included, since it is pasted in unchanged.
Json checklistJson(const char* items) {
  return js((std::string(R"({"_id":"inv1","name":"Кухня","cloudPrefix":"p","organizationId":"o1","cookingPlaceId":"cp1","items":)") +
             items + "}")
                .c_str());
}

// The JSON has no _id, so the one in the output comes from the second argument. Absent fields are
// written as null instead of being dropped, and the start time changes its form from
// "2024-05-01T07:00:00Z" to a text with a space, milliseconds and no zone mark.
TEST(InventoryRecords, ChecklistReadsDefaultsAndWritesEveryKeyInOrder) {
  const auto c = InventoryChecklist::fromJson(
      js(R"({"name":"Кухня","cloudPrefix":"p","organizationId":"o1","cookingPlaceId":"cp1",)"
         R"("startedDateTime":"2024-05-01T07:00:00Z"})"),
      QStringLiteral("inv1"));
  EXPECT_EQ(c->activeItemIndex, 0) << "a missing index reads 0";
  EXPECT_TRUE(c->items.empty());
  EXPECT_EQ(jsonText(c->toJson()),
            R"({"_id":"inv1","name":"Кухня","activeItemIndex":0,"cloudPrefix":"p","organizationId":"o1",)"
            R"("warehouseId":null,"cookingPlaceId":"cp1","type":null,"items":[],)"
            R"("startedDateTime":"2024-05-01 07:00:00.000","finishedDateTime":null,"status":null})");
}

// Four forms are accepted for a day: true, null, "true" and "false". Null and a day that is not in
// the map both mean the item takes no part.
TEST(InventoryRecords, WeekdaysReadAsBooleansAndGoOutAsTexts) {
  // The cloud's booleans and null, and the texts the terminal itself sends back.
  const auto c = InventoryChecklist::fromJson(
      checklistJson(R"([{"cloudPrefix":"p","ingredientId":"i1","measurementItemId":"g",)"
                    R"("weekdayParticipationMap":{"monday":true,"friday":null}},)"
                    R"({"cloudPrefix":"p","ingredientId":"i2","measurementItemId":"g","quantityUnit":"portion",)"
                    R"("weekdayParticipationMap":{"monday":"false","tuesday":"true"},"latestValue":2}])"),
      QStringLiteral("inv1"));
  ASSERT_EQ(c->items.size(), 2u);
  EXPECT_TRUE(c->items[0].takesPartOn(QStringLiteral("monday")));
  EXPECT_FALSE(c->items[0].takesPartOn(QStringLiteral("friday")));
  EXPECT_FALSE(c->items[0].takesPartOn(QStringLiteral("sunday"))) << "a day not in the map";
  EXPECT_FALSE(c->items[1].takesPartOn(QStringLiteral("monday")));
  EXPECT_TRUE(c->items[1].takesPartOn(QStringLiteral("tuesday")));
  // The null read for friday goes out as "false", and days that were never in the map are not
  // added. quantityUnit is left out when unset, unlike the warning limits, which are written as
  // null.
  EXPECT_EQ(jsonText(c->items[0].toJson()),
            R"({"cloudPrefix":"p","ingredientId":"i1","measurementItemId":"g",)"
            R"("weekdayParticipationMap":{"monday":"true","friday":"false"},"warningLimit":null,)"
            R"("warningMaxLimit":null,"latestValue":null,"latestValueUpdateDateTime":null})");
  EXPECT_EQ(c->items[1].toJson()["quantityUnit"], "portion");

  // What the terminal wrote reads back as the same checklist, every item kept.
  const auto again = InventoryChecklist::fromJson(c->toJson(), c->id);
  // The texts "true" and "false" written above must be readable again, or a checklist that went
  // through the terminal once could not be loaded a second time.
  ASSERT_EQ(again->items.size(), 2u);
  EXPECT_EQ(jsonText(again->toJson()), jsonText(c->toJson()));
}

// No part is skipped or repaired, because a count with some items silently gone would look
// complete.
TEST(InventoryRecords, AnyUnreadablePartMakesTheWholeChecklistUnreadable) {
  struct Case {
    const char* name;
    const char* json;
  };
  // The first case has a good item before the bad one, which shows that the good one is not
  // returned alone. The real index 1.5 is refused, not cut to 1, though a missing index reads as
  // 0. An empty object for items is refused too, while a missing items key gives an empty list.
  const Case cases[] = {
      {"a number in the weekday map",
       R"({"name":"n","cloudPrefix":"p","organizationId":"o","cookingPlaceId":"c","items":[)"
       R"({"cloudPrefix":"p","ingredientId":"i1","measurementItemId":"g"},)"
       R"({"cloudPrefix":"p","ingredientId":"i2","measurementItemId":"g","weekdayParticipationMap":{"monday":1}}]})"},
      {"another text in the weekday map",
       R"({"name":"n","cloudPrefix":"p","organizationId":"o","cookingPlaceId":"c","items":[)"
       R"({"cloudPrefix":"p","ingredientId":"i1","measurementItemId":"g","weekdayParticipationMap":{"monday":"yes"}}]})"},
      {"an item without its unit",
       R"({"name":"n","cloudPrefix":"p","organizationId":"o","cookingPlaceId":"c","items":[{"cloudPrefix":"p","ingredientId":"i1"}]})"},
      {"no name", R"({"cloudPrefix":"p","organizationId":"o","cookingPlaceId":"c"})"},
      {"a real index", R"({"name":"n","cloudPrefix":"p","organizationId":"o","cookingPlaceId":"c","activeItemIndex":1.5})"},
      {"items not a list", R"({"name":"n","cloudPrefix":"p","organizationId":"o","cookingPlaceId":"c","items":{}})"},
      {"a bad date", R"({"name":"n","cloudPrefix":"p","organizationId":"o","cookingPlaceId":"c","startedDateTime":"вчера"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(InventoryChecklist::fromJson(js(c.json), std::nullopt), JsonReadError);
  }
}

// Without the portion unit the three portion keys are absent altogether, whereas an unset _id and
// insertedDateTime still appear as null.
TEST(InventoryRecords, AResultWritesPortionKeysOnlyInPortions) {
  stock::InventoryItemResult plain;
  plain.cloudPrefix = QStringLiteral("p");
  plain.ingredientId = QStringLiteral("i1");
  plain.measurementItemId = QStringLiteral("kg");
  plain.organizationId = QStringLiteral("o1");
  plain.cookingPlaceId = QStringLiteral("cp1");
  plain.value = 2.5;
  EXPECT_EQ(jsonText(plain.toJson()),
            R"({"_id":null,"cloudPrefix":"p","ingredientId":"i1","measurementItemId":"kg","organizationId":"o1",)"
            R"("cookingPlaceId":"cp1","value":2.5,"insertedDateTime":null})");
  // Copied from the plain result so that only the portion fields differ. The value stays 2.5 and
  // is not worked out again from 3 portions of 250: toJson writes what was set.
  stock::InventoryItemResult portions = plain;
  portions.quantityUnit = QStringLiteral("portion");
  portions.portionQuantity = 3;
  portions.portionWeight = 250;
  // The whole numbers 3 and 250 go out as 3.0 and 250.0 because the fields hold doubles.
  EXPECT_EQ(jsonText(portions.toJson()),
            R"({"_id":null,"cloudPrefix":"p","ingredientId":"i1","measurementItemId":"kg","organizationId":"o1",)"
            R"("cookingPlaceId":"cp1","value":2.5,"quantityUnit":"portion","portionQuantity":3.0,"portionWeight":250.0,)"
            R"("insertedDateTime":null})");
}

// These texts are compared exactly, including the word null for unset fields.
TEST(InventoryRecords, DebugTexts) {
  stock::InventoryItemResult result;
  result.value = 5;
  result.id = QStringLiteral("r1");
  // A result's value prints with a decimal, 5.0, while an item's latestValue that was read as the
  // integer 3 prints as 3 further down.
  EXPECT_EQ(result.toString(), QStringLiteral("(value: 5.0, id:r1, cloudPrefix: null, ingredientId: null, "
                                              "measurementItemId: null, cookingPlaceId: null, organizationId: null)"));
  const auto c = InventoryChecklist::fromJson(
      checklistJson(R"([{"cloudPrefix":"p","ingredientId":"i1","measurementItemId":"g","latestValue":3,)"
                    R"("weekdayParticipationMap":{"monday":true}}])"),
      QStringLiteral("inv1"));
  EXPECT_EQ(c->toString(), QStringLiteral("Кухня (id: inv1, name: Кухня, startedDateTime: null, organizationId: o1, "
                                          "cookingPlaceId: cp1)"));
  // The weekday map prints as plain booleans without quotes, unlike the quoted texts that toJson
  // sends.
  EXPECT_EQ(c->items[0].toString(), QStringLiteral("(cloudPrefix: p, ingredientId: i1, latestValue: 3, warningLimit: null, "
                                                   "measurementItemId: g, weekdayParticipationMap: {monday: true})"));
  EXPECT_EQ(stock::Counteragent::fromRow(js(R"({"_id":"c1","cloudPrefix":"p","name":"Фермер"})"))->toString(),
            QStringLiteral("{Фермер, id: c1, type: null}"));
  EXPECT_EQ(stock::Warehouse::fromRow(js(R"({"_id":"w1","cloudPrefix":"p","name":"Кухня","organizationId":"o1"})"))->toString(),
            QStringLiteral("Кухня (organizationId: o1, id: w1)"));
  // The ingredient gets its id from the second argument, while the two rows above carry theirs in
  // _id. Its cost map is printed as JSON, with quoted keys.
  EXPECT_EQ(catalog::Ingredient::fromJson(js(R"({"name":"Соль","cloudPrefix":"p","measurementItemId":"g",)"
                                             R"("costsPerOrganization":{"o1":0.5}})"),
                                          QStringLiteral("i2"))
                ->toString(),
            QStringLiteral("Соль (id: i2, name: Соль, costsPerOrganization: {\"o1\":0.5}, measurementItemId: g)"));
}

}  // namespace
}  // namespace zelmora::testing
