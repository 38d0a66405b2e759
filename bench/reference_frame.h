#pragma once
// A screen's figure beside the cost of a reference frame measured in the same
// run: a bare widget of the screen's size, its background filled and a line of
// text on each 40 px row, as a list's screen holds, painted the way the
// benchmark paints its screen: rendered into an image (`Paint::Render`, what a
// benchmark's `render` of a page costs) or shown in a window and repainted by
// one turn of the event loop (`Paint::Window`, a frame on screen: the paint
// and the backing store's flush). Both are timed in the thread's CPU time, so
// a figure in frames reads alike on a busy or a slow machine.
//
//   bench::FrameRatio frames(QSize(1000, 800));
//   for (auto _ : s) { frames.start(); ...build and paint...; frames.stop(); }
//   frames.report(s, "stop list first build", growth);  // counters "ref_frame_ms" and "frames"
//                                                       // (the mean CPU time in reference frames),
//                                                       // and the summary printed at the end

#include "frame_summary.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <string>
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
 public:
  void nextFrame() {
    ++_frame;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(Qt::black);
    for (int y = 0, row = 0; y + 40 <= height(); y += 40, ++row)
      p.drawText(QRect(16, y, width() - 32, 40), Qt::AlignVCenter | Qt::AlignLeft,
                 QStringLiteral("Строка %1 · Борщ со сметаной 350 ₽ · %2 шт.").arg(row).arg(1 + (_frame + row) % 3));
  }

 private:
  int _frame = 0;
};

enum class Paint {
  Render,  // into an image with QWidget::render
  Window,  // shown, repainted by a turn of the event loop
};

// The median CPU time of one reference frame of `size`, in milliseconds.
inline double referenceFrameMs(QSize size, Paint paint = Paint::Render, int runs = 31) {
  ReferenceScreen bare;
  if (paint == Paint::Render) bare.setAttribute(Qt::WA_DontShowOnScreen);
  bare.setWindowFlag(Qt::FramelessWindowHint);
  bare.resize(size);
  bare.show();
  QCoreApplication::processEvents();
  QImage frame(size, QImage::Format_ARGB32_Premultiplied);
  std::vector<qint64> ns;
  for (int i = 0; i < runs; ++i) {
    const qint64 from = threadCpuNs();
    if (paint == Paint::Render) {
      QPainter p(&frame);
      bare.render(&p, QPoint(), QRegion(QRect(QPoint(), size)));
    } else {
      bare.nextFrame();
      QCoreApplication::processEvents();
    }
    ns.push_back(threadCpuNs() - from);
  }
  std::nth_element(ns.begin(), ns.begin() + runs / 2, ns.end());
  return double(ns[std::size_t(runs / 2)]) / 1e6;
}

// The reference is measured before the benchmark's iterations and again at its report, and the
// two are averaged: on a loaded machine a frame's cost drifts within a run.
class FrameRatio {
 public:
  explicit FrameRatio(QSize size, Paint paint = Paint::Render)
      : _size(size), _paint(paint), _beforeMs(referenceFrameMs(size, paint)) {}
  void start() { _from = threadCpuNs(); }
  void stop() {
    _ns += threadCpuNs() - _from;
    ++_count;
  }
  double meanMs() const { return _count > 0 ? double(_ns) / 1e6 / double(_count) : 0; }
  // The reference frame and the mean measured part in reference frames.
  void report(benchmark::State& s) {
    const double referenceMs = (_beforeMs + referenceFrameMs(_size, _paint)) / 2;
    s.counters["ref_frame_ms"] = referenceMs;
    if (_count > 0 && referenceMs > 0) s.counters["frames"] = meanMs() / referenceMs;
    _lastReferenceMs = referenceMs;
  }
  // Also notes the figure for the summary at the end; `growth` is the list's size against
  // its smallest (1, 4, 16), whose growth the summary prints.
  void report(benchmark::State& s, const std::string& figure, int growth = 1) {
    report(s);
    if (_count > 0) noteFrameFigure(figure, growth, meanMs(), _lastReferenceMs);
  }

 private:
  QSize _size;
  Paint _paint;
  double _beforeMs;
  double _lastReferenceMs = 0;
  qint64 _from = 0;
  qint64 _ns = 0;
  qint64 _count = 0;
};

}  // namespace zelmora::bench
