/*
 * Checks the money side of stock documents: unit costs, line totals, retail sums, sales prices,
 * money text and the colours of a document card. A line is parsed from JSON, its unit cost is
 * worked out first, and that result is handed on to the total or to the shown cost, because those
 * functions take the unit cost as an argument. An empty Amount means "no amount" throughout and is
 * told apart from zero. The tables name their cases, and the name is printed on failure.
 */
#include "services/stock/stock_document_costs.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::testing {
namespace {

using stock::Amount;

// Compares presence before value, since dereferencing an empty Amount is undefined. The ASSERT
// returns from this helper alone, so a calling loop still goes on to its next case; the name is
// what tells the cases apart, as the failing line is always in here.
void expectAmount(Amount got, Amount want, const char* name) {
  ASSERT_EQ(got.has_value(), want.has_value()) << name;
  if (want) {
    EXPECT_NEAR(*got, *want, 1e-9) << name;
  }
}

// The line's own numeric cost comes before the organization's entry. An ingredient's entry is
// multiplied by the weight of its unit, 7 × 0.001 = 0.007, while a product's entry stays 7 even
// when a weight is passed, so three of them make 21.
TEST(StockDocumentCosts, UnitAndTotalCostOfALine) {
  struct Case {
    const char* name;
    const char* line;
    const char* organization;
    // Empty means that the measurement unit is not loaded; the factor is then 1, so an entry of 7
    // stays 7.
    std::optional<double> weightInRoot;
    // An entry that is missing, null or not in a map gives no unit cost, and without a unit cost
    // or a written total the line has no total either. A zero here would pass for a free item.
    Amount unit;
    Amount total;
  };
  const Case cases[] = {
      {"cost wins over the organization's", R"({"cost":5,"costsPerOrganization":{"A":7},"quantity":2})", "A",
       std::nullopt, 5.0, 10.0},
      {"an ingredient's cost times its unit's weight", R"({"type":"ingredient","costsPerOrganization":{"A":7}})", "A",
       0.001, 0.007, std::nullopt},
      {"a product's cost as it is", R"({"type":"product","costsPerOrganization":{"A":7},"quantity":3})", "A", 0.001,
       7.0, 21.0},
      {"an ingredient without a loaded unit counts 1", R"({"type":"ingredient","costsPerOrganization":{"A":7},"quantity":1})",
       "A", std::nullopt, 7.0, 7.0},
      {"no organization looks up null", R"({"type":"product","costsPerOrganization":{"null":3},"quantity":2})", "",
       std::nullopt, 3.0, 6.0},
      {"another organization has none", R"({"costsPerOrganization":{"A":7},"quantity":2})", "B", std::nullopt,
       std::nullopt, std::nullopt},
      {"a null entry is none", R"({"costsPerOrganization":{"A":null},"quantity":2})", "A", std::nullopt, std::nullopt,
       std::nullopt},
      {"costs that are not a map", R"({"costsPerOrganization":[7],"quantity":2})", "A", std::nullopt, std::nullopt,
       std::nullopt},
      {"a written total wins", R"({"cost":2.5,"totalItemCost":12,"quantity":100})", "A", std::nullopt, 2.5, 12.0},
      {"a text total falls back", R"({"cost":2.5,"totalItemCost":"12","quantity":2})", "A", std::nullopt, 2.5, 5.0},
      {"a text quantity gives none", R"({"cost":2.5,"quantity":"2"})", "A", std::nullopt, 2.5, std::nullopt},
      {"a text cost counts as absent", R"({"cost":"5","costsPerOrganization":{"A":4},"quantity":2})", "A",
       std::nullopt, 4.0, 8.0},
  };
  for (const Case& c : cases) {
    const Json line = Json::parse(c.line);
    const Amount unit = stock::stockItemUnitCost(line, QString::fromLatin1(c.organization), c.weightInRoot);
    expectAmount(unit, c.unit, c.name);
    // The computed unit goes in, not the expected one, so the two functions are tested as a chain.
    // A numeric totalItemCost is taken as written, 12 although 2.5 × 100 is 250; a text one is
    // ignored and the total falls back to 2.5 × 2 = 5.
    expectAmount(stock::stockItemTotalCost(line, unit), c.total, c.name);
  }
}

// The quantity of a portion line is in grams, as is its cost. The card shows 0.4 × 250 = 100 for a
// portion, but the sum is 0.4 × 500 = 200; multiplying the shown cost by the quantity would give
// 50000.
TEST(StockDocumentCosts, APortionLineShowsItsCostPerPortionButSumsByGrams) {
  const Json line = Json::parse(
      R"({"type":"preparation","quantityUnit":"portion","portionWeight":250,"quantity":500,"cost":0.4})");
  const Amount unit = stock::stockItemUnitCost(line, QString(), std::nullopt);
  expectAmount(stock::stockItemShownUnitCost(line, unit, std::nullopt), 100.0, "portion weight of the line");
  expectAmount(stock::stockItemTotalCost(line, unit), 200.0, "sum by grams");
  const Json noWeight = Json::parse(R"({"quantityUnit":"portion","cost":0.4})");
  // The last argument supplies the portion weight when the line has none: 0.4 × 300 = 120. With
  // neither weight the factor is 1.
  expectAmount(stock::stockItemShownUnitCost(noWeight, 0.4, 300.0), 120.0, "the preparation's weight");
  expectAmount(stock::stockItemShownUnitCost(noWeight, 0.4, std::nullopt), 0.4, "else 1");
  // A portionWeight by itself changes nothing: the line must also have "portion" as its
  // quantityUnit.
  expectAmount(stock::stockItemShownUnitCost(Json::parse(R"({"cost":0.4,"portionWeight":250})"), 0.4, std::nullopt),
               0.4, "not a portion line");
}

TEST(StockDocumentCosts, RetailAmountsAndDocumentTotals) {
  const Json ingredient = Json::parse(R"({"type":"ingredient","retailPrice":2,"quantity":3})");
  // A written retail total of 10 wins over price times quantity, which would be 2 × 3 = 6.
  const Json fixedIngredient = Json::parse(R"({"type":"ingredient","retailPrice":2,"totalItemRetailPrice":10,"quantity":3})");
  // The retail price on this product is there to be ignored, since retail prices count for
  // ingredients.
  const Json product = Json::parse(R"({"type":"product","retailPrice":2,"quantity":3,"cost":4})");
  expectAmount(stock::stockItemRetailPrice(ingredient), 2.0, "ingredient price");
  expectAmount(stock::stockItemRetailPrice(product), std::nullopt, "a product has no retail price");
  expectAmount(stock::stockItemRetailTotal(ingredient), 6.0, "price times quantity");
  expectAmount(stock::stockItemRetailTotal(fixedIngredient), 10.0, "written total");
  expectAmount(stock::stockItemRetailTotal(product), std::nullopt, "not an ingredient");

  // Retail and cost totals of a document take the cost of a line as a function, so the caller
  // decides the organization and unit weight. This one uses neither.
  const auto costSum = [](const Json& line) { return stock::stockItemTotalCost(line, stock::stockItemUnitCost(line, QString(), std::nullopt)); };
  // The ingredient counts at retail, 2 × 3 = 6, and the product falls back to its cost, 4 × 3 =
  // 12, which makes 18.
  expectAmount(stock::stockDocumentRetailTotal(Json::array({ingredient, product}), costSum), 18.0, "mixed");
  expectAmount(stock::stockDocumentRetailTotal(Json::array(), costSum), std::nullopt, "no lines");
  expectAmount(stock::stockDocumentRetailTotal(Json(), costSum), std::nullopt, "absent lines");
  // The second line has neither a retail price nor a cost. The whole sum is then empty and not 6,
  // so that a partial sum can't be taken for the full one.
  expectAmount(stock::stockDocumentRetailTotal(Json::array({ingredient, Json::parse(R"({"type":"ingredient"})")}), costSum),
               std::nullopt, "one line without an amount");
  // This total goes by the cost function for its lines: 4 × 3, twice.
  expectAmount(stock::stockDocumentTotal(Json::array({product, product}), costSum), 24.0, "cost total");
  expectAmount(stock::stockDocumentTotal(Json::array({product, Json::object()}), costSum), std::nullopt,
               "one line without a cost");
}

// The price is quantity × the buyer's entry × the unit's weight: 2 × 0.5 × 1000 = 1000 for the
// ingredient, 3 × 50 = 150 for the product. The line's own cost and totalItemCost are not a
// fallback here, or a sale would silently go out at cost.
TEST(StockDocumentCosts, ARealizationLineSellsAtTheBuyersCost) {
  struct Case {
    const char* name;
    const char* line;
    const char* organization;
    std::optional<double> weight;
    Amount price;
  };
  const Case cases[] = {
      {"product, no unit", R"({"type":"product","quantity":3,"costsPerOrganization":{"T":50},"cost":40})", "T",
       std::nullopt, 150.0},
      {"ingredient in kg", R"({"type":"ingredient","quantity":2,"costsPerOrganization":{"T":0.5}})", "T", 1000.0, 1000.0},
      {"no target organization", R"({"quantity":2,"costsPerOrganization":{"null":4}})", "", std::nullopt, 8.0},
      {"no entry for the buyer", R"({"quantity":2,"costsPerOrganization":{"S":4}})", "T", std::nullopt, std::nullopt},
      {"cost is not used", R"({"quantity":2,"cost":4,"totalItemCost":8})", "T", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    expectAmount(stock::realizationSalesPrice(Json::parse(c.line), QString::fromLatin1(c.organization), c.weight),
                 c.price, c.name);
  }
  // Its cost price is the total cost: cost 40 × 3.
  const Json product = Json::parse(R"({"type":"product","quantity":3,"costsPerOrganization":{"T":50},"cost":40})");
  // S has no entry on this line, yet the total exists because the line's own cost is looked at
  // first.
  expectAmount(stock::stockItemTotalCost(product, stock::stockItemUnitCost(product, QStringLiteral("S"), std::nullopt)),
               120.0, "cost price");
}

TEST(StockDocumentCosts, MoneyText) {
  const QString nbsp(QChar(0x00A0));
  struct Case {
    Amount amount;
    const char* sign;
    QString text;
  };
  // 0.125 is exact in binary, so both of its rows are true ties; rounding half to even would give
  // 0,12. The last row has two group separators and rounds 567.891 to 567,89.
  const Case cases[] = {
      {1234.5, "₽", QStringLiteral("1") + nbsp + QStringLiteral("234,50 ₽")},
      {0.0, "₽", QStringLiteral("0,00 ₽")},
      {std::nullopt, "₽", QStringLiteral("—")},
      {1000.0, "CHF", QStringLiteral("1") + nbsp + QStringLiteral("000,00 CHF")},
      {-200.0, "₸", QStringLiteral("-200,00 ₸")},
      {100.0, "₽", QStringLiteral("100,00 ₽")},
      {0.125, "₽", QStringLiteral("0,13 ₽")},   // half away from zero
      {-0.125, "₽", QStringLiteral("-0,13 ₽")},
      {1234567.891, "€", QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567,89 €")},
  };
  for (const Case& c : cases) {
    // The -1 is printed in the failure message for an empty amount and takes no part in the
    // comparison.
    EXPECT_EQ(stock::stockMoneyText(c.amount, QString::fromUtf8(c.sign)), c.text)
        << (c.amount ? *c.amount : -1);
  }
}

TEST(StockDocumentCosts, CardFrame) {
  const QColor green = QColor::fromRgba(0xFF24AC5C);
  const QColor grey = QColor::fromRgba(0xFF9E9E9E);
  struct Case {
    const char* name;
    bool dark;
    QColor colour;
    bool pending;
    QRgb frame;
    double borderAlpha;
    double shadowAlpha;
    QRgb fill;
  };
  // Pending replaces the status colour in both looks. In the dark look the standard grey also
  // gives way to the pending frame colour, while in the light look it is kept.
  const Case cases[] = {
      {"light decided", false, green, false, 0xFF24AC5C, 0.18, 0.20, 0xFFFFFFFF},
      {"light pending", false, green, true, 0xFF67717A, 0.24, 0.24, 0xFFFFFFFF},
      {"dark decided", true, green, false, 0xFF24AC5C, 0.30, 0.32, 0xFF1C1E1D},
      {"dark pending", true, green, true, 0xFF343936, 0.30, 0.32, 0xFF1C1E1D},
      {"dark standard grey", true, grey, false, 0xFF343936, 0.30, 0.32, 0xFF1C1E1D},
      {"light standard grey", false, grey, false, 0xFF9E9E9E, 0.18, 0.20, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    const stock::StockCardFrame f = stock::stockDocumentDecoration(c.dark, c.colour, c.pending);
    // rgb() reports the colour as opaque, so the alpha has to be checked separately.
    EXPECT_EQ(f.border.rgb(), QColor::fromRgba(c.frame).rgb()) << c.name;
    // The tolerance lets through an alpha rounded to 8 bits: 0.18 × 255 = 45.9 becomes 46, which
    // reads back as 0.1804.
    EXPECT_NEAR(f.border.alphaF(), c.borderAlpha, 0.01) << c.name;
    EXPECT_EQ(f.shadow.rgb(), QColor::fromRgba(c.frame).rgb()) << c.name;
    EXPECT_NEAR(f.shadow.alphaF(), c.shadowAlpha, 0.01) << c.name;
    EXPECT_EQ(f.fill.rgba(), c.fill) << c.name;
    EXPECT_EQ(f.radius, 14) << c.name;
  }
}

}  // namespace
}  // namespace zelmora::testing
