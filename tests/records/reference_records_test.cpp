/*
 * Checks how product categories, preparations, cooking places and measurement units are read from
 * JSON, written back and used in calculations. Input text goes through js() into fromJson, and the
 * resulting record goes through toJson and jsonText, so most checks compare whole strings,
 * including key order and number form. Separate tests cover what a reader fills in for missing
 * keys and which inputs make it throw JsonReadError. The last two leave the round trip and look at
 * values derived from a preparation and at how independent a category copy is.
 */
#include "records/cooking_place.h"
#include "records/measurement_item.h"
#include "records/preparation.h"
#include "records/product_category.h"

#include "record_test_support.h"

using namespace zelmora;
using namespace zelmora::sales;
using zelmora::testing::js;

// Each literal lists its keys in the writer's own order and spells out every null, so the text
// read in is also the exact text expected back. Moving a key in a writer, dropping a null or
// printing 1000 as 1000.0 breaks the comparison.
TEST(ReferenceJson, GoldenRoundTrips) {
  const char* category =
      R"({"_id":"c1","name":"Напитки","cloudPrefix":"p","parentCategoryId":"c0","orderInKassa":2,)"
      R"("discountsAvailable":[{"_id":"d","name":"n","type":"percentage","amount":5,"includeModifiers":null,)"
      R"("available":true,"automated":null,"appliedQuantity":0}],"discountsNotApplicable":false,)"
      R"("personalDiscountNotApplicable":true,"fiscPrefix":"[Б]","hidden":false,"constructorType":true,)"
      R"("printProductLabels":null,"imageLink":null})";
  EXPECT_EQ(jsonText(ProductCategory::fromJson(js(category), QStringLiteral("c1"))->toJson()), category);

  // The two organizations differ on purpose: o1 has a cost and o2 an explicit null. The null entry
  // has to survive the round trip as a key of its own and must not vanish or turn into 0.
  const char* preparation =
      R"({"_id":"p1","cloudPrefix":"p","name":"Соус","outputWeight":1000,"outputPortions":4,)"
      R"("costsPerOrganization":{"o1":500,"o2":null},"warehouseIdsPerOrganization":{"o1":["w1","w2"]},)"
      R"("ingredients":[{"ingredientId":"i","quantity":0.5}],"preparations":[],"kcalTotal":900.5,)"
      R"("kcalDetails":{"carbs":1,"protein":null,"fat":2.5},"consumeUntil":48,"holdingTemperature":"cold"})";
  EXPECT_EQ(jsonText(Preparation::fromJson(js(preparation), QStringLiteral("p1"))->toJson()), preparation);

  // The roles list mixes a string with an object, and both come back unchanged, so the record
  // keeps role entries as they arrive instead of forcing them into one type.
  const char* place =
      R"({"_id":"k1","cloudPrefix":"p","name":"Горячий цех","roles":["r1",{"x":1}],"printChecks":true,)"
      R"("readinessControl":false,"iconLink":"https://i/x.png"})";
  EXPECT_EQ(jsonText(CookingPlace::fromJson(js(place), QStringLiteral("k1"))->toJson()), place);

  const char* unit = R"({"_id":"u1","rootMeasurementItemId":"u0","name":"кг","cloudPrefix":"p","weightInRoot":1000})";
  EXPECT_EQ(jsonText(MeasurementItem::fromJson(js(unit), QStringLiteral("u1"))->toJson()), unit);
}

// A missing key does not have one common default: flags become false, some lists become empty and
// other values stay null. The writer still puts out the full set of keys, so a sparse input grows
// into a complete map.
TEST(ReferenceJson, DefaultsWhenKeysAreMissing) {
  // A null inside discountsAvailable is skipped and leaves the list empty. A number in the same
  // place is an error, as the reader failure cases show.
  const auto c = ProductCategory::fromJson(js(R"({"name":"n","cloudPrefix":"p","discountsAvailable":[null]})"), std::nullopt);
  EXPECT_TRUE(c->discountsAvailable.empty());
  const Json cj = c->toJson();
  EXPECT_EQ(cj["hidden"], false);
  EXPECT_EQ(cj["discountsNotApplicable"], false);
  EXPECT_EQ(cj["personalDiscountNotApplicable"], false);
  EXPECT_EQ(cj["constructorType"], false);
  EXPECT_TRUE(cj["printProductLabels"].is_null());

  // The map has no _id here, so the "k" in the output comes from the second argument of fromJson.
  EXPECT_EQ(jsonText(CookingPlace::fromJson(js(R"({"name":"n","cloudPrefix":"p"})"), QStringLiteral("k"))->toJson()),
            R"({"_id":"k","cloudPrefix":"p","name":"n","roles":[],"printChecks":false,"readinessControl":false,"iconLink":null})");
  // With neither an _id nor an id argument the writer gives a null _id. The two per-organization
  // maps also differ when absent: costsPerOrganization becomes an empty map, while
  // warehouseIdsPerOrganization stays null.
  EXPECT_EQ(jsonText(Preparation::fromJson(js(R"({"name":"n","cloudPrefix":"p","outputWeight":1.5})"), std::nullopt)->toJson()),
            R"({"_id":null,"cloudPrefix":"p","name":"n","outputWeight":1.5,"outputPortions":null,)"
            R"("costsPerOrganization":{},"warehouseIdsPerOrganization":null,"ingredients":[],"preparations":[],)"
            R"("kcalTotal":null,"kcalDetails":null,"consumeUntil":null,"holdingTemperature":null})");
}

