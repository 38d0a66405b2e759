// The selector's decisions: confirm and delete rules, modifier validity and
// order, the discount rows, typed and stepped quantities, portions.

#include "screens/product_selector/product_selector_rules.h"

#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace zelmora::ui::selector {
namespace {

using sales::Number;

// A line that may be added to a check without table.
AddFacts addable() {
  // Each row of the table starts from this value and changes only what it names, so it has to pass
  // as it stands; the "a plain line" row, whose change is empty, proves that. Were it refused by
  // itself, the rows that expect false would pass without testing anything.
  AddFacts f;
  f.quantity = 1;
  f.checkAllowsChanges = true;
  f.canAddToCheck = true;
  // The typed whole count is a fact separate from quantity, so rows that change one for marked
  // goods set the other to the same number.
  f.wholeQuantityText = 1;
  return f;
}

// The lambdas capture nothing, which lets them convert to the plain function pointer in Case. A
// capturing lambda would not compile here.
TEST(ProductSelectorRules, CanAddProductsToCheck) {
  struct Case {
    const char* what;
    void (*change)(AddFacts&);
    bool expected;
  };
  const Case cases[] = {
      {"a plain line", [](AddFacts&) {}, true},
      {"no quantity", [](AddFacts& f) { f.quantity.reset(); }, false},
      {"quantity 0", [](AddFacts& f) { f.quantity = 0; }, false},
      {"quantity not finite", [](AddFacts& f) { f.quantity = std::numeric_limits<double>::infinity(); }, false},
      {"saving", [](AddFacts& f) { f.isSaving = true; }, false},
      // Gift certificates.
      {"gift certificate, buyer data invalid", [](AddFacts& f) { f.giftCertificate = true; }, false},
      {"gift certificate, valid",
       [](AddFacts& f) {
         // Differs from the row above only in purchaseValid, so the pair pins the buyer data as
         // the deciding fact.
         f.giftCertificate = true;
         f.purchaseValid = true;
       },
       true},
      {"gift certificate, 1001",
       [](AddFacts& f) {
         f.giftCertificate = true;
         f.purchaseValid = true;
         // One past the limit, which is inclusive: 1000 is accepted in the next row and 1001 is
         // not.
         f.quantity = 1001;
       },
       false},
      {"gift certificate, 1000",
       [](AddFacts& f) {
         f.giftCertificate = true;
         f.purchaseValid = true;
         f.quantity = 1000;
       },
       true},
      {"gift certificate, 2.5",
       [](AddFacts& f) {
         f.giftCertificate = true;
         f.purchaseValid = true;
         // Well under 1000 and with valid buyer data, so only the fraction can refuse it:
         // certificates are sold in whole numbers.
         f.quantity = 2.5;
       },
       false},
      {"gift certificate sold by weight",
       [](AddFacts& f) {
         f.giftCertificate = true;
         f.purchaseValid = true;
         f.sellByWeight = true;
       },
       false},
      // Marked goods: the typed count against the scanned codes.
      {"checked by code, 3 typed, 2 scanned",
       [](AddFacts& f) {
         // Three units need three codes when each is checked by its code, and here 2 scanned
         // against 3 typed refuses the line.
         f.needCheckMark = true;
         f.quantity = 3;
         f.wholeQuantityText = 3;
         f.scannedCodeCount = 2;
       },
       false},
      {"checked by code, errors ignored",
       [](AddFacts& f) {
         f.needCheckMark = true;
         f.quantity = 3;
         f.wholeQuantityText = 3;
         f.scannedCodeCount = 2;
         // The same 3 against 2 as in the row above; the flag alone turns the answer round.
         f.ignoreMarkCheckError = true;
       },
       true},
      {"checked by GTIN",
       [](AddFacts& f) {
         f.needCheckMark = true;
         // No scanned count is set, since the check by GTIN does not ask for as many codes as
         // units typed.
         f.checkMarkByGtin = true;
         f.quantity = 3;
         f.wholeQuantityText = 3;
       },
       true},
      {"checked by code in a given check",
       [](AddFacts& f) {
         f.needCheckMark = true;
         // Outside the current check the typed and scanned counts are not compared, so 3 units
         // pass without a scanned count.
         f.currentCheckContext = false;
         f.quantity = 3;
         f.wholeQuantityText = 3;
       },
       true},
      // Draught sale.
      {"tap sale without keg", [](AddFacts& f) { f.tapSaleEnabled = true; }, false},
      {"tap sale with keg",
       [](AddFacts& f) {
         f.tapSaleEnabled = true;
         f.hasKegCode = true;
       },
       true},
      {"tap sale, part of a unit",
       [](AddFacts& f) {
         f.tapSaleEnabled = true;
         f.hasKegCode = true;
         // The keg is there, as in the accepted row above, so the half unit alone is what refuses
         // the line.
         f.quantity = 0.5;
       },
       false},
      {"tap sale while a code is checked",
       [](AddFacts& f) {
         f.tapSaleEnabled = true;
         f.hasKegCode = true;
         f.isCheckingCode = true;
       },
       false},
      // Check and serving permissions.
      {"a group not valid", [](AddFacts& f) { f.modifiersCorrect = false; }, false},
      {"check takes no changes", [](AddFacts& f) { f.checkAllowsChanges = false; }, false},
      {"no right to add", [](AddFacts& f) { f.canAddToCheck = false; }, false},
      {"table check without guest",
       [](AddFacts& f) {
         // The baseline still has canAddToCheck true, and the serving is chosen and open to
         // additions. The guest is the one thing lacking, and a table check needs both.
         f.isTableCheck = true;
         f.servingSelected = true;
         f.canAddToServing = true;
       },
       false},
      {"table check, serving and guest",
       [](AddFacts& f) {
         f.isTableCheck = true;
         f.servingSelected = true;
         f.guestSelected = true;
         f.canAddToServing = true;
         // Taken away on purpose: for a table check the right to add to the serving decides, and
         // the right on the check is not asked for.
         f.canAddToCheck = false;
       },
       true},
      {"table check, serving may not take it",
       [](AddFacts& f) {
         // The mirror of the row above: canAddToCheck is still true from the baseline, yet it does
         // not stand in for canAddToServing.
         f.isTableCheck = true;
         f.servingSelected = true;
         f.guestSelected = true;
       },
       false},
      // Marking-only mode.
      {"marking only, codes complete",
       [](AddFacts& f) {
         f.markingOnly = true;
         f.hasCurrentCheck = true;
         f.canUpdateProductMarking = true;
         f.hasCompleteMarkingCodes = true;
         // Marking-only mode changes codes and not amounts, so an empty quantity, which refuses an
         // ordinary line, is no obstacle here.
         f.quantity.reset();
       },
       true},
      {"marking only, codes missing",
       [](AddFacts& f) {
         f.markingOnly = true;
         f.hasCurrentCheck = true;
         f.canUpdateProductMarking = true;
       },
       false},
      {"marking only, no current check",
       [](AddFacts& f) {
         f.markingOnly = true;
         f.canUpdateProductMarking = true;
         f.hasCompleteMarkingCodes = true;
       },
       false},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so that facts set by one row cannot leak into the next.
    AddFacts f = addable();
    c.change(f);
    EXPECT_EQ(canAddProductsToCheck(f), c.expected) << c.what;
  }
}

TEST(ProductSelectorRules, CanRemoveProductsFromCheck) {
  struct Case {
    const char* what;
    RemoveFacts facts;
    bool expected;
  };
  // RemoveFacts is filled by position with six bools. Reordering its members would still compile
  // and silently change what each row means, so these rows must be changed together with the
  // struct. The two table rows differ only in the last two values, which shows that the serving's
  // right counts there and the check's right does not.
  const Case cases[] = {
      {"not yet in the check", {false, false, true, false, true, true}, false},
      {"in a check without table", {false, true, true, false, false, true}, true},
      {"in a check with table, serving may lose it", {false, true, true, true, true, false}, true},
      {"in a check with table, serving may not", {false, true, true, true, false, true}, false},
      {"check takes no changes", {false, true, false, false, true, true}, false},
      {"marking only", {true, true, true, false, true, true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(canRemoveProductsFromCheck(c.facts), c.expected) << c.what;
}

std::shared_ptr<sales::ModifierOption> option(const char* name, std::optional<double> applied = std::nullopt,
                                              std::optional<double> minAllowed = 0,
                                              std::optional<double> maxAllowed = 1) {
  // Passing nullopt leaves the field as a new record has it, which differs from passing 0: tests
  // use it for an option without a limit or never touched.
  auto o = std::make_shared<sales::ModifierOption>();
  o->name = QString::fromUtf8(name);
  if (applied) o->appliedQuantity = sales::quantityNumber(*applied);
  if (minAllowed) o->minAllowed = sales::quantityNumber(*minAllowed);
  if (maxAllowed) o->maxAllowed = sales::quantityNumber(*maxAllowed);
  return o;
}

std::shared_ptr<sales::Modifier> group(const char* id, std::optional<double> minGroup, std::optional<double> maxGroup,
                                       std::vector<std::shared_ptr<sales::ModifierOption>> options = {},
                                       std::optional<double> order = std::nullopt) {
  auto g = std::make_shared<sales::Modifier>();
  // The id also serves as the name and is read as Latin-1, so a name in Cyrillic has to be set
  // again by the caller.
  g->realId = QString::fromLatin1(id);
  g->name = QString::fromLatin1(id);
  if (minGroup) g->minGroupAllowed = sales::quantityNumber(*minGroup);
  if (maxGroup) g->maxGroupAllowed = sales::quantityNumber(*maxGroup);
  if (order) g->order = sales::quantityNumber(*order);
  // Only the vector is moved. The options stay shared with the caller, which can keep its own
  // pointers and watch quantities change through them.
  g->options = std::move(options);
  return g;
}

TEST(ProductSelectorRules, GroupValidity) {
  struct Case {
    const char* what;
    std::optional<double> minGroup, maxGroup;
    std::vector<double> applied;  // per option
    bool expected;
  };
  const Case cases[] = {
      {"required single choice, nothing chosen", 1, 1, {0, 0}, false},
      {"required single choice, one chosen", 1, 1, {0, 1}, true},
      {"up to two, three chosen", 0, 2, {1, 1, 1}, false},
      {"up to two, two chosen", 0, 2, {1, 0, 1}, true},
      {"one option counted once whatever its quantity", 0, 1, {3, 0}, true},
      {"0 and 0, nothing chosen", 0, 0, {0}, true},
      {"0 and 0, one chosen", 0, 0, {1}, false},
      {"no maximum", 0, std::nullopt, {0}, false},
      {"no minimum", std::nullopt, 3, {1}, false},
  };
  for (const Case& c : cases) {
    std::vector<std::shared_ptr<sales::ModifierOption>> options;
    // Each option gets an explicit quantity, so 0 means "not chosen" here; the options made below
    // without a quantity cover the unset case. Quantities are not summed: {3, 0} against a maximum
    // of 1 is one chosen option and passes.
    for (double a : c.applied) options.push_back(option("o", a));
    EXPECT_EQ(isNumberOfGroupModifiersCorrect(*group("g", c.minGroup, c.maxGroup, options)), c.expected) << c.what;
  }
  sales::Product line;
  EXPECT_TRUE(areModifiersCorrect(line)) << "a line without groups";
  // Group a accepts no choice at all, while b requires one and has none. One failing group is
  // enough to fail the line.
  line.modifiers = {group("a", 0, 2, {option("x")}), group("b", 1, 1, {option("y")})};
  EXPECT_FALSE(areModifiersCorrect(line));
  // Choosing y brings b to exactly 1 of 1. Nothing else changes, so the new answer comes from b
  // alone.
  line.modifiers[1]->options[0]->appliedQuantity = Number(1);
  EXPECT_TRUE(areModifiersCorrect(line));
}

TEST(ProductSelectorRules, GroupOrderRequiredFirstThenOrderThenName) {
  // The order given is nearly the reverse of the one expected. b stands before a with the same
  // order 0, so a stable sort without the name comparison would leave them the wrong way round.
  std::vector<ModifierPtr> groups{group("Соусы", 0, 2, {}, 1), group("b", 0, 1, {}, 0), group("a", 0, 1, {}, 0),
                                  group("Прожарка", 1, 1, {}, 5), group("A", 2, 2)};
  // group() has read the UTF-8 bytes of these names as Latin-1, two wrong characters for each
  // letter. They are set right before sorting, while the indexes still point at the groups as
  // listed.
  groups[0]->name = QStringLiteral("Соусы");
  groups[3]->name = QStringLiteral("Прожарка");
  sortModifierGroups(groups);
  QStringList names;
  for (const auto& g : groups) names << g->name;
  // Required (A with order absent = 0, then Прожарка 5), then optional by order, ties by character code.
  EXPECT_EQ(names.join(u','), QStringLiteral("A,Прожарка,a,b,Соусы"));
}

TEST(ProductSelectorRules, OptionPlusAndMinus) {
  auto a = option("A");
  auto b = option("B");
  auto single = group("g", 1, 1, {a, b});
  // Both options start without a quantity. The first call gives A 1; the second gives B 1 and puts
  // A back to 0, so the group never holds two choices against its maximum of 1.
  raiseOption(*single, *a);
  raiseOption(*single, *b);
  // Reading through the optional requires that the option given up holds a real 0 and has not
  // become unset.
  EXPECT_EQ(a->appliedQuantity->toDouble(), 0) << "a single choice moves";
  EXPECT_EQ(b->appliedQuantity->toDouble(), 1);
  EXPECT_TRUE(isNumberOfGroupModifiersCorrect(*single));

  auto c = option("C", std::nullopt, 0, 3);
  auto many = group("m", 0, 5, {c});
  for (int i = 0; i < 3; ++i) {
    // Asked before each step, as raising relies on the caller to check the limit: 0, 1 and 2 are
    // below the maximum of 3, and the fourth query, after the loop, is refused.
    ASSERT_TRUE(canRaiseOption(*c, false));
    raiseOption(*many, *c);
  }
  EXPECT_EQ(c->appliedQuantity->toDouble(), 3);
  EXPECT_FALSE(canRaiseOption(*c, false)) << "at maxAllowed";
  EXPECT_TRUE(canLowerOption(*c, false));
  EXPECT_FALSE(canLowerOption(*c, true)) << "marking-only mode";
  // An absent limit blocks the button and does not mean "unlimited". The same holds for the
  // minimum in the next check, where quantity 2 still may not go down.
  EXPECT_FALSE(canRaiseOption(*option("D", 0, 0, std::nullopt), false)) << "no maxAllowed";
  EXPECT_FALSE(canLowerOption(*option("E", 2, std::nullopt, 5), false)) << "no minAllowed";
  EXPECT_FALSE(canLowerOption(*option("F", 1, 1, 5), false)) << "at minAllowed";
}

TEST(ProductSelectorRules, PreparingGroupsKeepsChoicesAndFlags) {
  auto cheese = option("Сыр");
  cheese->availableMap = std::make_shared<Json>(Json{{"org1", true}});
  cheese->addPrice = Number(50);
  // org2 gets a price of its own while org1 has none, so the two halves of the test can tell the
  // general price, 50, from the price of one organization, 70.
  cheese->addPricesPerOrganization->set(QStringLiteral("org2"), Number(70));
  auto bacon = option("Бекон");
  bacon->availableMap = std::make_shared<Json>(Json{{"org1", false}});
  bacon->addPricesPerOrganization->set(QStringLiteral("org2"), Number(90));
  auto catalog = group("add", 0, 2, {cheese, bacon});

  sales::Product line;
  // Three kinds of entry: an id the lookup knows, an entry without a value, which must be passed
  // over, and an id for which the lookup returns null.
  line.modifiersAvailable = {QStringLiteral("add"), std::nullopt, QStringLiteral("gone")};
  // A copy, options included, stands for the choices made earlier. Writing the quantity 2 to the
  // catalog group itself would defeat the later check that the catalog stays untouched.
  auto before = catalog->makeCopy();
  before->options[0]->appliedQuantity = Number(2);
  before->expanded = true;
  auto kept = group("gone", 0, 1, {option("x", 1)});
  // The prepared line keeps this order, "gone" before "add", although modifiersAvailable lists
  // "add" first.
  line.modifiers = {kept, before};

  ModifierPreparation how;
  how.lookup = [catalog](const QString& id) { return id == u"add" ? catalog : nullptr; };
  how.organizationId = QStringLiteral("org1");
  prepareProductModifiers(line, how);
  ASSERT_EQ(line.modifiers.size(), 2u);
  EXPECT_EQ(line.modifiers[0], kept) << "a group the catalog no longer holds stays as it was";
  const auto& add = line.modifiers[1];
  // The group is rebuilt from the catalog as a new object, and the expanded flag and the chosen
  // quantity are carried over to it. Pointers into the old group therefore no longer refer to what
  // the line holds.
  EXPECT_NE(add, before);
  EXPECT_EQ(add->expanded, std::optional<bool>(true));
  // Bacon is marked false for org1 and drops out, leaving cheese alone. The assert also guards the
  // index used next.
  ASSERT_EQ(add->options.size(), 1u) << "only options on sale here";
  EXPECT_EQ(add->options[0]->appliedQuantity->toDouble(), 2);
  EXPECT_EQ(catalog->options[0]->appliedQuantity, std::nullopt) << "the catalog group is not touched";
  // org1 has no entry in the per-organization prices, so the general addPrice of 50 applies.
  EXPECT_EQ(shownOptionPrice(*add->options[0], false, QStringLiteral("org1")), 50);

  // A given check of org2: every option, priced for org2, the catalog's map left alone.
  sales::Product given;
  // This line has no groups yet, so "add" comes straight from the catalog with no earlier choices
  // to carry over.
  given.modifiersAvailable = {QStringLiteral("add")};
  how.givenCheck = true;
  how.organizationId = QStringLiteral("org2");
  prepareProductModifiers(given, how);
  ASSERT_EQ(given.modifiers.size(), 1u);
  // Neither option lists org2 as available, and bacon is even false for org1, yet both are kept: a
  // given check is not filtered by what is on sale.
  ASSERT_EQ(given.modifiers[0]->options.size(), 2u);
  EXPECT_EQ(given.modifiers[0]->options[0]->addPrice->toDouble(), 70);
  // Bacon has no general price at all; its 90 comes from the org2 entry, which preparation writes
  // into addPrice.
  EXPECT_EQ(given.modifiers[0]->options[1]->addPrice->toDouble(), 90);
  EXPECT_EQ(given.modifiers[0]->options[0]->addPriceWithDiscounts->toDouble(), 70);
  // Once the price is fixed in addPrice the map is emptied on the prepared option. The catalog's
  // cheese must keep its own entries, so the two may not share one map.
  EXPECT_TRUE(given.modifiers[0]->options[0]->addPricesPerOrganization->empty());
  EXPECT_FALSE(cheese->addPricesPerOrganization->empty());
  // Asked with org1 on purpose: a given check shows the price already fixed, whatever organization
  // is passed.
  EXPECT_EQ(shownOptionPrice(*given.modifiers[0]->options[1], true, QStringLiteral("org1")), 90);
}

// appliedQuantity is left at its starting value of 0, which means "not applied"; tests set it on
// copies.
std::shared_ptr<sales::Discount> discount(const char* id, const char* type, double amount) {
  auto d = std::make_shared<sales::Discount>();
  d->id = QString::fromLatin1(id);
  d->name = QString::fromLatin1(id);
  d->type = QString::fromLatin1(type);
  d->amount = sales::quantityNumber(amount);
  d->available = true;
  return d;
}

TEST(ProductSelectorRules, DiscountAmountTexts) {
  struct Case {
    const char* type;
    double amount;
    const char* expected;
  };
  // The sign shows the effect on the price. A percentage of 10 lowers it and reads "-10%", while a
  // negative amount raises it, so -5 reads "+5%" and a fix_price of -50 reads "+50₽". Positive
  // amounts in money carry no sign.
  const Case cases[] = {
      {"percentage", 10, "-10%"},     {"percentage", -5, "+5%"},   {"fix_price", -50, "+50₽"},
      {"fix_price", 150, "150₽"},     {"reduction", 30, "30₽"},    {"percentage", 12.5, "-12.5%"},
      {"reduction", -0.5, "+0.5₽"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(discountAmountText(*discount("d", c.type, c.amount), QStringLiteral("₽")), QString::fromUtf8(c.expected))
        << c.type << " " << c.amount;
}

TEST(ProductSelectorRules, OfferedDiscountsAndSingleMode) {
  const std::vector<DiscountPtr> available{discount("a", "percentage", 10), discount("r", "reduction", 30),
                                           discount("b", "fix_price", 100)};
  EXPECT_EQ(offeredDiscounts(available, false).size(), 3u) << "single mode offers a reduction";
  const auto stacked = offeredDiscounts(available, true);
  ASSERT_EQ(stacked.size(), 2u);
  // Index 1 is now "b", third in the source list: the reduction between them was left out and the
  // order of the rest was kept.
  EXPECT_EQ(stacked[1]->id, std::optional<QString>(QStringLiteral("b")));

  sales::Product line;
  applySingleDiscount(line, *available[0]);
  // A line in single mode has one slot, so applying the second discount displaces the first
  // without a removal in between.
  applySingleDiscount(line, *available[2]);
  EXPECT_FALSE(isDiscountApplied(line, *available[0], false));
  EXPECT_TRUE(isDiscountApplied(line, *available[2], false));
  EXPECT_EQ(line.appliedDiscount->appliedQuantity.toDouble(), 1);
  EXPECT_EQ(available[2]->appliedQuantity.toDouble(), 0) << "the catalog record stays untouched";
  removeSingleDiscount(line);
  EXPECT_FALSE(isDiscountApplied(line, *available[2], false));
  // Presence of the record is thus not proof of a discount; whether it is applied depends on its
  // quantity being above 0.
  ASSERT_TRUE(line.appliedDiscount) << "the record stays on the line with 0";

  // Stacked: entries follow the line quantity at the next build.
  sales::Product stackedLine;
  stackedLine.setQuantity(Number(3));
  // Copies are raised, so the records in available keep 0 for any check that compares with them.
  auto first = available[0]->makeCopy();
  first->appliedQuantity = Number(1);
  auto second = available[2]->makeCopy();
  second->appliedQuantity = Number(1);
  auto off = discount("off", "percentage", 5);
  stackedLine.appliedDiscounts = sales::DiscountList{first, second, off};
  // With a line quantity of 3, the entries at 1 go up to 3 and the one at 0 stays at 0, because
  // raising it would switch on a discount nobody chose.
  raiseStackedQuantities(stackedLine);
  EXPECT_EQ(first->appliedQuantity.toDouble(), 3);
  EXPECT_EQ(second->appliedQuantity.toDouble(), 3);
  EXPECT_EQ(off->appliedQuantity.toDouble(), 0);
  // The line holds a copy, not available[0] itself, so the match cannot rest on the pointer.
  EXPECT_TRUE(isDiscountApplied(stackedLine, *available[0], true));
}

TEST(ProductSelectorRules, TypedAndSteppedQuantities) {
  struct Typed {
    const char* text;
    bool sellByParts;
    std::optional<double> expected;
  };
  // Comma and point both work as the decimal sign, but only for goods sold by parts. Empty text
  // gives no quantity, while "0" gives a real 0. The exponent and the minus are refused although a
  // general number parser would take them, and "3." counts as 3, so a number stays valid while its
  // fraction is being typed.
  const Typed typed[] = {
      {"1,5", true, 1.5}, {"1.5", true, 1.5},  {"2", true, 2},       {"1,5", false, std::nullopt},
      {"", false, std::nullopt}, {"", true, std::nullopt}, {"0", false, 0}, {"12", false, 12},
      {"1e3", true, std::nullopt}, {"-1", false, std::nullopt}, {"3.", true, 3},
  };
  for (const Typed& c : typed)
    EXPECT_EQ(quantityFromText(QString::fromLatin1(c.text), c.sellByParts), c.expected) << c.text;

  EXPECT_EQ(steppedQuantity(0.125, 1), 1.125);
  // A step from no quantity counts from 0, while quantityText below shows no quantity as "1".
  EXPECT_EQ(steppedQuantity(std::nullopt, 1), 1);
  EXPECT_EQ(steppedQuantity(1.5, -1), 0.5);
  EXPECT_EQ(steppedQuantity(0.1, 1), 1.1) << "no binary noise after six decimals";
  EXPECT_EQ(quantityText(std::nullopt), QStringLiteral("1"));
  EXPECT_EQ(quantityText(Number(1.5)), QStringLiteral("1.5"));
}

TEST(ProductSelectorRules, Portions) {
  struct Case {
    double quantity;
    double tapped;
    double result;
  };
  // A tap replaces the quantity and does not multiply it: 2 with 0.125 tapped gives 0.125. Tapping
  // the portion already set takes it off again, so 0.5 on 0.5 goes back to a whole 1.
  const Case taps[] = {{1, 0.5, 0.5}, {0.5, 0.5, 1}, {0.5, 0.25, 0.25}, {0.125, 0.125, 1}, {2, 0.125, 0.125}};
  for (const Case& c : taps) EXPECT_EQ(portionTapResult(c.quantity, c.tapped), c.result) << c.quantity << " " << c.tapped;
  struct Custom {
    double quantity;
    bool custom;
  };
  // Only 0.3 is custom. The other fractions are portions that can be tapped, and whole numbers, 0
  // included, are no portion at all.
  const Custom customs[] = {{0.3, true}, {0.5, false}, {0.25, false}, {0.125, false}, {1, false}, {2, false}, {0, false}};
  for (const Custom& c : customs) EXPECT_EQ(isCustomPortion(c.quantity), c.custom) << c.quantity;
}

}  // namespace
}  // namespace zelmora::ui::selector
