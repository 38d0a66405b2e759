/*
 * Checks moving lines from one check to another: what leaves, what stays, how check-level
 * reductions are shared out, and which moves are refused with which text. Each test builds a
 * source and a target in memory and passes them to prepareCheckTransfer with a selection that maps
 * line ids to quantities. The result carries its own source and target plus the moved lines, and
 * generateCheckTransferData turns those three into records. The source passed in must stay as it
 * was, so several tests compare it, or its JSON, before and after the call.
 */
#include "services/check_editing/check_transfer.h"

#include "services/check_editing/check_edit_error.h"

#include "pricing/pricing_fixture.h"

#include <nlohmann/json.hpp>

#include <regex>

using namespace zelmora;
using namespace zelmora::check_editing;
using namespace zelmora::pricing::testing;

namespace {

// The price guard of the check store, enough for these tests.
bool canEditPrices(const sales::Check& c) {
  // An unset online flag counts as false, while the other three fields bar the check merely by
  // being set.
  if (c.closedDateTime || c.online.value_or(false) || c.onlineOrderId || c.kioskApiKey) return false;
  // One committed group bars the whole check; a check without groups passes.
  for (const auto& g : c.fiscalGroups)
    if (groupCommitted(*g)) return false;
  return true;
}

// Changes the given check in place and returns the same pointer, so it can wrap a builder call.
// Both ends get org1 because a transfer between organizations is refused, and they need different
// names because a check cannot be moved onto itself.
std::shared_ptr<sales::Check> named(std::shared_ptr<sales::Check> c, const char* name) {
  c->checkTechnicalName = QString::fromLatin1(name);
  c->organizationId = QStringLiteral("org1");
  return c;
}

std::shared_ptr<sales::Check> newTarget() { return named(check({}), "demo_new"); }

// Only offers the discount to the line; the tests apply it on the check. Lines built with the same
// pointer share one Discount object.
std::shared_ptr<sales::Product> reducible(const QString& id, double quantity, double price,
                                          const std::shared_ptr<sales::Discount>& d) {
  auto l = line(id, quantity, price);
  l->discountsAvailable = {d};
  return l;
}

// Returns -1e9 when the discount is absent, an amount none of the tests expects, so a lost
// discount fails the comparison instead of passing for a share of 0.
double amountOf(const sales::Check& c, const char* id) {
  for (const auto& d : c.appliedDiscounts.value_or(sales::DiscountList{}))
    if (d->id == QString::fromLatin1(id)) return d->amount.toDouble();
  return -1e9;
}

// The tests read an empty string as "accepted" and anything else as the text of the refusal.
QString refusal(const std::function<void()>& fn) { return refusalOf(fn); }

}  // namespace

TEST(CheckTransfer, ReductionSharesIntoANewCheck) {
  struct Case {
    const char* what;
    double amount;
    double stayPrice, movePrice;
    double stayQuantity, moveQuantity;
    double sourceShare, targetShare;
  };
  // A share is the amount times the line's part of the price total: 100 over prices 30 and 70
  // gives 30 and 70. For 1.00 over prices 1 and 2 the exact shares are 33.33 and 66.67 cents;
  // rounding down gives 33 + 66 = 99, and the missing cent goes to the larger remainder, hence
  // 0.33 and 0.67. The two shares must add up to the original amount.
  const Case cases[] = {
      {"by price", 100, 30, 70, 1, 1, 30, 70},
      {"surcharge keeps its sign", -100, 30, 70, 1, 1, -30, -70},
      {"odd cents go to the larger remainder", 1, 1, 2, 1, 1, 0.33, 0.67},
  };
  for (const auto& c : cases) {
    auto r = discount("r", "reduction", c.amount, 0);
    auto source = named(stackedCheck({reducible("A", c.stayQuantity, c.stayPrice, r),
                                      reducible("B", c.moveQuantity, c.movePrice, r)}),
                        "demo_src");
    source->appliedDiscounts = sales::DiscountList{r};
    const auto result =
        prepareCheckTransfer(engine(), canEditPrices, *source, *newTarget(), {{"B", c.moveQuantity}}, true);
    EXPECT_DOUBLE_EQ(amountOf(*result.source, "r"), c.sourceShare) << c.what;
    EXPECT_DOUBLE_EQ(amountOf(*result.target, "r"), c.targetShare) << c.what;
    // A new check takes over the source's mode, whereas an existing target with another mode is
    // refused, as Refusals shows.
    EXPECT_EQ(result.target->discountCalculationMode, source->discountCalculationMode);
    EXPECT_DOUBLE_EQ(amountOf(*source, "r"), c.amount) << "the source itself is untouched";
  }
}

