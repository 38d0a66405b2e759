/*
 * Checks the money arithmetic of shipment lines kept as JSON objects. Rounding comes first, then
 * the recalculation of one line in place, then the spreading of a delivery amount, which writes a
 * share into each line and recalculates it, and last the document's sums over the results. The
 * tests are tables of plain values with no shared state. Amounts are compared exactly, without a
 * tolerance, so a change in rounding or in the order of operations shows as a failure.
 */
#include "services/shipments/shipment_costs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zelmora::testing {
namespace {

using shipments::ShipmentCosts;

// As a double 1.005 lies just under the half and would round to 1.00 without the nudge. Halves go
// up towards plus infinity and not away from zero, so 0.125 gives 0.13 but -0.125 gives -0.12.
TEST(ShipmentCosts, MoneyRoundsHalvesUpAfterTheNudgeAndNeverGivesANegativeZero) {
  struct Case {
    double in;
    double out;
  };
  const Case cases[] = {{1.005, 1.01}, {0.125, 0.13}, {-0.125, -0.12}, {-0.005, 0.0}, {2.675, 2.68},
                        {10.0 / 3, 3.33}, {0, 0}, {-1.006, -1.01}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ShipmentCosts::money(c.in), c.out);
    // The comparison above cannot see this, because -0.0 equals 0.0; only the sign bit tells them
    // apart.
    EXPECT_FALSE(std::signbit(ShipmentCosts::money(c.in)) && c.out == 0) << "negative zero";
  }
}

// The delivery share is not taxed. For 10 × 3 at 20 % with a share of 75 the tax is 6, the base
// total 36, the cost (30 + 75) / 3 = 35 and the total 36 + 75 = 111. A recognised line goes
// backwards from its total: 450 / 3 / 1.5 = 100 net, with 150 of tax. Unit costs keep four
// decimals, as in 103.3333, where totals keep two.
TEST(ShipmentCosts, ALineIsRecalculatedInTheOrderOfItsOperations) {
  struct Case {
    const char* name;
    Json line;
    Json expected;  // the keys checked after the recalculation
  };
  const Case cases[] = {
      {"net 100 × 3 at 20 %", Json{{"baseCost", 100}, {"quantity", 3}, {"taxType", 0.2}},
       Json{{"baseCost", 100}, {"baseTax", 60.0}, {"tax", 60.0}, {"baseTotalItemCost", 360.0}, {"cost", 100},
            {"totalItemCost", 360.0}}},
      {"with a share of 10", Json{{"baseCost", 100}, {"quantity", 3}, {"taxType", 0.2}, {"spreadedDeliveryCost", 10}},
       Json{{"baseTax", 60.0}, {"baseTotalItemCost", 360.0}, {"cost", 103.3333}, {"totalItemCost", 370.0}}},
      {"net 10 × 3 at 20 %, share 75",
       Json{{"baseCost", 10}, {"quantity", 3}, {"taxType", 0.2}, {"spreadedDeliveryCost", 75}},
       Json{{"baseTax", 6.0}, {"baseTotalItemCost", 36.0}, {"cost", 35.0}, {"totalItemCost", 111.0}}},
      {"no VAT: a null tax", Json{{"baseCost", 12.5}, {"quantity", 2}, {"taxType", 0}},
       Json{{"baseTax", nullptr}, {"tax", nullptr}, {"baseTotalItemCost", 25.0}, {"totalItemCost", 25.0}}},
      {"only a cost: it becomes the base cost, the share goes on top",
       Json{{"cost", 20}, {"quantity", 4}, {"spreadedDeliveryCost", 2}},
       Json{{"baseCost", 20}, {"cost", 20.5}, {"totalItemCost", 82.0}}},
      {"no quantity: priced as one unit", Json{{"baseCost", 7.5}, {"taxType", 0.1}, {"spreadedDeliveryCost", 1}},
       Json{{"baseTax", 0.75}, {"baseTotalItemCost", 8.25}, {"cost", 8.5}, {"totalItemCost", 9.25}}},
      {"a quantity of 0 keeps the unrounded cost", Json{{"baseCost", 1.23456}, {"quantity", 0}, {"spreadedDeliveryCost", 5}},
       Json{{"cost", 1.23456}, {"baseTotalItemCost", 0.0}, {"totalItemCost", 5.0}}},
      {"a recognised total with a quantity", Json{{"originalName", "Капуста"}, {"totalItemCost", 450}, {"quantity", 3}, {"taxType", 0.5}},
       Json{{"baseCost", 100.0}, {"baseTax", 150.0}, {"totalItemCost", 450.0}}},
      {"a recognised total without a quantity", Json{{"originalName", "Капуста"}, {"totalItemCost", 120}, {"taxType", 0.2}},
       Json{{"baseTotalItemCost", 120.0}, {"baseTax", 20.0}, {"tax", 20.0}, {"totalItemCost", 120}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json line = c.line;
    ShipmentCosts::recalculateItem(line);
    for (const auto& [key, value] : c.expected.items()) {
      // Must come before the access below: operator[] would add a missing key as null, and that
      // would pass for the null tax expected without VAT.
      ASSERT_TRUE(line.contains(key)) << key;
      if (value.is_number() && line[key].is_number()) {
        EXPECT_EQ(line[key].get<double>(), value.get<double>()) << key;
      } else {
        EXPECT_EQ(line[key], value) << key;
      }
    }
  }
}

TEST(ShipmentCosts, AbsentKeysStayMissingAndTheWrittenOnesComeInTheirOrder) {
  Json line{{"baseCost", 5}};
  ShipmentCosts::recalculateItem(line);
  EXPECT_FALSE(line.contains("quantity")) << "an absent quantity is only read as 1";
  EXPECT_FALSE(line.contains("taxType"));
  std::vector<std::string> keys;
  for (const auto& [key, value] : line.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"baseCost", "baseTax", "tax", "baseTotalItemCost", "cost", "totalItemCost"}));
  EXPECT_EQ(line["cost"], Json(5)) << "the price keeps its kind";

  // A recognised row with no quantity gets only its totals: its cost stays missing.
  Json recognised{{"originalName", "Соль"}, {"totalItemCost", 110}, {"quantity", 0}, {"taxType", 0.1}};
  // A quantity of 0 leaves no unit price to derive, so only the total is split: 110 / 1.1 is 100
  // net and 10 of tax.
  ShipmentCosts::recalculateItem(recognised);
  EXPECT_FALSE(recognised.contains("cost"));
  EXPECT_FALSE(recognised.contains("baseCost"));
  EXPECT_EQ(recognised["baseTax"], Json(10.0));
  EXPECT_EQ(recognised["baseTotalItemCost"].get<double>(), 110.0);
}

