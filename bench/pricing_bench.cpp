// Prices a check of 200 lines with stacked discounts and freezes its fiscal
// lines; asks the price of displayed lines that carry no stored price; takes
// the amount due as the payment screen does on every tender change.

#include "services/pricing/pricing_engine.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "records/product_category.h"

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

// A menu of 300 categories three levels deep; the discounts reach the lines
// through their categories instead of their own lists.
std::vector<std::shared_ptr<sales::ProductCategory>> menuCategories() {
  std::vector<std::shared_ptr<sales::ProductCategory>> out;
  for (int i = 0; i < 300; ++i) {
    auto c = std::make_shared<sales::ProductCategory>();
    c->id = QStringLiteral("cat%1").arg(i);
    c->name = *c->id;
    if (i >= 10) c->parentCategoryId = QStringLiteral("cat%1").arg(i < 100 ? i % 10 : 10 + i % 90);
    if (i < 7) c->discountsAvailable.push_back(discount(QStringLiteral("p%1").arg(i), "percentage", 0, 0));
    if (i == 9) c->discountsAvailable.push_back(discount(QStringLiteral("r50"), "reduction", 0, 0));
    out.push_back(c);
  }
  return out;
}

std::shared_ptr<sales::Check> bigCheck(bool throughCategories = false) {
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
    if (throughCategories) {
      // cat(100 + k) descends from cat(10 + k % 90), which descends from cat(k % 10).
      line->categories = QStringList{QStringLiteral("cat%1").arg(100 + (i % 7) + 10 * (i % 2 ? 9 : 0))};
      if (i % 2) line->categories.push_back(QStringLiteral("cat%1").arg(100 + 9));
    } else {
      line->discountsAvailable.push_back(own->makeCopy());
      if (i % 2) line->discountsAvailable.push_back(whole->makeCopy());
    }
    line->appliedDiscounts = sales::DiscountList{own};
    check->productsOrdered.push_back(line);
  }
  return check;
}

pricing::PricingEngine benchEngine(bool withCategories = false) {
  pricing::PricingContext context;
  context.terminalOrganization = QStringLiteral("org");
  if (withCategories) context.categories = menuCategories();
  return pricing::PricingEngine(context);
}

void BM_PriceAndFreezeStackedCheck(benchmark::State& state) {
  const auto engine = benchEngine();
  const auto original = bigCheck();
  for (auto _ : state) {
    auto check = original->makeCopy();
    engine._calculateStackedPrices(*check);
    benchmark::DoNotOptimize(pricing::PricingEngine::getFrozenCheckTotal(*check));
  }
}
BENCHMARK(BM_PriceAndFreezeStackedCheck)->Unit(benchmark::kMillisecond);

void BM_PriceAndFreezeStackedCheckThroughCategories(benchmark::State& state) {
  const auto engine = benchEngine(true);
  const auto original = bigCheck(true);
  for (auto _ : state) {
    auto check = original->makeCopy();
    engine._calculateStackedPrices(*check);
    benchmark::DoNotOptimize(pricing::PricingEngine::getFrozenCheckTotal(*check));
  }
}
BENCHMARK(BM_PriceAndFreezeStackedCheckThroughCategories)->Unit(benchmark::kMillisecond);

void BM_PrepareStackedCheckForFiscalPrinting(benchmark::State& state) {
  const auto engine = benchEngine();
  const auto original = bigCheck();
  for (auto _ : state) {
    auto check = original->makeCopy();
    engine.prepareCheckForFiscalPrinting(*check);
    benchmark::DoNotOptimize(check->discountTotal);
  }
}
BENCHMARK(BM_PrepareStackedCheckForFiscalPrinting)->Unit(benchmark::kMillisecond);

// The fiscal preparation of a check the payment screen has priced: its lines
// are stored as fiscal parts, which the preparation merges back first.
void BM_PreparePricedStackedCheckForFiscalPrinting(benchmark::State& state) {
  const auto engine = benchEngine();
  const auto original = bigCheck();
  benchmark::DoNotOptimize(engine.getCheckTotal(original));
  for (auto _ : state) {
    auto check = original->makeCopy();
    engine.prepareCheckForFiscalPrinting(*check);
    benchmark::DoNotOptimize(check->discountTotal);
  }
}
BENCHMARK(BM_PreparePricedStackedCheckForFiscalPrinting)->Unit(benchmark::kMillisecond);

// The payment screen's amount due, asked again on every tender change.
void BM_StackedCheckTotal(benchmark::State& state) {
  const auto engine = benchEngine();
  const auto check = bigCheck();
  for (auto _ : state) benchmark::DoNotOptimize(engine.getCheckTotal(check));
}
BENCHMARK(BM_StackedCheckTotal)->Unit(benchmark::kMillisecond);

void BM_SingleDiscountCheckTotal(benchmark::State& state) {
  const auto engine = benchEngine();
  const auto check = bigCheck();
  check->discountCalculationMode.reset();
  check->appliedDiscounts.reset();
  for (const auto& line : check->productsOrdered) {
    line->appliedDiscount = line->appliedDiscounts->front();
    line->appliedDiscounts.reset();
  }
  for (auto _ : state) benchmark::DoNotOptimize(engine.getCheckTotal(check));
}
BENCHMARK(BM_SingleDiscountCheckTotal)->Unit(benchmark::kMillisecond);

// The price of one displayed line without a stored price, while the check
// stays as it is (a repaint, the next tender change).
void BM_DisplayedLinePrice(benchmark::State& state) {
  const auto engine = benchEngine();
  const auto check = bigCheck();
  const auto line = check->productsOrdered[101];
  const auto scope = engine.rememberCheckQuotes();
  for (auto _ : state) benchmark::DoNotOptimize(engine.getProductPriceWithDiscount(line, *check));
}
BENCHMARK(BM_DisplayedLinePrice)->Unit(benchmark::kMicrosecond);

// A repaint of the whole check: every line's price and every option's.
void BM_RepaintDisplayedLines(benchmark::State& state) {
  const auto engine = benchEngine();
  const auto check = bigCheck();
  for (auto _ : state) {
    const auto scope = engine.rememberCheckQuotes();
    double sum = 0;
    for (const auto& line : check->productsOrdered) {
      sum += engine.getProductPriceWithDiscount(line, *check);
      for (const auto& option : line->modifiers.front()->options)
        sum += engine.getModifierOptionPriceWithDiscount(line, option, check.get());
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RepaintDisplayedLines)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
