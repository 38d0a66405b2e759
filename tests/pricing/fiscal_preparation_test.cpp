/*
 * Runs the whole preparation of a check for fiscal printing and the certificate step for a single
 * group. Bonuses, an online quote and discounts become net cents per position, which are frozen
 * into unit prices, and the group is marked with a calculation version. A certificate can then be
 * applied to one group, and a refused step must leave the check as it was. Fixed examples cover
 * the rules, random checks cover the sums to the cent, and the last test covers who owns the line
 * records.
 */
#include "pricing_fixture.h"

#include "records/gift_certificate_purchase.h"
#include "utils/json.h"

#include <random>

using namespace zelmora;
using namespace zelmora::pricing;
using namespace zelmora::pricing::testing;

TEST(FiscalPreparation, BonusIsSpreadOverThePositions) {
  auto e = engine();
  auto ch = check({line("a", 1, 600), line("b", 1, 400)});
  // The lines weigh 600 to 400, so the bonus of 100 takes 60 from the first and 40 from the
  // second.
  ch->appliedBonus = Number(100.0);
  e.prepareCheckForFiscalPrinting(*ch);
  ASSERT_EQ(ch->productsOrdered.size(), 2u);
  EXPECT_DOUBLE_EQ(num(ch->productsOrdered[0]->priceWithDiscounts), 540.00);
  EXPECT_DOUBLE_EQ(num(ch->productsOrdered[1]->priceWithDiscounts), 360.00);
  EXPECT_DOUBLE_EQ(num(ch->discountTotal), 0);  // bonuses are not a discount
  EXPECT_EQ(ch->fiscalGroups[0]->fiscalCalculationVersion, 1);
}

TEST(FiscalPreparation, OnlineQuoteRaisesThePositions) {
  auto e = engine();
  auto ch = check({line("a", 1, 600), line("b", 1, 400)});
  ch->onlineOrderId = QStringLiteral("o1");
  // The quote is 10 cents above the lines' 100000. The difference is spread 6 to 4, which gives
  // 600.06 and 400.04.
  ch->onlineOrderTotalCents = 100010;
  e.prepareCheckForFiscalPrinting(*ch);
  EXPECT_DOUBLE_EQ(num(ch->productsOrdered[0]->priceWithDiscounts), 600.06);
  EXPECT_DOUBLE_EQ(num(ch->productsOrdered[1]->priceWithDiscounts), 400.04);
}

TEST(FiscalPreparation, CertificateFreezesOnlyItsGroup) {
  auto e = engine();
  auto a = line("a", 1, 600), b = line("b", 3, 333.33);
  b->fiscalGroupNumber = Number(qint64(2));
  auto ch = check({a, b});
  ch->fiscalGroups.push_back(group(2));
  auto& second = *ch->fiscalGroups[1];
  e.applyCertificateToFiscalGroup(500, *ch, second);
  EXPECT_FALSE(ch->productsOrdered[0]->priceWithDiscounts.has_value());  // group 1 untouched
  EXPECT_EQ(second.fiscalCalculationVersion, 1);
  EXPECT_FALSE(ch->fiscalGroups[0]->fiscalCalculationVersion.has_value());
  // The group owes 99999 − 50000 = 49999 cents, which 3 units cannot share evenly. The line may
  // therefore stand in several parts, and the sum runs over all the positions of the group.
  qint64 groupCents = 0;
  for (const auto& p : e.buildFiscalLines(*ch))
    if (p.fiscalGroupNumber == 2) groupCents += p.netCents;
  EXPECT_EQ(groupCents, 99999 - 50000);

  // Keeps the pointers, so the comparison below tells whether the lines are still the same
  // records. Repeating the certificate with the same amount changes nothing, while a different
  // amount is refused.
  const auto lines = ch->productsOrdered;
  EXPECT_EQ(refusalOf([&] { e.applyCertificateToFiscalGroup(400, *ch, second); }),
            t(texts::certificateAlreadyApplied));
  EXPECT_TRUE(refusalOf([&] { e.applyCertificateToFiscalGroup(500, *ch, second); }).isEmpty());
  EXPECT_EQ(ch->productsOrdered, lines);
  EXPECT_EQ(refusalOf([&] { e.applyCertificateToFiscalGroup(-1, *ch, *ch->fiscalGroups[0]); }),
            t(texts::badCertificateAmount));
}

