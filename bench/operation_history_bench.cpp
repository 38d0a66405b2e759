// The history of a check over 500 operation records (a mix of lines with
// options and discount changes, payments, returns and reservation records):
// the check card rebuilds these entries at every repaint, which follows every
// notice of the app state, so one build must stay well under a 16 ms frame.

#include "bench_main.h"

#include "l10n/localization.h"
#include "records/discount.h"
#include "services/checks/operation_history.h"

#include <QCoreApplication>

#include <nlohmann/json.hpp>

namespace zelmora {
namespace {

std::vector<Json> historyRecords(int count) {
  std::vector<Json> out;
  out.reserve(size_t(count));
  for (int i = 0; i < count; ++i) {
    const std::string when = "2026-03-05T10:" + std::to_string(10 + i % 50) + ":00Z";
    Json r;
    switch (i % 5) {
      case 0:
        r = Json{{"type", "ADD_PRODUCT_TO_CHECK"},
                 {"operationData",
                  {{"diff", {{"realId", "pizza"}, {"quantityBefore", 1}, {"quantityAfter", 3}, {"quantityDelta", 2},
                             {"modifiersChanged", {{"after", Json::array({"Добавки:Сыр:1", "Добавки:Лук:2"})}}},
                             {"discountChanged",
                              {{"from", Json::array({{{"_id", "d10"}, {"appliedQuantity", 1}}})},
                               {"to", Json::array({{{"_id", "d10"}, {"appliedQuantity", 3}}, "d20"})}}}}}}}};
        break;
      case 1:
        r = Json{{"type", "CHECK_PAY"},
                 {"operationData", {{"partialPayment", true},
                                    {"check", {{"checkPaidTotal", 1500.5},
                                               {"fiscalGroups", Json::array({{{"paymentMethods", {{"prepaid", 200}}}}})}}}}}};
        break;
      case 2:
        r = Json{{"type", "MARK_CHECK_FISCAL_RETURNED"},
                 {"operationData", {{"check", {{"checkTechnicalName", "c1"}, {"fiscalReturnAmount", 100 * (count - i)}}}}}};
        break;
      case 3:
        r = Json{{"type", "UPDATE_CHECK_DISCOUNT"}, {"operationData", {{"appliedDiscounts", Json::array({"d10", "d20"})}}}};
        break;
      default:
        r = Json{{"type", "UPDATE_RESERVATION"},
                 {"reservationId", "r1"},
                 {"historyLabel", "Бронь 12"},
                 {"before", {{"guestCount", 2}, {"startDateTime", "2026-03-05T19:00:00"}}},
                 {"after", {{"guestCount", 4}, {"startDateTime", "2026-03-05T19:30:00"}}}};
    }
    r["checkTechnicalName"] = "c1";
    r["historyDateTime"] = when;
    out.push_back(std::move(r));
  }
  return out;
}

checks::HistoryLookups benchLookups() {
  checks::HistoryLookups l;
  l.productName = [](const QString& id) -> std::optional<QString> {
    if (id == u"pizza") return QStringLiteral("Пицца");
    return std::nullopt;
  };
  l.discountById = [](const QString& id) -> std::shared_ptr<sales::Discount> {
    auto d = std::make_shared<sales::Discount>();
    d->id = id;
    d->name = QStringLiteral("Акция ") + id;
    d->type = QStringLiteral("percentage");
    d->amount = sales::Number(10);
    return d;
  };
  return l;
}

// One repaint of an expanded card with a loaded history.
void BM_OperationHistory500(benchmark::State& st) {
  const std::vector<Json> records = historyRecords(500);
  const checks::HistoryLookups lookups = benchLookups();
  const auto english = l10n::lookupAppLocalizations(l10n::Locale(QStringLiteral("en")));
  for (auto _ : st) {
    auto entries = checks::getOperationHistory(lookups, records, QStringLiteral("c1"), std::nullopt, english.get());
    benchmark::DoNotOptimize(entries);
  }
  st.SetItemsProcessed(st.iterations() * 500);
}
BENCHMARK(BM_OperationHistory500)->Unit(benchmark::kMillisecond);

// A repaint once the card keeps the built entries: the copy handed to the view.
void BM_OperationHistory500Cached(benchmark::State& st) {
  const std::vector<Json> built = checks::getOperationHistory(benchLookups(), historyRecords(500), QStringLiteral("c1"),
                                                              std::nullopt, nullptr);
  for (auto _ : st) {
    std::vector<Json> entries = built;
    benchmark::DoNotOptimize(entries);
  }
}
BENCHMARK(BM_OperationHistory500Cached)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
