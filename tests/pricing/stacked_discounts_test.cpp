#include "pricing_fixture.h"

#include "utils/date_time.h"
#include "utils/json.h"

using namespace zelmora;
using namespace zelmora::pricing;
using namespace zelmora::pricing::testing;

namespace {

// A line that has `d` among the discounts offered for it, and selects it.
std::shared_ptr<sales::Product> selecting(std::shared_ptr<sales::Product> l, std::shared_ptr<sales::Discount> d) {
  l->discountsAvailable.push_back(d->makeCopy());
  d->appliedQuantity = Number(l->quantityValue());
  if (!l->appliedDiscounts) l->appliedDiscounts = sales::DiscountList{};
  l->appliedDiscounts->push_back(d);
  return l;
}

// Lines split into fiscal parts, with options, shared price maps, a shared
// marking code and check reductions, one reached only once money is committed.
std::shared_ptr<sales::Check> checkSharingCatalogRecords() {
  auto split = selecting(line("split", 3, 33.33), discount("p10", "percentage", 10));
  addOptions(*split, {option("sauce", 1.25, 2)});
  split->modifiers[0]->options[0]->addPricesPerOrganization->set(QStringLiteral("org1"), Number(1.5));
  auto marked = selecting(line("marked", 1, 80), discount("p5", "percentage", 5));
  auto code = std::make_shared<sales::CheckedKmCode>();
  code->code = QStringLiteral("km");
  code->mrp = Number(qint64(9000));
  marked->kmCodesObjects.push_back(code);
  marked->pricesPerOrganization->set(QStringLiteral("org1"), Number(85.0));
  auto ch = stackedCheck({split, marked, line("plain", 2, 7.77)});
  auto reduction = discount("r20", "reduction", 20);
  auto high = discount("r7", "reduction", 7);
  high->minCheckTotal = Number(10000.0);
  for (const auto& l : ch->productsOrdered) l->discountsAvailable.push_back(reduction->makeCopy());
  for (const auto& l : ch->productsOrdered) l->discountsAvailable.push_back(high->makeCopy());
  ch->appliedDiscounts = sales::DiscountList{reduction, high};
  return ch;
}

}  // namespace

TEST(StackedDiscounts, FixPriceAndSurcharge) {
  struct Case {
    double quantity, price, amount;
    double unit;
    qint64 cents;
  };
  const Case cases[] = {
      {2, 100.00, 80, 80.00, 4000},
      {1, 100.00, -15, 115.00, 1500 * -1},
  };
  for (const auto& c : cases) {
    auto e = engine();
    auto d = discount("fix", "fix_price", c.amount);
    auto ch = stackedCheck({selecting(line("L", c.quantity, c.price), d)});
    e._calculateStackedPrices(*ch);
    ASSERT_EQ(ch->productsOrdered.size(), 1u);
    EXPECT_DOUBLE_EQ(num(ch->productsOrdered[0]->priceWithDiscounts), c.unit);
    EXPECT_EQ(ch->productsOrdered[0]->appliedDiscounts->front()->appliedTotalCents, c.cents);
  }
}

TEST(StackedDiscounts, PercentageIsSpreadInCentsAndFrozen) {
  auto e = engine();
  auto d = discount("p10", "percentage", 10);
  auto ch = stackedCheck({selecting(line("L", 3, 33.33), d)});
  e._calculateStackedPrices(*ch);
  EXPECT_EQ(ch->productsOrdered[0]->appliedDiscounts->front()->appliedTotalCents.value_or(0) +
                (ch->productsOrdered.size() > 1 ? ch->productsOrdered[1]->appliedDiscounts->front()->appliedTotalCents.value_or(0) : 0),
            1000);
  ASSERT_EQ(ch->productsOrdered.size(), 2u);
  EXPECT_DOUBLE_EQ(num(ch->productsOrdered[0]->priceWithDiscounts), 30.00);
  EXPECT_DOUBLE_EQ(num(ch->productsOrdered[1]->priceWithDiscounts), 29.99);
  EXPECT_DOUBLE_EQ(PricingEngine::getFrozenCheckTotal(*ch), 89.99);
  // The check's own record of the discount was entered by identity and carries the whole amount.
  EXPECT_EQ(d->appliedTotalCents, 1000);

  // Pricing again merges the fiscal parts first and comes to the same.
  e._calculateStackedPrices(*ch);
  EXPECT_EQ(ch->productsOrdered.size(), 2u);
  EXPECT_DOUBLE_EQ(PricingEngine::getFrozenCheckTotal(*ch), 89.99);
}

