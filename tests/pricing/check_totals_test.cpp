/*
 * Pins the engine's check totals to worked amounts: check discounts and their thresholds, coupons,
 * online quotes and refusals. Each test builds its own engine and check from the fixture helpers,
 * so no state passes between tests. Coupons reach the engine through its context while the check
 * names one only by id, so both must be set before a total is asked for. Expected refusals are
 * compared by their text, and an empty text means none occurred.
 */
#include "pricing_fixture.h"

#include "records/coupon.h"

using namespace zelmora;
using namespace zelmora::pricing;
using namespace zelmora::pricing::testing;

TEST(CheckTotals, CheckDiscounts) {
  struct Case {
    const char* type;
    double amount;
    double minCheckTotal;
    double linePrice;
    double total;
  };
  const Case cases[] = {
      {"check_percentage", 10, 0, 1234.56, 1111.10},
      {"reduction", 100, 1000, 1000.00, 900.00},  // the threshold is reached exactly
      {"reduction", 100, 1000, 999.99, 999.99},   // one cent short
  };
  for (const auto& c : cases) {
    auto e = engine();
    auto ch = check({line("L", 1, c.linePrice)});
    auto d = discount("d", c.type, c.amount);
    // A 0 in the table stands for no threshold, so the field is left unset.
    if (c.minCheckTotal > 0) d->minCheckTotal = Number(c.minCheckTotal);
    ch->appliedDiscount = d;
    EXPECT_DOUBLE_EQ(e.getCheckTotal(ch), c.total) << c.type << " " << c.linePrice;
  }
}

// The threshold looks at 1000, the undiscounted line sum; counting the 50% line discount would
// give 500, and the bonus 300, both short of it.
TEST(CheckTotals, ThresholdIgnoresBonusesAndLineDiscounts) {
  auto e = engine();
  auto l = line("L", 1, 1000);
  l->appliedDiscount = discount("p", "percentage", 50);
  auto ch = check({l});
  ch->appliedBonus = Number(200.0);
  auto d = discount("r", "reduction", 100);
  d->minCheckTotal = Number(1000.0);
  EXPECT_TRUE(e.meetsDiscountActivationThreshold(*ch, *d));
}

TEST(CheckTotals, CheckPercentageLeavesGiftCertificatesOut) {
  auto e = engine();
  auto gift = line("gift", 1, 500);
  gift->giftCertificate = true;
  auto ch = check({line("L", 1, 1234.56), gift});
  // 10% of 1234.56 is 123.456, rounded to 123.46; with the 500 gift line in the base it would be
  // 173.46.
  EXPECT_DOUBLE_EQ(e._checkDiscountAmount(*ch, *discount("d", "check_percentage", 10)), 123.46);
  auto onlyGift = check({gift});
  EXPECT_DOUBLE_EQ(e._checkDiscountAmount(*onlyGift, *discount("d", "check_percentage", 10)), 0);
}

TEST(CheckTotals, CouponCountsLinesAndUnits) {
  auto coupon = std::make_shared<sales::Coupon>();
  coupon->id = QStringLiteral("cp");
  coupon->type = QStringLiteral("percentage");
  coupon->amount = Number(10.0);
  coupon->maximumQuantity = Number(qint64(2));
  coupon->productsAvailable = QStringList{"a", "b", "c"};
  auto e = engine();
  e.context().coupons = {coupon};
  auto ch = check({line("a", 3, 100), line("b", 1, 50), line("c", 5, 10)});
  ch->selectedPromocodeId = QStringLiteral("cp");
  // The limit of 2 applies twice: to units within a line and to lines. Of 400, "a" loses 10% on
  // two of its three units (20), "b" loses 5, and "c", the third line, gets nothing.
  EXPECT_DOUBLE_EQ(e.getCheckTotal(ch), 375.00);

  ch->appliedBonus = Number(10.0);  // bonuses switch the coupon off
  EXPECT_DOUBLE_EQ(e.getCheckTotal(ch), 390.00);
}

TEST(CheckTotals, FixPriceCouponAboveThePriceRaisesWithoutCounting) {
  auto coupon = std::make_shared<sales::Coupon>();
  coupon->id = QStringLiteral("cp");
  coupon->type = QStringLiteral("fix_price");
  coupon->amount = Number(60.0);
  coupon->maximumQuantity = Number(qint64(1));
  coupon->productsAvailable = QStringList{"a", "b"};
  auto e = engine();
  e.context().coupons = {coupon};
  auto lines = std::vector{line("a", 1, 50), line("b", 1, 100)};
  // If the raise on "a" used up the limit of 1, "b" would stay at 100 and the total would be 160.
  EXPECT_DOUBLE_EQ(e.applyCoupons(lines, QStringLiteral("cp"), 150), 120);  // +10 uncounted, then −40
}

TEST(CheckTotals, OnlineQuote) {
  auto e = engine();
  auto ch = check({line("L", 1, 1000)});
  ch->onlineOrderId = QStringLiteral("o1");
  ch->onlineOrderTotalCents = 150000;
  ch->appliedCertificate = Number(200.0);
  // The quote of 1500 replaces the line sum of 1000, then the certificate takes off 200.
  EXPECT_DOUBLE_EQ(e.getCheckTotal(ch), 1300);
  ch->onlineOrderTotalCents = -1;
  EXPECT_EQ(refusalOf([&] { e.getCheckTotal(ch); }), t(texts::badOnlineTotal));

  struct Case {
    double totalCost;
    std::optional<qint64> cents;
    bool refused;
  };
  // Half a cent, a negative cost and an oversized one are refused rather than rounded or clamped.
  const Case cases[] = {{1000.10, 100010, false}, {0.005, {}, true}, {-1, {}, true}, {1e11, {}, true}};
  for (const auto& c : cases) {
    GuestOrderFacts order;
    order.id = QStringLiteral("o1");
    order.totalCost = c.totalCost;
    std::optional<qint64> got;
    const QString refusal = refusalOf([&] { got = PricingEngine::_guestOrderQuoteCents(&order); });
    EXPECT_EQ(!refusal.isEmpty(), c.refused) << c.totalCost;
    if (!c.refused) {
      EXPECT_EQ(got, c.cents);
    }
  }
  // No order means no quote, which is not a refusal.
  EXPECT_FALSE(PricingEngine::_guestOrderQuoteCents(nullptr).has_value());
}

TEST(CheckTotals, NegativeTotalIsRefused) {
  auto e = engine();
  auto ch = check({line("L", 1, 100)});
  ch->appliedDiscount = discount("r", "reduction", 150);
  EXPECT_EQ(refusalOf([&] { e._validateCheckDiscountTotal(*ch); }), t(texts::overdraw));
  // The refusal leaves the discount on the check.
  EXPECT_EQ(ch->appliedDiscount->id, QStringLiteral("r"));
}
