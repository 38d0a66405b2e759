#include "services/check_editing/check_lines.h"

#include "pricing/pricing_fixture.h"

#include <nlohmann/json.hpp>

using namespace zelmora;
using namespace zelmora::check_editing;
using namespace zelmora::pricing::testing;

namespace {

std::shared_ptr<sales::Modifier> modifier(const QString& realId, std::vector<std::pair<QString, std::optional<Number>>> options) {
  auto m = std::make_shared<sales::Modifier>();
  m->realId = realId;
  m->name = realId;
  for (auto& [name, quantity] : options) {
    auto o = std::make_shared<sales::ModifierOption>();
    o->name = name;
    o->appliedQuantity = quantity;
    m->options.push_back(o);
  }
  return m;
}

std::string text(const Json& j) { return jsonText(j); }

}  // namespace

TEST(CheckLines, ModifierSignature) {
  struct Case {
    const char* what;
    std::vector<std::shared_ptr<sales::Modifier>> modifiers;
    const char* signature;
  };
  const Case cases[] = {
      {"none", {}, "m:0"},
      {"options sorted by name, zero kept", {modifier("m1", {{"b", Number(2)}, {"a", Number(0)}})}, "m1[a=0,b=2]"},
      {"fraction", {modifier("m1", {{"x", Number(1.5)}})}, "m1[x=1.5]"},
      {"whole real", {modifier("m1", {{"x", Number(2.0)}})}, "m1[x=2]"},
      {"absent quantity", {modifier("m1", {{"x", std::nullopt}})}, "m1[x=0]"},
      {"groups sorted by id", {modifier("m2", {{"y", Number(1)}}), modifier("m1", {})}, "m1[];m2[y=1]"},
  };
  for (const auto& c : cases) EXPECT_EQ(buildModifierSignature(c.modifiers), QString::fromUtf8(c.signature)) << c.what;
}

TEST(CheckLines, OptionListWritesQuantitiesAsTheCheckDoes) {
  auto l = line("L", 1, 100);
  addOptions(*l, {option("sauce", 10, 2), option("cheese", 0, 0)});
  l->modifiers[0]->options.push_back(std::make_shared<sales::ModifierOption>());
  l->modifiers[0]->options.back()->name = QStringLiteral("ice");
  l->modifiers[0]->options.back()->appliedQuantity = Number(1.0);
  EXPECT_EQ(optionList(*l), (QStringList{"group:ice:1.0", "group:sauce:2"}));
}

TEST(CheckLines, Sameness) {
  struct Case {
    const char* what;
    std::function<void(sales::Product&)> change;
    bool same;
  };
  const Case cases[] = {
      {"identical", [](sales::Product&) {}, true},
      {"mark error flag", [](sales::Product& p) { p.ignoreMarkCheckError = true; }, false},
      {"gift certificate", [](sales::Product& p) { p.giftCertificate = true; }, false},
      {"sent to kitchen", [](sales::Product& p) { p.sentToKitchen = true; }, false},
      {"line id", [](sales::Product& p) { p.uniqueIdInCheck = QStringLiteral("other"); }, false},
      {"stacked selection", [](sales::Product& p) { p.appliedDiscounts = sales::DiscountList{discount("d", "percentage", 5)}; }, false},
      {"single discount", [](sales::Product& p) { p.appliedDiscount = discount("d", "percentage", 5); }, false},
      {"constructor", [](sales::Product& p) { p.constructorId = QStringLiteral("c"); }, false},
      {"option quantity", [](sales::Product& p) { p.modifiers[0]->options[0]->appliedQuantity = Number(2); }, false},
      {"price does not matter", [](sales::Product& p) { p.price = Number(1.0); }, true},
  };
  for (const auto& c : cases) {
    auto a = line("L", 1, 100);
    addOptions(*a, {option("sauce", 10, 1)});
    auto b = a->makeCopy();
    c.change(*b);
    EXPECT_EQ(checkIfModifiersAndDiscountsAreSame(*a, *b), c.same) << c.what;
  }
  auto a = line("L", 1, 100);
  auto b = a->makeCopy();
  a->appliedDiscount = discount("d", "percentage", 5, 1);
  b->appliedDiscount = discount("d", "percentage", 5, 2);
  EXPECT_FALSE(checkIfModifiersAndDiscountsAreSame(*a, *b)) << "applied quantity";
}

