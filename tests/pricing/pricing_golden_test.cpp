// Every result of the money engine over a few hundred seeded random checks,
// compared with digests recorded from the straightforward engine (one full
// calculation per asked price), so that a faster engine moves no cent.
//
// ZELMORA_PRICING_GOLDEN_WRITE=<file> writes the digests instead of comparing;
// ZELMORA_PRICING_GOLDEN_DUMP=<folder> also writes each case's full text.

#include "pricing_fixture.h"

#include "records/checked_km_code.h"
#include "records/coupon.h"
#include "records/gift_certificate_purchase.h"
#include "records/product_category.h"

#include "utils/json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <random>

using namespace zelmora;
using namespace zelmora::pricing;
using namespace zelmora::pricing::testing;

namespace {

// Digests are matched to cases by position, so their order must follow the case index.
const char* const kGolden[] = {
#include "pricing_golden.inc"
};
// Raising this count needs newly written digests, because a case without one stops the test.
constexpr int kCases = 320;

// The standard fixes the sequence mt19937 gives for a seed, and pick reduces it with a plain
// modulo. Each call uses up one draw, so adding, removing or moving a call changes everything
// drawn later in that case and with it the digest.
class Random {
 public:
  explicit Random(unsigned seed) : _rng(seed) {}
  // Gives 0 to n - 1; n must be above zero, since it is the divisor.
  int pick(int n) { return int(_rng() % unsigned(n)); }
  bool chance(int oneIn) { return pick(oneIn) == 0; }
  template <class T, std::size_t N>
  const T& of(const T (&values)[N]) {
    return values[pick(int(N))];
  }

