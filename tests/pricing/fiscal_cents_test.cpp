/*
 * Pins down how allocateFiscalCents splits an amount of cents by weight, through fixed cases,
 * refusals and random runs. A refusal is a thrown PricingError, which refusalOf turns into text
 * that can be compared. The last test covers the money helpers: checked operations give an empty
 * optional on overflow, and the floor operations round towards minus infinity.
 */
#include "services/pricing/fiscal_cents.h"
#include "services/pricing/pricing_error.h"
#include "utils/money.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

using namespace zelmora;
using namespace zelmora::pricing;

namespace {

QString refusalOf(qint64 amount, const std::vector<qint64>& weights) {
  try {
    allocateFiscalCents(amount, weights);
  } catch (const PricingError& e) {
    return e.userText();
  }
  return {};
}

}  // namespace

TEST(FiscalCents, AllocatesByLargestRemainder) {
  struct Case {
    qint64 amount;
    std::vector<qint64> weights;
    std::vector<qint64> shares;
  };
  // For 7 over 2, 3 and 5 the exact shares are 1.4, 2.1 and 3.5. The whole parts make 6, and the
  // missing cent goes to the largest remainder, 0.5, which gives 1, 2 and 4.
  const Case cases[] = {
      {100, {1, 1, 1}, {34, 33, 33}},
      {7, {2, 3, 5}, {1, 2, 4}},
      {10, {0, 0}, {5, 5}},
      {0, {}, {}},
      {0, {3, 0}, {0, 0}},
      {1000, {3000, 1000}, {750, 250}},
      {1, {1, 1}, {1, 0}},                 // a tie goes to the earlier weight
      {2, {1, 0, 1, 1}, {1, 0, 1, 0}},     // zero weights get nothing when others carry
      {5, {0, 7}, {0, 5}},
      {1000, {3333, 3333, 3333}, {334, 333, 333}},
  };
  for (const auto& c : cases) EXPECT_EQ(allocateFiscalCents(c.amount, c.weights), c.shares) << c.amount;
}

TEST(FiscalCents, RefusesWhatCannotBeSpread) {
  struct Case {
    qint64 amount;
    std::vector<qint64> weights;
    const char* text;
  };
  // Three times this value passes the 64-bit limit, once as amount times the weight 3 and once as
  // the sum of three weights.
  constexpr qint64 big = std::numeric_limits<qint64>::max() / 2;
  const Case cases[] = {
      {5, {}, texts::noPositions},
      {-1, {1}, texts::allocationFailed},
      {1, {1, -1}, texts::allocationFailed},
      // weight × amount would leave 64-bit cents
      {big, {3, 1}, texts::allocationFailed},
      // the weights' sum would leave 64-bit cents
      {1, {big, big, big}, texts::allocationFailed},
  };
  for (const auto& c : cases) EXPECT_EQ(refusalOf(c.amount, c.weights), QString::fromUtf8(c.text)) << c.amount;
}

TEST(FiscalCents, SharesAlwaysAddUp) {
  std::mt19937_64 rng(20261215);
  for (int round = 0; round < 2000; ++round) {
    // At least one weight, because a positive amount over an empty list is refused.
    std::vector<qint64> weights(1 + rng() % 12);
    for (auto& w : weights) w = qint64(rng() % 5 == 0 ? 0 : rng() % 1'000'000);
    const auto amount = qint64(rng() % 10'000'000);
    const auto shares = allocateFiscalCents(amount, weights);
    ASSERT_EQ(shares.size(), weights.size());
    qint64 sum = 0;
    for (auto s : shares) {
      ASSERT_GE(s, 0);
      sum += s;
    }
    ASSERT_EQ(sum, amount);
  }
}

TEST(Money, CheckedArithmetic) {
  constexpr qint64 max = std::numeric_limits<qint64>::max();
  EXPECT_EQ(money::checkedMul(3, 4), 12);
  EXPECT_FALSE(money::checkedMul(max, 2).has_value());
  EXPECT_FALSE(money::checkedAdd(max, 1).has_value());
  // The product max × 2 does not fit in 64 bits, although the final quotient does.
  EXPECT_EQ(money::mulDiv(max, 2, 4), max / 2);
  EXPECT_EQ(money::floorMod(-7, 3), 2);
  EXPECT_EQ(money::floorDiv(-7, 3), -3);
  // Halves go away from zero; rounding to even would give 112.
  EXPECT_EQ(money::roundToWholeUnits(112.5), 113.0);
  EXPECT_EQ(money::roundToWholeUnits(-112.5), -113.0);
}