// Priced on the caller's own check, an option record the caller holds keeps
// its price as priced, not the frozen one, which the line's new option carries.
TEST(StackedDiscounts, HeldOptionRecordIsNotFrozen) {
  auto e = engine();
  auto d = discount("p10", "percentage", 10);
  d->includeModifiers = true;
  auto l = selecting(line("L", 2, 5.00), d);
  const auto sauce = option("sauce", 1.00, 3);
  addOptions(*l, {sauce});
  auto ch = stackedCheck({l});
  e._calculateStackedPrices(*ch);
  ASSERT_EQ(ch->productsOrdered.size(), 1u);
  const auto& options = ch->productsOrdered[0]->modifiers[0]->options;
  ASSERT_EQ(options.size(), 1u);
  EXPECT_NE(options[0], sauce);
  EXPECT_DOUBLE_EQ(num(options[0]->addPriceWithDiscounts), 0.90);
  EXPECT_DOUBLE_EQ(num(sauce->addPriceWithDiscounts), 1.00);
}

TEST(StackedDiscounts, CheckPercentageReachesDeliveryAndOptions) {
  auto e = engine();
  auto delivery = line("delivery", 1, 100);
  auto dish = line("dish", 1, 100);
  addOptions(*dish, {option("sauce", 100, 1)});
  auto ch = stackedCheck({delivery, dish});
  ch->appliedDiscounts = sales::DiscountList{discount("c10", "check_percentage", 10)};
  e._calculateStackedPrices(*ch);
  EXPECT_DOUBLE_EQ(PricingEngine::getFrozenCheckTotal(*ch), 270.00);
  EXPECT_EQ(ch->appliedDiscounts->front()->appliedTotalCents, 3000);
}

TEST(StackedDiscounts, Refusals) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<sales::Check>()> make;
    const char* text;
  };
  const Case cases[] = {
      {"fix price with a second selection",
       [] {
         auto l = selecting(line("L", 1, 100), discount("fix", "fix_price", 80));
         return stackedCheck({selecting(l, discount("p", "percentage", 5))});
       },
       texts::fixPriceConflict},
      {"fix price above the price",
       [] { return stackedCheck({selecting(line("L", 1, 100), discount("fix", "fix_price", 120))}); },
       texts::fixPriceConflict},
      {"fix price with a personal discount",
       [] {
         auto c = stackedCheck({selecting(line("L", 1, 100), discount("fix", "fix_price", 80))});
         c->appliedPersonalDiscount = Number(5.0);
         return c;
       },
       texts::fixPriceConflict},
      {"reduction assigned to no line",
       [] {
         auto c = stackedCheck({line("L", 1, 100)});
         c->appliedDiscounts = sales::DiscountList{discount("r", "reduction", 100)};
         return c;
       },
       texts::noPositions},
      {"single discount on the check",
       [] {
         auto c = stackedCheck({line("L", 1, 100)});
         c->appliedDiscount = discount("p", "percentage", 5);
         return c;
       },
       texts::mixedModes},
      {"the same discount twice on a line",
       [] {
         auto l = selecting(line("L", 2, 100), discount("p", "percentage", 5));
         l->appliedDiscounts->push_back(discount("p", "percentage", 5, 2));
         return stackedCheck({l});
       },
       texts::duplicateDiscount},
      {"percentage above 100",
       [] { return stackedCheck({selecting(line("L", 1, 100), discount("p", "percentage", 120))}); },
       texts::badDiscountKind},
      {"two check reductions above a position",
       [] {
         auto c = stackedCheck({line("L", 1, 100)});
         auto a = discount("r1", "reduction", 80), b = discount("r2", "reduction", 80);
         c->productsOrdered[0]->discountsAvailable = {a->makeCopy(), b->makeCopy()};
         c->appliedDiscounts = sales::DiscountList{a, b};
         return c;
       },
       texts::allocationFailed},
  };
  auto e = engine();
  for (const auto& c : cases) {
    auto ch = c.make();
    EXPECT_EQ(refusalOf([&] { e._calculateStackedPrices(*ch); }), t(c.text)) << c.name;
  }
}