TEST(CheckLines, PuttingALine) {
  auto existing = line("beer", 2, 100);
  existing->uniqueIdInCheck = QStringLiteral("u1");
  auto ch = check({existing});

  // A copy under its own id merges: quantities add, the line keeps its id.
  auto copy = existing->makeCopy();
  copy->setQuantity(Number(0));
  auto held = putLineIntoCheck(*ch, copy, QStringLiteral("fresh"));
  EXPECT_EQ(held, existing);
  ASSERT_EQ(ch->productsOrdered.size(), 1u);
  EXPECT_EQ(num(existing->quantity), 3);  // quantity 0 counted as 1
  EXPECT_EQ(*existing->uniqueIdInCheck, "u1");

  // A catalog product without a line id is appended under the given id.
  auto fromCatalog = line("beer", 1, 100);
  fromCatalog->uniqueIdInCheck.reset();
  putLineIntoCheck(*ch, fromCatalog, QStringLiteral("u2"));
  ASSERT_EQ(ch->productsOrdered.size(), 2u);
  EXPECT_EQ(*ch->productsOrdered[1]->uniqueIdInCheck, "u2");

  // The given id replaces that line in place.
  auto replacement = line("beer", 7, 100);
  putLineIntoCheck(*ch, replacement, QStringLiteral("u1"));
  EXPECT_EQ(ch->productsOrdered[0], replacement);
  EXPECT_EQ(*replacement->uniqueIdInCheck, "u1");
}

TEST(CheckLines, LinesThatNeverMerge) {
  struct Case {
    const char* what;
    std::function<void(sales::Product&)> change;
  };
  const Case cases[] = {
      {"other keg", [](sales::Product& p) {
         p.kmCodesObjects = {std::make_shared<sales::CheckedKmCode>()};
         p.kmCodesObjects[0]->kegId = QStringLiteral("keg2");
       }},
      {"sent to kitchen", [](sales::Product& p) { p.sentToKitchen = true; }},
      {"gift certificate", [](sales::Product& p) { p.giftCertificate = true; }},
      {"other guest", [](sales::Product& p) { p.tablePersonNumber = Number(2); }},
  };
  for (const auto& c : cases) {
    auto first = line("tap", 1, 100);
    first->alcoholKran = true;
    first->kmCodesObjects = {std::make_shared<sales::CheckedKmCode>()};
    first->kmCodesObjects[0]->kegId = QStringLiteral("keg1");
    first->tablePersonNumber = Number(1);
    auto ch = check({first});
    auto second = first->makeCopy();
    second->kmCodesObjects = {first->kmCodesObjects[0]->makeCopy()};
    c.change(*second);
    putLineIntoCheck(*ch, second, QStringLiteral("new"));
    EXPECT_EQ(ch->productsOrdered.size(), 2u) << c.what;
  }
}

TEST(CheckLines, MergeTakesCodesAndDiscountQuantities) {
  auto code = std::make_shared<sales::CheckedKmCode>();
  code->code = QStringLiteral("A");
  auto existing = line("L", 1, 100);
  existing->kmCodesObjects = {code};
  auto d = discount("d", "percentage", 5, 1);
  d->appliedTotalCents = 5;
  existing->appliedDiscounts = sales::DiscountList{d};
  auto ch = check({existing});

  auto again = existing->makeCopy();  // shares the code record
  auto fresh = std::make_shared<sales::CheckedKmCode>();
  fresh->code = QStringLiteral("B");
  again->kmCodesObjects.push_back(fresh);
  putLineIntoCheck(*ch, again, QStringLiteral("x"));
  ASSERT_EQ(ch->productsOrdered.size(), 1u);
  ASSERT_EQ(existing->kmCodesObjects.size(), 2u);  // the same record is not added twice
  EXPECT_EQ(existing->kmCodesObjects[1], fresh);
  EXPECT_EQ(num(existing->quantity), 2);
  EXPECT_EQ((*existing->appliedDiscounts)[0]->appliedQuantity.toDouble(), 2);
  EXPECT_FALSE((*existing->appliedDiscounts)[0]->appliedTotalCents);
}

