// Prices a check of 200 lines with stacked discounts and freezes its fiscal lines.

#include "services/pricing/pricing_engine.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"

#include <benchmark/benchmark.h>

using namespace zelmora;
using sales::Number;

namespace {

std::shared_ptr<sales::Discount> discount(const QString& id, const char* type, double amount, double quantity) {
  auto d = std::make_shared<sales::Discount>();
  d->id = id;
  d->name = id;
  d->type = QString::fromUtf8(type);
  d->amount = Number(amount);
  d->available = true;
  d->includeModifiers = QString::fromUtf8(type) != QStringLiteral("fix_price");
  d->appliedQuantity = Number(quantity);
  return d;
}

std::shared_ptr<sales::Check> bigCheck() {
  auto check = std::make_shared<sales::Check>();
  check->checkHumanName = QStringLiteral("1");
  check->checkTechnicalName = QStringLiteral("bench_check");
  check->cloudPrefix = QStringLiteral("bench");
  check->discountCalculationMode = QStringLiteral("stack_original_v1");
  auto group = std::make_shared<sales::FiscalGroup>();
  group->fiscalGroupNumber = Number(qint64(1));
  check->fiscalGroups.push_back(group);
  // A check reduction over the lines on a percentage; a fixed price stays alone on its line.
  auto whole = discount(QStringLiteral("r50"), "reduction", 50, 1);
  check->appliedDiscounts = sales::DiscountList{whole};
  for (int i = 0; i < 200; ++i) {
    auto line = std::make_shared<sales::Product>();
    line->id = QStringLiteral("p%1").arg(i);
    line->uniqueIdInCheck = QStringLiteral("u%1").arg(i);
    line->setQuantity(Number(qint64(1 + i % 4)));
    line->price = Number(10.0 + (i % 37) * 3.33);
    auto option = std::make_shared<sales::ModifierOption>();
    option->name = QStringLiteral("sauce");
    option->addPrice = Number(1.5 + (i % 5));
    option->appliedQuantity = Number(qint64(1 + i % 3));
    auto modifier = std::make_shared<sales::Modifier>();
    modifier->options.push_back(option);
    line->modifiers.push_back(modifier);
    auto own = discount(QStringLiteral("p%1").arg(i % 7), i % 2 ? "percentage" : "fix_price",
                        i % 2 ? 7 + i % 13 : 9.0, line->quantityValue());
    line->discountsAvailable.push_back(own->makeCopy());
    if (i % 2) line->discountsAvailable.push_back(whole->makeCopy());
    line->appliedDiscounts = sales::DiscountList{own};
    check->productsOrdered.push_back(line);
  }
  return check;
}

void BM_PriceAndFreezeStackedCheck(benchmark::State& state) {
  pricing::PricingContext context;
  context.terminalOrganization = QStringLiteral("org");
  const pricing::PricingEngine engine(context);
  const auto original = bigCheck();
  for (auto _ : state) {
    auto check = original->makeCopy();
    engine._calculateStackedPrices(*check);
    benchmark::DoNotOptimize(pricing::PricingEngine::getFrozenCheckTotal(*check));
  }
}
BENCHMARK(BM_PriceAndFreezeStackedCheck)->Unit(benchmark::kMillisecond);

void BM_PrepareStackedCheckForFiscalPrinting(benchmark::State& state) {
  pricing::PricingContext context;
  context.terminalOrganization = QStringLiteral("org");
  const pricing::PricingEngine engine(context);
  const auto original = bigCheck();
  for (auto _ : state) {
    auto check = original->makeCopy();
    engine.prepareCheckForFiscalPrinting(*check);
    benchmark::DoNotOptimize(check->discountTotal);
  }
}
BENCHMARK(BM_PrepareStackedCheckForFiscalPrinting)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