TEST(StackedDiscounts, RefreshLeavesTheCheckAloneOnRefusal) {
  auto e = engine();
  auto ch = stackedCheck({selecting(line("L", 1, 100), discount("fix", "fix_price", 120))});
  const auto before = ch->productsOrdered[0];
  EXPECT_FALSE(refusalOf([&] { e._refreshStackedPrices(*ch); }).isEmpty());
  EXPECT_EQ(ch->productsOrdered[0].get(), before.get());
  EXPECT_FALSE(before->priceWithDiscounts.has_value());
}

// A refusal after the merge of fiscal parts or after prices were written puts
// back the check's own lines and selections, as they were.
TEST(StackedDiscounts, RefreshPutsBackTheCheckOnALateRefusal) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<sales::Check>()> make;
  };
  // Two check reductions of 150 each over the lines' 200.
  const auto reduced = [](std::shared_ptr<sales::Check> c) {
    auto a = discount("r1", "reduction", 150), b = discount("r2", "reduction", 150);
    for (const auto& l : c->productsOrdered) l->discountsAvailable = {a->makeCopy(), b->makeCopy()};
    c->appliedDiscounts = sales::DiscountList{a, b};
    return c;
  };
  const Case cases[] = {
      {"one line", [&] { return reduced(stackedCheck({line("L", 2, 100)})); }},
      {"a line stored as two fiscal parts",
       [&] {
         auto second = line("L", 1, 100);
         second->uniqueIdInCheck = QStringLiteral("L:fiscal:1");
         return reduced(stackedCheck({line("L", 1, 100), second}));
       }},
  };
  auto e = engine();
  for (const auto& c : cases) {
    auto ch = c.make();
    const auto lines = ch->productsOrdered;
    const auto selections = *ch->appliedDiscounts;
    const auto written = jsonText(ch->toJson());
    EXPECT_EQ(refusalOf([&] { e._refreshStackedPrices(*ch); }), t(texts::allocationFailed)) << c.name;
    EXPECT_EQ(ch->productsOrdered, lines) << c.name;
    ASSERT_TRUE(ch->appliedDiscounts.has_value()) << c.name;
    EXPECT_EQ(*ch->appliedDiscounts, selections) << c.name;
    EXPECT_EQ(jsonText(ch->toJson()), written) << c.name;
  }
}

