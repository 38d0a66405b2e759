/*
 * Exercises the arithmetic of a payment change on checks built in memory, without a register, a
 * store or a running task. The tests follow one fiscal group through it: how much goes back, over
 * which tenders and lines, how the return is booked on the source check, and what the new check
 * takes over. Small builders make the lines and the paid group, and others flatten tender maps and
 * product lists into plain values that gtest can compare and print. linesTotal is passed to the
 * return-group builder as a callback, so the totals follow from the lines each test sets up.
 */
#include "records/check.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "services/payment/payment_change.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zelmora::payment {
namespace {

// The default group 1 matches the number paidGroup gives, so lines belong to the paid group unless
// a test says otherwise. List and discounted price start equal; a test that needs a discount
// overwrites priceWithDiscounts afterwards.
std::shared_ptr<sales::Product> line(const char* id, double price, double quantity = 1, qint64 group = 1) {
  auto l = std::make_shared<sales::Product>();
  l->id = QString::fromLatin1(id);
  l->realId = QString::fromLatin1(id);
  l->price = sales::Number(price);
  l->priceWithDiscounts = sales::Number(price);
  l->setQuantity(sales::Number(quantity));
  l->fiscalGroupNumber = sales::Number(group);
  return l;
}

// paidTotal is the sum of the tenders given, so the two agree. An empty list still sets an empty
// tender map and a total of 0, not absent values.
std::shared_ptr<sales::FiscalGroup> paidGroup(std::initializer_list<std::pair<const char*, double>> tenders) {
  auto g = std::make_shared<sales::FiscalGroup>();
  g->fiscalGroupNumber = sales::Number(1);
  g->businessUnitId = QStringLiteral("bu-1");
  g->fiscalization = true;
  g->fiscalPrinted = true;
  g->fiscalSign = QStringLiteral("123456789");
  sales::TenderMap map;
  double sum = 0;
  for (const auto& [name, amount] : tenders) {
    map.set(QString::fromLatin1(name), sales::Number(amount));
    sum += amount;
  }
  g->paymentMethods = map;
  g->paidTotal = sales::Number(sum);
  return g;
}

// The group total as the payment screen counts it, for lines without options.
double linesTotal(const sales::Check& check, const sales::FiscalGroup& group) {
  double total = 0;
  // Lines of another group, or with no group number, add nothing. A counted line must have
  // priceWithDiscounts set, because it is dereferenced unchecked. A line of 250 with quantity 2
  // adds 500.
  for (const auto& l : check.productsOrdered)
    if (l->fiscalGroupNumber && *l->fiscalGroupNumber == group.fiscalGroupNumber)
      total += l->priceWithDiscounts->toDouble() * l->quantityValue();
  return total;
}

std::map<std::string, double> amounts(const std::optional<sales::TenderMap>& map) {
  std::map<std::string, double> out;
  // An absent map and an empty one both come out empty, so a comparison cannot tell them apart.
  // The sorted result makes the order of the tenders irrelevant.
  if (map)
    for (const auto& [name, value] : *map) out[name.toStdString()] = value.toDouble();
  return out;
}

// Equality is exact on both doubles, with no tolerance.
struct PricedLine {
  double price;
  double quantity;
  bool operator==(const PricedLine&) const = default;
};
std::vector<PricedLine> priced(const sales::ProductList& lines) {
  std::vector<PricedLine> out;
  for (const auto& l : lines) out.push_back({l->priceWithDiscounts->toDouble(), l->quantityValue()});
  return out;
}

TEST(PaymentChangeReturnGroup, ANewlyPaidGroupIsReturnedWithItsOwnTendersAndLines) {
  sales::Check check;
  check.productsOrdered = {line("a", 700), line("b", 800)};
  auto source = paidGroup({{"card", 1000}, {"cash", 500}});
  const auto back = buildFiscalReturnGroupForPaymentChange(check, *source, linesTotal);
  // Nothing was returned before, so the tenders are taken over as they are. The unused ones are
  // not filled in with zeros, unlike in the tests below.
  EXPECT_EQ(amounts(back->paymentMethods), (std::map<std::string, double>{{"card", 1000}, {"cash", 500}}));
  EXPECT_DOUBLE_EQ(back->paidTotal->toDouble(), 1500);
  EXPECT_DOUBLE_EQ(back->fiscalReturnAmount->toDouble(), 1500);
  EXPECT_EQ(back->fiscalSign, QStringLiteral("123456789"));
  EXPECT_EQ(priced(buildProductsForFiscalReturnCorrection(check, *back)),
            (std::vector<PricedLine>{{700, 1}, {800, 1}}));
}

TEST(PaymentChangeReturnGroup, AfterAnEarlierReturnOnlyTheRestGoesBack) {
  sales::Check check;
  check.productsOrdered = {line("a", 700), line("b", 800)};
  // The earlier return of 300 is recorded on the line and, below, on the group. The two have to
  // agree, since the rest is checked both as a group amount and line by line.
  check.productsOrdered[0]->fiscalReturnAmount = sales::Number(300);
  auto source = paidGroup({{"card", 1000}, {"cash", 500}});
  source->fiscalReturnAmount = sales::Number(300);
  const auto back = buildFiscalReturnGroupForPaymentChange(check, *source, linesTotal);
  // 1500 - 300 = 1200 is left to return. The 300 already returned comes off the cash, 500 - 300 =
  // 200, and the card keeps its 1000.
  EXPECT_DOUBLE_EQ(back->fiscalReturnAmount->toDouble(), 1200);
  EXPECT_EQ(amounts(back->paymentMethods),
            (std::map<std::string, double>{{"cash", 200}, {"card", 1000}, {"qr", 0}, {"idgen", 0}, {"online", 0}}));
  const sales::ProductList rest = buildRemainingProductsForPaymentChange(check, *source, 1200);
  // The line already returned in part goes back at 700 - 300 = 400, the other at its full 800,
  // which makes up the 1200.
  EXPECT_EQ(priced(rest), (std::vector<PricedLine>{{400, 1}, {800, 1}}));
  for (const auto& l : rest) {
    EXPECT_TRUE(l->modifiers.empty());
    EXPECT_FALSE(l->fiscalReturnAmount.has_value());
  }
}

TEST(PaymentChangeReturnGroup, RemainingTendersLoseTheExcessCashFirstAndTheCertificateLast) {
  struct Case {
    const char* what;
    std::initializer_list<std::pair<const char*, double>> tenders;
    double amount;
    std::map<std::string, double> left;
  };
  // In the first case 1500 was paid and 1000 goes back, so 500 must go: cash gives its 100, card
  // the other 400, and qr is not reached. In the second the excess is 600 - 400 = 200, taken from
  // online, while idgen, the certificate, keeps its 300. All five tenders are listed in the
  // result, with 0 for those not paid.
  const Case cases[] = {
      {"over several tenders", {{"cash", 100}, {"card", 900}, {"qr", 500}}, 1000,
       {{"cash", 0}, {"card", 500}, {"qr", 500}, {"idgen", 0}, {"online", 0}}},
      {"online before the certificate", {{"idgen", 300}, {"online", 300}}, 400,
       {{"cash", 0}, {"card", 0}, {"qr", 0}, {"idgen", 300}, {"online", 100}}},
      {"no excess", {{"cash", 100}}, 100, {{"cash", 100}, {"card", 0}, {"qr", 0}, {"idgen", 0}, {"online", 0}}},
  };
  for (const Case& c : cases) {
    auto source = paidGroup(c.tenders);
    EXPECT_EQ(amounts(buildRemainingPaymentMethodsForPaymentChange(*source, c.amount)), c.left) << c.what;
  }
}

TEST(PaymentChangeReturnGroup, AGroupPaidWhollyByCertificateReturnsOneCent) {
  sales::Check check;
  // The lines come to 600 + 200 * 2 = 1000 once the second price is lowered, exactly the applied
  // certificate, so no tender holds any money to give back.
  check.productsOrdered = {line("a", 600), line("b", 400, 2)};
  check.productsOrdered[1]->priceWithDiscounts = sales::Number(200);
  auto source = paidGroup({{"cash", 0}});
  source->appliedCertificate = sales::Number(1000);
  const auto back = buildFiscalReturnGroupForPaymentChange(check, *source, linesTotal);
  EXPECT_DOUBLE_EQ(back->fiscalReturnAmount->toDouble(), 0.01);
  EXPECT_EQ(amounts(back->paymentMethods),
            (std::map<std::string, double>{{"cash", 0.01}, {"card", 0}, {"qr", 0}, {"idgen", 0}, {"online", 0}}));
  // The first line carries the whole cent and the second goes at zero. The quantity of 2 becomes
  // 1.
  EXPECT_EQ(priced(buildProductsForFiscalReturnCorrection(check, *back)),
            (std::vector<PricedLine>{{0.01, 1}, {0, 1}}));
}

TEST(PaymentChangeReturnGroup, AGroupWithoutPaidTendersIsReturnedAsCash) {
  sales::Check check;
  check.productsOrdered = {line("a", 250, 2)};
  auto source = paidGroup({});
  // With neither tenders nor a paid total, the amount can only come from the lines: 250 * 2 = 500.
  source->paidTotal.reset();
  const auto back = buildFiscalReturnGroupForPaymentChange(check, *source, linesTotal);
  EXPECT_EQ(amounts(back->paymentMethods),
            (std::map<std::string, double>{{"cash", 500}, {"card", 0}, {"qr", 0}, {"idgen", 0}, {"online", 0}}));
  EXPECT_DOUBLE_EQ(back->paidTotal->toDouble(), 500);
}

TEST(PaymentChangeSourceCheck, TheReturnIsBookedOnTheGroupsTheCheckAndItsLines) {
  sales::Check check;
  check.productsOrdered = {line("a", 250, 2), line("b", 100, 1.5), line("c", 90, 1, 2)};
  check.productsOrdered[1]->sellByParts = true;
  auto g1 = paidGroup({{"cash", 650}});
  auto g2 = paidGroup({{"cash", 90}});
  g2->fiscalGroupNumber = sales::Number(2);
  g2->fiscalReturnAmount = sales::Number(10);
  check.fiscalGroups = {g1, g2};
  applyFiscalReturnAmountToSourceCheck(check, *g1, 650);
  EXPECT_DOUBLE_EQ(g1->fiscalReturnAmount->toDouble(), 650);
  // The check's figure covers both groups: 650 now plus the 10 returned earlier on the second.
  EXPECT_DOUBLE_EQ(check.fiscalReturnAmount->toDouble(), 660);
  EXPECT_DOUBLE_EQ(check.productsOrdered[0]->fiscalReturnAmount->toDouble(), 500);
  // A returned quantity is booked only on the line sold by parts, here 1.5 for 100 * 1.5 = 150.
  // The line of the other group gets nothing.
  EXPECT_FALSE(check.productsOrdered[0]->fiscalReturnQuantity.has_value());
  EXPECT_DOUBLE_EQ(check.productsOrdered[1]->fiscalReturnAmount->toDouble(), 150);
  EXPECT_DOUBLE_EQ(check.productsOrdered[1]->fiscalReturnQuantity->toDouble(), 1.5);
  EXPECT_FALSE(check.productsOrdered[2]->fiscalReturnAmount.has_value());
}

TEST(PaymentChangeCorrectionCheck, TheNewCheckRepaysTheGroupAtListPrices) {
  sales::Check source;
  source.clientId = QStringLiteral("guest-1");
  source.tableName = QStringLiteral("7");
  source.productsOrdered = {line("a", 700), line("b", 800), line("c", 90, 1, 2)};
  source.productsOrdered[0]->priceWithDiscounts = sales::Number(650);
  source.productsOrdered[0]->fiscalReturnAmount = sales::Number(650);
  auto group = paidGroup({{"cash", 1450}});
  group->bankPaymentRRN = QStringLiteral("RRN-1");
  sales::Check fresh;
  fresh.checkTechnicalName = QStringLiteral("new-check");
  // Without a list of lines, the source's own lines of this group are used, so the line of group 2
  // is left out and two remain.
  fillPaymentChangeCorrectionCheck(fresh, source, *group, std::nullopt);
  ASSERT_EQ(fresh.fiscalGroups.size(), 1u);
  const auto& g = fresh.fiscalGroups.front();
  EXPECT_EQ(g->businessUnitId, QStringLiteral("bu-1"));
  // The new group must still be open for payment, so the old total and tenders are dropped while
  // the bank reference stays.
  EXPECT_FALSE(g->paidTotal.has_value());
  EXPECT_FALSE(g->paymentMethods.has_value());
  EXPECT_EQ(g->bankPaymentRRN, QStringLiteral("RRN-1"));
  ASSERT_EQ(fresh.productsOrdered.size(), 2u);
  EXPECT_FALSE(fresh.productsOrdered[0]->priceWithDiscounts.has_value());
  EXPECT_FALSE(fresh.productsOrdered[0]->fiscalReturnAmount.has_value());
  EXPECT_EQ(fresh.correctionCheck, true);
  EXPECT_EQ(fresh.clientId, QStringLiteral("guest-1"));
  EXPECT_EQ(fresh.tableName, QStringLiteral("7"));
  EXPECT_EQ(fresh.checkTechnicalName, QStringLiteral("new-check"));
  // The source's lines are untouched.
  EXPECT_TRUE(source.productsOrdered[0]->priceWithDiscounts.has_value());
}

}  // namespace
}  // namespace zelmora::payment