TEST(ReferenceJson, ReaderFailures) {
  // The read is wrapped in a function so that it runs inside EXPECT_THROW. Called directly while
  // the table is being built, the first bad input would throw out of the test.
  struct Case {
    const char* what;
    std::function<void()> read;
  };
  // Each row leaves out one needed key or gives one value the wrong type and keeps the other
  // needed keys valid, so the failure can be put down to that one change. Text such as "1" is not
  // converted to a number or a flag.
  const Case cases[] = {
      {"category without name", [] { ProductCategory::fromJson(js(R"({"cloudPrefix":"p"})"), std::nullopt); }},
      {"category without cloud", [] { ProductCategory::fromJson(js(R"({"name":"n"})"), std::nullopt); }},
      {"category hidden as text", [] { ProductCategory::fromJson(js(R"({"name":"n","cloudPrefix":"p","hidden":"1"})"), std::nullopt); }},
      {"category discount a number", [] { ProductCategory::fromJson(js(R"({"name":"n","cloudPrefix":"p","discountsAvailable":[1]})"), std::nullopt); }},
      {"preparation without name", [] { Preparation::fromJson(js(R"({"cloudPrefix":"p","outputWeight":1})"), std::nullopt); }},
      {"preparation without cloud", [] { Preparation::fromJson(js(R"({"name":"n","outputWeight":1})"), std::nullopt); }},
      {"preparation without weight", [] { Preparation::fromJson(js(R"({"name":"n","cloudPrefix":"p"})"), std::nullopt); }},
      {"preparation cost as text", [] { Preparation::fromJson(js(R"({"name":"n","cloudPrefix":"p","outputWeight":1,"costsPerOrganization":{"o":"1"}})"), std::nullopt); }},
      {"preparation warehouse id a number", [] { Preparation::fromJson(js(R"({"name":"n","cloudPrefix":"p","outputWeight":1,"warehouseIdsPerOrganization":{"o":[1]}})"), std::nullopt); }},
      {"cooking place without name", [] { CookingPlace::fromJson(js(R"({"cloudPrefix":"p"})"), std::nullopt); }},
      {"cooking place without cloud", [] { CookingPlace::fromJson(js(R"({"name":"n"})"), std::nullopt); }},
      {"cooking place roles a map", [] { CookingPlace::fromJson(js(R"({"name":"n","cloudPrefix":"p","roles":{}})"), std::nullopt); }},
      {"unit without name", [] { MeasurementItem::fromJson(js(R"({"cloudPrefix":"p"})"), std::nullopt); }},
      {"unit without cloud", [] { MeasurementItem::fromJson(js(R"({"name":"n"})"), std::nullopt); }},
      {"unit weight as text", [] { MeasurementItem::fromJson(js(R"({"name":"n","cloudPrefix":"p","weightInRoot":"1"})"), std::nullopt); }},
  };
  // The exception has to be JsonReadError; an error of the JSON library escaping from a reader
  // would fail the row too. The label tells which row it was.
  for (const auto& c : cases) EXPECT_THROW(c.read(), JsonReadError) << c.what;
}

// Portion weight is output weight divided by portions, so 1000 over 4 gives 250. It has no value
// when the portions are missing or 0, or when the weight is 0 or negative.
TEST(PreparationValues, PortionWeightAndPickerCosts) {
  struct Case {
    double weight;
    std::optional<double> portions;
    std::optional<double> portionWeight;
  };
  const Case cases[] = {{1000, 4, 250}, {1000, 0, std::nullopt}, {1000, std::nullopt, std::nullopt},
                        {0, 4, std::nullopt}, {-10, 2, std::nullopt}};
  for (const auto& c : cases) {
    Preparation p;
    p.outputWeight = c.weight;
    // For a row without portions the field is left as a new Preparation has it, which covers the
    // unset case.
    if (c.portions) p.outputPortions = *c.portions;
    EXPECT_EQ(p.portionWeight(), c.portionWeight) << c.weight;
  }

  Preparation p;
  p.id = "p1";
  p.name = "Соус";
  p.outputWeight = 1000;
  // Costs are held for the whole output and the picker map gives them per unit of weight: 500 /
  // 1000 = 0.5. An unknown cost turns into 0 there, unlike in toJson, which keeps the null.
  p.costsPerOrganization.set("o1", Number(500));
  p.costsPerOrganization.set("o2", std::nullopt);
  EXPECT_EQ(jsonText(p.toItemMap()),
            R"({"itemId":"p1","itemName":"Соус","costsPerOrganization":{"o1":0.5,"o2":0},"type":"preparation"})");
  // No output weight: no division, every cost per unit is 0.
  for (double weight : {0.0, -5.0}) {
    // A weight of -5 would give 500 / -5 = -100 if only zero were guarded against, so negative
    // weights are tried as well.
    p.outputWeight = weight;
    EXPECT_EQ(jsonText(p.toItemMap()["costsPerOrganization"]), R"({"o1":0,"o2":0})");
  }
}

TEST(ProductCategoryCopy, OwnDiscounts) {
  const auto c = ProductCategory::fromJson(
      js(R"({"name":"n","cloudPrefix":"p","discountsAvailable":[{"name":"d","type":"percentage","amount":5}]})"),
      std::nullopt);
  // Discounts are held through pointers, so copying just the list would leave both categories with
  // the same discount objects. The change to 50 on the copy must leave the original at 5.
  const auto copy = c->makeCopy();
  copy->discountsAvailable[0]->amount = 50;
  EXPECT_EQ(c->discountsAvailable[0]->amount, Number(5));
}
