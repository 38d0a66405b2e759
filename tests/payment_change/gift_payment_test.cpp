/*
 * Checks the arithmetic of gift money without a fixture, a page or a cloud: splitting an amount
 * over fiscal groups, finding one group's share of a check's gift, and dividing a return among the
 * tenders. Group amounts are whole cents, while tender maps and line prices hold whole units with
 * a fraction, so 300 in a tender map equals 30000 cents. The share tests build small checks with
 * GiftCheck and pass the group total and the prepayment in as callbacks. Sums are compared as well
 * as single shares, because a lost cent is the likeliest mistake here.
 */
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/gift_certificate_purchase.h"
#include "records/product.h"
#include "services/payment/gift_payment.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zelmora::payment {
namespace {

// Pairs of group number and cents.
GroupCents groups(std::initializer_list<std::pair<qint64, qint64>> entries) { return GroupCents(entries); }

// Sorted by group number, so a comparison says nothing about the order in which the shares came
// back.
std::map<qint64, qint64> asMap(const GroupCents& cents) { return {cents.begin(), cents.end()}; }

TEST(GiftAllocation, SplitsProRataAndTheLastGroupTakesWhatTruncationLeft) {
  struct Case {
    const char* what;
    qint64 amount;
    GroupCents capacities;
    GroupCents fixed;
    std::map<qint64, qint64> shares;
  };
  // The expected shares fit dividing what is left by the room left. For 5 cents on 3, 3 and 3:
  // 5*3/9 gives 1, then 4*3/6 gives 2, and the last group takes the remaining 2. A reserved group
  // stands outside this: 1000 less its 400 leaves 600, halved over two equal groups. Groups that
  // get nothing still appear, with 0.
  const Case cases[] = {
      {"10.00 on 30.00 and 10.00", 1000, groups({{1, 3000}, {2, 1000}}), {}, {{1, 750}, {2, 250}}},
      {"2 cents on three groups of 1 cent", 2, groups({{1, 1}, {2, 1}, {3, 1}}), {}, {{1, 0}, {2, 1}, {3, 1}}},
      {"5 cents on three groups of 3", 5, groups({{1, 3}, {2, 3}, {3, 3}}), {}, {{1, 1}, {2, 2}, {3, 2}}},
      {"a group without room between two", 3, groups({{1, 2}, {2, 0}, {3, 2}}), {}, {{1, 1}, {2, 0}, {3, 2}}},
      {"a reserved group keeps its 4.00", 1000, groups({{1, 500}, {2, 2000}, {3, 2000}}), groups({{1, 400}}),
       {{1, 400}, {2, 300}, {3, 300}}},
      {"nothing to spread", 0, groups({{1, 500}}), {}, {{1, 0}}},
  };
  for (const Case& c : cases) {
    const GroupCents shares = allocateGiftPayment(c.amount, c.capacities, c.fixed);
    EXPECT_EQ(asMap(shares), c.shares) << c.what;
    qint64 sum = 0;
    for (const auto& entry : shares) sum += entry.second;
    // Whatever truncation does to single shares, they have to add up to the amount to the cent.
    EXPECT_EQ(sum, c.amount) << c.what;
  }
}

TEST(GiftAllocation, AnAmountThatCannotBePlacedIsRefused) {
  struct Case {
    const char* what;
    qint64 amount;
    GroupCents capacities;
    GroupCents fixed;
  };
  // Both limits: 5000 cents do not fit into 1000, and 100 cents cannot cover the 400 a group has
  // already reserved.
  const Case cases[] = {
      {"more than the free groups hold", 5000, groups({{1, 1000}}), {}},
      {"less than the reserved groups hold", 100, groups({{1, 500}, {2, 500}}), groups({{1, 400}})},
  };
  for (const Case& c : cases) {
    try {
      allocateGiftPayment(c.amount, c.capacities, c.fixed);
      // Reached when nothing was thrown. The try block stands in for EXPECT_THROW because the
      // message is checked too.
      ADD_FAILURE() << c.what;
    } catch (const GiftPaymentRuleError& e) {
      EXPECT_EQ(e.message(), QStringLiteral("Сумма заказа меньше оплаты сертификатом")) << c.what;
    }
  }
}

// A check of groups whose lines carry their prices; the group total is the lines' sum.
struct GiftCheck {
  // Shares are computed from this check at the time of the call, so a test may change the check or
  // a group between two calls.
  sales::Check check;

