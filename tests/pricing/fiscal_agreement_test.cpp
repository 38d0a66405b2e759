// The amount due agrees with the fiscal positions a preparation sends, and a
// prepared check prepared again sends the same positions.

#include "pricing_fixture.h"

#include "records/coupon.h"

#include <cmath>
#include <random>

using namespace zelmora;
using namespace zelmora::pricing;
using namespace zelmora::pricing::testing;

namespace {

qint64 cents(double units) { return qint64(std::llround(units * 100)); }

// Σ netCents of the positions a payment sends: the preparation of a copy, then
// the certificate spent on the check spread over the fiscal groups in turn.
qint64 preparedCents(const PricingEngine& e, const sales::Check& ch) {
  auto copy = ch.makeCopy();
  e.prepareCheckForFiscalPrinting(*copy);
  qint64 certificate = ch.appliedCertificate ? cents(ch.appliedCertificate->toDouble()) : 0;
  for (const auto& g : copy->fiscalGroups) {
    qint64 open = 0;
    for (const auto& p : e.buildFiscalLines(*copy))
      if (p.fiscalGroupNumber == g->fiscalGroupNumber.toInt()) open += p.netCents;
    const qint64 take = std::min(open, certificate);
    if (take > 0) e.applyCertificateToFiscalGroup(double(take) / 100, *copy, *g);
    certificate -= take;
  }
  if (certificate > 0) refuse(texts::overdraw);
  qint64 sum = 0;
  for (const auto& p : e.buildFiscalLines(*copy)) sum += p.netCents;
  return sum;
}

qint64 dueCents(const PricingEngine& e, const sales::Check& ch) { return cents(e.getCheckTotal(ch.makeCopy())); }

std::shared_ptr<sales::Product> weighed(const QString& id, double grams, double pricePerGram) {
  auto l = line(id, grams, pricePerGram);
  l->sellByWeight = true;
  return l;
}

// Everything a repeated preparation must reproduce: the positions and the frozen lines.
std::string positionsText(const PricingEngine& e, sales::Check& ch) {
  std::string out;
  for (const auto& p : e.buildFiscalLines(ch)) {
    out += std::to_string(p.fiscalGroupNumber) + " " + std::to_string(p.grossCents) + " " +
           std::to_string(p.netCents) + " " + std::to_string(p.quantity) + " " +
           p.product->uniqueIdInCheck.value_or(QString()).toStdString() + "\n";
  }
  return out;
}

std::string number(const std::optional<Number>& n) { return n ? n->toString().toStdString() : "-"; }

// The frozen lines in the fields a preparation writes.
std::string linesText(const sales::Check& ch) {
  std::string out;
  for (const auto& l : ch.productsOrdered) {
    out += l->uniqueIdInCheck.value_or(QString()).toStdString() + " q" + number(l->quantity) + " " + number(l->price) +
           "/" + number(l->priceWithDiscounts);
    for (const auto& g : l->modifiers)
      for (const auto& o : g->options)
        out += " [" + o->name.toStdString() + " " + number(o->appliedQuantity) + " " + number(o->addPrice) + "/" +
               number(o->addPriceWithDiscounts) + "]";
    for (const auto& d : l->appliedDiscounts.value_or(sales::DiscountList{}))
      out += " {" + d->id.value_or(QString()).toStdString() + " " + d->appliedQuantity.toString().toStdString() + " " +
             (d->appliedTotalCents ? std::to_string(*d->appliedTotalCents) : "-") + "}";
    out += "\n";
  }
  return out + "discount " + number(ch.discountTotal);
}

}  // namespace

// Lines whose discounted amounts end in fractions of a cent: the fiscal
// positions round each line, and the amount due must be their sum.
TEST(FiscalAgreement, DueIsTheSumOfPositionsWhenLinesEndInFractionsOfACent) {
  struct Case {
    const char* name;
    std::function<std::shared_ptr<sales::Check>()> make;
  };
  const Case cases[] = {
      {"weights under a personal discount",
       [] {
         auto c = check({weighed("a", 347, 0.0179), weighed("b", 1250, 0.4599), weighed("c", 83, 1.2345)});
         c->appliedPersonalDiscount = Number(7.0);
         return c;
       }},
      {"percentages on single units",
       [] {
         auto a = line("a", 1, 0.15), b = line("b", 1, 0.15), c = line("c", 1, 0.15);
         for (const auto& l : {a, b, c}) l->appliedDiscount = discount("p10", "percentage", 10);
         return check({a, b, c});
       }},
      {"a percentage on options",
       [] {
         auto a = line("a", 3, 10.05);
         auto d = discount("p15", "percentage", 15);
         d->includeModifiers = true;
         a->appliedDiscount = d;
         addOptions(*a, {option("sauce", 0.55, 1), option("cheese", 1.15, 2)});
         return check({a});
       }},
  };
  for (const auto& c : cases) {
    auto e = engine();
    const auto ch = c.make();
    EXPECT_EQ(dueCents(e, *ch), preparedCents(e, *ch)) << c.name;
  }
}

