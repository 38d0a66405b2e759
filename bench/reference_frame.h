#pragma once
// A screen's figure beside the cost of a reference frame measured in the same
// run: a bare widget of the screen's size painted the same way (rendered into
// an image), its background filled and a line of text on each 40 px row, as a
// list's screen holds. Both are timed in the thread's CPU time, so a figure in
// frames reads alike on a busy or a slow machine.
//
//   bench::FrameRatio frames(QSize(1000, 800));
//   for (auto _ : s) { frames.start(); ...build and paint...; frames.stop(); }
//   frames.report(s);  // counters "ref_frame_ms" and "frames" (the mean CPU time in reference frames)

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <vector>

#include <time.h>

#include <benchmark/benchmark.h>

namespace zelmora::bench {

inline qint64 threadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A screen's worth of text rows over a filled background.
class ReferenceScreen final : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    for (int y = 0, row = 0; y + 40 <= height(); y += 40, ++row)
      p.drawText(QRect(16, y, width() - 32, 40), Qt::AlignVCenter | Qt::AlignLeft,
                 QStringLiteral("Строка %1 · Борщ со сметаной 350 ₽ · 2 шт.").arg(row));
  }
};

// The median CPU time of rendering the reference screen of `size` into an image, in milliseconds.
inline double referenceFrameMs(QSize size, int runs = 31) {
  ReferenceScreen bare;
  bare.setAttribute(Qt::WA_DontShowOnScreen);
  bare.resize(size);
  bare.show();
  QImage frame(size, QImage::Format_ARGB32_Premultiplied);
  std::vector<qint64> ns;
  for (int i = 0; i < runs; ++i) {
    const qint64 from = threadCpuNs();
    QPainter p(&frame);
    bare.render(&p, QPoint(), QRegion(QRect(QPoint(), size)));
    p.end();
    ns.push_back(threadCpuNs() - from);
  }
  std::nth_element(ns.begin(), ns.begin() + runs / 2, ns.end());
  return double(ns[std::size_t(runs / 2)]) / 1e6;
}

class FrameRatio {
 public:
  explicit FrameRatio(QSize size) : _referenceMs(referenceFrameMs(size)) {}
  void start() { _from = threadCpuNs(); }
  void stop() {
    _ns += threadCpuNs() - _from;
    ++_count;
  }
  // The reference frame and the mean measured part in reference frames.
  void report(benchmark::State& s) const {
    s.counters["ref_frame_ms"] = _referenceMs;
    if (_count > 0 && _referenceMs > 0) s.counters["frames"] = double(_ns) / 1e6 / double(_count) / _referenceMs;
  }

 private:
  double _referenceMs;
  qint64 _from = 0;
  qint64 _ns = 0;
  qint64 _count = 0;
};

}  // namespace zelmora::bench