// A refresh that changes a check hands it new line records, with discount and
// option records of their own; the discounts offered for a line, which pricing only reads,
// are the source line's records. What the caller holds is left as it was.
TEST(StackedDiscounts, RefreshWritesNewRecordsAndLeavesTheCallersAlone) {
  auto e = engine();
  auto held = selecting(line("L", 3, 33.33), discount("p10", "percentage", 10));
  addOptions(*held, {option("sauce", 1.5, 1)});
  auto ch = stackedCheck({held});
  const auto written = jsonText(held->toJson());
  e._refreshStackedPrices(*ch);
  ASSERT_EQ(ch->productsOrdered.size(), 2u);
  for (const auto& part : ch->productsOrdered) {
    EXPECT_NE(part.get(), held.get());
    ASSERT_EQ(part->appliedDiscounts->size(), 1u);
    EXPECT_NE(part->appliedDiscounts->front().get(), held->appliedDiscounts->front().get());
    EXPECT_NE(part->modifiers[0].get(), held->modifiers[0].get());
    EXPECT_NE(part->modifiers[0]->options[0].get(), held->modifiers[0]->options[0].get());
    ASSERT_EQ(part->discountsAvailable.size(), 1u);
    EXPECT_EQ(part->discountsAvailable[0].get(), held->discountsAvailable[0].get());
  }
  EXPECT_EQ(jsonText(held->toJson()), written);
  EXPECT_DOUBLE_EQ(PricingEngine::getFrozenCheckTotal(*ch), 94.49);
}

// A check asked again as the refresh left it keeps its records; any change
// made in place since, to the check, its records, the catalog records they
// share or the guards' answers, is priced as a fresh engine prices it.
TEST(StackedDiscounts, RefreshOfAnUnchangedCheckSeesEveryChangeMadeInPlace) {
  bool groupCommitted = false;
  const auto make = checkSharingCatalogRecords;
  struct Case {
    const char* name;
    std::function<void(sales::Check&)> change;
    bool moves = true;  // the refresh writes other values than before the change
  };
  const auto lineNamed = [](sales::Check& c, const char* id) {
    for (const auto& l : c.productsOrdered)
      if (l->id == QString::fromUtf8(id)) return l;
    return c.productsOrdered.front();
  };
  const Case cases[] = {
      {"nothing", [](sales::Check&) {}, false},
      {"a part's quantity", [](sales::Check& c) { c.productsOrdered.front()->setQuantity(Number(qint64(4))); }},
      {"an option's quantity",
       [](sales::Check& c) { c.productsOrdered.front()->modifiers[0]->options[0]->appliedQuantity = Number(qint64(3)); }},
      {"an option's shared price map",
       [](sales::Check& c) {
         c.productsOrdered.front()->modifiers[0]->options[0]->addPricesPerOrganization->set(QStringLiteral("org1"),
                                                                                           Number(2.5));
       }},
      {"a line's shared price map",
       [&](sales::Check& c) { lineNamed(c, "marked")->pricesPerOrganization->set(QStringLiteral("org1"), Number(60.0)); }},
      {"a shared marking code", [&](sales::Check& c) { lineNamed(c, "marked")->kmCodesObjects[0]->mrp = Number(qint64(5000)); }},
      {"a shared offered discount",
       [&](sales::Check& c) { lineNamed(c, "plain")->discountsAvailable[0]->id = QStringLiteral("other"); }},
      {"a selection's amount", [](sales::Check& c) { c.appliedDiscounts->front()->amount = Number(35.0); }},
      {"a line's own selection", [](sales::Check& c) { c.productsOrdered.front()->appliedDiscounts->front()->amount = Number(20.0); }},
      {"the personal discount", [](sales::Check& c) { c.appliedPersonalDiscount = Number(5.0); }},
      {"the price written on a line", [](sales::Check& c) { c.productsOrdered.back()->priceWithDiscounts = Number(1.0); },
       false},
      {"the closing time", [](sales::Check& c) { c.closedDateTime = DateTime::utc(2026, 1, 1); }},
      {"a group's answer", [&](sales::Check&) { groupCommitted = true; }},
  };
  for (const auto& c : cases) {
    groupCommitted = false;
    auto e = engine();
    e.context().guards.isGroupCommitted = [&](const sales::FiscalGroup&) { return groupCommitted; };
    auto ch = make();
    e._refreshStackedPrices(*ch);
    e._refreshStackedPrices(*ch);
    const auto held = ch->productsOrdered;
    const auto heldText = jsonText(ch->toJson());
    e._refreshStackedPrices(*ch);
    EXPECT_EQ(ch->productsOrdered, held) << c.name;
    EXPECT_TRUE(jsonText(ch->toJson()) == heldText) << c.name;

    c.change(*ch);
    const PricingEngine fresh(e);  // a copy remembers no refresh
    auto expected = ch->makeCopy();
    const QString expectedRefusal = refusalOf([&] { fresh._refreshStackedPrices(*expected); });
    EXPECT_EQ(refusalOf([&] { e._refreshStackedPrices(*ch); }), expectedRefusal) << c.name;
    EXPECT_TRUE(jsonText(ch->toJson()) == jsonText(expected->toJson())) << c.name;
    EXPECT_EQ(jsonText(ch->toJson()) != heldText, c.moves) << c.name;
  }
}

