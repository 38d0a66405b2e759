/*
 * Checks how one check line is divided by its discount selections and how lines divided for fiscal
 * printing are joined again. Splitting returns new parts or raises a refusal, which the tests read
 * as text through refusalOf. Joining changes the check's list of lines in place, so those tests
 * keep hold of the records they put in and compare them with what the check holds afterwards.
 */
#include "pricing_fixture.h"

#include "services/pricing/line_parts.h"

#include "utils/json.h"

using namespace zelmora;
using namespace zelmora::pricing;
using namespace zelmora::pricing::testing;

// Discount A covers all 5 units and B only 2, so the line falls into 2 units with A and B, then 3
// units with A alone. The first part keeps the line's own id.
TEST(LineParts, SplitsByPartialSelections) {
  auto l = line("base", 5, 10);
  l->appliedDiscounts = sales::DiscountList{discount("A", "percentage", 10, 5), discount("B", "percentage", 5, 2)};
  const auto parts = splitProductForStackedDiscounts(*l);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(*parts[0]->uniqueIdInCheck, "base");
  EXPECT_EQ(num(parts[0]->quantity), 2);
  ASSERT_EQ(parts[0]->appliedDiscounts->size(), 2u);
  EXPECT_EQ(*(*parts[0]->appliedDiscounts)[0]->id, "A");
  // Each part carries a selection cut to its own units: A's 5 becomes 2 here and 3 in the second
  // part.
  EXPECT_EQ((*parts[0]->appliedDiscounts)[0]->appliedQuantity.toDouble(), 2);
  EXPECT_EQ(*(*parts[0]->appliedDiscounts)[1]->id, "B");
  EXPECT_EQ((*parts[0]->appliedDiscounts)[1]->appliedQuantity.toDouble(), 2);
  EXPECT_EQ(*parts[1]->uniqueIdInCheck, "base:discount:2");
  EXPECT_EQ(num(parts[1]->quantity), 3);
  ASSERT_EQ(parts[1]->appliedDiscounts->size(), 1u);
  EXPECT_EQ(*(*parts[1]->appliedDiscounts)[0]->id, "A");
  EXPECT_EQ((*parts[1]->appliedDiscounts)[0]->appliedQuantity.toDouble(), 3);

  // A selection of zero units covers nothing. The line comes back as a single part of 5, with a
  // discount list that is set but empty.
  auto none = line("n", 5, 10);
  none->appliedDiscounts = sales::DiscountList{discount("A", "percentage", 10, 0)};
  const auto whole = splitProductForStackedDiscounts(*none);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(num(whole[0]->quantity), 5);
  EXPECT_TRUE(whole[0]->appliedDiscounts->empty());
}

// A line that needs marking codes must have one code per unit before it can be split. With 3
// units, two codes are refused as a wrong count, while an empty list gets its own text asking to
// scan first.
TEST(LineParts, MarkingCodesTravelWithUnits) {
  auto l = line("m", 3, 10);
  l->needCheckMark = true;
  l->kmCodes = QStringList{"c1", "c2"};
  l->appliedDiscounts = sales::DiscountList{discount("A", "percentage", 10, 2)};
  EXPECT_EQ(refusalOf([&] { splitProductForStackedDiscounts(*l); }), t(texts::codeCountMismatch));
  l->kmCodes = QStringList{};
  EXPECT_EQ(refusalOf([&] { splitProductForStackedDiscounts(*l); }), t(texts::scanCodesFirst));
  l->kmCodes = QStringList{"c1", "c2", "c3"};
  const auto parts = splitProductForStackedDiscounts(*l);
  ASSERT_EQ(parts.size(), 2u);
  // Codes are dealt out in list order: the discounted part of 2 units takes the first two and the
  // remaining unit takes the third.
  EXPECT_EQ(parts[0]->kmCodes, (QStringList{"c1", "c2"}));
  EXPECT_EQ(parts[1]->kmCodes, (QStringList{"c3"}));
}

TEST(LineParts, RefusesBadSelections) {
  struct Case {
    double quantity;
    std::vector<std::pair<const char*, double>> selections;
    const char* text;
  };
  // The line must hold a positive whole quantity, and a selection must be whole and no larger than
  // the line. Naming A twice is refused even though 1 + 2 fits into 3 units, so the ids must
  // differ within one line.
  const Case cases[] = {
      {0, {{"A", 0}}, texts::badLineQuantity},
      {1.5, {{"A", 1}}, texts::badLineQuantity},
      {3, {{"A", 4}}, texts::badSelectionQuantity},
      {3, {{"A", 1.5}}, texts::badSelectionQuantity},
      {3, {{"A", 1}, {"A", 2}}, texts::badSelectionQuantity},
      {3, {{"", 1}}, texts::badSelectionQuantity},
  };
  for (const auto& c : cases) {
    auto l = line("x", c.quantity, 10);
    sales::DiscountList list;
    for (const auto& [id, q] : c.selections) {
      list.push_back(discount(id, "percentage", 10, q));
      // An empty id in the table means a discount with no id at all, so the optional is cleared
      // after the builder has filled it.
      if (!*id) list.back()->id.reset();
    }
    l->appliedDiscounts = list;
    EXPECT_EQ(refusalOf([&] { splitProductForStackedDiscounts(*l); }), t(c.text)) << c.quantity;
  }
}

