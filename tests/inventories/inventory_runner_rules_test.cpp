/*
 * Checks the arithmetic and the decisions behind an inventory count without any screen or cloud.
 * The rules turn a warehouse report into an expected leftover, judge the counted amount against
 * it, convert between an item's unit and portions, and build the update to send. Amounts are
 * optional throughout, because an empty entry and a counted 0 mean different things.
 */
#include "services/stock/inventory_runner_rules.h"

#include "stock/stock_json.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using namespace stock;

// The accepted band is 30 percent either way with both ends included: for 10 expected, 7 and 13
// are fine while 6.9 and 13.1 are not. With 0 expected the band shrinks to 0 itself. For -5 the
// limits swap places, -3.5 below and -6.5 above, so both tests would hold and their order decides.
TEST(InventoryRunnerRules, VerdictsAroundTheExpectedLeftover) {
  struct Case {
    double expected, amount;
    InventoryVerdict verdict;
  };
  const Case cases[] = {
      {10, 6.9, InventoryVerdict::TooLittle}, {10, 7, InventoryVerdict::Fine},  {10, 13, InventoryVerdict::Fine},
      {10, 13.1, InventoryVerdict::TooMuch},  {0, 0, InventoryVerdict::Fine},   {0, 0.1, InventoryVerdict::TooMuch},
      {-5, -5, InventoryVerdict::TooLittle},  // too little is asked first: -5 < -3.5
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.expected << " / " << c.amount);
    // The counted amount comes first here, the reverse of the order in Case.
    EXPECT_EQ(inventoryVerdict(c.amount, c.expected), c.verdict);
  }
}

// Ingredients are read before preparations and a later entry replaces an earlier one, so "a" goes
// from 1000 to 2000 to 5000.
TEST(InventoryRunnerRules, ExpectedLeftoverTakesTheLastMatchAndTheUnitCounted) {
  const WarehouseReportIndex report(js(R"({"ingredients":[{"ingredientId":"a","latestQuantity":1000},)"
                                       R"({"ingredientId":"a","latestQuantity":2000}],)"
                                       R"("preparations":[{"ingredientId":"p","latestQuantity":750},)"
                                       R"({"ingredientId":"a","latestQuantity":5000}]})"));
  // 1000 is the number of base units in the counted unit, so 5000 g become 5 kg. In portions the
  // portion weight divides instead: 750 / 250 = 3.
  const InventoryUnits kgOfGrams{QStringLiteral("g"), QStringLiteral("kg"), 1000.0};
  const InventoryUnits sameUnit{QStringLiteral("g"), QStringLiteral("g"), 1.0};
  EXPECT_EQ(inventoryExpectedLeftover(report, true, QStringLiteral("a"), false, {}, sameUnit), 5000) << "the preparations win";
  EXPECT_EQ(inventoryExpectedLeftover(report, true, QStringLiteral("a"), false, {}, kgOfGrams), 5);
  EXPECT_EQ(inventoryExpectedLeftover(report, true, QStringLiteral("p"), true, 250.0, kgOfGrams), 3) << "portions";
  EXPECT_EQ(inventoryExpectedLeftover(report, true, QStringLiteral("x"), false, {}, kgOfGrams), 0) << "no entry";
  EXPECT_EQ(inventoryExpectedLeftover(report, false, QStringLiteral("a"), false, {}, kgOfGrams), 0) << "no report";
  const InventoryUnits unknownBase{std::nullopt, QStringLiteral("kg"), 1000.0};
  // With an unknown base unit the quantity is left undivided, even though the factor says 1000.
  EXPECT_EQ(inventoryExpectedLeftover(report, true, QStringLiteral("a"), false, {}, unknownBase), 5000);
  // The error answer of the client holds no lists: nothing fails, nothing is expected.
  const WarehouseReportIndex failed(js(R"({"error":"CONNECTION_ERROR"})"));
  EXPECT_EQ(inventoryExpectedLeftover(failed, true, QStringLiteral("a"), false, {}, kgOfGrams), 0);
}