// With both prices at 0 there is no price ratio to split by, so the quantities 1 and 3 are the
// weights: 10 × 1/4 and 10 × 3/4. The test asks only that some refusal comes, not which text it
// has.
TEST(CheckTransfer, ZeroPriceReductionSplitsByQuantity) {
  auto r = discount("r", "reduction", 10, 0);
  auto source = named(stackedCheck({reducible("A", 1, 0, r), reducible("B", 3, 0, r)}), "demo_src");
  source->appliedDiscounts = sales::DiscountList{r};
  // The shares would be 2.50 and 7.50, but neither check has anything to
  // reduce: the totals refuse the move and nothing changes.
  const QString before = qs(jsonText(source->toJson()));
  EXPECT_FALSE(
      refusal([&] { prepareCheckTransfer(engine(), canEditPrices, *source, *newTarget(), {{"B", 3}}, true); })
          .isEmpty());
  EXPECT_EQ(qs(jsonText(source->toJson())), before);
}

// The source's 100 splits evenly over two lines of 100, so 50 stays and 50 moves. The target
// already has 20 of the same reduction and ends with 20 + 50 = 70. A percentage scales with the
// check by itself, so both sides keep 5.
TEST(CheckTransfer, ExistingTargetAddsTheMovedShare) {
  auto r = discount("r", "reduction", 100, 0);
  auto p = discount("p", "check_percentage", 5, 0);
  auto source = named(stackedCheck({reducible("A", 1, 100, r), reducible("B", 1, 100, r)}), "demo_src");
  source->appliedDiscounts = sales::DiscountList{r, p};
  // A copy is needed: setting 20 on r itself would also change the source, which holds the same
  // object.
  auto theirs = r->makeCopy();
  theirs->amount = Number(20.0);
  auto target = named(stackedCheck({reducible("C", 1, 50, r)}), "demo_dst");
  // The order is the reverse of the source's, so the amounts come out right only when discounts
  // are matched by identity and not by position.
  target->appliedDiscounts = sales::DiscountList{p->makeCopy(), theirs};
  const auto result = prepareCheckTransfer(engine(), canEditPrices, *source, *target, {{"B", 1}}, false);
  EXPECT_DOUBLE_EQ(amountOf(*result.target, "r"), 70);
  EXPECT_DOUBLE_EQ(amountOf(*result.source, "r"), 50);
  EXPECT_DOUBLE_EQ(amountOf(*result.target, "p"), 5);  // copied unchanged
  EXPECT_DOUBLE_EQ(amountOf(*result.source, "p"), 5);
  // The target's own line keeps its place and the moved one goes behind it.
  ASSERT_EQ(result.target->productsOrdered.size(), 2u);
  EXPECT_EQ(*result.target->productsOrdered[0]->realId, "C");
}

