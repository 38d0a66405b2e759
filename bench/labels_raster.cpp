// Drawing what a label printer is sent: one kitchen label whose lines fit only
// at the smallest scale (ten layouts, then the paint and the 1-bit
// conversion), one sticker, and the conversion alone.

#include "bench_main.h"
#include "services/labels/label_raster.h"
#include "services/labels/product_labels.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace zelmora::labels;

namespace {

// Fifteen lines: they fit at 0.55 only, after nine layouts too tall.
QStringList worstKitchenLabel() {
  QStringList lines{QStringLiteral("Цезарь с курицей"), QStringLiteral("Изготовлено: 12:40, 15.12.26"),
                    QStringLiteral("Годен до: 18:40, 15.12.26")};
  while (lines.size() < 14) lines.push_back(QStringLiteral("Соус цезарь, без сухариков"));
  lines.push_back(QStringLiteral("Состав: салат романо, курица, сыр пармезан"));
  return lines;
}

void BM_KitchenLabelWorstScale(benchmark::State& state) {
  const QStringList lines = worstKitchenLabel();
  const LabelFit fit = fitLabelLines(lines);
  if (!fit.fits || fit.layouts != 10) {
    state.SkipWithError("the label does not take ten layouts");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(ProductLabels::render(lines));
  state.counters["layouts"] = fit.layouts;
}
BENCHMARK(BM_KitchenLabelWorstScale)->Unit(benchmark::kMillisecond);

void BM_ProductionSticker(benchmark::State& state) {
  const ProductionStickerTexts texts{
      QStringLiteral("Соус томатный, 500г."), QStringLiteral("Дата изготовления: 10:00, 15.12.26"),
      QStringLiteral("Годен до: 10:00, 18.12.26"), QStringLiteral("Усл. хранения: от +2 до +6°C"),
      QStringLiteral("Состав: томаты, лук репчатый, чеснок, масло оливковое, соль, сахар, базилик"),
      QStringLiteral("Пищевая ценность на 100г: 80.0 ккал, белки 1.5 г, жиры 4.2 г, углеводы 9.1 г.")};
  for (auto _ : state) benchmark::DoNotOptimize(_rgbaToTspl1bpp(renderStickerRgba(texts)));
}
BENCHMARK(BM_ProductionSticker)->Unit(benchmark::kMillisecond);

void BM_OneBitConversion(benchmark::State& state) {
  QByteArray rgba(384 * 230 * 4, '\x7F');
  for (auto _ : state) benchmark::DoNotOptimize(_rgbaToTspl1bpp(rgba));
}
BENCHMARK(BM_OneBitConversion)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