  // Adds a group and one line carrying the same number. The line goes to the end of
  // `productsOrdered`, which is why tests reach the newest group's line through `back()`.
  std::shared_ptr<sales::FiscalGroup> group(qint64 number, double linesTotal) {
    auto g = std::make_shared<sales::FiscalGroup>();
    g->fiscalGroupNumber = sales::Number(number);
    check.fiscalGroups.push_back(g);
    auto line = std::make_shared<sales::Product>();
    line->realId = QStringLiteral("p%1").arg(number);
    line->price = sales::Number(linesTotal);
    line->priceWithDiscounts = sales::Number(linesTotal);
    line->setQuantity(sales::Number(1));
    line->fiscalGroupNumber = sales::Number(number);
    check.productsOrdered.push_back(line);
    return g;
  }
  GiftShareInputs inputs(std::map<qint64, qint64> prepaidCents = {}) const {
    GiftShareInputs in;
    // Counts the lines whose number matches the group's; a line without a number belongs to no
    // group. The discounted price is dereferenced, so a line needs one.
    in.groupTotal = [](const sales::Check& c, const sales::FiscalGroup& g) {
      double total = 0;
      for (const auto& line : c.productsOrdered)
        if (line->fiscalGroupNumber && *line->fiscalGroupNumber == g.fiscalGroupNumber)
          total += line->priceWithDiscounts->toDouble() * line->quantityValue();
      return total;
    };
    // The map is captured by value because the callback outlives this function's parameter. A
    // group not listed has no prepayment.
    in.reservationPrepaymentCents = [prepaidCents](const sales::FiscalGroup& g) {
      const auto it = prepaidCents.find(g.fiscalGroupNumber.toInt());
      return it == prepaidCents.end() ? qint64(0) : it->second;
    };
    return in;
  }
  qint64 share(const std::shared_ptr<sales::FiscalGroup>& g, std::map<qint64, qint64> prepaid = {}) const {
    return getGiftPaymentCents(check, *g, inputs(std::move(prepaid)));
  }
};

TEST(GiftShare, TheChecksGiftIsSplitOverTheGroupsThatCanTakeIt) {
  {
    GiftCheck c;  // no gift on the check
    auto g1 = c.group(1, 30.0);
    EXPECT_EQ(c.share(g1), 0);
  }
  {
    GiftCheck c;
    c.check.appliedGiftCents = 1000;
    auto g1 = c.group(1, 30.0);
    auto g2 = c.group(2, 10.0);
    // 1000*3000/4000 is 750 for the first group, which leaves 250 for the second.
    EXPECT_EQ(c.share(g1), 750);
    EXPECT_EQ(c.share(g2), 250);
  }
  {
    GiftCheck c;  // a group that sells a gift certificate gets none
    c.check.appliedGiftCents = 1000;
    auto g1 = c.group(1, 30.0);
    auto g2 = c.group(2, 50.0);
    // The line of the second group. An empty purchase record is enough: its presence shuts the
    // group out, although at 50.00 it has the most room.
    c.check.productsOrdered.back()->giftCertificatePurchase = std::make_shared<sales::GiftCertificatePurchase>();
    EXPECT_EQ(c.share(g1), 1000);
    EXPECT_EQ(c.share(g2), 0);
  }
  {
    GiftCheck c;  // a group of 10.00 with a prepayment of 8.00 leaves room for 2.00
    c.check.appliedGiftCents = 500;
    auto g1 = c.group(1, 10.0);
    // The room, 1000 - 800 = 200 cents, limits the share, so 300 of the 500 cents stay unplaced
    // and no error is raised.
    EXPECT_EQ(c.share(g1, {{1, 800}}), 200);
  }
  {
    GiftCheck c;  // a group already reserved for 4.00 keeps it; the free group takes the rest
    c.check.appliedGiftCents = 1000;
    auto g1 = c.group(1, 5.0);
    auto g2 = c.group(2, 20.0);
    // The request id marks the group as reserved and the cents say for how much: 1000 - 400 leaves
    // 600 for the other group.
    g1->giftRedemptionRequestId = QStringLiteral("req-1");
    g1->giftCertificateCents = 400;
    EXPECT_EQ(c.share(g1), 400);
    EXPECT_EQ(c.share(g2), 600);
  }
  {
    GiftCheck c;  // a paid group keeps its share, one with a zero paid total does not count as paid
    c.check.appliedGiftCents = 1000;
    auto g1 = c.group(1, 5.0);
    auto g2 = c.group(2, 20.0);
    g1->paidTotal = sales::Number(5.0);
    g1->giftCertificateCents = 300;
    EXPECT_EQ(c.share(g2), 700);
    // With nothing paid and no cents held, both groups are free again and the full 1000 is spread
    // over them.
    g1->paidTotal = sales::Number(0);
    g1->giftCertificateCents = 0;
    EXPECT_EQ(c.share(g1) + c.share(g2), 1000);
  }
  {
    GiftCheck c;  // more gift than the groups hold is cut down to what they hold
    c.check.appliedGiftCents = 10000;
    auto g1 = c.group(1, 12.34);
    auto g2 = c.group(2, 0.66);
    // The groups hold 13.00 against a gift of 100.00, so each is filled up. The fractional totals
    // have to reach cents without losing one.
    EXPECT_EQ(c.share(g1), 1234);
    EXPECT_EQ(c.share(g2), 66);
  }
}

TEST(GiftShare, AnOnlineOrdersGiftIsTakenAsItCame) {
  GiftCheck c;
  c.check.onlineOrderId = QStringLiteral("order-1");
  c.check.appliedGiftCents = 500;
  auto g1 = c.group(1, 10.0);
  // A gift line does not close the group to an online order's gift.
  c.check.productsOrdered.back()->giftCertificate = true;
  // The whole 500 goes to the group, with the gift mark on its line left out of account.
  EXPECT_EQ(c.share(g1), 500);
  c.check.appliedGiftCents = 5000;
  // 50.00 on a group of 10.00 throws, where an ordinary check's gift would be cut down to the
  // room.
  EXPECT_THROW(c.share(g1), GiftPaymentRuleError);
}

// The order of the entries counts: a return is spread over the tenders in the order they are
// written here.
sales::TenderMap tenders(std::initializer_list<std::pair<const char*, double>> entries) {
  sales::TenderMap map;
  for (const auto& [name, amount] : entries) map.set(QString::fromLatin1(name), sales::Number(amount));
  return map;
}

// Sorting by name loses the order of the tenders, so the test of returns checks the first entry
// separately.
std::map<std::string, double> amounts(const sales::TenderMap& map) {
  std::map<std::string, double> out;
  for (const auto& [name, value] : map) out[name.toStdString()] = value.toDouble();
  return out;
}

TEST(GiftReturnTender, ReturnsGoBackPrepaidFirstProRata) {
  struct Case {
    const char* what;
    sales::TenderMap tenders;
    qint64 paidCents;
    qint64 giftCents;
    qint64 returnedCents;
    qint64 returnCents;
    std::map<std::string, double> back;
  };
  // The numbers after the tenders are cents: paid, gift, returned before, returned now. In the
  // fourth case the gift part is 700*200/1000 = 140; of the other 560, cash takes its full 300 and
  // card the last 260. In the fifth case 100 of 1000 are left to return, so 500 is cut to 100, of
  // which 10 are prepaid.
  const Case cases[] = {
      {"first half", tenders({{"prepaid", 300}, {"cash", 700}}), 100000, 30000, 0, 50000,
       {{"prepaid", 150}, {"cash", 350}}},
      {"second half", tenders({{"prepaid", 300}, {"cash", 700}}), 100000, 30000, 50000, 50000,
       {{"prepaid", 150}, {"cash", 350}}},
      {"no prepaid entry: the gift share counts", tenders({{"cash", 800}}), 100000, 20000, 0, 100000,
       {{"prepaid", 200}, {"cash", 800}}},
      {"the rest goes on the tenders in order", tenders({{"prepaid", 2}, {"cash", 3}, {"card", 5}}), 1000, 200, 0, 700,
       {{"prepaid", 1.4}, {"cash", 3}, {"card", 2.6}}},
      {"a return beyond the paid total is cut", tenders({{"prepaid", 1}, {"cash", 9}}), 1000, 100, 900, 500,
       {{"prepaid", 0.1}, {"cash", 0.9}}},
  };
  for (const Case& c : cases) {
    const sales::TenderMap back = giftReturnTender(c.tenders, c.paidCents, c.giftCents, c.returnedCents, c.returnCents);
    EXPECT_EQ(amounts(back), c.back) << c.what;
    // Stops here on an empty map, whose first entry must not be read.
    ASSERT_FALSE(back.empty()) << c.what;
    EXPECT_EQ(back.begin()->first, QStringLiteral("prepaid")) << c.what;
  }
}

TEST(GiftReturnTender, SuccessivePartialReturnsAddUpToTheGroupsTenders) {
  const sales::TenderMap paid = tenders({{"prepaid", 3.33}, {"cash", 6.67}});
  qint64 returned = 0;
  std::map<std::string, qint64> sum;
  // Parts chosen so the prepaid share does not divide evenly. Truncating each part alone would
  // give 110 + 110 + 111 = 331, two cents short of 333, so earlier returns have to be taken into
  // account.
  for (const qint64 part : {333, 333, 334}) {
    const sales::TenderMap back = giftReturnTender(paid, 1000, 333, returned, part);
    qint64 partSum = 0;
    for (const auto& [name, value] : back) {
      // Rounded, not truncated: a fraction held in a double may come out just under the whole
      // cent.
      const qint64 cents = qRound64(value.toDouble() * 100);
      sum[name.toStdString()] += cents;
      partSum += cents;
    }
    EXPECT_EQ(partSum, part);
    // The function is told what went back before, so the running total has to be kept here.
    returned += part;
  }
  EXPECT_EQ(sum["prepaid"], 333);
  EXPECT_EQ(sum["cash"], 667);
}

TEST(GiftReturnTender, TendersThatCannotTakeTheReturnAreRefused) {
  // 1200.00 prepaid against a paid total of 1000.00.
  const sales::TenderMap overPrepaid = tenders({{"prepaid", 1200}, {"cash", 0}});
  try {
    giftReturnTender(overPrepaid, 100000, 120000, 0, 50000);
    ADD_FAILURE() << "a prepaid part above the paid total";
  } catch (const GiftPaymentRuleError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Не совпадают способы оплаты сертификатом"));
  }
  // The tenders hold 2.00 in all, so they cannot give back 5.00, although the paid total of 10.00
  // would allow it.
  EXPECT_THROW(giftReturnTender(tenders({{"prepaid", 1}, {"cash", 1}}), 1000, 100, 0, 500), GiftPaymentRuleError);
}

}  // namespace
}  // namespace zelmora::payment