// A stacked check on an aggregator's order is fiscalized at its stored prices:
// bonuses are not taken off the receipt, so they are not taken off the amount due.
TEST(FiscalAgreement, ThirdPartyStackedCheckIsDueAtItsPositions) {
  auto e = engine();
  auto ch = stackedCheck({line("a", 2, 150), line("b", 1, 99.99)});
  ch->thirdPartyOrder = true;
  ch->appliedBonus = Number(50.0);
  EXPECT_EQ(dueCents(e, *ch), preparedCents(e, *ch));
  EXPECT_EQ(dueCents(e, *ch), 39999);
}

// A coupon is never combined with bonuses or a certificate, in either mode.
TEST(FiscalAgreement, CertificateSwitchesTheCouponOffInThePreparation) {
  auto coupon = std::make_shared<sales::Coupon>();
  coupon->id = QStringLiteral("cp");
  coupon->type = QStringLiteral("percentage");
  coupon->amount = Number(10.0);
  coupon->productsAvailable = QStringList{"a"};
  for (const bool stacked : {false, true}) {
    auto e = engine();
    e.context().coupons = {coupon};
    auto ch = stacked ? stackedCheck({line("a", 1, 1000)}) : check({line("a", 1, 1000)});
    ch->selectedPromocodeId = QStringLiteral("cp");
    ch->appliedCertificate = Number(100.0);
    EXPECT_EQ(dueCents(e, *ch), 90000) << stacked;
    EXPECT_EQ(preparedCents(e, *ch), 90000) << stacked;
  }
}

// A freeze that splits an option's units by a cent on a line that itself stays
// whole leaves two options of one kind; the next preparation merges them first.
TEST(FiscalAgreement, SecondPreparationMergesOptionsSplitByCents) {
  for (const bool stacked : {false, true}) {
    auto e = engine();
    auto a = line("a", 1, 5.00);
    addOptions(*a, {option("sauce", 1.00, 3)});
    auto b = line("b", 1, 7.00);
    b->fiscalGroupNumber = Number(qint64(2));
    a->fiscalGroupNumber = Number(qint64(1));
    auto ch = stacked ? stackedCheck({a, b}) : check({a, b});
    ch->fiscalGroups.push_back(group(2));
    ch->appliedBonus = Number(0.05);  // 1 cent of it lands on the option's 3 units
    e.prepareCheckForFiscalPrinting(*ch);
    ASSERT_EQ(ch->productsOrdered.size(), 2u) << stacked;
    ASSERT_EQ(ch->productsOrdered[0]->modifiers[0]->options.size(), 2u) << stacked;  // the cent split the option
    const std::string positions = positionsText(e, *ch), lines = linesText(*ch);

    e.prepareCheckForFiscalPrinting(*ch);
    EXPECT_EQ(positionsText(e, *ch), positions) << stacked;
    EXPECT_EQ(linesText(*ch), lines) << stacked;
  }
}