// The part "x:fiscal:2" joins line "x" although another line stands between them and their
// discounted prices differ by a cent. The first of them stays in place and takes the sum, 2 + 1 =
// 3, with the codes appended in line order.
TEST(LineParts, MergesFiscalPartsBack) {
  auto a = line("x", 2, 10), b = line("x", 1, 10);
  b->uniqueIdInCheck = QStringLiteral("x:fiscal:2");
  a->priceWithDiscounts = Number(3.0);
  b->priceWithDiscounts = Number(2.99);
  a->kmCodes = QStringList{"c1", "c2"};
  b->kmCodes = QStringList{"c3"};
  auto other = line("y", 1, 4);
  auto c = check({a, other, b});
  _coalesceFiscalParts(*c);
  ASSERT_EQ(c->productsOrdered.size(), 2u);
  EXPECT_EQ(*c->productsOrdered[0]->uniqueIdInCheck, "x");
  EXPECT_EQ(num(c->productsOrdered[0]->quantity), 3);
  EXPECT_EQ(c->productsOrdered[0]->kmCodes, (QStringList{"c1", "c2", "c3"}));
  EXPECT_EQ(c->productsOrdered[1].get(), other.get());  // untouched lines stay the same record

  // Joining an already joined check must change nothing, so the text of the line is compared
  // before and after a second run.
  const std::string once = jsonText(c->productsOrdered[0]->toJson());
  _coalesceFiscalParts(*c);
  EXPECT_EQ(jsonText(c->productsOrdered[0]->toJson()), once);
  EXPECT_EQ(c->productsOrdered.size(), 2u);
}

// Parts with different options are not the same goods, so they stay two lines. The second then
// loses its fiscal id and gets "x:part:2".
TEST(LineParts, PartWithOtherOptionsStaysApart) {
  auto a = line("x", 2, 10), b = line("x", 1, 10);
  b->uniqueIdInCheck = QStringLiteral("x:fiscal:2");
  addOptions(*a, {option("sauce", 1, 1)});
  addOptions(*b, {option("cheese", 1, 1)});
  auto c = check({a, b});
  _coalesceFiscalParts(*c);
  ASSERT_EQ(c->productsOrdered.size(), 2u);
  EXPECT_EQ(*c->productsOrdered[1]->uniqueIdInCheck, "x:part:2");
}

// Options of one kind merge into the first of them wherever they stand in the
// group; the line in the check is left as it was.
TEST(LineParts, MergesOptionsOfOneKindInGroupOrder) {
  using Options = std::vector<std::pair<const char*, int>>;  // name, quantity
  struct Case {
    const char* name;
    Options options;
    Options merged;
  };
  const Case cases[] = {
      {"kinds apart", {{"sauce", 1}, {"cheese", 2}, {"sauce", 3}}, {{"sauce", 4}, {"cheese", 2}}},
      {"kinds in pairs", {{"cheese", 1}, {"sauce", 2}, {"sauce", 3}, {"cheese", 4}}, {{"cheese", 5}, {"sauce", 5}}},
      {"three of one kind last", {{"cheese", 1}, {"sauce", 1}, {"sauce", 1}, {"sauce", 2}}, {{"cheese", 1}, {"sauce", 4}}},
  };
  for (const auto& c : cases) {
    auto l = line("x", 1, 5);
    std::vector<std::shared_ptr<sales::ModifierOption>> options;
    for (const auto& [name, quantity] : c.options) {
      options.push_back(option(name, 1, quantity));
      options.back()->addPriceWithDiscounts = Number(0.5);
    }
    addOptions(*l, options);
    // The check shares this very record, so a merge done in place would show up when the text is
    // compared again at the end.
    const auto written = jsonText(l->toJson());
    auto ch = check({l});
    _coalesceFiscalParts(*ch);
    ASSERT_EQ(ch->productsOrdered.size(), 1u) << c.name;
    const auto& merged = ch->productsOrdered[0]->modifiers[0]->options;
    ASSERT_EQ(merged.size(), c.merged.size()) << c.name;
    for (std::size_t i = 0; i < merged.size(); ++i) {
      EXPECT_EQ(merged[i]->name, QString::fromUtf8(c.merged[i].first)) << c.name;
      EXPECT_EQ(num(merged[i]->appliedQuantity), c.merged[i].second) << c.name;
      EXPECT_FALSE(merged[i]->addPriceWithDiscounts.has_value()) << c.name;
    }
    EXPECT_EQ(jsonText(l->toJson()), written) << c.name;
  }
}

// Line a holds sauce as 1 + 2 at prices a cent apart and line b holds 3 at one price. Summed by
// kind both have 3, so the lines join into quantity 2. The option quantity stays 3 rather than
// becoming 6, and the discounted option price is dropped.
TEST(LineParts, MergesOptionsSplitByCents) {
  auto a = line("x", 1, 5), b = line("x", 1, 5);
  b->uniqueIdInCheck = QStringLiteral("x:fiscal:1");
  auto dear = option("sauce", 1, 1), cheap = option("sauce", 1, 2), rest = option("sauce", 1, 3);
  dear->addPriceWithDiscounts = Number(1.01);
  cheap->addPriceWithDiscounts = Number(1.0);
  rest->addPriceWithDiscounts = Number(1.0);
  addOptions(*a, {dear, cheap});
  addOptions(*b, {rest});
  auto c = check({a, b});
  _coalesceFiscalParts(*c);
  ASSERT_EQ(c->productsOrdered.size(), 1u);
  const auto& options = c->productsOrdered[0]->modifiers[0]->options;
  ASSERT_EQ(options.size(), 1u);
  EXPECT_EQ(num(options[0]->appliedQuantity), 3);
  EXPECT_FALSE(options[0]->addPriceWithDiscounts.has_value());
  EXPECT_EQ(num(c->productsOrdered[0]->quantity), 2);
}