// Taking 2 of 5 splits line A: the source keeps the id with 3 left, and the moved part gets an id
// of its own, so that the two parts can be told apart.
TEST(CheckTransfer, PartOfALineMoves) {
  auto source = named(check({line("A", 5, 10), line("B", 1, 20)}), "demo_src");
  const auto result = prepareCheckTransfer(engine(), canEditPrices, *source, *newTarget(), {{"A", 2}}, true);
  ASSERT_EQ(result.source->productsOrdered.size(), 2u);
  EXPECT_EQ(*result.source->productsOrdered[0]->uniqueIdInCheck, "A");
  EXPECT_EQ(num(result.source->productsOrdered[0]->quantity), 3);
  ASSERT_EQ(result.moved.size(), 1u);
  const auto& movedLine = result.moved[0].second;
  EXPECT_EQ(result.moved[0].first, "A");
  EXPECT_EQ(num(movedLine->quantity), 2);
  EXPECT_NE(*movedLine->uniqueIdInCheck, "A");
  ASSERT_EQ(result.target->productsOrdered.size(), 1u);
  // Compares pointers: the line in result.moved is the very object the target holds, not a copy.
  EXPECT_EQ(result.target->productsOrdered[0], movedLine);

  const Json records = generateCheckTransferData(*result.source, *result.target, result.moved);
  ASSERT_EQ(records.size(), 1u);
  const Json& record = records["A"];
  // The pattern is a lower-case version 4 UUID: the third group starts with the version digit 4
  // and the fourth with a variant digit from 8 to b.
  EXPECT_TRUE(std::regex_match(record["transferId"].get<std::string>(),
                               std::regex("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")));
  // The transfer id differs from run to run, so it is taken from the record itself; the comparison
  // then pins the other fields and shows that there are no extra ones.
  EXPECT_EQ(jsonText(record), jsonText(Json{{"transferId", record["transferId"]},
                                            {"sourceCheckTechnicalName", "demo_src"},
                                            {"targetCheckTechnicalName", "demo_new"},
                                            {"sourceLineId", "A"},
                                            {"targetLineId", u8(*movedLine->uniqueIdInCheck)},
                                            {"quantity", 2}}));

  // The first transfer left the source alone, so A still has all 5 to give. Moving everything is
  // allowed and leaves a source without lines.
  const auto whole = prepareCheckTransfer(engine(), canEditPrices, *source, *newTarget(), {{"A", 5}, {"B", 1}}, true);
  EXPECT_TRUE(whole.source->productsOrdered.empty());
  EXPECT_EQ(whole.target->productsOrdered.size(), 2u);
  const Json two = generateCheckTransferData(*whole.source, *whole.target, whole.moved);
  // All records of one transfer carry the same id, which is what ties them together.
  EXPECT_EQ(two["A"]["transferId"], two["B"]["transferId"]);
}

TEST(CheckTransfer, SlicesCutCodesAndDiscounts) {
  auto l = line("A", 4, 10);
  for (const char* code : {"c0", "c1", "c2", "c3"}) {
    l->kmCodesObjects.push_back(std::make_shared<sales::CheckedKmCode>());
    l->kmCodesObjects.back()->code = QString::fromLatin1(code);
  }
  auto d = discount("d", "percentage", 10, 3);
  d->appliedTotalCents = 300;
  l->appliedDiscounts = sales::DiscountList{d};
  // The range is half-open: from 1 to 3 takes units 1 and 2, so codes c1 and c2. The discount
  // covers units 0 to 2, which includes both, so its applied quantity becomes 2.
  auto part = sliceLine(*l, 1, 3);
  EXPECT_EQ(num(part->quantity), 2);
  ASSERT_EQ(part->kmCodesObjects.size(), 2u);
  EXPECT_EQ(part->kmCodesObjects[0]->code, "c1");
  ASSERT_EQ(part->appliedDiscounts->size(), 1u);
  EXPECT_EQ((*part->appliedDiscounts)[0]->appliedQuantity.toDouble(), 2);
  // The 300 cents were the total for three units and would be wrong for two, so the slice leaves
  // the total unset.
  EXPECT_FALSE((*part->appliedDiscounts)[0]->appliedTotalCents);
  EXPECT_TRUE(sliceLine(*l, 3, 4)->appliedDiscounts->empty());  // the discount covered units 0..3
}

