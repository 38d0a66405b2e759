// The shift reports over a busy organization's local checks: 2,000, 10,000
// and 30,000 closed checks of about ten lines with modifiers and discounts,
// spread over two fiscal groups and a day's hours. Each report is measured
// as the shift card prints it (the state's builder over the list), and the
// open shift's income recalculation as the card's first frame runs it.

#include "bench_check_venue.h"
#include "bench_main.h"

#include "records/check.h"
#include "records/discount.h"
#include "records/fiscal_group.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/payment_method.h"
#include "records/product.h"
#include "records/shift.h"
#include "services/sales_reports/shift_payment_breakdown.h"
#include "services/sales_reports/shift_report_document.h"
#include "services/sales_reports/shift_report_set.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <map>

namespace zelmora::bench {
namespace {

// Builds closed checks in memory and times the state's report builders over them. benchFor() makes
// one ShiftReportsBench per check count and keeps it, so the benchmarks of one size read the same
// shift and checks, and the builders must leave these unchanged. runReport() fetches that set
// before the timed loop, then calls the given builder once per iteration. The checks depend only
// on their number and the shift, which makes the runs repeatable.
std::shared_ptr<sales::Discount> benchDiscount(const char* id, const char* type, double amount, qint64 cents) {
  auto d = std::make_shared<sales::Discount>();
  d->id = QString::fromLatin1(id);
  d->name = QString::fromLatin1(id);
  d->type = QString::fromLatin1(type);
  d->amount = sales::Number(amount);
  d->appliedTotalCents = cents;
  return d;
}

std::shared_ptr<sales::Check> benchCheck(int n, const sales::Shift& shift) {
  auto c = std::make_shared<sales::Check>();
  c->checkTechnicalName = QStringLiteral("check-%1").arg(n);
  c->cloudPrefix = shift.cloudPrefix;
  c->organizationId = shift.organizationId;
  // Checks close one second apart, starting a minute into the shift. With a start at 06:00 UTC,
  // 2,000 checks end at 06:34:19 and 30,000 at 14:20:59. The modulus starts to repeat times only
  // from 50,000 checks on.
  c->closedDateTime = shift.startedDateTime->addSeconds(qint64(n % 50000) + 60);
  double groupTotals[2] = {0, 0};
  for (int i = 0; i < 10; ++i) {
    auto p = std::make_shared<sales::Product>();
    p->id = QStringLiteral("p%1").arg((n * 7 + i) % 300);
    p->realId = p->id;
    p->name = QStringLiteral("Блюдо %1").arg((n * 7 + i) % 300);
    p->price = sales::Number(100.0 + i * 10);
    p->priceWithDiscounts = sales::Number((100.0 + i * 10) * 0.9);
    p->setQuantity(sales::Number(qint64(1 + i % 3)));
    // Lines alternate between groups 1 and 2. The same i % 2 picks the entry in groupTotals, and
    // the group loop below numbers its groups g + 1 to match.
    p->fiscalGroupNumber = sales::Number(qint64(1 + i % 2));
    if (i % 3 == 0) {
      auto option = std::make_shared<sales::ModifierOption>();
      option->name = QStringLiteral("Соус %1").arg(i);
      option->addPrice = sales::Number(20.0);
      option->appliedQuantity = sales::Number(qint64(1));
      auto modifier = std::make_shared<sales::Modifier>();
      modifier->options.push_back(option);
      p->modifiers.push_back(modifier);
    }
    if (i % 4 == 0) p->appliedDiscount = benchDiscount("lunch", "percentage", 10, qint64((100 + i * 10) * 10 * (1 + i % 3)));
    // Uses the discounted price plus the modifier. Every check comes to 1336 for the first group
    // and 1237 for the second, 2573 together.
    groupTotals[i % 2] += p->priceWithDiscounts->toDouble() * p->quantity->toDouble() + (i % 3 == 0 ? 20.0 * p->quantity->toDouble() : 0);
    c->productsOrdered.push_back(p);
  }
  // This check-level entry is a fixed amount and is not counted in the group totals.
  c->appliedDiscounts = sales::DiscountList{benchDiscount("service", "check_percentage", -5, -500)};
  for (int g = 0; g < 2; ++g) {
    auto group = std::make_shared<sales::FiscalGroup>();
    group->fiscalGroupNumber = sales::Number(qint64(g + 1));
    // Ties the group to the shift under test, together with the business unit on the next line.
    group->shiftTechnicalName = shift.shiftTechnicalName;
    group->businessUnitId = shift.businessUnitId;
    group->businessUnitNds = sales::Number(qint64(4));
    group->paidTotal = sales::Number(groupTotals[g]);
    sales::TenderMap tenders;
    // The tender names must match the technical names of the payment methods set in
    // ShiftReportsBench. The shares 0.6 and 0.4 add up to the paid total: 801.6 and 534.4 of 1336.
    tenders.set(QStringLiteral("card"), sales::Number(groupTotals[g] * 0.6));
    tenders.set(QStringLiteral("cash"), sales::Number(groupTotals[g] * 0.4));
    group->paymentMethods = tenders;
    c->fiscalGroups.push_back(group);
  }
  c->checkPaidTotal = sales::Number(groupTotals[0] + groupTotals[1]);
  // One check in 40 has half of its first group returned, 668 of 1336, and the check carries the
  // same amount as the group. That makes 50 such checks in the list of 2,000.
  if (n % 40 == 0) {
    c->fiscalGroups[0]->fiscalReturnAmount = sales::Number(groupTotals[0] / 2);
    c->fiscalReturnAmount = c->fiscalGroups[0]->fiscalReturnAmount;
  }
  return c;
}

struct ShiftReportsBench {
  CheckBenchVenue venue;
  std::shared_ptr<sales::Shift> shift = std::make_shared<sales::Shift>();
  AppStateShifts::ReportCheckList checks;

