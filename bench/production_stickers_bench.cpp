// The stickers of a 50-item production on two TSPL printer stand-ins: one
// sticker drawn and packed; then the whole run (100 stickers, a connection
// each) with the fixed 1 s pause after each sticker taken out, its bytes on
// the wire, and the longest the UI thread went without turning its event
// loop meanwhile (a 1 ms timer's largest gap).

#include "bench_main.h"

#include "printers/tspl_printer.h"
#include "records/printer_device.h"
#include "services/labels/label_raster.h"
#include "services/labels/production_stickers.h"
#include "services/labels/sticker_printer_connection.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <list>

using namespace zelmora;

namespace {

// The system clock with the pause after each sticker cut to nothing, so the
// run measures the work and not the waiting.
class PauselessClock final : public Clock {
 public:
  qint64 nowUs() const override { return _system.nowUs(); }
  qint64 monotonicMs() const override { return _system.monotonicMs(); }
  TimerId callAfter(qint64 delayMs, std::function<void()> fn, QObject* context = nullptr) override {
    if (delayMs == labels::StickerPrinterConnection::kAfterCloseMs) delayMs = 0;
    return _system.callAfter(delayMs, std::move(fn), context);
  }
  void cancel(TimerId id) override { _system.cancel(id); }

 private:
  SystemClock _system;
};

labels::ProductionStickerTexts stickerOf(int i) {
  return {QStringLiteral("Соус томатный №%1, 2 порц. (500 гр.)").arg(i),
          QStringLiteral("Дата изготовления: 10:00, 15.12.26"), QStringLiteral("Годен до: 10:00, 18.12.26"),
          QStringLiteral("Усл. хранения: от +2 до +6°C"),
          QStringLiteral("Состав: томаты, лук репчатый, чеснок, масло оливковое, соль, сахар, базилик"),
          QStringLiteral("Пищевая ценность на 100г: 80.0 ккал, белки 1.5 г, жиры 4.2 г, углеводы 9.1 г.")};
}

void BM_RenderAndPackOneSticker(benchmark::State& state) {
  const auto texts = stickerOf(1);
  for (auto _ : state) benchmark::DoNotOptimize(labels::productionStickerBitmap(texts));
}
BENCHMARK(BM_RenderAndPackOneSticker)->Unit(benchmark::kMillisecond);

void BM_FiftyItemsOnTwoPrinters(benchmark::State& state) {
  PauselessClock clock;
  setClock(&clock);
  std::vector<labels::ProductionStickerTexts> stickers;
  for (int i = 0; i < 50; ++i) stickers.push_back(stickerOf(i + 1));
  double longestStallMs = 0;
  qint64 bytes = 0;
  qint64 sent = 0;
  for (auto _ : state) {
    std::list<standin::TsplPrinter> printers;
    std::vector<std::shared_ptr<sales::PrinterDevice>> devices;
    for (int i = 0; i < 2; ++i) {
      auto& printer = printers.emplace_back();
      auto device = std::make_shared<sales::PrinterDevice>();
      device->type = QStringLiteral("STICKER_PRINTER");
      device->name = QStringLiteral("Принтер %1").arg(i + 1);
      device->ipAddress = QStringLiteral("127.0.0.1");
      device->port = printer.listen(QHostAddress::LocalHost, 0);
      devices.push_back(device);
    }
    auto connection = std::make_shared<labels::StickerPrinterConnection>();
    bool done = false;
    labels::StickerRunResult result;
    auto run = [&]() -> QCoro::Task<void> {
      auto printing = labels::printProductionStickers(connection, devices, stickers);
      result = co_await std::move(printing);
      done = true;
    };
    QElapsedTimer sinceTick;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      longestStallMs = std::max(longestStallMs, double(sinceTick.nsecsElapsed()) / 1e6);
      sinceTick.restart();
    });
    sinceTick.start();
    ticker.start();
    QCoro::Task<void> running = run();
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    // The last sticker's bytes may still be on their way to the stand-in.
    QElapsedTimer settle;
    settle.start();
    while (printers.back().labels().size() < int(stickers.size()) && settle.elapsed() < 2000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ticker.stop();
    sent = result.sent;
    bytes = 0;
    for (const auto& printer : printers)
      for (const QByteArray& stream : printer.streams()) bytes += stream.size();
    if (result.sent != 100) state.SkipWithError("not every sticker was sent");
  }
  setClock(nullptr);
  state.counters["stickers"] = double(sent);
  state.counters["bytes_sent"] = double(bytes);
  state.counters["longest_stall_ms"] = longestStallMs;
}
BENCHMARK(BM_FiftyItemsOnTwoPrinters)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  return zelmora::bench::runBenchmarks(argc, argv);
}
