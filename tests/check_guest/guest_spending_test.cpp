// The caps of bonus and gift-certificate spending and the switches' rules,
// on checks whose amount to pay is the plain sum of their lines less the
// points and certificate applied.

#include "screens/check_guest/guest_spending.h"

#include "records/check.h"
#include "records/product.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelmora::ui {
namespace {

// Checks the two cap functions and the GuestSpending switches without a screen or stored state.
// Each cap test builds a check, passes guestPlainTotal as the pricing function and compares the
// returned cap, so the expected numbers follow from plain arithmetic. The slider test feeds such
// caps into GuestSpending, and the last test drives the switches with fixed caps.
double guestPlainTotal(const std::shared_ptr<sales::Check>& check) {
  double sum = 0;
  for (const auto& line : check->productsOrdered) sum += sales::valueOr0(line->price) * line->quantityValue();
  return sum - sales::valueOr0(check->appliedBonus) - double(check->appliedGiftCents) / 100.0;
}

std::shared_ptr<sales::Product> spendingLine(double price, bool gift = false) {
  auto line = std::make_shared<sales::Product>();
  line->price = sales::Number(price);
  line->setQuantity(sales::Number(qint64(1)));
  line->giftCertificate = gift;
  return line;
}

// The certificate line is taken out of the amount, not added to it: spendingCheck(1000, 300) holds
// lines of 700 and 300 and still totals 1000.
sales::Check spendingCheck(double amount, double giftLine = 0) {
  sales::Check check;
  check.productsOrdered.push_back(spendingLine(amount - giftLine));
  if (giftLine > 0) check.productsOrdered.push_back(spendingLine(giftLine, true));
  return check;
}

TEST(GuestSpendingTest, BonusCapIsTheBonusWithinThePercentageAndOneUnitToPay) {
  struct Case {
    const char* what;
    double total, giftLine, percent, bonus, cap;
  };
  // The unit left to pay is counted on the whole check: with a 300 certificate line the cap is
  // 700, not 699, because 1000 - 700 already leaves enough. On 0.5 the same rule would go below
  // zero, so the cap is 0.
  const Case cases[] = {
      {"half of 1000 for a guest with 800", 1000, 0, 50, 800, 500},
      {"the certificate's 300 left out", 1000, 300, 100, 2000, 700},
      {"one unit left to pay", 600, 0, 100, 800, 599},
      {"nothing to spend on half a unit", 0.5, 0, 100, 800, 0},
      {"the guest's own points bound it", 1000, 0, 100, 350, 350},
      {"no points, no cap", 1000, 0, 100, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const sales::Check check = spendingCheck(c.total, c.giftLine);
    EXPECT_DOUBLE_EQ(maxBonusesInCheck(check, c.bonus, c.percent, &guestPlainTotal), c.cap);
  }
}

TEST(GuestSpendingTest, CapsIgnorePointsAndCertificateAlreadyInTheCheck) {
  sales::Check check = spendingCheck(1000);
  // With these 300 points and 200 units applied, guestPlainTotal gives 500 for the check as it
  // stands. The expected caps, half of 1000 and all of 1000, hold only if both amounts are left
  // out first.
  check.appliedBonus = sales::Number(qint64(300));
  check.appliedGiftCents = 20000;
  EXPECT_DOUBLE_EQ(maxBonusesInCheck(check, 800, 50, &guestPlainTotal), 500);
  EXPECT_EQ(maxGiftCentsInCheck(check, 0, 500000, &guestPlainTotal), 100000);
}

TEST(GuestSpendingTest, GiftCapIsWholeUnitsOfWhatIsLeftAndOfTheBalance) {
  struct Case {
    const char* what;
    double total;
    qint64 points, balance, cap;
  };
  // Amounts are in cents and both bounds are floored to a whole unit: 12.56 left gives 1200, and a
  // balance of 1050 gives 1000.
  const Case cases[] = {
      {"12.56 left, 50 on the certificates", 112.56, 100, 5000, 1200},
      {"12.56 left, 10.50 on the certificates", 112.56, 100, 1050, 1000},
      {"no balance", 500, 0, 0, 0},
      {"the balance bounds it", 500, 0, 12345, 12300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(maxGiftCentsInCheck(spendingCheck(c.total), c.points, c.balance, &guestPlainTotal), c.cap);
  }
  // The bonus cap leaves a certificate line out, but here it brings the whole cap to 0, not to
  // 700.
  EXPECT_EQ(maxGiftCentsInCheck(spendingCheck(1000, 300), 0, 500000, &guestPlainTotal), 0) << "a check that sells a certificate";
}

TEST(GuestSpendingTest, BonusSliderStaysWithinTheFlooredCapAndLowersTheGiftAmount) {
  GuestSpending s;
  s.setSpendBonus(true);
  const sales::Check check = spendingCheck(1000);
  // Passed as a function because the gift cap depends on the points the bonus slider settles on.
  auto giftCapAfter = [&](qint64 points) { return maxGiftCentsInCheck(check, points, 100000, &guestPlainTotal); };
  s.setSpendGift(true);
  s.moveGiftSlider(95049, giftCapAfter(0));  // 950.49 rounds to 950
  EXPECT_EQ(s.giftCents, 95000);
  s.moveBonusSlider(499.6, 499.6, giftCapAfter);  // rounds to 500, above the floored cap
  EXPECT_EQ(s.bonusToSpend, 499);
  EXPECT_EQ(s.giftCents, 50100) << "1000 - 499 left to pay";
  const GuestSpendingResult r = s.result(499.6, giftCapAfter(499));
  EXPECT_EQ(r.bonusPoints, 499);
  EXPECT_EQ(r.giftCents, 50100);
}

TEST(GuestSpendingTest, SwitchesExcludeEachOtherAndDecideTheAddButton) {
  GuestSpending s;
  EXPECT_FALSE(s.canAdd(true)) << "nothing chosen";
  s.setSpendGift(true);
  EXPECT_FALSE(s.canAdd(true)) << "spend gift with 0 cents";
  s.moveGiftSlider(20000, 50000);
  s.setSpendBonus(true);
  EXPECT_TRUE(s.spendGift) << "points and certificates together";
  EXPECT_TRUE(s.canAdd(true));
  // Earning also zeroes the 20000 cents chosen above, so the result below is empty despite the
  // nonzero caps passed to it.
  s.setEarnBonus(true);
  EXPECT_FALSE(s.spendBonus);
  EXPECT_FALSE(s.spendGift);
  EXPECT_EQ(s.giftCents, 0);
  EXPECT_TRUE(s.canAdd(true));
  EXPECT_FALSE(s.canAdd(false)) << "no guest";
  const GuestSpendingResult earn = s.result(500, 50000);
  EXPECT_EQ(earn.bonusPoints, 0);
  EXPECT_EQ(earn.giftCents, 0);
  s.setSpendBonus(true);
  EXPECT_FALSE(s.earnBonus);
  s.startOver(false);
  EXPECT_FALSE(s.spendBonus);
  EXPECT_FALSE(s.earnBonus);
  EXPECT_FALSE(s.canAdd(true)) << "a guest with points starts with every switch off";
}

}  // namespace
}  // namespace zelmora::ui