// The weight of a line is its price times its quantity, so weighted(20, 2) weighs 40.
Json weighted(double price, double quantity) { return Json{{"baseCost", price}, {"quantity", quantity}}; }

// With weights of 30, 40 and 30 an amount of 250 gives 75, 100 and 75. Three equal lines of 100
// get 33.33 each by rounding, and the last takes the remaining 33.34 so that the shares add up to
// the amount. Lines that cannot carry a share are set to 0, which also wipes old shares such as
// the 9 and the 4. A missing quantity makes a line ineligible here, although the recalculation
// reads it as 1.
TEST(ShipmentCosts, TheDeliveryIsSpreadByWeightAndTheLastEligibleLineTakesTheRest) {
  struct Case {
    const char* name;
    Json lines;
    double amount;
    std::vector<double> shares;
  };
  const Case cases[] = {
      {"250.00 over 30, 40, 30", Json::array({weighted(10, 3), weighted(20, 2), weighted(5, 6)}), 250.0, {75.0, 100.0, 75.0}},
      {"100.00 over three equal lines", Json::array({weighted(1, 1), weighted(1, 1), weighted(1, 1)}), 100.0,
       {33.33, 33.33, 33.34}},
      {"10.00 over three equal lines", Json::array({weighted(1, 1), weighted(1, 1), weighted(1, 1)}), 10.0, {3.33, 3.33, 3.34}},
      {"one eligible line takes it all; unpriced, empty and hidden lines get 0",
       Json::array({Json{{"baseCost", 0}, {"quantity", 2}, {"spreadedDeliveryCost", 9}}, Json{{"baseCost", 3}},
                    weighted(4, 2), Json{{"baseCost", 4}, {"quantity", 2}, {"hidden", true}, {"spreadedDeliveryCost", 4}}}),
       12.5, {0, 0, 12.5, 0}},
      {"nothing to carry it", Json::array({Json{{"baseCost", 3}}}), 40, {0}},
      {"a zero amount", Json::array({weighted(10, 3), weighted(20, 2)}), 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json lines = c.lines;
    ShipmentCosts::distributeDelivery(lines, c.amount);
    ASSERT_EQ(lines.size(), c.shares.size());
    for (std::size_t i = 0; i < c.shares.size(); ++i) {
      EXPECT_EQ(lines[i]["spreadedDeliveryCost"].get<double>(), c.shares[i]) << i;
      EXPECT_TRUE(lines[i].contains("totalItemCost")) << "every line is recalculated, hidden ones too";
    }
  }
}

// The visible totals are 370 + 41.25 = 411.25, and without the share of 10 they are 401.25. The
// hidden 99 is left out, and a line without a total adds nothing.
TEST(ShipmentCosts, DocumentTotalsCountTheVisibleLinesWithOrWithoutTheirShares) {
  const Json lines = Json::array({Json{{"totalItemCost", 370.0}, {"spreadedDeliveryCost", 10}}, Json{{"totalItemCost", 41.25}},
                                  Json{{"totalItemCost", 99}, {"hidden", true}}, Json{{"quantity", 1}}});
  EXPECT_EQ(ShipmentCosts::documentTotal(lines), 401.25);
  EXPECT_EQ(ShipmentCosts::totalWithDelivery(lines), 411.25);
  EXPECT_EQ(ShipmentCosts::documentTotal(Json::array()), 0.0);
}

}  // namespace
}  // namespace zelmora::testing