  explicit ShiftReportsBench(int count) {
    shift->cloudPrefix = QStringLiteral("demo");
    shift->organizationId = QStringLiteral("org1");
    shift->shiftTechnicalName = QStringLiteral("S1");
    shift->businessUnitId = QStringLiteral("bu1");
    // Must be set before the checks are built, because benchCheck() dereferences it for the
    // closing time.
    shift->startedDateTime = DateTime::utc(2026, 3, 5, 6);
    // Three hours ahead of UTC, so the shift starts at 9:00 local time and even the latest
    // possible closing time stays within the same local day.
    venue.state->getOrganizationById(QStringLiteral("org1"))->timezone = QStringLiteral("Europe/Moscow");
    std::vector<std::shared_ptr<sales::PaymentMethod>> methods;
    for (const char* name : {"cash", "card"}) {
      auto m = std::make_shared<sales::PaymentMethod>();
      m->technicalName = QString::fromLatin1(name);
      m->name = m->technicalName;
      // Both tenders count as income, so neither part of a group's payment is marked as excluded
      // from it.
      m->countAsIncome = true;
      methods.push_back(m);
    }
    venue.state->setPaymentMethods(methods);
    for (int n = 0; n < count; ++n) checks.push_back(benchCheck(n, *shift));
  }
};

ShiftReportsBench& benchFor(int count) {
  static std::map<int, std::unique_ptr<ShiftReportsBench>> all;
  // A new key yields an empty pointer, which is filled on first use. The sets stay in memory until
  // the program exits, up to 30,000 checks with ten lines each.
  auto& slot = all[count];
  if (!slot) slot = std::make_unique<ShiftReportsBench>(count);
  return *slot;
}

template <typename F>
void runReport(benchmark::State& st, F build) {
  // The first call for a size builds all its checks here, outside the timed loop.
  ShiftReportsBench& b = benchFor(int(st.range(0)));
  for (auto _ : st) {
    auto document = build(*b.venue.state, *b.shift, b.checks);
    // Keeps the compiler from dropping a report whose result is not used.
    benchmark::DoNotOptimize(document);
  }
  st.counters["checks"] = double(b.checks.size());
}

void BM_DiscountReport(benchmark::State& st) {
  runReport(st, [](AppStateModel& s, const sales::Shift& shift, const auto& checks) {
    return s.prepareShiftDiscountReport(shift, &checks);
  });
}
void BM_RevenueReport(benchmark::State& st) {
  // An empty reservation list, so only the checks feed the report. The lambda may hold it by
  // reference because runReport() finishes before this function returns.
  const AppStateShifts::ReportReservationList none;
  runReport(st, [&none](AppStateModel& s, const sales::Shift& shift, const auto& checks) {
    return s.prepareShiftRevenueReport(shift, &checks, &none);
  });
}
void BM_HourlyReport(benchmark::State& st) {
  runReport(st, [](AppStateModel& s, const sales::Shift& shift, const auto& checks) {
    return s.prepareShiftHourlyRevenueReport(shift, &checks);
  });
}
void BM_ProductSalesReport(benchmark::State& st) {
  runReport(st, [](AppStateModel& s, const sales::Shift& shift, const auto& checks) {
    return s.prepareShiftProductSalesReport(shift, &checks);
  });
}
// The income recalculation's computation: the payment breakdown of the shift.
void BM_IncomeRecalculation(benchmark::State& st) {
  const AppStateShifts::ReportReservationList none;
  runReport(st, [&none](AppStateModel& s, const sales::Shift& shift, const auto& checks) {
    // Only the total is returned, but the whole breakdown is computed to get it.
    return s.getShiftPaymentBreakdown(shift, &checks, &none).totalAmount;
  });
}

// What the UI thread does before a report or the recalculation moves to the
// worker: the snapshot of the checks (closed ones shared, open ones copied).
void BM_WorkerSnapshot(benchmark::State& st) {
  runReport(st, [](AppStateModel&, const sales::Shift&, const auto& checks) {
    // Every bench check has a closing time, so the run has no open checks to copy. Returning the
    // size still leaves the snapshot's creation and destruction inside the timed loop.
    return sales_reports::checksForWorker(checks).size();
  });
}

// The largest list is 15 times the smallest, so the three times show how a report grows with the
// number of checks.
BENCHMARK(BM_DiscountReport)->Arg(2000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RevenueReport)->Arg(2000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HourlyReport)->Arg(2000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductSalesReport)->Arg(2000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IncomeRecalculation)->Arg(2000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkerSnapshot)->Arg(2000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelmora::bench

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
