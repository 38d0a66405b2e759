#pragma once
// The main of the benchmark programs that build widgets: quiet logs, the
// offscreen platform, a QApplication, then the benchmarks.

#include "bench_main.h"

#include <QApplication>

#include <functional>

namespace zelmora::bench {

// `release` lets go of what the benchmarks share (widgets above all) while the QApplication still stands.
inline int runQuietWidgetBenchmarks(int argc, char** argv, const std::function<void()>& release = {}) {
  qputenv("ZELMORA_QUIET_LOG", "1");
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int result = runBenchmarks(argc, argv);
  if (release) release();
  return result;
}

}  // namespace zelmora::bench