TEST(CheckLines, Diffs) {
  auto existing = line("L", 2, 100);
  addOptions(*existing, {option("sauce", 10, 1)});
  existing->servingNumber = Number(1);
  existing->tablePersonNumber = Number(1);
  auto before = check({existing});

  // A merge: no id, an identical line of 2, a new line of 1.
  auto added = existing->makeCopy();
  added->setQuantity(Number(1));
  EXPECT_EQ(text(generateProductDiff(*before, *added, std::nullopt, Number(1), Number(1))),
            R"({"realId":"L","servingNumber":1,"tablePersonNumber":1,"quantityDelta":1,"quantityBefore":2,"quantityAfter":3})");

  // Only an option quantity changes: no quantity entries; serving and guest from the selection.
  auto changed = existing->makeCopy();
  changed->servingNumber.reset();
  changed->tablePersonNumber.reset();
  changed->modifiers[0]->options[0]->appliedQuantity = Number(2);
  EXPECT_EQ(text(generateProductDiff(*before, *changed, QStringLiteral("L"), Number(1), Number(1))),
            R"({"realId":"L","uniqueIdInCheck":"L","servingNumber":1,"tablePersonNumber":1,)"
            R"("modifiersChanged":{"added":["group:sauce:2"],"removed":["group:sauce:1"],)"
            R"("before":["group:sauce:1"],"after":["group:sauce:2"]}})");

  // A single discount put on: from none to its id.
  auto discounted = existing->makeCopy();
  discounted->appliedDiscount = discount("d5", "percentage", 5);
  const Json diff = generateProductDiff(*before, *discounted, QStringLiteral("L"), Number(1), Number(1));
  EXPECT_EQ(text(diff["discountChanged"]), R"({"from":null,"to":"d5"})");

  // A line not in the check: before 0.
  auto other = line("M", 1.5, 10);
  const Json fresh = generateProductDiff(*before, *other, QStringLiteral("M"), Number(1), Number(2));
  EXPECT_EQ(text(fresh["quantityBefore"]), "0");
  EXPECT_EQ(text(fresh["quantityAfter"]), "1.5");
  EXPECT_EQ(text(fresh["tablePersonNumber"]), "2");
}

TEST(CheckLines, AutomatedDiscountEarlierInTheListWins) {
  auto first = discount("a1", "percentage", 10, 0);
  first->automated = true;
  auto second = discount("a2", "percentage", 20, 0);
  second->automated = true;
  auto manual = discount("m", "percentage", 50, 0);
  auto l = line("L", 1, 100);
  l->discountsAvailable = {manual, second, first};
  auto e = engine();
  applyAutomatedDiscounts(e, {manual, first, second}, *l);
  ASSERT_TRUE(l->appliedDiscount);
  EXPECT_EQ(*l->appliedDiscount->id, "a1");
  EXPECT_EQ(l->appliedDiscount->appliedQuantity.toDouble(), 1);
  EXPECT_NE(l->appliedDiscount, first);  // a copy

  auto kept = line("L", 1, 100);
  kept->discountsAvailable = {first};
  kept->appliedDiscount = discount("mine", "percentage", 3, 1);
  applyAutomatedDiscounts(e, {first}, *kept);
  EXPECT_EQ(*kept->appliedDiscount->id, "mine");
}

TEST(CheckLines, NewLinePreparation) {
  auto e = engine();
  auto ch = check({});
  ch->fiscalGroups[0]->businessUnitId = QStringLiteral("bu1");
  auto g2 = group(2);
  g2->businessUnitId = QStringLiteral("bu2");
  ch->fiscalGroups.push_back(g2);
  auto l = line("L", 1, 100);
  l->businessUnitId = QStringLiteral("bu2");
  l->appliedDiscount = discount("d", "percentage", 10);
  refreshProductDataAndPrices(e, *ch, l, Number(2), Number(3));
  EXPECT_EQ(num(l->servingNumber), 2);
  EXPECT_EQ(num(l->tablePersonNumber), 3);
  EXPECT_EQ(num(l->fiscalGroupNumber), 2);
  EXPECT_DOUBLE_EQ(num(l->price), 100);
  EXPECT_DOUBLE_EQ(num(l->priceWithDiscounts), 90);
}
