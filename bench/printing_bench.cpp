// Lays out a table's guest bill of 200 lines for 10 guests (stacked
// discounts, options, the tips QR image) into ESC/POS bytes, and formats a
// shift report of 500 rows into 48 columns.

#include "records/check.h"
#include "records/discount.h"
#include "records/modifier.h"
#include "records/modifier_option.h"
#include "records/product.h"
#include "services/printing/capability_profile.h"
#include "services/printing/discount_report.h"
#include "services/printing/guest_bill.h"

#include <nlohmann/json.hpp>

#include <QImage>

#include <benchmark/benchmark.h>

using namespace zelmora;
using sales::Number;

namespace {

// Measures the building of two printed documents, a guest bill and a discount report, from input
// made once before each timed loop. The bill takes 200 product lines, each with two options and
// two discounts, together with a prepared set of options and a printer profile. The report takes
// its rows as one JSON text and is timed twice, once up to the formatted lines and once up to the
// printer's bytes. Nothing is sent to a printer.
sales::ProductList billLines() {
  sales::ProductList lines;
  for (int i = 0; i < 200; ++i) {
    auto line = std::make_shared<sales::Product>();
    line->name = QStringLiteral("Блюдо дня с длинным названием №") + QString::number(i);
    line->setQuantity(Number(1 + i % 3));
    line->price = Number(150.0 + i);
    line->priceWithDiscounts = Number((150.0 + i) * 0.85);
    line->tablePersonNumber = Number(1 + i % 10);
    auto group = std::make_shared<sales::Modifier>();
    for (int k = 0; k < 2; ++k) {
      auto option = std::make_shared<sales::ModifierOption>();
      option->name = QStringLiteral("Добавка ") + QString::number(k);
      option->addPrice = Number(30);
      option->addPriceWithDiscounts = Number(25.5);
      option->appliedQuantity = Number(1);
      group->options.push_back(option);
    }
    line->modifiers = {group};
    auto first = std::make_shared<sales::Discount>();
    first->name = QStringLiteral("Скидка гостя");
    first->type = QStringLiteral("percentage");
    first->amount = Number(10);
    first->appliedTotalCents = 1500;
    auto second = first->makeCopy();
    second->name = QStringLiteral("Счастливый час");
    second->amount = Number(5);
    second->appliedTotalCents = 750;
    line->appliedDiscounts = sales::DiscountList{first, second};
    lines.push_back(line);
  }
  return lines;
}

void BM_GuestBill200Lines10Guests(benchmark::State& state) {
  const printing::CapabilityProfile profile = printing::CapabilityProfile::load();
  sales::Check check;
  check.checkHumanName = QStringLiteral("1042");
  check.tableName = QStringLiteral("12");
  const sales::ProductList lines = billLines();
  printing::GuestBillOptions options;
  options.deviceEncoding = QStringLiteral("CP866");
  // Handed in as a fixed amount, not summed from the lines.
  options.total = 40000;
  options.staffName = QStringLiteral("Олег Официант");
  options.firstTipsCode = QStringLiteral("OLEG-42");
  options.printedAt = DateTime::local(2026, 12, 15, 20, 30);
  // A new QImage holds undefined pixels until it is filled, so the fill is what makes the input
  // the same on every run.
  options.tipsQrImage = QImage(200, 200, QImage::Format_ARGB32);
  options.tipsQrImage.fill(Qt::black);
  for (auto _ : state) {
    // The lines go in separately, as the check itself holds no products. The 10 matches the guest
    // numbers 1 to 10 set in billLines, which gives 20 lines per guest.
    const QByteArray bytes = printing::buildGuestBillBytes(check, 10, lines, options, profile);
    benchmark::DoNotOptimize(bytes.constData());
  }
}
BENCHMARK(BM_GuestBill200Lines10Guests)->Unit(benchmark::kMillisecond);

QString reportRows() {
  Json rows = Json::array();
  for (int i = 0; i < 500; ++i) {
    // The four kinds of row take turns, 125 of each, and the last row (499) is a separator.
    switch (i % 4) {
      case 0:
        rows.push_back({{"type", "text"}, {"text", "Кассир смены   номер " + std::to_string(i)}, {"alignment", "center"}});
        break;
      case 1:
        // The label alone is over 50 characters, more than a 48-column line holds before its value
        // is added.
        rows.push_back({{"type", "pair"}, {"text", "Скидки и наценки по всем кассам заведения за смену " + std::to_string(i)},
                        {"value", "-3 120.50"}});
        break;
      case 2:
        // Name, count and value take 40 + 2 + 7 = 49 characters, one over 48 columns even without
        // gaps.
        rows.push_back({{"type", "table"}, {"text", "Скидка на второй капучино по будним дням"}, {"count", "12"},
                        {"value", "1500.00"}});
        break;
      default:
        rows.push_back({{"type", "separator"}});
    }
  }
  // dump leaves the Cyrillic as UTF-8, which is what fromStdString expects.
  return QString::fromStdString(rows.dump());
}

void BM_DiscountReport500Rows(benchmark::State& state) {
  const QString rows = reportRows();
  for (auto _ : state) {
    const auto lines = printing::formatDiscountReport(rows);
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(BM_DiscountReport500Rows)->Unit(benchmark::kMillisecond);

// Uses the same rows as the benchmark above, so the two times can be compared. The profile is
// loaded before the loop and is not part of the result.
void BM_DiscountReport500RowsBytes(benchmark::State& state) {
  const printing::CapabilityProfile profile = printing::CapabilityProfile::load();
  const QString rows = reportRows();
  for (auto _ : state) {
    const QByteArray bytes = printing::buildDiscountReportBytes(rows, QStringLiteral("CP866"), profile);
    benchmark::DoNotOptimize(bytes.constData());
  }
}
BENCHMARK(BM_DiscountReport500RowsBytes)->Unit(benchmark::kMillisecond);

}  // namespace
// The library's own main is enough here: QString and QImage work without a Qt application object.
BENCHMARK_MAIN();