 private:
  std::mt19937 _rng;
};

// The engine starts with the fixture's guards and no discounts; randomCase then fills its context
// in place.
struct Case {
  PricingEngine engine = pricing::testing::engine();
  std::shared_ptr<sales::Check> check;
};

// A null parent makes a root category.
std::shared_ptr<sales::ProductCategory> category(const char* id, const char* parent) {
  auto c = std::make_shared<sales::ProductCategory>();
  c->id = QString::fromUtf8(id);
  c->name = c->id.value();
  if (parent) c->parentCategoryId = QString::fromUtf8(parent);
  return c;
}

std::shared_ptr<sales::CheckedKmCode> markingCode(int index, std::optional<qint64> mrp) {
  auto c = std::make_shared<sales::CheckedKmCode>();
  c->code = QStringLiteral("km%1").arg(index);
  if (mrp) c->mrp = Number(*mrp);
  return c;
}

std::shared_ptr<sales::Discount> randomLineDiscount(Random& r, int index, bool stacked, bool personal, double price) {
  // Percentage stands three times among five entries, so it comes up in about three draws of five.
  static const char* const types[] = {"percentage", "percentage", "percentage", "fix_price", "fix_price_surcharge"};
  QString type = QString::fromUtf8(r.of(types));
  // A fixed price beside a personal discount is refused in the stacked mode: now and then only.
  if (stacked && personal && type == u"fix_price" && !r.chance(8)) type = QStringLiteral("percentage");
  // Ids run from d0 to d6, so some lines carry the same id as the d0 and d3 known to the context
  // and others carry an id it does not list.
  const QString id = QStringLiteral("d%1").arg(r.pick(6) + index % 2);
  // The fixed price is 50 to 99 percent of the line price, rounded down to the cent: 9.99 at 50
  // percent gives 4.99, and 0.01 gives 0.
  if (type == u"fix_price") return discount(id, "fix_price", std::floor(price * (50 + r.pick(50))) / 100);
  // A surcharge is a fix_price with a negative amount: -1 to -20 in the stacked mode, -0.25 to -5
  // otherwise.
  if (type == u"fix_price_surcharge") return discount(id, "fix_price", -double(1 + r.pick(20)) / (stacked ? 1 : 4));
  return discount(id, "percentage", r.chance(8) ? -5 : 1 + r.pick(40));
}

// Each case seeds its own generator from its index, so it comes out the same whether or not other
// cases ran before it.
Case randomCase(int index) {
  Random r(unsigned(7919 * index + 17));
  Case out;
  auto& context = out.engine.context();
  // The tree covers a chain of three (c2 under c1 under c0), a second child of c0, a separate
  // root, and c5, which is its own parent. A walk up the parents has to end on c5 too.
  context.categories = {category("c0", nullptr), category("c1", "c0"), category("c2", "c1"), category("c3", "c0"),
                        category("c4", nullptr), category("c5", "c5")};
  context.categories[3]->discountsNotApplicable = true;
  context.categories[4]->personalDiscountNotApplicable = true;
  auto onCategory = discount("d0", "percentage", 12);
  // The category gets a copy, so it and the context's list do not share one record.
  context.categories[0]->discountsAvailable.push_back(onCategory->makeCopy());
  context.categories[2]->discountsAvailable.push_back(discount("d3", "percentage", 7));
  context.categories[4]->discountsAvailable.push_back(discount("r1", "reduction", 15));
  context.discounts = {onCategory, discount("d3", "percentage", 7), discount("r1", "reduction", 15),
                       discount("cp10", "check_percentage", 10), discount("f1", "fix_price", 50)};

  auto coupon = std::make_shared<sales::Coupon>();
  coupon->id = QStringLiteral("cpn");
  coupon->type = r.chance(2) ? QStringLiteral("percentage") : QStringLiteral("fix_price");
  // A percentage coupon takes 10 to 29 and a fixed price 5 to 34.
  coupon->amount = Number(coupon->type == u"percentage" ? 10.0 + r.pick(20) : 5.0 + r.pick(30));
  if (r.chance(2)) coupon->maximumQuantity = Number(qint64(1 + r.pick(3)));
  coupon->includeModifiers = r.chance(2);
  // These are ids of the lines built below, so the coupon can match by product in checks with at
  // least two lines, or by category c1.
  coupon->productsAvailable = QStringList{"l1", "l3"};
  coupon->categoriesAvailable = QStringList{"c1"};
  context.coupons = {coupon};

  const bool stacked = r.pick(5) < 3;
  // Drawn before the lines because the choice of line discounts depends on it; the amount itself
  // is set at the end.
  const bool personal = r.chance(2);
  static const double prices[] = {0.01, 0.15, 0.99, 1.5, 3.35, 9.99, 33.33, 99.99, 120, 1234.56, 7.77, 10.05, 250};
  static const double perGram[] = {0.0179, 0.4599, 1.2345, 0.0333};
  // The id "missing" has no category in the context, so the lookup of an unknown category is
  // covered as well.
  static const char* const categoryIds[] = {"c0", "c1", "c2", "c3", "c4", "c5", "missing"};
  std::vector<std::shared_ptr<sales::Product>> lines;
  // One check in six is long, with 12 to 41 lines; the others have 1 to 7.
  const int count = r.chance(6) ? 12 + r.pick(30) : 1 + r.pick(7);
  for (int i = 0; i < count; ++i) {
    const QString id = QStringLiteral("l%1").arg(i);
    std::shared_ptr<sales::Product> l;
    const int kind = r.pick(12);
    if (kind == 0) {
      // A weighed line has a large quantity, 50 to 1549, and a unit price finer than a cent, so
      // rounding per unit and rounding per line give different sums.
      l = line(id, 50 + r.pick(1500), r.of(perGram));
      l->sellByWeight = true;
    } else if (kind == 1 && !stacked) {
      // Half units, 0.5 to 2.5, appear only outside the stacked mode; there this kind falls
      // through to a line of whole units. The partial selection below relies on that.
      l = line(id, 0.5 * (1 + r.pick(5)), r.of(prices));
      l->sellByParts = true;
    } else if (kind == 2 && i == count - 1) {
      // Only the last line can be delivery, so a check has at most one.
      l = line(QStringLiteral("delivery"), 1, 150);
    } else {
      l = line(id, 1 + r.pick(5), r.of(prices));
    }
    l->uniqueIdInCheck = QStringLiteral("u%1").arg(i);
    // Both group numbers exist in the finished check, since group 2 is added after the lines.
    l->fiscalGroupNumber = Number(qint64(1 + r.pick(2)));
    if (r.chance(3)) l->categories = QStringList{QString::fromUtf8(r.of(categoryIds))};
    if (r.chance(6)) l->categories.push_back(QString::fromUtf8(r.of(categoryIds)));
    // org1 is the terminal's organization in the fixture's engine and org2 is not, so a price for
    // org2 stands for another seller.
    if (r.chance(5)) l->pricesPerOrganization->set(QStringLiteral("org1"), Number(r.of(prices)));
    if (r.chance(8)) l->pricesPerOrganization->set(QStringLiteral("org2"), Number(1.0));
    if (r.chance(7) && l->quantityValue() <= 5 && !l->sellByWeight) {
      // One code is made per whole unit, so a line of 2.5 gets two codes and a line of 0.5 none.
      const auto units = qint64(l->quantityValue());
      for (qint64 u = 0; u < units; ++u)
        l->kmCodesObjects.push_back(markingCode(int(u), r.chance(3) ? std::nullopt : std::optional<qint64>(
                                                                                         qint64(500 + r.pick(20000)))));
    }
    if (r.chance(2)) {
      std::vector<std::shared_ptr<sales::ModifierOption>> options;
      const int n = 1 + r.pick(3);
      for (int k = 0; k < n; ++k) {
        // Three possible names for up to three options make repeats within a group likely, and a
        // quantity of 0 or a price of 0 can occur too.
        auto o = option(QStringLiteral("o%1").arg(r.pick(3)), r.chance(6) ? 0 : r.of(prices) / 3, r.pick(4));
        if (r.chance(5)) o->addPricesPerOrganization->set(QStringLiteral("org1"), Number(r.of(prices) / 2));
        options.push_back(o);
      }
      addOptions(*l, options);
      if (r.chance(4)) addOptions(*l, {option(QStringLiteral("extra"), 0.35, 1 + r.pick(2))});
    }
    if (r.chance(20)) {
      l->giftCertificate = true;
      auto purchase = std::make_shared<sales::GiftCertificatePurchase>();
      // The Cyrillic names bring text outside ASCII into the JSON, and the two phones are written
      // in different styles.
      purchase->senderName = QStringLiteral("Анна");
      purchase->senderPhone = QStringLiteral("+7 900 000-00-00");
      purchase->recipientName = QStringLiteral("Борис");
      purchase->recipientPhone = QStringLiteral("89000000001");
      l->giftCertificatePurchase = purchase;
    }
    if (r.chance(2)) {
      auto d = randomLineDiscount(r, i, stacked, personal, l->price->toDouble());
      d->includeModifiers = r.chance(2);
      // The copy is taken before appliedQuantity is set below, so the offer keeps the builder's
      // quantity of 1. In one case of five the discount is applied without being offered on the
      // line.
      if (!r.chance(5)) l->discountsAvailable.push_back(d->makeCopy());
      if (stacked) {
        const double q = l->quantityValue();
        // A partial selection takes 1 to q - 1 units, so 1 to 4 of 5. The test for q > 1 must come
        // before the draw, because a line of one unit would ask pick for a range of zero. Stacked
        // lines that are not weighed hold whole quantities, so q never lies between 1 and 2 here.
        d->appliedQuantity = Number(r.chance(4) && q > 1 && !l->sellByWeight ? double(1 + r.pick(int(q) - 1)) : q);
        sales::DiscountList list{d};
        // A true fixed price gets no second discount beside it; a surcharge, with its negative
        // amount, can.
        if (r.chance(4) && !(d->type == u"fix_price" && d->amount.toDouble() >= 0)) {
          auto second = discount(QStringLiteral("s%1").arg(i), "percentage", 3);
          second->appliedQuantity = Number(q);
          l->discountsAvailable.push_back(second->makeCopy());
          list.push_back(second);
        }
        l->appliedDiscounts = list;
        if (r.chance(6)) {
          auto automated = discount(QStringLiteral("auto"), "percentage", 5);
          automated->automated = true;
          l->appliedDiscount = automated;
        }
      } else {
        // Outside the stacked mode a line has one discount, and it covers the whole quantity.
        d->appliedQuantity = Number(l->quantityValue());
        l->appliedDiscount = d;
      }
    }
    lines.push_back(l);
  }

  auto ch = stacked ? stackedCheck(lines) : check(lines);
  ch->fiscalGroups.push_back(group(2));
  if (r.chance(3)) {
    static const char* const checkKinds[] = {"check_percentage", "reduction", "percentage", "d0"};
    const QString kind = QString::fromUtf8(r.of(checkKinds));
    std::shared_ptr<sales::Discount> d;
    // The four kinds cover every value that can be drawn, so d is set before it is used below. The
    // amount may differ from that of the context's discount with the same id.
    if (kind == u"check_percentage") d = discount("cp10", "check_percentage", 1 + r.pick(20));
    if (kind == u"reduction") d = discount("r1", "reduction", r.chance(6) ? -10 : 1 + r.pick(40));
    if (kind == u"percentage") d = discount("d3", "percentage", 1 + r.pick(25));
    if (kind == u"d0") d = discount("d0", "percentage", 12);
    d->includeModifiers = r.chance(2);
    // The threshold runs from 50 to 400 in steps of 50, so some checks fall below it.
    if (r.chance(4)) d->minCheckTotal = Number(double(50 * (1 + r.pick(8))));
    if (d->type == u"reduction" && r.chance(2))
      for (auto& l : ch->productsOrdered) l->discountsAvailable.push_back(d->makeCopy());
    if (stacked) {
      ch->appliedDiscounts = sales::DiscountList{d};
      // The added discount may repeat the id of the first when that one is cp10 too.
      if (r.chance(4)) ch->appliedDiscounts->push_back(discount("cp10", "check_percentage", 5));
    } else {
      ch->appliedDiscount = d;
    }
  }
  if (!stacked && r.chance(8)) ch->foundDiscountId = QStringLiteral("d3");
  // The range is 0 to 14, so a personal discount that is set but zero is covered.
  if (personal) ch->appliedPersonalDiscount = Number(double(r.pick(15)));
  // A single draw decides between bonus, certificate and coupon, so a check never has two of them;
  // values 4 to 6 leave all three out.
  const int redemption = r.pick(7);
  if (redemption == 0) ch->appliedBonus = Number(double(r.pick(60)) + 0.5 * r.pick(2));
  if (redemption == 1) ch->appliedCertificate = Number(double(1 + r.pick(40)));
  if (redemption == 2 || redemption == 3) ch->selectedPromocodeId = QStringLiteral("cpn");
  if (r.chance(25)) ch->thirdPartyOrder = true;
  if (r.chance(25)) {
    ch->onlineOrderId = QStringLiteral("o1");
    ch->onlineOrderTotalCents = 1000 + r.pick(100000);
  }
  out.check = ch;
  return out;
}

std::string number(double v) {
  char buffer[40];
  // Seventeen significant digits tell any two different doubles apart, so even a change in the
  // last bit alters the digest.
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

std::string checkText(const sales::Check& ch) { return jsonText(ch.toJson()); }

// One operation's answer, or the refusal it raised.
template <class Fn>
std::string answer(Fn&& fn) {
  try {
    return fn();
  } catch (const PricingError& e) {
    // A refusal becomes part of the compared text. The test below looks for this prefix when it
    // counts the prepared checks.
    return "refused " + e.userText().toStdString();
  }
}

// The prices a screen shows for each line and option, asked of `ch` itself;
// a repaint asks them all under one quote scope and must read the same.
std::string displayedPricesOnce(const PricingEngine& e, const std::shared_ptr<sales::Check>& ch);

// The prices are first asked with no scope open, then twice while it is held, so both the first
// and a repeated question under it are compared. A difference adds the other readings to the text,
// which changes the digest and shows them in a dump.
std::string displayedPrices(const PricingEngine& e, const std::shared_ptr<sales::Check>& ch) {
  const std::string alone = displayedPricesOnce(e, ch);
  const auto scope = e.rememberCheckQuotes();
  const std::string repaint = displayedPricesOnce(e, ch);
  const std::string again = displayedPricesOnce(e, ch);
  if (repaint != alone || again != alone) return alone + "\nunder a quote scope:\n" + repaint + "\n" + again;
  return alone;
}

std::string displayedPricesOnce(const PricingEngine& e, const std::shared_ptr<sales::Check>& ch) {
  std::string out;
  for (const auto& l : ch->productsOrdered) {
    // Each price is asked in its own answer, so one refusal does not hide the prices after it.
    out += answer([&] { return number(e.getProductPriceWithDiscount(l, *ch)); }) + " ";
    for (const auto& g : l->modifiers)
      for (const auto& o : g->options) out += answer([&] { return number(e.getModifierOptionPriceWithDiscount(l, o, ch.get())); }) + " ";
    out += "\n";
  }
  return out;
}

// Sections that change a check work on a copy of their own, so none sees what another did. The
// names and order of the sections are part of the digest.
std::string caseText(const Case& c) {
  const auto& e = c.engine;
  const auto& original = c.check;
  std::string out;
  const auto section = [&](const char* name, const std::string& text) { out += std::string(name) + ": " + text + "\n"; };

  section("prices", displayedPrices(e, original->makeCopy()));
  section("line outside the check", answer([&] {
            auto ch = original->makeCopy();
            auto extra = ch->productsOrdered.front()->makeCopy();
            // The new id makes this a line the check does not contain, like goods priced before
            // they are added.
            extra->uniqueIdInCheck = QStringLiteral("new");
            extra->setQuantity(Number(qint64(2)));
            std::string text = number(e.getProductPriceWithDiscount(extra, *ch));
            for (const auto& g : extra->modifiers)
              for (const auto& o : g->options) text += " " + number(e.getModifierOptionPriceWithDiscount(extra, o, ch.get()));
            return text;
          }));
  section("total", answer([&] {
            auto ch = original->makeCopy();
            // The total is taken before the check is written out, so the text also records
            // whatever the calculation stored in it.
            const double total = e.getCheckTotal(ch);
            return number(total) + " " + checkText(*ch);
          }));
  section("sums", answer([&] {
            auto ch = original->makeCopy();
            return number(e.getCheckTotalWithoutDiscounts(*ch)) + " " + number(e._originalCheckTotal(*ch)) + " " +
                   number(e.getCheckTotalWithoutDiscountsAfterPersonalDiscount(*ch));
          }));
  section("offered", answer([&] {
            std::string text;
            for (const auto& d : e.getDiscountsAvailableForCheck(*original)) text += d->id.value_or(QString()).toStdString() + " ";
            for (const auto& l : original->productsOrdered) {
              text += "|";
              for (const auto& d : e.getDiscountsAvailableForProduct(*l)) text += d->id.value_or(QString()).toStdString() + " ";
            }
            return text;
          }));
  if (PricingEngine::usesStackedDiscounts(*original)) {
    section("stacked", answer([&] {
              auto ch = original->makeCopy();
              e._calculateStackedPrices(*ch);
              return checkText(*ch) + "\n" + displayedPrices(e, ch);
            }));
    section("precheck", answer([&] { return checkText(*e.prepareStackedPrecheck(original->makeCopy())); }));
  }
  section("prepared", answer([&] {
            auto ch = original->makeCopy();
            // The same check is prepared twice and written out each time, so the text also records
            // what a repeated preparation does. The amount due is asked of a copy, which keeps
            // that question from touching the check in between.
            e.prepareCheckForFiscalPrinting(*ch);
            std::string text = checkText(*ch) + "\ndue " + number(e.getCheckTotal(ch->makeCopy()));
            text += "\n" + displayedPrices(e, ch);
            e.prepareCheckForFiscalPrinting(*ch);
            text += "\nagain " + checkText(*ch);
            // The certificate has an answer of its own, so a refusal here keeps the text gathered
            // so far. A refusal by the preparation itself replaces the whole section.
            text += "\ncertificate " + answer([&] {
                      e.applyCertificateToFiscalGroup(3.33, *ch, *ch->fiscalGroups[1]);
                      return checkText(*ch) + " " + number(e.getCheckTotal(ch->makeCopy()));
                    });
            return text;
          }));
  return out;
}

// The hash serves only as a short fingerprint of the text, to keep the recorded list small.
std::string digestOf(const std::string& text) {
  return QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1).toHex().toStdString();
}

}  // namespace