TEST(InventoryRunnerRules, SwitchingUnitsConvertsTheAmountAndItsText) {
  // 2 units of 1000 g are 2000 g, or 8 portions of 250 g; the way back gives 2 again. An absent
  // amount stays absent and shows as empty text, not as 0.
  const std::optional<double> portions = inventoryAmountInPortions(2.0, 1000, 250);
  EXPECT_EQ(inventoryAmountText(portions), QStringLiteral("8.0"));
  EXPECT_EQ(inventoryAmountText(inventoryAmountInUnit(portions, 1000, 250)), QStringLiteral("2.0"));
  EXPECT_EQ(inventoryAmountText(inventoryAmountInPortions(0.3, 1000, 250)), QStringLiteral("1.2"));
  EXPECT_EQ(inventoryAmountText(inventoryAmountInPortions(std::nullopt, 1000, 250)), QString());
  struct Case {
    const char* text;
    std::optional<double> amount;
  };
  // A comma works as the decimal mark and a trailing point is tolerated, but a point without
  // digits is no amount.
  const Case cases[] = {{"2,5", 2.5}, {"0", 0.0}, {"3.", 3.0}, {"", std::nullopt}, {".", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(inventoryAmountFromText(QString::fromLatin1(c.text)), c.amount);
  }
}

TEST(InventoryRunnerRules, ItemUpdatesInTheUnitInPortionsAndSkipped) {
  InventoryChecklist checklist;
  checklist.organizationId = QStringLiteral("o1");
  checklist.cookingPlaceId = QStringLiteral("cp1");
  InventoryItem item;
  item.cloudPrefix = QStringLiteral("p");
  item.ingredientId = QStringLiteral("prep");
  item.measurementItemId = QStringLiteral("kg");
  const std::optional<QString> gram = QStringLiteral("g");

  // In order: the amount, whether it counts portions, the portion weight, the grams in the item's
  // unit, and whether the item is skipped.
  InventoryCount inPortions{3.0, true, 250.0, 1000, false};
  const auto portions = inventoryItemUpdate(checklist, item, inPortions, gram);
  ASSERT_TRUE(portions);
  // 3 portions of 250 g are sent as 750 in grams, while ingredientAmount is the same quantity in
  // the item's own unit: 750 / 1000 = 0.75 kg. Without a gram unit the result could not name its
  // unit, so no update is made.
  EXPECT_EQ(portions->inventoryItemResult->value, 750);
  EXPECT_EQ(portions->inventoryItemResult->measurementItemId, gram);
  EXPECT_EQ(portions->inventoryItemResult->portionQuantity, 3.0);
  EXPECT_EQ(portions->inventoryItemResult->portionWeight, 250.0);
  EXPECT_EQ(portions->ingredientAmount, 0.75);
  EXPECT_EQ(portions->shouldSkip, false);
  EXPECT_FALSE(inventoryItemUpdate(checklist, item, inPortions, std::nullopt)) << "no unit named гр";

  const auto plain = inventoryItemUpdate(checklist, item, InventoryCount{1.5, false, {}, 1000, false}, gram);
  ASSERT_TRUE(plain);
  EXPECT_EQ(jsonText(plain->inventoryItemResult->toJson()),
            R"({"_id":null,"cloudPrefix":"p","ingredientId":"prep","measurementItemId":"kg","organizationId":"o1",)"
            R"("cookingPlaceId":"cp1","value":1.5,"insertedDateTime":null})");
  EXPECT_EQ(plain->ingredientAmount, 1.5);

  // The entered 4.0 is dropped: a skip sends the value 0 and no ingredient amount, but still names
  // the ingredient.
  const auto skipped = inventoryItemUpdate(checklist, item, InventoryCount{4.0, false, {}, 1000, true}, gram);
  ASSERT_TRUE(skipped);
  EXPECT_EQ(skipped->inventoryItemResult->value, 0);
  EXPECT_FALSE(skipped->ingredientAmount);
  EXPECT_EQ(skipped->shouldSkip, true);
  EXPECT_EQ(skipped->ingredientIdForLatestValue, QStringLiteral("prep"));
}

TEST(InventoryRunnerRules, WeekdayNamesOfTheWallClock) {
  // The names must match the keys of an item's weekday map, lower case and English. One minute
  // before midnight is still Sunday.
  EXPECT_EQ(inventoryWeekdayName(DateTime::local(2024, 3, 4, 12)), QStringLiteral("monday"));
  EXPECT_EQ(inventoryWeekdayName(DateTime::local(2024, 3, 10, 23, 59)), QStringLiteral("sunday"));
}

}  // namespace
}  // namespace zelmora::testing