TEST(FiscalPreparation, GiftCertificateLinesAreChecked) {
  struct Case {
    double quantity;
    double face;
    bool ok;
  };
  // The refused cases are a quantity of 1001, a face value below one cent and a face value of
  // zero.
  const Case cases[] = {{1, 1000, true}, {1001, 1000, false}, {1, 0.005, false}, {1, 0, false}};
  for (const auto& c : cases) {
    auto e = engine();
    auto gift = line("gift", c.quantity, c.face);
    gift->giftCertificate = true;
    // The purchase details are the same in each case and pass in the first one, so the refusals
    // come from the quantity or the face value. The two phone numbers are written in different
    // forms, and both are accepted.
    auto purchase = std::make_shared<sales::GiftCertificatePurchase>();
    purchase->senderName = QStringLiteral("Анна");
    purchase->senderPhone = QStringLiteral("+7 900 000-00-00");
    purchase->recipientName = QStringLiteral("Борис");
    purchase->recipientPhone = QStringLiteral("89000000001");
    gift->giftCertificatePurchase = purchase;
    auto ch = check({gift});
    const QString refusal = refusalOf([&] { e.prepareCheckForFiscalPrinting(*ch); });
    EXPECT_EQ(refusal.isEmpty(), c.ok) << c.quantity << " " << c.face << " " << refusal.toStdString();
    if (!c.ok) {
      EXPECT_EQ(refusal, t(texts::badGiftCertificate));
    }
  }
}

TEST(FiscalPreparation, StackedRedemption) {
  auto e = engine();
  auto ch = stackedCheck({line("a", 1, 100)});
  ch->appliedBonus = Number(30.0);
  ch->appliedCertificate = Number(20.0);
  // Bonus 30 and certificate 20 make 50. With the last argument false the certificate is left out
  // and 30 remains. A limit of 40 is below 50, so the next call is refused.
  EXPECT_DOUBLE_EQ(e._stackedRedemption(*ch, 100), 50);
  EXPECT_DOUBLE_EQ(e._stackedRedemption(*ch, 100, false), 30);
  EXPECT_EQ(refusalOf([&] { e._stackedRedemption(*ch, 40); }), t(texts::overdraw));
  ch->appliedBonus = Number(-1.0);
  EXPECT_EQ(refusalOf([&] { e._stackedRedemption(*ch, 100); }), t(texts::badBonusOrCertificate));
}

TEST(FiscalPreparation, FailedPreparationLeavesTheCheck) {
  auto e = engine();
  auto ch = check({line("a", 1, 100)});
  ch->appliedBonus = Number(150.0);
  // Holding the pointer keeps the old record alive, so an equal address below means the same line.
  // It also gives the line a second owner; lines held by the check alone are covered in the last
  // test.
  const auto before = ch->productsOrdered[0];
  EXPECT_EQ(refusalOf([&] { e.prepareCheckForFiscalPrinting(*ch); }), t(texts::overdraw));
  EXPECT_EQ(ch->productsOrdered[0].get(), before.get());
  EXPECT_FALSE(ch->fiscalGroups[0]->fiscalCalculationVersion.has_value());
}

TEST(FiscalPreparation, RetainedCertificate) {
  auto ch = check({line("a", 1, 100)});
  auto& g = *ch->fiscalGroups[0];
  g.appliedCertificate = Number(50.0);
  // The third argument is in cents and the result in whole units: 50 plus 1000 cents is 60.
  EXPECT_DOUBLE_EQ(PricingEngine::getRetainedGroupCertificate(*ch, g, 1000, 0), 60);
  // The line's full 100 has been returned, so nothing of the certificate is retained.
  ch->productsOrdered[0]->fiscalReturnAmount = Number(100.0);
  EXPECT_DOUBLE_EQ(PricingEngine::getRetainedGroupCertificate(*ch, g, 1000, 0), 0);
  // The return is cleared first, so that the zero below can come only from the deleted mark.
  ch->productsOrdered[0]->fiscalReturnAmount.reset();
  ch->deleted = true;
  EXPECT_DOUBLE_EQ(PricingEngine::getRetainedGroupCertificate(*ch, g, 1000, 0), 0);
}

