// The shipment form of 500 lines as a user types into it: one keystroke in a
// line's cost (the editor's recompute, the form's copy, the delivery spread,
// VAT, warnings, validity and the repaint) and one in the delivery field; and
// the save body of a shipment carrying a 5 MB photo (Base64, body size, the
// process's peak memory). One frame is 16.7 ms.
//
//   bench_shipment_form_bench (every line names one of 500 ingredients)

#include "bench_store.h"
#include "bench_widgets_main.h"
#include "reference_frame.h"
#include "keyboard/text_controller.h"
#include "keyboard/virtual_keyboard_text_field.h"
#include "records/ingredient.h"
#include "records/measurement_item.h"
#include "screens/shipments/shipment_item_widget.h"
#include "screens/shipments/shipment_scan_document_page.h"
#include "services/shipments/shipment_costs.h"
#include "services/shipments/shipment_form.h"
#include "services/shipments/shipment_saving.h"

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

using namespace zelmora;
using shipments::ShipmentCosts;

namespace {

Json benchLine(int i) {
  Json line{{"ingredientId", "ing-" + std::to_string(i)},
            {"ingredientName", "Ингредиент " + std::to_string(i)},
            {"measurementItemId", "mi-kg"},
            {"quantity", 1.5 + i % 7},
            {"baseCost", 10.25 + i % 13},
            {"taxType", i % 3 == 0 ? 0.2 : 0.1},
            {"previousCost", 11},
            {"hidden", false}};
  ShipmentCosts::recalculateItem(line);
  return line;
}

struct Venue {
  QTemporaryDir dir;
  std::unique_ptr<store::Store> store;
  std::unique_ptr<AppStateModel> model;
  Venue() : store(bench::openStoreForState(dir.path())), model(bench::makeStateInstance()) {
    auto kg = std::make_shared<sales::MeasurementItem>();
    kg->id = QStringLiteral("mi-kg");
    kg->name = QStringLiteral("кг");
    model->setMeasurementItems({kg});
    // Every line names an ingredient of the catalog: the price hints and the
    // warnings look each one up.
    catalog::IngredientList ingredients;
    for (int i = 0; i < 500; ++i) {
      auto ingredient = std::make_shared<catalog::Ingredient>();
      ingredient->id = QStringLiteral("ing-%1").arg(i);
      ingredient->name = QStringLiteral("Ингредиент %1").arg(i);
      ingredient->measurementItemId = QStringLiteral("mi-kg");
      ingredients.push_back(ingredient);
    }
    model->setIngredients(ingredients);
  }
};

// A form page of 500 lines, shown offscreen.
std::unique_ptr<ui::ShipmentScanDocumentPage> bigForm(AppStateModel& model) {
  ui::ShipmentScanDocumentPage::Options o;
  o.startInForm = true;
  auto page = std::make_unique<ui::ShipmentScanDocumentPage>(model, std::move(o));
  page->resize(700, 1200);
  page->show();
  for (int i = 0; i < 500; ++i) page->addShipmentItemStub();
  for (int i = 0; i < 500; ++i) page->lineChanged(std::size_t(i), benchLine(i));
  QCoreApplication::processEvents();
  return page;
}

void BM_LineCostKeystrokeIn500Lines(benchmark::State& state) {
  Venue venue;
  auto page = bigForm(*venue.model);
  ui::ShipmentItemWidget* editor = page->lineEditors()[250];
  int i = 0;
  bench::FrameRatio frames(QSize(700, 1200), bench::Paint::Window);
  for (auto _ : state) {
    frames.start();
    editor->costTextChanged(QString::number(12 + (i++ % 9)) + QStringLiteral(".5"));
    QCoreApplication::processEvents();  // the repaint
    frames.stop();
  }
  frames.report(state, "shipment form line cost keystroke");
}
BENCHMARK(BM_LineCostKeystrokeIn500Lines)->Unit(benchmark::kMillisecond);

void BM_DeliveryKeystrokeIn500Lines(benchmark::State& state) {
  Venue venue;
  auto page = bigForm(*venue.model);
  keyboard::VirtualKeyboardTextField* field = page->deliveryField();
  int i = 0;
  bench::FrameRatio frames(QSize(700, 1200), bench::Paint::Window);
  for (auto _ : state) {
    frames.start();
    const QString text = QString::number(1000 + (i++ % 50)) + QStringLiteral(".25");
    field->options().controller->setText(text);
    field->options().onChanged(text, field->options().controller->value());
    QCoreApplication::processEvents();
    frames.stop();
  }
  frames.report(state, "shipment form delivery keystroke");
}
BENCHMARK(BM_DeliveryKeystrokeIn500Lines)->Unit(benchmark::kMillisecond);

long peakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

long residentKb() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// A 5 MB photo file of varied bytes in `dir`.
QString photoFile(const QTemporaryDir& dir) {
  const QString path = dir.filePath(QStringLiteral("photo.jpg"));
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  QByteArray bytes(5 * 1024 * 1024, '\0');
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 131) ^ (i >> 7));
  file.write(bytes);
  return path;
}

void BM_PhotoBase64Of5Mb(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = photoFile(dir);
  std::size_t size = 0;
  for (auto _ : state) {
    const std::optional<QByteArray> image = shipments::ShipmentSaving::photoBase64(path);
    size = image ? std::size_t(image->size()) : 0;
    benchmark::DoNotOptimize(image);
  }
  state.counters["base64MB"] = double(size) / 1e6;
}
BENCHMARK(BM_PhotoBase64Of5Mb)->Unit(benchmark::kMillisecond);

void BM_SaveBodyWith5MbPhoto(benchmark::State& state) {
  QTemporaryDir dir;
  const QString path = photoFile(dir);
  shipments::ShipmentForm form;
  for (int i = 0; i < 500; ++i) form.shipmentItems.push_back(benchLine(i));
  form.documentNumber = QStringLiteral("УПД-1");
  const DateTime at = DateTime::local(2024, 3, 5, 10, 0);
  // The benchmark runs this more than once; later runs start at the first one's peak.
  static const long residentAtStart = residentKb();
  std::size_t bodySize = 0;
  for (auto _ : state) {
    const Json shipment = form.buildShipment({.cloudPrefix = QStringLiteral("demo")}, at);
    const std::optional<QByteArray> image = shipments::ShipmentSaving::photoBase64(path);
    Json body = Json::object();
    body["shipment"] = shipment;
    body["imageString"] = image ? Json(image->toStdString()) : Json();
    body["deviceTimezone"] = "Europe/Moscow";
    const std::string text = jsonText(body);
    bodySize = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.counters["bodyMB"] = double(bodySize) / 1e6;
  // Meaningful when run alone (--benchmark_filter=Save): the keystroke benches' forms raise the peak first.
  state.counters["peakRssOverStartMB"] = double(peakRssKb() - residentAtStart) / 1024;
}
BENCHMARK(BM_SaveBodyWith5MbPhoto)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return bench::runQuietWidgetBenchmarks(argc, argv); }
