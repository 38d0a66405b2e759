// The menu's rules without widgets: how taps move the menu position, the
// tile price text, the phone title, and the nutrition block and price row of
// the product page.

#include "records/kcal_details.h"
#include "records/modifier.h"
#include "records/product.h"
#include "records/product_category.h"
#include "screens/order_menu/kcal_indicator.h"
#include "screens/order_menu/order_menu_rules.h"
#include "screens/order_menu/product_page.h"

#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>

namespace zelmora::ui::testing {
namespace {

namespace om = order_menu;
using CategoryPtr = om::CategoryPtr;

// Checks the menu's rules by calling plain functions on small in-memory records, mostly from
// tables of named cases. The position functions take a menu position and return a new one, looking
// parents up through a callback, so a tap can be tested as a value going in and a value coming
// out. The price and nutrition tests fill a fresh product per case and compare the text or numbers
// derived from it. The closing test differs: it keeps one ring alive and lets events run, because
// the shown value follows the amount over time.
CategoryPtr category(const char* id, const char* parent = nullptr) {
  auto c = std::make_shared<sales::ProductCategory>();
  c->id = QString::fromLatin1(id);
  c->name = QString::fromLatin1(id);
  if (parent) c->parentCategoryId = QString::fromLatin1(parent);
  return c;
}

TEST(OrderMenuRules, MenuPositionMoves) {
  // A menu three levels deep: top → mid → leaf.
  const auto top = category("top"), mid = category("mid", "top"), leaf = category("leaf", "mid"),
             other = category("other"), orphan = category("x", "gone");
  // The orphan's parent "gone" is left out on purpose, so that the lookup fails for it.
  std::map<QString, CategoryPtr> byId{{"top", top}, {"mid", mid}, {"leaf", leaf}, {"other", other}};
  auto lookup = [&](const QString& id) -> CategoryPtr {
    auto it = byId.find(id);
    // An unknown id gives null; operator[] would instead insert an empty entry into the map.
    return it == byId.end() ? nullptr : it->second;
  };
  struct Case {
    const char* what;
    om::MenuPosition from;
    std::function<om::MenuPosition(om::MenuPosition)> tap;
    om::MenuPosition to;
  };
  // A tile with a parent sets both levels: the parent found by the lookup becomes the category and
  // the tile the subcategory, so leaf tapped from {top, mid} gives {mid, leaf}. A tile without a
  // parent replaces only the category, which is why other gives {other, mid} although mid is not
  // its child. With a parent that cannot be found, the category is null and the subcategory is
  // still set.
  const Case cases[] = {
      {"top tile", {}, [&](om::MenuPosition p) { return om::afterCategoryTile(p, top, lookup); }, {top, nullptr}},
      {"nested tile takes its parent", {top, nullptr},
       [&](om::MenuPosition p) { return om::afterCategoryTile(p, mid, lookup); }, {top, mid}},
      {"third level: the second level becomes the category", {top, mid},
       [&](om::MenuPosition p) { return om::afterCategoryTile(p, leaf, lookup); }, {mid, leaf}},
      {"top tile keeps the subcategory (search results)", {top, mid},
       [&](om::MenuPosition p) { return om::afterCategoryTile(p, other, lookup); }, {other, mid}},
      {"unknown parent", {}, [&](om::MenuPosition p) { return om::afterCategoryTile(p, orphan, lookup); },
       {nullptr, orphan}},
      {"back from a subcategory", {mid, leaf}, [](om::MenuPosition p) { return om::afterBack(p); }, {mid, nullptr}},
      {"back from a category", {mid, nullptr}, [](om::MenuPosition p) { return om::afterBack(p); }, {}},
      {"МЕНЮ button", {top, mid}, [](om::MenuPosition p) { return om::afterCategoryButton(p, nullptr); }, {}},
      {"category button clears the subcategory", {top, mid},
       [&](om::MenuPosition p) { return om::afterCategoryButton(p, top); }, {top, nullptr}},
      {"subcategory button keeps the category", {top, mid},
       [&](om::MenuPosition p) { return om::afterCategoryButton(p, mid); }, {top, mid}},
  };
  // Category and subcategory are compared separately, so a failure tells which of the two went
  // wrong.
  for (const auto& c : cases) {
    const om::MenuPosition got = c.tap(c.from);
    EXPECT_EQ(got.category, c.to.category) << c.what;
    EXPECT_EQ(got.subcategory, c.to.subcategory) << c.what;
  }
  // Two back swipes from the third level reach the top level.
  om::MenuPosition p = om::afterCategoryTile({}, leaf, lookup);
  // {mid, leaf} goes to {mid, none} and then to the empty position. A position holds two levels
  // only, so top is not visited on the way back.
  p = om::afterBack(om::afterBack(p));
  EXPECT_EQ(p, om::MenuPosition{});
}

TEST(OrderMenuRules, TilePriceAsItComes) {
  struct Case {
    const char* what;
    std::function<void(sales::Product&)> set;
    std::optional<QString> organization;
    const char* sign;
    const char* expected;
  };
  // An entry for the given organization wins over the product's price (120 over 100), an entry for
  // another one is ignored, and a missing price reads as 0. The number is printed without padding
  // or grouping: 99.5 stays 99.5 and 1200.0 becomes 1200.
  const Case cases[] = {
      {"whole price", [](sales::Product& p) { p.price = sales::Number(qint64(390)); }, QStringLiteral("org1"), "₽",
       "390 ₽"},
      {"fractional price", [](sales::Product& p) { p.price = sales::Number(99.5); }, QStringLiteral("org1"), "₽",
       "99.5 ₽"},
      {"no price at all", [](sales::Product&) {}, QStringLiteral("org1"), "$", "0 $"},
      {"the organization's own price",
       [](sales::Product& p) {
         p.price = sales::Number(qint64(100));
         p.pricesPerOrganization->set(QStringLiteral("org1"), sales::Number(qint64(120)));
       },
       QStringLiteral("org1"), "₽", "120 ₽"},
      {"another organization's price does not count",
       [](sales::Product& p) {
         p.price = sales::Number(qint64(100));
         p.pricesPerOrganization->set(QStringLiteral("org2"), sales::Number(qint64(120)));
       },
       QStringLiteral("org1"), "₽", "100 ₽"},
      {"a whole real stays without decimals", [](sales::Product& p) { p.price = sales::Number(1200.0); },
       QStringLiteral("org1"), "₸", "1200 ₸"},
      {"large, no grouping", [](sales::Product& p) { p.price = sales::Number(qint64(1250000)); },
       QStringLiteral("org1"), "₽", "1250000 ₽"},
  };
  for (const auto& c : cases) {
    // A new product for each case keeps one case's organization prices from reaching the next.
    sales::Product p;
    c.set(p);
    EXPECT_EQ(om::productPriceText(p, c.organization, QString::fromUtf8(c.sign)), QString::fromUtf8(c.expected))
        << c.what;
  }
}

// An absent type gives the check wording, so callers need no type of their own for an ordinary
// check.
TEST(OrderMenuRules, ShowCheckTitle) {
  EXPECT_EQ(om::showCheckTitle(std::nullopt), QStringLiteral("ПОКАЗАТЬ ЧЕК"));
  EXPECT_EQ(om::showCheckTitle(QStringLiteral("order")), QStringLiteral("ПОКАЗАТЬ ЗАКАЗ"));
  EXPECT_EQ(om::showCheckTitle(QStringLiteral("reservation")), QStringLiteral("ПОКАЗАТЬ БРОНЬ"));
}

// Missing energy and null details leave their fields unset rather than zero, since the nutrition
// rule treats an option without a value differently from one that has it.
std::shared_ptr<sales::ModifierOption> option(const char* name, double quantity, std::optional<double> kcal,
                                              Json details) {
  auto o = std::make_shared<sales::ModifierOption>();
  o->name = QString::fromLatin1(name);
  o->appliedQuantity = sales::Number(quantity);
  if (kcal) o->kcalTotal = sales::Number(*kcal);
  // Details come in by value, so moving them here leaves the caller's shared JSON intact for the
  // next case.
  if (!details.is_null()) o->kcalDetails = std::make_shared<Json>(std::move(details));
  return o;
}

TEST(ProductPageRules, Nutrition) {
  const Json full{{"protein", 2}, {"fat", 4}, {"carbs", 6}};
  struct Case {
    const char* what;
    bool details;
    // Says whether the product gets a protein value at all; protein_ below is the value expected
    // in the result.
    bool protein;
    std::vector<std::shared_ptr<sales::ModifierOption>> options;
    bool shown;
    double kcal, protein_, fat, carbs;
  };
  // An applied option is subtracted once: 500 - 50 = 450 and 30 - 2 = 28, even at quantity 3. An
  // option with quantity 0, without energy or lacking one of the three values is skipped as a
  // whole, so its energy is not subtracted either. The block is hidden without details, without
  // protein or when the energy comes to 0, yet the numbers are still filled in: 500 - 500 hides it
  // while protein is 28.
  const Case cases[] = {
      {"plain", true, true, {}, true, 500, 30, 20, 40},
      {"no details", false, false, {}, false, 500, 0, 0, 0},
      {"details without protein", true, false, {}, false, 500, 0, 20, 40},
      {"an applied option lowers the values once, whatever its quantity", true, true,
       {option("sauce", 3, 50, full)}, true, 450, 28, 16, 34},
      {"an option not chosen", true, true, {option("sauce", 0, 50, full)}, true, 500, 30, 20, 40},
      {"an option without all three values", true, true, {option("sauce", 1, 50, Json{{"protein", 2}})}, true, 500,
       30, 20, 40},
      {"an option without energy", true, true, {option("sauce", 1, std::nullopt, full)}, true, 500, 30, 20, 40},
      {"energy 0 after the options", true, true, {option("all", 1, 500, full)}, false, 0, 28, 16, 34},
  };
  for (const auto& c : cases) {
    sales::Product p;
    p.kcalTotal = sales::Number(qint64(500));
    if (c.details) {
      p.kcalDetails = std::make_shared<sales::KcalDetails>();
      if (c.protein) p.kcalDetails->protein = sales::Number(qint64(30));
      p.kcalDetails->fat = sales::Number(qint64(20));
      p.kcalDetails->carbs = sales::Number(qint64(40));
    }
    // Cases without options leave the product with no modifier group at all, not with an empty
    // one.
    if (!c.options.empty()) {
      auto group = std::make_shared<sales::Modifier>();
      group->options = c.options;
      p.modifiers = {group};
    }
    const auto n = ProductPage::nutritionOf(p);
    EXPECT_EQ(n.shown, c.shown) << c.what;
    EXPECT_DOUBLE_EQ(n.kcal, c.kcal) << c.what;
    EXPECT_DOUBLE_EQ(n.protein, c.protein_) << c.what;
    EXPECT_DOUBLE_EQ(n.fat, c.fat) << c.what;
    EXPECT_DOUBLE_EQ(n.carbs, c.carbs) << c.what;
  }
}

TEST(ProductPageRules, PriceRowAndRing) {
  sales::Product p;
  p.price = sales::Number(qint64(390));
  // Unlike the tile text, the price row does not fall back to the product's own price: 390 alone
  // gives no row, and neither does a missing organization once an entry exists.
  EXPECT_FALSE(ProductPage::priceRowText(p, QStringLiteral("org1"))) << "price only, no organization entry";
  p.pricesPerOrganization->set(QStringLiteral("org1"), sales::Number(qint64(410)));
  EXPECT_EQ(ProductPage::priceRowText(p, QStringLiteral("org1")), QStringLiteral("410.-"));
  EXPECT_FALSE(ProductPage::priceRowText(p, std::nullopt));

  // The centre text rounds to the nearest whole number, so 0.4 reads as 0.
  EXPECT_EQ(KcalIndicator::centreText(212.6), QStringLiteral("213"));
  EXPECT_EQ(KcalIndicator::centreText(0.4), QStringLiteral("0"));
  EXPECT_DOUBLE_EQ(KcalIndicator::fillFraction(1115.304, 2230.608), 0.5);
  // A zero reference amount gives an empty ring instead of a division by zero.
  EXPECT_DOUBLE_EQ(KcalIndicator::fillFraction(10, 0), 0);
  // The fraction is not capped at 1: 3000 / 2230.608 is about 1.34.
  EXPECT_GT(KcalIndicator::fillFraction(3000, 2230.608), 1.0);  // drawn as a second turn
}

TEST(KcalIndicatorTest, TheRingMovesToANewAmount) {
  KcalIndicator ring(100, 2000, QStringLiteral("К"));
  EXPECT_DOUBLE_EQ(ring.shownValue(), 100) << "starts at the amount";
  // Only the second input changes here, from 2000 to 2500, and that alone must not move the shown
  // value.
  ring.setInputs(100, 2500, QStringLiteral("К"));
  EXPECT_DOUBLE_EQ(ring.shownValue(), 100) << "the same amount does not move";
  ring.setInputs(400, 2500, QStringLiteral("К"));
  // The amount takes the new value at once, while the shown value is checked only after events
  // have run.
  EXPECT_DOUBLE_EQ(ring.amount(), 400);
  // The wait must outlast the ring's movement; a longer movement would need a longer wait here.
  zelmora::testing::pumpEvents(std::chrono::milliseconds(450));
  EXPECT_DOUBLE_EQ(ring.shownValue(), 400);
}

}  // namespace
}  // namespace zelmora::ui::testing