// Whatever the check holds, every fiscal group's positions add up to its total.
TEST(FiscalPreparation, GroupsAddUpToTheCent) {
  std::mt19937 rng(4242);
  // Gives 0 to n − 1, which is why the counts, quantities and percentages below add 1 where zero
  // is not wanted.
  const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const double prices[] = {0.01, 0.99, 1.5, 33.33, 99.99, 120, 1234.56, 7.77};
  int checked = 0;
  for (int round = 0; round < 150; ++round) {
    auto e = engine();
    std::vector<std::shared_ptr<sales::Product>> lines;
    const int count = 1 + pick(6);
    for (int i = 0; i < count; ++i) {
      auto l = line(QStringLiteral("l%1").arg(i), 1 + pick(5), prices[pick(8)]);
      l->fiscalGroupNumber = Number(qint64(1 + pick(2)));
      if (pick(2)) addOptions(*l, {option("o", prices[pick(8)], 1 + pick(3))});
      if (pick(3) == 0) {
        auto d = discount(QStringLiteral("d%1").arg(i), "percentage", 1 + pick(30));
        d->includeModifiers = pick(2) == 1;
        // The copy for the available list is taken first, so the quantity set on the next line
        // lands in the applied discount alone.
        l->discountsAvailable.push_back(d->makeCopy());
        d->appliedQuantity = Number(l->quantityValue());
        l->appliedDiscounts = sales::DiscountList{d};
      }
      lines.push_back(l);
    }
    const bool stacked = pick(2) == 1;
    auto ch = stacked ? stackedCheck(lines) : check(lines);
    // Lines were given group 1 or 2 at random, so the second group has to exist even when no line
    // uses it.
    ch->fiscalGroups.push_back(group(2));
    if (stacked && pick(2)) ch->appliedDiscounts = sales::DiscountList{discount("c", "check_percentage", 1 + pick(20))};
    if (!stacked && pick(2)) ch->appliedPersonalDiscount = Number(double(pick(15)));
    if (pick(3) == 0) ch->appliedBonus = Number(double(pick(50)));
    // Without stacking, the lines go in with discounts available but none applied.
    if (!stacked)
      for (auto& l : ch->productsOrdered) l->appliedDiscounts.reset();

    const QString refusal = refusalOf([&] {
      e.prepareCheckForFiscalPrinting(*ch);
      // The certificate comes after the preparation and goes to group 2 alone, so that group is
      // frozen on top of prices already frozen.
      if (pick(2)) e.applyCertificateToFiscalGroup(double(pick(20)), *ch, *ch->fiscalGroups[1]);
    });
    // A bonus or certificate above what is left to pay is refused; nothing else may be.
    if (refusal == t(texts::overdraw)) continue;
    ASSERT_TRUE(refusal.isEmpty()) << round << " " << refusal.toStdString();
    ++checked;

    // The frozen unit prices reproduce the positions exactly, group by group.
    const auto positions = e.buildFiscalLines(*ch);
    for (int g = 1; g <= 2; ++g) {
      qint64 fromPositions = 0, fromPrices = 0;
      for (const auto& p : positions)
        if (p.fiscalGroupNumber == g) fromPositions += p.netCents;
      for (const auto& l : ch->productsOrdered) {
        if (int(l->fiscalGroupNumber->toInt()) != g) continue;
        // A check of one line gives that line's frozen total. The total is a double and may sit
        // slightly off a whole cent, hence the rounding after the multiplication by 100.
        auto single = check({l});
        fromPrices += qint64(std::llround(PricingEngine::getFrozenCheckTotal(*single) * 100));
      }
      ASSERT_EQ(fromPositions, fromPrices) << round << " group " << g;
    }
    for (const auto& l : ch->productsOrdered) {
      const double unit = num(l->priceWithDiscounts);
      ASSERT_EQ(std::llround(unit * 100), qint64(std::llround(unit * 100)));
      ASSERT_GE(unit, 0);
    }
  }
  // Rounds refused for overdraw are skipped, so this makes sure that over 100 of the 150 were
  // really compared.
  EXPECT_GT(checked, 100);
}

