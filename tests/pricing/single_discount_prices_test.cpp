#include "pricing_fixture.h"

#include "records/product_category.h"


using namespace zelmora;
using namespace zelmora::pricing;
using namespace zelmora::pricing::testing;

namespace {

std::shared_ptr<sales::CheckedKmCode> code(const char* text, std::optional<qint64> mrp) {
  auto c = std::make_shared<sales::CheckedKmCode>();
  c->code = QString::fromUtf8(text);
  if (mrp) c->mrp = Number(*mrp);
  return c;
}

std::shared_ptr<sales::ProductCategory> chainCategory(const char* id, const char* parent = nullptr) {
  auto c = std::make_shared<sales::ProductCategory>();
  c->id = QString::fromUtf8(id);
  if (parent) c->parentCategoryId = QString::fromUtf8(parent);
  return c;
}

}  // namespace

TEST(SingleDiscountPrices, RetailCapIsTheSmallestMrp) {
  auto e = engine();
  struct Case {
    std::vector<std::optional<qint64>> mrps;
    double price;
    double capped;
  };
  const Case cases[] = {
      {{12000, 10000}, 150, 100},  // every unit's cap counts, not the first one exceeded
      {{10000, 12000}, 150, 100},
      {{std::nullopt, 12000}, 150, 120},
      {{12000}, 110, 110},
      {{}, 150, 150},
  };
  for (const auto& c : cases) {
    auto l = line("L", double(std::max<std::size_t>(1, c.mrps.size())), c.price);
    for (const auto& m : c.mrps) l->kmCodesObjects.push_back(code("x", m));
    EXPECT_DOUBLE_EQ(e.applyProductMaximumRetailPrice(*l, c.price), c.capped);
    EXPECT_DOUBLE_EQ(e.getProductPriceWithoutDiscount(*l), c.capped);
  }
  auto delivery = line("delivery", 1, 150);
  delivery->kmCodesObjects.push_back(code("x", 100));
  EXPECT_DOUBLE_EQ(e.getProductPriceWithoutDiscount(*delivery), 150);
}

TEST(SingleDiscountPrices, PersonalDiscount) {
  auto e = engine();
  auto ch = check({});
  ch->appliedPersonalDiscount = Number(10.0);
  auto l = line("L", 1, 125);
  EXPECT_DOUBLE_EQ(e.getProductPriceWithPersonalDiscount(*l, *ch), 113);
  l->sellByWeight = true;
  EXPECT_DOUBLE_EQ(e.getProductPriceWithPersonalDiscount(*l, *ch), 112.5);
  ch->selectedPromocodeId = QStringLiteral("promo");
  EXPECT_DOUBLE_EQ(e.getProductPriceWithPersonalDiscount(*l, *ch), 125);
}

TEST(SingleDiscountPrices, WinningSource) {
  struct Case {
    const char* name;
    double personal;                    // 0: none
    std::optional<double> lineAmount;   // line "percentage", negative a surcharge
    std::optional<double> checkAmount;  // check "percentage", assigned to the line
    DiscountSource source;
    double price;
  };
  const Case cases[] = {
      {"nothing", 0, {}, {}, DiscountSource::none, 100},
      {"personal", 10, {}, {}, DiscountSource::personal, 90},
      {"line equal to personal loses", 10, 10, {}, DiscountSource::personal, 90},
      {"line better", 10, 20, {}, DiscountSource::product, 80},
      {"line surcharge wins", 10, -5, {}, DiscountSource::product, 105},
      {"check better", 10, 20, 30, DiscountSource::check, 70},
      {"check surcharge beats a line surcharge", 0, -5, -10, DiscountSource::check, 110},
  };
  for (const auto& c : cases) {
    auto e = engine();
    auto l = line("L", 1, 100);
    auto ch = check({l});
    if (c.personal) ch->appliedPersonalDiscount = Number(c.personal);
    if (c.lineAmount) l->appliedDiscount = discount("line", "percentage", *c.lineAmount);
    if (c.checkAmount) {
      ch->appliedDiscount = discount("chk", "percentage", *c.checkAmount);
      l->discountsAvailable.push_back(ch->appliedDiscount->makeCopy());
    }
    EXPECT_EQ(e._getWinningDiscountSource(*l, *ch), c.source) << c.name;
    EXPECT_DOUBLE_EQ(e.getProductPriceWithDiscount(l, *ch), c.price) << c.name;
  }
}

TEST(SingleDiscountPrices, NoPriceCountsAsOneCent) {
  auto e = engine();
  auto l = line("L", 1, 0);
  l->price.reset();
  auto ch = check({l});
  EXPECT_DOUBLE_EQ(e.getProductPriceWithDiscount(l, *ch), 0.01);
  EXPECT_DOUBLE_EQ(e.getProductPriceWithoutDiscount(*l), 0);
}

TEST(SingleDiscountPrices, OptionsFollowIncludeModifiers) {
  auto e = engine();
  auto l = line("L", 1, 100);
  auto sauce = option("sauce", 10, 1);
  addOptions(*l, {sauce});
  auto ch = check({l});
  l->appliedDiscount = discount("line", "percentage", 50);
  EXPECT_DOUBLE_EQ(e.getModifierOptionPriceWithDiscount(l, sauce, ch.get()), 10);
  l->appliedDiscount->includeModifiers = true;
  EXPECT_DOUBLE_EQ(e.getModifierOptionPriceWithDiscount(l, sauce, ch.get()), 5);
  EXPECT_DOUBLE_EQ(e.getModifierOptionPriceWithDiscount(l, sauce, nullptr), 10);
}

TEST(SingleDiscountPrices, CategoryChainAssignsAndStops) {
  auto root = chainCategory("root"), mid = chainCategory("mid", "root");
  root->discountsAvailable.push_back(discount("d", "percentage", 10));
  auto e = engine();
  e.context().categories = {root, mid};
  auto l = line("L", 1, 100);
  l->category = QStringLiteral("mid");
  EXPECT_TRUE(e.isDiscountAssignedToProduct(*l, QStringLiteral("d")));
  mid->discountsNotApplicable = true;
  EXPECT_FALSE(e.isDiscountAssignedToProduct(*l, QStringLiteral("d")));
  l->giftCertificate = true;
  EXPECT_FALSE(e.isDiscountAssignedToProduct(*l, QStringLiteral("d")));
}

TEST(SingleDiscountPrices, CategoryCanRefuseThePersonalDiscount) {
  auto root = chainCategory("root"), leaf = chainCategory("leaf", "root");
  root->personalDiscountNotApplicable = true;
  auto e = engine();
  e.context().categories = {root, leaf};
  auto l = line("L", 1, 100);
  l->categories = QStringList{"leaf"};
  auto ch = check({l});
  ch->appliedPersonalDiscount = Number(10.0);
  EXPECT_FALSE(e._productCategoriesAllowPersonalDiscount(*l));
  EXPECT_DOUBLE_EQ(e.getProductPriceWithDiscount(l, *ch), 100);
  root->personalDiscountNotApplicable = false;
  EXPECT_DOUBLE_EQ(e.getProductPriceWithDiscount(l, *ch), 90);
}