// The payment screen prepares copies of a check it has priced. A copy that
// holds what the reckoning wrote keeps its records; any change in a copy, in
// the records it shares or in the guards' answers is prepared as a fresh
// engine prepares it.
TEST(StackedDiscounts, PreparationOfAPricedCopySeesEveryChange) {
  bool groupCommitted = false;
  struct Case {
    const char* name;
    std::function<void(sales::Check&)> change;
  };
  const Case cases[] = {
      {"nothing", [](sales::Check&) {}},
      {"a part's quantity", [](sales::Check& c) { c.productsOrdered.front()->setQuantity(Number(qint64(4))); }},
      {"an option's shared price map",
       [](sales::Check& c) {
         c.productsOrdered.front()->modifiers[0]->options[0]->addPricesPerOrganization->set(QStringLiteral("org1"),
                                                                                           Number(2.5));
       }},
      {"a selection's amount", [](sales::Check& c) { c.appliedDiscounts->front()->amount = Number(35.0); }},
      {"the personal discount", [](sales::Check& c) { c.appliedPersonalDiscount = Number(5.0); }},
      {"the check's name", [](sales::Check& c) { c.checkHumanName = QStringLiteral("102"); }},
      {"bonuses", [](sales::Check& c) { c.appliedBonus = Number(3.0); }},
      {"bonuses above the total", [](sales::Check& c) { c.appliedBonus = Number(1000.0); }},
      {"a promo code", [](sales::Check& c) { c.selectedPromocodeId = QStringLiteral("none"); }},
      {"a line listed twice", [](sales::Check& c) { c.productsOrdered.push_back(c.productsOrdered.back()); }},
      {"a group's answer", [&](sales::Check&) { groupCommitted = true; }},
  };
  for (const auto& c : cases) {
    groupCommitted = false;
    auto e = engine();
    e.context().guards.isGroupCommitted = [&](const sales::FiscalGroup&) { return groupCommitted; };
    auto stored = checkSharingCatalogRecords();
    e._refreshStackedPrices(*stored);
    auto first = stored->makeCopy();
    const auto firstLines = first->productsOrdered;
    e.prepareCheckForFiscalPrinting(*first);
    EXPECT_EQ(first->productsOrdered, firstLines) << c.name;

    auto copy = stored->makeCopy();
    c.change(*copy);
    const PricingEngine fresh(e);  // a copy remembers no reckoning
    auto expected = copy->makeCopy();
    const QString expectedRefusal = refusalOf([&] { fresh.prepareCheckForFiscalPrinting(*expected); });
    const auto held = copy->productsOrdered;
    EXPECT_EQ(refusalOf([&] { e.prepareCheckForFiscalPrinting(*copy); }), expectedRefusal) << c.name;
    EXPECT_TRUE(jsonText(copy->toJson()) == jsonText(expected->toJson())) << c.name;
    if (std::string_view(c.name) == "nothing") {
      EXPECT_EQ(copy->productsOrdered, held);
    }
  }
}

