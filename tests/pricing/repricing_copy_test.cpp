// The copy a preparation reprices, its fiscal parts merged from the check's own
// records, writes as a whole copy of the check merged afterwards, and leaves
// the check's records as they were.

#include "pricing_fixture.h"

#include "services/pricing/line_fields.h"
#include "services/pricing/line_parts.h"

#include "utils/json.h"

#include <random>

using namespace zelmora;
using namespace zelmora::pricing;
using namespace zelmora::pricing::testing;

namespace {

std::vector<std::string> linesWritten(const sales::Check& ch) {
  std::vector<std::string> out;
  for (const auto& l : ch.productsOrdered) out.push_back(jsonText(l->toJson()));
  return out;
}

}  // namespace

TEST(RepricingCopy, MergedFromTheCheckAsFromAWholeCopy) {
  std::mt19937 rng(20261216);
  const auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  const double prices[] = {0.15, 0.99, 1.5, 3.35, 33.33, 99.99, 7.77, 10.05};
  int merged = 0;
  for (int round = 0; round < 150; ++round) {
    auto e = engine();
    std::vector<std::shared_ptr<sales::Product>> lines;
    const int count = 1 + pick(6);
    for (int i = 0; i < count; ++i) {
      auto l = line(QStringLiteral("l%1").arg(i), 1 + pick(4), prices[pick(8)]);
      if (pick(2)) addOptions(*l, {option("sauce", prices[pick(8)], 1 + pick(3))});
      if (pick(3)) {
        auto d = discount(QStringLiteral("d%1").arg(i), "percentage", 1 + pick(30), l->quantityValue());
        d->includeModifiers = pick(2) == 1;
        l->discountsAvailable.push_back(d->makeCopy());
        l->appliedDiscounts = sales::DiscountList{d};
      }
      lines.push_back(l);
    }
    // A line listed twice is copied twice.
    if (pick(5) == 0) lines.push_back(lines.front());
    auto ch = stackedCheck(lines);
    if (pick(2)) {
      auto r = discount("r", "reduction", 1 + pick(30));
      for (const auto& l : ch->productsOrdered) l->discountsAvailable.push_back(r->makeCopy());
      ch->appliedDiscounts = sales::DiscountList{r};
    }
    // Priced once, as the payment screen leaves it: lines split into fiscal parts.
    if (!refusalOf([&] { e._refreshStackedPrices(*ch); }).isEmpty()) continue;
    const auto before = linesWritten(*ch);
    const auto records = ch->productsOrdered;

    auto whole = ch->makeCopy();
    _coalesceFiscalParts(*whole);
    const auto copy = detail::mergedRepricingCopy(*ch);

    ASSERT_EQ(linesWritten(*copy), linesWritten(*whole)) << "round " << round;
    EXPECT_EQ(jsonText(copy->toJson()), jsonText(whole->toJson())) << "round " << round;
    for (const auto& l : copy->productsOrdered)
      for (const auto& r : records) ASSERT_NE(l.get(), r.get()) << "round " << round;
    EXPECT_EQ(ch->productsOrdered, records) << "round " << round;
    EXPECT_EQ(linesWritten(*ch), before) << "round " << round;
    if (copy->productsOrdered.size() < records.size()) ++merged;
  }
  EXPECT_GT(merged, 30);
}