// A preparation prices the lines the check alone holds themselves instead of
// copies of them: a refusal after prices were written puts back every value
// they held, a line someone else holds is left as it was, and both give what
// a preparation of copies gives.
TEST(FiscalPreparation, LinesTheCheckAloneHoldsArePutBackOnARefusal) {
  // Two check reductions of `each` over a line with an option and its own percentage, and a plain line.
  const auto make = [](double each) {
    auto l = line("L", 3, 33.33);
    addOptions(*l, {option("sauce", 1.5, 1)});
    auto own = discount("p10", "percentage", 10, 3);
    own->includeModifiers = true;
    l->discountsAvailable.push_back(own->makeCopy());
    l->appliedDiscounts = sales::DiscountList{own};
    auto ch = stackedCheck({l, line("M", 1, 50)});
    auto a = discount("r1", "reduction", each), b = discount("r2", "reduction", each);
    for (const auto& x : ch->productsOrdered) {
      x->discountsAvailable.push_back(a->makeCopy());
      x->discountsAvailable.push_back(b->makeCopy());
    }
    ch->appliedDiscounts = sales::DiscountList{a, b};
    // The lambda's own pointers to the lines end here, which leaves the returned check as their
    // only holder. A pointer kept outside would move the test to the path that copies.
    return ch;
  };
  // Collects plain addresses, which do not count as owners. Shared pointers here would make the
  // lines look held by someone else.
  const auto records = [](const sales::Check& c) {
    std::vector<const void*> out;
    for (const auto& l : c.productsOrdered) {
      out.push_back(l.get());
      if (l->appliedDiscounts)
        for (const auto& d : *l->appliedDiscounts) out.push_back(d.get());
      for (const auto& g : l->modifiers) {
        out.push_back(g.get());
        for (const auto& o : g->options) out.push_back(o.get());
      }
    }
    return out;
  };
  auto e = engine();

  // After its own 10 percent the first line is worth about 94 and the second 50, so the first
  // reduction of 150 already takes all of it.
  auto refused = make(150);  // the second reduction finds nothing left
  const auto before = jsonText(refused->toJson());
  const auto held = records(*refused);
  EXPECT_EQ(refusalOf([&] { e.prepareCheckForFiscalPrinting(*refused); }), t(texts::allocationFailed));
  EXPECT_EQ(jsonText(refused->toJson()), before);
  // Equal text could also come from rebuilt records; equal addresses show that the lines,
  // discounts, groups and options are still the same objects in the same order.
  EXPECT_EQ(records(*refused), held);

  auto alone = make(20.01);
  const void* first = alone->productsOrdered[0].get();
  auto shared = make(20.01);
  // Copying the list adds a second owner to each line. Otherwise both checks are built alike, so
  // ownership is the one difference between the two preparations.
  const auto callers = shared->productsOrdered;
  const auto callersText = jsonText(callers[0]->toJson());
  e.prepareCheckForFiscalPrinting(*alone);
  e.prepareCheckForFiscalPrinting(*shared);
  // The line held by the check alone is priced in place, while the shared one is replaced by a
  // copy and its original keeps its text.
  EXPECT_EQ(alone->productsOrdered[0].get(), first);
  EXPECT_NE(shared->productsOrdered[0].get(), callers[0].get());
  EXPECT_EQ(jsonText(callers[0]->toJson()), callersText);
  EXPECT_EQ(jsonText(alone->toJson()), jsonText(shared->toJson()));
  EXPECT_GT(alone->productsOrdered.size(), 2u);  // the cents split the line into fiscal parts
}