// Random checks: whatever they hold, the amount due is the sum of the positions
// sent, and preparing a prepared check again sends the same positions.
TEST(FiscalAgreement, RandomChecksAgreeAndPrepareTwiceAlike) {
  std::mt19937 rng(20261215);
  const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const double prices[] = {0.15, 0.99, 1.5, 3.35, 33.33, 99.99, 120, 1234.56, 7.77, 10.05};
  const double perGram[] = {0.0179, 0.4599, 1.2345, 0.0333, 0.089};
  auto coupon = std::make_shared<sales::Coupon>();
  coupon->id = QStringLiteral("cp");
  coupon->type = QStringLiteral("percentage");
  coupon->amount = Number(15.0);
  coupon->maximumQuantity = Number(qint64(3));
  coupon->includeModifiers = true;
  coupon->productsAvailable = QStringList{"l0", "l2", "l4"};
  auto fixCoupon = std::make_shared<sales::Coupon>(*coupon);
  fixCoupon->id = QStringLiteral("fx");
  fixCoupon->type = QStringLiteral("fix_price");
  fixCoupon->amount = Number(1.0);

  int compared = 0, preparedTwice = 0;
  for (int round = 0; round < 400; ++round) {
    auto e = engine();
    e.context().coupons = {coupon, fixCoupon};
    const bool stacked = pick(2) == 1;
    std::vector<std::shared_ptr<sales::Product>> lines;
    const int count = 1 + pick(7);
    for (int i = 0; i < count; ++i) {
      const QString id = QStringLiteral("l%1").arg(i);
      auto l = pick(3) == 0 ? weighed(id, 50 + pick(1500), perGram[pick(5)]) : line(id, 1 + pick(4), prices[pick(10)]);
      l->fiscalGroupNumber = Number(qint64(1 + pick(2)));
      if (pick(2)) {
        std::vector<std::shared_ptr<sales::ModifierOption>> options{option("sauce", prices[pick(10)], 1 + pick(3))};
        if (pick(3) == 0) options.push_back(option("cheese", prices[pick(4)], 1 + pick(2)));
        addOptions(*l, options);
      }
      const int kind = pick(4);
      if (kind > 0) {
        const char* type = kind == 3 ? "fix_price" : "percentage";
        const double amount = kind == 3 ? std::floor(l->price->toDouble() * 0.8 * 100) / 100 : 1 + pick(30);
        auto d = discount(QStringLiteral("d%1").arg(i), type, amount);
        d->includeModifiers = pick(2) == 1;
        l->discountsAvailable.push_back(d->makeCopy());
        if (stacked) {
          d->appliedQuantity = Number(l->quantityValue());
          l->appliedDiscounts = sales::DiscountList{d};
        } else {
          l->appliedDiscount = d;
        }
      }
      lines.push_back(l);
    }
    auto ch = stacked ? stackedCheck(lines) : check(lines);
    ch->fiscalGroups.push_back(group(2));
    if (pick(3) == 0) {
      auto d = pick(2) ? discount("c", "check_percentage", 1 + pick(20)) : discount("r", "reduction", 1 + pick(30));
      if (pick(4) == 0) d->minCheckTotal = Number(200.0);
      if (d->type == u"reduction")
        for (auto& l : ch->productsOrdered) l->discountsAvailable.push_back(d->makeCopy());
      if (stacked)
        ch->appliedDiscounts = sales::DiscountList{d};
      else
        ch->appliedDiscount = d;
    }
    if (pick(2)) ch->appliedPersonalDiscount = Number(double(pick(15)));
    const int redemption = pick(6);
    if (redemption == 0) ch->appliedBonus = Number(double(pick(50)) + 0.5 * pick(2));
    if (redemption == 1) ch->appliedCertificate = Number(double(1 + pick(30)));
    if (redemption == 2) ch->selectedPromocodeId = QStringLiteral("cp");
    if (redemption == 3) ch->selectedPromocodeId = QStringLiteral("fx");

    qint64 prepared = 0;
    const QString refusal = refusalOf([&] { prepared = preparedCents(e, *ch); });
    if (!refusal.isEmpty()) {
      // Combinations the engine refuses (a fixed price beside a personal
      // discount, more taken off than is left) cannot be paid, so nothing is due.
      continue;
    }
    ASSERT_EQ(dueCents(e, *ch), prepared) << "round " << round << " stacked " << stacked;
    ++compared;

    auto once = ch->makeCopy();
    e.prepareCheckForFiscalPrinting(*once);
    auto twice = once->makeCopy();
    ASSERT_EQ(refusalOf([&] { e.prepareCheckForFiscalPrinting(*twice); }), QString())
        << "round " << round << " stacked " << stacked;
    ASSERT_EQ(positionsText(e, *twice), positionsText(e, *once)) << "round " << round << " stacked " << stacked;
    ASSERT_EQ(linesText(*twice), linesText(*once)) << "round " << round << " stacked " << stacked;
    // And the prepared check is still due exactly what it sends.
    ASSERT_EQ(dueCents(e, *once), preparedCents(e, *once)) << "round " << round << " stacked " << stacked;
    ++preparedTwice;
  }
  EXPECT_GT(compared, 250);
  EXPECT_EQ(preparedTwice, compared);
}
