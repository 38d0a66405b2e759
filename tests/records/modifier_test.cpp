/*
 * Checks modifier groups and the options inside them: what absent keys turn into, how price and
 * availability are looked up per organization, which documents are refused, and what a copy shares
 * with its source. Options are reached through their group except where a test reads one directly.
 */
#include "records/modifier.h"

#include "record_test_support.h"

using namespace zelmora;
using namespace zelmora::sales;
using zelmora::testing::js;

TEST(ModifierJson, GroupWithoutOptionsAndBareOption) {
  auto g = Modifier::fromJson(js(R"({"realId":"r","name":"Соусы"})"), std::nullopt);
  EXPECT_TRUE(g->options.empty());
  EXPECT_EQ(jsonText(g->toJson()),
            R"({"_id":null,"realId":"r","name":"Соусы","order":null,"options":[],"minGroupAllowed":null,)"
            R"("maxGroupAllowed":null,"hiddenInGuestApp":null})");
  g = Modifier::fromJson(js(R"({"realId":"r","name":"n","options":[{"name":"o"}],"maxGroupAllowed":1})"), "m1");
  EXPECT_TRUE(g->isSingleChoice());
  const Json option = g->toJson()["options"][0];
  // An option read from a name alone still writes all 20 keys. The three per-organization maps
  // come out as empty objects, everything else unset as null.
  EXPECT_EQ(option.size(), 20u);
  EXPECT_EQ(jsonText(option),
            R"({"name":"o","addPrice":null,"addPriceWithDiscounts":null,"yandexEatsPrice":null,"appliedQuantity":null,)"
            R"("availableMap":{},"costsPerOrganization":{},"addPricesPerOrganization":{},"kcalTotal":null,)"
            R"("kcalDetails":null,"minAllowed":null,"maxAllowed":null,"autoApplyInside":null,"autoApplyTakeaway":null,)"
            R"("autoApplyDelivery":null,"ingredients":null,"preparations":null,"products":null,)"
            R"("printProductLabels":null,"autoApplyQuantity":null})");
  // An organization that is not in the map counts as unavailable.
  EXPECT_FALSE(g->options[0]->isAvailableIn("org1"));
}

TEST(ModifierOption, AvailabilityAndPrices) {
  const auto o = ModifierOption::fromJson(
      js(R"({"name":"o","addPrice":40,"availableMap":{"a":true,"b":"true"},)"
         R"("addPricesPerOrganization":{"a":55.5,"b":null},"kcalDetails":[1,2]})"));
  EXPECT_TRUE(o->isAvailableIn("a"));
  // Only JSON true makes an option available; the text "true" is read without an error but does
  // not count.
  EXPECT_FALSE(o->isAvailableIn("b"));
  // The organization's own price comes first. The null entry for "b" falls back to addPrice, 40,
  // and an option with neither gives 0.
  EXPECT_DOUBLE_EQ(o->addPriceIn("a"), 55.5);
  EXPECT_DOUBLE_EQ(o->addPriceIn("b"), 40);
  EXPECT_EQ(jsonText(o->toJson()["kcalDetails"]), "[1,2]");  // any kind, kept as read
  EXPECT_DOUBLE_EQ(ModifierOption::fromJson(js(R"({"name":"o"})"))->addPriceIn("a"), 0);
}

TEST(ModifierJson, ReaderFailures) {
  // One bad option fails the whole group. A null organization price is accepted above, but a
  // boolean one is refused here.
  const char* bad[] = {
      R"({"name":"n"})",
      R"({"realId":"r"})",
      R"({"realId":"r","name":"n","order":"1"})",
      R"({"realId":"r","name":"n","options":[1]})",
      R"({"realId":"r","name":"n","options":[{"addPrice":1}]})",
      R"({"realId":"r","name":"n","options":[{"name":"o","availableMap":[]}]})",
      R"({"realId":"r","name":"n","options":[{"name":"o","costsPerOrganization":{"a":"1"}}]})",
      R"({"realId":"r","name":"n","options":[{"name":"o","addPricesPerOrganization":{"a":true}}]})",
      R"({"realId":"r","name":"n","options":[{"name":"o","ingredients":{}}]})",
      R"({"realId":"r","name":"n","hiddenInGuestApp":"no"})",
  };
  for (const char* text : bad) EXPECT_THROW(Modifier::fromJson(js(text), std::nullopt), JsonReadError) << text;
}

TEST(ModifierCopy, OptionsAreNewMapsAreShared) {
  const auto src = Modifier::fromJson(
      js(R"({"realId":"r","name":"n","options":[{"name":"o","appliedQuantity":0,"availableMap":{"a":true}}]})"), "m");
  src->expanded = true;
  const auto copy = src->makeCopy();
  // The expanded flag is carried into the copy although the group's written JSON has no such key.
  EXPECT_EQ(copy->expanded, true);
  copy->options[0]->appliedQuantity = 2;
  EXPECT_EQ(src->options[0]->appliedQuantity, Number(0));
  EXPECT_NE(copy->options[0].get(), src->options[0].get());
  (*copy->options[0]->availableMap)["a"] = false;
  // The copy has its own option objects, but each pair still points to one availability map. To
  // change availability for one side only, give that option a new map instead of editing the
  // entry.
  EXPECT_FALSE(src->options[0]->isAvailableIn("a"));
}