TEST(CheckTransfer, Refusals) {
  struct Case {
    const char* what;
    std::function<void(sales::Check& source, sales::Check& target)> setUp;
    TransferSelection selection;
    bool toNewCheck;
    const char* text;  // nullptr: accepted
  };
  // NaN has a case of its own because it fails every comparison, so a bare "more than available"
  // test would let it through. In the last case the source is worth 5 × 10 + 20 = 70 and bears a
  // reduction of 60; moving all of A leaves 20 against 60, a negative total.
  const Case cases[] = {
      {"whole pieces only", nullptr, {{"A", 1.5}}, true, texts::quantityChanged},
      {"by parts", [](sales::Check& s, sales::Check&) { s.productsOrdered[0]->sellByParts = true; }, {{"A", 0.5}}, true,
       nullptr},
      {"more than there is", nullptr, {{"A", 6}}, true, texts::quantityChanged},
      {"nothing", nullptr, {{"A", 0}}, true, texts::quantityChanged},
      {"not a number", nullptr, {{"A", std::nan("")}}, true, texts::quantityChanged},
      {"line gone", nullptr, {{"A", 1}, {"Z", 1}}, true, texts::contentsChanged},
      {"two lines under one id",
       [](sales::Check& s, sales::Check&) { s.productsOrdered[1]->uniqueIdInCheck = QStringLiteral("A"); },
       {{"A", 1}}, true, texts::quantityChanged},
      {"empty selection", nullptr, {}, true, texts::nothingSelected},
      {"same check", [](sales::Check& s, sales::Check& t) { t.checkTechnicalName = s.checkTechnicalName; }, {{"A", 1}},
       true, texts::transferForbidden},
      {"other organization", [](sales::Check&, sales::Check& t) { t.organizationId = QStringLiteral("org2"); },
       {{"A", 1}}, true, texts::transferForbidden},
      {"paid source", [](sales::Check& s, sales::Check&) { s.fiscalGroups[0]->paidTotal = Number(1.0); }, {{"A", 1}},
       true, texts::transferForbidden},
      {"online target", [](sales::Check&, sales::Check& t) { t.online = true; }, {{"A", 1}}, false,
       texts::transferForbidden},
      {"modes differ", [](sales::Check&, sales::Check& t) { t.discountCalculationMode = QStringLiteral("stack_original_v1"); },
       {{"A", 1}}, false, texts::differentModes},
      {"stacked discounts differ",
       [](sales::Check& s, sales::Check& t) {
         // Both checks get the same mode, so the refusal can only come from the percentages 5 and
         // 7 and not from the modes.
         s.discountCalculationMode = t.discountCalculationMode = QStringLiteral("stack_original_v1");
         s.appliedDiscounts = sales::DiscountList{discount("p", "check_percentage", 5, 0)};
         t.appliedDiscounts = sales::DiscountList{discount("p", "check_percentage", 7, 0)};
       },
       {{"A", 1}}, false, texts::differentDiscounts},
      {"stacked reductions of other amounts agree",
       [](sales::Check& s, sales::Check& t) {
         // Reductions may differ in amount, unlike percentages, because the moved share is simply
         // added to what the target has.
         s.discountCalculationMode = t.discountCalculationMode = QStringLiteral("stack_original_v1");
         s.appliedDiscounts = sales::DiscountList{discount("r", "reduction", 5, 0)};
         t.appliedDiscounts = sales::DiscountList{discount("r", "reduction", 7, 0)};
         for (auto* c : {&s, &t})
           for (auto& l : c->productsOrdered) l->discountsAvailable = {discount("r", "reduction", 5, 0)};
       },
       {{"A", 1}}, false, nullptr},
      {"a fixed reduction left on too little",
       [](sales::Check& s, sales::Check&) { s.appliedDiscount = discount("r", "reduction", 60, 1); }, {{"A", 5}},
       true, texts::negativeTotal},
  };
  for (const auto& c : cases) {
    // Built afresh for each case, since setUp changes both checks.
    auto source = named(check({line("A", 5, 10), line("B", 1, 20)}), "demo_src");
    auto target = named(check({line("C", 1, 10)}), "demo_dst");
    if (c.setUp) c.setUp(*source, *target);
    // Taken after setUp, so only changes made by the transfer count.
    const QString before = qs(jsonText(source->toJson()));
    const QString got =
        refusal([&] { prepareCheckTransfer(engine(), canEditPrices, *source, *target, c.selection, c.toNewCheck); });
    // A null text expects the empty string of an accepted move.
    EXPECT_EQ(got, c.text ? t(c.text) : QString()) << c.what;
    EXPECT_EQ(qs(jsonText(source->toJson())), before) << c.what << ": the source is untouched";
  }
}
