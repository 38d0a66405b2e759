// The barcode page's rows: where they come from, when the set may be sent
// and which repeated barcode refuses it.

#include "screens/barcodes/barcode_rows.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zelmora::ui {
namespace {

using namespace Qt::StringLiterals;

std::shared_ptr<sales::Product> barcodeProduct(const char* id, const char* name, Json barcodes, Json organizations) {
  return sales::Product::fromJson({{"realId", id}, {"name", name}, {"barcodes", std::move(barcodes)},
                                   {"organizations", std::move(organizations)}},
                                  QString::fromLatin1(id));
}

TEST(BarcodeRows, EveryBarcodeOfTheOrganizationsProductsIsARowSortedByName) {
  const sales::ProductList products = {
      barcodeProduct("p1", "Эспрессо", {"111"}, {"org1"}),
      barcodeProduct("p2", "Вода", {"333", "222", "444"}, {"org1", "org2"}),
      barcodeProduct("p3", "Айран", {"555"}, {"org2"}),
      barcodeProduct("p4", "Булка", Json::array(), {"org1"}),
  };
  const BarcodeRows rows = barcodeItemsFromProducts(products, QStringLiteral("org1"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], (Json{{"barcode", "333"}, {"productName", "Вода"}, {"productId", "p2"}}));
  EXPECT_EQ(rows[1]["barcode"], "222") << "one product's barcodes keep their order";
  EXPECT_EQ(rows[2]["barcode"], "444");
  EXPECT_EQ(rows[3]["productName"], "Эспрессо");
  // A product with three barcodes loads as three rows that may be sent unchanged.
  EXPECT_TRUE(isBarcodeFormValid(true, rows));
  EXPECT_FALSE(duplicateBarcodeMessage(rows));
  EXPECT_TRUE(barcodeItemsFromProducts(products, QStringLiteral("org3")).empty());
}

TEST(BarcodeRows, TheFormIsValidOnlyWhenEveryVisibleRowIsComplete) {
  const Json bound{{"barcode", "1"}, {"productName", "Чай"}, {"productId", "p1"}};
  struct Case {
    const char* what;
    bool organization;
    BarcodeRows rows;
    bool valid;
  };
  const Case cases[] = {
      {"no organization", false, {bound}, false},
      {"no rows", true, {}, false},
      {"a bound row", true, {bound}, true},
      {"a new product with a price", true, {editedBarcodeRow(u"2"_s, u"Сок"_s, 150.5, std::nullopt)}, true},
      {"a new product at 0", true, {editedBarcodeRow(u"2"_s, u"Сок"_s, 0.0, std::nullopt)}, false},
      {"a new product without a price", true, {editedBarcodeRow(u"2"_s, u"Сок"_s, std::nullopt, std::nullopt)}, false},
      {"an empty barcode", true, {editedBarcodeRow(u""_s, u"Сок"_s, 10.0, std::nullopt)}, false},
      {"an empty name", true, {editedBarcodeRow(u"2"_s, u""_s, 10.0, std::nullopt)}, false},
      {"an untouched row", true, {bound, Json{{"barcode", nullptr}}}, false},
      {"an untouched row deleted", true, {bound, Json{{"barcode", nullptr}, {"hidden", true}}}, true},
      {"every row deleted", true, {Json{{"barcode", nullptr}, {"hidden", true}}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(isBarcodeFormValid(c.organization, c.rows), c.valid) << c.what;
}

TEST(BarcodeRows, TheFirstRepeatedBarcodeNamesItsSecondRow) {
  const BarcodeRows rows = {
      Json{{"barcode", "7"}, {"productName", "Чай"}, {"productId", "p1"}},
      Json{{"barcode", "9"}, {"productName", "Кофе"}, {"productId", "p2"}, {"hidden", true}},
      Json{{"barcode", "9"}, {"productName", "Сок"}, {"productId", "p3"}},
      Json{{"barcode", "7"}, {"productName", "Морс"}, {"productId", "p4"}},
      Json{{"barcode", "9"}, {"productName", "Квас"}, {"productId", "p5"}},
  };
  const auto message = duplicateBarcodeMessage(rows);
  ASSERT_TRUE(message) << "the hidden 9 does not count, the two 7s do";
  EXPECT_EQ(*message, u"Набор штрих кодов содержит дубликат: 7 - Морс. Штрих коды должны быть уникальными."_s);
  EXPECT_FALSE(duplicateBarcodeMessage({rows[0], rows[1], rows[2]}));
  // The comparison is exact: a barcode with a blank is another barcode.
  EXPECT_FALSE(duplicateBarcodeMessage({rows[0], Json{{"barcode", "7 "}, {"productName", "Чай"}, {"productId", "p1"}}}));
}

TEST(BarcodeRows, AnEditedRowHasTheFourKeysAndThePriceReadsACommaAsThePoint) {
  const Json row = editedBarcodeRow(u"46"_s, std::nullopt, 150.5, std::nullopt);
  std::vector<std::string> keys;
  for (const auto& [key, value] : row.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"barcode", "productName", "productPrice", "productId"}));
  EXPECT_TRUE(row["productName"].is_null());
  struct Case {
    const char* text;
    std::optional<double> price;
  };
  const Case cases[] = {{"150,5", 150.5}, {"150.5", 150.5}, {"150", 150.0}, {"", std::nullopt}, {"1,2,3", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(barcodePriceFromText(QString::fromUtf8(c.text)), c.price) << c.text;
}

}  // namespace
}  // namespace zelmora::ui
