/*
 * Exercises the two halves of fiscal pricing: buildFiscalLines turns a check into positions with
 * net cents, and _freezeFiscalLines writes those nets back as unit prices. Between the two,
 * _reduceFiscalLines spreads an amount over the nets. A frozen line carries one price per unit, so
 * nets that do not divide evenly split it into several lines. The tests set nets by hand to force
 * such splits, then read the check's productsOrdered.
 */
#include "pricing_fixture.h"

#include "services/pricing/fiscal_line.h"

using namespace zelmora;
using namespace zelmora::pricing;
using namespace zelmora::pricing::testing;

namespace {

std::vector<FiscalLine> positionsOf(const PricingEngine& e, sales::Check& c) { return e.buildFiscalLines(c); }

// Freezes `c` with its positions' net cents set to `nets` in order (when as
// many); returns the positions as built, for the test to read.
std::vector<FiscalLine> freezeWithNets(const PricingEngine& e, sales::Check& c, const std::vector<qint64>& nets) {
  // A count that does not match returns before the freeze, so the check stays unfrozen and the
  // caller's assertion on the size reports the mismatch.
  const auto built = positionsOf(e, c);
  if (built.size() != nets.size()) return built;
  // The nets are changed in a copy, which leaves `built` with the values the engine computed.
  auto positions = built;
  for (std::size_t i = 0; i < nets.size(); ++i) positions[i].netCents = nets[i];
  e._freezeFiscalLines(c, positions);
  return built;
}

}  // namespace

TEST(FiscalLines, FreezeSplitsWhereUnitsDifferByACent) {
  auto e = engine();
  auto l = line("L", 3, 33.33);
  auto c = check({l});
  // 8999 cents over 3 units is 2 × 3000 + 2999, so the line becomes two units at 30.00 and one at
  // 29.99. The first part keeps the id; the suffix of the second matches the two units before it.
  const auto positions = freezeWithNets(e, *c, {8999});
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].grossCents, 9999);
  ASSERT_EQ(c->productsOrdered.size(), 2u);
  EXPECT_EQ(*c->productsOrdered[0]->uniqueIdInCheck, "L");
  EXPECT_EQ(num(c->productsOrdered[0]->quantity), 2);
  EXPECT_DOUBLE_EQ(num(c->productsOrdered[0]->priceWithDiscounts), 30.00);
  EXPECT_EQ(*c->productsOrdered[1]->uniqueIdInCheck, "L:fiscal:2");
  EXPECT_EQ(num(c->productsOrdered[1]->quantity), 1);
  EXPECT_DOUBLE_EQ(num(c->productsOrdered[1]->priceWithDiscounts), 29.99);
  EXPECT_TRUE(c->productsOrdered[0]->quantity->isInteger());
}

TEST(FiscalLines, FreezeSplitsOptionCents) {
  auto e = engine();
  auto l = line("L", 2, 5.00);
  addOptions(*l, {option("sauce", 1.00, 3)});
  auto c = check({l});
  // The option occurs 3 times in each of 2 units, so 601 cents fall on 6 pieces: one at 1.01 and
  // five at 1.00. The dearer piece belongs to the first unit, which makes the two units differ,
  // and the line splits although its own price is 5.00 in both.
  const auto positions = freezeWithNets(e, *c, {1000, 601});
  ASSERT_EQ(positions.size(), 2u);
  EXPECT_EQ(positions[1].quantity, 6);
  EXPECT_EQ(positions[0].netCents, 1000);
  ASSERT_EQ(c->productsOrdered.size(), 2u);
  const auto& first = c->productsOrdered[0]->modifiers[0]->options;
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(num(first[0]->appliedQuantity), 1);
  EXPECT_DOUBLE_EQ(num(first[0]->addPriceWithDiscounts), 1.01);
  EXPECT_EQ(num(first[1]->appliedQuantity), 2);
  EXPECT_DOUBLE_EQ(num(first[1]->addPriceWithDiscounts), 1.00);
  const auto& second = c->productsOrdered[1]->modifiers[0]->options;
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(num(second[0]->appliedQuantity), 3);
  EXPECT_EQ(*c->productsOrdered[1]->uniqueIdInCheck, "L:fiscal:1");
  EXPECT_DOUBLE_EQ(PricingEngine::getFrozenCheckTotal(*c), 16.01);
}

// The check handed in stays the caller's: its records keep what they held,
// while the frozen lines carry their own options.
TEST(FiscalLines, FreezeLeavesTheRecordsItIsGivenAsTheyWere) {
  auto e = engine();
  auto l = line("L", 2, 5.00);
  const auto sauce = option("sauce", 1.00, 3);
  addOptions(*l, {sauce});
  auto c = check({l});
  // The text is taken before the freeze, since `l` is the very record the check holds at that
  // point.
  const std::string before = l->toJson().dump();
  // The line's units split as well as the option's.
  ASSERT_EQ(freezeWithNets(e, *c, {901, 601}).size(), 2u);
  EXPECT_EQ(l->toJson().dump(), before);
  ASSERT_EQ(c->productsOrdered.size(), 2u);
  for (const auto& part : c->productsOrdered) {
    EXPECT_NE(part, l);
    ASSERT_FALSE(part->modifiers[0]->options.empty());
    for (const auto& o : part->modifiers[0]->options) EXPECT_NE(o, sauce);
  }
  EXPECT_DOUBLE_EQ(PricingEngine::getFrozenCheckTotal(*c), 15.02);
}

