// The taps page's animation: one frame of 24 animated keg drawings laid out
// at 1280 × 720 (a tablet grid of six columns), painted as the wave moves.

#include "bench_widgets_main.h"
#include "reference_frame.h"

#include "components/taps/tap_illustration.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

namespace zelmora {
namespace {

void BM_PaintFrameOf24AnimatedDrawings(benchmark::State& state) {
  constexpr int columns = 6;
  constexpr int rows = 4;
  const QSize size(1280, 720);
  const double cellWidth = (size.width() - 12.0 * (columns - 1)) / columns;
  const double cellHeight = (size.height() - 12.0 * (rows - 1)) / rows;
  QImage frame(size, QImage::Format_ARGB32_Premultiplied);
  double phase = 0;
  bench::FrameRatio frames(QSize(1280, 720));
  for (auto _ : state) {
    frames.start();
    frame.fill(Qt::white);
    QPainter p(&frame);
    for (int i = 0; i < columns * rows; ++i) {
      p.save();
      p.translate((i % columns) * (cellWidth + 12), (i / columns) * (cellHeight + 12));
      // Every drawing at its own fill, the whole frame one tick of the wave.
      ui::_TapPainter(phase, 0.15 + 0.035 * i, Qt::black, false).paint(p, QSizeF(cellWidth, cellHeight));
      p.restore();
    }
    p.end();
    phase = std::fmod(phase + 16.0 / ui::TapIllustration::cycleMs, 1.0);
    benchmark::DoNotOptimize(frame.constBits());
    frames.stop();
  }
  frames.report(state, "taps frame of 24 drawings");
  state.counters["drawings"] = columns * rows;
}
BENCHMARK(BM_PaintFrameOf24AnimatedDrawings)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelmora

int main(int argc, char** argv) { return zelmora::bench::runQuietWidgetBenchmarks(argc, argv); }