TEST(StackedDiscounts, LinePriceIncludingCheckReductions) {
  auto e = engine();
  auto a = line("a", 1, 100), b = line("b", 1, 300);
  auto ch = stackedCheck({a, b});
  ch->appliedDiscounts = sales::DiscountList{discount("c10", "check_percentage", 10)};
  EXPECT_DOUBLE_EQ(e.getProductPriceWithDiscount(a, *ch), 90.0);
  EXPECT_DOUBLE_EQ(e.getProductPriceWithDiscount(b, *ch), 270.0);
  EXPECT_FALSE(a->priceWithDiscounts.has_value());  // computed on a copy
}

// A repaint prices the check once for all its lines; a changed check is priced again.
TEST(StackedDiscounts, QuoteScopeReadsLinesFromOneCalculation) {
  auto e = engine();
  auto a = line("a", 1, 100), b = line("b", 3, 33.33);
  addOptions(*b, {option("sauce", 1.25, 2)});
  auto ch = stackedCheck({a, b});
  ch->appliedDiscounts = sales::DiscountList{discount("c10", "check_percentage", 10)};
  const auto& sauce = b->modifiers[0]->options[0];
  const double alone[] = {e.getProductPriceWithDiscount(a, *ch), e.getProductPriceWithDiscount(b, *ch),
                          e.getModifierOptionPriceWithDiscount(b, sauce, ch.get())};
  {
    const auto scope = e.rememberCheckQuotes();
    EXPECT_DOUBLE_EQ(e.getProductPriceWithDiscount(a, *ch), alone[0]);
    EXPECT_DOUBLE_EQ(e.getProductPriceWithDiscount(b, *ch), alone[1]);
    EXPECT_DOUBLE_EQ(e.getModifierOptionPriceWithDiscount(b, sauce, ch.get()), alone[2]);
    EXPECT_DOUBLE_EQ(alone[0], 90.0);

    // Another check of other lines under the same scope is priced on its own.
    auto other = stackedCheck({line("a", 1, 100)});
    other->appliedDiscounts = sales::DiscountList{discount("c50", "check_percentage", 50)};
    EXPECT_DOUBLE_EQ(e.getProductPriceWithDiscount(other->productsOrdered[0], *other), 50.0);

    // A line added to the check is seen: the check is priced again.
    auto c = line("c", 1, 0.05);
    ch->productsOrdered.push_back(c);
    const auto bare = engine();
    EXPECT_DOUBLE_EQ(e.getProductPriceWithDiscount(c, *ch), bare.getProductPriceWithDiscount(c, *ch));
    EXPECT_DOUBLE_EQ(e.getModifierOptionPriceWithDiscount(b, sauce, ch.get()),
                     bare.getModifierOptionPriceWithDiscount(b, sauce, ch.get()));
  }
  EXPECT_FALSE(a->priceWithDiscounts.has_value());  // computed on copies
  EXPECT_FALSE(sauce->addPriceWithDiscounts.has_value());
}

TEST(StackedDiscounts, PrecheckListsPersonalDiscountAndSelections) {
  auto e = engine();
  auto l = selecting(line("L", 1, 100), discount("p10", "percentage", 10));
  auto ch = stackedCheck({l});
  ch->appliedPersonalDiscount = Number(5.0);
  const auto bill = e.prepareStackedPrecheck(ch);
  ASSERT_EQ(bill->productsOrdered.size(), 1u);
  const auto& list = *bill->productsOrdered[0]->appliedDiscounts;
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->name, QStringLiteral("Персональная скидка"));
  EXPECT_EQ(list[0]->appliedTotalCents, 500);
  EXPECT_EQ(*list[1]->id, "p10");
  EXPECT_EQ(list[1]->appliedTotalCents, 1000);
  EXPECT_DOUBLE_EQ(num(bill->productsOrdered[0]->priceWithDiscounts), 85.0);
  EXPECT_EQ(num(bill->productsOrdered[0]->tablePersonNumber), 1);
  EXPECT_FALSE(l->priceWithDiscounts.has_value());
}