TEST(FiscalLines, ReductionFollowsWhatIsStillToPay) {
  auto e = engine();
  auto a = line("a", 1, 30.00), b = line("b", 1, 10.00), gift = line("gift", 1, 50.00);
  gift->giftCertificate = true;
  auto c = check({a, b, gift});
  auto positions = positionsOf(e, *c);
  // The gift certificate line takes no part. The other nets are 3000 and 1000, so 1000 cents
  // divide 3 to 1, as 750 and 250.
  PricingEngine::_reduceFiscalLines(positions, 1000);
  EXPECT_EQ(positions[0].netCents, 2250);
  EXPECT_EQ(positions[1].netCents, 750);
  EXPECT_EQ(positions[2].netCents, 5000);

  // Fresh positions are needed because the first call has already lowered the nets. 4001 is one
  // cent more than the 4000 that the two ordinary lines can give up.
  auto again = positionsOf(e, *c);
  EXPECT_EQ(refusalOf([&] { PricingEngine::_reduceFiscalLines(again, 4001); }), t(texts::overdraw));
}

TEST(FiscalLines, NegativeAmountOnZeroNetsSpreadsByQuantity) {
  auto e = engine();
  auto a = line("a", 3, 0), b = line("b", 1, 0);
  auto c = check({a, b});
  auto positions = positionsOf(e, *c);
  // A negative reduction raises the nets. With both nets at zero there is nothing to weigh by, so
  // the quantities 3 and 1 divide the 100 cents into 75 and 25.
  PricingEngine::_reduceFiscalLines(positions, -100);
  EXPECT_EQ(positions[0].netCents, 75);
  EXPECT_EQ(positions[1].netCents, 25);
}

TEST(FiscalLines, RefusesBadInput) {
  auto e = engine();
  struct Case {
    std::function<void(sales::Check&)> setUp;
    const char* text;
  };
  // The half option sits on a line of 2 units, which makes one whole piece in total, and it is
  // still refused: the quantity per unit has to be whole.
  const Case cases[] = {
      {[](sales::Check& c) { c.productsOrdered[0]->setQuantity(Number(1.5)); }, texts::lineQuantity},
      {[](sales::Check& c) { c.productsOrdered[0]->setQuantity(Number(qint64(0))); }, texts::lineQuantity},
      {[](sales::Check& c) { addOptions(*c.productsOrdered[0], {option("x", 1, 0.5)}); }, texts::optionQuantity},
      // a negative undiscounted price is not printed as a negative position
      {[](sales::Check& c) { c.productsOrdered[0]->price = Number(-5.0); }, texts::badBasePrice},
  };
  for (const auto& c : cases) {
    // Each case alters the line it gets, so each needs a new check.
    auto ch = check({line("a", 2, 10)});
    c.setUp(*ch);
    EXPECT_EQ(refusalOf([&] { e.buildFiscalLines(*ch); }), t(c.text)) << c.text;
  }
}

TEST(FiscalLines, OptionsWithoutPriceOrQuantityGetNoPosition) {
  auto e = engine();
  auto l = line("L", 1, 5);
  auto free = option("free", 0, 1);
  free->addPriceWithDiscounts = Number(3.0);
  addOptions(*l, {free, option("none", 2, 0)});
  auto c = check({l});
  EXPECT_EQ(positionsOf(e, *c).size(), 1u);
  // Building positions also writes to the check: the stale 3.0 on the option without a price is
  // replaced with 0.
  EXPECT_EQ(num(free->addPriceWithDiscounts), 0);
}

TEST(FiscalLines, FreezeRefusesNegativeNetsAndAboveRetailCap) {
  auto e = engine();
  auto c = check({line("L", 1, 10)});
  auto positions = positionsOf(e, *c);
  positions[0].netCents = -1;
  EXPECT_EQ(refusalOf([&] { e._freezeFiscalLines(*c, positions); }), t(texts::allocationFailed));

  auto marked = line("M", 1, 10);
  auto code = std::make_shared<sales::CheckedKmCode>();
  code->code = QStringLiteral("c1");
  // The cap is in cents: 500 is 5.00, below the line's price of 10.00. Building the positions
  // accepts it, and the freeze refuses.
  code->mrp = Number(qint64(500));
  marked->kmCodesObjects.push_back(code);
  auto c2 = check({marked});
  auto p2 = positionsOf(e, *c2);
  EXPECT_EQ(refusalOf([&] { e._freezeFiscalLines(*c2, p2); }), t(texts::frozenAboveMrp));
}