TEST(PricingGolden, ResultsOverRandomChecksAreUnchanged) {
  const QString writeTo = qEnvironmentVariable("ZELMORA_PRICING_GOLDEN_WRITE");
  const QString dumpTo = qEnvironmentVariable("ZELMORA_PRICING_GOLDEN_DUMP");
  std::string written;
  // Of 320 cases, the bound at the end comes to 213, so at least 214 must be prepared without a
  // refusal.
  int prepared = 0;
  for (int i = 0; i < kCases; ++i) {
    const std::string text = caseText(randomCase(i));
    // The leading line break ties the match to the start of the section, which always has other
    // sections before it.
    if (text.find("\nprepared: refused") == std::string::npos) ++prepared;
    const std::string digest = digestOf(text);
    if (!dumpTo.isEmpty()) {
      QDir().mkpath(dumpTo);
      QFile f(dumpTo + QStringLiteral("/case%1.txt").arg(i));
      if (f.open(QIODevice::WriteOnly)) f.write(QByteArray::fromStdString(text));
    }
    // When writing, no digest is compared, but a dump asked for at the same time is still made.
    if (!writeTo.isEmpty()) {
      written += "\"" + digest + "\",\n";
      continue;
    }
    // Stops the test before it reads past the end of the recorded list.
    ASSERT_LT(std::size_t(i), std::size(kGolden));
    EXPECT_EQ(digest, kGolden[i]) << "case " << i;
  }
  if (!writeTo.isEmpty()) {
    QFile f(writeTo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromStdString(written));
    return;
  }
  // The cases reach refusals too, but most of them can be paid.
  EXPECT_GT(prepared, kCases * 2 / 3);
}
